// The project document: open, save and close of project files, their
// history chain and folders, and the failures that must leave nothing half
// done behind.
#include "ProjectTestSupport.h"

#include "core/acquisition/OmraChDB.h"
#include "core/analysis/AnalysisProject.h"
#include "core/elements/StdioFile.h"
#include "core/measurement/DaqProject.h"
#include "core/model/ModelProject.h"
#include "core/planning/ExtUFDaqProject.h"
#include "core/project/NewProjectHandler.h"
#include "core/projectbase/ProjectFolders.h"
#include "core/projectbase/ProjectIds.h"
#include "core/project/VARNODoc.h"
#include "platform/Resources.h"
#include "platform/ScopedHook.h"
#include "platform/UiSink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace project_test;
using testing_support::Bytes;

// A child project whose archive form fails while storing when told to.
class CFailingProject : public CBaseProject {
    DECLARE_SERIAL(CFailingProject)
public:
    CFailingProject() = default;
    explicit CFailingProject(const QString& name) : CBaseProject(name, nullptr, ElementKind::Project) {}
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring() && fail)
            ar.Fail(CArchiveException::generic, QStringLiteral("disk full"));
        CBaseProject::Serialize(ar);
    }
    bool fail = false;
};
IMPLEMENT_SERIAL(CFailingProject, CBaseProject, VERSIONABLE_SCHEMA | 0)

namespace {

class ProjectDocument : public ::testing::Test {
protected:
    QString Path(const QString& relative) const { return env.tempPath() + QLatin1Char('/') + relative; }

    // A document with a model project, two DAQ projects (one external) and
    // an analysis project with a small element tree.
    std::unique_ptr<CVARNODoc> MakeProject()
    {
        auto doc = std::make_unique<CVARNODoc>();
        CVARNOProject* root = doc->GetProject();
        root->AddProject(new CModelProject(QStringLiteral("Model")));
        CDaqProject* daq = root->AddDaqProject();
        auto* group = new CMElement(QStringLiteral("S1P2"), nullptr, ElementKind::GroupStructureStructure);
        daq->AddChild(group);
        group->AddChild(new CMElement(QStringLiteral("01"), nullptr, ElementKind::Experiment));
        root->AddProject(new CExtUFDaqProject(QStringLiteral("DAQ2")));
        root->AddProject(new CAnalysisProject(QStringLiteral("Analysis3")));
        root->SetTargetSubsystem(QStringLiteral("Cabin-"));
        root->GetSubsystemTable()->Add(QStringLiteral("Engine-F"));
        root->SetChannelCount(24);
        auto* item = new COmraChDB::CItem;
        item->SetSubsystem(QStringLiteral("Floor-F"));
        item->SetOmraSerial(QStringLiteral("S123"));
        item->SetChannel(1);
        item->SetSensorId(QStringLiteral("A-1"));
        root->GetOmraChDB()->GetItemList()->Add(item);
        root->GetOmraLists()[0]->SetText(3, 2, QStringLiteral("Unit 7"));
        root->GetHSEAOptions()->SetSolver(1);
        doc->GetProperties()->SetString(77, QStringLiteral("kept"));
        return doc;
    }

    testing_support::TestEnvironment env;
    FixedProgram program;
    RecordingProjectWindow m_window;
    CScopedHook m_scope = InstallHook(SetProjectWindow, &m_window);
    // Whichever document a test made the open one, none is after it.
    CScopedHook m_openDocument = InstallHook(SetOpenProjectDocument, nullptr);
};

QStringList ChildNames(const CVARNOProject& root)
{
    QStringList names;
    for (int i = 0; i < root.GetProjectCount(); ++i)
        names << root.GetProjectAt(i)->GetName();
    return names;
}

QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

TEST_F(ProjectDocument, ProjectWithChildrenRoundTripsThroughAFile)
{
    auto doc = MakeProject();
    const QString path = Path("Parent/Car/Car.vrn");
    ASSERT_TRUE(doc->DoSave(path, TRUE));
    EXPECT_EQ(doc->GetPathName(), path);
    EXPECT_FALSE(doc->IsModified());

    CVARNODoc opened;
    ASSERT_TRUE(opened.OnOpenDocument(path));
    const CVARNOProject& root = *opened.GetProject();
    EXPECT_EQ(ChildNames(root), (QStringList{"Model", "DAQ1", "DAQ2", "Analysis3"}));
    EXPECT_NE(root.GetModelProject(), nullptr);
    EXPECT_NE(dynamic_cast<CExtUFDaqProject*>(root.GetProjectAt(2)), nullptr);
    EXPECT_EQ(root.GetProjectAt(2)->GetKind(), ElementKind::ExternalDaqProject);
    EXPECT_NE(dynamic_cast<CAnalysisProject*>(root.GetProjectAt(3)), nullptr);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(root.GetProjectAt(i)->GetID(), i);
        EXPECT_EQ(root.GetProjectAt(i)->GetRoot(), &root);
    }
    EXPECT_EQ(root.GetNextProjectNumber(), 4);
    const CMElement* group = root.GetProjectAt(1)->GetChild(0);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetKind(), ElementKind::GroupStructureStructure);
    ASSERT_EQ(group->GetChildCount(), 1);
    EXPECT_EQ(group->GetChild(0)->GetName(), "01");
    EXPECT_EQ(root.GetTargetSubsystem(), "Cabin-");
    EXPECT_EQ(root.GetSubsystemTable()->Names(), QStringList{"Engine-F"});
    EXPECT_EQ(root.GetChannelCount(), 24);
    ASSERT_EQ(root.GetOmraChDB()->GetItemList()->GetSize(), 1);
    EXPECT_EQ(*root.GetOmraChDB()->GetItemList()->GetAt(0), *doc->GetProject()->GetOmraChDB()->GetItemList()->GetAt(0));
    EXPECT_EQ(root.GetOmraLists()[0]->GetText(3, 2), "Unit 7");
    EXPECT_EQ(opened.GetProject()->GetHSEAOptions()->GetSolver(), 1);
    EXPECT_EQ(root.GetPID(), doc->GetProject()->GetPID());

    // The property list holds the saving program and what it held before.
    const CZuStdDataList& props = *opened.GetProperties();
    EXPECT_EQ(props.GetString(ProjectKeys::AppName), "VARNO");
    EXPECT_EQ(props.GetString(ProjectKeys::ModuleFileName), "varno");
    EXPECT_EQ(props.GetLong(ProjectKeys::ModuleTime), FixedProgram::kModuleTime);
    EXPECT_EQ(props.GetString(ProjectKeys::FileVersion), "2.1.1 build(40)");
    EXPECT_EQ(props.GetString(ProjectKeys::ProductVersion), "2.1.0 build(7)");
    EXPECT_EQ(props.GetString(77), "kept");

    // Opening gives one tab per child, shows the first and registers the document.
    EXPECT_EQ(m_window.tabs, (QStringList{"Model", "DAQ1", "DAQ2", "Analysis3"}));
    EXPECT_EQ(m_window.activeTab, 0);
    EXPECT_EQ(GetOpenProjectDocument(), &opened);
    EXPECT_EQ(opened.GetPathName(), path);
    EXPECT_FALSE(opened.IsModified());
    EXPECT_EQ(GetProjectFolder(), Path("Parent/Car/"));
    EXPECT_EQ(GetProjectDataFolder(), Path("Parent/Car/Data"));
    EXPECT_EQ(opened.GetProjectHistory()->GetStringProperty(CProjectHistory::kPathName), path);
}

