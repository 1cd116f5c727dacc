// The model import from PELTRA through the connection the program installs,
// against a stand-in PELTRA on the session bus: a new project and the
// replaced models with the history PELTRA reports, the temporary files,
// PELTRA's answers that are refused, and a PELTRA that does not answer or
// is not there.
#include "CommandTestSupport.h"

#include "core/model/ASEAModelData.h"
#include "core/model/HSEAModelData.h"
#include "core/model/ModelProject.h"
#include "core/project/ProjectHistory.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "gui/app/AppExchangeCommands.h"
#include "gui/app/CommandIds.h"
#include "platform/Messages.h"
#include "gui/model/ModelDialogs.h"
#include "gui/model/ModelImporter.h"
#include "gui/project/DlgNewProject.h"
#include "gui/project/DlgProjectHistory.h"
#include "support/FakePeltra.h"

#include <QApplication>
#include <QCursor>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace app_testing;
using namespace testing_support;

namespace {

#define REQUIRE_BUS()                                                                  \
    if (!HasSessionBus())                                                              \
    GTEST_SKIP() << "no D-Bus session bus: the automation calls cannot be tried here"

const QString kComError = QStringLiteral("PELTRA COM Error!");

const QString kNoAnswer = QStringLiteral("PELTRA did not answer in time.");
const QString kCancelled = QStringLiteral("The wait for PELTRA was cancelled. Nothing was imported.");

// A wait window that records its opening (and the cursor then) and is
// cancelled once open.
struct RecordingWait : IDispatchWait {
    explicit RecordingWait(bool cancels) : cancels(cancels) {}
    void Begin(const QString&) override
    {
        ++begun;
        const QCursor* cursor = QGuiApplication::overrideCursor();
        waitCursor = cursor && cursor->shape() == Qt::WaitCursor;
    }
    bool IsCancelled() override { return cancels && begun > 0; }
    void End() override { ++ended; }
    bool cancels;
    int begun = 0;
    int ended = 0;
    bool waitCursor = false;
};

// The stand-in's state and the PELTRA project file it opens; the stand-in
// exports the demo's model and its model data text.
struct PeltraSetUp {
    void Prepare(const QString& folder)
    {
        projectFile = QDir(folder).filePath(QStringLiteral("engine.ppj"));
        QFile f(projectFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The demo's model (the small car widened to the bands of its
        // orders), which its model data text goes with.
        state->modelSource = QFileInfo(DemoProjectFile()).dir().filePath(QStringLiteral("Model/small_car.xml"));
        state->hybridSource = QFileInfo(DemoProjectFile()).dir().filePath(QStringLiteral("Demo_model.txt"));
        ASSERT_TRUE(QFileInfo::exists(state->hybridSource));
    }
    void Start()
    {
        fake = StartFakePeltra(state);
        ASSERT_TRUE(fake->ok());
    }
    // Every file PELTRA was asked to write, with the model file beside the
    // companion it was given.
    QStringList Written() const
    {
        QStringList files = state->Exported();
        for (const QString& f : state->Exported())
            if (f.endsWith(QStringLiteral(".dat")))
                files << f.left(f.size() - 4) + (state->modelFileType == 1 ? QStringLiteral(".xml") : QStringLiteral(".ntf"));
        return files;
    }

    std::shared_ptr<FakePeltraState> state = std::make_shared<FakePeltraState>();
    std::unique_ptr<FakeBusService> fake;
    QString projectFile;
};

// Answers the dialogs of a PELTRA import: the new project "Engine" in the
// test's folder, the source PELTRA, the export dialog with hybrid model
// row (none when negative), and records what the history dialog lists.
DialogRunner PeltraAnswers(const QString& folder, int hybrid, QStringList* historyRows = nullptr)
{
    return [=](QDialog& d) {
        if (auto* p = dynamic_cast<CDlgNewProject*>(&d)) {
            p->SetParentFolder(folder + QStringLiteral("/"));
            p->SetProjectName(QStringLiteral("Engine"));
            p->accept();
            return p->result();
        }
        if (auto* m = dynamic_cast<CDlgNewModel*>(&d)) {
            m->SetChoice(0);
            return int(QDialog::Accepted);
        }
        if (auto* e = dynamic_cast<CDlgImportHSEAModel*>(&d)) {
            if (hybrid >= 0)
                e->ModelList()->setCurrentRow(hybrid);
            e->accept();
            // A refused OK leaves the dialog open: the user then cancels.
            return e->result() == QDialog::Accepted ? int(QDialog::Accepted) : int(QDialog::Rejected);
        }
        if (auto* h = dynamic_cast<CDlgProjectHistory*>(&d)) {
            // Each row as its first column, indented by its level.
            std::function<void(QTreeWidgetItem*, int)> add = [&](QTreeWidgetItem* item, int level) {
                historyRows->append(QString(level, QLatin1Char(' ')) + item->text(0));
                for (int i = 0; i < item->childCount(); ++i)
                    add(item->child(i), level + 1);
            };
            for (int i = 0; historyRows && i < h->Tree()->topLevelItemCount(); ++i)
                add(h->Tree()->topLevelItem(i), 0);
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    };
}

// ---------------------------------------------------------------- a new project

class PeltraImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_BUS();
        ASSERT_TRUE(app.InitInstance(QStringList()));
        peltra.Prepare(env.tempPath());
        env.ui().Clear();
    }

