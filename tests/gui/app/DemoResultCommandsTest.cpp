// The analysis commands that a user meets first on the demo: each opens
// from the demo with the selection its menu item waits for.
//   SPL by single input, both forms: the RPM analysis project (any element
//     of its tab); the demo start turns the two commands on.
//   Compare with measurement, result selection: an SPL or vibration level
//     of the RPM analysis's result.
//   Input-power sources: the result data set.
#include "CommandTestSupport.h"

#include "core/analysis/AnalysisProject.h"
#include "core/analysis/ZuRpmResultData.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "core/results/ZuRpmFunc.h"
#include "core/results/ZuRpmSelFuncs.h"
#include "gui/analysis/AnalysisPages.h"
#include "gui/analysis/CalcDialogs.h"
#include "gui/app/CommandIds.h"
#include "gui/app/MainFrame.h"
#include "gui/ui/DlgSelectSubsystem.h"
#include "gui/ui/PropertySheet.h"
#include "gui/views/DlgCompSplBySingleIP.h"
#include "gui/views/DlgCompStAcSplBySingleIP.h"
#include "platform/Resources.h"
#include "platform/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace app_testing;

namespace {

// The folder whose "Demo" folder holds the shared demo project: a start
// with /Demo opens that demo as it is.
QString DemoFolder()
{
    // Two steps up from the project file: a path such as X/Demo/Demo.vrn gives X/Demo, then X. The
    // start looks for the Demo folder below the folder it is given, so X is passed and not X/Demo.
    return QFileInfo(QFileInfo(DemoProjectFile()).absolutePath()).absolutePath();
}

// The demo's RPM analyses in tab order.
std::vector<CAnalysisProject*> RpmAnalyses(CVARNOProject* root)
{
    std::vector<CAnalysisProject*> found;
    // The cast comes first, since the root also holds projects of other kinds, for which it gives
    // null and the type is not asked. Walking by index keeps the order in which the root holds its
    // projects, and the callers rely on it.
    for (int i = 0; i < root->GetProjectCount(); ++i)
        if (auto* a = dynamic_cast<CAnalysisProject*>(root->GetProjectAt(i)); a && a->GetProjectType() == CAnalysisProject::kRpmAnalysis)
            found.push_back(a);
    return found;
}

// Null when nothing of the kind is found and also when the start element is null. A caller can
// therefore pass on a search result unchecked and assert on the returned element alone.
CMElement* FirstOfKind(CMElement* under, int kind)
{
    CMElementList found;
    return under && under->Find(kind, found, TRUE) > 0 ? found[0] : nullptr;
}

TEST(DemoResultCommands, SplBySingleInputInBothFormsOpensFromTheDemoStart)
{
    testing_support::TestEnvironment env;
    // Declared before the application, and so destroyed after it: the environment and this hook
    // are still in place while the application is torn down.
    const CScopedHook services = NoStartupServices();
    CVARNOApp app;
    app.SetDemoFolder(DemoFolder());
    ASSERT_TRUE(app.InitInstance({QStringLiteral("/Demo")}));
    CVARNODoc* doc = app.GetProjectDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetPathName(), DemoProjectFile()) << "the demo as it was made";
    CAnalysisProject* rpm = DemoAnalysis(doc->GetProject(), CAnalysisProject::kRpmAnalysis);
    ASSERT_NE(rpm, nullptr);
    QString target;
    // Answers the dialogs that run through the hook while a command is carried out. The subsystem
    // picker is accepted with its own proposal, which is kept for the check in the loop below.
    const CScopedHook runner = InstallHook(SetDialogRunner, [&target](QDialog& d) {
        if (auto* p = dynamic_cast<CDlgSelectSubsystem*>(&d)) {
            p->accept();
            target = p->GetSelectedName();
            return p->result();
        }
        // Any other dialog is cancelled, so one that the test does not expect cannot block the run
        // or confirm something unnoticed.
        return int(QDialog::Rejected);
    });

