/*
 * Keeps one modeless window per power-contribution function and shows one cavity's results as a
 * chart with a grid of the same numbers. A control click clears the selection, reads the radios
 * into m_nMode and m_nAxis, and calls ShowResults, which rebuilds m_rows and goes on to Recompute;
 * that asks m_calc for a new m_display, draws the chart of the mode and refills the grid. Index r
 * means the same row in m_rows, in m_display and among the graphs of the line chart, and that row
 * sits in grid column r + 1. SetTarget comes before the first show, because Initialize fills the
 * window only once.
 */
#include "gui/views/DlgCavPcView.h"

#include "core/analysis/AnalysisProject.h"
#include "core/bands/GfxUtil.h"
#include "core/model/HSEAOptions.h"
#include "core/results/ResultHooks.h"
#include "core/results/ZuRpmSelFuncs.h"
#include "gui/ui/DialogRunner.h"
#include "gui/ui/DlgSelectSubsystem.h"
#include "gui/views/CompWindowSupport.h"
#include "gui/views/FittingTicker.h"
#include "gui/views/ResultTexts.h"
#include "platform/Format.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "platform/UiSink.h"
#include "gui/ui/CloseWithElement.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedLayout>
#include <QTableWidget>
#include <QVBoxLayout>
#include "gui/ui/CustomPlot.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>

