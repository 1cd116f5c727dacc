// The result windows opened through their templates over small functions:
// tables equal the functions' cell texts, the select list picks the table,
// the graphs hold the curves with the axis rules, copy and paste, the
// settings bar, the frame record and the closing when the element goes.
#include "gui/views/HSEADataWindow.h"
#include "gui/views/ResultTableModel.h"
#include "gui/views/ResultViewTemplates.h"
#include "gui/views/SwAxisWindow.h"
#include "gui/views/TLXDataWindow.h"

#include "core/analysis/AnalysisProject.h"
#include "core/bands/FreqInfo.h"
#include "core/bands/OctaveManager.h"
#include "core/elements/OrderResultOwner.h"
#include "core/elements/ResultBandSetOwner.h"
#include "core/elements/ZuFunc.h"
#include "core/elements/ZuStdData.h"
#include "core/elements/ZuStringList.h"
#include "core/model/HSEAOptions.h"
#include "core/results/HSEAPowerContribution.h"
#include "core/results/MultiVectorFunction.h"
#include "core/results/ResultEnvironment.h"
#include "core/results/ZuOTFunc.h"
#include "core/results/ZuOTSelFuncs.h"
#include "core/results/ZuRpmFunc.h"
#include "core/results/ZuRpmSelFuncs.h"
#include "gui/ui/DialogRunner.h"
#include "platform/Messages.h"
#include "platform/Resources.h"
#include "platform/ScopedHook.h"
#include "support/TestSupport.h"
#include "gui/ui/ModelViews.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QTextStream>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include "gui/ui/CustomPlot.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Searches in list order and returns the first match or null. The pointer is borrowed: the list
// keeps the template.
CDocTemplate* FindTemplate(const std::vector<std::unique_ptr<CDocTemplate>>& list, const QString& name)
{
    for (const auto& t : list) {
        QString doc;
        t->GetDocString(doc, CDocTemplate::docName);
        if (doc == name)
            return t.get();
    }
    return nullptr;
}

// Reads the text in the language in use at the time of the call, so a message can be compared with
// its resource and not with a literal.
QString Res(UINT id)
{
    QString s;
    LoadResString(id, s);
    return s;
}

// A project-like context: a property list, six bands and display options.
struct Context {
    // The windows reach these members through pointers. The workspace is declared last and so is
    // destroyed first, while the properties, bands and options are still there.
    CZuStdDataList properties;
    COctaveManager bands;
    CHSEAOptions options;
    QMdiArea area;
    ResultViewContext Get()
    {
        // The templates pointer is not set here: these tests pick a template themselves and pass
        // the context to OpenView, without going through the routing.
        ResultViewContext c;
        c.area = &area;
        c.properties = &properties;
        c.bands = &bands;
        c.options = &options;
        return c;
    }
};

// Energies (kind 5) over 3 RPM x 4 bands with values below 0.005.
CZuRpmFunc* MakeEnergy(CMElement* owner)
{
    // Rows are RPM values and columns are bands. The smallest value is 0.0012345 at row 0, band 0,
    // the largest 0.0012345 * 3 + 0.0001 * 3 = 0.0040035 at row 2, band 3. Written with two
    // decimals each would read 0.00, so a curve built from such texts would be visibly wrong.
    const std::vector<double> freqs = {100.0, 125.0, 160.0, 200.0};
    const std::vector<double> rpms = {1000.0, 2000.0, 3000.0};
    CZuRpmFunc* f = CZuRpmFunc::CreateRpmFunc(QStringLiteral("Energy"), 5, owner, QStringLiteral("Cabin"), freqs, rpms);
    // Adding the function to its owner ties its life to the owner's: a test whose root goes out of
    // scope takes the function, and the window showing it, with it.
    owner->AddChild(f);
    for (int r = 0; r < 3; ++r)
        for (int b = 0; b < 4; ++b)
            f->DataValue(r, b) = 0.0012345 * (r + 1) + 0.0001 * b;
    return f;
}

QString CopyText(const std::function<void(QTextStream&)>& fn)
{
    // Runs a function's own copy routine into a string, which gives the text a window's clipboard
    // is compared with. QTextStream buffers its output, so the flush has to come before the string
    // is returned.
    QString text;
    QTextStream out(&text);
    fn(out);
    out.flush();
    return text;
}

// An open project that shows its data in dB.
struct InDb : IResultEnvironment {
    // Stands in for the open project's setting. It is separate from the display option in the
    // context, so a test that wants both headers and values in dB installs this and also calls
    // ShowInDb.
    BOOL GetShowDataInDB() const override { return TRUE; }
    int GetWeightingFilter() const override { return 0; }
    BOOL IsStructure(const QString&) const override { return FALSE; }
    BOOL IsAcoustic(const QString&) const override { return FALSE; }
};

// Fixture for windows opened directly through their templates. Elements are local to each test, so
// they are destroyed before the workspace, and their windows close while the context is still
// valid.
class ResultViews : public ::testing::Test {
protected:
    // The windows show dB in a workspace large enough for table and graph.
    void ShowInDb()
    {
        // Changes the context's display option and makes the workspace visible. Visibility and
        // size are needed where a test reads widths or pixels, because hidden widgets are not laid
        // out as on screen.
        m_ctx.options.SetShowDataInDB(TRUE);
        m_ctx.area.resize(1000, 600);
        m_ctx.area.show();
    }
    void SetUp() override
    {
        // Sets the options the comparisons rely on: four decimals match the literal 4 passed to
        // GetTableCellData, linear values keep the fixtures' numbers, and with plot-all off the
        // graph holds the chosen table alone.
        m_templates = CreateResultViewTemplates();
        m_ctx.options.SetDecimalPlaces(4);
        m_ctx.options.SetShowDataInDB(FALSE);
        m_ctx.options.SetPlotAllData(FALSE);
    }
    CResultViewTemplate* Template(const char* name)
    {
        // Null both for an unknown name and for a template of another class, since dynamic_cast
        // passes null through.
        return dynamic_cast<CResultViewTemplate*>(FindTemplate(m_templates, QString::fromLatin1(name)));
    }
    testing_support::TestEnvironment m_env;
    Context m_ctx;
    std::vector<std::unique_ptr<CDocTemplate>> m_templates;
};

} // namespace

TEST_F(ResultViews, TemplatesAreFoundByName)
{
    // The remaining tests use these names without checking the result, so a missing template shows
    // up here by name.
    for (const char* name : {"VrnDataView", "RMVView", "DataView", "SwAxisView"})
        EXPECT_NE(Template(name), nullptr) << name;
}

TEST_F(ResultViews, RpmFunctionWindowTableSelectGraphAndReopen)
{
    CMElement root(QStringLiteral("Root"), nullptr, 0);
    CZuRpmFunc* f = MakeEnergy(&root);
    QObject* frame = Template("VrnDataView")->OpenView(f, m_ctx.Get());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(f->GetThisFrameWnd(), frame) << "the element records its frame";
    // The cast is unchecked and relies on the template name: "VrnDataView" creates this window
    // class. A null from WindowOf stays null, so the assertion below still catches a failed
    // opening.
    auto* w = static_cast<CVRNDataWindow*>(CResultViewTemplate::WindowOf(frame));
    ASSERT_NE(w, nullptr);
    // Axis mode 0: one table per RPM, rows over the bands.
    ASSERT_EQ(w->SelectList()->topLevelItemCount(), 3);
    for (int k = 0; k < 3; ++k) {
        // Changing the current item stands for a user's choice in the list. The window has to pass
        // it on to the document, the table model and the graph, which are checked in turn.
        w->SelectList()->setCurrentItem(w->SelectList()->topLevelItem(k));
        EXPECT_EQ(w->Doc().GetCurrentTableIndex(), k);
        CResultTableModel* m = w->Model();
        // Row 0 and column 0 are the headers. They count in both the model and the function, so
        // the loop compares titles as well as values.
        ASSERT_EQ(m->rowCount(), f->GetTableRowCount(k));
        ASSERT_EQ(m->columnCount(), f->GetTableColCount(k));
        for (int r = 0; r < m->rowCount(); ++r)
            for (int c = 0; c < m->columnCount(); ++c)
                EXPECT_EQ(m->GridText(r, c), f->GetTableCellData(r, c, k, 4)) << r << " " << c;
        // The graph holds the table's values as numbers, not as 2-decimal texts.
        QCustomPlot* plot = w->Graph();
        // With one table shown there is a single curve, and its four points are the four bands
        // without the header row.
        ASSERT_EQ(plot->graphCount(), 1);
        ASSERT_EQ(plot->graph(0)->dataCount(), 4);
        EXPECT_DOUBLE_EQ(plot->graph(0)->data()->at(0)->key, 100.0);
        // The tolerance is far below the display precision: 0.0012345 read back from a
        // four-decimal cell would be 0.0012 and fail.
        EXPECT_NEAR(plot->graph(0)->data()->at(0)->value, 0.0012345 * (k + 1), 1e-12);
    }
    // Frequency axis over whole decades (100 .. 200 Hz -> 100 .. 1000),
    // energies on a log axis: 0.0012345 .. 0.0040035 -> 0.001 .. 0.01.
    QCustomPlot* plot = w->Graph();
    EXPECT_EQ(plot->xAxis->scaleType(), QCPAxis::stLogarithmic);
    EXPECT_NEAR(plot->xAxis->range().lower, 100.0, 1e-9);
    EXPECT_NEAR(plot->xAxis->range().upper, 1000.0, 1e-9);
    EXPECT_NEAR(plot->yAxis->range().lower, 0.001, 1e-12);
    EXPECT_NEAR(plot->yAxis->range().upper, 0.01, 1e-12);
    EXPECT_EQ(plot->xAxis->label(), QStringLiteral("Freq. [Hz]"));
    // Opening again activates the open window.
    EXPECT_EQ(Template("VrnDataView")->OpenView(f, m_ctx.Get()), frame);
    EXPECT_EQ(m_ctx.area.subWindowList().size(), 1);
    // Closing clears the record.
    static_cast<QMdiSubWindow*>(frame)->close();
    // close() leaves the frame to a DeferredDelete event. Sending it here deletes the frame, so
    // the check sees the record after the frame is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(f->GetThisFrameWnd(), nullptr);
}

