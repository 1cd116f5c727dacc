/*
 * Builds the shared part of the SPL comparison windows and keeps the fixed-value list, the level
 * table and the line chart in step with a calculation object. A derived class supplies that object
 * through Calc(), builds its entries in Prepare() and draws through DrawChart(). The first show
 * runs Initialize(), which fills the list, table and chart once. Later a new fixed value only
 * recomputes and refills, while a new axis also rebuilds the list and the table's shape. Line
 * clicks, whole-column selections and picked names end in ChooseEntry() with an entry index, one
 * less than the table column.
 */
#include "gui/views/SplCompWindow.h"

#include "core/analysis/AnalysisProject.h"
#include "gui/ui/ControlRules.h"
#include "gui/ui/DialogRunner.h"
#include "gui/ui/DlgSelectSubsystem.h"
#include "gui/views/CompWindowSupport.h"
#include "gui/views/DlgCompSplBySingleIP.h"
#include "gui/views/DlgCompStAcSplBySingleIP.h"
#include "gui/views/ResultTexts.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"
#include "gui/ui/CloseWithElement.h"

#include <QButtonGroup>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedLayout>
#include <QTableWidget>
#include <QVBoxLayout>
#include "gui/ui/CustomPlot.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {
// String resource ids in the order of the chart modes: the position here is the number that
// m_chartMode holds, and position 2 belongs to the line chart.
constexpr UINT kSplModeTexts[3] = {21731, 21732, 21741};
constexpr UINT kSplAxisTexts[2] = {21734, 21735};
constexpr UINT kClearText = 21742;
constexpr UINT kByNameText = 21743;
// Width of the table's first column in twips.
constexpr int kFirstColumnTwips = 600;
constexpr int kColumnTwips = 1100;

// A line-style code of the chart as a pen: 0 solid, 1 dash, 2 dot,
// 3 dash-dot, 4 dash-dot-dot, 6 a heavier solid line.
QPen LinePen(const QColor& color, int style)
{
    // Style 6 differs only in width, 2.5 instead of 1.5, and falls to the default branch, so it
    // stays solid. An unlisted code such as 5 is drawn like 0.
    QPen pen(color, style == 6 ? 2.5 : 1.5);
    switch (style) {
    case 1: pen.setStyle(Qt::DashLine); break;
    case 2: pen.setStyle(Qt::DotLine); break;
    case 3: pen.setStyle(Qt::DashDotLine); break;
    case 4: pen.setStyle(Qt::DashDotDotLine); break;
    default: break;
    }
    return pen;
}

// Finds the title by its place: a second layout row exists once a title row has been put above the
// axis rectangle. A text element already at the top is reused, so repeated drawing does not stack
// up titles.
void SetTitle(QCustomPlot* plot, const QString& title)
{
    auto* text = plot->plotLayout()->rowCount() > 1 ? qobject_cast<QCPTextElement*>(plot->plotLayout()->element(0, 0))
                                                    : nullptr;
    if (!text) {
        // The new row pushes the axis rectangle down to row 1, which leaves cell (0, 0) free for
        // the text element.
        plot->plotLayout()->insertRow(0);
        text = new QCPTextElement(plot, title, QFont(QStringLiteral("Times New Roman"), 12, QFont::Bold));
        plot->plotLayout()->addElement(0, 0, text);
    }
    text->setText(title);
}
} // namespace