namespace {
constexpr UINT kCaption = 21730;
constexpr UINT kModeTexts[3] = {21731, 21732, 21733};
constexpr UINT kAxisTexts[2] = {21734, 21735};
constexpr UINT kResetText = 21736;
constexpr UINT kFindText = 21737;
constexpr UINT kCloseText = 21729;
constexpr COLORREF kGrey = 0x808080;
// Has all 32 bits set, so it can't equal a colour made by ToColorRef, which leaves the top byte 0.
constexpr COLORREF kNone = static_cast<COLORREF>(-1);
// Grid column widths in twips, at 1440 twips per inch.
constexpr int kIndexColumnTwips = 600;
// At 96 DPI this is about 53 pixels, and the 600 twips of the index column are 40.
constexpr int kValueColumnTwips = 800;

// The map doesn't own the windows. CreateForElement enters a window and its destructor takes it
// out, so a pointer found here belongs to a window that hasn't been destroyed yet.
std::map<const CMElement*, CDlgCavPcView*>& Views()
{
    static std::map<const CMElement*, CDlgCavPcView*> views;
    return views;
}

// A COLORREF holds red in the low byte, then green, then blue: 0x0000FF is pure red, not blue.
// ToColorRef packs the bytes in the same order, so a colour survives the way there and back.
QColor ToQColor(COLORREF c)
{
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

COLORREF ToColorRef(const QColor& c)
{
    return static_cast<COLORREF>(c.red()) | (static_cast<COLORREF>(c.green()) << 8) |
           (static_cast<COLORREF>(c.blue()) << 16);
}

} // namespace

// ---------------------------------------------------------------- rows

void CDlgCavPcView::CDataList::Add(const QString& name, BYTE s, int lineStyle)
{
    // One call appends one entry to each of the four vectors, so they stay equally long and can
    // share a row index. A new row counts in the sums (include 1) and has no colour yet.
    CZuSubsystemTable::Add(name);
    include.push_back(1);
    state.push_back(s);
    style.push_back(lineStyle);
    color.push_back(kNone);
}

void CDlgCavPcView::CDataList::Reset()
{
    // The names and the four vectors have to be emptied together; a leftover entry would shift the
    // state of the rows added next.
    Clear();
    include.clear();
    state.clear();
    style.clear();
    color.clear();
}

// ---------------------------------------------------------------- map

CDlgCavPcView* CDlgCavPcView::CreateForElement(CZuRpmPcFunc* function, QWidget* parent)
{
    // Null means either no function or a window that is already open; a caller that wants the open
    // one gets it from Find.
    if (!function || Find(function))
        return nullptr;
    auto* view = new CDlgCavPcView(function, parent);
    Views()[function] = view;
    // A deleted power-contribution function closes its window first.
    CloseWithElement(view, function);
    return view;
}

BOOL CDlgCavPcView::CloseForElement(CMElement* element)
{
    CDlgCavPcView* view = Find(element);
    if (!view)
        return FALSE;
    // The destructor removes the map entry, so it isn't erased here.
    delete view;
    return TRUE;
}

CDlgCavPcView* CDlgCavPcView::Find(const CMElement* element)
{
    auto it = Views().find(element);
    return it == Views().end() ? nullptr : it->second;
}

// ---------------------------------------------------------------- window

CDlgCavPcView::CDlgCavPcView(CZuRpmPcFunc* function, QWidget* parent) : QDialog(parent), m_function(function)
{
    setWindowTitle(ResString(kCaption));
    setModal(false);
    // Both ways of closing, closeEvent and reject, call deleteLater themselves, so Qt's own
    // deletion on close stays off.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The braces fill ComparisonIds by position: list, hover line, first chart, second chart,
    // table, reset, find, then modes and axes. The bar chart is the first chart and so the one
    // shown at the start.
    const comp_table::ComparisonControls c = comp_table::BuildComparison(
        this, {IDC_ENTRY, IDC_HOVER, IDC_BAR_CHART, IDC_LINE_CHART, IDC_GRID, IDC_RESET, IDC_FIND,
               {IDC_MODE_DB, IDC_MODE_RATE, IDC_MODE_LINE}, {IDC_AXIS_FREQ, IDC_AXIS_RPM},
               {kModeTexts[0], kModeTexts[1], kModeTexts[2]}, {kAxisTexts[0], kAxisTexts[1]}, kResetText, kFindText});
    // The order here must match the tuple of Widgets(). The two charts have the same type, as have
    // the two buttons, so swapping either pair would still compile.
    std::tie(m_entries, m_hover, m_bar, m_line, m_charts, m_grid, m_reset, m_find) = c.Widgets();
    std::copy(std::begin(c.modes), std::end(c.modes), std::begin(m_modes));
    std::copy(std::begin(c.axes), std::end(c.axes), std::begin(m_axes));
    QButtonGroup* modeGroup = c.modeGroup;
    QButtonGroup* axisGroup = c.axisGroup;
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->installEventFilter(this);
    // Without tracking, Qt sends mouse moves only while a button is down, and the hover line would
    // not follow the pointer.
    m_bar->setMouseTracking(true);
    m_bar->installEventFilter(this);
    // Cancel, below the grid: it closes the window as the close box does.
    // It is never the default button, so Enter leaves the window open.
    m_close = new QPushButton(ResString(kCloseText), this);
    m_close->setObjectName(QString::number(IDC_CLOSE));
    m_close->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    if (auto* box = qobject_cast<QVBoxLayout*>(layout()))
        box->addLayout(buttons);
    resize(760, 620);

    // idClicked and the list's activated signal come from user action only. Setting a radio or the
    // current entry from code therefore doesn't start another round of ShowResults.
    connect(modeGroup, &QButtonGroup::idClicked, this, [this](int) {
        // ShowResults builds fresh rows with nothing selected, so the old selection has to go too.
        // ReadControls must run before it, since it chooses chart and rows by m_nMode.
        m_selection.clear();
        ReadControls();
        m_reset->setEnabled(m_nMode == 2);
        ShowResults(m_nEntry);
    });
    connect(axisGroup, &QButtonGroup::idClicked, this, [this](int) {
        m_selection.clear();
        ReadControls();
        // The entries depend on the axis, so the list is refilled and the display starts again
        // from entry 0.
        FillEntries();
        ShowResults(0);
    });
    connect(m_entries, &QComboBox::activated, this, [this](int index) {
        m_selection.clear();
        ReadControls();
        ShowResults(index < 0 ? 0 : m_entries->itemData(index).toInt());
    });
    connect(m_reset, &QPushButton::clicked, this, &CDlgCavPcView::ResetSelection);
    connect(m_find, &QPushButton::clicked, this, &CDlgCavPcView::FindContributor);
    connect(m_close, &QPushButton::clicked, this, &CDlgCavPcView::reject);
    // DrawLines clears the chart and adds one graph per row in row order, so the index of the
    // clicked graph is the row to select.
    connect(m_line, &QCustomPlot::plottableClick, this, [this](QCPAbstractPlottable* p, int, QMouseEvent*) {
        for (int i = 0; i < m_line->graphCount(); ++i)
            if (m_line->graph(i) == p)
                SelectContributor(i);
    });
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int, int) { OnGridClick(); });
}