TEST_F(ProjectDocument, EverySaveWritesTheSavingProgramOverOlderValues)
{
    const QString path = Path("p.vrn");
    WriteFile(path, ProjectFileV8());
    CVARNODoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    EXPECT_EQ(doc.GetProperties()->GetString(ProjectKeys::FileVersion), "1.0.0 build(1)");
    EXPECT_EQ(doc.GetProperties()->GetLong(ProjectKeys::ModuleTime), 1000);
    ASSERT_TRUE(doc.DoSave(path, TRUE));

    CVARNODoc again;
    ASSERT_TRUE(again.OnOpenDocument(path));
    const CZuStdDataList& props = *again.GetProperties();
    EXPECT_EQ(props.GetString(ProjectKeys::FileVersion), "2.1.1 build(40)");
    EXPECT_EQ(props.GetLong(ProjectKeys::ModuleTime), FixedProgram::kModuleTime);
    EXPECT_EQ(props.GetDataCount(ProjectKeys::FileVersion), 1);
    EXPECT_EQ(props.GetCount(), 5);
}

TEST_F(ProjectDocument, HistoryChainsOnlyWhenTheFileNameChanges)
{
    auto doc = MakeProject();
    ASSERT_TRUE(doc->DoSave(Path("A/A.vrn"), TRUE));
    // The first save updates the entry made with the document.
    const CProjectHistory* first = doc->GetProjectHistory();
    EXPECT_EQ(first->GetChildCount(), 0);
    EXPECT_EQ(first->GetKind(), CProjectHistory::kOriginThisProgram);
    EXPECT_EQ(first->GetName(), "VARNO");
    EXPECT_EQ(first->GetStringProperty(CProjectHistory::kPathName), Path("A/A.vrn"));
    EXPECT_EQ(first->GetStringProperty(CProjectHistory::kAppVersion), "2.1.1 build(40)");

    // Another folder, or another extension alone: still the same entry.
    ASSERT_TRUE(doc->DoSave(Path("Other/A/A.vrn"), TRUE));
    ASSERT_TRUE(doc->DoSave(Path("Other/A/A.bak"), TRUE));
    EXPECT_EQ(doc->GetProjectHistory(), first);
    EXPECT_EQ(first->GetChildCount(), 0);

    // Save-as under another name: one new head with the old head below it.
    ASSERT_TRUE(doc->DoSave(Path("B/B.vrn"), TRUE));
    const CProjectHistory* head = doc->GetProjectHistory();
    ASSERT_NE(head, first);
    ASSERT_EQ(head->GetChildCount(), 1);
    EXPECT_EQ(head->GetChild(0), first);
    EXPECT_EQ(first->GetOwner(), head);
    EXPECT_EQ(head->GetStringProperty(CProjectHistory::kPathName), Path("B/B.vrn"));
    EXPECT_EQ(head->GetKind(), CProjectHistory::kOriginThisProgram);
    EXPECT_NE(head->GetLongProperty(CProjectHistory::kCreationDate), 0);

    // The chain is stored and read back with its shape.
    CVARNODoc opened;
    ASSERT_TRUE(opened.OnOpenDocument(Path("B/B.vrn")));
    const CProjectHistory* read = opened.GetProjectHistory();
    ASSERT_EQ(read->GetChildCount(), 1);
    EXPECT_EQ(read->GetChild(0)->GetChildCount(), 0);
    EXPECT_EQ(static_cast<const CProjectHistory*>(read->GetChild(0))->GetStringProperty(CProjectHistory::kPathName),
              Path("Other/A/A.bak"));
}

TEST_F(ProjectDocument, FileEndingAfterTheRootBlockLoadsWithFreshHistory)
{
    const QString path = Path("Old/Old.vrn");
    QDir().mkpath(Path("Old"));
    WriteFile(path, ProjectFileV4());
    const QDateTime modified = QDateTime::fromSecsSinceEpoch(1500000000, Qt::UTC);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    const QDateTime birth = QFileInfo(path).birthTime();

    CVARNODoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    EXPECT_EQ(doc.GetProject()->GetProjectCount(), 1);
    EXPECT_EQ(doc.GetProperties()->GetCount(), 0);
    EXPECT_EQ(doc.GetProperties()->GetData(ProjectKeys::FileVersion), nullptr);
    const CProjectHistory* history = doc.GetProjectHistory();
    EXPECT_EQ(history->GetChildCount(), 0);
    EXPECT_EQ(history->GetKind(), CProjectHistory::kOriginThisProgram);
    EXPECT_EQ(history->GetName(), "VARNO");
    EXPECT_EQ(history->GetStringProperty(CProjectHistory::kPathName), path);
    EXPECT_EQ(history->GetLongProperty(CProjectHistory::kModifiedDate), 1500000000);
    // The creation time is the file's birth time, or where the file system
    // keeps none, its modification time (never 0).
    const qint64 created = birth.isValid() ? birth.toSecsSinceEpoch() : 1500000000;
    EXPECT_EQ(history->GetLongProperty(CProjectHistory::kCreationDate), created);
}