TEST_F(ResultViews, ALinearValueAxisShowsTheHighestAndLowestPointsWhole)
{
    // An SPL (kind 54, a linear dB axis) over the bands 100 .. 160 Hz at
    // one RPM: 56.42, 57.93 and 61.03 dB.
    CMElement root(QStringLiteral("Root"), nullptr, 0);
    // One RPM value gives a single table, so the window shows the wanted curve without a choice in
    // the list.
    CZuRpmFunc* f = CZuRpmFunc::CreateRpmFunc(QStringLiteral("SPL"), 54, &root, QStringLiteral("Cabin-"),
                                              {100.0, 125.0, 160.0}, {1000.0});
    root.AddChild(f);
    const double levels[] = {56.42, 57.93, 61.03};
    for (int b = 0; b < 3; ++b)
        f->DataValue(0, b) = levels[b];
    auto* w = static_cast<CVRNDataWindow*>(CResultViewTemplate::WindowOf(Template("VrnDataView")->OpenView(f, m_ctx.Get())));
    ASSERT_NE(w, nullptr);
    QCustomPlot* plot = w->Graph();
    ASSERT_EQ(plot->graphCount(), 1);
    ASSERT_EQ(plot->graph(0)->dataCount(), 3);
    EXPECT_EQ(plot->yAxis->scaleType(), QCPAxis::stLinear);
    // A twentieth of the span 4.61 dB beyond each end.
    EXPECT_NEAR(plot->yAxis->range().lower, 56.1895, 1e-9);
    // The margin is 4.61 / 20 = 0.2305, so the axis runs from 56.42 - 0.2305 = 56.1895 to 61.03 +
    // 0.2305 = 61.2605. Without it the lowest and highest points would lie on the frame and be cut
    // in half.
    EXPECT_NEAR(plot->yAxis->range().upper, 61.2605, 1e-9);
    // The frequency axis keeps its whole decade.
    EXPECT_NEAR(plot->xAxis->range().lower, 100.0, 1e-9);
    EXPECT_NEAR(plot->xAxis->range().upper, 1000.0, 1e-9);
}

TEST_F(ResultViews, ACurveOfOneValidPointIsDrawnAsAMarker)
{
    // In dB the bands without energy have no value ("----"): the curve of
    // the first RPM keeps its 100 Hz point alone, which no line can draw.
    InDb dbDisplay;
    // The hook restores the previous environment at the end of the test. It is declared after
    // dbDisplay and so is destroyed before it, which keeps the installed pointer valid for as long
    // as it is in use.
    const CScopedHook inDb = InstallHook(SetResultEnvironment, &dbDisplay);
    ShowInDb();
    // The pixel test below needs a graph with its real size, which it has once the workspace is on
    // screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_ctx.area));
    CMElement root(QStringLiteral("Root"), nullptr, 0);
    CZuRpmFunc* f = CZuRpmFunc::CreateRpmFunc(QStringLiteral("Energy"), 5, &root, QStringLiteral("Cabin"),
                                              {100.0, 125.0, 160.0}, {1000.0, 2000.0});
    root.AddChild(f);
    // Only the 100 Hz value of the first RPM is set. The other two bands stay without energy, and
    // a logarithm has no value for them, so one of three points remains.
    f->DataValue(0, 0) = 0.002;
    for (int b = 0; b < 3; ++b)
        f->DataValue(1, b) = 0.001 * (b + 1);
    auto* w = static_cast<CVRNDataWindow*>(CResultViewTemplate::WindowOf(Template("VrnDataView")->OpenView(f, m_ctx.Get())));
    ASSERT_NE(w, nullptr);
    // Lets the pending layout of the new window finish before the graph is measured and drawn.
    QCoreApplication::processEvents();
    w->SelectList()->setCurrentItem(w->SelectList()->topLevelItem(0));
    QCustomPlot* plot = w->Graph();
    ASSERT_EQ(plot->graphCount(), 1);
    QCPGraph* graph = plot->graph(0);
    ASSERT_EQ(graph->dataCount(), 1);
    EXPECT_DOUBLE_EQ(graph->data()->at(0)->key, 100.0);
    // The point's pixel carries the curve's colour.
    plot->replot(QCustomPlot::rpImmediateRefresh);
    // The pixmap is taken at the plot's own size, so coordToPixel gives positions that hold in the
    // image as well.
    const QImage image = plot->toPixmap().toImage();
    const QPointF at(plot->xAxis->coordToPixel(100.0), plot->yAxis->coordToPixel(graph->data()->at(0)->value));
    // Guards the pixel read: a position outside the image would give an invalid colour and a
    // misleading failure.
    ASSERT_TRUE(QRectF(image.rect()).contains(at));
    // Comparing the names reduces both colours to their red, green and blue parts.
    EXPECT_EQ(image.pixelColor(at.toPoint()).name(), graph->pen().color().name());
    // A curve of several points stays a line without markers.
    w->SelectList()->setCurrentItem(w->SelectList()->topLevelItem(1));
    // The same graph pane now shows the full second RPM, so the marker used for the single point
    // must not carry over to a curve of three.
    ASSERT_EQ(plot->graph(0)->dataCount(), 3);
    EXPECT_EQ(plot->graph(0)->scatterStyle().shape(), QCPScatterStyle::ssNone);
    EXPECT_EQ(plot->graph(0)->lineStyle(), QCPGraph::lsLine);
}

TEST_F(ResultViews, CopyEqualsTheFunctionsTextAndHeaderPasteIsRefused)
{
    CMElement root(QStringLiteral("Root"), nullptr, 0);
    CZuRpmFunc* f = MakeEnergy(&root);
    auto* w = static_cast<CVRNDataWindow*>(CResultViewTemplate::WindowOf(Template("VrnDataView")->OpenView(f, m_ctx.Get())));
    ASSERT_NE(w, nullptr);
    QTableView* table = w->Table();
    // The current cell is set first because that call changes the selection too. The explicit
    // selection of rows 1 to 3 in column 1 then replaces it.
    table->setCurrentIndex(w->Model()->index(1, 1));
    table->selectionModel()->select(QItemSelection(w->Model()->index(1, 1), w->Model()->index(3, 1)),
                                    QItemSelectionModel::ClearAndSelect);
    // x is the column and y the row, and both corners belong to the rectangle: (1,1) to (1,3) is
    // one column of three rows.
    const QRect rect(QPoint(1, 1), QPoint(1, 3));
    EXPECT_EQ(w->SelectionRect(), rect);
    // The clipboard must equal what the function itself writes for table 0 and the same rectangle,
    // with and without title lines.
    for (bool headers : {true, false}) {
        w->OnEditCopy(headers);
        EXPECT_EQ(QGuiApplication::clipboard()->text(),
                  CopyText([&](QTextStream& out) { f->CopyToClipboard(out, headers, 0, &rect); }))
            << headers;
    }
    // A header cell as the paste target.
    m_env.ui().Clear();
    QGuiApplication::clipboard()->setText(QStringLiteral("1\r\n"));
    // Row 0 is the header row, so the valid text on the clipboard has no value cell to go to. The
    // expected result is one message and unchanged data.
    table->setCurrentIndex(w->Model()->index(0, 1));
    w->OnEditPaste();
    ASSERT_EQ(m_env.ui().Messages().size(), 1U);
    EXPECT_EQ(m_env.ui().Messages()[0], Res(6111));
    // Exact comparison is fine: the stored value is 0.0012345 * 1 + 0.0001 * 0, and an accepted
    // paste would have made it 1.
    EXPECT_EQ(f->DataValue(0, 0), 0.0012345) << "nothing pasted";
    // No text on the clipboard.
    m_env.ui().Clear();
    QGuiApplication::clipboard()->clear();
    // Back on a value cell, so the empty clipboard is the one reason left for a refusal, with its
    // own message.
    table->setCurrentIndex(w->Model()->index(1, 1));
    w->OnEditPaste();
    ASSERT_EQ(m_env.ui().Messages().size(), 1U);
    EXPECT_EQ(m_env.ui().Messages()[0], Res(6018));
}

TEST_F(ResultViews, SettingsBarOverallRangeAndOptionsMessage)
{
    CMElement root(QStringLiteral("Root"), nullptr, 0);
    CZuRpmFunc* f = MakeEnergy(&root);
    auto* w = static_cast<CVRNDataWindow*>(CResultViewTemplate::WindowOf(Template("VrnDataView")->OpenView(f, m_ctx.Get())));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(m_ctx.properties.GetCount(), 0) << "opening creates no setting";
    // Defaults of a window with no stored settings: frequency axis, averaging width 500 and no
    // choice of range, which becomes available with the RPM axis.
    EXPECT_TRUE(w->AxisRadio(0)->isChecked());
    EXPECT_EQ(w->AverageEdit()->text(), QStringLiteral("500"));
    EXPECT_FALSE(w->RangeRadio(0)->isEnabled());
    // RPM axis: one table per band, the graph over RPM.
    w->AxisRadio(1)->click();
    // click() runs the same signals as a user's click, so the choice is stored under property 356
    // and the window is rebuilt in the same call.
    EXPECT_EQ(m_ctx.properties.GetLong(356), 1);
    // The tables now run the other way: three tables over bands become four tables over RPM, one
    // for each band.
    EXPECT_EQ(w->SelectList()->topLevelItemCount(), 4);
    EXPECT_EQ(w->Graph()->xAxis->label(), QStringLiteral("RPM"));
    EXPECT_EQ(w->Graph()->xAxis->scaleType(), QCPAxis::stLinear);
    EXPECT_TRUE(w->RangeRadio(1)->isEnabled());
    // The band lists bound the overall range, so they stay disabled while the window shows single
    // bands.
    EXPECT_FALSE(w->BandList(0)->isEnabled());
    // Overall range: select pane hidden, band lists on, dB on for the project.
    w->RangeRadio(1)->click();
    // The range choice is kept under property 357. It also switches the display option to dB,
    // which the next step reverses from outside.
    EXPECT_EQ(m_ctx.properties.GetLong(357), 1);
    EXPECT_FALSE(w->IsSelectPaneShown());
    EXPECT_TRUE(w->BandList(0)->isEnabled());
    EXPECT_TRUE(m_ctx.options.GetShowDataInDB());
    // The options sheet switched dB off: the bar shows per band, 357 stays.
    m_ctx.options.SetShowDataInDB(FALSE);
    // SendMessage returns after the window has handled the message, so the bar can be read at
    // once. The result 1 is the window's answer to this message.
    EXPECT_EQ(SendMessage(w, kMsgRefreshDataBar, 0, 0), 1);
    EXPECT_TRUE(w->RangeRadio(0)->isChecked());
    // What the bar shows and what is stored differ on purpose here: per band is displayed because
    // dB is off, while the stored range is left alone.
    EXPECT_EQ(m_ctx.properties.GetLong(357), 1);
    EXPECT_TRUE(w->IsSelectPaneShown());
    // The moving-average check stores 358 and the width.
    w->AverageEdit()->setText(QStringLiteral("250"));
    // The width is typed before the check box is clicked, so one click has to store both the
    // switch (358) and the width (359).
    w->AverageCheck()->click();
    EXPECT_EQ(m_ctx.properties.GetLong(358), 1);
    EXPECT_EQ(m_ctx.properties.GetLong(359), 250);
    EXPECT_TRUE(w->AverageEdit()->isEnabled());
}

