/*
 * Compares the results of several experiments for one subsystem at a time, as a level table, a
 * difference table and a chart. Create builds m_infos from the project and the groups; the chosen
 * subsystem, axis mode, fixed value and local point are kept as indices, and the tables and the
 * chart are rebuilt from them after a choice. SetElement and SetElementList must therefore come
 * before Create. Selections in the chart, the level table or the selection window meet in
 * SelectExperiment, which passes them on. A modeless window is registered under a key and deletes
 * itself on closing, while a modal one lives on the caller's stack.
 */
#include "gui/experiment/DlgExpDataComp.h"

#include "core/measurement/DaqExperiment.h"
#include "core/measurement/DaqProject.h"
#include "core/model/HSEAOptions.h"
#include "gui/experiment/DlgDaqDataManagement.h"
#include "gui/experiment/DlgSelectViewData.h"
#include "gui/ui/DataExchange.h"
#include "gui/ui/DialogRunner.h"
#include "gui/ui/KeyedWindows.h"
#include "gui/ui/DlgSelectSubsystem.h"
#include "gui/ui/MSFlexGrid.h"
#include "platform/Format.h"
#include "platform/Messages.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "platform/UiSink.h"

#include "gui/ui/CustomPlot.h"

#include <QButtonGroup>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <map>

namespace {
constexpr UINT kComparisonCaption = 22780;
constexpr UINT kLocalPointCaption = 22781;
constexpr UINT kSubsystemLabel = 22782;
constexpr UINT kFixedLabel = 22783;
constexpr UINT kLocalPointLabel = 22784;
constexpr UINT kAxisTexts[2] = {22785, 22786};
constexpr int kAxisIds[2] = {3301, 3302};
constexpr UINT kSelectByName = 22787;
constexpr UINT kViewData = 22788;
// Widths are in twips, twentieths of a point: 600 is 30 points and 1000 is 50.
constexpr int kHeaderColumnTwips = 600;
constexpr int kDataColumnTwips = 1000;
constexpr COLORREF kWhite = 0xFFFFFF;
// A COLORREF holds its bytes as 0x00BBGGRR, so the low byte is red: 0x0000FF is pure red, and
// 0x00FFFF is red plus green, that is yellow.
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kYellow = 0x00FFFF;

// The comparisons of each flavour by the window that opened them.
using SubsystemRegistry = CKeyedWindows<CDlgExpDataComp>;
// The tag is never defined; it only makes the second registry a type of its own, so that one key
// can stand for a window of each flavour.
struct LocalPointTag;
using LocalPointRegistry = CKeyedWindows<CDlgExpDataComp, QObject*, LocalPointTag>;

// Both registries are told, so the caller need not look at the flavour. DestroyWindow and the
// destructor both come here, so Leave is also called for windows a registry does not hold.
void UnregisterComparison(const CDlgExpDataComp* dialog)
{
    SubsystemRegistry::Leave(dialog);
    LocalPointRegistry::Leave(dialog);
}

QColor SeriesColor(int i)
{
    static const QColor colours[] = {Qt::blue, Qt::red, QColor(0, 140, 0), Qt::magenta, QColor(0, 150, 160),
                                     QColor(200, 120, 0), Qt::darkBlue, Qt::darkRed, Qt::darkGray};
    // The colours repeat after nine series: index 8 is dark grey and index 9 is blue again.
    return colours[i % static_cast<int>(std::size(colours))];
}

// Sets the fixed row and column of a comparison table.
void ShapeTable(CMSFlexGrid& grid, int rows, int cols)
{
    grid.SetCols(cols);
    grid.SetRows(rows);
    // The heading row is fixed only when there is at least one more row below it to scroll.
    grid.SetFixedRows(rows > 1 ? 1 : 0);
    grid.SetFixedCols(1);
    grid.SetColWidth(0, kHeaderColumnTwips);
    grid.SetAllowUserResizing(1);
}
} // namespace

// ---------------------------------------------------------------- registries

int CDlgExpDataComp::RunModalDialog(CDlgExpDataComp& dialog, CDaqProject* daq, const CMElementList& groups)
{
    // Create reads the project and the groups, so both have to be set before it runs; RunDialog
    // then blocks until the user closes the window.
    dialog.SetElement(daq);
    dialog.SetElementList(groups);
    dialog.Create();
    return RunDialog(dialog);
}

CDlgExpDataComp* CDlgExpDataComp::CreateInstance(QObject* key, QWidget* parent)
{
    return SubsystemRegistry::Create(key, [parent] { return new CDlgExpDataComp(ExpCompFlavour::Subsystem, 0, parent); });
}

CDlgExpDataComp* CDlgExpDataComp::FindInstance(QObject* key) { return SubsystemRegistry::Find(key); }