    testing_support::TestEnvironment env;
    CScopedHook services = NoStartupServices();
    CVARNOApp app;
    PeltraSetUp peltra;
};

TEST_F(PeltraImport, ANewProjectTakesBothModelsAndPeltrasHistoryAndLeavesNoTemporaryFile)
{
    peltra.Start();
    QStringList historyRows;
    const CScopedHook runner = InstallHook(SetDialogRunner, PeltraAnswers(env.tempPath(), 1, &historyRows));
    env.ui().QueueFiles({peltra.projectFile});
    EXPECT_TRUE(app.ExecuteCommand(Cmd::ProjectNew));

    CVARNODoc* doc = app.GetProjectDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(env.ui().Messages().size(), 1u) << "the new-project question alone";
    CModelProject* model = app.GetRootProject()->GetModelProject();
    ASSERT_NE(model, nullptr);
    EXPECT_NE(model->GetASEAModelData(), nullptr);
    EXPECT_NE(model->GetHSEAModelData(), nullptr);
    EXPECT_EQ(peltra.state->Calls(),
              (QStringList{QStringLiteral("OpenProjectFile engine.ppj"), QStringLiteral("HSEAModelData.Item 0"),
                           QStringLiteral("HSEAModelData.Item 1"), QStringLiteral("ASEAModelData"), QStringLiteral("ModelFileType"),
                           QStringLiteral("ExportData model.dat analytical 0"), QStringLiteral("HSEAModelData.Item 1"),
                           QStringLiteral("ExportData hybrid.txt hybrid 1 0"), QStringLiteral("Close")}));
    // The model file, its companion and the text file are gone.
    const QStringList written = peltra.Written();
    ASSERT_EQ(written.size(), 3);
    for (const QString& f : written)
        EXPECT_FALSE(QFileInfo::exists(f)) << f.toStdString();

    // PELTRA's history hangs below the project's own entry, also in the saved file.
    for (int pass = 0; pass < 2; ++pass) {
        CProjectHistory* head = app.GetProjectDocument()->GetProjectHistory();
        ASSERT_EQ(head->GetChildCount(), 1) << pass;
        auto* fromPeltra = dynamic_cast<CProjectHistory*>(head->GetChild(0));
        ASSERT_NE(fromPeltra, nullptr);
        EXPECT_EQ(fromPeltra->GetOwner(), head);
        EXPECT_EQ(fromPeltra->GetName(), QStringLiteral("PELTRA"));
        EXPECT_EQ(fromPeltra->GetKind(), CProjectHistory::kOriginPELTRA);
        ASSERT_EQ(fromPeltra->GetChildCount(), 1);
        if (pass == 0) {
            const QString path = doc->GetPathName();
            ASSERT_TRUE(app.ExecuteCommand(Cmd::FileClose));
            ASSERT_NE(app.OpenDocumentFile(path), nullptr);
        }
    }

    // The history dialog lists them.
    EXPECT_TRUE(app.ExecuteCommand(ExchangeCmd::ProjectHistory));
    EXPECT_EQ(historyRows, (QStringList{QStringLiteral("Engine.vrn"), QStringLiteral(" engine.ppj"),
                                        QStringLiteral("  body.tra [Body in white]")}));
}

// Answers the modal dialogs the program shows with exec(), as a user
// would, while it waits in them: the new project "Engine" in folder, the
// source PELTRA, and in the export dialog hybrid model row 1 and OK. It
// records how many models the export dialog listed when it was shown.
class ModalDialogUser {
public:
    explicit ModalDialogUser(const QString& folder) : m_folder(folder)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { AnswerShownDialog(); });
        m_timer.start(20);
    }
    int exportDialogsShown = 0;
    int listedWhenShown = -1;

