// The layers of the sources: every #include "folder/File.h" under src/ must
// name the including file's own folder or a folder below it in the table.
// The table is the picture of the layers; a new folder goes into it.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>

#include <map>
#include <vector>

namespace {

// From the bottom up. A folder may include the folders of lower rows, never
// one of its own row or above; folders of one row stand side by side.
const std::vector<QStringList>& Layers()
{
    // A row's index is its folders' rank, 0 for platform, so moving a row changes what its folders
    // may include and link. The static local is built on the first call and shared by later ones.
    static const std::vector<QStringList> layers = {
        {"platform"},
        {"core/bands"},
        {"core/elements"},
        {"core/common", "core/modeldb"},
        {"core/projectbase", "core/results", "core/channels", "core/office"},
        {"core/model"},
        {"core/measurement"},
        {"core/analysis"},
        {"core/acquisition"},
        {"core/planning"},
        {"core/experiment"},
        {"core/project"},
        {"core/views"},
        {"gui/ui"},
        {"gui/views"},
        {"gui/project"},
        {"gui/model"},
        {"gui/measurement"},
        {"gui/analysis"},
        {"gui/acquisition"},
        {"gui/planning"},
        {"gui/experiment"},
        {"gui/office"},
        {"gui/app"},
        {"."}, // the program's main
    };
    return layers;
}

// Turns the table into folder to rank: core/elements gets 2, core/results and core/channels both
// get 4. A folder listed twice would keep the rank of its later row, and the map would come out
// smaller than the table, which is what TableNamesEachFolderOnce looks for.
std::map<QString, int> Ranks()
{
    std::map<QString, int> ranks;
    for (std::size_t i = 0; i < Layers().size(); ++i)
        for (const QString& folder : Layers()[i])
            ranks[folder] = static_cast<int>(i);
    return ranks;
}

// A quoted include with a folder part: the folder it names.
QString IncludedFolder(const QString& line)
{
    // The first group is greedy up to the last slash, so "core/model/X.h" yields core/model.
    // Angle-bracket includes and quoted names without a slash do not match; they give an empty
    // string, which CheckTree passes over.
    static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*"([^"]+)/[^/"]+")"));
    const QRegularExpressionMatch m = include.match(line);
    return m.hasMatch() ? m.captured(1) : QString();
}

// One broken rule, shared by both checks. The line counts from 1, with 0 for a source that could
// not be opened; the text is the trimmed include line or, from CheckLinks, the library name.
struct Violation {
    QString file;
    int line;
    QString text;
};

// Every quoted include under root that breaks the table.
std::vector<Violation> CheckTree(const QString& root, const std::map<QString, int>& ranks,
                                 QStringList& unknownFolders)
{
    std::vector<Violation> found;
    const QDir base(root);
    QDirIterator it(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = base.relativeFilePath(path);
        // A file directly in root has the path ".", which is why the table holds a row of that
        // name.
        const QString folder = QFileInfo(relative).path();
        const auto own = ranks.find(folder);
        // Without a rank there is nothing to compare, so files of an unlisted folder are not read;
        // the folder is reported once through unknownFolders. A caller has to look at that list as
        // well as at the result.
        if (own == ranks.end()) {
            if (!unknownFolders.contains(folder))
                unknownFolders << folder;
            continue;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            // An unreadable source counts as a violation, so the check cannot pass by skipping it.
            found.push_back({relative, 0, QStringLiteral("cannot be read")});
            continue;
        }
        QTextStream in(&file);
        int number = 0;
        while (!in.atEnd()) {
            const QString line = in.readLine();
            ++number;
            const QString target = IncludedFolder(line);
            if (target.isEmpty() || target == folder)
                continue;
            const auto other = ranks.find(target);
            // Equal rank fails too: core/results including core/channels is 4 against 4. A target
            // missing from the table, such as a deeper subfolder, is also a violation.
            if (other == ranks.end() || other->second >= own->second)
                found.push_back({relative, number, line.trimmed()});
        }
    }
    return found;
}

QString Describe(const std::vector<Violation>& violations)
{
    QString text;
    for (const Violation& v : violations)
        text += QStringLiteral("%1:%2: %3\n").arg(v.file).arg(v.line).arg(v.text);
    return text;
}

// Writes a small tree of sources for the check to read.
void WriteFile(const QString& path, const QString& text)
{
    // QFile does not create missing parent folders, so they are made first.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // ASSERT_TRUE needs a function returning void, and on failure it leaves just this helper; the
    // calling test runs on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Text));
    f.write(text.toUtf8());
}

// The folder of a project library named in a CMakeLists.txt: varno_platform,
// varno_core_<name>, varno_gui_<name>.
QString FolderOfLibrary(const QString& library)
{
    // This name has no core or gui part, so the pattern below would not match it.
    if (library == QLatin1String("varno_platform"))
        return QStringLiteral("platform");
    static const QRegularExpression layered(QStringLiteral(R"(^varno_(core|gui)_(\w+)$)"));
    const QRegularExpressionMatch m = layered.match(library);
    // varno_core_model becomes core/model; a name of another form gives an empty string.
    return m.hasMatch() ? m.captured(1) + QLatin1Char('/') + m.captured(2) : QString();
}