CDlgCavPcView::~CDlgCavPcView()
{
    auto it = Views().find(m_function);
    // The entry is erased only if it names this very window, so destroying one window can't
    // unregister another one.
    if (it != Views().end() && it->second == this)
        Views().erase(it);
}

QRadioButton* CDlgCavPcView::ModeRadio(int mode) const
{
    return mode >= 0 && mode < 3 ? m_modes[mode] : nullptr;
}

QRadioButton* CDlgCavPcView::AxisRadio(int axis) const
{
    return axis >= 0 && axis < 2 ? m_axes[axis] : nullptr;
}

void CDlgCavPcView::SetTarget(const QString& cavity, CZuRpmPcFunc* function)
{
    m_cavity = cavity;
    m_function = function;
    // Only the calculation is replaced here. Drawing is left to Initialize, which makes its own
    // calculation when no target was set.
    m_calc = std::make_unique<CavPc::CCavPcCalc>(function, cavity);
}

void CDlgCavPcView::showEvent(QShowEvent* event)
{
    Initialize();
    QDialog::showEvent(event);
}

// Runs once, whether called directly or by the first show; showing the window again keeps the
// mode, entry and selection.
void CDlgCavPcView::Initialize()
{
    if (m_initialized)
        return;
    m_initialized = true;
    if (!m_calc)
        m_calc = std::make_unique<CavPc::CCavPcCalc>(m_function, m_cavity);
    m_bLineChart = GetOptionInt(kOptLineChart);
    m_nAxis = 0;
    m_axes[0]->setChecked(true);
    // The totals are obtained before the list is filled and the first results are shown.
    m_calc->ObtainTotalSpl();
    FillEntries();
    ShowResults(0);
    // The window starts in mode 0, where m_rows holds contributors only. The extra 2 make room for
    // the two overall rows of mode 2: 5 contributors give 7 colours, none of them chosen yet.
    m_seriesColors.assign(static_cast<std::size_t>(m_rows.GetCount() + 2), kNone);
    m_modes[2]->setVisible(m_bLineChart != 0);
    m_modes[2]->setEnabled(m_bLineChart != 0);
    m_reset->setEnabled(false);
    m_reset->setVisible(m_bLineChart != 0);
}

void CDlgCavPcView::closeEvent(QCloseEvent* event)
{
    event->accept();
    hide();
    // Deletion waits for the event loop, so the handler that is still running doesn't lose its
    // object. The map entry stays until then.
    deleteLater();
}

void CDlgCavPcView::reject()
{
    hide();
    deleteLater();
}

void CDlgCavPcView::ReadControls()
{
    for (int i = 0; i < 3; ++i)
        if (m_modes[i]->isChecked())
            m_nMode = i;
    // Mode 2 needs its option; without it the window falls back to mode 0.
    if (m_nMode == 2 && !m_bLineChart)
        m_nMode = 0;
    m_nAxis = m_axes[1]->isChecked() ? 1 : 0;
}

void CDlgCavPcView::FillEntries()
{
    m_entries->clear();
    const QStringList texts = m_calc ? m_calc->EntryTexts(m_nAxis) : QStringList();
    // Each item carries its entry number as data, which is what the activated handler passes to
    // ShowResults.
    for (int i = 0; i < texts.size(); ++i)
        m_entries->addItem(texts[i], i);
    if (m_entries->count() > 0)
        m_entries->setCurrentIndex(0);
}

