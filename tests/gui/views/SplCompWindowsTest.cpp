// The SPL comparison windows of an RPM analysis: one of each kind per
// analysis project and closed with it, the cabin's level from its model
// volume, a target that is not a cavity, the hover text of the area chart,
// the table's copy and its column selection, the axis switch, the level
// lines with their gaps and greyed sources, and the structure-borne /
// air-borne groups with one highlighted entry.
#include "core/views/SplCompFixture.h"
#include "gui/views/DlgCompSplBySingleIP.h"
#include "gui/views/DlgCompStAcSplBySingleIP.h"

#include "core/analysis/AnalysisFixtures.h"
#include "core/analysis/SingleInputEnergyTable.h"
#include "core/project/DemoProjectMaker.h"
#include "core/project/ProjectProviders.h"
#include "platform/ScopedHook.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "support/TestSupport.h"
#include "platform/Resources.h"
#include "platform/Settings.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include "gui/ui/CustomPlot.h"

#include <cmath>

namespace {

// The level of an energy [J] in the chain's 3.08 m3 cavity S3:
// 10 log10(E rho c^2 / V / p0^2).
double CabinLevel(double energy)
{
    // The factors are c = 343 m/s, rho = 1.21 kg/m3 and p0 squared = (2e-5 Pa) squared = 4e-10.
    // For example, 1e-6 J gives about 80.63 dB, 3e-6 J about 85.40 dB and 4e-6 J about 86.65 dB.
    return 10.0 * std::log10(energy * 343.0 * 343.0 * 1.21 / 3.08 / 4e-10);
}

QString SplCell(const CSplCompWindow& w, int row, int col)
{
    const QTableWidgetItem* item = w.Table()->item(row, col);
    return item ? item->text() : QStringLiteral("<none>");
}

QStringList Row(const CSplCompWindow& w, int row)
{
    // Table row 0 holds the column titles and column 0 the row labels, so data starts at row 1,
    // column 1.
    QStringList cells;
    for (int c = 0; c < w.Table()->columnCount(); ++c)
        cells << SplCell(w, row, c);
    return cells;
}

// Clicks a table cell as the user does.
void ClickCell(CSplCompWindow& w, int row, int col)
{
    QTableWidget* t = w.Table();
    // The click goes to the viewport because visualItemRect() gives viewport coordinates. The cell
    // must have an item, otherwise there is no rectangle to aim at.
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualItemRect(t->item(row, col)).center());
}

// Gives each test a small chain project with an analysis to hang the windows on. The windows are
// registered per analysis project, so TearDown closes both kinds before the project is destroyed.
class SplWindows : public ::testing::Test {
protected:
    void TearDown() override
    {
        CDlgCompSplBySingleIP::CloseForProject(chain.analysis);
        CDlgCompStAcSplBySingleIP::CloseForProject(chain.analysis);
        // The option is stored outside the window, so it is put back to 0 for the tests that
        // follow the one that sets it.
        WriteOptionInt(CDlgCompSplBySingleIP::kOptLineChart, 0);
    }
    // The single-input window of the chain's analysis on a table, filled.
    CDlgCompSplBySingleIP* OpenSingle(std::unique_ptr<CZuRpmMultiVecFunc> table, const QString& target)
    {
        // CreateInstance() returns null if the project already has such a window. The table is
        // released only after that check, so on null the unique_ptr still frees it. Target and
        // table are both set before show().
        CDlgCompSplBySingleIP* w = CDlgCompSplBySingleIP::CreateInstance(chain.analysis, nullptr);
        if (w) {
            w->SetTargetSubsystem(target);
            w->SetEnergyTable(table.release());
            w->show();
        }
        return w;
    }

    // Must stay ahead of the chain project, whose initializer asks it for the temporary path.
    testing_support::TestEnvironment env;
    analysis_test::ChainProject chain{env.tempPath()};
};

