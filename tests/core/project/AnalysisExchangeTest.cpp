// Exchange of analyses and the project's text exports: the analysis project
// file, the hybrid model text with its sources, element dumps and the
// merge of results between analyses.
#include "ProjectTestSupport.h"
#include "core/analysis/InputFixtures.h"

#include "core/common/ObjectFiles.h"
#include "core/common/VerRes.h"
#include "core/elements/ZuStdData.h"
#include "core/elements/StdioFile.h"
#include "core/project/AnalysisExchange.h"
#include "core/project/VARNODoc.h"
#include "platform/ScopedHook.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <gtest/gtest.h>
#include <cstring>

using input_test::InputProject;
using project_test::ReadFile;
using project_test::WriteFile;

namespace {

// Losses for two subsystems in one band. The coupling factors respect SEA reciprocity, density
// times coupling factor being equal both ways: 1.0 * 0.004 = 2.0 * 0.002. Change a density and the
// matching factor has to change with it.
model_test::Losses TwoLosses()
{
    model_test::Losses l;
    l.density = {1.0, 2.0};
    l.intrinsic = {0.01, 0.02};
    l.clf = {{0.0, 0.004}, {0.002, 0.0}};
    return l;
}

class Exchange : public ::testing::Test {
protected:
    // Gives the analysis input powers for Panel and Cab and fixes all that varies in a text
    // header. The range 2500 to 2550 in steps of 50 has two RPM points, which is why each function
    // gets two rows of one value.
    void SetUp() override
    {
        ASSERT_TRUE(p.analytical);
        p.SetRange(2500.0f, 2550.0f, 50.0f);
        CInputPowerFolder* folder = p.analysis->CreateInputPowerFolder();
        CMElementList list;
        list.Add(p.Function("Panel", 3, {{0.25}, {1.0}}).release());
        list.Add(p.Function("Cab", 3, {{1.5e-5}, {3.0}}).release());
        folder->AddResults(list);
        module.SetDescriptionTexts(QStringLiteral("VARNO"), QStringLiteral("(C) Orvanne"));
        // Program version and clock are replaced so that the header line can be compared
        // literally; the seconds of the fixed time do not appear in it.
        m_hooks.Install(&CModuleInfo::SetOverride, &module);
        m_hooks.Install(SetTextHeaderClock, [] { return QDateTime(QDate(2024, 12, 14), QTime(7, 2, 31)); });
    }
    // The override points at the member module, so it is taken back before the fixture's members
    // are destroyed.
    void TearDown() override { m_hooks.RestoreAll(); }
    QString Path(const QString& name) const { return env.tempPath() + QLatin1Char('/') + name; }

    // Has to stay ahead of p, whose initializer already asks env for the temporary folder; members
    // are initialized in the order of their declaration.
    testing_support::TestEnvironment env;
    InputProject p{env.tempPath(), 500.0, 500.0, {{"Panel", false, 10.0}, {"Cab", true, 0.5}}, {TwoLosses()}};
    CModuleInfo module{QStringLiteral("/opt/varno/VARNO"), VersionWords{1, 1, 1, 40}, VersionWords{1, 1, 1, 40}};
    CHookInstallations m_hooks;
};

} // namespace