BOOL CDlgExpDataComp::DestroyInstance(QObject* key) { return SubsystemRegistry::Destroy(key) ? TRUE : FALSE; }

int CDlgExpDataComp::RunModal(CDaqProject* daq, const CMElementList& groups)
{
    // The dialog is a local object, so the modal flag has to be 1: it makes closing go through
    // QDialog::reject. With 0 the close would reach DestroyWindow, whose deleteLater must not be
    // used on an object on the stack.
    CDlgExpDataComp dialog(ExpCompFlavour::Subsystem, 1, nullptr);
    return RunModalDialog(dialog, daq, groups);
}

CDlgExpLPDataComp* CDlgExpLPDataComp::CreateInstance(QObject* key, QWidget* parent)
{
    // The downcast holds because this function is where windows enter the local point registry,
    // and it creates nothing but CDlgExpLPDataComp.
    return static_cast<CDlgExpLPDataComp*>(
        LocalPointRegistry::Create(key, [parent] { return new CDlgExpLPDataComp(0, parent); }));
}

CDlgExpLPDataComp* CDlgExpLPDataComp::FindInstance(QObject* key)
{
    return static_cast<CDlgExpLPDataComp*>(LocalPointRegistry::Find(key));
}

BOOL CDlgExpLPDataComp::DestroyInstance(QObject* key) { return LocalPointRegistry::Destroy(key) ? TRUE : FALSE; }

int CDlgExpLPDataComp::RunModal(CDaqProject* daq, const CMElementList& groups)
{
    CDlgExpLPDataComp dialog(1, nullptr);
    return RunModalDialog(dialog, daq, groups);
}

CDlgExpLPDataComp::CDlgExpLPDataComp(int modal, QWidget* parent)
    : CDlgExpDataComp(ExpCompFlavour::LocalPoint, modal, parent)
{
}

// ---------------------------------------------------------------- window

