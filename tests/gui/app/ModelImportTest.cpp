// The model importer: the PELTRA route with a stand-in for the absent
// program, its temporary files, and the model-file route of a new project.
#include "AppTestSupport.h"

#include "core/model/ASEAModelData.h"
#include "core/model/ModelProject.h"
#include "core/model/ModelProjectFixtures.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "gui/model/ModelDialogs.h"
#include "gui/model/ModelImporter.h"
#include "gui/project/DialogRunner.h"
#include "platform/Resources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <gtest/gtest.h>

using namespace app_testing;

namespace {

// Stands in for PELTRA: writes junk files where it is told to.
class FakePeltra : public IPeltraProject {
public:
    // Kept outside the fake because the connector hands each fake away in a unique_ptr. The test
    // can set the behaviour beforehand and read the written paths after the fake is gone.
    struct Log {
        int fileType = 0;
        bool hybridWorks = true;
        QStringList written;
    };
    // Only a reference is stored, so the log must outlive the fake and whatever owns it.
    explicit FakePeltra(Log& log) : m_log(log) {}
    QStringList HybridModelNames() override { return {QStringLiteral("Hybrid A"), QStringLiteral("Hybrid B")}; }
    bool SelectAnalyticalModel() override { return true; }
    int ModelFileType() override { return m_log.fileType; }
    bool ExportAnalyticalModel(const QString& dataPath) override
    {
        // The model file goes beside the data file under the same base name: for "w/a.b.dat" it is
        // "w/a.b.ntf", or "w/a.b.xml" with type 1. The fake does not refuse type -1 but would
        // write an .ntf, so the failure that tests expect for -1 has to come from the dialog.
        const QFileInfo info(dataPath);
        const QString model = info.dir().filePath(info.completeBaseName() + (m_log.fileType == 1 ? ".xml" : ".ntf"));
        return Write(dataPath) && Write(model);
    }
    // The index of the chosen model is ignored. With hybridWorks off nothing is written or logged.
    bool ExportHybridModel(int, const QString& textPath) override { return m_log.hybridWorks && Write(textPath); }

private:
    bool Write(const QString& path)
    {
        // A path enters the log only after the file was opened for writing, so the tests can take
        // each logged path as a file that did exist.
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write("junk");
        m_log.written << path;
        return true;
    }
    Log& m_log;
};

// Connects to a stand-in PELTRA writing to the log (none: no PELTRA).
CDlgImportHSEAModel::Connector StandInPeltra(FakePeltra::Log* log)
{
    // The lambda keeps the bare pointer, so the log must live as long as the connector is
    // installed. Each connection makes a new fake on the same log, and a null log makes the
    // connection itself fail. The project path is ignored, so the tests need no real .ppj file.
    return [log](const QString&, PeltraEnd&) -> std::unique_ptr<IPeltraProject> {
        if (!log)
            return nullptr;
        return std::make_unique<FakePeltra>(*log);
    };
}

// Answers the source dialog with a choice and the PELTRA dialog with OK
// (choosing a hybrid model when hybrid >= 0); records the work folder.
DialogRunner Answer(int source, int hybrid, QString* workFolder)
{
    // One runner serves the whole chain of dialogs by looking at the type of each. The captures
    // are copies, but workFolder is a pointer, and its string must outlive the runner.
    return [=](QDialog& d) {
        if (auto* m = dynamic_cast<CDlgNewModel*>(&d)) {
            m->SetChoice(source);
            return int(QDialog::Accepted);
        }
        if (auto* p = dynamic_cast<CDlgImportHSEAModel*>(&d)) {
            // The folder is noted before accept(), so it is known even when the dialog refuses the
            // OK.
            if (workFolder)
                *workFolder = p->WorkFolder();
            // The row has to be set before accept(), which acts on the selection. With -1 the list
            // is left as it is, which stands for no hybrid model.
            if (hybrid >= 0)
                p->ModelList()->setCurrentRow(hybrid);
            p->accept();
            // A refused OK leaves the dialog open: the user then cancels.
            return p->result() == QDialog::Accepted ? int(QDialog::Accepted) : int(QDialog::Rejected);
        }
        // A dialog of another type is cancelled, so an unexpected one cannot let an import
        // succeed.
        return int(QDialog::Rejected);
    };
}

TEST(ModelImport, NoSourceChosenImportsNothing)
{
    testing_support::TestEnvironment env;
    CVARNODoc doc;
    // Neither value names a source: 0 is the PELTRA route and 1 the file route. An accepted dialog
    // with such a choice must end like a cancelled one.
    for (int choice : {-1, 2}) {
        const CScopedHook runner = InstallHook(SetDialogRunner, Answer(choice, -1, nullptr));
        CModelImporter importer(&doc);
        EXPECT_EQ(importer.ImportModel(), 0) << choice;
        EXPECT_EQ(importer.GetResult(), nullptr);
    }
    const CScopedHook cancel = InstallHook(SetDialogRunner, [](QDialog&) { return int(QDialog::Rejected); });
    CModelImporter importer(&doc);
    EXPECT_EQ(importer.ImportModel(), 0);
    // The message list is not cleared in between, so this covers the two choices in the loop as
    // well.
    EXPECT_TRUE(env.ui().Messages().empty());
}

TEST(ModelImport, AbsentPeltraEndsInTheComError)
{
    testing_support::TestEnvironment env;
    const CScopedHook none = InstallHook(&CDlgImportHSEAModel::SetConnector, StandInPeltra(nullptr));
    CVARNODoc doc;
    QString work;
    const CScopedHook runner = InstallHook(SetDialogRunner, Answer(0, -1, &work));
    // The queued path answers the file prompt. The file is never created; the route only needs a
    // name to go on to the connection.
    env.ui().QueueFiles({env.tempPath() + QStringLiteral("/engine.ppj")});
    {
        // The inner block ends the importer's life before the last check, so the folder can be
        // seen both while it is in use and after its removal.
        CModelImporter importer(&doc);
        EXPECT_EQ(importer.ImportModel(), 0);
        EXPECT_FALSE(work.isEmpty());
        EXPECT_TRUE(QDir(work).exists());
    }
    // Comparing the whole list shows that the error appears exactly once, although the refused OK
    // is followed by a cancel.
    EXPECT_EQ(env.ui().Messages(), std::vector<QString>{QStringLiteral("PELTRA COM Error!")});
    EXPECT_FALSE(QDir(work).exists()) << "the private folder goes with the importer";
}

TEST(ModelImport, CancelledPeltraFileDialogEndsQuietly)
{
    testing_support::TestEnvironment env;
    CVARNODoc doc;
    // No file is queued, so the file prompt counts as cancelled and no connector is needed.
    const CScopedHook runner = InstallHook(SetDialogRunner, Answer(0, -1, nullptr));
    CModelImporter importer(&doc);
    EXPECT_EQ(importer.ImportModel(), 0);
    EXPECT_TRUE(env.ui().Messages().empty());
}

struct FileTypeCase {
    int type;
    const char* suffix;  // empty: the export fails
};

class PeltraFileType : public ::testing::TestWithParam<FileTypeCase> {};

// Drives the dialog directly, without a runner or importer: project path, then connection, then
// export.
TEST_P(PeltraFileType, NamesTheModelFileAfterTheType)
{
    testing_support::TestEnvironment env;
    // Declared before the dialog, like the temporary folder, so both are destroyed after it.
    FakePeltra::Log log;
    log.fileType = GetParam().type;
    const CScopedHook connector = InstallHook(&CDlgImportHSEAModel::SetConnector, StandInPeltra(&log));
    QTemporaryDir work;
    CDlgImportHSEAModel dlg(work.path());
    dlg.SetProjectFilePath(QStringLiteral("/nowhere/engine.ppj"));
    ASSERT_TRUE(dlg.Connect());
    EXPECT_EQ(dlg.ModelList()->count(), 2);
    const QString suffix = QString::fromLatin1(GetParam().suffix);
    // An empty suffix marks the case where the export must fail; the paths are checked only when
    // it succeeds.
    EXPECT_EQ(dlg.ExportModels(), !suffix.isEmpty());
    if (!suffix.isEmpty()) {
        EXPECT_TRUE(dlg.GetModelFilePath().endsWith(suffix));
        EXPECT_TRUE(dlg.GetModelFilePath().startsWith(work.path() + QLatin1Char('/')));
        EXPECT_TRUE(dlg.GetTextFilePath().isEmpty()) << "no hybrid model was chosen";
    }
}

// Type 1 gives .xml, 0 and 2 both give .ntf, and -1 must be refused.
INSTANTIATE_TEST_SUITE_P(Types, PeltraFileType,
                         ::testing::Values(FileTypeCase{1, ".xml"}, FileTypeCase{0, ".ntf"}, FileTypeCase{2, ".ntf"},
                                           FileTypeCase{-1, ""}));

TEST(ModelImport, FailedImportRemovesEveryExportedFile)
{
    testing_support::TestEnvironment env;
    FakePeltra::Log log;
    const CScopedHook connector = InstallHook(&CDlgImportHSEAModel::SetConnector, StandInPeltra(&log));
    CVARNODoc doc;
    QString work;
    const CScopedHook runner = InstallHook(SetDialogRunner, Answer(0, 1, &work));
    env.ui().QueueFiles({env.tempPath() + QStringLiteral("/engine.ppj")});
    {
        // The block destroys the importer before the files and the folder are checked.
        CModelImporter importer(&doc);
        // The junk files make no model project.
        EXPECT_EQ(importer.ImportModel(), 0);
        // Also keeps the loop below from passing on an empty log: three files must have been
        // written before their absence means anything.
        EXPECT_EQ(log.written.size(), 3) << "model file, its companion and the text file";
    }
    for (const QString& f : log.written)
        EXPECT_FALSE(QFileInfo::exists(f)) << f.toStdString();
    EXPECT_FALSE(QDir(work).exists());
    EXPECT_EQ(doc.GetProject()->GetProjectCount(), 0);
}

TEST(ModelImport, FailedHybridExportIsReported)
{
    testing_support::TestEnvironment env;
    FakePeltra::Log log;
    log.hybridWorks = false;
    const CScopedHook connector = InstallHook(&CDlgImportHSEAModel::SetConnector, StandInPeltra(&log));
    CVARNODoc doc;
    // Row 0 is a real choice, as only a negative value means no hybrid model. The analytical
    // export succeeds first, and the hybrid failure alone must end the import with the same error.
    const CScopedHook runner = InstallHook(SetDialogRunner, Answer(0, 0, nullptr));
    env.ui().QueueFiles({env.tempPath() + QStringLiteral("/engine.ppj")});
    CModelImporter importer(&doc);
    EXPECT_EQ(importer.ImportModel(), 0);
    EXPECT_EQ(env.ui().Messages(), std::vector<QString>{QStringLiteral("PELTRA COM Error!")});
}

// A document whose root has a model project without models.
CModelProject* AddEmptyModelProject(CVARNODoc& doc)
{
    // The raw pointer is put into the document's tree and returned for checking only. The tests
    // never delete it and use it only while the document lives.
    auto* model = new CModelProject(QStringLiteral("Model"));
    doc.GetProject()->AddProject(model);
    return model;
}

TEST(ModelImport, HybridModelThatDoesNotReadIsReportedAndItsFilesRemoved)
{
    testing_support::TestEnvironment env;
    FakePeltra::Log log;
    const CScopedHook connector = InstallHook(&CDlgImportHSEAModel::SetConnector, StandInPeltra(&log));
    CVARNODoc doc;
    CModelProject* model = AddEmptyModelProject(doc);
    QString work;
    const CScopedHook runner = InstallHook(SetDialogRunner, Answer(0, 1, &work));
    env.ui().QueueFiles({env.tempPath() + QStringLiteral("/engine.ppj")});
    // No inner block here: the importer is still alive when the files are checked, so the import
    // itself must remove them rather than the destructor.
    CModelImporter importer(&doc);
    EXPECT_EQ(importer.ImportHSEAModel(), nullptr);
    // The importer shows why the exported text was not taken.
    const QString text = QDir(work).filePath(QStringLiteral("hybrid.txt"));
    // The expected text is built from the same resource with the exported file's path, so the
    // check does not depend on the wording.
    EXPECT_EQ(env.ui().Messages(), std::vector<QString>{FormatResString(7052, {text})});
    EXPECT_EQ(log.written.size(), 3) << "model file, its companion and the text file";
    for (const QString& f : log.written)
        EXPECT_FALSE(QFileInfo::exists(f)) << f.toStdString() << " is removed before the importer goes";
    EXPECT_EQ(model->GetChildCount(), 0);
}

TEST(ModelImport, AnalyticalModelFromPeltraRemovesItsFilesHoweverItEnds)
{
    testing_support::TestEnvironment env;
    FakePeltra::Log log;
    log.fileType = 1;
    const CScopedHook connector = InstallHook(&CDlgImportHSEAModel::SetConnector, StandInPeltra(&log));
    CVARNODoc doc;
    CModelProject* model = AddEmptyModelProject(doc);
    const CScopedHook runner = InstallHook(SetDialogRunner, Answer(0, -1, nullptr));
    env.ui().QueueFiles({env.tempPath() + QStringLiteral("/engine.ppj")});
    {
        CModelImporter importer(&doc);
        // Junk files make no analytical model.
        EXPECT_EQ(importer.ImportASEAModel(), nullptr);
        // With no hybrid model chosen there is no text file, so two files are written and not
        // three.
        EXPECT_EQ(log.written.size(), 2) << "model file and its companion";
        for (const QString& f : log.written)
            EXPECT_FALSE(QFileInfo::exists(f)) << f.toStdString();
        EXPECT_EQ(model->GetChildCount(), 0);
    }

    // An export that fails is the PELTRA error, and nothing is read.
    log.fileType = -1;
    // The connector holds a pointer to this log, so the new fileType reaches the next fake without
    // installing the hook again.
    log.written.clear();
    env.ui().QueueFiles({env.tempPath() + QStringLiteral("/engine.ppj")});
    // Clears the recorded messages but must leave the queued file in place: without it the prompt
    // would count as cancelled and the expected error would never appear.
    env.ui().Clear();
    CModelImporter importer(&doc);
    EXPECT_EQ(importer.ImportASEAModel(), nullptr);
    EXPECT_EQ(env.ui().Messages(), std::vector<QString>{QStringLiteral("PELTRA COM Error!")});
    EXPECT_EQ(model->GetChildCount(), 0);
}

TEST(ModelImport, ModelsFromFilesTakeThePromptedFiles)
{
    testing_support::TestEnvironment env;
    CVARNODoc doc;
    CModelProject* model = AddEmptyModelProject(doc);
    const CScopedHook runner = InstallHook(SetDialogRunner, Answer(1, -1, nullptr));
    const QString modelFile = model_project_test::WriteSmallModel(env.tempPath(), false);

    env.ui().QueueFiles({modelFile});
    CModelImporter importer(&doc);
    CMElement* analytical = importer.ImportASEAModel();
    ASSERT_NE(analytical, nullptr);
    // The returned element is the very object the model project now holds, and the importer's
    // result is the existing project, not a new one.
    EXPECT_EQ(model->GetASEAModelData(), analytical);
    EXPECT_EQ(importer.GetResult(), model);

    // A data file that does not read is shown and asked for again, until
    // the user cancels.
    const QString bad = env.tempPath() + QStringLiteral("/bad.txt");
    model_project_test::WriteText(bad, "Hybrid SEA Model\n");
    env.ui().QueueFiles({bad});
    // Drops the prompt recorded by the first import, so the sequence below starts with this one.
    env.ui().Clear();
    EXPECT_EQ(importer.ImportHSEAModel(), nullptr);
    std::vector<QString> sequence;
    // Prompts and messages are put into one list, because their order is what matters: prompt,
    // message about the bad file, second prompt. Only one file was queued, so the second prompt is
    // cancelled and ends the repetition.
    for (const auto& call : env.ui().Calls())
        sequence.push_back(call.kind == CRecordingUiSink::Call::Files ? QStringLiteral("prompt") : call.text);
    EXPECT_EQ(sequence, (std::vector<QString>{QStringLiteral("prompt"), FormatResString(7052, {bad}),
                                             QStringLiteral("prompt")}));
    EXPECT_EQ(model->GetHSEAModelData(), nullptr);
}

} // namespace

