// The id registry: both language bundles hold the same string ids, every
// string id the code names is in both, and command and message numbers are
// unique in their number space. The code is read from the source folder:
// the constants of the id namespaces (names ending in "Ids" or "Texts"),
// and the constants and numbers passed to the functions that take a string
// id (ResString, FormatResString, AfxMessageBox, the option readers, ...).
#include "CommandTestSupport.h"

#include "platform/Commands.h"
#include "platform/Resources.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace {

// A constexpr number of the code: `constexpr UINT Name = 123;` or an array
// `constexpr UINT Name[] = {1, 2};`, with the innermost named namespace,
// class or struct around it.
struct Constant {
    QString file; // relative to the source folder
    QString scope;
    QString name;
    std::vector<UINT> values;
    bool array = false;
    QString Qualified() const { return scope.isEmpty() ? name : scope + QStringLiteral("::") + name; }
};

struct Source {
    QString file;            // relative to the source folder
    QString text;            // comments and literal texts blanked, offsets kept
    QStringList includes;    // quoted includes, relative to the source folder
    QStringList usings;      // the namespaces of its "using namespace" lines
};

// Blanks comments and the insides of string and character literals
// (newlines stay, so offsets and lines keep their places).
QString Blank(const QString& in)
{
    QString out = in;
    const int n = int(in.size());
    int i = 0;
    auto blank = [&](int from, int to) {
        for (int k = from; k < to && k < n; ++k)
            if (out[k] != QLatin1Char('\n'))
                out[k] = QLatin1Char(' ');
    };
    while (i < n) {
        const QChar c = in[i];
        const QChar next = i + 1 < n ? in[i + 1] : QChar();
        if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
            int end = int(in.indexOf(QLatin1Char('\n'), i));
            if (end < 0)
                end = n;
            blank(i, end);
            i = end;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            int end = int(in.indexOf(QStringLiteral("*/"), i + 2));
            end = end < 0 ? n : end + 2;
            blank(i, end);
            i = end;
        } else if (c == QLatin1Char('R') && next == QLatin1Char('"')
                   && (i == 0 || !(in[i - 1].isLetterOrNumber() || in[i - 1] == QLatin1Char('_')))) {
            const int open = int(in.indexOf(QLatin1Char('('), i + 2));
            if (open < 0)
                break;
            const QString close = QLatin1Char(')') + in.mid(i + 2, open - i - 2) + QLatin1Char('"');
            int end = int(in.indexOf(close, open));
            end = end < 0 ? n : end + int(close.size());
            blank(i + 2, end - 1);
            i = end;
        } else if (c == QLatin1Char('"') || (c == QLatin1Char('\'') && !(i > 0 && in[i - 1].isDigit()))) {
            int k = i + 1;
            while (k < n && in[k] != c && in[k] != QLatin1Char('\n'))
                k += in[k] == QLatin1Char('\\') ? 2 : 1;
            blank(i + 1, k);
            i = k + 1;
        } else {
            ++i;
        }
    }
    return out;
}

QString SourceRoot() { return QDir(testing_support::TestDataPath("/../../src")).absolutePath(); }

Source MakeSource(const QString& file, const QString& text)
{
    Source s{file, Blank(text), {}, {}};
    static const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include\s*"([^"]+)")re"),
                                            QRegularExpression::MultilineOption);
    for (auto it = include.globalMatch(text); it.hasNext();)
        s.includes << it.next().captured(1);
    static const QRegularExpression usingNamespace(QStringLiteral(R"(\busing\s+namespace\s+((?:\w+::)*\w+)\s*;)"));
    for (auto it = usingNamespace.globalMatch(s.text); it.hasNext();)
        s.usings << it.next().captured(1).section(QStringLiteral("::"), -1);
    return s;
}

std::vector<Source> ReadSources()
{
    std::vector<Source> sources;
    const QDir root(SourceRoot());
    QDirIterator it(root.path(), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        sources.push_back(MakeSource(root.relativeFilePath(path), QString::fromUtf8(file.readAll())));
    }
    return sources;
}