TEST_F(ProjectDocument, DataFolderIsMadeOnOpenAndBeforeSave)
{
    auto doc = MakeProject();
    ASSERT_TRUE(doc->DoSave(Path("New/Deep/Car/Car.vrn"), TRUE));
    EXPECT_TRUE(QFileInfo(Path("New/Deep/Car/Data")).isDir());

    QDir().mkpath(Path("Plain"));
    WriteFile(Path("Plain/p.vrn"), ProjectFileV8());
    ASSERT_FALSE(QFileInfo::exists(Path("Plain/Data")));
    CVARNODoc opened;
    ASSERT_TRUE(opened.OnOpenDocument(Path("Plain/p.vrn")));
    EXPECT_TRUE(QFileInfo(Path("Plain/Data")).isDir());
}

TEST_F(ProjectDocument, FoldersAreEmptyWithoutAnOpenProject)
{
    const CScopedHook noOpen = InstallHook(SetOpenProjectDocument, nullptr);
    EXPECT_EQ(GetProjectFolder(), "");
    EXPECT_EQ(GetProjectDataFolder(), "");
    CVARNODoc unsaved;
    const CScopedHook open = InstallHook(SetOpenProjectDocument, &unsaved);
    EXPECT_EQ(GetProjectFolder(), "");
    EXPECT_EQ(GetProjectDataFolder(), "");
    EXPECT_FALSE(MakeProjectDataFolder(QString()));
}

TEST_F(ProjectDocument, FileThatFailsToOpenLeavesNoDocumentBehind)
{
    const QByteArray good = ProjectFileV8();
    const QByteArray wrongClass = Bytes().newClass(1, "CZuStringList").u16(0);
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* detail = nullptr; // a part of the error shown
    };
    std::vector<Case> cases = {
        {"empty file", QByteArray()},
        {"ends inside the header", good.left(20)},
        {"ends inside the children", good.left(good.indexOf("DAQ3") + 2)},
        {"ends inside the history", good.left(good.size() - 3)},
        {"wrong class for the sensor project", ProjectFileV8({{"sensors", wrongClass}}), "CSensorProject was expected"},
        {"wrong class for the history", ProjectFileV8({{"history", wrongClass}}), "CProjectHistory was expected"},
        {"no history object", ProjectFileV8({{"history", Bytes().u16(0)}}), "no history"},
        // The history takes the model project (object 4) into its tree.
        {"history adopts a project",
         ProjectFileV8({{"history", Bytes()
                                        .newClass(2, "CProjectHistory")
                                        .u16(0)
                                        .str("V").i32(CProjectHistory::kOriginThisProgram).u16(1)
                                        .u16(4)}}),
         "two owners"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        env.ui().Clear();
        m_window.calls.clear();
        const CScopedHook noOpen = InstallHook(SetOpenProjectDocument, nullptr);
        const QString path = Path("bad.vrn");
        WriteFile(path, c.bytes);

        CVARNODoc doc;
        EXPECT_FALSE(doc.OnOpenDocument(path));
        EXPECT_EQ(doc.GetProject()->GetProjectCount(), 0);
        EXPECT_TRUE(m_window.calls.isEmpty()) << m_window.calls.join(", ").toStdString();
        EXPECT_EQ(GetOpenProjectDocument(), nullptr);
        EXPECT_EQ(doc.GetPathName(), "");
        EXPECT_FALSE(env.progress().Visible());
        ASSERT_EQ(env.ui().Calls().size(), 1u);
        // The sentence alone is the message; the file and the archive's
        // detail are its secondary text.
        EXPECT_EQ(env.ui().Calls()[0].text, ResString(ProjectIds::InvalidFileFormat));
        EXPECT_TRUE(env.ui().Calls()[0].detail.startsWith(path)) << env.ui().Calls()[0].detail.toStdString();
        if (c.detail) {
            EXPECT_TRUE(env.ui().Calls()[0].detail.contains(QLatin1String(c.detail)))
                << env.ui().Calls()[0].detail.toStdString();
        }
    }

    // A file that cannot be opened at all.
    env.ui().Clear();
    CVARNODoc doc;
    EXPECT_FALSE(doc.OnOpenDocument(Path("missing.vrn")));
    ASSERT_EQ(env.ui().Calls().size(), 1u);
    EXPECT_TRUE(env.ui().Calls()[0].text.startsWith(ResString(ProjectIds::FailedToOpenDocument)));
}