// Exports an analysis, imports it into another document, exports it again and compares the two
// files byte by byte. Whatever the import lost or changed would show as a difference outside the
// ID.
TEST_F(Exchange, ExportImportExportGivesTheSameBytesButTheProjectId)
{
    const QString first = Path(QStringLiteral("a.vap"));
    ASSERT_TRUE(exchange::WriteAnalysisProjectFile(*p.analysis, first).ok());

    CVARNODoc doc;
    // Another project: its next number differs from the exported project's ID.
    doc.GetProject()->AddDaqProject();
    doc.GetProject()->AddDaqProject();
    doc.GetProject()->AddDaqProject();
    // Installed after the three DAQ projects were added, so the one tab counted below is the
    // imported analysis.
    project_test::RecordingProjectWindow window(doc.GetProject());
    const CScopedHook scoped = InstallHook(SetProjectWindow, &window);
    // Cleared before the import, so that the flag found set afterwards is the import's doing.
    doc.SetModifiedFlag(FALSE);
    CoreStatus status;
    CAnalysisProject* imported = exchange::ImportAnalysisProject(doc, first, &status);
    ASSERT_NE(imported, nullptr);
    EXPECT_TRUE(status.ok());
    // Three DAQ projects plus the import make four, with the import at the end, index 3.
    EXPECT_EQ(doc.GetProject()->GetProjectCount(), 4);
    EXPECT_EQ(doc.GetProject()->GetProjectAt(3), imported);
    EXPECT_NE(imported->GetID(), p.analysis->GetID());
    EXPECT_EQ(window.tabs.size(), 1);
    // The new child is saved with the project, so the document is modified.
    EXPECT_TRUE(doc.IsModified());

    const QString second = Path(QStringLiteral("b.vap"));
    ASSERT_TRUE(exchange::WriteAnalysisProjectFile(*imported, second).ok());
    const QByteArray a = ReadFile(first), b = ReadFile(second);
    ASSERT_EQ(a.size(), b.size());
    // The scan keeps the first and the last differing position, with -1 for none yet; their
    // distance tells whether all the differences fit into one integer.
    int firstDiff = -1, lastDiff = -1;
    for (int i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) {
            if (firstDiff < 0)
                firstDiff = i;
            lastDiff = i;
        }
    // The IDs were shown to differ above, so equal files would mean that the ID is not written at
    // all.
    ASSERT_GE(firstDiff, 0);
    // Positions at most 3 apart lie within four bytes, the size of one 32-bit integer.
    EXPECT_LT(lastDiff - firstDiff, 4);
    // The differing bytes are the two IDs as 32-bit integers.
    std::int32_t idA = 0, idB = 0;
    // Both IDs are below 256: they differ in their first (lowest) byte.
    const int at = firstDiff;
    // Copied rather than cast, as the position in the byte array need not be aligned for an
    // integer. Reading from the first difference works because the lowest byte is stored first: an
    // ID of 5 is 05 00 00 00.
    std::memcpy(&idA, a.constData() + at, 4);
    std::memcpy(&idB, b.constData() + at, 4);
    EXPECT_EQ(idA, p.analysis->GetID());
    EXPECT_EQ(idB, imported->GetID());
}

// Each damaged file has to give a null project, the status kVapNotRead with the path in its text,
// and a document with the same project count and no modified flag.
TEST_F(Exchange, AFileThatIsCutShortOrForeignAddsNothing)
{
    const QString good = Path(QStringLiteral("a.vap"));
    ASSERT_TRUE(exchange::WriteAnalysisProjectFile(*p.analysis, good).ok());
    // The damaged cases are cut from an export that succeeded, so it is the damage that makes the
    // import fail.
    const QByteArray bytes = ReadFile(good);
    CVARNODoc doc;
    const int before = doc.GetProject()->GetProjectCount();

    // Covers a file cut in the middle, one cut within its first bytes, an empty one, a complete
    // one with three bytes too many and plain text. The case with extra bytes requires the import
    // to look for the end of the data and not stop at a readable object.
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"cut.vap", bytes.left(bytes.size() / 2)},
        {"head.vap", bytes.left(6)},
        {"empty.vap", QByteArray()},
        {"trailing.vap", bytes + QByteArray("xyz")},
        {"text.vap", QByteArray("#@ not an archive\r\n")},
    };
    // All cases share one document, so anything a refused file left behind would also upset the
    // cases after it.
    for (const Case& c : cases) {
        const QString path = Path(QString::fromLatin1(c.name));
        WriteFile(path, c.bytes);
        CoreStatus status;
        EXPECT_EQ(exchange::ImportAnalysisProject(doc, path, &status), nullptr) << c.name;
        EXPECT_EQ(status.id(), exchange::kVapNotRead) << c.name;
        EXPECT_TRUE(status.Text().contains(path)) << c.name;
        EXPECT_EQ(doc.GetProject()->GetProjectCount(), before) << c.name;
        EXPECT_FALSE(doc.IsModified()) << c.name;
    }
    // Another class in the archive is refused as well.
    const QString other = Path(QStringLiteral("other.vap"));
    // This file is a well-formed archive, but of RPM options; it is the class of the object that
    // makes the reader return null.
    CRPMOptions options;
    ASSERT_TRUE(WriteObjectToFile(&options, other).ok());
    EXPECT_EQ(exchange::ReadAnalysisProjectFile(other), nullptr);
}