std::vector<UINT> Numbers(const QString& text)
{
    std::vector<UINT> values;
    static const QRegularExpression number(QStringLiteral(R"(\b(0[xX][0-9A-Fa-f]+|\d+)[uU]?\b)"));
    for (auto it = number.globalMatch(text); it.hasNext();)
        values.push_back(UINT(it.next().captured(1).toULong(nullptr, 0)));
    return values;
}

// The constants of one source with their scopes.
std::vector<Constant> Constants(const Source& s)
{
    static const QRegularExpression decl(QStringLiteral(
        R"(\bconstexpr\s+(?:UINT|unsigned(?:\s+int)?)\s+([A-Za-z_]\w*)\s*(\[[^\]=;]*\])?\s*=\s*([^;]*);)"));
    // `enum : UINT { Name = 123, ... }` (an enum class's names are its own scope).
    static const QRegularExpression enumDecl(QStringLiteral(
        R"(\benum\s+(class\s+|struct\s+)?(\w+\s*)?:\s*(?:UINT|unsigned(?:\s+int)?)\s*\{([^}]*)\})"));
    static const QRegularExpression enumerator(QStringLiteral(R"((\w+)\s*=\s*(0[xX][0-9A-Fa-f]+|\d+)[uU]?\s*(?:,|$))"));
    static const QRegularExpression literals(QStringLiteral(R"(^[\s{},]*(?:(?:0[xX][0-9A-Fa-f]+|\d+)[uU]?[\s{},]*)+$)"));
    static const QRegularExpression scopeHead(QStringLiteral(
        R"(^\s*(?:template\s*<[^{]*>\s*)?(?:namespace|class|struct)\s+(?:[A-Z_]+_EXPORT\s+)?((?:\w+::)*\w+)[^(=]*$)"));
    static const QRegularExpression preprocessor(QStringLiteral(R"(^\s*#[^\n]*)"), QRegularExpression::MultilineOption);
    static const QRegularExpression access(QStringLiteral(R"(\b(?:public|protected|private)\s*:(?!:))"));
    struct Found {
        QString ownScope; // an enum class's name
        QString name;
        std::vector<UINT> values;
        bool array;
    };
    std::map<int, std::vector<Found>> at;
    for (auto it = decl.globalMatch(s.text); it.hasNext();) {
        auto m = it.next();
        if (literals.match(m.captured(3)).hasMatch())
            at[int(m.capturedStart())].push_back({{}, m.captured(1), Numbers(m.captured(3)), m.capturedLength(2) > 0});
    }
    for (auto it = enumDecl.globalMatch(s.text); it.hasNext();) {
        const auto m = it.next();
        const QString own = m.capturedLength(1) > 0 ? m.captured(2).trimmed() : QString();
        for (auto e = enumerator.globalMatch(m.captured(3)); e.hasNext();) {
            const auto v = e.next();
            at[int(m.capturedStart())].push_back({own, v.captured(1), Numbers(v.captured(2)), false});
        }
    }
    std::vector<Constant> constants;
    std::vector<QString> scopes; // one entry per open brace; empty when unnamed
    int headStart = 0;
    for (int i = 0; i < int(s.text.size()); ++i) {
        if (auto it = at.find(i); it != at.end()) {
            QString scope;
            for (auto r = scopes.rbegin(); r != scopes.rend(); ++r)
                if (!r->isEmpty()) {
                    scope = *r;
                    break;
                }
            for (const Found& f : it->second)
                constants.push_back({s.file, f.ownScope.isEmpty() ? scope : f.ownScope, f.name, f.values, f.array});
        }
        const QChar c = s.text[i];
        if (c == QLatin1Char('{')) {
            // What comes before the brace, without preprocessor lines and
            // access labels.
            QString text = s.text.mid(headStart, i - headStart);
            text.remove(preprocessor).remove(access);
            const auto head = scopeHead.match(text);
            scopes.push_back(head.hasMatch() ? head.captured(1).section(QStringLiteral("::"), -1) : QString());
            headStart = i + 1;
        } else if (c == QLatin1Char('}')) {
            if (!scopes.empty())
                scopes.pop_back();
            headStart = i + 1;
        } else if (c == QLatin1Char(';')) {
            headStart = i + 1;
        }
    }
    return constants;
}