private:
    void AnswerShownDialog()
    {
        auto* shown = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!shown || !shown->isVisible())
            return;
        if (auto* p = dynamic_cast<CDlgNewProject*>(shown)) {
            p->SetParentFolder(m_folder + QStringLiteral("/"));
            p->SetProjectName(QStringLiteral("Engine"));
        } else if (auto* m = dynamic_cast<CDlgNewModel*>(shown)) {
            m->SetChoice(0);
        } else if (auto* e = dynamic_cast<CDlgImportHSEAModel*>(shown)) {
            ++exportDialogsShown;
            listedWhenShown = e->ModelList()->count();
            e->ModelList()->setCurrentRow(1);
        } else {
            shown->reject();
            return;
        }
        // OK as the user clicks it.
        for (QDialogButtonBox* box : shown->findChildren<QDialogButtonBox*>())
            if (QPushButton* ok = box->button(QDialogButtonBox::Ok))
                return ok->click();
        shown->accept();
    }
    QString m_folder;
    QTimer m_timer;
};

// The program's own road, without a dialog runner: the export dialog is
// shown with exec() and opens the project in PELTRA once, and closes it once.
TEST_F(PeltraImport, TheShownExportDialogOpensThePeltraProjectOnce)
{
    peltra.Start();
    const CScopedHook noRunner = InstallHook(SetDialogRunner, DialogRunner());
    env.ui().QueueFiles({peltra.projectFile});
    ModalDialogUser user(env.tempPath());
    EXPECT_TRUE(app.ExecuteCommand(Cmd::ProjectNew));

    EXPECT_EQ(user.exportDialogsShown, 1);
    EXPECT_EQ(user.listedWhenShown, 2) << "connected before it showed";
    const QStringList calls = peltra.state->Calls();
    EXPECT_EQ(calls.filter(QStringLiteral("OpenProjectFile")), QStringList{QStringLiteral("OpenProjectFile engine.ppj")});
    EXPECT_EQ(peltra.state->closeCalls.load(), 1);
    EXPECT_EQ(calls.filter(QStringLiteral("ExportData")).size(), 2) << calls.join(QLatin1Char(',')).toStdString();
    ASSERT_NE(app.GetRootProject()->GetModelProject(), nullptr);
    EXPECT_NE(app.GetRootProject()->GetModelProject()->GetHSEAModelData(), nullptr);
}

struct PeltraFileTypeCase {
    int type;
    const char* suffix; // empty: the export fails
};