// The moving-average width of an analysis's RPM function (three rows, 50 RPM
// apart): a half width of trunc(width / 50) rows leaves a row with a full
// window up to 1 row, so the field takes 0 to 99 RPM. A width beyond, or
// below 0, is refused with that range, by the check and by the field, and
// the width held stays.
TEST_F(ResultViews, TheMovingAverageWidthTakesTheWidthsThatLeaveARowWithAFullWindow)
{
    CAnalysisProject project(QStringLiteral("A"));
    // The averaging limits follow from this step and the number of RPM rows, which is why the
    // function hangs under a project here and not under a plain root.
    project.GetRPMOptions().SetRpmStep(50.0f);
    CZuRpmFunc* f = MakeEnergy(&project);
    auto* w = static_cast<CVRNDataWindow*>(CResultViewTemplate::WindowOf(Template("VrnDataView")->OpenView(f, m_ctx.Get())));
    ASSERT_NE(w, nullptr);
    w->AxisRadio(1)->click();
    // The largest width allowed: 99 / 50 = 1.98 is cut to a half width of 1, and a window of 2 * 1
    // + 1 = 3 rows fits the three rows once.
    w->AverageEdit()->setText(QStringLiteral("99"));
    w->AverageCheck()->click();
    EXPECT_EQ(m_ctx.properties.GetLong(358), 1);
    EXPECT_EQ(m_ctx.properties.GetLong(359), 99);
    EXPECT_EQ(w->Doc().GetAverageHalfWidth(), 1);
    // One step beyond the limit (100 / 50 = 2 would need five rows), a negative width, and the
    // largest 32-bit integer, which would overflow in careless arithmetic.
    for (const char* typed : {"100", "-1", "2147483647"}) {
        SCOPED_TRACE(typed);
        m_env.ui().Clear();
        w->AverageEdit()->setText(QString::fromLatin1(typed));
        // setText does not send editingFinished, so the signal a user's Enter or focus change
        // would cause is emitted by hand.
        emit w->AverageEdit()->editingFinished();
        ASSERT_EQ(m_env.ui().Messages().size(), 1U);
        // The message has to name the upper bound, so the user learns which widths are accepted.
        EXPECT_TRUE(m_env.ui().Messages()[0].contains(QStringLiteral("99"))) << m_env.ui().Messages()[0].toStdString();
        EXPECT_EQ(m_ctx.properties.GetLong(359), 99) << "the width held stays";
        // A refused entry leaves the stored width and also the half width the document works with.
        EXPECT_EQ(w->Doc().GetAverageHalfWidth(), 1);
    }
}

TEST_F(ResultViews, MultiVectorGraphIsSizedByTheTableShown)
{
    CAnalysisProject project(QStringLiteral("A"));
    auto* sel = new CZuRpmMultiVecFunc(QStringLiteral("SPL by input"), &project, 92);
    project.AddChild(sel);
    sel->SetSubsystemName(QStringLiteral("Cabin"));
    // Two RPM entries of three bands by two columns. The value 50 + 10 e + b + 0.5 s differs for
    // each combination, so a mixed-up entry, band or column shows as a wrong number.
    for (int e = 0; e < 2; ++e) {
        auto* columns = new CZuSubsystemTable;
        columns->Add(QStringLiteral("S1"));
        columns->Add(QStringLiteral("S2"));
        auto* v = new CMultiVectorFunction(QStringLiteral("V"), columns, 3, nullptr, 92);
        const double freqs[] = {100.0, 125.0, 160.0};
        for (int b = 0; b < 3; ++b) {
            v->DataIndex(b) = freqs[b];
            for (int s = 0; s < 2; ++s)
                v->DataValue(b, s) = 50.0 + 10 * e + b + 0.5 * s;
        }
        sel->AddRpmData(1000.0 * (e + 1), v);
    }
    QObject* frame = Template("RMVView")->OpenView(sel, m_ctx.Get());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(sel->GetThisFrameWnd(), frame);
    auto* w = static_cast<CRMVDataWindow*>(CResultViewTemplate::WindowOf(frame));
    // Axis mode 0: the select list offers the RPM values, the table runs over bands.
    ASSERT_EQ(w->SelectList()->topLevelItemCount(), 2);
    // Chooses the second entry, since the first one would also be right if the choice were
    // ignored.
    w->SelectList()->setCurrentItem(w->SelectList()->topLevelItem(1));
    EXPECT_EQ(w->Doc().GetCurrentTableIndex(), 1);
    for (int r = 0; r < w->Model()->rowCount(); ++r)
        for (int c = 0; c < w->Model()->columnCount(); ++c)
            EXPECT_EQ(w->Model()->GridText(r, c), sel->GetTableCellData(r, c, 1, 4));
    QCustomPlot* plot = w->Graph();
    // Column 0 holds the index and row 0 the titles, so a table has one curve less than columns
    // and one point less than rows.
    ASSERT_EQ(plot->graphCount(), sel->GetTableColCount(1) - 1);
    ASSERT_EQ(plot->graph(1)->dataCount(), sel->GetTableRowCount(1) - 1);
    // Second entry, third band, second column: 50 + 10 + 2 + 0.5 = 62.5.
    EXPECT_DOUBLE_EQ(plot->graph(1)->data()->at(2)->value, 50.0 + 10 + 2 + 0.5);
    // A click on a curve selects its column; a click on a cell marks its curve.
    w->UpdateAllViews(CResultWindow::kGraphPane, 1);
    // Curves count from 0 and table columns from 1, because column 0 is the index: curve 1 is
    // column 2.
    EXPECT_EQ(w->Table()->currentIndex().column(), 2);
    w->UpdateAllViews(CResultWindow::kTablePane, 0);
    EXPECT_EQ(w->HighlightedSubset(), 0);
}

TEST_F(ResultViews, MultiVectorWindowStaysOnItsTableAfterBarPasteAndOptions)
{
    // Four RPM entries over two bands: RPM 3000 (entry 2) is shown.
    CAnalysisProject project(QStringLiteral("A"));
    auto* sel = new CZuRpmMultiVecFunc(QStringLiteral("SPL by input"), &project, 92);
    project.AddChild(sel);
    sel->SetSubsystemName(QStringLiteral("Cabin"));
    // Entry e starts at 10 * (e + 1), so the first value tells which entry is shown: 30 for entry
    // 2, 10 if the window fell back to the first.
    for (int e = 0; e < 4; ++e) {
        auto* columns = new CZuSubsystemTable;
        columns->Add(QStringLiteral("S1"));
        columns->Add(QStringLiteral("S2"));
        auto* v = new CMultiVectorFunction(QStringLiteral("V"), columns, 2, nullptr, 92);
        for (int b = 0; b < 2; ++b) {
            v->DataIndex(b) = b == 0 ? 100.0 : 125.0;
            for (int s = 0; s < 2; ++s)
                v->DataValue(b, s) = 10.0 * (e + 1) + b + 0.5 * s;
        }
        sel->AddRpmData(1000.0 * (e + 1), v);
    }
    int sheets = 0;
    // Replaces the options sheet with a counter that reports acceptance, so the command can run
    // without a modal dialog.
    const CScopedHook optionsSheet = InstallHook(&CResultWindow::SetOptionsSheetRunner, [&](QWidget*) {
        ++sheets;
        return true;
    });
    auto* w = static_cast<CRMVDataWindow*>(CResultViewTemplate::WindowOf(Template("RMVView")->OpenView(sel, m_ctx.Get())));
    ASSERT_NE(w, nullptr);
    w->SelectList()->setCurrentItem(w->SelectList()->topLevelItem(2));
    ASSERT_EQ(w->Doc().GetCurrentTableIndex(), 2);
    // Checks list, document, table and graph together, as each could fall back to the first entry
    // on its own. The lambda returns nothing, which ASSERT needs; a failed ASSERT leaves the
    // lambda and not the test.
    auto expectEntry = [&](int entry, const char* after) {
        EXPECT_EQ(w->Doc().GetCurrentTableIndex(), entry) << after;
        ASSERT_NE(w->SelectList()->currentItem(), nullptr) << after;
        // The list's current item is checked apart from the document's index: a rebuilt list could
        // lose its choice while the document keeps the table.
        EXPECT_EQ(w->SelectList()->indexOfTopLevelItem(w->SelectList()->currentItem()), entry) << after;
        // The value of S1 at 100 Hz in the table and the graph: 10 x (entry + 1).
        EXPECT_EQ(w->Model()->GridText(1, 1), QString::number(10.0 * (entry + 1), 'f', 4)) << after;
        ASSERT_GE(w->Graph()->graphCount(), 1) << after;
        EXPECT_DOUBLE_EQ(w->Graph()->graph(0)->data()->at(0)->value, 10.0 * (entry + 1)) << after;
    };
    expectEntry(2, "the choice");
    // A bar change: a new averaging width (the average stays off): on four
    // RPM entries 50 apart, up to 99 RPM leaves a row with a full window.
    w->AverageEdit()->setText(QStringLiteral("90"));
    // The signal is emitted by hand, since setText alone does not report a finished edit.
    emit w->AverageEdit()->editingFinished();
    EXPECT_EQ(m_ctx.properties.GetLong(359), 90);
    expectEntry(2, "a bar change");
    // A paste into the table shown (the function takes no values; the
    // window is updated all the same).
    w->Table()->setCurrentIndex(w->Model()->index(2, 2));
    QGuiApplication::clipboard()->setText(QStringLiteral("77\n"));
    // Goes through the window's command handling, as a menu or shortcut would, and not directly to
    // the paste method.
    ASSERT_TRUE(w->ExecuteCommand(57637));
    expectEntry(2, "a paste");
    // The options sheet (Tools > Options reaches the active window's 1184).
    ASSERT_TRUE(w->ExecuteCommand(1184));
    // Proves that the replacement sheet ran once, so the check that follows really covers the
    // update after the options.
    EXPECT_EQ(sheets, 1);
    expectEntry(2, "the options");
    // Over bands there are two tables: entry 3 gives way to the first.
    w->SelectList()->setCurrentItem(w->SelectList()->topLevelItem(3));
    ASSERT_EQ(w->Doc().GetCurrentTableIndex(), 3);
    w->AxisRadio(1)->click();
    // Index 3 does not exist among two band tables, so keeping it would point past the end. The
    // first table is the fallback.
    EXPECT_EQ(w->Doc().GetCurrentTableIndex(), 0);
    EXPECT_EQ(w->SelectList()->topLevelItemCount(), 2);
    // One header row and the four RPM rows.
    EXPECT_EQ(w->Model()->rowCount(), 5) << "a band's table runs over the four RPM values";
}