// Every project library that a folder's CMakeLists.txt links against the
// table: only libraries of lower rows.
std::vector<Violation> CheckLinks(const QString& root, const std::map<QString, int>& ranks)
{
    std::vector<Violation> found;
    // The word boundaries make a match cover the whole name, and varno_folder_library itself is
    // not matched.
    static const QRegularExpression library(QStringLiteral(R"(\bvarno_(?:platform|core_\w+|gui_\w+)\b)"));
    for (const auto& [folder, rank] : ranks) {
        QFile file(QDir(root).filePath(folder + QStringLiteral("/CMakeLists.txt")));
        // Not each folder of the table needs a CMakeLists.txt; the small trees written by the
        // tests have just a few.
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        const QString relative = folder + QStringLiteral("/CMakeLists.txt");
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            // Keeps the part before the first #, so a library named in a CMake comment is not
            // taken for a link.
            const QString code = lines[i].section(QLatin1Char('#'), 0, 0);
            auto it = library.globalMatch(code);
            // Starts anew on each line, so the exemption below applies only to a name on the same
            // line as varno_folder_library.
            bool first = true;
            while (it.hasNext()) {
                const QString name = it.next().captured(0);
                const QString target = FolderOfLibrary(name);
                // The first library named by varno_folder_library is the folder's own.
                if (first && code.contains(QLatin1String("varno_folder_library"))) {
                    first = false;
                    continue;
                }
                first = false;
                if (target == folder)
                    continue;
                const auto other = ranks.find(target);
                // Same rule as for includes: core/model has rank 5, so core/projectbase at 4
                // passes and core/project at 11 is reported.
                if (other == ranks.end() || other->second >= rank)
                    found.push_back({relative, i + 1, name});
            }
        }
    }
    return found;
}

} // namespace

TEST(Layers, TableNamesEachFolderOnce)
{
    int folders = 0;
    for (const QStringList& row : Layers())
        folders += static_cast<int>(row.size());
    // Duplicates collapse in the map, so equal counts mean that no folder is listed twice.
    EXPECT_EQ(static_cast<int>(Ranks().size()), folders);
}

TEST(Layers, EveryIncludeUnderSrcPointsDown)
{
    QStringList unknown;
    const std::vector<Violation> violations = CheckTree(QStringLiteral(VARNO_SOURCE_DIR), Ranks(), unknown);
    EXPECT_TRUE(violations.empty()) << "includes against the layers:\n" << Describe(violations).toStdString();
    // Needed beside the first expectation, because CheckTree reports no violations for files in
    // unlisted folders.
    EXPECT_TRUE(unknown.isEmpty()) << "folders missing from the table: " << unknown.join(", ").toStdString();
}

TEST(Layers, EveryLibraryLinksOnlyLibrariesBelowIt)
{
    const std::vector<Violation> violations = CheckLinks(QStringLiteral(VARNO_SOURCE_DIR), Ranks());
    EXPECT_TRUE(violations.empty()) << "links against the layers:\n" << Describe(violations).toStdString();
}

TEST(Layers, TheLinkCheckFindsUpwardLinks)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The second line links upward and must be found, while the name after the # must not.
    WriteFile(dir.path() + "/core/model/CMakeLists.txt",
              "varno_folder_library(varno_core_model PUBLIC varno_core_projectbase\n"
              "  PRIVATE varno_core_project) # not varno_core_analysis\n");
    // Both folders share a row, so this sideways link is the second expected violation.
    WriteFile(dir.path() + "/core/results/CMakeLists.txt", "varno_folder_library(varno_core_results PUBLIC varno_core_channels)\n");
    const std::vector<Violation> violations = CheckLinks(dir.path(), Ranks());
    ASSERT_EQ(violations.size(), 2u) << Describe(violations).toStdString();
    QStringList where;
    for (const Violation& v : violations)
        where << QStringLiteral("%1:%2 %3").arg(v.file).arg(v.line).arg(v.text);
    where.sort();
    EXPECT_EQ(where, QStringList({"core/model/CMakeLists.txt:2 varno_core_project",
                                  "core/results/CMakeLists.txt:1 varno_core_channels"}));
}

TEST(Layers, TheCheckFindsUpwardSidewaysAndUnknownIncludes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    // The allowed cases: a lower folder, the file's own folder and an angle-bracket include.
    WriteFile(root + "/core/results/Good.h",
              "#include \"core/elements/MElement.h\"\n#include \"core/results/Other.h\"\n#include <QString>\n");
    WriteFile(root + "/core/measurement/Up.cpp", "#include \"core/project/VARNOProject.h\"\n");
    WriteFile(root + "/core/results/Side.cpp", "\n  #  include \"core/channels/Sensor.h\"\n");
    WriteFile(root + "/core/model/Nowhere.cpp", "#include \"core/nowhere/X.h\"\n");
    // The include itself points to a listed folder, but the including folder is unlisted: it
    // belongs in unknown, not among the three violations.
    WriteFile(root + "/core/newfolder/New.h", "#include \"platform/Types.h\"\n");

    QStringList unknown;
    const std::vector<Violation> violations = CheckTree(root, Ranks(), unknown);
    ASSERT_EQ(violations.size(), 3u) << Describe(violations).toStdString();
    // QDirIterator promises no order, so the places are sorted before they are compared.
    QStringList where;
    for (const Violation& v : violations)
        where << QStringLiteral("%1:%2").arg(v.file).arg(v.line);
    where.sort();
    EXPECT_EQ(where, QStringList({"core/measurement/Up.cpp:1", "core/model/Nowhere.cpp:1", "core/results/Side.cpp:2"}));
    EXPECT_EQ(unknown, QStringList({"core/newfolder"}));
}
