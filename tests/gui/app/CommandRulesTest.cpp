// The enable rules of the main frame's and the application's commands,
// asked through the command chain as menus and toolbars ask them, for the
// selections the rules tell apart.
#include "CommandTestSupport.h"

#include "core/analysis/AnalysisProject.h"
#include "core/analysis/ZuOTResultData.h"
#include "core/analysis/ZuRpmResultData.h"
#include "core/measurement/DaqExpGroups.h"
#include "core/measurement/DaqProject.h"
#include "core/planning/ExtUFDaqProject.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "core/projectbase/ProjectWindow.h"
#include "core/results/ZuOTSelFuncs.h"
#include "core/results/ZuRpmSelFuncs.h"
#include "gui/app/CommandIds.h"
#include "gui/app/MainFrame.h"
#include "core/model/HSEAModelData.h"
#include "core/model/ModelProject.h"
#include "gui/project/DockTreeWnd.h"
#include "gui/ui/DlgSelectSubsystem.h"
#include "gui/ui/DlgSelectSubsystemPair.h"
#include "platform/Settings.h"

#include <gtest/gtest.h>
#include <set>

using namespace app_testing;

namespace {

// The commands these rules decide.
const std::vector<UINT> kWatched = {
    1191, 1189, 1200, 1202, 57635, 1100, 1172, 1126, 1136, 1110, 1091, 1089, 1095, 1155, 1033, 1177, 1181, 1182,
    1067, 1057, 1003, 1036, 1077, 1084, 1083, 1085, 1166, 1190, 1156, 1035, 1080, 1081, 1082, 1109, 1162, 1187,
    1188, 1130, 1034, 1231, 1232, 1233, 1234, 3232, 3233,
    // application
    1152, 1143, 1144, 1056, 1184, 1131, 1208, 1209, 1210, 1211, 1212, 1213, 1214, 1215, 1216, 1217, 1218, 1221,
    1222, 1223, 1224, 1225, 1226, 1228, 1229, 1230, 1146, 1147, 1148};

// Each test compares the whole set of enabled commands, so one that turns on unexpectedly fails it
// just as one that stays off does. An id missing from kWatched is never asked, so an expected set
// that names such an id cannot match.
class CommandRules : public DemoProjectTest {
protected:
    void BeforeOpening() override
    {
        AddStandIn(app, 118, QStringLiteral("TlxWaterFallView"));
        AddStandIn(app, 113, QStringLiteral("SensorView"));
    }