CDlgExpDataComp::CDlgExpDataComp(ExpCompFlavour flavour, int modal, QWidget* parent)
    : QDialog(parent), m_flavour(flavour), m_bModal(modal), m_fixedList(new QComboBox(this)),
      m_chart(new QCustomPlot(this)), m_levelGrid(new CMSFlexGrid(this)), m_diffGrid(new CMSFlexGrid(this)),
      m_subsystems(new QComboBox(this)), m_axisGroup(new QButtonGroup(this)),
      m_selectByName(new QPushButton(ResString(kSelectByName), this)),
      m_viewData(new QPushButton(ResString(kViewData), this))
{
    const bool localPoints = flavour == ExpCompFlavour::LocalPoint;
    setWindowTitle(ResString(localPoints ? kLocalPointCaption : kComparisonCaption));
    setModal(modal != 0);
    auto* choices = new QGridLayout;
    choices->addWidget(new QLabel(ResString(kSubsystemLabel), this), 0, 0);
    choices->addWidget(m_subsystems, 0, 1);
    // The local point box exists in this flavour alone, which is why other methods test
    // m_localPoints for null before using it.
    if (localPoints) {
        m_localPoints = new QComboBox(this);
        choices->addWidget(new QLabel(ResString(kLocalPointLabel), this), 0, 2);
        choices->addWidget(m_localPoints, 0, 3);
        connect(m_localPoints, &QComboBox::activated, this, &CDlgExpDataComp::OnLocalPointChosen);
    }
    choices->addWidget(new QLabel(ResString(kFixedLabel), this), 1, 0);
    choices->addWidget(m_fixedList, 1, 1);
    for (int mode = 0; mode < 2; ++mode) {
        // The loop index serves as the axis mode: 0 puts frequency on the chart's x axis, 1 puts
        // RPM there.
        m_axis[mode] = ddx::Radio(kAxisTexts[mode], kAxisIds[mode], m_axisGroup, mode, this);
        choices->addWidget(m_axis[mode], 1, 2 + mode);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_selectByName);
    buttons->addWidget(m_viewData);
    buttons->addStretch(1);
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->addWidget(close);
    // Push buttons in a QDialog are auto-default, so Enter pressed in a table or a combo box could
    // trigger one of them; this turns that off.
    for (QPushButton* b : {m_selectByName, m_viewData, close->button(QDialogButtonBox::Close)})
        b->setAutoDefault(false);

    m_chart->setMinimumSize(420, 220);
    // The new row 0 moves the axis area down one row and frees cell (0, 0) for the title.
    m_chart->plotLayout()->insertRow(0);
    m_title = new QCPTextElement(m_chart, QString(), QFont(QStringLiteral("Times New Roman"), 11, QFont::Bold));
    m_chart->plotLayout()->addElement(0, 0, m_title);
    m_chart->legend->setVisible(true);
    m_chart->setInteractions(QCP::iSelectPlottables);
    auto* tables = new QHBoxLayout;
    tables->addWidget(m_levelGrid, 3);
    tables->addWidget(m_diffGrid, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addWidget(m_chart, 3);
    layout->addLayout(tables, 2);
    layout->addLayout(buttons);
    resize(820, 640);

    // QComboBox::activated and idClicked report choices by the user, not changes made in code, so
    // setCurrentIndex and setChecked do not come back into these handlers.
    connect(m_subsystems, &QComboBox::activated, this, &CDlgExpDataComp::OnSubsystemChosen);
    connect(m_fixedList, &QComboBox::activated, this, &CDlgExpDataComp::OnFixedChosen);
    connect(m_axisGroup, &QButtonGroup::idClicked, this, &CDlgExpDataComp::OnAxisChosen);
    connect(m_selectByName, &QPushButton::clicked, this, &CDlgExpDataComp::OnSelectByName);
    connect(m_viewData, &QPushButton::clicked, this, &CDlgExpDataComp::OnViewData);
    connect(close, &QDialogButtonBox::rejected, this, &CDlgExpDataComp::reject);
    // Graphs are added in series order, so the index of the clicked graph is also the experiment's
    // index.
    connect(m_chart, &QCustomPlot::plottableClick, this, [this](QCPAbstractPlottable* p, int, QMouseEvent*) {
        for (int i = 0; i < m_chart->graphCount(); ++i)
            if (m_chart->graph(i) == p)
                SelectExperiment(i);
    });
    // Ctrl+C copies the whole table (in place of the grid's own copy).
    m_levelGrid->installEventFilter(this);
    m_diffGrid->installEventFilter(this);
    // Mouse releases go to the child widget under the pointer, the viewport for cells and the
    // header for headings, so both need the filter as well as the grid.
    m_levelGrid->viewport()->installEventFilter(this);
    m_levelGrid->horizontalHeader()->installEventFilter(this);
    // The lists hold plain pointers to project elements, so they must be told when one of these
    // goes.
    m_going.Listen([this](CMElement* going) { ForgetGoing(going); });
}

CDlgExpDataComp::~CDlgExpDataComp()
{
    // This repeats part of DestroyWindow because a window can also be deleted without it, by its
    // parent or as a modal dialog leaving scope.
    CDlgSelectViewData::DestroyInstance(this);
    UnregisterComparison(this);
}

void CDlgExpDataComp::SetElementList(const CMElementList& groups)
{
    m_groups.Clear();
    m_groups.Append(groups);
}

const CDlgExpDataComp::CDataInfo* CDlgExpDataComp::CurrentInfo() const
{
    // An index outside the list, such as 0 with no subsystems, gives null, so callers have to test
    // the result. The pointer goes into m_infos and is stale once Create builds that list anew.
    return m_nInfo >= 0 && m_nInfo < static_cast<int>(m_infos.size()) ? &m_infos[static_cast<std::size_t>(m_nInfo)]
                                                                       : nullptr;
}

ExpCompFormat CDlgExpDataComp::Format() const
{
    // Without a project, a current subsystem or options, the corresponding fields keep the
    // defaults of ExpCompFormat.
    ExpCompFormat f;
    const CDataInfo* info = CurrentInfo();
    if (m_pDaqProject && info)
        f.acoustic = m_pDaqProject->IsAcoustic(info->name) != FALSE;
    IProjectRoot* root = m_pDaqProject ? m_pDaqProject->GetRoot() : nullptr;
    if (CHSEAOptions* options = root ? root->GetHSEAOptions() : nullptr)
        f.decimals = options->GetDecimalPlaces();
    return f;
}

void CDlgExpDataComp::Create()
{
    // The indices start at the first entry before anything is built, because RebuildFixedValues
    // already reads m_nInfo and m_nAxisMode.
    m_nAxisMode = m_nInfo = m_nFixed = 0;
    if (m_flavour == ExpCompFlavour::LocalPoint)
        m_nLocalPoint = 0;
    m_infos = BuildExpCompDataInfos(m_pDaqProject, m_groups, m_flavour);
    // The subsystem comparison shows nothing when the fixed values fail.
    if (RebuildFixedValues() || m_flavour == ExpCompFlavour::LocalPoint) {
        FillTablesAndChart();
        FillSubsystemList();
        FillFixedList();
        FillLocalPointList();
    }
    m_viewData->setEnabled(GetOptionInt(ExpCompIds::ViewDataOption) != 0);
    // Filling the lists does not set their current entries as the members say, so the controls are
    // written last.
    WriteControls();
}

// Drops the pointers to an element that is going, and to whatever lies within it, at once, but
// leaves the redrawing to ShowPresentResults. Subsystems that hold nothing of it stay as they are.
void CDlgExpDataComp::ForgetGoing(CMElement* going)
{
    // The whole project going closes the window.
    if (!going)
        return;
    bool held = false;
    for (CDataInfo& info : m_infos) {
        bool touched = false;
        // Counting down keeps the removal from shifting entries that are still to be looked at.
        for (int i = info.experiments.GetSize() - 1; i >= 0; --i)
            if (IsWithin(info.experiments.At(i), going)) {
                info.experiments.Remove(i);
                touched = true;
            }
        for (const CMElement* f : info.functions)
            touched = touched || IsWithin(f, going);
        if (touched) {
            // One affected function empties the whole list, since its entries are matched to
            // experiments and table columns by position. Until the refresh gathers them again the
            // list is empty, not stale.
            info.functions.clear();
            held = true;
        }
    }
    // Many elements may go in one operation; the flag lets the first of them ask for a refresh and
    // the others share it.
    if (!held || m_refreshAsked)
        return;
    m_refreshAsked = true;
    // The queued call runs once control is back in the event loop, not in the middle of the
    // removal. With this as its context it is dropped if the window is destroyed first.
    QMetaObject::invokeMethod(this, [this] { ShowPresentResults(); }, Qt::QueuedConnection);
}

void CDlgExpDataComp::ShowPresentResults()
{
    m_refreshAsked = false;
    for (CDataInfo& info : m_infos)
        GatherExpCompFunctions(info, m_flavour);
    // The fixed value shown stays chosen where the new axis still has it.
    const double fixed = m_nFixed >= 0 && m_nFixed < static_cast<int>(m_fixed.size())
                             ? m_fixed[static_cast<std::size_t>(m_nFixed)]
                             : 0.0;
    const bool hadFixed = m_nFixed >= 0 && m_nFixed < static_cast<int>(m_fixed.size());
    // This overwrites m_fixed, so the value shown had to be saved above; the old index alone would
    // point to another value if entries had gone.
    const bool ok = RebuildFixedValues();
    // The first entry is the fallback. If 400 was chosen as index 2 of 100, 200, 400 and the new
    // list is 200, 400, the search finds it at index 1.
    m_nFixed = 0;
    if (hadFixed)
        for (std::size_t i = 0; i < m_fixed.size(); ++i)
            if (m_fixed[i] == fixed) {
                m_nFixed = static_cast<int>(i);
                break;
            }
    if (ok || m_flavour == ExpCompFlavour::LocalPoint) {
        FillTablesAndChart();
        FillFixedList();
    } else {
        // In the subsystem flavour a failure empties the chart, both tables and the fixed values,
        // so nothing from the departed results stays in view. The subsystem list is kept, and
        // another one can be chosen.
        m_chart->clearGraphs();
        m_chart->replot(QCustomPlot::rpQueuedReplot);
        m_levelGrid->Clear();
        m_diffGrid->Clear();
        m_fixedList->clear();
    }
    WriteControls();
}

// Refills m_fixed for the current subsystem and axis mode and returns true only for Ok. Differing
// axes bring up a message whose text depends on the flavour; other failures are silent, and the
// caller decides what to do with the false result.
bool CDlgExpDataComp::RebuildFixedValues()
{
    const CDataInfo* info = m_nInfo >= 0 ? CurrentInfo() : nullptr;
    const ExpCompFixedResult r = MakeExpCompFixedValues(info, m_nAxisMode, m_fixed);
    if (r == ExpCompFixedResult::AxesDiffer)
        AfxMessageBox(m_flavour == ExpCompFlavour::Subsystem ? ExpCompIds::AxesDiffer
                                                              : ExpCompIds::AxesDifferAfterList);
    return r == ExpCompFixedResult::Ok;
}

void CDlgExpDataComp::WriteControls()
{
    // The flag makes the choice handlers return at once while the controls are written. The former
    // value is put back at the end instead of false, so a call made during another filling does
    // not end that one early.
    const bool filling = std::exchange(m_filling, true);
    if (m_nAxisMode == 0 || m_nAxisMode == 1)
        m_axis[m_nAxisMode]->setChecked(true);
    // An index past the end of the list is shown as no choice (-1); the member itself is not
    // changed.
    m_subsystems->setCurrentIndex(m_nInfo < m_subsystems->count() ? m_nInfo : -1);
    m_fixedList->setCurrentIndex(m_nFixed < m_fixedList->count() ? m_nFixed : -1);
    if (m_localPoints)
        m_localPoints->setCurrentIndex(m_nLocalPoint < m_localPoints->count() ? m_nLocalPoint : -1);
    m_filling = filling;
}

void CDlgExpDataComp::FillSubsystemList()
{
    m_subsystems->clear();
    for (std::size_t i = 0; i < m_infos.size(); ++i)
        m_subsystems->addItem(m_infos[i].name, static_cast<int>(i));
}

void CDlgExpDataComp::FillFixedList()
{
    m_fixedList->clear();
    for (std::size_t i = 0; i < m_fixed.size(); ++i)
        m_fixedList->addItem(Sprintf(QStringLiteral("%g"), {m_fixed[i]}), static_cast<int>(i));
}

void CDlgExpDataComp::FillLocalPointList()
{
    if (!m_localPoints)
        return;
    const CDataInfo* info = CurrentInfo();
    if (!info || info->functions.empty())
        return;
    bool agree = true;
    // Where the experiments disagree the user is told, yet the list is still filled with the count
    // returned. A count of 3 gives LP#1 to LP#3, carrying the zero-based indices 0 to 2 as data.
    const int points = ExpCompLocalPoints(*info, agree);
    if (!agree)
        AfxMessageBox(ExpCompIds::LocalPointsDiffer);
    m_localPoints->clear();
    for (int p = 0; p < points; ++p)
        m_localPoints->addItem(Sprintf(QStringLiteral("LP#%d"), {p + 1}), p);
}

void CDlgExpDataComp::FillTablesAndChart()
{
    // The graphs are about to be rebuilt with thin pens, so an earlier highlight no longer
    // applies.
    m_nSelected = -1;
    if (m_flavour == ExpCompFlavour::LocalPoint && m_nLocalPoint < 0) {
        // Without a local point the tables are emptied and the chart stays.
        m_levelGrid->SetCols(2);
        for (int r = 0; r < m_levelGrid->GetRows(); ++r)
            m_levelGrid->SetTextMatrix(r, 1, QString());
        m_diffGrid->Clear();
        return;
    }
    FillLevelTable();
    FillDifferenceTable();
    FillChart();
}

void CDlgExpDataComp::FillLevelTable()
{
    // Experiment i stands in column i + 1, since column 0 holds the headings; the selection code
    // relies on this. The local point is clamped to 0 because the subsystem flavour has no choice
    // of one.
    const ExpCompTable t = MakeExpCompLevelTable(CurrentInfo(), m_fixed, m_nFixed, m_nAxisMode,
                                                 std::max(m_nLocalPoint, 0), Format());
    CMSFlexGrid& g = *m_levelGrid;
    // Redrawing is off while the cells are written one by one, so each way out of this method has
    // to turn it on again.
    g.SetRedraw(false);
    if (!t.valid) {
        g.SetCols(2);
        for (int r = 0; r < g.GetRows(); ++r)
            g.SetTextMatrix(r, 1, QString());
        g.SetRedraw(true);
        return;
    }
    g.Clear();
    ShapeTable(g, t.rows, t.cols);
    for (int c = 1; c < t.cols; ++c)
        g.SetColWidth(c, kDataColumnTwips);
    for (int r = 0; r < t.rows; ++r)
        for (int c = 0; c < t.cols; ++c)
            g.SetTextMatrix(r, c, t.At(r, c));
    g.SetRedraw(true);
}

void CDlgExpDataComp::FillDifferenceTable()
{
    CMSFlexGrid& g = *m_diffGrid;
    g.SetRedraw(false);
    g.Clear();
    const ExpCompTable t =
        MakeExpCompDifferenceTable(CurrentInfo(), m_fixed, m_nFixed, m_nAxisMode, std::max(m_nLocalPoint, 0));
    if (t.valid) {
        ShapeTable(g, t.rows, t.cols);
        // The first data column is four times the usual width, 4000 twips.
        g.SetColWidth(1, 4 * kDataColumnTwips);
        for (int r = 0; r < t.rows; ++r)
            for (int c = 0; c < t.cols; ++c) {
                g.SetTextMatrix(r, c, t.At(r, c));
                // Red cells also get white text so that it can be read; yellow cells keep their
                // text colour.
                if (t.MarkAt(r, c) == ExpCompMark::Red) {
                    g.SetCellForeColor(r, c, kWhite);
                    g.SetCellBackColor(r, c, kRed);
                } else if (t.MarkAt(r, c) == ExpCompMark::Yellow) {
                    g.SetCellBackColor(r, c, kYellow);
                }
            }
    }
    g.SetRedraw(true);
}

void CDlgExpDataComp::FillChart()
{
    const CDataInfo* info = CurrentInfo();
    const ExpCompFormat format = Format();
    const std::vector<ExpCompSeries> series =
        MakeExpCompSeries(info, m_fixed, m_nFixed, m_nAxisMode, std::max(m_nLocalPoint, 0), format.acoustic);
    // Starting from no graphs keeps graph index and experiment index the same, which the click
    // handler and HighlightSeries depend on.
    m_chart->clearGraphs();
    for (std::size_t i = 0; i < series.size(); ++i) {
        QCPGraph* graph = m_chart->addGraph();
        graph->setName(series[i].label);
        graph->setPen(QPen(SeriesColor(static_cast<int>(i)), 1));
        QVector<double> x, y;
        for (std::size_t j = 0; j < series[i].x.size(); ++j) {
            x << series[i].x[j];
            // 0 means no value: a gap in the line.
            y << (series[i].y[j] == 0.0 ? std::numeric_limits<double>::quiet_NaN() : series[i].y[j]);
        }
        // The last argument promises QCustomPlot that x is already ascending, so it does not sort;
        // the series must be delivered in that order.
        graph->setData(x, y, true);
    }
    m_title->setText(info ? info->name : QString());
    const QFont titleFont(QStringLiteral("Times New Roman"));
    const QFont tickFont(QStringLiteral("Arial"));
    for (QCPAxis* axis : {m_chart->xAxis, m_chart->yAxis}) {
        axis->setLabelFont(titleFont);
        axis->setTickLabelFont(tickFont);
    }
    m_chart->xAxis->setLabel(m_nAxisMode == 1 ? QStringLiteral("RPM") : QStringLiteral("Freq. [Hz]"));
    const bool structure = m_pDaqProject && info && m_pDaqProject->IsStructure(info->name);
    m_chart->yAxis->setLabel(structure ? QStringLiteral("Velocity Level [dB]") : QStringLiteral("SPL [dB]"));
    // Scale and ticker are set together in both branches, because the same axis object serves both
    // modes and would otherwise keep the settings of the former one.
    if (m_nAxisMode == 0) {
        m_chart->xAxis->setScaleType(QCPAxis::stLogarithmic);
        m_chart->xAxis->setTicker(QSharedPointer<QCPAxisTickerLog>(new QCPAxisTickerLog));
    } else {
        m_chart->xAxis->setScaleType(QCPAxis::stLinear);
        m_chart->xAxis->setTicker(QSharedPointer<QCPAxisTicker>(new QCPAxisTicker));
    }
    m_chart->rescaleAxes();
    if (m_nAxisMode == 0 && m_chart->xAxis->range().lower > 0) {
        // Whole decades.
        const QCPRange r = m_chart->xAxis->range();
        // Data from 63 to 5000 Hz has logarithms of about 1.8 and 3.7, which round outward to 1
        // and 4, so the axis runs from 10 to 10000. The test for a positive lower end is needed
        // because zero and negative numbers have no logarithm.
        m_chart->xAxis->setRange(std::pow(10.0, std::floor(std::log10(r.lower))),
                                 std::pow(10.0, std::ceil(std::log10(r.upper))));
    }
    // A queued replot is drawn from the event loop, so several requests in a row cost one drawing.
    m_chart->replot(QCustomPlot::rpQueuedReplot);
}

void CDlgExpDataComp::HighlightSeries(int i)
{
    m_nSelected = i;
    for (int g = 0; g < m_chart->graphCount(); ++g) {
        QPen pen = m_chart->graph(g)->pen();
        // The chosen graph is 3 wide and the others go back to 1, which also undoes an earlier
        // highlight.
        pen.setWidth(g == i ? 3 : 1);
        m_chart->graph(g)->setPen(pen);
    }
    m_chart->replot(QCustomPlot::rpQueuedReplot);
}

// ---------------------------------------------------------------- controls

void CDlgExpDataComp::OnSubsystemChosen(int index)
{
    if (m_filling)
        return;
    // The index has to be set first, since RebuildFixedValues finds the subsystem through it.
    m_nInfo = index;
    const bool ok = RebuildFixedValues();
    // The local point flavour carries on without fixed values, as it does in Create.
    if (!ok && m_flavour == ExpCompFlavour::Subsystem)
        return;
    FillFixedList();
    m_fixedList->setCurrentIndex(m_nFixed < m_fixedList->count() ? m_nFixed : -1);
    if (m_localPoints) {
        FillLocalPointList();
        // The first local point is chosen before the tables are filled, because a point of the
        // former subsystem need not exist here.
        m_nLocalPoint = 0;
        m_localPoints->setCurrentIndex(m_localPoints->count() > 0 ? 0 : -1);
    }
    FillTablesAndChart();
    // An open selection window still shows the lists of the former subsystem and is sent the new
    // ones.
    SendListsToSelection();
}

void CDlgExpDataComp::OnFixedChosen(int index)
{
    if (m_filling)
        return;
    m_nFixed = index;
    FillTablesAndChart();
}

void CDlgExpDataComp::OnLocalPointChosen(int index)
{
    if (m_filling || !m_localPoints)
        return;
    // No choice becomes -1, for which FillTablesAndChart blanks the tables and leaves the chart
    // alone.
    m_nLocalPoint = index < 0 ? -1 : m_localPoints->itemData(index).toInt();
    FillTablesAndChart();
}

void CDlgExpDataComp::OnAxisChosen(int mode)
{
    if (m_filling)
        return;
    m_nAxisMode = mode;
    // The old index belongs to the other axis's values and means nothing in the list about to be
    // built.
    m_nFixed = 0;
    if (!RebuildFixedValues() && m_flavour == ExpCompFlavour::Subsystem)
        return;
    FillTablesAndChart();
    FillSubsystemList();
    FillFixedList();
    m_levelGrid->SetRow(m_levelGrid->GetRow());
    // Refilling the combo boxes has lost their current entries; this puts them back from the
    // members.
    WriteControls();
}

void CDlgExpDataComp::OnSelectByName()
{
    QStringList names;
    // The names come from the heading row, starting at column 1, so position 0 in the list is
    // experiment 0. If two experiments share a name, indexOf finds the first.
    for (int c = 1; c < m_levelGrid->GetCols(); ++c)
        names << m_levelGrid->GetTextMatrix(0, c);
    CDlgSelectSubsystem dialog(this);
    dialog.SetSubsystems(names);
    dialog.EnableWaveTypeChoice(FALSE);
    if (RunDialog(dialog) != QDialog::Accepted)
        return;
    const int i = static_cast<int>(names.indexOf(dialog.GetSelectedName()));
    if (i >= 0)
        SelectExperiment(i);
}

void CDlgExpDataComp::OnViewData()
{
    // This window is both the key and the parent of the selection window, which is how
    // SendListsToSelection, SelectExperiment and the destructor find it again.
    CDlgSelectViewData* selection = CDlgSelectViewData::CreateInstance(this, this);
    if (!selection)
        return;
    CMElementList groups, checked;
    MakeExpCompSelectionLists(m_pDaqProject, m_groups, m_nInfo, m_flavour, groups, checked);
    selection->SetGroups(groups);
    selection->SetCheckedExperiments(checked);
    selection->Create();
    selection->show();
}

void CDlgExpDataComp::SendListsToSelection()
{
    CDlgSelectViewData* selection = CDlgSelectViewData::FindInstance(this);
    if (!selection)
        return;
    CMElementList groups, checked;
    MakeExpCompSelectionLists(m_pDaqProject, m_groups, m_nInfo, m_flavour, groups, checked);
    // The message carries addresses of local lists that end with this method, so the receiver must
    // copy what it wants to keep.
    SendMessage(selection, ViewDataMsg::ReplaceLists, reinterpret_cast<WPARAM>(&groups),
                reinterpret_cast<LPARAM>(&checked));
}

void CDlgExpDataComp::CopyTable(const CMSFlexGrid& grid)
{
    std::vector<QStringList> rows;
    for (int r = 0; r < grid.GetRows(); ++r) {
        QStringList row;
        for (int c = 0; c < grid.GetCols(); ++c)
            row << grid.GetTextMatrix(r, c);
        rows.push_back(row);
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
        AfxMessageBox(ExpCompIds::ClipboardFailed);
        return;
    }
    // The clipboard takes ownership of the data in setMimeData, so it is not deleted here. It is
    // created only after the clipboard test, so the early return leaves nothing behind.
    auto* data = new QMimeData;
    data->setData(QStringLiteral("text/plain"),
                  MakeExpCompClipboardText(m_subsystems->currentText(), m_fixedList->currentText(), rows));
    clipboard->setMimeData(data);
}

// Brings one experiment forward everywhere: it thickens the graph, scrolls to and selects the
// table column, then tells the parent and an open selection window. Clicks, the choice by name and
// messages from the selection window end up here.
void CDlgExpDataComp::SelectExperiment(int i)
{
    HighlightSeries(i);
    if (i + 1 < m_levelGrid->GetCols()) {
        m_levelGrid->SetLeftCol(i + 1);
        SelectLevelColumn(i + 1);
    }
    const CDataInfo* info = CurrentInfo();
    CDAQExperiment* x = info ? ExpCompExperiment(*info, i) : nullptr;
    // The parent is told only when the subsystem has functions. The selection window below is told
    // in any case, and x is null there if no subsystem is current.
    if (parentWidget() && info && !info->functions.empty())
        SendMessage(parentWidget(), DataManagementMsg::SelectExperiment, reinterpret_cast<WPARAM>(x));
    if (CDlgSelectViewData* selection = CDlgSelectViewData::FindInstance(this))
        SendMessage(selection, ViewDataMsg::SelectElement, reinterpret_cast<WPARAM>(x));
}

void CDlgExpDataComp::SelectLevelColumn(int col)
{
    CMSFlexGrid& g = *m_levelGrid;
    // With the heading row alone there are no data cells to select.
    if (g.GetRows() < 2)
        return;
    g.SetCol(col);
    // The range runs from row 1 to the last row within one column, the very shape OnLevelGridClick
    // looks for.
    g.SetRow(1);
    g.SetColSel(col);
    g.SetRowSel(g.GetRows() - 1);
}

void CDlgExpDataComp::OnLevelGridClick()
{
    CMSFlexGrid& g = *m_levelGrid;
    // Only a full single column counts as choosing an experiment. In a table of 10 rows, a
    // selection from row 1 to row 9 in column 3 chooses experiment 2. With one data row, a click
    // on any data cell already meets the test.
    if (g.GetRows() > 1 && g.GetRow() == 1 && g.GetRowSel() == g.GetRows() - 1 && g.GetCol() == g.GetColSel() &&
        g.GetCol() >= 1)
        SelectExperiment(g.GetCol() - 1);
}

bool CDlgExpDataComp::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress && (watched == m_levelGrid || watched == m_diffGrid)) {
        auto* key = static_cast<QKeyEvent*>(e);
        // The keypad flag is masked out before the comparison, and the rest must be Ctrl alone:
        // Ctrl+Shift+C goes on to the grid.
        if (key->key() == Qt::Key_C && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
            CopyTable(*static_cast<CMSFlexGrid*>(watched));
            return true;
        }
    }
    if (e->type() == QEvent::MouseButtonRelease) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w == m_levelGrid->horizontalHeader()) {
            // A click on a column's header selects the whole column.
            int row = -1, col = -1;
            // The position is relative to the header, while CellAt is asked on the grid, so it is
            // converted first.
            const QPoint at = w->mapTo(m_levelGrid, static_cast<QMouseEvent*>(e)->position().toPoint());
            if (m_levelGrid->CellAt(at, row, col) && row == 0 && col >= 1)
                SelectLevelColumn(col);
        }
        // The filter sees the release before the grid does. The queued call looks at the selection
        // after the grid has handled the event and settled it.
        if (w == m_levelGrid->horizontalHeader() || w == m_levelGrid->viewport())
            QMetaObject::invokeMethod(this, [this] { OnLevelGridClick(); }, Qt::QueuedConnection);
    }
    return QDialog::eventFilter(watched, e);
}