TEST_F(ResultViews, ColumnsShowTheirHeaderAndWidestCellAndADividerDoubleClickFitsThem)
{
    CAnalysisProject project(QStringLiteral("A"));
    auto* sel = new CZuRpmMultiVecFunc(QStringLiteral("SPL by input"), &project, 92);
    project.AddChild(sel);
    sel->SetSubsystemName(QStringLiteral("Cabin"));
    // 40 bands, more than the table shows at once: the widest cells sit in
    // rows off screen.
    const int bands = 40;
    for (int e = 0; e < 2; ++e) {
        auto* columns = new CZuSubsystemTable;
        for (const char* name : {"Flow in from Dash Panel", "S2", "S3", "S4"})
            columns->Add(QString::fromLatin1(name));
        auto* v = new CMultiVectorFunction(QStringLiteral("V"), columns, bands, nullptr, 92);
        for (int b = 0; b < bands; ++b) {
            // Ten bands to a decade starting at 20 Hz: band 10 is 200 Hz and band 20 is 2000 Hz.
            v->DataIndex(b) = 20.0 * std::pow(10.0, b / 10.0);
            v->DataValue(b, 0) = 50.0 + b;
            v->DataValue(b, 1) = b == 17 ? -98765.4321 : 1.0;    // widest: a negative mid-table
            v->DataValue(b, 2) = b == 33 ? 123456789.25 : 0.0; // widest: a large one near the end
            v->DataValue(b, 3) = 1.0;                          // narrower than the least width
        }
        sel->AddRpmData(1000.0 * (e + 1), v);
    }
    // Sets the least column width by option, small enough for the long name to exceed it.
    m_ctx.options.SetTableCellWidth(10);
    auto* w = static_cast<CRMVDataWindow*>(CResultViewTemplate::WindowOf(Template("RMVView")->OpenView(sel, m_ctx.Get())));
    ASSERT_NE(w, nullptr);
    w->resize(900, 400);
    QTableView* table = w->Table();
    QHeaderView* header = table->horizontalHeader();
    // Header and cells can have different fonts, so each text is measured with the font it is
    // drawn in.
    const QFontMetrics headerMetrics(header->font());
    const QFontMetrics cellMetrics(table->font());
    CResultTableModel* m = w->Model();
    auto headerWidth = [&](int c) { return headerMetrics.horizontalAdvance(m->GridText(0, c)); };
    // Measures each value row, on screen or not. A width taken from the visible rows would miss
    // the long texts in rows 18 and 34.
    auto widestCell = [&](int c) {
        int widest = 0;
        for (int r = 1; r < m->rowCount(); ++r)
            widest = std::max(widest, cellMetrics.horizontalAdvance(m->GridText(r, c)));
        return widest;
    };
    ASSERT_EQ(m->columnCount(), 5);
    // Sure of what is measured: the long texts are there.
    ASSERT_EQ(m->GridText(18, 2), QStringLiteral("-98765.4321"));
    ASSERT_EQ(m->GridText(34, 3), QStringLiteral("123456789.2500"));
    const int least = w->CellWidthPixels();
    for (int c = 1; c < 5; ++c) {
        EXPECT_GE(table->columnWidth(c), headerWidth(c)) << c;
        // Strictly greater for cells: a column exactly as wide as its text has no room for margins
        // and grid line.
        EXPECT_GT(table->columnWidth(c), widestCell(c)) << c;
        EXPECT_GE(table->columnWidth(c), least) << c;
    }
    // Makes sure the header case is a real one: if the name fitted the least width, the check on
    // column 1 would prove nothing.
    EXPECT_GT(headerWidth(1), least) << "the long name is wider than the least width";
    EXPECT_EQ(table->columnWidth(4), least) << "a narrow column keeps the option's width";
    // A larger option widens every column.
    m_ctx.options.SetTableCellWidth(30);
    // The window reads the changed option when it is updated, not when the option is set.
    w->InitialUpdate();
    for (int c = 1; c < 5; ++c)
        EXPECT_GE(table->columnWidth(c), w->CellWidthPixels()) << c;
    // Narrowed by hand, a column is fitted again by a double-click on its divider.
    for (int c : {1, 2, 3}) {
        table->setColumnWidth(c, 5);
        // QHeaderView sends this signal when a divider is double-clicked. Emitting it directly
        // avoids having to aim a mouse event at a divider.
        emit header->sectionHandleDoubleClicked(c);
        EXPECT_GE(table->columnWidth(c), headerWidth(c)) << c;
        EXPECT_GT(table->columnWidth(c), widestCell(c)) << c;
    }
}

TEST_F(ResultViews, EveryCellOfATextTableIsDrawnWhole)
{
    // A power-contribution table: name columns whose totals ("<<Inflow>>",
    // "<<Outflow>>") are wider than their headers, beside numbers. A cell's
    // text is drawn inside the column less the grid line and the item's
    // text margins; it is elided when it does not fit there.
    CZuSubsystemTable names;
    names.Add(QStringLiteral("Dash Panel-F"));
    names.Add(QStringLiteral("Side Frame -L-F"));
    names.Add(QStringLiteral("Cabin-"));
    CMElement root(QStringLiteral("Root"), nullptr, 0);
    auto* pc = new CHSEAPowerContribution(QStringLiteral("Cabin-"), &names, 1, &root);
    root.AddChild(pc);
    pc->DataIndex(0) = 100.0;
    // Both powers are written before Recompute, which derives the remaining columns and totals
    // from them.
    pc->GetValuePtr(0, 0, CHSEAPowerContribution::kPower) = 9.79e-6;
    pc->GetValuePtr(0, 1, CHSEAPowerContribution::kPower) = -2.5e-7;
    pc->Recompute(-1);
    // At a least width of 1 the column width has to come from the texts. At 10 the option and the
    // texts both play a part, and the result must still fit.
    for (int cellWidth : {1, 10}) {
        m_ctx.options.SetTableCellWidth(cellWidth);
        auto* w = static_cast<CHSEADataWindow*>(
            CResultViewTemplate::WindowOf(Template("DataView")->OpenView(pc, m_ctx.Get())));
        ASSERT_NE(w, nullptr);
        w->InitialUpdate();
        QTableView* table = w->Table();
        CResultTableModel* m = w->Model();
        ASSERT_EQ(m->GridText(m->rowCount() - 1, 4), QStringLiteral("<<Outflow>>")) << "sure of what is measured";
        const QFontMetrics metrics(table->font());
        // Qt item views keep the focus frame margin plus one pixel free on each side of a cell's
        // text, so the margin counts twice below.
        const int textMargin = table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
        const int grid = table->showGrid() ? 1 : 0;
        for (int c = 1; c < m->columnCount(); ++c) {
            // Space left for the text. With a column of 100 pixels, a grid line of 1 and a margin
            // of 3 it is 100 - 1 - 6 = 93 pixels.
            const int room = table->columnWidth(c) - grid - 2 * textMargin;
            for (int r = 1; r < m->rowCount(); ++r)
                EXPECT_GE(room, metrics.horizontalAdvance(m->GridText(r, c)))
                    << "cell width " << cellWidth << ", cell " << r << "," << c << " \"" << m->GridText(r, c).toStdString() << "\"";
        }
        // The next round needs a new window: with this one open, OpenView would bring it forward.
        // The deletion is delivered at once for the same reason.
        static_cast<QMdiSubWindow*>(w->parentWidget())->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ResultViews, TheFirstValueColumnIsInViewAtFirstOpening)
{
    // In dB the energy header "Energy [dB (ref=1J)]" makes the value column
    // wider than the table pane's own 150 px. The header follows the open
    // project's option, which the result environment gives.
    InDb dbDisplay;
    // Declared after dbDisplay so that the hook is undone before the object it points to goes.
    const CScopedHook inDb = InstallHook(SetResultEnvironment, &dbDisplay);
    ShowInDb();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_ctx.area));
    CMElement root(QStringLiteral("Root"), nullptr, 0);
    CZuRpmFunc* f = MakeEnergy(&root);
    auto* w = static_cast<CVRNDataWindow*>(CResultViewTemplate::WindowOf(Template("VrnDataView")->OpenView(f, m_ctx.Get())));
    ASSERT_NE(w, nullptr);
    // Pane widths are final after the layout has run, so the events are processed before
    // measuring.
    QCoreApplication::processEvents();
    QTableView* table = w->Table();
    ASSERT_TRUE(w->Model()->GridText(0, 1).startsWith(QStringLiteral("Energy [dB"))) << w->Model()->GridText(0, 1).toStdString();
    // Confirms that the case is the critical one: row header and first value column together
    // exceed the 150 pixels, so a pane of that fixed width would cut the column.
    ASSERT_GT(table->verticalHeader()->width() + table->columnWidth(1), 150) << "sure of what is shown";
    // visualRect and the viewport's rectangle use the same coordinates, so contains() means the
    // cell is visible without scrolling.
    const QRect cell = table->visualRect(w->Model()->index(1, 1));
    EXPECT_TRUE(table->viewport()->rect().contains(cell))
        << cell.x() << "+" << cell.width() << " in " << table->viewport()->width();
    // The graph keeps the larger part of the window.
    EXPECT_GT(w->Graph()->width(), table->width());
    // A table that fits keeps the family's width.
    static_cast<QMdiSubWindow*>(w->parentWidget())->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_ctx.options.SetShowDataInDB(FALSE);
    m_ctx.options.SetTableCellWidth(5);
    // A second root with a one-value function, so the window opened next is a new one with a
    // narrow table.
    CMElement other(QStringLiteral("Other"), nullptr, 0);
    CZuRpmFunc* narrow = CZuRpmFunc::CreateRpmFunc(QStringLiteral("N"), 5, &other, QStringLiteral("Cabin"), {100.0},
                                                   {1000.0});
    other.AddChild(narrow);
    w = static_cast<CVRNDataWindow*>(CResultViewTemplate::WindowOf(Template("VrnDataView")->OpenView(narrow, m_ctx.Get())));
    ASSERT_NE(w, nullptr);
    QCoreApplication::processEvents();
    const int before = w->Table()->width();
    // The width needed for the table must not exceed what the pane already has, which shows that
    // the pane was not widened without need.
    EXPECT_LE(w->TablePaneWidthFor(-1), before);
    EXPECT_TRUE(w->Table()->viewport()->rect().contains(w->Table()->visualRect(w->Model()->index(1, 1))));
}