void CDlgCavPcView::ShowResults(int entry)
{
    m_nEntry = entry;
    m_charts->setCurrentWidget(m_nMode == 2 ? static_cast<QWidget*>(m_line) : m_bar);
    m_rows.Reset();
    if (!m_calc)
        return;
    for (const QString& name : m_calc->Contributors(m_nAxis, entry))
        m_rows.Add(name);
    // The two overall rows come last, and the excluding one at the very end starts hidden.
    // SelectContributor and ResetSelection rely on this order: with 5 contributors the overall
    // level is row 5 and the excluding one row 6.
    if (m_nMode == 2) {
        m_rows.Add(QStringLiteral("O.A."), 1, 0);
        m_rows.Add(QStringLiteral("O.A.(Excluding Selected Data)"), 0, 2);
    }
    // The rows must be complete by now, because Recompute hands their include flags to the
    // calculation in mode 2.
    Recompute();
}

// Keeps the rows and their states and works out the numbers again, so a changed selection needs no
// call of ShowResults. The bar modes pass no include flags.
void CDlgCavPcView::Recompute()
{
    if (!m_calc)
        return;
    if (m_nMode == 2)
        m_display = m_calc->Compute(2, m_nAxis, m_nEntry, m_rows.include);
    else
        m_display = m_calc->Compute(m_nMode, m_nAxis, m_nEntry, {});
    if (m_nMode == 2)
        DrawLines();
    else
        DrawBars();
    FillGrid();
}

void CDlgCavPcView::DrawBars()
{
    QCustomPlot* plot = m_bar;
    plot->clearPlottables();
    plot->clearGraphs();
    const int rows = static_cast<int>(m_display.values.size());
    const int points = static_cast<int>(m_display.index.size());
    const bool cumulative = GetOptionInt(kOptCumulative) != 0;
    // Rows of one kind only (all structures or all spaces) are all pale.
    std::vector<bool> structure;
    CAnalysisProject* project = m_calc->GetProject();
    IProjectRoot* root = project ? project->GetRoot() : nullptr;
    // Without a project root each row counts as not structural.
    for (int j = 0; j < rows; ++j)
        structure.push_back(root && root->IsStructure(m_display.rows[j]));
    const int boundary = CavPc::TypeBoundary(structure);
    const std::vector<COLORREF> colors = CavPc::BarColors(rows, boundary, cumulative);

    QVector<double> keys;
    QVector<QString> labels;
    for (int p = 0; p < points; ++p) {
        // Bars stand at 1, 2, 3 and so on, evenly spaced, whatever the real frequencies or speeds
        // are; the real values appear only as tick labels.
        keys << p + 1;
        labels << Sprintf(QStringLiteral("%g"), {m_display.index[static_cast<std::size_t>(p)]});
    }
    QCPBars* below = nullptr;
    for (int j = 0; j < rows; ++j) {
        auto* bars = new QCPBars(plot->xAxis, plot->yAxis);
        bars->setName(m_display.rows[j]);
        bars->setPen(QPen(ToQColor(colors[static_cast<std::size_t>(j)]).darker(130)));
        bars->setBrush(ToQColor(colors[static_cast<std::size_t>(j)]));
        bars->setWidthType(QCPBars::wtPlotCoords);
        bars->setWidth(0.7);
        QVector<double> values;
        for (int p = 0; p < points; ++p)
            values << m_display.values[static_cast<std::size_t>(j)][static_cast<std::size_t>(p)];
        bars->setData(keys, values);
        // Stacks this row on the one before it, so its bar starts where the lower one ends. Rows
        // of 10, 20 and 5 dB reach up to 10, 30 and 35.
        if (below)
            bars->moveAbove(below);
        below = bars;
    }
    // The cumulative display: row i's line is the sum of rows 0..i.
    if (cumulative) {
        QVector<double> sums(points, 0.0);
        for (int j = 0; j < rows; ++j) {
            for (int p = 0; p < points; ++p)
                sums[p] += m_display.values[static_cast<std::size_t>(j)][static_cast<std::size_t>(p)];
            QCPGraph* g = plot->addGraph();
            g->setName(m_display.rows[j]);
            g->setData(keys, sums);
            // The line of the boundary row is three times as thick as the others, which marks
            // where the row type changes.
            g->setPen(QPen(ToQColor(colors[static_cast<std::size_t>(j)]).darker(150), j == boundary ? 3 : 1));
        }
    }
    SetFittingTextTicks(plot->xAxis, keys, labels);
    plot->xAxis->setRange(0.5, points + 0.5);
    plot->xAxis->setLabel(ResString(m_nAxis == 0 ? ResultTexts::FreqHz : ResultTexts::Rpm));
    // The levels are the cavity's unweighted SPL (its shares in mode 0);
    // the title says so beside the SPL windows that may show A-weighted ones.
    plot->yAxis->setLabel(ResString(m_nMode == 0 ? ResultTexts::SplLinear : kModeTexts[1]));
    plot->rescaleAxes(true);
    // Rescaling changed both axes, so their ranges are set afterwards. Bars are 0.7 wide and
    // centred on whole numbers, so half a unit of margin shows the outer ones in full: the first
    // covers 0.65 to 1.35.
    plot->xAxis->setRange(0.5, points + 0.5);
    double top = 0.0;
    for (int p = 0; p < points; ++p) {
        double sum = 0.0;
        for (int j = 0; j < rows; ++j)
            sum += m_display.values[static_cast<std::size_t>(j)][static_cast<std::size_t>(p)];
        top = std::max(top, sum);
    }
    // Leaves 5 percent of air above the tallest stack: a top of 60 gives 63. With no points, or no
    // sum above zero, the range is 0 to 1, so it never has zero height.
    plot->yAxis->setRange(0.0, top > 0.0 ? top * 1.05 : 1.0);
    plot->replot(QCustomPlot::rpQueuedReplot);
}