// A version byte that an old program wrote is said to be old; a header that
// holds no version any program wrote is said to be damaged, once. The
// header text decides only between the two: an old version under a text
// this program never wrote is damaged too.
TEST_F(ProjectDocument, AHeaderWithNoVersionEverWrittenIsSaidToBeDamaged)
{
    QByteArray wrongMarker = ProjectFileV8({}, 3);
    wrongMarker.replace("VARNO Project File", "VARNO Projxct File");
    QByteArray shortMarker = ProjectFileV8();
    // The marker's length byte says 4: the rest of the header is read off its place.
    shortMarker[0] = 4;
    struct Case {
        const char* what;
        QByteArray bytes;
        UINT first; // the first message shown
    };
    const std::vector<Case> cases = {
        {"version 3 (an old program's)", ProjectFileV8({}, 3), ProjectIds::OldProjectFile},
        {"version 1 (an old program's)", ProjectFileV8({}, 1), ProjectIds::OldProjectFile},
        {"version 0", ProjectFileV8({}, 0), ProjectIds::DamagedProjectFile},
        {"version 9 (never written)", ProjectFileV8({}, 9), ProjectIds::DamagedProjectFile},
        {"version 200", ProjectFileV8({}, 200), ProjectIds::DamagedProjectFile},
        {"damaged marker, version 3", wrongMarker, ProjectIds::DamagedProjectFile},
        {"marker of the wrong length", shortMarker, ProjectIds::DamagedProjectFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        env.ui().Clear();
        const CScopedHook noOpen = InstallHook(SetOpenProjectDocument, nullptr);
        const QString path = Path("header.vrn");
        WriteFile(path, c.bytes);

        CVARNODoc doc;
        EXPECT_FALSE(doc.OnOpenDocument(path));
        EXPECT_EQ(doc.GetProject()->GetProjectCount(), 0);
        EXPECT_EQ(GetOpenProjectDocument(), nullptr);
        ASSERT_FALSE(env.ui().Calls().empty());
        EXPECT_EQ(env.ui().Calls()[0].text, ResString(c.first));
        if (c.first == ProjectIds::DamagedProjectFile) {
            EXPECT_EQ(env.ui().Calls().size(), 1u);
            EXPECT_EQ(env.ui().Calls()[0].detail, path);
        }
    }
    // The texts differ: the damaged file is not called old.
    EXPECT_NE(ResString(ProjectIds::DamagedProjectFile), ResString(ProjectIds::OldProjectFile));
    EXPECT_FALSE(ResString(ProjectIds::DamagedProjectFile).isEmpty());
}

// The header is a text of the language the file was written in: a file
// whose version this program reads opens whatever that text is, with all
// it holds, and nothing is said.
TEST_F(ProjectDocument, AFileOfAReadableVersionOpensWhateverItsHeaderSays)
{
    struct Case {
        const char* what;
        QByteArray header;
    };
    const std::vector<Case> cases = {
        {"another language's text", QByteArray("VARNO \xe3\x83\x97\xe3\x83\xad\xe3\x82\xb8\xe3\x82\xa7\xe3\x82\xaf\xe3\x83\x88")},
        {"a damaged letter", QByteArray("VARNO Projxct File")},
        {"an empty text", QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bytes = ProjectFileV8();
        const QByteArray own = QByteArray("\x12VARNO Project File");
        ASSERT_TRUE(bytes.startsWith(own));
        bytes.replace(0, own.size(), QByteArray(1, static_cast<char>(c.header.size())) + c.header);
        env.ui().Clear();
        const CScopedHook noDocument = InstallHook(SetOpenProjectDocument, nullptr);
        const QString path = Path("language.vrn");
        WriteFile(path, bytes);

        CVARNODoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(path));
        EXPECT_TRUE(env.ui().Calls().empty());
        ASSERT_EQ(doc.GetProject()->GetProjectCount(), 2);
        EXPECT_EQ(doc.GetProject()->GetProjectAt(1)->GetName(), "DAQ3");
        EXPECT_EQ(doc.GetProject()->GetChannelCount(), 24);
        EXPECT_EQ(doc.GetProject()->GetTargetSubsystem(), "Cabin-");
    }
}

TEST_F(ProjectDocument, FailedSaveKeepsTheOldFileAndTheHistory)
{
    auto doc = MakeProject();
    const QString path = Path("Keep/Keep.vrn");
    ASSERT_TRUE(doc->DoSave(path, TRUE));
    const QByteArray before = ReadFile(path);
    ASSERT_FALSE(before.isEmpty());

    auto* failing = new CFailingProject(QStringLiteral("Broken"));
    doc->GetProject()->AddProject(failing);
    doc->SetModifiedFlag(TRUE);
    failing->fail = true;
    const CProjectHistory* head = doc->GetProjectHistory();
    const LONG modifiedBefore = head->GetLongProperty(CProjectHistory::kModifiedDate);
    env.ui().Clear();

    EXPECT_FALSE(doc->DoSave(path, TRUE));
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(FilesIn(Path("Keep")), QStringList{"Keep.vrn"});
    EXPECT_TRUE(doc->IsModified());
    ASSERT_EQ(env.ui().Calls().size(), 1u);
    EXPECT_TRUE(env.ui().Calls()[0].text.startsWith(ResString(ProjectIds::FailedToSaveDocument)));
    EXPECT_FALSE(env.progress().Visible());

    // A failed save-as leaves no history entry for a file that was never written.
    EXPECT_FALSE(doc->DoSave(Path("Keep/Other.vrn"), TRUE));
    EXPECT_EQ(doc->GetProjectHistory(), head);
    EXPECT_EQ(head->GetChildCount(), 0);
    EXPECT_EQ(head->GetOwner(), nullptr);
    EXPECT_EQ(head->GetStringProperty(CProjectHistory::kPathName), path);
    EXPECT_EQ(head->GetLongProperty(CProjectHistory::kModifiedDate), modifiedBefore);
    EXPECT_EQ(doc->GetPathName(), path);
    EXPECT_FALSE(QFileInfo::exists(Path("Keep/Other.vrn")));

    // Once the fault is gone the save goes through.
    failing->fail = false;
    EXPECT_TRUE(doc->DoSave(path, TRUE));
    EXPECT_NE(ReadFile(path), before);
}

TEST_F(ProjectDocument, SaveWithoutAPathAsksForOne)
{
    auto doc = MakeProject();
    EXPECT_FALSE(doc->DoFileSave()); // the prompt is cancelled
    env.ui().QueueFiles({Path("Asked.vrn")});
    EXPECT_TRUE(doc->DoFileSave());
    EXPECT_EQ(doc->GetPathName(), Path("Asked.vrn"));
    EXPECT_TRUE(QFileInfo::exists(Path("Asked.vrn")));
}

// A name chosen in the save prompt without the project files' extension is
// given it, a dot inside the name being part of the name. A file of the name
// so made that stands there already is replaced only with the user's Yes;
// No leaves it byte for byte and asks for a name again.
TEST_F(ProjectDocument, SaveAsGivesANameWithoutTheProjectExtensionTheExtension)
{
    const struct {
        const char* name;
        const char* typed;
        const char* saved;
        bool savedThere;   // a file of the saved name stands there first
        int answer;        // to the question whether to replace it (0: none asked)
    } cases[] = {
        {"a dot inside the name", "B v1.2", "B v1.2.vrn", false, 0},
        {"no dot", "Plain", "Plain.vrn", false, 0},
        {"the extension typed", "Typed.vrn", "Typed.vrn", false, 0},
        {"the extension in capitals", "Caps.VRN", "Caps.VRN", false, 0},
        {"another extension", "notes.txt", "notes.txt.vrn", false, 0},
        {"a file of the name made, replaced", "Here v2", "Here v2.vrn", true, IDYES},
        {"a file of the name made, kept", "Kept v2", "Other.vrn", true, IDNO},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString typed = Path(QString::fromUtf8(c.typed));
        const QString made = typed.endsWith(QStringLiteral(".vrn"), Qt::CaseInsensitive) ? typed : typed + QStringLiteral(".vrn");
        const QByteArray before("a file that stood there");
        if (c.savedThere)
            WriteFile(made, before);
        auto doc = MakeProject();
        env.ui().Clear();
        env.ui().QueueFiles({typed});
        if (c.answer != 0)
            env.ui().QueueAnswer(c.answer);
        if (c.answer == IDNO)
            env.ui().QueueFiles({Path(QStringLiteral("Other"))});
        ASSERT_TRUE(doc->DoSave(QString(), TRUE));
        EXPECT_EQ(doc->GetPathName(), Path(QString::fromUtf8(c.saved)));
        EXPECT_TRUE(QFileInfo(Path(QString::fromUtf8(c.saved))).isFile());
        if (typed != made) {
            EXPECT_FALSE(QFileInfo::exists(typed)) << "no file of the name as typed";
        }
        const std::vector<QString> asked = c.savedThere
            ? std::vector<QString>{FormatResString(ProjectIds::ReplaceProjectFile, {QDir::toNativeSeparators(made)})}
            : std::vector<QString>{};
        EXPECT_EQ(env.ui().Messages(), asked);
        if (c.answer == IDNO) {
            EXPECT_EQ(ReadFile(made), before) << "the file kept is byte for byte";
        }
        QFile::remove(Path(QString::fromUtf8(c.saved)));
    }
}

// The data files beside a project (the experiments' .daq files, pictures in
// a subfolder) go with it when it is saved into another folder.
class ProjectDataOnSaveAs : public ProjectDocument {
protected:
    void SetUp() override
    {
        doc = MakeProject();
        ASSERT_TRUE(doc->DoSave(Path("Old/Old.vrn"), TRUE));
        QDir().mkpath(Path("Old/Data/Pictures"));
        WriteFile(Path("Old/Data/A1B2_0101_Floor-Cab.daq"), daq);
        WriteFile(Path("Old/Data/Pictures/p_1.png"), picture);
        oldFile = ReadFile(Path("Old/Old.vrn"));
        env.ui().Clear();
    }
    // The original project is as it was: its file, its data and its path.
    void ExpectOriginalKept()
    {
        EXPECT_EQ(doc->GetPathName(), Path("Old/Old.vrn"));
        EXPECT_EQ(ReadFile(Path("Old/Old.vrn")), oldFile);
        EXPECT_EQ(ReadFile(Path("Old/Data/A1B2_0101_Floor-Cab.daq")), daq);
        EXPECT_EQ(ReadFile(Path("Old/Data/Pictures/p_1.png")), picture);
    }

    std::unique_ptr<CVARNODoc> doc;
    const QByteArray daq = QByteArray("EXENAME: run-up samples\0\1\2", 27);
    const QByteArray picture = QByteArray("\x89PNG picture");
    QByteArray oldFile;
};

TEST_F(ProjectDataOnSaveAs, TheCopyInANewFolderHoldsTheDataFilesAndTheOriginalKeepsItsOwn)
{
    ASSERT_TRUE(doc->DoSave(Path("Elsewhere/New/New.vrn"), TRUE));
    EXPECT_EQ(doc->GetPathName(), Path("Elsewhere/New/New.vrn"));
    EXPECT_EQ(ReadFile(Path("Elsewhere/New/Data/A1B2_0101_Floor-Cab.daq")), daq);
    EXPECT_EQ(ReadFile(Path("Elsewhere/New/Data/Pictures/p_1.png")), picture);
    EXPECT_TRUE(env.ui().Calls().empty());
    EXPECT_EQ(ReadFile(Path("Old/Data/A1B2_0101_Floor-Cab.daq")), daq);
    EXPECT_EQ(ReadFile(Path("Old/Data/Pictures/p_1.png")), picture);

    // The open project's data folder is now the copy's.
    CScopedHook open = InstallHook(SetOpenProjectDocument, doc.get());
    EXPECT_TRUE(QFileInfo(QDir(GetProjectDataFolder()).filePath("A1B2_0101_Floor-Cab.daq")).isFile());
    open.Restore();

    // Saving again there, or under another name in the same folder, finds
    // the same files in place and copies nothing.
    ASSERT_TRUE(doc->DoSave(Path("Elsewhere/New/New.vrn"), TRUE));
    ASSERT_TRUE(doc->DoSave(Path("Elsewhere/New/Renamed.vrn"), TRUE));
    EXPECT_EQ(FilesIn(Path("Elsewhere/New/Data")), QStringList{"A1B2_0101_Floor-Cab.daq"});
    EXPECT_TRUE(env.ui().Calls().empty());
}

// Recordings set aside beside an experiment's file are not the project's
// data: a save into another folder leaves them where they are; every other
// file goes, also one whose name only looks alike.
TEST_F(ProjectDataOnSaveAs, RecordingsSetAsideStayBehind)
{
    const QString experimentFile = Path("Old/Data/A1B2_0101_Floor-Cab.daq");
    const QStringList aside = {SetAsideRecordingPath(experimentFile, 1), SetAsideRecordingPath(experimentFile, 2),
                               SetAsideRecordingPath(experimentFile, 12)};
    EXPECT_EQ(QFileInfo(aside[0]).fileName(), "A1B2_0101_Floor-Cab.discarded.daq");
    EXPECT_EQ(QFileInfo(aside[1]).fileName(), "A1B2_0101_Floor-Cab.discarded2.daq");
    EXPECT_EQ(QFileInfo(aside[2]).fileName(), "A1B2_0101_Floor-Cab.discarded12.daq");
    for (const QString& path : aside)
        WriteFile(path, "set aside");
    const QStringList lookAlike = {"notes.discarded.daq.txt", "A1B2_0101_discarded.daq", "Pictures/p.discarded.png"};
    for (const QString& name : lookAlike)
        WriteFile(Path("Old/Data/") + name, "data");

    ASSERT_TRUE(doc->DoSave(Path("New/New.vrn"), TRUE));
    EXPECT_TRUE(env.ui().Calls().empty());
    EXPECT_EQ(FilesIn(Path("New/Data")),
              QStringList({"A1B2_0101_discarded.daq", "A1B2_0101_Floor-Cab.daq", "notes.discarded.daq.txt"}));
    EXPECT_EQ(ReadFile(Path("New/Data/Pictures/p.discarded.png")), QByteArray("data"));
    for (const QString& path : aside)
        EXPECT_EQ(ReadFile(path), QByteArray("set aside"));
    EXPECT_EQ(ReadFile(Path("Old/Data/A1B2_0101_Floor-Cab.daq")), daq);
}

// The one writer's temporary files in the data folder (of a save under
// way or killed) are no data of the project: they stay behind.
TEST_F(ProjectDataOnSaveAs, TheWritersTemporaryFilesStayBehind)
{
    const QStringList own = {".A1B2_0101_Floor-Cab.daq.varno-save-AbCdEf", "Pictures/.p_1.png.varno-kept-x1y2z3"};
    for (const QString& name : own)
        WriteFile(Path("Old/Data/") + name, "a save's bytes");
    ASSERT_TRUE(doc->DoSave(Path("New/New.vrn"), TRUE));
    EXPECT_TRUE(env.ui().Calls().empty());
    EXPECT_EQ(FilesIn(Path("New/Data")), QStringList{"A1B2_0101_Floor-Cab.daq"});
    EXPECT_EQ(FilesIn(Path("New/Data/Pictures")), QStringList{"p_1.png"});
    for (const QString& name : own)
        EXPECT_EQ(ReadFile(Path("Old/Data/") + name), QByteArray("a save's bytes"));
}

TEST_F(ProjectDataOnSaveAs, AnotherFileOfTheSameNameInTheNewFolderStopsTheSaveBeforeAnythingIsWritten)
{
    QDir().mkpath(Path("Taken/Data"));
    const QByteArray theirs("another project's measurement");
    WriteFile(Path("Taken/Data/A1B2_0101_Floor-Cab.daq"), theirs);

    EXPECT_FALSE(doc->DoSave(Path("Taken/Taken.vrn"), TRUE));
    ASSERT_EQ(env.ui().Calls().size(), 1u);
    EXPECT_EQ(env.ui().Calls()[0].text,
              FormatResString(ProjectIds::DataFileInTheWay, {Path("Taken/Data/A1B2_0101_Floor-Cab.daq")}));
    EXPECT_EQ(ReadFile(Path("Taken/Data/A1B2_0101_Floor-Cab.daq")), theirs);
    EXPECT_EQ(FilesIn(Path("Taken")), QStringList{});
    EXPECT_FALSE(QFileInfo::exists(Path("Taken/Data/Pictures")));
    ExpectOriginalKept();
}

TEST_F(ProjectDataOnSaveAs, ACopyThatFailsHalfwayTakesBackWhatItCopiedAndSavesNothing)
{
    // A file stands where the pictures' folder has to go: the .daq file is
    // copied first, then the pictures cannot follow.
    QDir().mkpath(Path("Blocked/Data"));
    WriteFile(Path("Blocked/Data/Pictures"), "not a folder");

    EXPECT_FALSE(doc->DoSave(Path("Blocked/Blocked.vrn"), TRUE));
    ASSERT_EQ(env.ui().Calls().size(), 1u);
    EXPECT_TRUE(env.ui().Calls()[0].text.startsWith(FormatResString(ProjectIds::DataNotCarried, {QString(), QString()}).trimmed()));
    EXPECT_TRUE(env.ui().Calls()[0].text.contains(Path("Old/Data/Pictures/p_1.png")));
    EXPECT_EQ(FilesIn(Path("Blocked/Data")), QStringList{"Pictures"});
    EXPECT_FALSE(QFileInfo::exists(Path("Blocked/Blocked.vrn")));
    ExpectOriginalKept();
}

TEST_F(ProjectDataOnSaveAs, AProjectFileThatCannotBeWrittenTakesTheCopiedDataBack)
{
    auto* failing = new CFailingProject(QStringLiteral("Broken"));
    doc->GetProject()->AddProject(failing);
    failing->fail = true;

    EXPECT_FALSE(doc->DoSave(Path("Fails/Fails.vrn"), TRUE));
    EXPECT_FALSE(QFileInfo::exists(Path("Fails/Fails.vrn")));
    EXPECT_FALSE(QFileInfo::exists(Path("Fails/Data/A1B2_0101_Floor-Cab.daq")));
    EXPECT_FALSE(QFileInfo::exists(Path("Fails/Data/Pictures")));
    ExpectOriginalKept();
}

TEST_F(ProjectDocument, TabsGoBeforeTheProjectsTheyShow)
{
    auto doc = MakeProject();
    m_window.SetRoot(doc->GetProject());

    env.ui().QueueAnswer(IDCANCEL);
    EXPECT_FALSE(doc->DeleteProject(2));
    EXPECT_EQ(doc->GetProject()->GetProjectCount(), 4);

    env.ui().QueueAnswer(IDOK);
    doc->SetModifiedFlag(FALSE);
    EXPECT_TRUE(doc->DeleteProject(2));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(ChildNames(*doc->GetProject()), (QStringList{"Model", "DAQ1", "Analysis3"}));

    doc->RemoveProject(doc->GetProject()->GetProjectAt(2));
    EXPECT_EQ(ChildNames(*doc->GetProject()), (QStringList{"Model", "DAQ1"}));

    const CScopedHook open = InstallHook(SetOpenProjectDocument, doc.get());
    doc->OnCloseDocument();
    EXPECT_EQ(doc->GetProject()->GetProjectCount(), 0);
    EXPECT_EQ(GetOpenProjectDocument(), nullptr);
    EXPECT_EQ(m_window.calls,
              (QStringList{"remove-tab 2 (4 projects)", "remove-tab 2 (3 projects)", "remove-all-tabs (2 projects)"}));
}

TEST_F(ProjectDocument, ModelProjectCannotBeDeleted)
{
    auto doc = MakeProject();
    EXPECT_FALSE(doc->DeleteProject(0));
    ASSERT_EQ(env.ui().Calls().size(), 1u);
    EXPECT_EQ(env.ui().Calls()[0].text, ResString(ProjectIds::ModelProjectNotDeletable));
    EXPECT_EQ(doc->GetProject()->GetProjectCount(), 4);
    EXPECT_TRUE(m_window.calls.isEmpty());
}

TEST_F(ProjectDocument, AddDaqProjectGivesItsTabAndMarksTheDocument)
{
    auto doc = MakeProject();
    CDaqProject* daq = doc->AddDaqProject();
    EXPECT_EQ(daq->GetName(), "DAQ4");
    EXPECT_EQ(daq->GetChannelCount(), 24);
    EXPECT_EQ(m_window.tabs, QStringList{"DAQ4"});
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(ProjectDocument, SaveQuestionOfAModifiedDocument)
{
    auto doc = MakeProject();
    ASSERT_TRUE(doc->DoSave(Path("Q.vrn"), TRUE));
    EXPECT_TRUE(doc->SaveModified()); // unmodified: no question
    EXPECT_EQ(env.ui().Calls().size(), 0u);

    doc->SetModifiedFlag(TRUE);
    env.ui().QueueAnswer(IDCANCEL);
    EXPECT_FALSE(doc->SaveModified());
    env.ui().QueueAnswer(IDNO);
    EXPECT_TRUE(doc->SaveModified());
    EXPECT_TRUE(doc->IsModified());
    env.ui().QueueAnswer(IDYES);
    EXPECT_TRUE(doc->SaveModified());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(env.ui().Calls()[0].text, "Save changes to Q.vrn?");
}

// Two documents (two windows of the program) on one project file: a save
// that would write over what the other one saved since asks first.
class TwoDocumentsOnOneFile : public ProjectDocument {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(MakeProject()->DoSave(path, TRUE));
        ASSERT_TRUE(first.OnOpenDocument(path));
        ASSERT_TRUE(second.OnOpenDocument(path));
        env.ui().Clear();
    }

    // The questions asked so far: the path each one named.
    QStringList Questions()
    {
        QStringList asked;
        for (const CRecordingUiSink::Call& call : env.ui().Calls())
            if (call.kind == CRecordingUiSink::Call::Message && call.text == ResString(ProjectIds::ChangedOnDisk))
                asked << call.detail;
        return asked;
    }

    // The target subsystem the file holds now.
    QString TargetOnDisk() const
    {
        CVARNODoc reader;
        EXPECT_TRUE(reader.OnOpenDocument(path));
        return reader.GetProject()->GetTargetSubsystem();
    }

    const QString path = Path("Shared/Shared.vrn");
    CVARNODoc first;
    CVARNODoc second;
};

TEST_F(TwoDocumentsOnOneFile, OverwritingTheOthersSaveAsksAndCancelWritesNothing)
{
    // The second saves its edit; it is the only one to have written since.
    second.GetProject()->SetTargetSubsystem(QStringLiteral("Trunk-"));
    second.SetModifiedFlag(TRUE);
    const qint64 sizeBefore = QFileInfo(path).size();
    ASSERT_TRUE(second.DoFileSave());
    EXPECT_TRUE(Questions().isEmpty());
    // An edit of the same length: only the bytes tell that the file changed.
    ASSERT_EQ(QFileInfo(path).size(), sizeBefore);
    const QByteArray secondsFile = ReadFile(path);

    first.GetProject()->SetTargetSubsystem(QStringLiteral("Roof-"));
    first.SetModifiedFlag(TRUE);
    env.ui().QueueAnswer(IDCANCEL);
    EXPECT_FALSE(first.DoFileSave());
    EXPECT_EQ(Questions(), QStringList{path});
    EXPECT_EQ(env.ui().Calls().back().type, static_cast<UINT>(MB_OKCANCEL | MB_ICONEXCLAMATION));
    EXPECT_EQ(ReadFile(path), secondsFile) << "cancel writes nothing";
    EXPECT_TRUE(first.IsModified());
    EXPECT_EQ(first.GetProject()->GetTargetSubsystem(), "Roof-");
    EXPECT_EQ(TargetOnDisk(), "Trunk-");

    // Asked again, the user overwrites; the next save of the first asks no
    // more, while the second is now the one to be asked.
    env.ui().Clear();
    env.ui().QueueAnswer(IDOK);
    EXPECT_TRUE(first.DoFileSave());
    EXPECT_EQ(Questions(), QStringList{path});
    EXPECT_FALSE(first.IsModified());
    EXPECT_EQ(TargetOnDisk(), "Roof-");
    env.ui().Clear();
    first.SetModifiedFlag(TRUE);
    EXPECT_TRUE(first.DoFileSave());
    EXPECT_TRUE(Questions().isEmpty());
    second.SetModifiedFlag(TRUE);
    env.ui().QueueAnswer(IDCANCEL);
    EXPECT_FALSE(second.DoFileSave());
    EXPECT_EQ(Questions(), QStringList{path});
    EXPECT_EQ(TargetOnDisk(), "Roof-");
}

TEST_F(TwoDocumentsOnOneFile, NoQuestionWhereNothingOfTheOthersIsOverwritten)
{
    // The file written again with the very bytes it held.
    const QByteArray bytes = ReadFile(path);
    WriteFile(path, bytes);
    first.SetModifiedFlag(TRUE);
    EXPECT_TRUE(first.DoFileSave());

    // The second saves as another file: a file of its own, whatever the
    // shared one now holds.
    const QString other = Path("Shared/Other.vrn");
    second.GetProject()->SetTargetSubsystem(QStringLiteral("Trunk-"));
    EXPECT_TRUE(second.DoSave(other, TRUE));
    EXPECT_EQ(second.GetPathName(), other);
    second.SetModifiedFlag(TRUE);
    EXPECT_TRUE(second.DoFileSave());

    // The shared file removed meanwhile: the first writes it anew.
    ASSERT_TRUE(QFile::remove(path));
    first.SetModifiedFlag(TRUE);
    EXPECT_TRUE(first.DoFileSave());
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(Questions().isEmpty());
    EXPECT_EQ(TargetOnDisk(), "Cabin-");
}

TEST_F(TwoDocumentsOnOneFile, SavingAsOntoTheOwnRewrittenFileAsksToo)
{
    second.GetProject()->SetTargetSubsystem(QStringLiteral("Trunk-"));
    ASSERT_TRUE(second.DoFileSave());
    const QByteArray secondsFile = ReadFile(path);
    first.SetModifiedFlag(TRUE);
    env.ui().QueueFiles({path});
    env.ui().QueueAnswer(IDCANCEL);
    EXPECT_FALSE(first.DoSave(QString(), TRUE));
    EXPECT_EQ(Questions(), QStringList{path});
    EXPECT_EQ(ReadFile(path), secondsFile);
    EXPECT_TRUE(first.IsModified());
}

namespace {

// Makes the model project directly instead of the dialog and importer.
class DirectNewProject : public INewProjectHandler {
public:
    bool AskNewProject(QString& f, QString& n) override
    {
        asked = true;
        f = folder;
        n = name;
        return !cancel;
    }
    CModelProject* ImportModel(CVARNODoc& doc) override
    {
        if (failImport)
            return nullptr;
        auto* model = new CModelProject(QStringLiteral("Model"));
        doc.GetProject()->AddProject(model);
        return model;
    }
    void OpenModelView(CModelProject* model) override { shown = model->GetName(); }

    QString folder, name, shown;
    bool asked = false, cancel = false, failImport = false;
};

} // namespace

TEST_F(ProjectDocument, NewProjectIsMadeAndSavedIntoItsFolder)
{
    DirectNewProject handler;
    handler.folder = Path("Projects");
    handler.name = QStringLiteral("Engine");
    CScopedHook newProject = InstallHook(&CVARNODoc::SetNewProjectHandler, &handler);

    CVARNODoc doc;
    env.ui().QueueAnswer(IDYES);
    const BOOL made = doc.OnNewDocument();
    newProject.Restore();
    ASSERT_TRUE(made);
    const QString path = Path("Projects/Engine/Engine.vrn");
    EXPECT_EQ(doc.GetPathName(), path);
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(QFileInfo(Path("Projects/Engine/Data")).isDir());
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(GetOpenProjectDocument(), &doc);
    EXPECT_EQ(m_window.tabs, QStringList{"Model"});
    EXPECT_EQ(handler.shown, "Model");
    EXPECT_EQ(doc.GetProjectHistory()->GetChildCount(), 0);
    EXPECT_EQ(doc.GetProject()->GetModelProject()->GetID(), 0);
}

TEST_F(ProjectDocument, NewProjectStopsAtEveryRefusal)
{
    DirectNewProject handler;
    handler.folder = Path("P");
    handler.name = QStringLiteral("N");
    CScopedHook newProject = InstallHook(&CVARNODoc::SetNewProjectHandler, &handler);
    {
        CVARNODoc doc;
        env.ui().QueueAnswer(IDNO);
        EXPECT_FALSE(doc.OnNewDocument());
        EXPECT_FALSE(handler.asked);
    }
    {
        handler.cancel = true;
        CVARNODoc doc;
        EXPECT_FALSE(doc.OnNewDocument()); // the question defaults to Yes
        EXPECT_TRUE(handler.asked);
        handler.cancel = false;
    }
    {
        handler.failImport = true;
        CVARNODoc other;
        const CScopedHook open = InstallHook(SetOpenProjectDocument, &other);
        CVARNODoc doc;
        EXPECT_FALSE(doc.OnNewDocument());
        EXPECT_EQ(GetOpenProjectDocument(), nullptr);
    }
    newProject.Restore();
    EXPECT_FALSE(QFileInfo::exists(Path("P")));
    EXPECT_TRUE(m_window.calls.isEmpty());
}

namespace cut_short_open {

ino_t g_file = 0;

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The system's write, which stops the process (kill -9) after 700 bytes
// of a write into the file g_file.
long KilledInTheFile(int fd, const void* data, unsigned long size)
{
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_ino == g_file) {
        (void)::write(fd, data, std::min<unsigned long>(size, 700));
        ::raise(SIGKILL);
    }
    return ::write(fd, data, size);
}

} // namespace cut_short_open

