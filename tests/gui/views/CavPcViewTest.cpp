// The cavity power-contribution window over the chain of the power-balance
// tests: one window per function, the three modes with the line chart only
// when option 6180 is on, the selection of contributors in mode 2, the
// hover text of the stacked chart, the grid's copy, the search by name, the
// series colours when a later display lists more rows, the closing when
// the function is deleted, and the ways out of the window: its Close button
// and Escape close it, Enter does not, Ctrl+C in the grid copies.
#include "core/views/CavPcFixture.h"
#include "gui/ui/DialogRunner.h"
#include "gui/ui/DlgSelectSubsystem.h"
#include "gui/views/DlgCavPcView.h"

#include "core/results/HSEAPowerContribution.h"
#include "platform/Resources.h"
#include "platform/ScopedHook.h"
#include "platform/Settings.h"

#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include "gui/ui/CustomPlot.h"

#include <cmath>
#include <functional>

namespace {

constexpr UINT kOptLine = CDlgCavPcView::kOptLineChart;

QString Cell(const CDlgCavPcView& view, int row, int col)
{
    const QTableWidgetItem* item = view.Grid()->item(row, col);
    return item ? item->text() : QStringLiteral("<none>");
}

class CavPcView : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(setup.Build()); }
    void TearDown() override
    {
        CDlgCavPcView::CloseForElement(setup.function);
    }
    // The window of the function, filled.
    CDlgCavPcView* Open()
    {
        CDlgCavPcView* view = CDlgCavPcView::CreateForElement(setup.function, nullptr);
        if (view) {
            view->SetTarget(QStringLiteral("S3"), setup.function);
            view->Initialize();
        }
        return view;
    }
    cavpc_test::ChainSetup setup;
};

TEST_F(CavPcView, OneWindowPerFunctionAndDeletingTheFunctionClosesIt)
{
    CDlgCavPcView* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(CDlgCavPcView::CreateForElement(setup.function, nullptr), nullptr);
    EXPECT_EQ(CDlgCavPcView::Find(setup.function), view);
    // The total SPL was made under the result data.
    ASSERT_NE(view->Calc()->GetTotalSpl(), nullptr);
    EXPECT_EQ(view->Calc()->GetTotalSpl()->GetOwner(), setup.data);

    setup.data->DeleteChild(setup.function, TRUE);
    EXPECT_EQ(CDlgCavPcView::Find(setup.function), nullptr);
    setup.function = nullptr;
    EXPECT_FALSE(CDlgCavPcView::CloseForElement(nullptr));
}

TEST_F(CavPcView, GridColumnsShowTheirWidestCell)
{
    CDlgCavPcView* view = Open();
    ASSERT_NE(view, nullptr);
    QTableWidget* grid = view->Grid();
    const QFontMetrics metrics(grid->font());
    for (int c = 0; c < grid->columnCount(); ++c)
        for (int r = 0; r < grid->rowCount(); ++r)
            EXPECT_GT(grid->columnWidth(c), metrics.horizontalAdvance(Cell(*view, r, c))) << r << " " << c;
}

TEST_F(CavPcView, WithOption6180OffTheLineChartIsNotOffered)
{
    CDlgCavPcView* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->ModeRadio(2)->isHidden());
    EXPECT_FALSE(view->ModeRadio(2)->isEnabled());
    EXPECT_TRUE(view->ResetButton()->isHidden());
    // Mode 0: the share of S2 is the whole SPL, in the grid under its name.
    EXPECT_EQ(view->GetMode(), 0);
    ASSERT_EQ(view->GetDisplay().rows, QStringList{"S2-F"});
    EXPECT_EQ(Cell(*view, 0, 0), QStringLiteral("Freq. [Hz]"));
    EXPECT_EQ(Cell(*view, 0, 1), QStringLiteral("S2-F"));
    EXPECT_EQ(Cell(*view, 2, 0), QStringLiteral("1000"));
    EXPECT_TRUE(Cell(*view, 2, 1).startsWith(QStringLiteral("110.09"))) << Cell(*view, 2, 1).toStdString();
    // A click that would select a contributor selects nothing.
    view->SelectContributor(0);
    EXPECT_TRUE(view->Selection().empty());
}