bool CDlgExpDataComp::event(QEvent* e)
{
    if (e->type() != CMessageEvent::EventType())
        return QDialog::event(e);
    auto* m = static_cast<CMessageEvent*>(e);
    const CDataInfo* info = CurrentInfo();
    switch (m->Message()) {
    case ViewDataMsg::Selected: {
        auto* element = reinterpret_cast<CMElement*>(m->WParam());
        // The element is matched against the owner of each function, and the position found serves
        // as the experiment index. An element that belongs to no function here changes nothing.
        for (std::size_t i = 0; info && element && i < info->functions.size(); ++i)
            if (info->functions[i]->GetOwner() == element) {
                SelectExperiment(static_cast<int>(i));
                break;
            }
        return true;
    }
    case ViewDataMsg::CheckedList: {
        auto* list = reinterpret_cast<const CMElementList*>(m->WParam());
        if (!list || !info)
            return true;
        // The index is in range because info is not null. This is the same entry reached without
        // const, so that it can be changed.
        CDataInfo& current = m_infos[static_cast<std::size_t>(m_nInfo)];
        current.experiments.Clear();
        // The entries are copied into the subsystem's own list, and the functions are then
        // gathered afresh to match it.
        current.experiments.Append(*list);
        GatherExpCompFunctions(current, m_flavour);
        if (!ExpCompAxesAgree(current, m_nAxisMode))
            AfxMessageBox(ExpCompIds::AxesDifferAfterList);
        FillTablesAndChart();
        return true;
    }
    default: return QDialog::event(e);
    }
}

void CDlgExpDataComp::reject()
{
    // The Close button and Esc both arrive here. Only a modal dialog has a RunDialog call waiting
    // for its result; a modeless one is taken down instead.
    if (m_bModal)
        QDialog::reject();
    else
        DestroyWindow();
}

void CDlgExpDataComp::closeEvent(QCloseEvent* e)
{
    if (m_bModal) {
        QDialog::closeEvent(e);
        return;
    }
    // The event is refused because DestroyWindow does the hiding and the deletion itself, leaving
    // nothing for Qt's own closing to do.
    e->ignore();
    DestroyWindow();
}

void CDlgExpDataComp::DestroyWindow()
{
    // Deletion comes later, so the window is hidden at once for the user.
    hide();
    CDlgSelectViewData::DestroyInstance(this);
    // Leaving the registry now keeps FindInstance from returning a window that is waiting to be
    // deleted.
    UnregisterComparison(this);
    // The call can come from a signal of the window's own Close button, so the object has to
    // outlive the handler. The event loop deletes it afterwards, which requires that it was made
    // with new.
    deleteLater();
}