TEST_F(Exchange, AFailedExportLeavesTheOldFile)
{
    const QString path = Path(QStringLiteral("a.vap"));
    WriteFile(path, "old");
    // A folder that does not exist cannot take the file.
    EXPECT_FALSE(exchange::WriteAnalysisProjectFile(*p.analysis, Path(QStringLiteral("none/a.vap"))).ok());
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("none/a.vap"))));

    // A model export that fails leaves the old text file, not a partial one.
    const QString text = Path(QStringLiteral("m.txt"));
    WriteFile(text, "old");
    // A project without a model has nothing to export, so the failure comes from the content while
    // the target path could be written.
    CVARNOProject empty;
    EXPECT_FALSE(exchange::ExportHSEAModelText(empty, text).ok());
    EXPECT_EQ(ReadFile(text), QByteArray("old"));
    // The reverse case: this project can be exported, as the next test does, but the folder is
    // missing.
    EXPECT_FALSE(exchange::ExportHSEAModelText(p.root, Path(QStringLiteral("none/m.txt"))).ok());
}

TEST_F(Exchange, HseaTextHasTheHeaderAndTheSourcesAndReadsBack)
{
    const QString path = Path(QStringLiteral("model.txt"));
    ASSERT_TRUE(exchange::ExportHSEAModelText(p.root, path).ok());
    const QByteArray bytes = ReadFile(path);
    // The header is built from the fixed clock and the version words 1, 1, 1, 40, which appear as
    // 111B40; its second line names the exported file itself.
    const QByteArray head = "#@12/14/2024 07:02 VARNO 111B40 [HSEA]\r\n# " + path.toUtf8() + "\r\n#\r\n#Hybrid SEA Model\r\n";
    EXPECT_TRUE(bytes.startsWith(head)) << bytes.left(200).toStdString();
    // Without sources the file ends with the section line.
    EXPECT_TRUE(bytes.endsWith("\r\n\r\n#Source Subsystems\r\n")) << bytes.right(60).toStdString();
    // A blank line written with CR LF reads "\n\r\n", so two adjacent LF bytes can only come from
    // a line end without its CR.
    EXPECT_FALSE(bytes.contains("\n\n")) << "every line ends with CR LF";

    // The sources are written one per line in table order, after the section line that was the end
    // of the file before.
    p.root.GetSubsystemTable()->Add(QStringLiteral("Panel"));
    p.root.GetSubsystemTable()->Add(QStringLiteral("Cab"));
    ASSERT_TRUE(exchange::ExportHSEAModelText(p.root, path).ok());
    EXPECT_TRUE(ReadFile(path).endsWith("#Source Subsystems\r\n[Src]\tPanel\r\n[Src]\tCab\r\n"));

    // Read back as model data, the file restores the sources.
    p.root.GetSubsystemTable()->Clear();
    p.root.ReadSourceSubsystems(path);
    ASSERT_EQ(p.root.GetSubsystemTable()->GetCount(), 2);
    EXPECT_EQ(p.root.GetSubsystemTable()->At(0), QStringLiteral("Panel"));
    EXPECT_EQ(p.root.GetSubsystemTable()->At(1), QStringLiteral("Cab"));
}

TEST_F(Exchange, ADumpIsTheElementsOwnText)
{
    // The hybrid model writes a text dump; the analysis project does not.
    EXPECT_TRUE(exchange::CanDumpElement(p.hybrid));
    EXPECT_FALSE(exchange::CanDumpElement(p.analysis));
    const QString path = Path(QStringLiteral("dump.txt"));
    ASSERT_TRUE(exchange::WriteElementDump(p.hybrid, path, QStringLiteral("x")).ok());
    // The expected text is made by calling the element's own writer with the same argument, so the
    // test holds no copy of the dump format.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The file object lives in an inner block, so it is gone before the buffer's content is
        // compared.
        CStdioFile file(&buffer);
        dynamic_cast<IDataWriter*>(p.hybrid)->WriteData(&file, QStringLiteral("x"));
    }
    EXPECT_EQ(ReadFile(path), buffer.data());
    EXPECT_FALSE(exchange::WriteElementDump(p.analysis, Path(QStringLiteral("no.txt")), QString()).ok());
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("no.txt"))));
}