TEST_F(PeltraImport, TheModelFileIsNamedAfterItsTypeAndAnUnknownTypeFails)
{
    const PeltraFileTypeCase cases[] = {{1, ".xml"}, {0, ".ntf"}, {2, ".ntf"}, {-1, ""}, {-5, ""}};
    peltra.Start();
    for (const PeltraFileTypeCase& c : cases) {
        SCOPED_TRACE(c.type);
        peltra.state->modelFileType = c.type;
        env.ui().Clear();
        QTemporaryDir work;
        CDlgImportHSEAModel dlg(work.path());
        dlg.SetProjectFilePath(peltra.projectFile);
        ASSERT_TRUE(dlg.Connect());
        dlg.accept();
        const QString suffix = QString::fromLatin1(c.suffix);
        if (suffix.isEmpty()) {
            EXPECT_NE(dlg.result(), QDialog::Accepted);
            EXPECT_EQ(env.ui().Messages(), std::vector<QString>{kComError});
            // Why below it: the type PELTRA gave, named.
            EXPECT_EQ(env.ui().Calls().back().detail,
                      QStringLiteral("PELTRA gave %1 as the type of the model file of the PELTRA project %2; no model "
                                     "file of that type can be read.")
                          .arg(c.type)
                          .arg(peltra.projectFile));
            EXPECT_TRUE(dlg.GetModelFilePath().isEmpty());
            continue;
        }
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_TRUE(env.ui().Messages().empty());
        const QFileInfo model(dlg.GetModelFilePath());
        EXPECT_EQ(model.dir().path(), work.path());
        EXPECT_TRUE(model.fileName().endsWith(suffix)) << model.fileName().toStdString();
        EXPECT_TRUE(model.exists()) << "PELTRA wrote it there";
        EXPECT_TRUE(QFileInfo::exists(model.dir().filePath(model.completeBaseName() + QStringLiteral(".dat"))));
    }
    EXPECT_EQ(peltra.state->Calls().filter(QStringLiteral("ExportData")).size(), 3) << "none for the unknown types";

    // The model file of the text form reads as well.
    peltra.state->modelFileType = 0;
    env.ui().Clear();
    const CScopedHook runner = InstallHook(SetDialogRunner, PeltraAnswers(env.tempPath(), 0));
    env.ui().QueueFiles({peltra.projectFile});
    CVARNODoc doc;
    CModelImporter importer(&doc);
    EXPECT_EQ(importer.ImportModel(), 1);
    EXPECT_TRUE(env.ui().Messages().empty());
}

TEST_F(PeltraImport, NoHybridModelChosenStillExportsTheAnalyticalModel)
{
    peltra.Start();
    QTemporaryDir work;
    CDlgImportHSEAModel dlg(work.path());
    dlg.SetProjectFilePath(peltra.projectFile);
    ASSERT_TRUE(dlg.Connect());
    ASSERT_EQ(dlg.ModelList()->count(), 2);
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(env.ui().Messages().empty());
    EXPECT_TRUE(QFileInfo::exists(dlg.GetModelFilePath()));
    EXPECT_TRUE(dlg.GetTextFilePath().isEmpty());
    EXPECT_EQ(peltra.state->Calls().filter(QStringLiteral("ExportData")),
              QStringList{QStringLiteral("ExportData model.dat analytical 0")});
    ASSERT_NE(dlg.GetHistoryElement(), nullptr);
    EXPECT_EQ(dlg.GetHistoryElement()->GetName(), QStringLiteral("PELTRA"));
}

// The three flows on a document whose model project has no models yet;
// each gives whether it imported.
class PeltraFlows : public PeltraImport {
protected:
    void SetUp() override
    {
        PeltraImport::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        model = new CModelProject(QStringLiteral("Model"));
        doc.GetProject()->AddProject(model);
    }
    struct Flow {
        const char* name;
        std::function<bool(CModelImporter&)> run;
    };
    static std::vector<Flow> Flows()
    {
        return {{"new project", [](CModelImporter& i) { return i.ImportModel() != 0; }},
                {"analytical model", [](CModelImporter& i) { return i.ImportASEAModel() != nullptr; }},
                {"hybrid model", [](CModelImporter& i) { return i.ImportHSEAModel() != nullptr; }}};
    }
    // Runs every flow; each must end with the PELTRA error alone, with the
    // detail below it, import nothing and add no history.
    void ExpectEveryFlowFails(const QString& detail = QString())
    {
        for (const Flow& f : Flows()) {
            SCOPED_TRACE(f.name);
            env.ui().Clear();
            env.ui().QueueFiles({peltra.projectFile});
            const CScopedHook runner = InstallHook(SetDialogRunner, PeltraAnswers(env.tempPath(), 0));
            CModelImporter importer(&doc);
            EXPECT_FALSE(f.run(importer));
            EXPECT_EQ(env.ui().Messages(), std::vector<QString>{kComError});
            if (!env.ui().Calls().empty()) {
                EXPECT_EQ(env.ui().Calls().back().detail, detail);
            }
            EXPECT_EQ(doc.GetProjectHistory()->GetChildCount(), 0);
        }
    }

    CVARNODoc doc;
    CModelProject* model = nullptr;
};