TEST_F(ResultViews, FramesAndBarsStayInsideANarrowWorkspace)
{
    // The workspace left between docks at their default widths.
    CMElement root(QStringLiteral("Root"), nullptr, 0);
    CZuRpmFunc* energy = MakeEnergy(&root);
    CAnalysisProject project(QStringLiteral("A"));
    auto* multi = new CZuRpmMultiVecFunc(QStringLiteral("SPL by input"), &project, 92);
    project.AddChild(multi);
    multi->SetSubsystemName(QStringLiteral("Cabin"));
    auto* sel = new CZuRpmSelFunc(QStringLiteral("Energy by RPM"), &project, 57);
    project.AddChild(sel);
    for (int e = 0; e < 2; ++e) {
        // The cast gives both list entries one type, so multi and sel can be filled by the same
        // loop. Each holder gets its own vector, of kind 92 or 5.
        for (CZuRpmSelFunc* holder : {static_cast<CZuRpmSelFunc*>(multi), sel}) {
            auto* names = new CZuSubsystemTable;
            names->Add(QStringLiteral("S1"));
            auto* v = new CMultiVectorFunction(QStringLiteral("V"), names, 2, nullptr, holder == sel ? 5 : 92);
            v->DataIndex(0) = 100.0;
            v->DataIndex(1) = 125.0;
            holder->AddRpmData(1000.0 * (e + 1), v);
        }
    }
    struct Case {
        const char* kind;
        CMElement* element;
    };
    // The selection function appears twice because two families can show it, and their bars are
    // different.
    const Case cases[] = {{"VrnDataView", energy}, {"RMVView", multi}, {"SwAxisView", sel}, {"DataView", sel}};
    // Without a border the viewport is as wide as the workspace, which the assertion after the
    // resize depends on.
    m_ctx.area.setFrameShape(QFrame::NoFrame);
    m_ctx.area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_ctx.area));
    for (int width : {1000, 760, 560}) {
        m_ctx.area.resize(width, 600);
        // Lets the resize reach the viewport before its rectangle is read as the limit for the
        // frames.
        QCoreApplication::processEvents();
        const QRect workspace = m_ctx.area.viewport()->rect();
        ASSERT_EQ(workspace.width(), width);
        for (const Case& c : cases) {
            QObject* opened = Template(c.kind)->OpenView(c.element, m_ctx.Get());
            auto* frame = qobject_cast<QMdiSubWindow*>(opened);
            ASSERT_NE(frame, nullptr) << c.kind;
            // The frame gets its final place and the bar its final arrangement while these events
            // are handled.
            QCoreApplication::processEvents();
            CResultWindow* w = CResultViewTemplate::WindowOf(frame);
            EXPECT_LE(frame->width(), workspace.width()) << c.kind << " " << width;
            EXPECT_TRUE(workspace.contains(frame->geometry())) << c.kind << " " << width;
            // Every control of the bar inside the bar, the bar inside the frame.
            QWidget* bar = w->Bar();
            ASSERT_TRUE(bar->isVisible()) << c.kind;
            // Positions are converted to the frame's coordinates, so they can be compared with
            // frame->rect() however deeply the bar is nested.
            const QRect barInFrame(bar->mapTo(frame, QPoint(0, 0)), bar->size());
            EXPECT_TRUE(frame->rect().contains(barInFrame)) << c.kind << " " << width;
            int controls = 0;
            for (QWidget* control : bar->findChildren<QWidget*>()) {
                // Skips hidden widgets and containers that have a layout of their own. Their
                // children are found by the same search and checked themselves.
                if (!control->isVisible() || control->layout())
                    continue;
                ++controls;
                const QRect inBar(control->mapTo(bar, QPoint(0, 0)), control->size());
                EXPECT_TRUE(bar->rect().contains(inBar))
                    << c.kind << " " << width << " " << control->objectName().toStdString();
            }
            // Without this the loop above would pass if it had found nothing to check.
            EXPECT_GE(controls, 2) << c.kind;
            // The panes below the bar, inside the frame.
            const QRect splitterInFrame(w->Splitter()->mapTo(frame, QPoint(0, 0)), w->Splitter()->size());
            EXPECT_TRUE(frame->rect().contains(splitterInFrame)) << c.kind << " " << width;
            // QRect::bottom() is the last row inside the rectangle, top + height - 1. A splitter
            // directly below the bar starts one pixel further down, so this allows no hidden rows.
            EXPECT_GE(splitterInFrame.top(), barInFrame.bottom()) << c.kind << " " << width;
            // Each case is measured alone in the workspace, and a frame left open would be brought
            // forward in the next width round instead of being laid out anew.
            frame->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

TEST_F(ResultViews, BarListAxesAndMenuTextsComeFromTheBundleInUse)
{
    for (int language : {Language::English, Language::Japanese}) {
        // The language is switched before the window is built, so its texts are taken from the new
        // bundle.
        ASSERT_TRUE(SetLanguage(language));
        // Declared inside the loop: at the end of a round it takes the function and its window
        // along, and the next language starts with an empty workspace.
        CMElement root(QStringLiteral("Root"), nullptr, 0);
        CZuRpmFunc* f = MakeEnergy(&root);
        auto* w = static_cast<CVRNDataWindow*>(
            CResultViewTemplate::WindowOf(Template("VrnDataView")->OpenView(f, m_ctx.Get())));
        ASSERT_NE(w, nullptr);
        QStringList shown;
        for (auto* b : w->Bar()->findChildren<QAbstractButton*>())
            shown << b->text();
        for (UINT id : {23460u, 23461u, 23462u, 23463u, 23464u, 23465u, 23466u, 23467u}) {
            // An empty resource text would match any button without a caption, so it is ruled out
            // before the search.
            ASSERT_FALSE(ResString(id).isEmpty()) << id;
            EXPECT_TRUE(shown.contains(ResString(id))) << id << " " << shown.join(QLatin1Char('|')).toStdString();
        }
        EXPECT_EQ(w->SelectList()->headerItem()->text(0), ResString(23461));
        EXPECT_EQ(w->Graph()->xAxis->label(), ResString(23460));
        QStringList menu;
        for (QAction* a : w->Table()->actions())
            menu << a->text();
        // Copy, copy values, paste, a separator, options and plot all.
        EXPECT_EQ(menu, (QStringList{ResString(23467), ResString(23468), ResString(23469), QString(), ResString(23483),
                                     ResString(23484)}));
        // Literal texts, because comparing resources with resources would also pass if both
        // languages gave the same bundle.
        const QString expected =
            language == Language::Japanese ? QString::fromUtf8("周波数 [Hz]") : QStringLiteral("Freq. [Hz]");
        EXPECT_EQ(w->AxisRadio(0)->text(), expected);
        // The window goes with the element at the end of the round.
    }
    // The language applies beyond this window, so it is set back for whatever runs afterwards.
    ASSERT_TRUE(SetLanguage(Language::English));
}

TEST_F(ResultViews, DeletingTheElementClosesItsWindowFirst)
{
    // On the heap, so the test decides when the element dies and can look at the window
    // afterwards.
    auto* root = new CMElement(QStringLiteral("Root"), nullptr, 0);
    CZuRpmFunc* f = MakeEnergy(root);
    // QPointer turns null when its object is destroyed, which allows asking about the frame and
    // window without touching freed memory.
    QPointer<QObject> frame = Template("VrnDataView")->OpenView(f, m_ctx.Get());
    ASSERT_FALSE(frame.isNull());
    QPointer<CResultWindow> w = CResultViewTemplate::WindowOf(frame);
    delete root;
    // No events are delivered between the deletion and this check, so the frame has to be deleted
    // directly and not left to a later DeferredDelete.
    EXPECT_TRUE(frame.isNull()) << "the frame went with the element";
    EXPECT_TRUE(w.isNull());
    EXPECT_TRUE(m_ctx.area.subWindowList().isEmpty());
}

namespace {

// Records what a table window asks of a 3-D model view.
class RecordingModel : public IModelWindow {
public:
    // Each call leaves one entry with a prefix for its kind: H for a highlight, C for one with a
    // colour. The TRUE result tells the caller that the name was found.
    BOOL Highlight(const QString& n) override
    {
        calls << QStringLiteral("H:") + n;
        return TRUE;
    }
    BOOL HighlightWithColor(const QString& n, float, float, float) override
    {
        calls << QStringLiteral("C:") + n;
        return TRUE;
    }
    void SetDefaultColors() override { calls << QStringLiteral("Default"); }
    void ClearSelection() override { calls << QStringLiteral("Clear"); }
    // Writes one entry per name and not one per call, so the length of the list can be compared
    // with the number of subsystems.
    void SetSelection(const CZuSubsystemTable& names) override
    {
        for (int i = 0; i < names.GetCount(); ++i)
            calls << QStringLiteral("S:") + names.At(i);
    }
    void UpdateModelViews() override { calls << QStringLiteral("Update"); }
    // Keeps the calls in the order they came in.
    QStringList calls;
};

} // namespace

TEST_F(ResultViews, DataViewPanesByDataTypeAndNamedTables)
{
    CMElement root(QStringLiteral("Root"), nullptr, 0);
    auto* names = new CZuSubsystemTable;
    names->Add(QStringLiteral("Floor-F"));
    names->Add(QStringLiteral("Cabin-"));
    // Expected panes for a combination of data type and table name.
    struct Case {
        int type;
        const char* name;
        bool select;
        bool graph;
    };
    // With the plain name "T" the data type decides: 0 shows neither pane, 1 the list, and 3, 4
    // and 5 the graph. The two special names show both panes whatever the type, as types 3 and 0
    // on either side of the comparison show.
    const Case cases[] = {{0, "T", false, false}, {1, "T", true, false},    {3, "T", false, true},
                          {4, "T", false, true},  {5, "T", false, true},    {3, "Error Report", true, true},
                          {0, "Normalized Modal Energy Comparison", true, true}};
    for (const Case& c : cases) {
        auto* v = new CZuVecFunc(QString::fromLatin1(c.name), names, 2, &root, 5);
        root.AddChild(v);
        v->SetTableDataType(c.type);
        v->DataIndex(0) = 100.0;
        v->DataIndex(1) = 125.0;
        QObject* frame = Template("DataView")->OpenView(v, m_ctx.Get());
        ASSERT_NE(frame, nullptr);
        CResultWindow* w = CResultViewTemplate::WindowOf(frame);
        EXPECT_EQ(w->IsSelectPaneShown(), c.select) << c.type << " " << c.name;
        EXPECT_EQ(w->IsGraphPaneShown(), c.graph) << c.type << " " << c.name;
        if (QString::fromLatin1(c.name) != QLatin1String("T")) {
            // For the specially named tables the list offers one item per table frequency of the
            // function.
            EXPECT_EQ(w->SelectList()->topLevelItemCount(), v->GetTableFreqCount()) << c.name;
        }
    }
    delete names;
}

TEST_F(ResultViews, AnOrderTrackingContributionShowsItsSourcesAsATable)
{
    // Two orders of power-contribution tables over 100 and 125 Hz; the
    // cabin takes 3 mW from the dash panel and 1 mW from the floor.
    CZuSubsystemTable names;
    names.Add(QStringLiteral("Dash Panel-F"));
    names.Add(QStringLiteral("Floor-F"));
    names.Add(QStringLiteral("Cabin-"));
    CMElement root(QStringLiteral("Root"), nullptr, 0);
    auto* contributions = new CZuOTPcFunc(QStringLiteral("Power Contribution [Cabin-]"), &root,
                                          ElementKind::PowerContribution);
    root.AddChild(contributions);
    contributions->SetSubsystemName(QStringLiteral("Cabin-"));
    // Each order gets a function of its own with a single entry at 1000 RPM. The inner objects are
    // created without an owner and then handed over through AddRpmData and AddOrder.
    for (double order : {2.0, 4.0}) {
        auto* perOrder = new CZuRpmPcFunc(QStringLiteral("PC"), nullptr, ElementKind::PowerContribution);
        auto* pc = new CHSEAPowerContribution(QStringLiteral("Cabin-"), &names, 2, nullptr);
        pc->DataIndex(0) = 100.0;
        pc->DataIndex(1) = 125.0;
        pc->GetValuePtr(0, 0, CHSEAPowerContribution::kPower) = 0.003;
        pc->GetValuePtr(0, 1, CHSEAPowerContribution::kPower) = 0.001;
        // Has to follow the two powers: the rates are shares of their sum, 0.003 / (0.003 + 0.001)
        // = 0.75.
        pc->Recompute(-1);
        perOrder->AddRpmData(1000.0, pc);
        contributions->AddOrder(order, perOrder);
    }
    auto* w = static_cast<CHSEADataWindow*>(
        CResultViewTemplate::WindowOf(Template("DataView")->OpenView(contributions, m_ctx.Get())));
    ASSERT_NE(w, nullptr);
    // No graph of the table's columns over the source names.
    EXPECT_FALSE(w->IsGraphPaneShown());
    EXPECT_FALSE(w->IsSelectPaneShown());
    // The pane being hidden is not enough: no curve may have been built either.
    EXPECT_EQ(w->CurveCount(), 0);
    // The table: the sources with their power and their rate (3 mW of 4 mW: 75 %).
    CResultTableModel* m = w->Model();
    ASSERT_EQ(m->rowCount(), contributions->GetTableRowCount(0));
    // Collects column 1, the source names, from the first row below the titles.
    QStringList sources;
    for (int r = 1; r < m->rowCount(); ++r)
        sources << m->GridText(r, 1);
    EXPECT_TRUE(sources.contains(QStringLiteral("Dash Panel-F"))) << sources.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(sources.contains(QStringLiteral("Floor-F"))) << sources.join(QLatin1Char('|')).toStdString();
    // Entry 0 of the list came from table row 1, so the position is shifted by one to get the row
    // back.
    const int dash = static_cast<int>(sources.indexOf(QStringLiteral("Dash Panel-F"))) + 1;
    // Column 3 is the rate that follows the source name and its power.
    EXPECT_EQ(m->GridText(dash, 3), QStringLiteral("75.0000"));
}

TEST_F(ResultViews, AMatrixTableSaysWhichBandItShows)
{
    CMElement root(QStringLiteral("Root"), nullptr, 0);
    CZuSubsystemTable names;
    names.Add(QStringLiteral("Floor-F"));
    names.Add(QStringLiteral("Cabin-"));
    // The same names serve as rows and columns, so the band appears nowhere in the table but in
    // its corner.
    auto* eta = new CZuMatFunc(QStringLiteral("Eta"), &names, &names, 2, &root, 5);
    root.AddChild(eta);
    // A matrix is one table per band, picked in the select list.
    eta->DataIndex(0) = 100.0;
    eta->DataIndex(1) = 1250.0;
    auto* w = static_cast<CHSEADataWindow*>(CResultViewTemplate::WindowOf(Template("DataView")->OpenView(eta, m_ctx.Get())));
    ASSERT_NE(w, nullptr);
    // isVisible() is true only if the whole chain of parents is shown, and the header positions
    // need a finished layout. Hence the workspace is sized, shown and the events processed.
    m_ctx.area.resize(1000, 600);
    m_ctx.area.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->IsSelectPaneShown());
    EXPECT_FALSE(w->IsGraphPaneShown());
    ASSERT_EQ(w->SelectList()->topLevelItemCount(), 2);
    EXPECT_EQ(w->CornerText(), QStringLiteral("Band: 100 Hz"));
    EXPECT_TRUE(w->Corner()->isVisible());
    // Over the corner of the two headers, wide enough for its text.
    QTableView* table = w->Table();
    // The label has to cover the place where the row and column headers meet: x from the vertical
    // header, y from the horizontal one.
    EXPECT_EQ(w->Corner()->geometry().topLeft(),
              QPoint(table->verticalHeader()->geometry().x(), table->horizontalHeader()->geometry().y()));
    EXPECT_GE(w->Corner()->width(), w->Corner()->fontMetrics().horizontalAdvance(w->CornerText()));
    w->SelectList()->setCurrentItem(w->SelectList()->topLevelItem(1));
    // The corner cell of the second table holds its band. The function writes 1250 without
    // decimals although two are asked for, and the label has to follow.
    EXPECT_EQ(eta->GetTableCellData(0, 0, 1, 2), QStringLiteral("1250"));
    EXPECT_EQ(w->CornerText(), QStringLiteral("Band: 1250 Hz"));
}

TEST_F(ResultViews, DataViewSearchAndModelHighlight)
{
    CMElement root(QStringLiteral("Root"), nullptr, 0);
    CZuSubsystemTable names;
    names.Add(QStringLiteral("Floor-F"));
    names.Add(QStringLiteral("Cabin-"));
    names.Add(QStringLiteral("Roof-F"));
    auto* v = new CZuVecFunc(QStringLiteral("Energy"), &names, 2, &root, 5);
    root.AddChild(v);
    // This data type has no select list, so a search result can be checked by the current column
    // alone.
    v->SetTableDataType(3);
    v->DataIndex(0) = 100.0;
    v->DataIndex(1) = 125.0;
    auto* w = static_cast<CHSEADataWindow*>(CResultViewTemplate::WindowOf(Template("DataView")->OpenView(v, m_ctx.Get())));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->CanSearch());
    // OK without a choice: message 6200 and the dialog stays; then a choice.
    int shown = 0;
    // The runner takes the place of the modal loop and drives the dialog itself. Its return value
    // is what the window receives as the dialog's result.
    CScopedHook runner = InstallHook(SetDialogRunner, [&](QDialog& d) {
        ++shown;
        // Casting to a reference throws if a different dialog arrives, so the test fails here
        // instead of working on the wrong object.
        auto& dlg = dynamic_cast<CSearchDataInVectorDlg&>(d);
        dlg.accept();
        // A dialog that had closed would have a result other than 0, so accept() has to return
        // without closing it.
        EXPECT_EQ(dlg.result(), 0) << "still open";
        // Index 2 is the third name. The second accept() has a choice and closes the dialog.
        dlg.List()->setCurrentIndex(2);
        dlg.accept();
        return dlg.result();
    });
    w->OnSearch();
    runner.Restore();
    EXPECT_EQ(shown, 1);
    ASSERT_FALSE(m_env.ui().Messages().empty());
    EXPECT_EQ(m_env.ui().Messages()[0], Res(6200));
    // The list counts from 0 and the table has its index in column 0, so choice 2 becomes column
    // 3.
    EXPECT_EQ(w->Table()->currentIndex().column(), 3) << "the column of Roof-F";

    // A cell click hands the model the cell's subsystems without wave signs.
    RecordingModel model;
    // Registers the recording object as an open model view, the way the table window will find it.
    CScopedHook open = InstallHook(OpenModelViews::EntrySetter(0), &model);
    CZuSubsystemTable expected;
    // Asks the function itself which subsystems the cell stands for, so the expected number need
    // not be fixed here.
    v->GetSelection(1, 1, 0, expected);
    ASSERT_GT(expected.GetCount(), 0);
    // Calls the view's clicked signal directly, which stands for a mouse click on the cell.
    w->Table()->clicked(w->Model()->index(1, 1));
    open.Restore();
    // Equal lengths also mean that the click made no other recorded call, such as a reset of
    // colours.
    ASSERT_EQ(model.calls.size(), expected.GetCount());
    for (const QString& c : model.calls) {
        EXPECT_TRUE(c.startsWith(QStringLiteral("S:"))) << c.toStdString();
        // The names carry the endings "-" or "-F" in the result; the model gets them without.
        EXPECT_FALSE(c.endsWith(QLatin1Char('-')) || c.endsWith(QStringLiteral("-F"))) << c.toStdString();
    }
}