    SelectIn(app, rpm);
    for (UINT id : {Cmd::SplBySingleInput, Cmd::StAcSplBySingleInput}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(app.UpdateCommand(id).m_enabled) << "the demo start turns it on";
        app.ExecuteCommand(id);
        // The source chooser does not pass through the runner: it is still open when the command
        // returns, and the test has to confirm it itself.
        CDlgSelectCalcSubsystem* chooser = CDlgSelectCalcSubsystem::Get();
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->List()->count(), 2) << "both identified sources, ticked";
        chooser->accept();
        // Compared by prefix, because the picked name may go on after the name of the target
        // subsystem.
        EXPECT_TRUE(target.startsWith(doc->GetProject()->GetTargetSubsystem())) << target.toStdString();
    }
    // Looked up after both passes: opening the second form must leave the window of the first one
    // open for the same analysis.
    CDlgCompSplBySingleIP* single = CDlgCompSplBySingleIP::FindInstance(rpm);
    ASSERT_NE(single, nullptr);
    EXPECT_TRUE(single->isVisible());
    EXPECT_EQ(single->Shares().size(), 2u) << "a share per source";
    CDlgCompStAcSplBySingleIP* grouped = CDlgCompStAcSplBySingleIP::FindInstance(rpm);
    ASSERT_NE(grouped, nullptr);
    EXPECT_TRUE(grouped->isVisible());
    EXPECT_TRUE(env.ui().Messages().empty());
    CloseWithoutSaving(app);
}

TEST(DemoResultCommands, TheDemoStartLeavesTheSwitchesTheUserSetOff)
{
    testing_support::TestEnvironment env;
    const CScopedHook services = NoStartupServices();
    // Stored before the application starts, so that the demo start finds a choice of the user for
    // this command and none for the other.
    WriteOptionInt(FrameIds::OptSplBySingleInput, 0);
    {
        CVARNOApp app;
        app.SetDemoFolder(DemoFolder());
        ASSERT_TRUE(app.InitInstance({QStringLiteral("/Demo")}));
        CAnalysisProject* rpm = DemoAnalysis(app.GetRootProject(), CAnalysisProject::kRpmAnalysis);
        ASSERT_NE(rpm, nullptr);
        SelectIn(app, rpm);
        EXPECT_FALSE(app.UpdateCommand(Cmd::SplBySingleInput).m_enabled);
        EXPECT_TRUE(app.UpdateCommand(Cmd::StAcSplBySingleInput).m_enabled);
        CloseWithoutSaving(app);
    }
    // Read after the block above has destroyed the application, so a value written back on closing
    // or in the destructor would show here.
    EXPECT_EQ(GetOptionInt(FrameIds::OptSplBySingleInput), 0);
    // The other switch was on for the demo's session only.
    int stored = 0;
    EXPECT_FALSE(ReadOptionInt(FrameIds::OptStAcSplBySingleInput, &stored));
}

// Gives the tests on the shared fixture a suite name of their own: googletest does not allow TEST
// and TEST_F under one suite name.
class DemoResultCommandsOnTheDemo : public DemoProjectTest {};

TEST_F(DemoResultCommandsOnTheDemo, CompareWithMeasurementOfTheCabinSpl)
{
    auto* result = FirstOf<CZuRpmResultData>(rpm);
    CMElement* spl = FirstOfKind(result, ElementKind::Spl);
    ASSERT_NE(spl, nullptr);
    SelectIn(app, rpm, {spl});
    ASSERT_TRUE(app.UpdateCommand(Cmd::CompareWithMeasurement).m_enabled);
    app.ExecuteCommand(Cmd::CompareWithMeasurement);
    // The comparison is looked up under the subsystem of the selected SPL. The static cast relies
    // on the element having been found by the SPL kind.
    auto* comparison = CZuRpmResultData::FindComparisonFunc(result, static_cast<CZuRpmFunc*>(spl)->GetSubsystemName());
    ASSERT_NE(comparison, nullptr) << "the measured and calculated SPL side by side";
    ASSERT_GT(comparison->GetIndexCount(), 0);
    // The run-up measured the cabin at the RPMs of the analysis: some
    // entry holds a measured level ("Exp", column 0; 0.0 stands for none).
    bool measured = false;
    for (int i = 0; i < comparison->GetIndexCount() && !measured; ++i)
        if (const CZuVecFunc* entry = comparison->GetVecFunc(i))
            for (int p = 0; p < entry->GetDataCount() && !measured; ++p)
                measured = entry->DataValue(p, 0) > 0.0;
    EXPECT_TRUE(measured);
    EXPECT_TRUE(env.ui().Messages().empty());
}