// The new project and the new hybrid model need a hybrid model: OK
// without one says what is missing and leaves the dialog open; nothing is
// exported and the user cancels.
TEST_F(PeltraFlows, OkWithoutAHybridModelSaysWhatIsMissing)
{
    const struct {
        const char* name;
        QStringList models;
        QString message;
    } cases[] = {
        {"none chosen", {QStringLiteral("Hybrid A"), QStringLiteral("Hybrid B")}, QStringLiteral("Choose a hybrid SEA model in the list.")},
        {"none listed", {}, QStringLiteral("The PELTRA project %1 holds no hybrid SEA model.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        peltra.state->hybridNames = c.models;
        peltra.Start();
        const QString message = QString(c.message).arg(peltra.projectFile);
        for (const Flow& f : {Flows()[0], Flows()[2]}) {
            SCOPED_TRACE(f.name);
            env.ui().Clear();
            env.ui().QueueFiles({peltra.projectFile});
            const CScopedHook runner = InstallHook(SetDialogRunner, PeltraAnswers(env.tempPath(), -1));
            CModelImporter importer(&doc);
            EXPECT_FALSE(f.run(importer));
            EXPECT_EQ(env.ui().Messages(), std::vector<QString>{message});
            EXPECT_EQ(doc.GetProjectHistory()->GetChildCount(), 0);
        }
        EXPECT_TRUE(peltra.state->Exported().isEmpty());
        EXPECT_EQ(model->GetChildCount(), 0);
        EXPECT_EQ(doc.GetProject()->GetProjectCount(), 1) << "no second model project";
        peltra.fake.reset();
    }
}

TEST_F(PeltraFlows, WithoutPeltraOnTheBusEveryFlowEndsInTheComErrorWithoutWaiting)
{
    const CScopedHook nobody = InstallHook(CPeltraConnection::SetProgId,
                                           QStringLiteral("PELTRA.Application.nobody%1").arg(QCoreApplication::applicationPid()));
    RecordingWait wait(false);
    const CScopedHook waitView = InstallHook(&CDispatch::SetWaitView, &wait);
    const CScopedHook timeout = InstallHook(CDispatch::SetCallTimeout, 0);
    ExpectEveryFlowFails(QStringLiteral("PELTRA is not running: start it, then try again."));
    EXPECT_EQ(wait.begun, 0) << "no call waited long enough to show the wait window";
}

// The PELTRA error, and why below it: the project holds no analytical model.
TEST_F(PeltraFlows, AProjectWithoutAnalyticalModelIsRefusedByEveryFlow)
{
    peltra.state->analyticalCount = 0;
    peltra.Start();
    for (const Flow& f : Flows()) {
        SCOPED_TRACE(f.name);
        env.ui().Clear();
        env.ui().QueueFiles({peltra.projectFile});
        const CScopedHook runner = InstallHook(SetDialogRunner, PeltraAnswers(env.tempPath(), 0));
        CModelImporter importer(&doc);
        EXPECT_FALSE(f.run(importer));
        EXPECT_EQ(env.ui().Messages(), std::vector<QString>{kComError});
        EXPECT_EQ(env.ui().Calls().back().detail,
                  QStringLiteral("The PELTRA project %1 holds no analytical SEA model.").arg(peltra.projectFile));
        EXPECT_EQ(doc.GetProjectHistory()->GetChildCount(), 0);
    }
    EXPECT_TRUE(peltra.state->Exported().isEmpty());
    EXPECT_EQ(model->GetChildCount(), 0);
}

// A PELTRA that does not answer the opening of its project: the flows
// that show the export dialog show none (no empty list), and say why: the
// call limit with the PELTRA error and the reason, the user's Cancel as a
// cancel.
TEST_F(PeltraFlows, APeltraThatDoesNotAnswerTheOpeningOpensNoEmptyDialog)
{
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancel" : "limit");
        peltra.Start();
        peltra.state->hangOnOpen = true;
        for (const Flow& f : {Flows()[0], Flows()[2]}) {
            SCOPED_TRACE(f.name);
            RecordingWait wait(true);
            const CScopedHook waitView = InstallHook(&CDispatch::SetWaitView, cancel ? &wait : nullptr);
            const CScopedHook timeout = InstallHook(CDispatch::SetCallTimeout, cancel ? 120000 : 1500);
            env.ui().Clear();
            env.ui().QueueFiles({peltra.projectFile});
            int exportDialogs = 0;
            const DialogRunner answers = PeltraAnswers(env.tempPath(), 0);
            const CScopedHook runner = InstallHook(SetDialogRunner, [&](QDialog& d) {
                exportDialogs += dynamic_cast<CDlgImportHSEAModel*>(&d) ? 1 : 0;
                return answers(d);
            });
            CModelImporter importer(&doc);
            EXPECT_FALSE(f.run(importer));
            EXPECT_EQ(exportDialogs, 0);
            EXPECT_EQ(env.ui().Messages(), std::vector<QString>{cancel ? kCancelled : kComError});
            EXPECT_EQ(env.ui().Calls().back().detail, cancel ? QString() : kNoAnswer);
        }
        peltra.state->hangOnOpen = false;
        peltra.fake.reset();
        EXPECT_EQ(doc.GetProjectHistory()->GetChildCount(), 0);
    }
}

TEST_F(PeltraFlows, AHistoryDeeperOrWiderThanItsBoundsIsRefused)
{
    const struct {
        int depth;
        int width;
    } cases[] = {{CProjectHistory::kMaxDispatchDepth + 1, -1}, {0, CProjectHistory::kMaxDispatchEntries}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        peltra.state->historyDepth = c.depth;
        peltra.state->historyWidth = c.width;
        peltra.Start();
        ExpectEveryFlowFails();
        EXPECT_TRUE(peltra.state->Exported().isEmpty());
        peltra.fake.reset();
    }
}

// A PELTRA that takes the export and never answers: the wait ends by the
// user's Cancel or by the call limit, the import ends telling which, and
// PELTRA is asked nothing more.
TEST_F(PeltraFlows, APeltraThatNeverAnswersIsEndedByCancelAndByTheLimit)
{
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancel" : "limit");
        peltra.state->closeCalls = 0;
        peltra.Start();
        peltra.state->hangOnExport = true;
        RecordingWait wait(true);
        {
            // The limit stops a broken test in the cancel case.
            const CScopedHook waitView = InstallHook(&CDispatch::SetWaitView, cancel ? &wait : nullptr);
            const CScopedHook timeout = InstallHook(CDispatch::SetCallTimeout, cancel ? 120000 : 1500);
            env.ui().Clear();
            env.ui().QueueFiles({peltra.projectFile});
            const CScopedHook runner = InstallHook(SetDialogRunner, PeltraAnswers(env.tempPath(), 1));
            CModelImporter importer(&doc);
            EXPECT_EQ(importer.ImportModel(), 0);
            // A cancel says so; the limit is the PELTRA error with why.
            EXPECT_EQ(env.ui().Messages(), std::vector<QString>{cancel ? kCancelled : kComError});
            EXPECT_EQ(env.ui().Calls().back().detail, cancel ? QString() : kNoAnswer);
        }
        EXPECT_EQ(wait.begun, cancel ? 1 : 0);
        EXPECT_EQ(wait.ended, cancel ? 1 : 0);
        peltra.state->hangOnExport = false;
        peltra.fake.reset();
        EXPECT_EQ(peltra.state->closeCalls.load(), 0) << "not asked to close after it stopped answering";
        EXPECT_EQ(doc.GetProjectHistory()->GetChildCount(), 0);
    }
}