bool IsIdScope(const QString& scope)
{
    return scope == QLatin1String("Ids") || scope.endsWith(QLatin1String("Ids")) || scope.endsWith(QLatin1String("Texts"));
}

// A string id the code names, and where.
struct NamedId {
    UINT id;
    QString where; // "file: Scope::Name" or "file: literal"
};

class CodeScan {
public:
    explicit CodeScan(std::vector<Source> sources) : m_sources(std::move(sources))
    {
        for (size_t i = 0; i < m_sources.size(); ++i) {
            m_byFile[m_sources[i].file] = i;
            for (Constant& c : Constants(m_sources[i]))
                m_constants.push_back(std::move(c));
        }
    }

    const std::vector<Constant>& constants() const { return m_constants; }

    // Every string id the code names: the constants of the id namespaces
    // and what the string functions are given (constants resolved by
    // qualified name, or by name in the file and the files it includes;
    // numbers as they stand). Ids built at run time are not seen.
    std::vector<NamedId> StringIds() const
    {
        std::vector<NamedId> ids;
        std::set<const Constant*> taken;
        auto take = [&](const Constant& c) {
            if (!taken.insert(&c).second)
                return;
            for (UINT v : c.values)
                ids.push_back({v, c.file + QStringLiteral(": ") + c.Qualified()});
        };
        for (const Constant& c : m_constants)
            if (IsIdScope(c.scope))
                take(c);
        static const QRegularExpression call(QStringLiteral(
            R"((?<![\w.>])(?:CoreStatus::Failed|ResString|FormatResString|LoadResString|AfxMessageBox|WarningBox|)"
            R"(GetOptionInt|ReadOptionInt|ReadOptionString|WriteOptionInt|WriteOptionString)\s*\()"));
        static const QRegularExpression ident(QStringLiteral(R"((?<![\w.>])((?:\w+::)*)([A-Za-z_]\w*)\b(?!\s*\())"));
        static const QRegularExpression literal(QStringLiteral(R"(^\s*(0[xX][0-9A-Fa-f]+|\d+)[uU]?\s*$)"));
        for (const Source& s : m_sources) {
            for (auto it = call.globalMatch(s.text); it.hasNext();) {
                const QString arg = FirstArgument(s.text, int(it.next().capturedEnd()));
                if (literal.match(arg).hasMatch()) {
                    const UINT v = Numbers(arg).front();
                    if (v != 0) // 0: no message
                        ids.push_back({v, s.file + QStringLiteral(": ") + arg.trimmed()});
                    continue;
                }
                for (auto id = ident.globalMatch(arg); id.hasNext();) {
                    const auto m = id.next();
                    for (const Constant* c : Resolve(s, m.captured(1), m.captured(2)))
                        take(*c);
                }
            }
        }
        return ids;
    }

private:
    // The text of the first argument of a call whose '(' ends at `from`.
    static QString FirstArgument(const QString& text, int from)
    {
        int depth = 0;
        for (int i = from; i < int(text.size()); ++i) {
            const QChar c = text[i];
            if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{'))
                ++depth;
            else if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}')) {
                if (depth-- == 0)
                    return text.mid(from, i - from);
            } else if (c == QLatin1Char(',') && depth == 0)
                return text.mid(from, i - from);
        }
        return {};
    }

    std::vector<const Constant*> Resolve(const Source& s, const QString& qualifiers, const QString& name) const
    {
        std::vector<const Constant*> found;
        if (!qualifiers.isEmpty()) {
            const QString scope = qualifiers.chopped(2).section(QStringLiteral("::"), -1);
            for (const Constant& c : m_constants)
                if (c.scope == scope && c.name == name)
                    found.push_back(&c);
            return found;
        }
        // The file itself, then the files it includes, nearest first.
        std::set<QString> visited{s.file};
        QStringList layer{s.file};
        while (!layer.isEmpty() && found.empty()) {
            for (const QString& file : layer)
                for (const Constant& c : m_constants)
                    if (c.file == file && c.name == name)
                        found.push_back(&c);
            QStringList next;
            for (const QString& file : layer)
                if (auto src = m_byFile.find(file); src != m_byFile.end())
                    for (const QString& include : m_sources[src->second].includes)
                        if (visited.insert(include).second)
                            next << include;
            layer = next;
        }
        // One name in several namespaces: the file says which one it means.
        if (found.size() > 1) {
            std::vector<const Constant*> used;
            for (const Constant* c : found)
                if (s.usings.contains(c->scope))
                    used.push_back(c);
            if (!used.empty())
                return used;
        }
        return found;
    }

    std::vector<Source> m_sources;
    std::map<QString, size_t> m_byFile;
    std::vector<Constant> m_constants;
};