TEST_F(CavPcView, Mode2ShowsTheSplPerContributorAndTheOverallLevels)
{
    WriteOptionInt(kOptLine, 1);
    CDlgCavPcView* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->ModeRadio(2)->isHidden());
    EXPECT_FALSE(view->ResetButton()->isEnabled());
    view->ModeRadio(2)->click();
    ASSERT_EQ(view->GetMode(), 2);
    EXPECT_TRUE(view->ResetButton()->isEnabled());
    const CavPc::Display& d = view->GetDisplay();
    ASSERT_EQ(d.rows, (QStringList{"S2-F", "O.A.", "O.A.(Excluding Selected Data)"}));
    // 1/36 W from S2 at 1000 Hz: 110.093 dB, the cabin's SPL.
    EXPECT_NEAR(d.values[0][1], 110.093, 5e-4);
    EXPECT_NEAR(d.values[0][1], view->Calc()->GetTotalSpl()->GetValue(0, 1), 1e-6);
    EXPECT_TRUE(Cell(*view, 2, 1).startsWith(QStringLiteral("110.09")));
    EXPECT_TRUE(Cell(*view, 2, 2).startsWith(QStringLiteral("110.09")));
    // The second overall level is hidden before any selection.
    EXPECT_EQ(Cell(*view, 2, 3), QString());
    ASSERT_EQ(view->LineChart()->graphCount(), 3);
    EXPECT_FALSE(view->LineChart()->graph(2)->visible());
    EXPECT_EQ(view->LineChart()->graph(2)->pen().style(), Qt::DotLine);

    // Selecting S2 leaves nothing in the second overall level: "---".
    view->SelectContributor(0);
    EXPECT_EQ(view->Selection(), std::vector<int>{0});
    EXPECT_EQ(view->Rows().include[0], 0);
    EXPECT_EQ(view->Rows().state[2], 1);
    EXPECT_TRUE(view->LineChart()->graph(2)->visible());
    EXPECT_EQ(Cell(*view, 2, 3), QStringLiteral("---"));
    EXPECT_EQ(view->Grid()->currentColumn(), 1);
    // Selecting it again keeps it; only the reset clears the selection.
    view->SelectContributor(0);
    EXPECT_EQ(view->Selection(), std::vector<int>{0});
    view->ResetButton()->click();
    EXPECT_TRUE(view->Selection().empty());
    EXPECT_EQ(view->Rows().include[0], 1);
    EXPECT_EQ(view->Rows().state[2], 0);
    EXPECT_EQ(Cell(*view, 2, 3), QString());
}

TEST_F(CavPcView, ValueAxesSayTheLevelsAreUnweightedInTheBundleInUse)
{
    // The shares and the SPL per contributor come from the cavity's SPL
    // without weighting; the window has no weighting choice of its own.
    WriteOptionInt(kOptLine, 1);
    for (int language : {Language::English, Language::Japanese}) {
        ASSERT_TRUE(SetLanguage(language));
        CDlgCavPcView* view = Open();
        ASSERT_NE(view, nullptr);
        const QString lin =
            language == Language::Japanese ? QString::fromUtf8("SPL [dB] (リニア)") : QStringLiteral("SPL [dB] (Lin)");
        EXPECT_EQ(view->BarChart()->yAxis->label(), lin);
        view->ModeRadio(1)->click();
        EXPECT_EQ(view->BarChart()->yAxis->label(), QStringLiteral("SPL [%]")) << "rates carry no weighting";
        view->ModeRadio(2)->click();
        EXPECT_EQ(view->LineChart()->yAxis->label(), lin);
        CDlgCavPcView::CloseForElement(setup.function);
    }
    ASSERT_TRUE(SetLanguage(Language::English));
}

TEST_F(CavPcView, SeriesColoursFollowALaterDisplayWithMoreRows)
{
    WriteOptionInt(kOptLine, 1);
    // At 2000 RPM S1 also feeds the cabin a little (in every band).
    CHSEAPowerContribution* second = setup.function->GetContribution(1);
    ASSERT_NE(second, nullptr);
    for (int b = 0; b < 3; ++b)
        second->GetValuePtr(b, 0, CHSEAPowerContribution::kPower) = 1e-3;
    CDlgCavPcView* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->SeriesColors().size(), 1u + 2u) << "sized by the first display";
    view->ModeRadio(2)->click();
    view->EntryList()->setCurrentIndex(1);
    emit view->EntryList()->activated(1);
    ASSERT_EQ(view->GetDisplay().rows, (QStringList{"S1-F", "S2-F", "O.A.", "O.A.(Excluding Selected Data)"}));
    ASSERT_GE(view->SeriesColors().size(), 4u);
    ASSERT_EQ(view->LineChart()->graphCount(), 4);
    for (int j = 0; j < 3; ++j) {
        const COLORREF c = view->SeriesColors()[static_cast<std::size_t>(j)];
        ASSERT_NE(c, static_cast<COLORREF>(-1)) << j;
        const QColor pen = view->LineChart()->graph(j)->pen().color();
        EXPECT_EQ(static_cast<COLORREF>(pen.red() | (pen.green() << 8) | (pen.blue() << 16)), c) << j;
    }
    // S1's 1 mW at 1000 Hz is 10 log10(36e-3) = -14.437 dB below S2's 1/36 W.
    EXPECT_NEAR(view->GetDisplay().values[0][1], 110.0931 + 10.0 * std::log10(36e-3), 1e-3);
}