// ---------------------------------------------------------------- replaced models

class PeltraReplace : public DemoProjectTest {
protected:
    void SetUp() override
    {
        DemoProjectTest::SetUp();
        if (HasFatalFailure())
            return;
        REQUIRE_BUS();
        peltra.Prepare(env.tempPath());
        peltra.Start();
        model = root->GetModelProject();
        ASSERT_NE(model, nullptr);
        historyBefore = doc->GetProjectHistory()->GetChildCount();
        doc->SetModifiedFlag(FALSE);
        env.ui().Clear();
        SelectIn(app, model);
    }
    void ExpectPeltrasHistoryAddedAndFilesGone()
    {
        CProjectHistory* head = doc->GetProjectHistory();
        ASSERT_EQ(head->GetChildCount(), historyBefore + 1);
        EXPECT_EQ(head->GetChild(historyBefore)->GetName(), QStringLiteral("PELTRA"));
        EXPECT_EQ(head->GetChild(historyBefore)->GetOwner(), head);
        EXPECT_TRUE(doc->IsModified());
        EXPECT_FALSE(peltra.Written().isEmpty());
        for (const QString& f : peltra.Written())
            EXPECT_FALSE(QFileInfo::exists(f)) << f.toStdString();
        EXPECT_EQ(peltra.state->closeCalls.load(), 1);
    }