void CDlgCavPcView::DrawLines()
{
    QCustomPlot* plot = m_line;
    plot->clearPlottables();
    plot->clearGraphs();
    const int rows = static_cast<int>(m_display.values.size());
    // A later display may list more rows than the first one.
    if (static_cast<int>(m_seriesColors.size()) < rows)
        m_seriesColors.resize(static_cast<std::size_t>(rows), kNone);
    for (int j = 0; j < rows; ++j) {
        const auto r = static_cast<std::size_t>(j);
        QCPGraph* g = plot->addGraph();
        g->setName(m_display.rows[j]);
        QVector<double> x, y;
        for (std::size_t p = 0; p < m_display.index.size(); ++p) {
            x << m_display.index[p];
            y << (m_rows.state[r] == 0 ? 0.0 : m_display.values[r][p]);
        }
        g->setData(x, y);
        QColor color;
        // The grey is used for this drawing only and isn't stored, so a row gets its own colour
        // back when it is selected or the selection is reset.
        if (m_rows.state[r] == 2) {
            color = ToQColor(kGrey);
        } else {
            if (m_seriesColors[r] == kNone)
                m_seriesColors[r] = ToColorRef(comp_table::DefaultSeriesColor(j));
            color = ToQColor(m_seriesColors[r]);
        }
        // Style 0 is a solid line of width 2; the dashed and dotted styles are 1 wide.
        // Contributors and the overall level use 0, the excluding row 2.
        QPen pen(color, m_rows.style[r] == 0 ? 2 : 1);
        if (m_rows.style[r] == 2)
            pen.setStyle(Qt::DotLine);
        else if (m_rows.style[r] == 1)
            pen.setStyle(Qt::DashLine);
        g->setPen(pen);
        // A hidden row still gets a graph, so that graph index and row index agree.
        g->setVisible(m_rows.state[r] != 0);
    }
    plot->xAxis->setLabel(ResString(m_nAxis == 0 ? ResultTexts::FreqHz : ResultTexts::Rpm));
    plot->yAxis->setLabel(ResString(ResultTexts::SplLinear));
    QFont font(QStringLiteral("Times New Roman"));
    plot->xAxis->setLabelFont(font);
    plot->yAxis->setLabelFont(font);
    plot->xAxis->setTickLabelFont(QFont(QStringLiteral("Arial")));
    plot->yAxis->setTickLabelFont(QFont(QStringLiteral("Arial")));
    if (m_nAxis == 0) {
        plot->xAxis->setScaleType(QCPAxis::stLogarithmic);
        plot->xAxis->setTicker(QSharedPointer<QCPAxisTickerLog>(new QCPAxisTickerLog));
    } else {
        plot->xAxis->setScaleType(QCPAxis::stLinear);
        plot->xAxis->setTicker(QSharedPointer<QCPAxisTicker>(new QCPAxisTicker));
    }
    // Only visible graphs count here, so the zeros stored for a hidden row don't pull the level
    // axis down to 0.
    plot->rescaleAxes(true);
    plot->replot(QCustomPlot::rpQueuedReplot);
}