// Only builds and connects the widgets. Calc(), Prepare() and DrawChart() are pure virtual and
// can't be called while the base class is under construction, so filling waits for showEvent().
CSplCompWindow::CSplCompWindow(CAnalysisProject* project, QWidget* parent) : QDialog(parent), m_project(project)
{
    // The window goes before its analysis project does.
    CloseWithElement(this, project);
    setModal(false);
    // closeEvent() and reject() schedule the deletion themselves, so the attribute stays off.
    setAttribute(Qt::WA_DeleteOnClose, false);
    const comp_table::ComparisonControls c = comp_table::BuildComparison(
        this, {IDC_FIXED, IDC_HOVER, IDC_AREA_CHART, IDC_LINE_CHART, IDC_TABLE, IDC_CLEAR, IDC_BY_NAME,
               {IDC_MODE_DB, IDC_MODE_PERCENT, IDC_MODE_LINES}, {IDC_AXIS_FREQ, IDC_AXIS_RPM},
               {kSplModeTexts[0], kSplModeTexts[1], kSplModeTexts[2]}, {kSplAxisTexts[0], kSplAxisTexts[1]}, kClearText, kByNameText});
    // The widgets are assigned by position, so the order of the members here has to match the
    // order in which Widgets() returns them.
    std::tie(m_fixedList, m_hover, m_area, m_line, m_charts, m_table, m_clear, m_byName) = c.Widgets();
    std::copy(std::begin(c.modes), std::end(c.modes), std::begin(m_modes));
    std::copy(std::begin(c.axes), std::end(c.axes), std::begin(m_axes));
    QButtonGroup* modeGroup = c.modeGroup;
    QButtonGroup* axisGroup = c.axisGroup;
    // With tracking on, the chart gets mouse moves without a button held down.
    m_area->setMouseTracking(true);
    m_area->installEventFilter(this);
    // Row 0 and column 0 are the headers; the thin header strip only lets
    // the user widen the columns.
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setFixedHeight(6);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_table->setSelectionMode(QAbstractItemView::ContiguousSelection);
    // Both filters are needed: key presses arrive at the table itself, while mouse events of a
    // scrolling view arrive at its viewport.
    m_table->installEventFilter(this);
    m_table->viewport()->installEventFilter(this);
    resize(780, 640);

    // idClicked comes from the user's clicks only, not from setChecked(). The mode is stored first
    // because ChartModeChanged() is to find the new one in m_chartMode.
    connect(modeGroup, &QButtonGroup::idClicked, this, [this](int mode) {
        m_chartMode = mode;
        ChartModeChanged();
    });
    connect(axisGroup, &QButtonGroup::idClicked, this, [this](int) { OnAxisChanged(); });
    connect(m_fixedList, &QComboBox::activated, this, [this](int index) {
        if (index < 0)
            return;
        Calc().SetFixedIndex(m_fixedList->itemData(index).toInt());
        Refresh();
    });
    connect(m_clear, &QPushButton::clicked, this, [this] { ClearChoice(); });
    connect(m_byName, &QPushButton::clicked, this, &CSplCompWindow::SelectByName);
    // The position of the clicked graph is the entry index, because DrawLines() adds one graph for
    // each entry, hidden and empty ones included.
    connect(m_line, &QCustomPlot::plottableClick, this, [this](QCPAbstractPlottable* p, int, QMouseEvent*) {
        for (int i = 0; i < m_line->graphCount(); ++i)
            if (m_line->graph(i) == p)
                ChooseEntry(i);
    });
}

QRadioButton* CSplCompWindow::ModeRadio(int mode) const
{
    return mode >= 0 && mode < 3 ? m_modes[mode] : nullptr;
}

QRadioButton* CSplCompWindow::AxisRadio(int axis) const
{
    return axis >= 0 && axis < 2 ? m_axes[axis] : nullptr;
}

void CSplCompWindow::showEvent(QShowEvent* event)
{
    Initialize();
    QDialog::showEvent(event);
}

// Runs once. The flag is set before Prepare(), so a window whose preparation failed is not
// prepared again when it is shown later.
void CSplCompWindow::Initialize()
{
    if (m_initialized)
        return;
    m_initialized = true;
    // Without entries the list, charts, table and axis radios are greyed out, and the return keeps
    // the calculation from being run on nothing.
    if (!Prepare()) {
        for (QWidget* w : {static_cast<QWidget*>(m_fixedList), static_cast<QWidget*>(m_area),
                           static_cast<QWidget*>(m_line), static_cast<QWidget*>(m_table),
                           static_cast<QWidget*>(m_axes[0]), static_cast<QWidget*>(m_axes[1])})
            w->setEnabled(false);
        return;
    }
    Calc().Recompute();
    FillFixedList();
    LayoutTable();
    FillTable();
    DrawChart();
}

// Hides at once and leaves the deletion to the event loop, so handlers still running on this
// window finish before the object goes.
void CSplCompWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    hide();
    deleteLater();
}

// Escape ends in reject(), whose default would only hide the dialog. This override schedules the
// deletion as well, so both ways of closing end alike.
void CSplCompWindow::reject()
{
    hide();
    deleteLater();
}

// Leaves the table's shape alone, so it fits changes that keep the number of points and entries,
// such as another fixed value. A change of those counts needs LayoutTable() first.
void CSplCompWindow::Refresh()
{
    Calc().Recompute();
    FillTable();
    DrawChart();
}