    PeltraSetUp peltra;
    CModelProject* model = nullptr;
    int historyBefore = 0;
};

TEST_F(PeltraReplace, TheAnalyticalModelComesFromPeltraWithoutTheExportDialog)
{
    CASEAModelData* before = model->GetASEAModelData();
    ASSERT_NE(before, nullptr);
    int exportDialogs = 0;
    const DialogRunner answers = PeltraAnswers(env.tempPath(), -1);
    const CScopedHook runner = InstallHook(SetDialogRunner, [&](QDialog& d) {
        exportDialogs += dynamic_cast<CDlgImportHSEAModel*>(&d) ? 1 : 0;
        return answers(d);
    });
    env.ui().QueueFiles({peltra.projectFile});
    EXPECT_TRUE(app.ExecuteCommand(Cmd::ReplaceAnalyticalModel));
    EXPECT_EQ(exportDialogs, 0);
    EXPECT_TRUE(env.ui().Messages().empty());
    ASSERT_NE(model->GetASEAModelData(), nullptr);
    EXPECT_NE(model->GetASEAModelData(), before);
    EXPECT_EQ(peltra.state->Calls().filter(QStringLiteral("ExportData")),
              QStringList{QStringLiteral("ExportData model.dat analytical 0")});
    EXPECT_TRUE(peltra.state->Calls().filter(QStringLiteral("HSEAModelData")).isEmpty()) << "no model list is filled";
    ExpectPeltrasHistoryAddedAndFilesGone();
}

// Replace Analytical Model talks to PELTRA under the wait cursor; a
// Cancel in its wait says that it was cancelled, and the model stays.
TEST_F(PeltraReplace, TheAnalyticalModelWaitsUnderTheWaitCursorAndACancelSaysSo)
{
    CASEAModelData* before = model->GetASEAModelData();
    peltra.state->hangOnExport = true;
    RecordingWait wait(true);
    {
        const CScopedHook waitView = InstallHook(&CDispatch::SetWaitView, &wait);
        const CScopedHook timeout = InstallHook(CDispatch::SetCallTimeout, 120000);
        const CScopedHook runner = InstallHook(SetDialogRunner, PeltraAnswers(env.tempPath(), -1));
        env.ui().QueueFiles({peltra.projectFile});
        app.ExecuteCommand(Cmd::ReplaceAnalyticalModel);
    }
    peltra.state->hangOnExport = false;
    EXPECT_EQ(wait.begun, 1);
    EXPECT_TRUE(wait.waitCursor) << "the conversation runs under the wait cursor";
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "and the cursor is back before the message";
    EXPECT_EQ(env.ui().Messages(), std::vector<QString>{kCancelled});
    EXPECT_EQ(model->GetASEAModelData(), before);
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(PeltraReplace, TheHybridModelComesFromTheChosenPeltraModel)
{
    CHSEAModelData* before = model->GetHSEAModelData();
    ASSERT_NE(before, nullptr);
    const CScopedHook runner = InstallHook(SetDialogRunner, PeltraAnswers(env.tempPath(), 0));
    env.ui().QueueAnswer(IDYES); // the analyses' results are calculated again
    env.ui().QueueFiles({peltra.projectFile});
    EXPECT_TRUE(app.ExecuteCommand(Cmd::ReplaceHybridModel));
    EXPECT_FALSE(env.ui().Messages().empty());
    for (const QString& m : env.ui().Messages())
        EXPECT_NE(m, kComError);
    ASSERT_NE(model->GetHSEAModelData(), nullptr);
    EXPECT_NE(model->GetHSEAModelData(), before);
    EXPECT_EQ(peltra.state->Calls().filter(QStringLiteral("ExportData")),
              (QStringList{QStringLiteral("ExportData model.dat analytical 0"), QStringLiteral("ExportData hybrid.txt hybrid 0 0")}));
    ExpectPeltrasHistoryAddedAndFilesGone();
}

} // namespace