TEST_F(DemoResultCommandsOnTheDemo, ResultSelectionComparesWithTheLastSourceAnalysis)
{
    const std::vector<CAnalysisProject*> analyses = RpmAnalyses(root);
    ASSERT_EQ(analyses.size(), 2u) << "a second RPM analysis to compare with";
    ASSERT_EQ(analyses[0], rpm);
    CAnalysisProject* other = analyses[1];
    auto* result = FirstOf<CZuRpmResultData>(rpm);
    auto* otherResult = FirstOf<CZuRpmResultData>(other);
    ASSERT_TRUE(result && otherResult);

    for (int kind : {ElementKind::Spl, ElementKind::VibrationLevel}) {
        SCOPED_TRACE(kind);
        CMElement* level = FirstOfKind(result, kind);
        ASSERT_NE(level, nullptr);
        // Needed on each pass, because the pass before ends with the selection in the other
        // analysis's tab.
        SelectIn(app, rpm, {level});
        ASSERT_TRUE(app.UpdateCommand(Cmd::ResultSelection).m_enabled);
        app.ExecuteCommand(Cmd::ResultSelection);
        CDlgSelectResult* chooser = CDlgSelectResult::Get();
        ASSERT_NE(chooser, nullptr);
        // The user picks the other analysis's result in its tab.
        SelectIn(app, other, {otherResult});
        // Called directly in place of waiting for the timer: this is the step in which the chooser
        // takes over the selection, so it must come after the selection and before the checks of
        // its text and OK button.
        chooser->OnTimer();
        EXPECT_EQ(chooser->ProjectText()->text(), other->GetName());
        ASSERT_TRUE(chooser->OkButton()->isEnabled());
        chooser->accept();
        // The chooser has to be gone here, or the next pass would get this one instead of a new
        // one.
        EXPECT_EQ(CDlgSelectResult::Get(), nullptr);
        // An SPL leads to a comparison of kind 105, a vibration level to one of kind 104. As the
        // kinds differ, the second pass cannot take the first pass's comparison for its own.
        const int comparisonKind = kind == ElementKind::Spl ? 105 : 104;
        auto* comparison = dynamic_cast<CZuRpmMultiVecFunc*>(FirstOfKind(result, comparisonKind));
        ASSERT_NE(comparison, nullptr);
        ASSERT_NE(comparison->GetVecFunc(0), nullptr);
        // Column 0 the other analysis's result, column 1 this one's.
        const QStringList columns = comparison->GetVecFunc(0)->GetSubsystemTable()->Names();
        ASSERT_EQ(columns.size(), 2);
        EXPECT_TRUE(columns[0].contains(other->GetName())) << columns[0].toStdString();
        EXPECT_TRUE(columns[1].contains(rpm->GetName())) << columns[1].toStdString();
        // The other analysis is solved with one source alone: somewhere its
        // level lies clearly below this one's.
        bool below = false;
        // One value more than 1.0 lower is enough. With 60.0 against 61.5 the test is 60.0 < 60.5
        // and holds; with 60.0 against 60.8 it is 60.0 < 59.8 and the search goes on. Null entries
        // are skipped.
        for (int i = 0; i < comparison->GetIndexCount() && !below; ++i)
            if (const CZuVecFunc* entry = comparison->GetVecFunc(i))
                for (int p = 0; p < entry->GetDataCount() && !below; ++p)
                    below = entry->DataValue(p, 0) < entry->DataValue(p, 1) - 1.0;
        EXPECT_TRUE(below);
    }
    EXPECT_TRUE(env.ui().Messages().empty());
}

TEST_F(DemoResultCommandsOnTheDemo, InputPowerSourcesOfTheResultListBothSources)
{
    auto* result = FirstOf<CZuRpmResultData>(rpm);
    ASSERT_NE(result, nullptr);
    SelectIn(app, rpm, {result});
    ASSERT_TRUE(app.UpdateCommand(Cmd::InputPowerSources).m_enabled);
    QStringList listed;
    QString title;
    // Title and list texts are copied while the sheet is running, so nothing is read from it after
    // the command has returned.
    const CScopedHook runner = InstallHook(SetDialogRunner, [&](QDialog& d) {
        if (auto* sheet = dynamic_cast<CPropertySheet*>(&d)) {
            title = sheet->windowTitle();
            sheet->SetActivePage(0);
            if (auto* page = dynamic_cast<CPPageIPSrcList*>(sheet->GetPage(0)))
                for (int i = 0; i < page->List()->count(); ++i)
                    listed << page->List()->item(i)->text();
        }
        return int(QDialog::Accepted);
    });
    app.ExecuteCommand(Cmd::InputPowerSources);
    EXPECT_EQ(title, ResString(FrameIds::InputPowerSourcesTitle));
    EXPECT_EQ(listed.size(), 2) << listed.join(QLatin1Char(',')).toStdString();
    // The last two characters of a source's name are left out of the match: a name of eight
    // characters is looked for by its first six, anywhere in a listed text. Exactly one hit is
    // asked for, so a missing source fails as well as one listed twice.
    for (const QString& source : root->GetSubsystemTable()->Names())
        EXPECT_TRUE(listed.filter(source.left(source.size() - 2)).size() == 1) << source.toStdString();
}

} // namespace