TEST_F(Exchange, MergeCopiesCheckedRowsWithinBothFunctions)
{
    // A second analysis of the same kind, bands and RPM points.
    auto* source = new CAnalysisProject(QStringLiteral("Analysis2"));
    // Set up with the same bands and RPM options as the fixture's analysis; candidates are
    // measured against these and the project type.
    p.root.AddProject(source);
    source->SetOctaveManager(new COctaveManagerEx(0, 500.0, 500.0));
    source->SetRPMOptions(p.analysis->GetRPMOptions());
    // Incompatible ones are not offered.
    auto* otherBands = new CAnalysisProject(QStringLiteral("Analysis3"));
    p.root.AddProject(otherBands);
    otherBands->SetOctaveManager(new COctaveManagerEx(0, 400.0, 500.0));
    otherBands->SetRPMOptions(p.analysis->GetRPMOptions());
    auto* otherType = new CAnalysisProject(QStringLiteral("Analysis4"));
    p.root.AddProject(otherType);
    otherType->SetOctaveManager(new COctaveManagerEx(0, 500.0, 500.0));
    otherType->SetRPMOptions(p.analysis->GetRPMOptions());
    otherType->SetProjectType(CAnalysisProject::kOrderTracking);

    // One candidate out of four analyses: the target is not offered to itself either.
    const std::vector<CAnalysisProject*> candidates = exchange::MergeCandidates(p.root, *p.analysis);
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_EQ(candidates[0], source);
    EXPECT_EQ(exchange::MergeRpmPoints(*p.analysis), (std::vector<double>{2500.0, 2550.0}));

    // The source's Panel has three rows (one more than the target) and its
    // Cab two bands' worth of one row; copying stays within both.
    CInputPowerFolder* folder = source->CreateInputPowerFolder();
    CMElementList list;
    std::vector<double> centres{500.0};
    std::unique_ptr<CZuRpmFunc> panel(
        CZuRpmFunc::CreateRpmFunc(QStringLiteral("Panel"), 3, nullptr, QStringLiteral("Panel"), centres, {2500.0, 2550.0, 2600.0}));
    panel->DataValue(0, 0) = 10.0;
    panel->DataValue(1, 0) = 20.0;
    panel->DataValue(2, 0) = 30.0;
    std::unique_ptr<CZuRpmFunc> cab(
        CZuRpmFunc::CreateRpmFunc(QStringLiteral("Cab"), 3, nullptr, QStringLiteral("Cab"), centres, {2500.0}));
    cab->DataValue(0, 0) = 40.0;
    list.Add(panel.release());
    list.Add(cab.release());
    folder->AddResults(list);

    // Only the second RPM point is checked; the flags go beyond the rows.
    EXPECT_EQ(exchange::MergeAnalysisResults(*p.analysis, *source, {false, true, true}), 2);
    EXPECT_EQ(p.Power(QStringLiteral("Panel"))->DataValue(0, 0), 0.25);
    EXPECT_EQ(p.Power(QStringLiteral("Panel"))->DataValue(1, 0), 20.0);
    // The source's Cab has no second row: the target keeps its value.
    EXPECT_EQ(p.Power(QStringLiteral("Cab"))->DataValue(0, 0), 1.5e-5);
    EXPECT_EQ(p.Power(QStringLiteral("Cab"))->DataValue(1, 0), 3.0);

    // Now only row 0 is checked, which both source functions have: Panel changes from 0.25 to 10
    // and Cab from 1.5e-5 to 40, while Cab's row 1 stays at 3.
    EXPECT_EQ(exchange::MergeAnalysisResults(*p.analysis, *source, {true, false}), 2);
    EXPECT_EQ(p.Power(QStringLiteral("Panel"))->DataValue(0, 0), 10.0);
    EXPECT_EQ(p.Power(QStringLiteral("Cab"))->DataValue(0, 0), 40.0);
    EXPECT_EQ(p.Power(QStringLiteral("Cab"))->DataValue(1, 0), 3.0);
}

TEST_F(Exchange, MergeStopsAtTheFirstSubsystemTheTargetLacks)
{
    auto* source = new CAnalysisProject(QStringLiteral("Analysis2"));
    p.root.AddProject(source);
    source->SetOctaveManager(new COctaveManagerEx(0, 500.0, 500.0));
    source->SetRPMOptions(p.analysis->GetRPMOptions());
    CInputPowerFolder* folder = source->CreateInputPowerFolder();
    CMElementList list;
    // Ghost, unknown to the target, has to come first: the merge meets it before Panel, gives up
    // and returns 0, and Panel keeps 0.25 instead of taking 9.
    list.Add(p.Function("Ghost", 3, {{7.0}, {7.0}}).release());
    list.Add(p.Function("Panel", 3, {{9.0}, {9.0}}).release());
    folder->AddResults(list);
    EXPECT_EQ(exchange::MergeAnalysisResults(*p.analysis, *source, {true, true}), 0);
    EXPECT_EQ(p.Power(QStringLiteral("Panel"))->DataValue(0, 0), 0.25);
}
