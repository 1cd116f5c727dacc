// Save Project As with an experiment window whose changes are not saved:
// a new project file beside the one left behind shares its data folder,
// so the experiment's file is written only when the user agrees to exactly
// that; a new folder takes a copy of the data along and the changes go
// into the copy; a save onto the project's own file asks as Save Project
// does when another project file reads its data folder.
#include "CommandTestSupport.h"

#include "core/measurement/DaqFile.h"
#include "core/measurement/ExpData.h"
#include "core/measurement/DaqProject.h"
#include "core/measurement/ExpProject.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "gui/app/CommandIds.h"
#include "gui/app/MainFrame.h"
#include "core/experiment/ExpDoc.h"
#include "gui/experiment/ExpFrame.h"
#include "gui/experiment/ExpTemplate.h"
#include "gui/experiment/ExpTreeView.h"
#include "platform/Messages.h"
#include "platform/Resources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <gtest/gtest.h>

using namespace app_testing;

namespace {

class SaveAsWithExperimentChanges : public DemoProjectTest {
protected:
    void BeforeOpening() override { app.GetMainFrame()->MdiArea()->setViewMode(QMdiArea::SubWindowView); }
};

TEST_F(SaveAsWithExperimentChanges, AFileBesideTheProjectLeftBehindWritesItsDataOnlyWhenTheUserAgrees)
{
    enum Where { kSameFolder, kNewFolder, kOwnFile };
    const struct {
        const char* name;
        Where where;
        int answer;          // to the question, when it comes
        bool asked;
        bool newFileWritten; // the project file saved under the new name
        bool daqWritten;     // the .daq file the project left behind reads
    } cases[] = {
        {"beside it, Cancel", kSameFolder, IDCANCEL, true, false, false},
        {"beside it, No", kSameFolder, IDNO, true, true, false},
        {"beside it, Yes", kSameFolder, IDYES, true, true, true},
        {"into a new folder", kNewFolder, 0, false, true, false},
        {"onto its own file, beside another project file", kOwnFile, IDYES, true, true, true},
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The project in a folder of the row's own, opened there.
        CloseWithoutSaving(app);
        const QString folder = env.tempPath() + QStringLiteral("/row%1").arg(++row);
        const QString left = CopyOfDemo(folder);
        ASSERT_FALSE(left.isEmpty());
        // A third project file in the folder reads the same data folder.
        ASSERT_TRUE(QFile::copy(left, folder + QStringLiteral("/Third.vrn")));
        CVARNODoc* project = app.OpenDocumentFile(left);
        ASSERT_NE(project, nullptr);
        const std::vector<CDAQExperiment*> experiments = ExperimentsOf(project->GetProject()->GetDaqProject(0));
        ASSERT_FALSE(experiments.empty());
        CDAQExperiment* experiment = experiments.front();
        const QString daqFile = CDAQIO::GetDAQFilePath(experiment);
        ASSERT_EQ(QFileInfo(daqFile).absolutePath(), folder + QStringLiteral("/Data"));
        const int measured = ReadStoredExperiment(experiment).pulseSets;
        ASSERT_GE(measured, 1) << "the demo's experiment is measured";
        const FileSum leftBefore = SumOf(left);
        const FileSum daqBefore = SumOf(daqFile);

        // A data set of the experiment goes in its window: not written yet.
        CExpFrame* frame = OpenStoredExperiment(app, experiment);
        ASSERT_NE(frame, nullptr);
        const QString windowTitle = frame->GetDocument()->GetTitle();
        CExpProject* shown = frame->GetDocument()->GetProject();
        frame->TreeView()->SetCurrentElement(shown->FindRpmSignalData()->GetChild(0));
        env.ui().Clear();
        env.ui().QueueAnswer(IDYES);
        ASSERT_TRUE(frame->TreeView()->ExecuteCommand(ExpTreeCmd::Delete));
        ASSERT_TRUE(frame->GetDocument()->IsModified());
        ASSERT_EQ(SumOf(daqFile), daqBefore);

        const QString target = c.where == kSameFolder  ? folder + QStringLiteral("/Other.vrn")
                               : c.where == kNewFolder ? folder + QStringLiteral("/New/Other.vrn")
                                                       : left;
        env.ui().Clear();
        env.ui().QueueFiles({target});
        if (c.asked)
            env.ui().QueueAnswer(c.answer);
        EXPECT_TRUE(app.ExecuteCommand(Cmd::ProjectSaveAs));

        const std::vector<QString> told = env.ui().Messages();
        if (c.asked) {
            ASSERT_EQ(told.size(), 1u);
            // The project files that read the folder besides the one saved:
            // the file left behind first.
            const QString leftName = QFileInfo(left).fileName();
            const QString savedName = QFileInfo(target).fileName();
            const QString readers =
                c.where == kOwnFile ? QStringLiteral("Third.vrn") : leftName + QStringLiteral("\nThird.vrn");
            EXPECT_EQ(told[0], FormatResString(ExpTemplateIds::SaveSharesDataFolder,
                                               {savedName, readers.section(QLatin1Char('\n'), 0, 0),
                                                QDir::toNativeSeparators(folder + QStringLiteral("/Data")), windowTitle,
                                                readers, savedName, savedName}));
        } else {
            EXPECT_TRUE(told.empty()) << told.front().toStdString();
        }
        EXPECT_EQ(QFileInfo::exists(target), c.newFileWritten);
        EXPECT_EQ(project->GetPathName(), c.newFileWritten ? target : left);
        if (c.where != kOwnFile) {
            EXPECT_EQ(SumOf(left), leftBefore) << "the project file left behind is not written";
        }
        if (c.daqWritten) {
            EXPECT_NE(SumOf(daqFile), daqBefore);
        } else {
            EXPECT_EQ(SumOf(daqFile), daqBefore);
        }
        // The experiment's file as the open project reads it now: the one
        // left behind, or the new folder's copy, which holds the delete.
        const bool deleteWritten = c.daqWritten || c.where == kNewFolder;
        EXPECT_EQ(ReadStoredExperiment(experiment).pulseSets, deleteWritten ? measured - 1 : measured);
        EXPECT_EQ(frame->GetDocument()->IsModified(), !deleteWritten) << "changes not written stay in the window";
    }
}

} // namespace