TEST_F(CavPcView, HoverNamesTheBarUnderTheMouseAndCopyWritesTheGrid)
{
    CDlgCavPcView* view = Open();
    ASSERT_NE(view, nullptr);
    const double total = view->GetDisplay().values[0][1];
    EXPECT_EQ(view->HoverAt(2.0, total / 2.0), 0);
    EXPECT_EQ(view->HoverText()->text(), QStringLiteral("S2-F"));
    EXPECT_EQ(view->HoverAt(2.0, total + 1.0), -1);
    EXPECT_EQ(view->HoverText()->text(), QString());
    EXPECT_EQ(view->HoverAt(0.2, 1.0), -1);

    const QString text = view->GridText();
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 5); // four rows and the end
    EXPECT_EQ(lines[0], QStringLiteral("Freq. [Hz]\tS2-F\t"));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("1000\t110.09")));
    EXPECT_TRUE(lines[4].isEmpty());
}

TEST_F(CavPcView, FindingAContributorByNameSelectsIt)
{
    WriteOptionInt(kOptLine, 1);
    CDlgCavPcView* view = Open();
    ASSERT_NE(view, nullptr);
    QStringList offered;
    const CScopedHook runner = InstallHook(SetDialogRunner, [&offered](QDialog& d) {
        auto& picker = dynamic_cast<CDlgSelectSubsystem&>(d);
        offered = picker.GetSubsystems();
        EXPECT_FALSE(picker.IsWaveTypeChoiceEnabled());
        picker.SelectSubsystem(QStringLiteral("S2-F"));
        picker.accept();
        return picker.result();
    });
    // In mode 0 the name's grid column is selected.
    view->FindButton()->click();
    EXPECT_EQ(offered, QStringList{"S2-F"});
    EXPECT_EQ(view->Grid()->currentColumn(), 1);
    EXPECT_TRUE(view->Selection().empty());
    // In mode 2 it becomes a selected contributor.
    view->ModeRadio(2)->click();
    view->FindButton()->click();
    EXPECT_EQ(offered, (QStringList{"S2-F", "O.A.", "O.A.(Excluding Selected Data)"}));
    EXPECT_EQ(view->Selection(), std::vector<int>{0});
}

// The window's Cancel is a Close button in the bundle's language; it and
// Escape end the window (it leaves the map), Enter keeps it open. Ctrl+C
// in the grid puts the grid on the clipboard.
TEST_F(CavPcView, CloseButtonAndEscapeEndTheWindowEnterKeepsItAndCtrlCCopiesTheGrid)
{
    const struct {
        const char* way;
        std::function<void(CDlgCavPcView*)> act;
    } ways[] = {
        {"Close button", [](CDlgCavPcView* v) { v->findChild<QPushButton*>(QStringLiteral("2"))->click(); }},
        {"Escape", [](CDlgCavPcView* v) { QTest::keyClick(v->EntryList(), Qt::Key_Escape); }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        CDlgCavPcView* view = Open();
        ASSERT_NE(view, nullptr);
        view->show();
        // The dialog's Cancel (IDCANCEL).
        auto* close = view->findChild<QPushButton*>(QStringLiteral("2"));
        ASSERT_NE(close, nullptr);
        EXPECT_TRUE(close->isVisible());
        EXPECT_EQ(close->text(), ResString(21729));
        EXPECT_FALSE(close->text().isEmpty());

        // Enter, wherever the focus is, is no OK: the window stays.
        for (QWidget* focus : {static_cast<QWidget*>(view->EntryList()), static_cast<QWidget*>(view->Grid())}) {
            focus->setFocus();
            QTest::keyClick(focus, Qt::Key_Return);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(CDlgCavPcView::Find(setup.function), view);
        EXPECT_TRUE(view->isVisible());

        QGuiApplication::clipboard()->clear();
        QTest::keyClick(view->Grid(), Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), view->GridText());
        EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("Freq. [Hz]\tS2-F\t\r\n")));

        w.act(view);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(CDlgCavPcView::Find(setup.function), nullptr);
    }
}

} // namespace