    std::set<UINT> Enabled()
    {
        // The rules are asked anew on every call, so a test makes its selection first and then
        // calls this.
        std::set<UINT> on;
        for (UINT id : kWatched)
            if (app.UpdateCommand(id).m_enabled)
                on.insert(id);
        return on;
    }
};

std::set<UINT> Union(std::set<UINT> a, const std::set<UINT>& b)
{
    // The first set is taken by value, so kProjectOpen stays unchanged, and an id present in both
    // sets counts once.
    a.insert(b.begin(), b.end());
    return a;
}

// Enabled whenever a project is open and a tab other than the model's is active.
const std::set<UINT> kProjectOpen = {1191, 1189, 1200, 1202, 1100, 1172, 1155, 1187, 1188, 1130, 1034, 1232, 1233,
                                     1152, 1143, 1144, 1184, 1131, 1208, 1209, 1210, 1223, 1224, 1225, 1228, 1229, 1230};

TEST_F(CommandRules, WithoutAProjectOnlyTheWindowAndLanguageCommandsRun)
{
    // TearDown closes again after this test; CloseWithoutSaving accepts that there is no document
    // by then.
    CloseWithoutSaving(app);
    // These four ids are also in kProjectOpen; the other 23 of that set need an open project.
    EXPECT_EQ(Enabled(), (std::set<UINT>{1200, 1202, 1232, 1233}));
    // The always-on application commands stay on.
    for (UINT id : {Cmd::ProjectNew, Cmd::ProjectOpen})
        EXPECT_TRUE(app.UpdateCommand(id).m_enabled) << id;
}

TEST_F(CommandRules, ADaqProjectOfTheAcquisitionSystem)
{
    SelectIn(app, daq);
    const std::set<UINT> daqCommands = {1126, 1136, 1110, 1095, 1035, 1082, 1109, 1162, 1234, 3233,
                                        1211, 1212, 1213, 1226};
    // The two sets share no id, so 27 from kProjectOpen and 14 from daqCommands make 41 enabled
    // commands.
    EXPECT_EQ(Enabled(), Union(kProjectOpen, daqCommands));
}

TEST_F(CommandRules, ADaqProjectOfExternalDataWithOneGroupSelected)
{
    auto* external = new CExtUFDaqProject(QStringLiteral("UF"));
    root->AddProject(external);
    // SelectIn turns the project's index in the root into a tab index, so the new project needs
    // its tab before it can be selected.
    AddProjectTab(external);
    auto* group = new CVARNOExp(QStringLiteral("Group"), nullptr, ElementKind::GroupStructureAcoustic);
    external->AddElement(external, group);
    SelectIn(app, external, {group});
    const std::set<UINT> commands = {1091, 1089, 1095, 1035, 1080, 1082, 1109, 1162, 1231, 1234, 3232, 3233, 57635};
    std::set<UINT> expected = Union(kProjectOpen, commands);
    expected.erase(57635); // a group is not deleted from the tree
    // The 27 ids of kProjectOpen and the twelve left of commands make 39. Unlike the acquisition
    // project above, this one has 1126, 1136, 1110, 1211, 1212, 1213 and 1226 off, and 1091, 1089,
    // 1080, 1231 and 3232 on.
    EXPECT_EQ(Enabled(), expected);

    // The local-point comparison needs its option.
    WriteOptionInt(FrameIds::OptLocalPointComparison, 1);
    // The option is written after the set comparison, which therefore runs without it; the
    // selected group stays the same, so only the option can make the difference.
    EXPECT_TRUE(app.UpdateCommand(Cmd::CompareLocalPoints).m_enabled);
}

TEST_F(CommandRules, TheResultDataSetOfEachAnalysisKind)
{
    // The demo's analyses are identified: 1033 waits for an empty input-power folder.
    const std::set<UINT> analysisCommands = {1177, 1085, 1190, 1109, 1162, 1221, 1067, 1057, 1003, 1036, 1166, 57635};
    for (CAnalysisProject* project : {rpm, ot}) {
        SCOPED_TRACE(project->GetProjectType());
        // Each analysis kind has its own result class, so the class to look for follows the
        // project type. The casts give both branches the common type the conditional operator
        // needs.
        CMElement* data = project->GetProjectType() == CAnalysisProject::kRpmAnalysis
                              ? static_cast<CMElement*>(FirstOf<CZuRpmResultData>(project))
                              : static_cast<CMElement*>(FirstOf<CZuOTResultData>(project));
        ASSERT_NE(data, nullptr);
        SelectIn(app, project, {data});
        std::set<UINT> expected = Union(kProjectOpen, analysisCommands);
        // Order tracking expects 27 + 12 = 39 commands, RPM 40 with this one.
        if (project == rpm)
            expected.insert(1222); // the result chooser serves RPM results
        EXPECT_EQ(Enabled(), expected);
    }
    // The per-source choosers need their options.
    WriteOptionInt(FrameIds::OptSplBySingleInput, 1);
    // The loop ended with the order-tracking data set selected, so both checks apply to that. Only
    // the first option was written; the second chooser staying off shows that one option does not
    // switch on the other.
    EXPECT_TRUE(app.UpdateCommand(Cmd::SplBySingleInput).m_enabled);
    EXPECT_FALSE(app.UpdateCommand(Cmd::StAcSplBySingleInput).m_enabled);
}

TEST_F(CommandRules, LevelFunctionsOfKinds53And54)
{
    CMElementList levels;
    rpm->Find(ElementKind::Spl, levels, TRUE);
    rpm->Find(ElementKind::VibrationLevel, levels, TRUE);
    ASSERT_GE(levels.GetSize(), 2);
    // Each level is selected alone, and both kinds must give the same commands; the trace names
    // the kind that fails.
    for (CMElement* level : levels) {
        SCOPED_TRACE(level->GetKind());
        SelectIn(app, rpm, {level});
        const std::set<UINT> commands = {1177, 1085, 1190, 1109, 1162, 1221, 1084, 1083, 57635};
        // Compared with a result data set, 1084 and 1083 are on while 1067, 1057, 1003, 1036 and
        // 1166 are off. 1222 is off too, although this is the RPM project.
        EXPECT_EQ(Enabled(), Union(kProjectOpen, commands));
    }
}

TEST_F(CommandRules, PowerContributionsIntoACavityAndIntoAShell)
{
    auto* data = FirstOf<CZuRpmResultData>(rpm);
    // The cavity's function is looked up before the shell's is calculated, so the search cannot
    // return the new one. The acoustic checks on both subsystems make a changed demo fail here
    // instead of as a puzzling difference between sets.
    auto* cavity = FirstOf<CZuRpmPcFunc>(rpm);
    ASSERT_TRUE(data && cavity);
    ASSERT_TRUE(root->IsAcoustic(cavity->GetSubsystemName()));
    CZuRpmPcFunc* shell = rpm->CalcPowerContribution(data, QStringLiteral("Dash Panel"), 0, TRUE);
    ASSERT_NE(shell, nullptr);
    ASSERT_FALSE(root->IsAcoustic(shell->GetSubsystemName()));
    const std::set<UINT> analysisCommands = {1177, 1085, 1190, 1109, 1162, 1221, 1222, 57635};

    SelectIn(app, rpm, {cavity});
    // 1077 is the only difference between the two selections: 27 + 8 + 1 = 36 commands for the
    // cavity, 35 for the shell.
    EXPECT_EQ(Enabled(), Union(Union(kProjectOpen, analysisCommands), {1077}));
    SelectIn(app, rpm, {shell});
    EXPECT_EQ(Enabled(), Union(kProjectOpen, analysisCommands));

    // Order tracking writes the cavity's tables to a file.
    auto* otCavity = FirstOf<CZuOTPcFunc>(ot);
    ASSERT_NE(otCavity, nullptr);
    SelectIn(app, ot, {otCavity});
    EXPECT_TRUE(app.UpdateCommand(Cmd::PowerContributionOut).m_enabled);
}

TEST_F(CommandRules, TheHybridModelsPickersOpenInTheProjectWindow)
{
    CModelProject* model = root->GetModelProject();
    ASSERT_TRUE(model && model->GetHSEAModelData());
    SelectIn(app, model);
    // The set is taken once, while the model's tab is active and before a picker opens.
    const std::set<UINT> on = Enabled();
    for (UINT id : {1056u, 1146u, 1147u, 1148u})
        EXPECT_TRUE(on.count(id)) << id;
    CDockTreeWnd* window = app.GetMainFrame()->ProjectWindow();
    // No picker exists yet, so the one found after the command was opened by it.
    ASSERT_EQ(window->GetSubsystemPicker(), nullptr);
    app.ExecuteCommand(Cmd::HybridIntrinsicDlf);
    ASSERT_NE(window->GetSubsystemPicker(), nullptr);
    EXPECT_EQ(window->GetSubsystemPicker()->GetId(), 1147);
    EXPECT_EQ(window->GetSubsystemPicker()->GetDataElement(), static_cast<CMElement*>(model->GetHSEAModelData()));
    app.ExecuteCommand(Cmd::HybridClfPair);
    ASSERT_NE(window->GetSubsystemPairPicker(), nullptr);
    // Both pair commands are seen through the same accessor; the id tells which one the picker
    // serves, 1146 first and 1148 after the second command.
    EXPECT_EQ(window->GetSubsystemPairPicker()->m_nId, 1146);
    app.ExecuteCommand(Cmd::HybridKind6Pair);
    EXPECT_EQ(window->GetSubsystemPairPicker()->m_nId, 1148);

    // Another project: the rules turn them off.
    SelectIn(app, rpm);
    for (UINT id : {Cmd::HybridClfPair, Cmd::HybridIntrinsicDlf, Cmd::HybridKind6Pair})
        EXPECT_FALSE(app.UpdateCommand(id).m_enabled) << id;
}

} // namespace