TEST_F(SplWindows, OneWindowOfEachKindPerProjectClosedWithTheProject)
{
    auto* project = new CAnalysisProject(QStringLiteral("Alone"));
    CDlgCompSplBySingleIP* single = CDlgCompSplBySingleIP::CreateInstance(project, nullptr);
    ASSERT_NE(single, nullptr);
    // A second request is refused with null and does not hand back the open window; FindInstance()
    // is the way to reach that one.
    EXPECT_EQ(CDlgCompSplBySingleIP::CreateInstance(project, nullptr), nullptr);
    EXPECT_EQ(CDlgCompSplBySingleIP::FindInstance(project), single);
    CDlgCompStAcSplBySingleIP* stac = CDlgCompStAcSplBySingleIP::CreateInstance(project, nullptr);
    ASSERT_NE(stac, nullptr);
    EXPECT_EQ(CDlgCompStAcSplBySingleIP::CreateInstance(project, nullptr), nullptr);

    // A QPointer turns null when its object is destroyed, so the checks after the delete show that
    // both windows went together with the project and were not merely hidden.
    QPointer<QDialog> a(single), b(stac);
    delete project;
    EXPECT_TRUE(a.isNull());
    EXPECT_TRUE(b.isNull());
    EXPECT_EQ(CDlgCompSplBySingleIP::FindInstance(project), nullptr);
    EXPECT_EQ(CDlgCompStAcSplBySingleIP::FindInstance(project), nullptr);
    // False reports that there was no window left to close.
    EXPECT_FALSE(CDlgCompSplBySingleIP::CloseForProject(project));
}

TEST_F(SplWindows, TheCabinLevelComesFromItsModelVolume)
{
    ASSERT_TRUE(chain.analytical);
    // The values are nested by RPM, then band, then source. One source at one band makes its level
    // and the overall level equal: 0.000884194 J in 3.08 m3 gives 110.09 dB.
    auto table = splcomp_test::Table({1000.0}, {1000.0}, {QStringLiteral("S1-F")}, {{{0.000884194}}});
    CDlgCompSplBySingleIP* w = OpenSingle(std::move(table), QStringLiteral("S3-"));
    ASSERT_NE(w, nullptr);
    EXPECT_DOUBLE_EQ(w->GetCavityVolume(), 3.08);
    EXPECT_EQ(Row(*w, 0), QStringList({"", "S1-F", "O.A.", "O.A.(Excluding Selected Data)"}));
    // The last column stays blank as long as no entry is selected, because there is nothing to
    // exclude from the sum.
    EXPECT_EQ(Row(*w, 1), QStringList({"1000", "110.09", "110.09", ""}));
    EXPECT_EQ(w->windowTitle(), ResString(CDlgCompSplBySingleIP::kCaption));
}

TEST_F(SplWindows, ATargetThatIsNoCavityHasNoLevels)
{
    ASSERT_TRUE(chain.analytical);
    CDlgCompSplBySingleIP* w = OpenSingle(splcomp_test::EnergyTable(), QStringLiteral("S1-F"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetCavityVolume(), 0.0);
    // Without a volume no energy can be turned into a level, so the three sources and the overall
    // column show dashes. The excluding column is blank instead, since nothing is selected.
    EXPECT_EQ(Row(*w, 1), QStringList({"500", "---", "---", "---", "---", ""}));
    EXPECT_EQ(Row(*w, 2), QStringList({"1000", "---", "---", "---", "---", ""}));
}

TEST_F(SplWindows, WithoutAnEnergyTableTheControlsAreDisabled)
{
    // A null table is accepted: the window still opens, but its list, table and axis switch cannot
    // be used.
    CDlgCompSplBySingleIP* w = OpenSingle(nullptr, QStringLiteral("S3"));
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->FixedList()->isEnabled());
    EXPECT_FALSE(w->Table()->isEnabled());
    EXPECT_FALSE(w->AxisRadio(1)->isEnabled());
}

TEST_F(SplWindows, TheHoverTextNamesTheLayerUnderTheMouse)
{
    CDlgCompSplBySingleIP* w = OpenSingle(splcomp_test::EnergyTable(), QStringLiteral("S3"));
    ASSERT_NE(w, nullptr);
    w->ModeRadio(1)->click();
    ASSERT_EQ(w->GetChartMode(), 1);
    // Percent shares at 1000 RPM: 25, 25, 50 at 500 Hz and 50, -, 50 at 1000 Hz;
    // halfway the layers' tops are 37.5, 50 and 100.
    struct Case {
        double x, y;
        int source;
        const char* text;
    };
    // The bands sit at x = 1 and x = 2, so x = 1.5 takes the mean of both shares: S1 (25 + 50) / 2
    // = 37.5, S2 adds (25 + 0) / 2 = 12.5 and C1 adds 50. A y of 40 therefore falls between 37.5
    // and 50, in S2. Points above 100 or outside the bands give -1 and clear the text.
    for (const Case c : {Case{1.5, 10.0, 0, "S1-F"}, Case{1.5, 40.0, 1, "S2-F"}, Case{1.5, 99.0, 2, "C1-"},
                         Case{1.5, 101.0, -1, ""}, Case{0.5, 10.0, -1, ""}, Case{2.5, 10.0, -1, ""}}) {
        EXPECT_EQ(w->HoverAt(c.x, c.y), c.source) << c.x << " " << c.y;
        EXPECT_EQ(w->HoverText()->text(), QString::fromLatin1(c.text));
    }
    // The layers are drawn in the seeded colours: the model's shells S1 and
    // S2 as structures, C1 (not in the model) as another kind.
    EXPECT_EQ(w->ShareColors(), SplComp::ShareColors({true, true, false}, false));
    // One graph per source; the share chart has none for the overall level.
    EXPECT_EQ(w->AreaChart()->graphCount(), 3);
}