// Stores each text's position as item data, which the activated handler passes back as the fixed
// index. Selecting the first item in code does not emit activated, so the calculation is told
// directly and nothing is redrawn here; the callers do that.
void CSplCompWindow::FillFixedList()
{
    m_fixedList->clear();
    const QStringList texts = Calc().FixedValueTexts();
    for (int i = 0; i < texts.size(); ++i)
        m_fixedList->addItem(texts[i], i);
    if (m_fixedList->count() > 0) {
        Calc().SetFixedIndex(0);
        m_fixedList->setCurrentIndex(0);
    }
}

// Adds one row and one column for the headers kept inside the table: 10 points and 4 entries give
// 11 rows by 5 columns. The blank labels stop the header strip from showing column numbers.
void CSplCompWindow::LayoutTable()
{
    comp_table::Shape(m_table, Calc().PointCount() + 1, Calc().EntryCount() + 1);
    QStringList blank;
    for (int c = 0; c < m_table->columnCount(); ++c)
        blank << QString();
    m_table->setHorizontalHeaderLabels(blank);
    // A twip is 1/1440 inch, so 600 twips are about 40 pixels at 96 dpi.
    m_table->setColumnWidth(0, comp_table::TwipsToPixels(m_table, kFirstColumnTwips));
    for (int c = 1; c < m_table->columnCount(); ++c)
        m_table->setColumnWidth(c, comp_table::TwipsToPixels(m_table, kColumnTwips));
}

void CSplCompWindow::FillTable()
{
    // Every cell is written again: the table keeps its shape.
    comp_table::Fill(m_table, Calc().TableCells(2));
    comp_table::WidenToContents(m_table);
}

// The order matters: the axis decides which fixed values are offered, and refilling the list
// resets the fixed index to 0 before the values are recomputed. The table is then shaped to the
// new point count before it is filled. The last chosen entry's column is selected again at the
// end, once the new columns exist.
void CSplCompWindow::OnAxisChanged()
{
    Calc().SetAxisMode(m_axes[1]->isChecked() ? 1 : 0);
    FillFixedList();
    Calc().Recompute();
    LayoutTable();
    FillTable();
    DrawChart();
    SelectEntryColumn(LastChosenEntry());
}

void CSplCompWindow::ShowChartOfMode()
{
    m_charts->setCurrentWidget(m_chartMode == 2 ? static_cast<QWidget*>(m_line) : m_area);
}

void CSplCompWindow::DrawLines()
{
    QCustomPlot* plot = m_line;
    plot->clearPlottables();
    plot->clearGraphs();
    const SplComp::LineData lines = Calc().Lines();
    // Taken by reference and not const, because the first drawing stores a base colour in the
    // entry itself.
    std::vector<SplComp::CDataStruct>& entries = Calc().Entries();
    QVector<double> x(lines.x.begin(), lines.x.end());
    for (int e = 0; e < static_cast<int>(entries.size()); ++e) {
        SplComp::CDataStruct& entry = entries[static_cast<std::size_t>(e)];
        QCPGraph* graph = plot->addGraph();
        graph->setName(entry.name);
        // The chart's own colour of the series is the entry's from its first drawing on.
        if (entry.baseColor == 0)
            entry.baseColor = RefFromColor(comp_table::DefaultSeriesColor(e));
        // A drawnColor of 0 means that none is set, and the base colour is used.
        const COLORREF color = entry.drawnColor != 0 ? entry.drawnColor : entry.baseColor;
        graph->setPen(LinePen(ColorFromRef(color), entry.lineStyle));
        const std::vector<double>& y = lines.y[static_cast<std::size_t>(e)];
        // An entry that is hidden or has no values keeps its graph, only invisible, so that graph
        // and entry indexes stay equal for the click handler.
        graph->setVisible(entry.shown != 0 && !y.empty());
        if (y.empty())
            continue;
        QVector<double> values;
        // A NaN value makes the plot break the line there, so a missing point shows as a gap
        // instead of a false level.
        for (const double v : y)
            values << (v == SplComp::kMissingPoint ? std::nan("") : v);
        // The last argument says that the x values are already ascending; the plot then does not
        // sort them.
        graph->setData(x, values, true);
    }
    SetTitle(plot, m_target);
    const QFont labelFont(QStringLiteral("Times New Roman"));
    const QFont tickFont(QStringLiteral("Arial"));
    plot->xAxis->setLabelFont(labelFont);
    plot->yAxis->setLabelFont(labelFont);
    plot->xAxis->setTickLabelFont(tickFont);
    plot->yAxis->setTickLabelFont(tickFont);
    // A minimum above the maximum marks a range that no point has filled; the axis then keeps the
    // range it had.
    const bool hasX = lines.xMin <= lines.xMax;
    if (Calc().GetAxisMode() == 0) {
        plot->xAxis->setLabel(ResString(ResultTexts::FreqHz));
        plot->xAxis->setScaleType(QCPAxis::stLogarithmic);
        // The scale type does not bring its own tick marks, so scale and ticker are switched
        // together in both branches.
        plot->xAxis->setTicker(QSharedPointer<QCPAxisTickerLog>(new QCPAxisTickerLog));
        const SplComp::AxisRange r = SplComp::DecadeRange(lines.xMin, lines.xMax);
        // A logarithmic axis can't reach zero or below, hence the check on the lower end.
        if (hasX && r.lower > 0.0 && r.upper > r.lower)
            plot->xAxis->setRange(r.lower, r.upper);
    } else {
        plot->xAxis->setLabel(ResString(ResultTexts::Rpm));
        plot->xAxis->setScaleType(QCPAxis::stLinear);
        plot->xAxis->setTicker(QSharedPointer<QCPAxisTicker>(new QCPAxisTicker));
        // A single speed would give a range of no width, so 3000 to 3000 becomes 3000 to 3001.
        if (hasX)
            plot->xAxis->setRange(lines.xMin, lines.xMax > lines.xMin ? lines.xMax : lines.xMin + 1.0);
    }
    plot->yAxis->setLabel(QStringLiteral("SPL [dB]"));
    const SplComp::AxisRange y = lines.yMin <= lines.yMax ? SplComp::LevelRange(lines.yMin, lines.yMax)
                                                          : SplComp::AxisRange{0.0, 100.0};
    plot->yAxis->setRange(y.lower, y.upper > y.lower ? y.upper : y.lower + 10.0);
    plot->replot(QCustomPlot::rpQueuedReplot);
}