// A project file of two names whose save was killed in the middle of its
// rewrite in place opens as it was saved before: its old bytes put back
// under both names, and the user told which file.
TEST_F(ProjectDocument, AProjectFileWhoseSaveWasKilledInItsRewriteOpensAsItWasBefore)
{
    ASSERT_TRUE(testing_support::UseEnglishBundle());
    const QString path = Path("Cut/Cut.vrn");
    const QString other = Path("Cut/hard.vrn");
    ASSERT_TRUE(MakeProject()->DoSave(path, TRUE));
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
    const QByteArray before = cut_short_open::ReadAll(path);
    const QStringList files = FilesIn(Path("Cut"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        cut_short_open::g_file = st.st_ino;
        const CScopedHook killing =
            InstallHook(SetSaveFileSystemCalls, SaveFileSystemCalls{cut_short_open::KilledInTheFile, nullptr, nullptr});
        (void)WriteWholeFile(path, QByteArray(before.size() * 2, 'x'));
        ::_exit(5);
    }
    int state = 0;
    while (::waitpid(child, &state, 0) < 0 && errno == EINTR) {
    }
    ASSERT_TRUE(WIFSIGNALED(state) && WTERMSIG(state) == SIGKILL) << "the save was not killed in the middle";
    ASSERT_NE(cut_short_open::ReadAll(path), before) << "the file was not touched";
    env.ui().Clear();

    CVARNODoc opened;
    ASSERT_TRUE(opened.OnOpenDocument(path));
    EXPECT_EQ(ChildNames(*opened.GetProject()), ChildNames(*MakeProject()->GetProject()));
    EXPECT_EQ(cut_short_open::ReadAll(path), before);
    EXPECT_EQ(cut_short_open::ReadAll(other), before);
    EXPECT_EQ(FilesIn(Path("Cut")), files);
    ASSERT_EQ(env.ui().Calls().size(), 1u);
    EXPECT_EQ(env.ui().Calls()[0].text,
              FormatResString(FileWriteIds::CutShortPutBack, {QDir::toNativeSeparators(path)}));
}