// Any missing link from the calculation to the options gives 2 places.
int CDlgCavPcView::DecimalPlaces() const
{
    CAnalysisProject* project = m_calc ? m_calc->GetProject() : nullptr;
    IProjectRoot* root = project ? project->GetRoot() : nullptr;
    CHSEAOptions* options = root ? root->GetHSEAOptions() : nullptr;
    return options ? options->GetDecimalPlaces() : 2;
}

QString CDlgCavPcView::FormatValue(double value) const
{
    // The negated test also catches NaN, which compares false with everything and would otherwise
    // be formatted as a number.
    if (!(value > CavPc::kNoShare))
        return QStringLiteral("---");
    QString text;
    return CGfxUtil::GenFormat(text, value, DecimalPlaces());
}

void CDlgCavPcView::FillGrid()
{
    const int rows = static_cast<int>(m_display.values.size());
    const int points = static_cast<int>(m_display.index.size());
    m_grid->clear();
    // Without rows one empty value column stays beside the index column.
    m_grid->setColumnCount(rows == 0 ? 2 : rows + 1);
    m_grid->setRowCount(points + 1);
    m_grid->setColumnWidth(0, comp_table::TwipsToPixels(m_grid, kIndexColumnTwips));
    for (int c = 1; c < m_grid->columnCount(); ++c)
        m_grid->setColumnWidth(c, comp_table::TwipsToPixels(m_grid, kValueColumnTwips));
    auto set = [this](int row, int col, const QString& text, bool header) {
        auto* item = new QTableWidgetItem(text);
        if (header)
            item->setBackground(m_grid->palette().button());
        // The table takes ownership of the item, and clear() above has deleted those of the last
        // filling.
        m_grid->setItem(row, col, item);
    };
    set(0, 0, ResString(m_nAxis == 0 ? ResultTexts::FreqHz : ResultTexts::Rpm), true);
    for (int p = 0; p < points; ++p)
        set(p + 1, 0, Sprintf(QStringLiteral("%g"), {m_display.index[static_cast<std::size_t>(p)]}), true);
    for (int j = 0; j < rows; ++j) {
        const auto r = static_cast<std::size_t>(j);
        set(0, j + 1, m_display.rows[j], true);
        // A hidden row keeps its headed column and only its numbers are blank, so column j + 1
        // still belongs to row j.
        const bool hidden = m_nMode == 2 && r < m_rows.state.size() && m_rows.state[r] == 0;
        for (int p = 0; p < points; ++p)
            set(p + 1, j + 1, hidden ? QString() : FormatValue(m_display.values[r][static_cast<std::size_t>(p)]), false);
    }
    // The set widths are the least: names and numbers are shown whole.
    comp_table::WidenToContents(m_grid);
}

// ---------------------------------------------------------------- selection