// The string table of a language as written in its source file; the ids a
// file holds twice (a later line would silently win) go to `twice`.
std::map<UINT, QString> ReadStrings(const char* language, std::vector<UINT>* twice)
{
    QFile file(testing_support::TestDataPath("/../../resources/%1/strings.txt").arg(QString::fromLatin1(language)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << language;
    std::map<UINT, QString> strings;
    for (const QByteArray& line : file.readAll().split('\n')) {
        for (auto& [id, text] : CResourceBundle::ParseStringTable(line)) {
            if (!strings.emplace(id, text).second && twice)
                twice->push_back(id);
        }
    }
    return strings;
}

// Constants of the id namespaces that are not strings, and string ids that
// are meant to be missing. Each with its reason.
const std::map<QString, const char*> kNotStrings = {
    // Icons and bitmaps of the bundle.
    {QStringLiteral("ExpPlanListIds::UpIcon"), "icon"},
    {QStringLiteral("ExpPlanListIds::DownIcon"), "icon"},
    {QStringLiteral("SensorWindowIds::KindBitmap"), "bitmap"},
    {QStringLiteral("SensorWindowIds::AccelerometerIcon"), "icon"},
    {QStringLiteral("SensorWindowIds::MicrophoneIcon"), "icon"},
    {QStringLiteral("SensorWindowIds::HammerIcon"), "icon"},
    {QStringLiteral("ExpPlanMapIds::CopyIcon"), "icon"},
    {QStringLiteral("ExpPlanMapIds::UpIcon"), "icon"},
    {QStringLiteral("ExpPlanMapIds::DownIcon"), "icon"},
    {QStringLiteral("ExpPlanMapIds::MoveIcon"), "icon"},
    {QStringLiteral("ExpPlanMapIds::PasteIcon"), "icon"},
    {QStringLiteral("ViewDataIds::ButtonIcons"), "icons"},
    // Dialog templates and wizard steps.
    {QStringLiteral("WizardIds::Menu"), "dialog template"},
    {QStringLiteral("WizardIds::SensorConfig"), "dialog template"},
    {QStringLiteral("WizardIds::SensorAssign"), "dialog template"},
    {QStringLiteral("WizardIds::GlobalNode"), "dialog template"},
    {QStringLiteral("WizardIds::ExpPlan"), "dialog template"},
    {QStringLiteral("WizardIds::FirstStep"), "wizard step"},
    {QStringLiteral("WizardIds::SensorConfigStep"), "wizard step"},
    {QStringLiteral("WizardIds::SensorAssignStep"), "wizard step"},
    {QStringLiteral("WizardIds::GlobalNodeStep"), "wizard step"},
    {QStringLiteral("WizardIds::ExpPlanStep"), "wizard step"},
    {QStringLiteral("WizardIds::ImportStep"), "wizard step"},
    {QStringLiteral("WizardIds::CloseStep"), "wizard step"},
    {QStringLiteral("WizardIds::FirstAnchor"), "wizard step control"},
    {QStringLiteral("MeasurementIds::RpmSettingDialog"), "dialog template"},
    // Menus, bars and controls.
    {QStringLiteral("FrameIds::ResultMenu"), "menu"},
    {QStringLiteral("AppIds::ShortcutMenu"), "menu"},
    {QStringLiteral("ExpFrameIds::ToolBar2"), "toolbar"},
    {QStringLiteral("ExpFrameIds::DialogBar"), "dialog bar"},
    {QStringLiteral("ExpFrameIds::RpmCombo"), "control"},
    // Messages and commands.
    {QStringLiteral("WaterfallIds::kMsgRefreshBar"), "message"},
    {QStringLiteral("ExpFrameIds::RpmChosenMessage"), "message"},
    {QStringLiteral("PlanningIds::ExternalAnalysisMessage"), "message"},
    {QStringLiteral("PlanningIds::OpenWizardCommand"), "command"},
    {QStringLiteral("ExpDocIds::DataCheckCommand"), "command"},
};

QString Where(const NamedId& id)
{
    return id.where + QStringLiteral(" = ") + QString::number(id.id);
}

bool NotAString(const NamedId& id)
{
    const QString qualified = id.where.section(QStringLiteral(": "), 1);
    return kNotStrings.count(qualified) != 0;
}

} // namespace

TEST(IdRegistry, BothBundlesHoldTheSameStringIds)
{
    std::vector<UINT> engTwice, jpnTwice;
    const auto eng = ReadStrings("eng", &engTwice);
    const auto jpn = ReadStrings("jpn", &jpnTwice);
    ASSERT_GT(eng.size(), 500u);
    EXPECT_TRUE(engTwice.empty()) << "ids twice in the English table, first " << engTwice.front();
    EXPECT_TRUE(jpnTwice.empty()) << "ids twice in the Japanese table, first " << jpnTwice.front();
    std::vector<UINT> onlyEng, onlyJpn;
    for (const auto& [id, text] : eng)
        if (!jpn.count(id))
            onlyEng.push_back(id);
    for (const auto& [id, text] : jpn)
        if (!eng.count(id))
            onlyJpn.push_back(id);
    EXPECT_EQ(onlyEng, std::vector<UINT>()) << "ids only in the English table";
    EXPECT_EQ(onlyJpn, std::vector<UINT>()) << "ids only in the Japanese table";

    // The built bundles hold what their tables say.
    const auto builtEng = CResourceBundle::Load(BundleFolder() + QLatin1Char('/') + BundleFileName(Language::English));
    const auto builtJpn = CResourceBundle::Load(BundleFolder() + QLatin1Char('/') + BundleFileName(Language::Japanese));
    ASSERT_TRUE(builtEng);
    ASSERT_TRUE(builtJpn);
    for (const auto& [id, text] : eng) {
        EXPECT_TRUE(builtEng->HasString(id)) << id;
        EXPECT_TRUE(builtJpn->HasString(id)) << id;
    }
}

TEST(IdRegistry, TheScanFindsIdsInNamespacesClassesAndCalls)
{
    const Source base = MakeSource(QStringLiteral("a/Base.h"), QStringLiteral(R"src(
class CBaseDlg {
    enum : UINT { kBaseTitle = 108, kBaseCount = 2 };
};
)src"));
    const Source header = MakeSource(QStringLiteral("a/A.h"), QStringLiteral(R"src(#include "a/Base.h"
namespace AIds {
constexpr UINT Title = 100; // "a // b"
constexpr UINT Pair[] = {101, 0x66};
} // namespace AIds
namespace ACmd {
constexpr UINT Run = 900;
}
class CThing : public CBase {
public:
    static constexpr UINT kName = 103;
    void Show() { const char* s = "ResString(999)"; }
};
)src"));
    const Source body = MakeSource(QStringLiteral("a/A.cpp"), QStringLiteral(R"src(#include "a/A.h"
namespace {
constexpr UINT kLocal = 104;
constexpr UINT kIcon = 5000;
constexpr UINT kUnused = 105;
constexpr UINT kSized[CBaseDlg::kBaseCount] = {109, 110};
}
void F(int i, bool b, UINT id)
{
    ResString(kLocal);
    AfxMessageBox(FormatResString(CThing::kName, {i}));
    FormatResString(b ? kLocal : 106, {});
    /* ResString(kIcon); */ ResString(id);
    AfxMessageBox(107, MB_OK);
    CoreStatus::Failed(0);
    LoadResString(AIds::Pair[i], text);
    ResString(kBaseTitle);
    ResString(kSized[i]);
}
)src"));
    const CodeScan scan({base, header, body});
    std::map<QString, std::vector<UINT>> byName;
    for (const Constant& c : scan.constants())
        byName[c.Qualified()] = c.values;
    EXPECT_EQ(byName[QStringLiteral("AIds::Pair")], (std::vector<UINT>{101, 102}));
    EXPECT_EQ(byName[QStringLiteral("ACmd::Run")], std::vector<UINT>{900});
    EXPECT_EQ(byName[QStringLiteral("CThing::kName")], std::vector<UINT>{103});
    EXPECT_EQ(byName[QStringLiteral("kLocal")], std::vector<UINT>{104});
    EXPECT_EQ(byName[QStringLiteral("CBaseDlg::kBaseTitle")], std::vector<UINT>{108});

    std::set<UINT> ids;
    for (const NamedId& id : scan.StringIds())
        ids.insert(id.id);
    // 105 is never passed, 106 is half of a conditional (not a whole
    // argument), 900 is a command, 999 and 5000 are in a text and a comment;
    // 108 comes from a header that the included header includes.
    EXPECT_EQ(ids, (std::set<UINT>{100, 101, 102, 103, 104, 107, 108, 109, 110}));
}

TEST(IdRegistry, EveryStringIdTheCodeNamesIsInBothBundles)
{
    const auto eng = ReadStrings("eng", nullptr);
    const auto jpn = ReadStrings("jpn", nullptr);
    const CodeScan scan(ReadSources());
    const std::vector<NamedId> ids = scan.StringIds();
    // The scan reaches the id headers, the local constants and the literals.
    std::set<QString> seen;
    for (const NamedId& id : ids)
        seen.insert(id.where);
    for (const char* expected : {"gui/app/CommandIds.h: FrameIds::Done", "platform/Resources.h: Ids::AppTitle",
                                 "gui/ui/DlgSelectSubsystem.cpp: kCaption", "core/planning/UnitTableRules.cpp: 7068"})
        EXPECT_TRUE(seen.count(QString::fromLatin1(expected))) << expected;

    std::set<QString> missing;
    std::set<QString> listedButString;
    for (const NamedId& id : ids) {
        const bool inEng = eng.count(id.id) != 0, inJpn = jpn.count(id.id) != 0;
        if (NotAString(id)) {
            if (inEng || inJpn)
                listedButString.insert(Where(id));
            continue;
        }
        if (!inEng || !inJpn)
            missing.insert(Where(id) + (inEng ? QString() : QStringLiteral(" (not English)"))
                           + (inJpn ? QString() : QStringLiteral(" (not Japanese)")));
    }
    EXPECT_TRUE(missing.empty()) << "string ids missing from a bundle:\n"
                                 << QStringList(missing.begin(), missing.end()).join(QLatin1Char('\n')).toStdString();
    // An exception that has become a string belongs in the registry proper.
    EXPECT_TRUE(listedButString.empty())
        << "listed as no string, yet in a bundle:\n"
        << QStringList(listedButString.begin(), listedButString.end()).join(QLatin1Char('\n')).toStdString();
}

TEST(IdRegistry, CommandAndMessageNumbersAreUniqueInTheirSpace)
{
    const CodeScan scan(ReadSources());
    // A number space: the namespaces whose numbers one receiver tells apart.
    // The main frame's and application's commands share the routing chain;
    // every other command or message namespace is its window's own.
    auto spaceOf = [](const QString& scope) -> std::optional<QString> {
        if (scope == QLatin1String("Cmd") || scope == QLatin1String("ExchangeCmd"))
            return QStringLiteral("main commands");
        if (scope.endsWith(QLatin1String("Cmd")) || scope.endsWith(QLatin1String("Msg")))
            return scope;
        return std::nullopt;
    };
    // Numbers that two names share on purpose.
    const std::set<std::pair<QString, QString>> aliases = {
        // The result chooser's OK goes to another window than the table build.
        {QStringLiteral("Msg::BuildResultTables"), QStringLiteral("Msg::ResultChosen")},
        // The RPM monitor's record button sends the stop request's number.
        {QStringLiteral("Msg::AcqRecordStart"), QStringLiteral("Msg::AcqRequestStop")},
        // The plan editor's buttons and the plan list's, two dialogs.
        {QStringLiteral("PlanCmd::RemoveSubsystem"), QStringLiteral("PlanCmd::DeletePlans")},
        {QStringLiteral("PlanCmd::MoveDown"), QStringLiteral("PlanCmd::PlanDown")},
        {QStringLiteral("PlanCmd::MoveUp"), QStringLiteral("PlanCmd::PlanUp")},
    };
    std::map<QString, std::map<UINT, std::vector<QString>>> spaces;
    int commands = 0;
    for (const Constant& c : scan.constants()) {
        const auto space = spaceOf(c.scope);
        if (!space || c.array) // an array lists ids named elsewhere
            continue;
        ++commands;
        std::vector<QString>& names = spaces[*space][c.values.front()];
        const QString name = c.Qualified();
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
    EXPECT_GT(commands, 100);
    QStringList clashes;
    for (const auto& [space, numbers] : spaces) {
        for (const auto& [number, names] : numbers) {
            // One command named in two namespaces of a space (Cmd::About,
            // ExchangeCmd::About) is one command.
            std::set<QString> bare;
            for (const QString& n : names)
                bare.insert(n.section(QStringLiteral("::"), -1));
            if (bare.size() < 2)
                continue;
            if (names.size() == 2
                && (aliases.count({names[0], names[1]}) || aliases.count({names[1], names[0]})))
                continue;
            clashes << space + QStringLiteral(" ") + QString::number(number) + QStringLiteral(": ")
                           + QStringList(names.begin(), names.end()).join(QStringLiteral(", "));
        }
    }
    EXPECT_TRUE(clashes.isEmpty()) << clashes.join(QLatin1Char('\n')).toStdString();
}

// The program's own tables give each command one handler: the application,
// the main frame and the open project document, from start-up through a
// language switch there and back.
TEST(IdRegistry, TheProgramsTablesGiveEachCommandOneHandler)
{
    struct Recorder {
        std::vector<UINT> ids;
        CScopedHook report =
            InstallHook(&CCmdTarget::SetDuplicateHandlerReport, [this](UINT id) { ids.push_back(id); });
    } seconds; // made before the application, which registers as it starts
    testing_support::TestEnvironment env;
    const CScopedHook services = app_testing::NoStartupServices();
    CVARNOApp app;
    ASSERT_TRUE(app.InitInstance(QStringList()));
    ASSERT_NE(app.OpenDocumentFile(app_testing::DemoProjectFile()), nullptr);
    ASSERT_TRUE(app.SetLanguage(Language::Japanese));
    ASSERT_TRUE(app.SetLanguage(Language::English));
    app_testing::CloseWithoutSaving(app);
    EXPECT_EQ(seconds.ids, std::vector<UINT>());
}