namespace {

TEST(ModelInformationDlg, OkFollowsThePathEdit)
{
    testing_support::TestEnvironment env;
    CModelInformationDlg dlg(TRUE);
    EXPECT_FALSE(dlg.OkEnabled());
    EXPECT_EQ(dlg.CheckValue(), 1);
    // The path need not exist: any text enables OK, and clearing it disables OK again.
    dlg.PathEdit()->setText(QStringLiteral("c"));
    EXPECT_TRUE(dlg.OkEnabled());
    EXPECT_EQ(dlg.ModelFilePath(), QStringLiteral("c"));
    dlg.PathEdit()->clear();
    EXPECT_FALSE(dlg.OkEnabled());

    // Browse takes the chosen file; a cancelled prompt changes nothing.
    env.ui().QueueFiles({QStringLiteral("/models/car.xml")});
    dlg.OnBrowse();
    EXPECT_EQ(dlg.PathEdit()->text(), QStringLiteral("/models/car.xml"));
    EXPECT_TRUE(dlg.OkEnabled());
    // The single queued file was used by the first call, so this prompt is the cancelled one and
    // the earlier path must stay.
    dlg.OnBrowse();
    EXPECT_EQ(dlg.ModelFilePath(), QStringLiteral("/models/car.xml"));
}

} // namespace