void CDlgCavPcView::SelectContributor(int row)
{
    if (!m_bLineChart || m_nMode != 2)
        return;
    // The last two rows are the overall levels. Clicking one of them changes no state, but its
    // grid column is still selected below.
    const int contributors = m_rows.GetCount() - 2;
    if (row >= 0 && row < contributors) {
        // Clicks add up, and a second click on the same row doesn't take it out; ResetSelection
        // empties the list.
        if (std::find(m_selection.begin(), m_selection.end(), row) == m_selection.end())
            m_selection.push_back(row);
        // Selected rows keep their colour and leave the excluding sum, the others turn grey and
        // stay in it. With 5 contributors and row 1 selected, include begins 1, 0, 1, 1, 1 and the
        // states begin 2, 1, 2, 2, 2.
        for (int r = 0; r < contributors; ++r) {
            const bool selected = std::find(m_selection.begin(), m_selection.end(), r) != m_selection.end();
            m_rows.include[static_cast<std::size_t>(r)] = selected ? 0 : 1;
            m_rows.state[static_cast<std::size_t>(r)] = selected ? 1 : 2;
        }
        m_rows.state[static_cast<std::size_t>(contributors + 1)] = 1;
    }
    Recompute();
    // Comes after Recompute, which refills the grid.
    SelectGridColumn(row);
}

void CDlgCavPcView::ResetSelection()
{
    m_selection.clear();
    const int n = m_rows.GetCount();
    for (int r = 0; r < n; ++r) {
        m_rows.include[static_cast<std::size_t>(r)] = 1;
        m_rows.state[static_cast<std::size_t>(r)] = r == n - 1 ? 0 : 1;
    }
    SelectGridColumn(-1);
    if (m_nMode == 2)
        Recompute();
}

void CDlgCavPcView::SelectGridColumn(int row)
{
    // Column 0 holds the frequencies or speeds, so row 0 is column 1.
    comp_table::SelectColumn(m_grid, row < 0 ? -1 : row + 1);
}

// Reacts to cell clicks only, so the column that SelectContributor selects from code doesn't lead
// back here.
void CDlgCavPcView::OnGridClick()
{
    if (m_nMode != 2)
        return;
    // One whole column: from row 1 to the last row.
    const int column = comp_table::WholeSelectedColumn(m_grid);
    if (column >= 1)
        SelectContributor(column - 1);
}

int CDlgCavPcView::HoverAt(double x, double y)
{
    // In mode 2 there are no stacks to look up, so the hover line is emptied and -1 returned.
    const int row = m_nMode == 2 ? -1 : CavPc::HoverRow(m_display.values, x, y);
    m_hover->setText(row >= 0 ? m_display.rows[row] : QString());
    return row;
}

void CDlgCavPcView::FindContributor()
{
    // The names are taken from the header row in column order, so an index in this table is also a
    // row number for the selection below.
    CZuSubsystemTable names;
    for (int c = 1; c < m_grid->columnCount(); ++c)
        if (QTableWidgetItem* item = m_grid->item(0, c))
            names.Add(item->text());
    CAnalysisProject* project = m_calc ? m_calc->GetProject() : nullptr;
    CDlgSelectSubsystem picker(project ? project->GetModelProject() : nullptr, this);
    picker.SetSubsystemTable(names, FALSE);
    picker.EnableWaveTypeChoice(FALSE);
    if (RunDialog(picker) != QDialog::Accepted)
        return;
    const int row = names.GetIndex(picker.GetSelectedName());
    if (row < 0)
        return;
    if (m_nMode == 2)
        SelectContributor(row);
    else
        SelectGridColumn(row);
}

QString CDlgCavPcView::GridText() const
{
    return comp_table::TableText(m_grid);
}

void CDlgCavPcView::CopyGrid()
{
    comp_table::CopyText(GridText(), kMsgClipboard);
}

bool CDlgCavPcView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_C && (key->modifiers() & Qt::ControlModifier)) {
            CopyGrid();
            // Stops the event here; otherwise the table's own copy key would put just the current
            // cell on the clipboard.
            return true;
        }
    }
    if (watched == m_bar && (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPointF pos = mouse->position();
        // The mouse position is in widget pixels, while HoverAt expects bar number and level, so
        // both axes convert it first.
        const int row = HoverAt(m_bar->xAxis->pixelToCoord(pos.x()), m_bar->yAxis->pixelToCoord(pos.y()));
        if (event->type() == QEvent::MouseButtonPress && row >= 0)
            SelectGridColumn(row);
    }
    return QDialog::eventFilter(watched, event);
}
