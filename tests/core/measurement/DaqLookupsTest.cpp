// Look-ups and listings over a DAQ project's groups and experiments, and
// the forwarding of calculation options to its experiments.
#include "core/project/SyntheticRunUp.h"
#include "core/channels/Sensor.h"
#include "core/channels/SensorProject.h"
#include "core/measurement/DaqExpGroups.h"
#include "core/measurement/ExpData.h"
#include "core/measurement/ExpInfo.h"
#include "core/project/ProjectProviders.h"
#include "core/projectbase/ProjectFolders.h"
#include "platform/Format.h"
#include "platform/Resources.h"

#include "core/results/ZuRpmFunc.h"
#include "core/elements/ZuStringList.h"
#include "core/measurement/DaqExpLookups.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace DaqLookups;

namespace {
// Both RPM functions of an experiment's subsystems, so that only option
// changes list it for recalculation.
void GiveResults(CDAQExperiment* e)
{
    for (const QString& name : {e->GetFirstSubsystemName(), e->GetSecondSubsystemName()}) {
        // The function f owns the object and the list gets only a raw pointer. The list is
        // declared after f, so it is destroyed before f at the end of each pass.
        std::unique_ptr<CZuRpmFunc> f(
            CZuRpmFunc::CreateRpmFunc(name, 87, nullptr, name, std::vector<double>{100.0}, std::vector<double>{1000.0}));
        CMElementList one;
        one.Add(f.get());
        e->StoreResults(one);
    }
}
} // namespace

// The steps build on one another: experiment 0 stays unchecked from the SetCheck call to the end,
// and the later counts depend on that.
TEST(DaqLookups, GroupsAndCheckedExperimentsByPairAndSubsystem)
{
    testing_support::TestEnvironment env;
    // Gives two checked experiments, Floor Panel 1 with the cab and Floor Panel 2 with the cab,
    // each in a group found by its pair.
    synthetic::Experiment x(env.tempPath(), synthetic::MakeSpec(2, 1, 1));
    const QString cab = QStringLiteral("Cab (air)");
    const QString floor1 = QStringLiteral("Floor Panel 1");
    const QString floor2 = QStringLiteral("Floor Panel 2");
    EXPECT_EQ(FindExperimentGroup(x.daq, floor2, cab), x.experiments[1]->GetOwner());
    // The pair is ordered: floor2 then cab finds a group, the reverse does not, and an empty
    // second name matches nothing.
    EXPECT_EQ(FindExperimentGroup(x.daq, cab, floor2), nullptr);
    EXPECT_EQ(FindExperimentGroup(x.daq, floor2, QString()), nullptr);
    EXPECT_EQ(FindExperimentGroupFor(x.daq, floor1), x.experiments[0]->GetOwner());

    CMElementList list;
    EXPECT_EQ(GetCheckedExperiments(x.daq, list), 2);
    EXPECT_EQ(GetCheckedExperiments(x.daq, list), 4); // appended, not emptied
    // One entry after the four above shows that this look-up starts from an emptied list, unlike
    // GetCheckedExperiments.
    EXPECT_EQ(GetCheckedExperimentsFor(x.daq, floor2, list), 1);
    EXPECT_EQ(list[0], x.experiments[1]);
    EXPECT_EQ(GetCheckedExperimentsWithSubsystem(x.daq, cab, list), 2);
    // The cab now keeps only experiment 1, and floor 1 has no checked experiment left.
    x.experiments[0]->SetCheck(0);
    EXPECT_EQ(GetCheckedExperimentsWithSubsystem(x.daq, cab, list), 1);
    EXPECT_EQ(GetCheckedExperimentsWithSubsystem(x.daq, floor1, list), 0);

    CVARNOProject* root = x.m_doc.GetProject();
    for (const QString& name : {floor2, cab, floor1})
        root->GetSubsystemTable()->Add(name);
    CZuSubsystemTable measured;
    // Must be gone after the call, which replaces the table's content.
    measured.Add(QStringLiteral("stale"));
    // The cab is not counted either, although it is the second subsystem of the checked
    // experiment.
    EXPECT_EQ(GetMeasuredSubsystems(x.daq, measured), 1); // floor 1's experiment is unchecked
    EXPECT_EQ(measured.At(0), floor2);

    CZuSubsystemTable withResults;
    EXPECT_EQ(GetSubsystemsWithResults(x.daq, withResults), 0);
    GiveResults(x.experiments[0]);
    GiveResults(x.experiments[1]);
    // Experiment 0 is still unchecked, yet floor 1 is listed: stored results count whatever the
    // check state.
    EXPECT_EQ(GetSubsystemsWithResults(x.daq, withResults), 3);
    // Alphabetical order here, not the order floor2, cab, floor1 in which the root table was
    // filled.
    EXPECT_EQ(withResults.Names(), (QStringList{cab, floor1, floor2}));
}

