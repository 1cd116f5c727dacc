// Command 1225 runs the sensor assignment on the open project; the
// pre-processing wizard's assignment steps run it after a local points
// file was read, or at once.
#include "CommandTestSupport.h"

#include "core/planning/SensorAssignment.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "gui/app/CommandIds.h"
#include "gui/planning/DlgAssignSensors.h"
#include "gui/planning/PlanningLinks.h"
#include "gui/planning/PreprocessingSteps.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace app_testing;

namespace {

// Fixture on the opened demo project that replaces the dialog runner and records what the
// assignment dialog was given. SetUp picks the subsystem that the tests write points for and read
// back.
class AssignSensorsCommand : public DemoProjectTest {
protected:
    void SetUp() override
    {
        DemoProjectTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so this check stops
        // the set-up before root is used.
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_GT(root->GetSubsystemTable()->GetCount(), 0);
        source = (*root->GetSubsystemTable())[0];
        // Points() uses the index from FindSubsystem unchecked, so the subsystem must already have
        // an entry in the assignment.
        ASSERT_GE(root->GetSensorAssignment()->FindSubsystem(source), 0);
        // With the flag and the recorded messages cleared, later checks see only what the tested
        // step itself does.
        doc->SetModifiedFlag(FALSE);
        env.ui().Clear();
    }
    void TearDown() override
    {
        DemoProjectTest::TearDown();
        // Deferred deletions wait for an event loop, which the test does not run, so they are
        // delivered here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Counts the assignment dialogs run and the subsystems they showed.
    CScopedHook CountRuns()
    {
        // The hook captures this fixture, so the caller must hold the result in a local that ends
        // before the fixture does. Other dialogs are accepted too, but not counted.
        return InstallHook(SetDialogRunner, [this](QDialog& d) {
            if (auto* dlg = dynamic_cast<CDlgAssignSensors*>(&d)) {
                ++runs;
                subsystems = dlg->Subsystems();
            }
            return int(QDialog::Accepted);
        });
    }

    QString WriteLocalPoints(const QString& line) const
    {
        const QString path = QDir(env.tempPath()).filePath(QStringLiteral("LocalPoints.txt"));
        QFile file(path);
        // If the file cannot be opened the path is still returned, and the test then fails at its
        // later expectations.
        if (file.open(QIODevice::WriteOnly))
            file.write(("#@ header\r\n# path\r\n#\r\n" + line + "\r\n").toUtf8());
        return path;
    }

    QStringList Points() const
    {
        const CSensorAssignment* a = root->GetSensorAssignment();
        const int i = a->FindSubsystem(source);
        QStringList ids;
        for (int k = 0; k < a->GetLocalPointCount(i); ++k)
            ids << a->GetLocalPoint(i, k);
        return ids;
    }

    QString source;
    int runs = 0;
    QStringList subsystems;
};

TEST_F(AssignSensorsCommand, CommandRunsTheDialogOnTheOpenProject)
{
    ASSERT_TRUE(app.UpdateCommand(Cmd::AssignSensors).m_enabled);
    const CScopedHook runner = CountRuns();
    app.ExecuteCommand(Cmd::AssignSensors);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(subsystems.contains(source));
    EXPECT_TRUE(subsystems.contains(root->GetTargetSubsystem()));
    // The plan windows reach the add-subsystem dialog.
    EXPECT_TRUE(HasPlanAddSubsystemRunner());
}

TEST_F(AssignSensorsCommand, WizardFileStepShowsTheDialogOnlyAfterAFileWasRead)
{
    ASSERT_TRUE(HasPreprocessingStepOpener(PreprocessingStep::SensorAssignmentFromFile));
    const CScopedHook runner = CountRuns();
    // Kept to show that the failed read leaves the assigned points untouched.
    const QStringList before = Points();

    // A file that cannot be read: the failure is told, no dialog.
    env.ui().QueueFiles({QDir(env.tempPath()).filePath(QStringLiteral("missing.txt"))});
    OpenPreprocessingStep(PreprocessingStep::SensorAssignmentFromFile, nullptr, nullptr);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(env.ui().Messages(), std::vector<QString>{ResString(6169)});
    EXPECT_EQ(Points(), before);
    EXPECT_FALSE(doc->IsModified());

    env.ui().Clear();
    // The fields are separated by tabs: the subsystem, then its points. This line must leave
    // exactly W1 and W2, whatever points were there before.
    env.ui().QueueFiles({WriteLocalPoints(source + QStringLiteral("\tW1\tW2"))});
    OpenPreprocessingStep(PreprocessingStep::SensorAssignmentFromFile, nullptr, nullptr);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(Points(), (QStringList{QStringLiteral("W1"), QStringLiteral("W2")}));
    EXPECT_TRUE(doc->IsModified());

    // This step queues no file, yet the count goes from 1 to 2.
    OpenPreprocessingStep(PreprocessingStep::SensorAssignment, nullptr, nullptr);
    EXPECT_EQ(runs, 2);
}

} // namespace