TEST_F(ResultViews, SwitchableAxisBarForOrderTracking)
{
    CAnalysisProject project(QStringLiteral("OT"));
    project.SetProjectType(CAnalysisProject::kOrderTracking);
    // A folder lies between project and function, so the window has to find the project type
    // further up than the direct parent.
    auto* folder = new CMElement(QStringLiteral("Results"), &project, 0);
    project.AddChild(folder);
    auto* sel = new CZuRpmSelFunc(QStringLiteral("Energy by order"), folder, 57);
    folder->AddChild(sel);
    for (int e = 0; e < 2; ++e) {
        auto* names = new CZuSubsystemTable;
        names->Add(QStringLiteral("A"));
        auto* v = new CMultiVectorFunction(QStringLiteral("V"), names, 2, nullptr, 5);
        v->SetTableDataType(3);
        v->DataIndex(0) = 1000.0;
        v->DataIndex(1) = 2000.0;
        // In an order-tracking project the key of an entry is its order: 2 and 4 here.
        sel->AddRpmData(2.0 * (e + 1), v);
    }
    auto* w = static_cast<CSwAxisWindow*>(CResultViewTemplate::WindowOf(Template("SwAxisView")->OpenView(sel, m_ctx.Get())));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetAnalysisType(), 1);
    // Order tracking offers one axis, while the RPM project in the paste test below offers two.
    ASSERT_EQ(w->AxisList()->count(), 1);
    EXPECT_EQ(w->AxisList()->itemText(0), QStringLiteral("RPM"));
    EXPECT_EQ(w->Caption()->text(), QStringLiteral("Order :"));
    ASSERT_EQ(w->FirstIndexList()->count(), 2);
    // The second entry, 2.0 * (1 + 1), written as "4" without decimals.
    EXPECT_EQ(w->FirstIndexList()->itemText(1), QStringLiteral("4"));
    EXPECT_EQ(w->GetXAxisLabel(), QStringLiteral("RPM"));
    // An RPM axis is linear, although the function's indexes of 1000 and 2000 could also be drawn
    // over decades.
    EXPECT_FALSE(w->IsXAxisLog());
}

TEST_F(ResultViews, PaneWidthsAreKeptPerUser)
{
    CMElement root(QStringLiteral("Root"), nullptr, 0);
    CZuRpmFunc* f = MakeEnergy(&root);
    QObject* frame = Template("VrnDataView")->OpenView(f, m_ctx.Get());
    CResultWindow* w = CResultViewTemplate::WindowOf(frame);
    ASSERT_NE(w, nullptr);
    // Unequal sizes, so the restored layout cannot be mistaken for the default one.
    w->Splitter()->setSizes({40, 300, 260});
    // Read after setSizes, because the splitter may adjust the sizes asked for. The comparison
    // uses what it really took.
    const QByteArray state = w->Splitter()->saveState();
    // Deletes the frame directly, so the layout has to be kept on destruction at the latest and
    // not by a later event.
    delete frame;
    EXPECT_EQ(f->GetThisFrameWnd(), nullptr);
    w = CResultViewTemplate::WindowOf(Template("VrnDataView")->OpenView(f, m_ctx.Get()));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Splitter()->saveState(), state);
    EXPECT_EQ(m_ctx.properties.GetCount(), 0) << "the layout is not a project setting";
}