QString CSplCompWindow::TableText() const
{
    return comp_table::TableText(m_table);
}

void CSplCompWindow::CopyTable()
{
    comp_table::CopyText(TableText(), kMsgClipboard);
}

// Names are entered in entry order, and the index looked up for the picked name is used as the
// entry. Cancelling the dialog or a name not found changes nothing.
void CSplCompWindow::SelectByName()
{
    CZuSubsystemTable names;
    for (const QString& name : Calc().EntryNames())
        names.Add(name);
    CDlgSelectSubsystem picker(nullptr, this);
    picker.SetSubsystemTable(names, FALSE);
    picker.EnableWaveTypeChoice(FALSE);
    if (RunDialog(picker) != QDialog::Accepted)
        return;
    const int entry = names.GetIndex(picker.GetSelectedName());
    if (entry >= 0)
        ChooseEntry(entry);
}

// Entry 0 stands in column 1 because column 0 holds the row headers; a negative entry is passed on
// as -1.
void CSplCompWindow::SelectEntryColumn(int entry)
{
    comp_table::SelectColumn(m_table, entry < 0 ? -1 : entry + 1);
}

bool CSplCompWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_table && event->type() == QEvent::KeyPress) {
        // Ctrl+C and no other shift key copies the whole table.
        auto* key = static_cast<QKeyEvent*>(event);
        // The keypad bit is masked out, since it says where the key sits and not which shift key
        // is held. Consuming the event below also keeps the table view from copying just its
        // current cell over the text.
        const Qt::KeyboardModifiers shifts = key->modifiers() & ~Qt::KeypadModifier;
        if (key->key() == Qt::Key_C && shifts == Qt::ControlModifier) {
            CopyTable();
            return true;
        }
    }
    if (watched == m_table->viewport() && event->type() == QEvent::MouseButtonPress) {
        // A press on a column's header cell selects the whole column, as
        // the flex grid does.
        const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
        const int row = m_table->rowAt(pos.y());
        const int col = m_table->columnAt(pos.x());
        // rowAt() and columnAt() give -1 outside the cells, so such presses fall through. A
        // consumed press can't replace the column selection with the single header cell.
        if (row == 0 && col >= 1) {
            comp_table::SelectColumn(m_table, col);
            return true;
        }
    }
    // The choice is made on release, so a header click and a drag over a whole column both count.
    // Column 3 chooses entry 2. The event is not consumed and goes on to the table.
    if (watched == m_table->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const int column = comp_table::WholeSelectedColumn(m_table);
        if (column >= 1)
            ChooseEntry(column - 1);
    }
    return QDialog::eventFilter(watched, event);
}