TEST(DaqLookups, OptionsReachCheckedExperimentsAndListThoseToRecalculate)
{
    testing_support::TestEnvironment env;
    synthetic::Experiment x(env.tempPath(), synthetic::MakeSpec(2, 1, 2));
    CCalcOptions project = x.options;
    CMElementList out;
    // Without results every checked experiment must be calculated.
    EXPECT_EQ(ApplyCalcOptionsToExperiments(x.daq, project, out, nullptr, nullptr, FALSE), 2);
    // With both RPM functions stored and the options unchanged, no experiment is left to
    // calculate.
    GiveResults(x.experiments[0]);
    GiveResults(x.experiments[1]);
    EXPECT_EQ(ApplyCalcOptionsToExperiments(x.daq, project, out, nullptr, nullptr, FALSE), 0);
    // The last argument forces the listing: both experiments return although they have results and
    // equal options.
    EXPECT_EQ(ApplyCalcOptionsToExperiments(x.daq, project, out, nullptr, nullptr, TRUE), 2);

    x.experiments[1]->SetCheck(0);
    CCalcOptions changed = project;
    // Picks a window type sure to differ: 3 becomes 4, any other value becomes 3.
    changed.SetWindowType(project.GetWindowType() == 3 ? 4 : 3);
    changed.SetFrequencyStep(project.GetFrequencyStep() + 1.0f); // not forwarded
    EXPECT_EQ(ApplyCalcOptionsToExperiments(x.daq, project, out, &changed, nullptr, FALSE), 1);
    EXPECT_EQ(out[0], x.experiments[0]);
    // The new options are written back into project, so the later calls start from the changed
    // window type.
    EXPECT_EQ(project.GetWindowType(), changed.GetWindowType());
    EXPECT_EQ(x.experiments[0]->GetCalcOptions()->GetWindowType(), changed.GetWindowType());
    EXPECT_NE(x.experiments[0]->GetCalcOptions()->GetFrequencyStep(), changed.GetFrequencyStep());
    EXPECT_NE(x.experiments[1]->GetCalcOptions()->GetWindowType(), changed.GetWindowType()); // unchecked

    CSubsystemLPInfo entry;
    entry.SetName(QStringLiteral("Floor Panel 1"));
    entry.SetLPCount(3); // the experiment has 2 points: ignored
    entry.SetAllLPFlags();
    EXPECT_EQ(ApplyCalcOptionsToExperiments(x.daq, project, out, nullptr, &entry, FALSE), 0);
    entry.SetLPCount(2);
    entry.SetAllLPFlags();
    // The entry now has the experiment's 2 points with flags 0 and 1, so it is accepted, and the
    // cleared point 0 makes experiment 0 due for recalculation.
    entry.SetLPFlag(0, 0);
    EXPECT_EQ(ApplyCalcOptionsToExperiments(x.daq, project, out, nullptr, &entry, FALSE), 1);
    EXPECT_EQ(x.experiments[0]->GetCalcOptions()->GetSubsystemLPInfoList()->GetAt(0).GetLPFlag(0), 0);
    EXPECT_EQ(ApplyCalcOptionsToExperiments(x.daq, project, out, nullptr, &entry, FALSE), 0); // now equal
}