TEST_F(ResultViews, PlotAllDrawsEveryTableAndCopiesThemAll)
{
    CMElement root(QStringLiteral("Root"), nullptr, 0);
    CZuRpmFunc* f = MakeEnergy(&root);
    // Set before the window opens, so the first drawing already covers each table.
    m_ctx.options.SetPlotAllData(TRUE);
    auto* w = static_cast<CVRNDataWindow*>(CResultViewTemplate::WindowOf(Template("VrnDataView")->OpenView(f, m_ctx.Get())));
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->Graph()->graphCount(), 3) << "one curve per RPM";
    // Third RPM, second band: 0.0037035 + 0.0001 = 0.0038035.
    EXPECT_NEAR(w->Graph()->graph(2)->data()->at(1)->value, 0.0012345 * 3 + 0.0001, 1e-12);
    // A select-list click only marks its curve.
    w->SelectList()->setCurrentItem(w->SelectList()->topLevelItem(1));
    // With each curve drawn, a choice in the list highlights one and leaves the number of curves
    // as it is.
    EXPECT_EQ(w->HighlightedSubset(), 1);
    EXPECT_EQ(w->Graph()->graphCount(), 3);
    // Copy acts on all tables: a column per RPM, the values the curves draw.
    w->Table()->setCurrentIndex(w->Model()->index(1, 1));
    const QRect rect = w->SelectionRect();
    w->OnEditCopy(true);
    const QString copied = QGuiApplication::clipboard()->text();
    // Table index -1 makes the function write each of its tables side by side, where a
    // single-table copy passes the table's number.
    EXPECT_EQ(copied, CopyText([&](QTextStream& out) { f->CopyToClipboard(out, TRUE, -1, &rect); }));
    const QStringList lines = copied.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Two title lines and one line for each of the four bands, six in all. The function's row
    // count includes its header, hence the - 1.
    ASSERT_EQ(lines.size(), 2 + f->GetTableRowCount(0) - 1) << copied.toStdString();
    EXPECT_EQ(lines[1].split(QLatin1Char('\t')).size(), 1 + 3) << "the index and one column per RPM";
    const QStringList row2 = lines[3].split(QLatin1Char('\t'));
    ASSERT_EQ(row2.size(), 1 + 3);
    // Field 0 is the index, so field 3 is the third RPM. The value has to come with full
    // precision, as in the curve checked above.
    EXPECT_NEAR(row2[3].toDouble(), 0.0012345 * 3 + 0.0001, 1e-12);
    // Command 1159 switches it off: one curve again.
    w->OnPlotAll();
    // The command changes the shared option and not just this window's state, and the graph is
    // rebuilt at once.
    EXPECT_FALSE(m_ctx.options.GetPlotAllData());
    EXPECT_EQ(w->Graph()->graphCount(), 1);
}

TEST_F(ResultViews, DataViewUndoTakesThePasteBackAndShowsItsTable)
{
    CMElement root(QStringLiteral("Root"), nullptr, 0);
    CZuSubsystemTable names;
    names.Add(QStringLiteral("Floor-F"));
    names.Add(QStringLiteral("Cabin-"));
    auto* m = new CZuMatFunc(QStringLiteral("CLF"), &names, &names, 3, &root, 55);
    root.AddChild(m);
    m->SetTableDataType(1);
    // Table p holds 0.001 (p + 1) + 0.0001 (2 r + c). The third table's first row is therefore
    // 0.003 and 0.0031, the values the undo has to bring back.
    for (int p = 0; p < 3; ++p) {
        m->DataIndex(p) = 100.0 * (p + 1);
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
                m->DataValue(p, r, c) = 0.001 * (p + 1) + 0.0001 * (2 * r + c);
    }
    auto* w = static_cast<CHSEADataWindow*>(CResultViewTemplate::WindowOf(Template("DataView")->OpenView(m, m_ctx.Get())));
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->CanUndo());

    // A paste into the third table, then the first table is shown.
    w->SetFrequencyIndex(2);
    // Setting the index alone does not refresh the window; the update brings the third table into
    // the model, so the paste goes there.
    w->InitialUpdate();
    w->Table()->setCurrentIndex(w->Model()->index(1, 1));
    // One row of two values, pasted from the first value cell on. It overwrites the first matrix
    // row of that table.
    QGuiApplication::clipboard()->setText(QStringLiteral("5\t6\r\n"));
    w->OnEditPaste();
    EXPECT_EQ(m->DataValue(2, 0, 0), 5.0);
    EXPECT_EQ(m->DataValue(2, 0, 1), 6.0);
    EXPECT_TRUE(w->CanUndo());
    // Another table is shown before the undo, so the undo has to find the table it belongs to and
    // switch back to it.
    w->SetFrequencyIndex(0);
    w->InitialUpdate();

    w->OnEditUndo();
    EXPECT_DOUBLE_EQ(m->DataValue(2, 0, 0), 0.003);
    EXPECT_DOUBLE_EQ(m->DataValue(2, 0, 1), 0.0031);
    EXPECT_EQ(w->GetFrequencyIndex(), 2) << "the undone table is shown";
    // The model is asked after the undo, to make sure the restored values are on screen and not
    // just in the function.
    EXPECT_EQ(w->Model()->data(w->Model()->index(1, 1)).toString(), m->GetTableCellData(1, 1, 2, 4));
    // The one paste has been taken back, so nothing remains to undo.
    EXPECT_FALSE(w->CanUndo());

    // Nothing left: a beep, the table stays.
    w->SetFrequencyIndex(1);
    w->OnEditUndo();
    // With nothing to undo, the window must not jump back to the table of the earlier paste.
    EXPECT_EQ(w->GetFrequencyIndex(), 1);
    EXPECT_DOUBLE_EQ(m->DataValue(1, 0, 0), 0.002);

    // A paste refused on a header cell keeps nothing to undo.
    w->Table()->setCurrentIndex(w->Model()->index(0, 1));
    // The clipboard still holds the valid "5" and "6", so the header cell is the reason for the
    // refusal.
    w->OnEditPaste();
    EXPECT_FALSE(w->CanUndo());
}

TEST_F(ResultViews, SwitchableAxisPasteOnTheRpmAxisFillsTheChosenBandOfEachRpm)
{
    CAnalysisProject project(QStringLiteral("RPM"));
    auto* folder = new CMElement(QStringLiteral("Results"), &project, 0);
    project.AddChild(folder);
    auto* sel = new CZuRpmSelFunc(QStringLiteral("Energy by RPM"), folder, 57);
    folder->AddChild(sel);
    // Three RPM entries of 3 bands x 2 subsystems, all 0.5.
    for (int e = 0; e < 3; ++e) {
        auto* names = new CZuSubsystemTable;
        names->Add(QStringLiteral("A"));
        names->Add(QStringLiteral("B"));
        auto* v = new CMultiVectorFunction(QStringLiteral("V"), names, 3, nullptr, 5);
        v->SetTableDataType(3);
        for (int b = 0; b < 3; ++b) {
            v->DataIndex(b) = 100.0 * (b + 1);
            // Everything starts at 0.5, a value the pasted block does not contain, so a cell
            // written by mistake can be told from an untouched one.
            v->DataValue(b, 0) = v->DataValue(b, 1) = 0.5;
        }
        sel->AddRpmData(1000.0 * (e + 1), v);
    }
    auto* w = static_cast<CSwAxisWindow*>(CResultViewTemplate::WindowOf(Template("SwAxisView")->OpenView(sel, m_ctx.Get())));
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->AxisList()->count(), 2);
    // The RPM axis at the 200 Hz band: the table runs over the three RPMs.
    w->AxisList()->setCurrentIndex(1);
    // QComboBox sends activated for a user's choice but not for setCurrentIndex, so the signal is
    // emitted by hand after the index is set.
    emit w->AxisList()->activated(1);
    // The second list changes its content with the axis: on the RPM axis it offers the bands, 100
    // * (1 + 1) = 200 at index 1.
    ASSERT_EQ(w->FirstIndexList()->itemText(1), QStringLiteral("200"));
    w->FirstIndexList()->setCurrentIndex(1);
    emit w->FirstIndexList()->activated(1);
    // The header row and one row for each RPM entry.
    ASSERT_EQ(w->Model()->rowCount(), 4);
    // Three rows of two values: a row belongs to an RPM entry and a column to a subsystem.
    QGuiApplication::clipboard()->setText(QStringLiteral("1\t2\r\n3\t4\r\n5\t6\r\n"));
    w->Table()->setCurrentIndex(w->Model()->index(1, 1));
    w->OnEditPaste();
    EXPECT_TRUE(m_env.ui().Messages().empty());
    // On this axis neighbouring rows lie in different vectors, so row e has to land in entry e at
    // band 1. For e = 2 that is 5 and 6.
    for (int e = 0; e < 3; ++e) {
        const auto* v = static_cast<const CMultiVectorFunction*>(sel->GetRpmData(e));
        EXPECT_DOUBLE_EQ(v->DataValue(1, 0), 2.0 * e + 1.0) << e;
        EXPECT_DOUBLE_EQ(v->DataValue(1, 1), 2.0 * e + 2.0) << e;
        // Bands 0 and 2 must keep 0.5: a paste that ran over the bands of a single entry would
        // show here.
        for (int b : {0, 2})
            for (int s : {0, 1})
                EXPECT_DOUBLE_EQ(v->DataValue(b, s), 0.5) << e << " " << b << " " << s;
    }
    // The table shows the block as it was pasted: row 3 is 3000 RPM.
    double shown = 0.0;
    // The cell's text is turned back into a number, so the check does not depend on the number of
    // decimals shown.
    ASSERT_TRUE(ParseCellNumber(w->Model()->GridText(3, 2), shown));
    EXPECT_DOUBLE_EQ(shown, 6.0);
}

namespace {

// An order-tracking result stand-in for the order table: third-octave bands
// from 20 Hz to 1 kHz, gear factor 1.
struct CopiedOrderOwner : CMElement, IResultBandSetOwner, IOrderResultOwner {
    // One object takes the roles that an order function looks for in its owner: an element in the
    // tree, the source of the bands and the source of the gear factor.
    CopiedOrderOwner() : CMElement(QStringLiteral("Result #1"), nullptr, ElementKind::OtResultData) {}
    const COctaveManager* GetResultBandSet() const override { return &bands; }
    float GetOrderGearFactor() const override { return 1.0f; }
    COctaveManagerEx bands{BandType::kThirdOctave, 20.0, 1000.0};
};

// A table window's whole table as a copy should hold it: the header lines,
// then one line per row with its index and every value column.
struct WholeTable {
    // Rows and columns here count values alone, starting at 0. The window's model has one more of
    // each for its headers, so value (r, c) is cell (r + 1, c + 1).
    const char* kind;
    CMElement* element;
    int headerLines;
    int rows;
    int cols;
    std::function<double(int row)> index;
    std::function<double(int row, int col)> value;
};

double CopiedNumber(const QString& field)
{
    // A field that is no number fails the test and shows its text. The function still returns, so
    // the caller's remaining fields are checked too.
    bool ok = false;
    const double v = field.trimmed().toDouble(&ok);
    EXPECT_TRUE(ok) << field.toStdString();
    return v;
}

} // namespace