TEST_F(SplWindows, CtrlCCopiesTheTableAndCtrlShiftCDoesNot)
{
    CDlgCompSplBySingleIP* w = OpenSingle(splcomp_test::EnergyTable(), QStringLiteral("S3"));
    ASSERT_NE(w, nullptr);
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The known text shows that the shifted key leaves the clipboard alone, so this key is pressed
    // before the plain Ctrl+C replaces it.
    clipboard->setText(QStringLiteral("before"));
    QTest::keyClick(w->Table(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(clipboard->text(), QStringLiteral("before"));
    QTest::keyClick(w->Table(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), w->TableText());
    EXPECT_TRUE(w->TableText().startsWith(QStringLiteral("\tS1-F\tS2-F\tC1-\tO.A.\t")));
    // The title line and the two band lines each end with a tab before the line break, so a tab
    // follows the last cell as well.
    EXPECT_EQ(w->TableText().count(QStringLiteral("\t\r\n")), 3);
}

TEST_F(SplWindows, AWholeColumnSelectsItsEntryAndTheAxisSwitchKeepsIt)
{
    CDlgCompSplBySingleIP* w = OpenSingle(splcomp_test::EnergyTable(), QStringLiteral("S3"));
    ASSERT_NE(w, nullptr);
    // A cell alone selects nothing; the header cell selects the whole column.
    ClickCell(*w, 1, 2);
    EXPECT_TRUE(w->GetCalc().Selection().empty());
    ClickCell(*w, 0, 2);
    // Column 2 is entry 1, because column 0 holds the labels and the entries count from zero.
    EXPECT_EQ(w->GetCalc().Selection(), std::vector<int>({1}));
    // A second click on the same title keeps the selection; it does not toggle it off.
    ClickCell(*w, 0, 2);
    EXPECT_EQ(w->GetCalc().Selection(), std::vector<int>({1}));
    // The sum without S2 is listed now: 1e-6 + 2e-6 J at 500 Hz.
    EXPECT_EQ(SplCell(*w, 1, 5), QString::number(CabinLevel(3e-6), 'f', 2));

    // The axes change places: the fixed list now offers the two frequencies, 500 and 1000 Hz, and
    // the rows run over the RPMs, so row 2 is 2000 RPM.
    w->AxisRadio(1)->click();
    EXPECT_EQ(w->FixedList()->count(), 2);
    EXPECT_EQ(w->FixedList()->itemText(1), QStringLiteral("1000"));
    EXPECT_EQ(SplCell(*w, 2, 0), QStringLiteral("2000"));
    EXPECT_EQ(w->GetCalc().Selection(), std::vector<int>({1}));
    // The table is refilled for the new axis, yet the column of entry 1 must be marked again, down
    // to the last row.
    const QList<QTableWidgetSelectionRange> ranges = w->Table()->selectedRanges();
    ASSERT_EQ(ranges.size(), 1);
    EXPECT_EQ(ranges.first().leftColumn(), 2);
    EXPECT_EQ(ranges.first().bottomRow(), 2);

    // Clearing empties the selection and with it the cells of the excluding column.
    w->ClearChoice();
    EXPECT_TRUE(w->GetCalc().Selection().empty());
    EXPECT_EQ(SplCell(*w, 1, 5), QString());
}

TEST_F(SplWindows, LevelLinesLeaveGapsAndGreyTheOtherSources)
{
    // Written before the window is created, so that the window finds the option set and offers the
    // third mode button.
    WriteOptionInt(CDlgCompSplBySingleIP::kOptLineChart, 1);
    CDlgCompSplBySingleIP* w = OpenSingle(splcomp_test::EnergyTable(), QStringLiteral("S3"));
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->ModeRadio(2)->isHidden());
    EXPECT_FALSE(w->ClearButton()->isEnabled());
    w->ModeRadio(2)->click();
    EXPECT_TRUE(w->ClearButton()->isEnabled());
    QCustomPlot* plot = w->LineChart();
    // Three sources, then the overall level as graph 3 and the level without the chosen entry as
    // graph 4. Graph 4 stays hidden until an entry is chosen.
    ASSERT_EQ(plot->graphCount(), 5);
    // S2 has no energy at 1000 Hz: a gap.
    EXPECT_TRUE(std::isnan(plot->graph(1)->data()->at(1)->value));
    // At 500 Hz the sources give 1e-6 + 1e-6 + 2e-6 = 4e-6 J, about 86.65 dB.
    EXPECT_NEAR(plot->graph(3)->data()->at(0)->value, CabinLevel(4e-6), 5e-4);
    EXPECT_FALSE(plot->graph(4)->visible());
    EXPECT_EQ(plot->graph(0)->pen().color(), QColor(0, 0, 255));

    // Choosing S1 keeps its blue and greys the other sources, while the overall line stays red.
    // The extra line then shows S2 + C1 = 3e-6 J at 500 Hz, about 85.40 dB.
    w->ChooseEntry(0);
    EXPECT_TRUE(plot->graph(4)->visible());
    EXPECT_EQ(plot->graph(1)->pen().color(), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(plot->graph(0)->pen().color(), QColor(0, 0, 255));
    EXPECT_EQ(plot->graph(3)->pen().color(), QColor(255, 0, 0));
    EXPECT_NEAR(plot->graph(4)->data()->at(0)->value, CabinLevel(3e-6), 5e-4);
    // The frequency axis runs over whole decades.
    EXPECT_DOUBLE_EQ(plot->xAxis->range().lower, 100.0);
    // The bands are 500 and 1000 Hz: the lower end goes down to 100, while 1000 is already a
    // decade and stays.
    EXPECT_DOUBLE_EQ(plot->xAxis->range().upper, 1000.0);
}

// ---------------------------------------------------------------- structure-borne / air-borne

TEST_F(SplWindows, StructureAndAcousticGroupsWithOneHighlightedEntry)
{
    ASSERT_TRUE(chain.analytical);
    // This table holds levels in dB and not energies, with HUGE_VAL where a source has no level.
    // The shells S1-F and S2-F count as structure and the cavity S3- as acoustic.
    auto table = splcomp_test::Table({1000.0}, {500.0, 1000.0}, {"S1-F", "S2-F", "S3-"},
                                     {{{60.0, 60.0, HUGE_VAL}, {70.0, HUGE_VAL, HUGE_VAL}}});
    CDlgCompStAcSplBySingleIP* w = CDlgCompStAcSplBySingleIP::CreateInstance(chain.analysis, nullptr);
    ASSERT_NE(w, nullptr);
    w->SetTargetSubsystem(QStringLiteral("S3-"));
    // The window gets a plain pointer and the test keeps ownership, unlike the energy table, which
    // OpenSingle() releases.
    w->SetSplTable(table.get());
    w->show();
    EXPECT_EQ(w->windowTitle(), ResString(CDlgCompStAcSplBySingleIP::kCaption));
    EXPECT_TRUE(w->ModeRadio(0)->isHidden());
    EXPECT_TRUE(w->HoverText()->isHidden());
    EXPECT_EQ(Row(*w, 0), QStringList({"", "Structure", "Acoustic", "O.A."}));
    // Levels add as energies: 60 dB and 60 dB give 10 log10(2e6) = 63.01. The acoustic group has
    // no level at all, so it shows dashes and the overall level equals the structure's.
    EXPECT_EQ(Row(*w, 1), QStringList({"500", "63.01", "---", "63.01"}));
    // Only S1-F has a level here, so the missing one of S2-F is left out of the sum and 70 dB
    // stays as it is.
    EXPECT_EQ(Row(*w, 2), QStringList({"1000", "70.00", "---", "70.00"}));
    QCustomPlot* plot = w->LineChart();
    ASSERT_EQ(plot->graphCount(), 3);
    EXPECT_EQ(plot->graph(0)->pen().color(), QColor(0, 0, 0x80)); // navy
    EXPECT_EQ(plot->graph(1)->pen().color(), QColor(0xFF, 0, 0xFF));

    w->ChooseEntry(2);
    // The second choice replaces the first, so a single entry is highlighted. Here the overall
    // line is an entry too and turns grey like the rest.
    w->ChooseEntry(0);
    EXPECT_EQ(w->GetCalc().GetSelectedEntry(), 0);
    EXPECT_EQ(plot->graph(0)->pen().color(), QColor(0, 0, 0x80));
    EXPECT_EQ(plot->graph(2)->pen().color(), QColor(0x80, 0x80, 0x80));
    // Entry 0 is marked in column 1, to the right of the label column.
    EXPECT_EQ(w->Table()->selectedRanges().first().leftColumn(), 1);
    w->ClearChoice();
    EXPECT_EQ(plot->graph(2)->pen().color(), QColor(0, 0x80, 0));
}

// ---------------------------------------------------------------- the demo project

TEST(SplWindowsDemo, TheDemoRpmAnalysisReachesBothWindowsWithLevels)
{
    testing_support::TestEnvironment env;
    const QString model = testing_support::TestDataPath("/models/small_car.xml");
    const QString path = demo::MakeDemoProjectFile(env.tempPath(), model);
    ASSERT_FALSE(path.isEmpty());
    // The plan is made from the same model as the project file, so its target and source names
    // match subsystems of the opened project.
    const demo::RunUpPlan plan = demo::PlanRunUp(model);
    ASSERT_FALSE(plan.target.isEmpty());
    CHookInstallations providers;
    InstallOpenProjectProviders(&providers);
    auto doc = std::make_unique<CVARNODoc>();
    ASSERT_TRUE(doc->OnOpenDocument(path));
    CVARNOProject* root = doc->GetProject();
    CAnalysisProject* rpm = nullptr;
    // The loop stops at the first RPM analysis; projects of other kinds fail the cast or the type
    // check.
    for (int i = 0; i < root->GetProjectCount() && !rpm; ++i) {
        auto* a = dynamic_cast<CAnalysisProject*>(root->GetProjectAt(i));
        if (a && a->GetProjectType() == CAnalysisProject::kRpmAnalysis)
            rpm = a;
    }
    ASSERT_NE(rpm, nullptr);
    CZuSubsystemTable sources;
    for (const QString& s : plan.sources)
        sources.Add(s);

    // 0x2414: the energy table of the target cavity by single source.
    CDlgCompSplBySingleIP* single = CDlgCompSplBySingleIP::CreateInstance(rpm, nullptr);
    ASSERT_NE(single, nullptr);
    single->SetTargetSubsystem(plan.target);
    single->SetEnergyTable(BuildSingleInputEnergyTable(*rpm, plan.target, sources));
    // Initialize() fills the window here without show(), so the checks below do not depend on it
    // being visible.
    single->Initialize();
    EXPECT_GT(single->GetCavityVolume(), 0.0);
    ASSERT_TRUE(single->GetCalc().HasData());
    EXPECT_EQ(single->GetCalc().SourceCount(), sources.GetCount());
    double level = 0.0;
    // The overall level follows the sources, so its entry index equals the number of sources;
    // index 0 is the first band.
    EXPECT_TRUE(single->GetCalc().LevelAt(sources.GetCount(), 0, level)) << "O.A. at the first band";

    // 0x2415: the levels by single source in the SPL folder.
    auto* table = dynamic_cast<CZuRpmMultiVecFunc*>(rpm->CalcSPLBySingleInput(plan.target, sources, 0));
    // The cast yields null both for a failed calculation and for a result of another type, so one
    // check covers the two.
    ASSERT_NE(table, nullptr);
    CDlgCompStAcSplBySingleIP* stac = CDlgCompStAcSplBySingleIP::CreateInstance(rpm, nullptr);
    ASSERT_NE(stac, nullptr);
    stac->SetTargetSubsystem(plan.target);
    stac->SetSplTable(table);
    stac->Initialize();
    ASSERT_TRUE(stac->GetCalc().HasData());
    // In this window entry 0 is the structure group, not a single source, so a level here means
    // that the grouping found structure-borne data.
    EXPECT_TRUE(stac->GetCalc().LevelAt(0, 0, level)) << "the structures' level";

    // Closing the project closes both.
    doc->OnCloseDocument();
    EXPECT_EQ(CDlgCompSplBySingleIP::FindInstance(rpm), nullptr);
    EXPECT_EQ(CDlgCompStAcSplBySingleIP::FindInstance(rpm), nullptr);
}

} // namespace