// Demo > Result > SPL: a click on a cell in the middle, Select All, Copy:
// the clipboard holds every row and every column of the table, its title
// lines once and its index column once, with the values the fixtures hold.
TEST_F(ResultViews, SelectAllThenCopyHoldsEveryCellWithEachHeaderOnce)
{
    CMElement root(QStringLiteral("Root"), nullptr, 0);
    // Energies over 4 bands at 3 RPM values (the table of 1000 RPM).
    CZuRpmFunc* energy = MakeEnergy(&root);
    // An SPL comparison of 2 RPM entries over 3 bands and 2 columns.
    auto* comparison = new CZuRpmMultiVecFunc(QStringLiteral("SPL Comparison"), &root, ElementKind::SplComparison);
    root.AddChild(comparison);
    comparison->SetSubsystemName(QStringLiteral("Cabin-"));
    // Energies by RPM: 3 entries over 3 bands and 2 subsystems.
    auto* selection = new CZuRpmSelFunc(QStringLiteral("Energy by RPM"), &root, 57);
    root.AddChild(selection);
    // The two formulas give each entry, band and column its own value, so swapped rows, columns or
    // entries are noticed.
    auto level = [](int entry, int band, int col) { return 50.0 + 10.0 * entry + band + 0.25 * col; };
    auto energyOf = [](int entry, int band, int col) { return 0.001 * (entry + 1) + 0.0001 * (band + 1) + 0.00001 * col; };
    for (int e = 0; e < 3; ++e) {
        auto* names = new CZuSubsystemTable;
        names->Add(QStringLiteral("A"));
        names->Add(QStringLiteral("B"));
        auto* v = new CMultiVectorFunction(QStringLiteral("V"), names, 3, nullptr, 5);
        v->SetTableDataType(3);
        for (int b = 0; b < 3; ++b) {
            v->DataIndex(b) = 100.0 * (b + 1);
            for (int c = 0; c < 2; ++c)
                v->DataValue(b, c) = energyOf(e, b, c);
        }
        selection->AddRpmData(1000.0 * (e + 1), v);
        // The selection has three entries and the comparison two, so the last round ends before
        // the comparison is filled.
        if (e == 2)
            break;
        auto* columns = new CZuSubsystemTable;
        columns->Add(QStringLiteral("Exp"));
        columns->Add(QStringLiteral("Calc"));
        auto* c = new CMultiVectorFunction(QStringLiteral("Cabin-"), columns, 3, comparison, ElementKind::Spl);
        for (int b = 0; b < 3; ++b) {
            c->DataIndex(b) = 100.0 * (b + 1);
            for (int col = 0; col < 2; ++col)
                c->DataValue(b, col) = level(e, b, col);
        }
        comparison->AddRpmData(1000.0 * (e + 1), c);
    }
    // A table of 4 bands and 3 subsystems on its own.
    auto* names = new CZuSubsystemTable;
    for (const char* n : {"A", "B", "C"})
        names->Add(QString::fromLatin1(n));
    auto* table = new CMultiVectorFunction(QStringLiteral("Energy"), names, 4, &root, 5);
    root.AddChild(table);
    table->SetTableDataType(3);
    for (int b = 0; b < 4; ++b) {
        table->DataIndex(b) = 100.0 * (b + 1);
        // Here the band takes the formula's entry position and the subsystem its band position:
        // row 1, column 2 is 0.002 + 0.0003 = 0.0023.
        for (int c = 0; c < 3; ++c)
            table->DataValue(b, c) = energyOf(b, c, 0);
    }
    // Orders 2, 4 and 6 at 1000 to 3000 RPM, every band of order k at RPM
    // row r holding 60 + 10 k + r dB.
    CopiedOrderOwner owner;
    // The function is created over the owner's own bands, so their centres are read from it and
    // not listed here.
    std::vector<double> centres;
    for (int b = 0; b < owner.bands.GetFreqCount(); ++b)
        centres.push_back(owner.bands.GetFreq(b));
    const std::vector<double> rpms = {1000.0, 1500.0, 2000.0, 2500.0, 3000.0};
    CZuOTFunc* orders = CZuOTFunc::CreateOTFunc(QStringLiteral("SPL [Cabin-]"), ElementKind::Spl, &owner,
                                                QStringLiteral("Cabin-"), centres.data(),
                                                static_cast<int>(centres.size()), rpms.data(), 5,
                                                CArrayEx<double, double>({2.0, 4.0, 6.0}), 1.0f);
    owner.AddChild(orders);
    // The level does not depend on the band. It is the same for the band an order falls into at
    // any speed, so the expected table needs no band search: order 4 (k = 1) at 2000 RPM (r = 2)
    // is 72 dB.
    for (int k = 0; k < 3; ++k)
        for (int r = 0; r < 5; ++r)
            for (int b = 0; b < static_cast<int>(centres.size()); ++b)
                orders->GetRpmFunc(k)->DataValue(r, b) = 60.0 + 10.0 * k + r;

    // Each case gives the template, the element, the number of title lines, rows and columns, and
    // functions for the expected index and value. Where a function has several entries, entry 0 is
    // expected, as no choice is made in the list.
    WholeTable cases[] = {
        {"VrnDataView", energy, 2, 4, 1, [](int r) { return std::vector{100.0, 125.0, 160.0, 200.0}[r]; },
         [](int r, int) { return 0.0012345 + 0.0001 * r; }},
        {"RMVView", comparison, 2, 3, 2, [](int r) { return 100.0 * (r + 1); },
         [&](int r, int c) { return level(0, r, c); }},
        {"SwAxisView", selection, 1, 3, 2, [](int r) { return 100.0 * (r + 1); },
         [&](int r, int c) { return energyOf(0, r, c); }},
        {"DataView", table, 2, 4, 3, [](int r) { return 100.0 * (r + 1); },
         [&](int r, int c) { return energyOf(r, c, 0); }},
        {"DataView", orders, 2, 5, 3, [&](int r) { return rpms[static_cast<size_t>(r)]; },
         [](int r, int c) { return 60.0 + 10.0 * c + r; }},
    };
    for (WholeTable& t : cases) {
        const std::string what = std::string(t.kind) + " " + t.element->GetName().toStdString();
        CResultWindow* w = CResultViewTemplate::WindowOf(Template(t.kind)->OpenView(t.element, m_ctx.Get()));
        ASSERT_NE(w, nullptr) << what;
        // Fixes the table's size before the copy, so a short clipboard cannot be explained by a
        // short table.
        ASSERT_EQ(w->Model()->rowCount(), t.rows + 1) << what;
        ASSERT_EQ(w->Model()->columnCount(), t.cols + 1) << what;
        // A click on a cell in the middle, then Ctrl+A: every cell is selected.
        QTableView* view = w->Table();
        // Starts from a single current cell in the value area, for example (2, 1) for four rows
        // and one column. Select All has to extend beyond it.
        view->setCurrentIndex(w->Model()->index((t.rows + 1) / 2, (t.cols + 1) / 2));
        // Sent to the table as a key press, so the shortcut itself is tested along with the
        // selection.
        QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
        for (int r = 1; r <= t.rows; ++r)
            for (int c = 1; c <= t.cols; ++c)
                ASSERT_TRUE(view->selectionModel()->isSelected(w->Model()->index(r, c))) << what << " " << r << "," << c;
        // Removes the previous case's text: if the copy did nothing, the old lines could otherwise
        // be taken for the new result.
        QGuiApplication::clipboard()->clear();
        ASSERT_TRUE(w->ExecuteCommand(Cmd::EditCopy)) << what;
        const QStringList lines = QGuiApplication::clipboard()->text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), t.headerLines + t.rows) << what << "\n" << lines.join(QLatin1Char('\n')).toStdString();
        // The column titles once, led by the index title.
        const QStringList titles = lines.at(t.headerLines - 1).split(QLatin1Char('\t'));
        EXPECT_EQ(titles.size(), t.cols + 1) << what;
        // Looks for the same title line again further down, which would appear if the titles were
        // written per column or per block.
        EXPECT_EQ(lines.count(lines.at(t.headerLines - 1)), 1) << what;
        for (int r = 0; r < t.rows; ++r) {
            const QStringList fields = lines.at(t.headerLines + r).split(QLatin1Char('\t'));
            ASSERT_EQ(fields.size(), t.cols + 1) << what << " row " << r;
            EXPECT_NEAR(CopiedNumber(fields.at(0)), t.index(r), 1e-9) << what << " row " << r;
            for (int c = 0; c < t.cols; ++c) {
                const double expected = t.value(r, c);
                // The tolerance is relative because the values range from about 0.001 to 84. It is
                // also strict enough to require the stored value: 0.0012345 rounded to the four
                // decimals shown would fail.
                EXPECT_NEAR(CopiedNumber(fields.at(c + 1)), expected, std::fabs(expected) * 1e-9)
                    << what << " row " << r << " col " << c;
            }
        }
    }
}

// A power contribution (the cabin takes 3 mW from the dash panel and 1 mW
// from the floor at 100 Hz) in its table window: Select All, Copy gives the
// table as shown, its title row once, the dash panel's rate 3 / 4 = 75 %.
TEST_F(ResultViews, SelectAllThenCopyOfAContributionHoldsItsTableAsShown)
{
    CZuSubsystemTable names;
    names.Add(QStringLiteral("Dash Panel-F"));
    names.Add(QStringLiteral("Floor-F"));
    names.Add(QStringLiteral("Cabin-"));
    CMElement root(QStringLiteral("Root"), nullptr, 0);
    auto* contributions = new CZuRpmPcFunc(QStringLiteral("Power Contribution [Cabin-]"), &root,
                                           ElementKind::PowerContribution);
    root.AddChild(contributions);
    contributions->SetSubsystemName(QStringLiteral("Cabin-"));
    // Two bands, of which the first has power. The table opened is that of the first band, whose
    // frequency leads the title row checked below.
    auto* pc = new CHSEAPowerContribution(QStringLiteral("Cabin-"), &names, 2, nullptr);
    pc->DataIndex(0) = 100.0;
    pc->DataIndex(1) = 125.0;
    pc->GetValuePtr(0, 0, CHSEAPowerContribution::kPower) = 0.003;
    pc->GetValuePtr(0, 1, CHSEAPowerContribution::kPower) = 0.001;
    pc->Recompute(-1);
    contributions->AddRpmData(1000.0, pc);
    CResultWindow* w = CResultViewTemplate::WindowOf(Template("DataView")->OpenView(contributions, m_ctx.Get()));
    ASSERT_NE(w, nullptr);
    const int rows = w->Model()->rowCount();
    // At least the title row and the two sources; the searches below need them.
    ASSERT_GE(rows, 3);
    w->Table()->setCurrentIndex(w->Model()->index(1, 2));
    QTest::keyClick(w->Table(), Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(w->ExecuteCommand(Cmd::EditCopy));
    const QStringList lines = QGuiApplication::clipboard()->text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // As many lines as the table has rows, so the title row is in the text once and no extra title
    // line is added.
    ASSERT_EQ(lines.size(), rows) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lines.first(), QStringLiteral("100\tFlow in from\tInflow Power (W)\tRate (%)\tFlow out to\t"
                                            "Outflow Power (W)\tRate (%)"));
    // value(1) gives an empty string for a line with fewer fields, so the search can pass over
    // short lines without reading beyond their end.
    const auto dash = std::find_if(lines.begin(), lines.end(),
                                   [](const QString& l) { return l.split(QLatin1Char('\t')).value(1) == "Dash Panel-F"; });
    ASSERT_NE(dash, lines.end()) << lines.join(QLatin1Char('\n')).toStdString();
    const QStringList fields = dash->split(QLatin1Char('\t'));
    ASSERT_EQ(fields.size(), 7);
    // The power is copied as stored: with a tolerance this small, a value rounded for display
    // would be noticed as soon as it lost digits.
    EXPECT_NEAR(CopiedNumber(fields.at(2)), 0.003, 1e-15);
    EXPECT_NEAR(CopiedNumber(fields.at(3)), 75.0, 1e-9);
}
