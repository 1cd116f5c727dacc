/*
 * Provides the data windows for RPM functions and multi-vector RPM functions, with a shared bar
 * for axis, band range, moving average and weighting. Bar handlers store the choice in the core or
 * the options and then call UpdateAllViews(), which leads to the derived window's OnUpdate().
 * Before tables are read, the document's ApplySettings() copies axis, averaging and band pair into
 * the function. The function then feeds the table through a source object and the graph through
 * RebuildGraph(). Detach() clears the function pointers, after which the windows' updates do
 * nothing.
 */
#include "gui/views/TLXDataWindow.h"

#include "core/bands/OctaveManager.h"
#include "core/common/DataFormat.h"
#include "core/model/HSEAOptions.h"
#include "core/results/ResultEnvironment.h"
#include "core/results/ZuRpmFunc.h"
#include "core/results/ZuRpmSelFuncs.h"
#include "gui/ui/DataExchange.h"
#include "gui/ui/FlowLayout.h"
#include "gui/views/ResultTableModel.h"
#include "gui/views/ResultTexts.h"
#include "gui/views/ResultViewRouting.h"
#include "platform/Format.h"
#include "platform/Messages.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTextStream>
#include <QTreeWidget>

namespace {

// Uses the control id as the object name, so the button can be found by its number.
QRadioButton* Radio(QWidget* bar, QHBoxLayout* row, const QString& text, int id)
{
    auto* b = new QRadioButton(text, bar);
    b->setObjectName(QString::number(id));
    row->addWidget(b);
    return b;
}

} // namespace

// The derived windows pass their own m_doc as the core. A base class is built before the members,
// so that object does not exist yet; this constructor may only bind the reference, and the
// handlers use it later.
CTLXDataWindow::CTLXDataWindow(CTLXDataCore& core, const COctaveManager* bands, CHSEAOptions* options,
                               QWidget* parent)
    : CResultWindow(options, parent), m_core(core), m_bands(bands)
{
    // The bar's controls in groups that stay together; a window too narrow
    // for one line wraps the groups onto further lines.
    auto* bar = new QWidget(this);
    auto* flow = new CFlowLayout(bar, 12);
    flow->setContentsMargins(4, 2, 4, 2);
    // Returns the box as parent for the controls and its row for placing them. The flow layout
    // sees each box as one item, which is what keeps its controls together when the line wraps.
    auto group = [bar, flow] {
        auto* g = new QWidget(bar);
        auto* row = new QHBoxLayout(g);
        row->setContentsMargins(0, 0, 0, 0);
        flow->addWidget(g);
        return std::make_pair(g, row);
    };
    auto [axisBox, axisRow] = group();
    auto* axisGroup = new QButtonGroup(bar);
    m_axis0 = Radio(axisBox, axisRow, ResString(ResultTexts::FreqHz), 3216);
    m_axis1 = Radio(axisBox, axisRow, ResString(ResultTexts::Rpm), 3220);
    axisGroup->addButton(m_axis0);
    axisGroup->addButton(m_axis1);
    auto [rangeBox, rangeRow] = group();
    auto* rangeGroup = new QButtonGroup(bar);
    m_range0 = Radio(rangeBox, rangeRow, ResString(ResultTexts::Band), 3282);
    m_range1 = Radio(rangeBox, rangeRow, ResString(ResultTexts::Overall), 3283);
    rangeGroup->addButton(m_range0);
    rangeGroup->addButton(m_range1);
    m_low = new QComboBox(rangeBox);
    m_low->setObjectName(QStringLiteral("3284"));
    m_high = new QComboBox(rangeBox);
    m_high->setObjectName(QStringLiteral("3285"));
    rangeRow->addWidget(m_low);
    rangeRow->addWidget(new QLabel(QStringLiteral("-"), rangeBox));
    rangeRow->addWidget(m_high);
    auto [averageBox, averageRow] = group();
    m_average = new QCheckBox(ResString(ResultTexts::Average), averageBox);
    m_average->setObjectName(QStringLiteral("3286"));
    averageRow->addWidget(m_average);
    m_width = new QLineEdit(averageBox);
    m_width->setObjectName(QStringLiteral("3287"));
    m_width->setMaximumWidth(60);
    averageRow->addWidget(m_width);
    auto [weightBox, weightRow] = group();
    auto* weightGroup = new QButtonGroup(bar);
    m_weight0 = Radio(weightBox, weightRow, ResString(ResultTexts::AWeighted), 3184);
    m_weight1 = Radio(weightBox, weightRow, ResString(ResultTexts::Linear), 3190);
    weightGroup->addButton(m_weight0);
    weightGroup->addButton(m_weight1);
    m_copy = new QPushButton(ResString(ResultTexts::Copy), bar);
    m_copy->setObjectName(QStringLiteral("3064"));
    flow->addWidget(m_copy);
    SetBarWidget(bar);

    // Sent without a pane as sender and with hint 0, so the derived OnUpdate() renews list, table
    // and graph.
    auto all = [this] { UpdateAllViews(kNoPane, 0); };
    // clicked comes only from the user, so the setChecked() calls in InitBar() and
    // OnOptionsApplied() do not run these handlers.
    connect(m_axis0, &QRadioButton::clicked, this, [this, all] {
        m_core.SetAxisMode(0);
        UpdateBarControls();
        all();
    });
    connect(m_axis1, &QRadioButton::clicked, this, [this, all] {
        m_core.SetAxisMode(1);
        UpdateBarControls();
        all();
    });
    connect(m_range0, &QRadioButton::clicked, this, [this, all] {
        UpdateBarControls();
        m_core.SetRangeMode(0);
        all();
    });
    connect(m_range1, &QRadioButton::clicked, this, [this, all] {
        UpdateBarControls();
        // An overall value is a band sum in dB, so the dB option is switched on before the redraw
        // reads it.
        m_core.SetRangeMode(1);
        if (m_options)
            m_options->SetShowDataInDB(TRUE);
        all();
    });
    auto bandChosen = [this, all] {
        // An empty combo box has index -1, which must not reach the core as a band number.
        if (m_low->currentIndex() >= 0 && m_high->currentIndex() >= 0)
            m_core.SetBandRange(m_low->currentIndex(), m_high->currentIndex());
        all();
    };
    connect(m_low, &QComboBox::activated, this, bandChosen);
    connect(m_high, &QComboBox::activated, this, bandChosen);
    connect(m_average, &QCheckBox::clicked, this, [this, all] {
        int width = 0;
        // The box has already changed its state when clicked arrives, so a width that can't be
        // read means putting the check back by hand.
        if (!ReadAverageWidth(width)) {
            // Nothing is taken: the check shows the average as it stands.
            m_average->setChecked(m_core.GetMovingAverage() != 0);
            return;
        }
        UpdateBarControls();
        m_core.SetMovingAverage(m_average->isChecked() ? 1 : 0);
        m_core.SetAverageRpm(width);
        all();
    });
    connect(m_width, &QLineEdit::editingFinished, this, [this] { OnAverageChanged(); });
    // The weighting lives in the options, 1 for A-weighted and 0 for linear; the redraw picks it
    // up from there.
    connect(m_weight0, &QRadioButton::clicked, this, [this, all] {
        if (m_options)
            m_options->SetWeightingFilter(1);
        all();
    });
    connect(m_weight1, &QRadioButton::clicked, this, [this, all] {
        if (m_options)
            m_options->SetWeightingFilter(0);
        all();
    });
    connect(m_copy, &QPushButton::clicked, this, [this] { OnCopyTable(); });
    InstallOptionsCommand();
}

// The base class runs the options command first, so the bar is refreshed from the values it
// leaves. The message is the one that event() answers with OnOptionsApplied().
void CTLXDataWindow::OnOptions()
{
    CResultWindow::OnOptions();
    // The bar follows the changed options.
    if (QObject* frame = RecordedWindow(OpenedFor()))
        SendToFrame(frame, kMsgRefreshDataBar);
}

// While the flag is set OnAverageChanged() returns at once. Reading can take the focus from the
// field and so raise editingFinished again, which would otherwise start a second read inside the
// first.
bool CTLXDataWindow::ReadAverageWidth(int& width)
{
    m_readingWidth = true;
    // A width whose half width leaves no row with a full window would show
    // no value at all: the field takes 0 up to the widest that leaves one.
    const bool read = ddx::ReadInt(m_width, width, 0, m_core.GetHighestAverageRpm());
    m_readingWidth = false;
    return read;
}

// Reached on Enter and when the field loses the focus. A width outside the permitted range changes
// neither the core nor the views.
void CTLXDataWindow::OnAverageChanged()
{
    int width = 0;
    if (m_readingWidth || !ReadAverageWidth(width))
        return;
    UpdateBarControls();
    m_core.SetAverageRpm(width);
    UpdateAllViews(kNoPane, 0);
}

void CTLXDataWindow::InitBar()
{
    // Clearing, filling and selecting in code would send index-change signals; both lists stay
    // silent until the function returns.
    const QSignalBlocker b1(m_low);
    const QSignalBlocker b2(m_high);
    m_axis0->setChecked(m_core.GetAxisMode() == 0);
    m_axis1->setChecked(m_core.GetAxisMode() == 1);
    m_range0->setChecked(m_core.GetRangeMode() == 0);
    m_range1->setChecked(m_core.GetRangeMode() == 1);
    m_average->setChecked(m_core.GetMovingAverage() != 0);
    const int width = m_core.GetAverageRpm();
    m_width->setText(QString::number(width));
    // The half width follows the stored width; a fresh project keeps no entry.
    m_core.RecomputeHalfWidth();
    // A band sum is in dB; orders hold no bands to sum.
    if (m_core.GetAxisMode() == 1 && m_core.GetRangeMode() == 1 && !HoldsOrders() && m_options)
        m_options->SetShowDataInDB(TRUE);
    m_low->clear();
    m_high->clear();
    if (m_bands) {
        for (int i = 0; i < m_bands->GetFreqCount(); ++i) {
            m_low->addItem(m_bands->GetFreqAsString(i));
            m_high->addItem(m_bands->GetFreqAsString(i));
        }
    }
    // List positions are band indexes, so the selection can be set only after filling. Without
    // bands the lists are empty and nothing is selected.
    m_low->setCurrentIndex(m_core.GetBandLow());
    m_high->setCurrentIndex(m_core.GetBandHigh());
    const bool aWeighting = m_options && m_options->GetWeightingFilter() == 1;
    m_weight0->setChecked(aWeighting);
    m_weight1->setChecked(!aWeighting);
    // Comes last because it reads the radios and the check box set above.
    UpdateBarControls();
}

// Without a result environment the subsystem counts as not acoustic.
bool CTLXDataWindow::IsAcousticSubsystem() const
{
    IResultEnvironment* env = ResultEnvironment();
    return env && env->IsAcoustic(m_core.GetSubsystemName());
}

// Takes axis, range and averaging from the controls and not from the core, so the controls must be
// set before the call; -1 means that neither radio of a pair is checked. It enables controls and
// shows or hides the select pane, but changes no stored setting.
void CTLXDataWindow::UpdateBarControls()
{
    const int axis = m_axis1->isChecked() ? 1 : (m_axis0->isChecked() ? 0 : -1);
    const int range = m_range1->isChecked() ? 1 : (m_range0->isChecked() ? 0 : -1);
    const DataBarEnables e =
        ComputeDataBarEnables(axis, range, m_average->isChecked() ? 1 : 0, DataKind(), IsAcousticSubsystem(),
                              HoldsOrders());
    m_range0->setEnabled(e.rangeRadios);
    m_range1->setEnabled(e.rangeRadios);
    m_low->setEnabled(e.bandLists);
    m_high->setEnabled(e.bandLists);
    ShowSelectPane(e.showSelectPane);
    m_width->setEnabled(e.averageEdit);
    m_weight0->setEnabled(e.weighting);
    m_weight1->setEnabled(e.weighting);
}

// Brings the radios in line with the options without running their handlers. The range radio has
// to be set before UpdateBarControls(), which derives the enabled controls from it.
void CTLXDataWindow::OnOptionsApplied()
{
    const bool aWeighting = m_options && m_options->GetWeightingFilter() == 1;
    m_weight0->setChecked(aWeighting);
    m_weight1->setChecked(!aWeighting);
    // The bar shows per band; the stored setting stays.
    if (!m_options || !m_options->GetShowDataInDB())
        m_range0->setChecked(true);
    UpdateBarControls();
}

// The event type is compared before the cast, since other events are not CMessageEvent objects.
// Result 1 tells the sender that the refresh was handled.
bool CTLXDataWindow::event(QEvent* e)
{
    if (e->type() == CMessageEvent::EventType()) {
        auto* m = static_cast<CMessageEvent*>(e);
        if (m->Message() == kMsgRefreshDataBar) {
            OnOptionsApplied();
            m->SetResult(1);
            return true;
        }
    }
    return CResultWindow::event(e);
}

// Copies what the core writes as its whole table; the selection in the table pane is not
// consulted. Without a clipboard a message is shown and nothing is copied.
void CTLXDataWindow::OnCopyTable()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
        AfxMessageBox(6019, MB_OK);
        return;
    }
    QString text;
    QTextStream out(&text);
    m_core.CopyTable(out);
    out.flush();
    clipboard->setText(text);
}

// The x axis follows the axis mode: linear RPM for 1, logarithmic frequency otherwise. Scale and
// unit of the y axis depend on the data kind, the dB option and whether the subsystem has a
// structure name. The title puts the data type first and the subsystem in brackets after it.
CResultWindow::GraphAxes CTLXDataWindow::AxesFor(const CMElement* data, int axisMode) const
{
    GraphAxes a;
    const QString subsystem = m_core.GetSubsystemName();
    const bool structure = IsStructureName(subsystem);
    const bool dB = m_options && m_options->GetShowDataInDB();
    const bool aWeighting = m_options && m_options->GetWeightingFilter() == 1;
    if (axisMode == 1) {
        a.xLog = false;
        a.xLabel = ResString(ResultTexts::Rpm);
    } else {
        a.xLog = true;
        a.xLabel = ResString(ResultTexts::FreqHz);
    }
    // Missing data counts as kind 0.
    a.yLog = !IsLinearValueAxis(data ? data->GetKind() : 0, dB);
    a.yLabel = GetDataUnitLabel(data, dB, structure, aWeighting);
    a.title = Sprintf(QStringLiteral("%s [%s]"), {GetDataTypeName(data, structure), subsystem});
    return a;
}

// ---------------------------------------------------------------- documents

template <class Function>
CMElement* CFunctionDataDoc<Function>::GetViewData() const
{
    return m_func;
}

template <class Function>
QString CFunctionDataDoc<Function>::GetSubsystemName() const
{
    return m_func ? m_func->GetSubsystemName() : QString();
}

// The function holds these settings itself, so they have to be handed over again before its tables
// are read or copied. Otherwise it would still answer for the axis, averaging or bands of an
// earlier call.
template <class Function>
void CFunctionDataDoc<Function>::ApplySettings(int axisMode)
{
    if (!m_func)
        return;
    m_func->SetAxisMode(axisMode);
    m_func->SetAverageWidth(GetAverageHalfWidth());
    int first = -1;
    int last = -1;
    GetBandPair(first, last);
    m_func->SetIndexPair(first, last);
}

// Copies the current table with its headers. The null selection stands in contrast to the windows'
// CopyData(), which passes the selected cells.
template <class Function>
void CFunctionDataDoc<Function>::CopyTable(QTextStream& out)
{
    if (!m_func)
        return;
    ApplySettings(IsRpmAxis());
    m_func->CopyToClipboard(out, TRUE, GetCurrentTableIndex(), nullptr);
}

// The member templates are defined in this source file, so the two function types are instantiated
// here for other files to link against. A further function type needs its own line.
template class CFunctionDataDoc<CZuRpmFunc>;
template class CFunctionDataDoc<CZuRpmMultiVecFunc>;

// ---------------------------------------------------------------- RPM function

CVRNDataWindow::CVRNDataWindow(CZuRpmFunc* func, CZuStdDataList* properties, const COctaveManager* bands,
                               CHSEAOptions* options, QWidget* parent)
    : CTLXDataWindow(m_doc, bands, options, parent), m_doc(properties, bands ? bands->GetFreqCount() : 0)
{
    // The document exists from this point on, after the base class has been built with a reference
    // to it.
    m_doc.SetData(func);
    m_doc.SetOptions(options);
    SetPaneWidths(100, 150, 400);
    RestoreLayout(QLatin1String(ResultViewDoc::kVrnDataView));
    // Plot all (1159), checked while the option is on.
    Commands().OnUpdate(kCmdPlotAll, [this](CCmdUI& ui) {
        ui.Enable(m_options != nullptr);
        ui.SetCheck(PlotAll() ? 1 : 0);
    });
    Commands().OnCommand(kCmdPlotAll, [this] { OnPlotAll(); });
    // The menu entry must be checkable for the check mark set by the update handler to appear.
    AddContextCommand(kCmdPlotAll, ResString(ResultTexts::PlotAll))->setCheckable(true);
}

// Document, table source and model are cleared in turn, so none keeps a pointer to the function.
// DataKind() then gives 0 and OnUpdate() returns at once.
void CVRNDataWindow::Detach()
{
    m_doc.SetData(nullptr);
    m_source.Set(nullptr, 0);
    Model()->SetSource(nullptr, 2);
}

int CVRNDataWindow::DataKind() const
{
    return m_doc.GetData() ? m_doc.GetData()->GetKind() : 0;
}

bool CVRNDataWindow::PlotAll() const
{
    return m_options && m_options->GetPlotAllData();
}

// The setting is kept in the options, so without options the call only redraws.
void CVRNDataWindow::OnPlotAll()
{
    if (m_options)
        m_options->SetPlotAllData(m_options->GetPlotAllData() ? FALSE : TRUE);
    UpdateAllViews(kNoPane, 0);
}

// Passes -1 instead of a table number while all tables are plotted. Copying and pasting both use
// this index, so the two work on the same choice.
int CVRNDataWindow::CopyIndex() const
{
    return PlotAll() ? -1 : m_doc.GetCurrentTableIndex();
}

// The hint is a table number here. A message from any pane but the select pane rebuilds the list;
// one from any pane but the table makes the hinted table current and fills it. The settings go
// into the function before the table source is read.
void CVRNDataWindow::OnUpdate(Pane sender, int hint)
{
    CZuRpmFunc* f = m_doc.GetData();
    if (!f)
        return;
    const int axis = m_doc.IsRpmAxis();
    if (sender != kSelectPane) {
        QTreeWidget* list = SelectList();
        list->clear();
        list->setHeaderLabels({ResString(axis == 1 ? ResultTexts::FreqHz : ResultTexts::Rpm)});
        // Set before the loop, because the number of tables and their names depend on the axis.
        f->SetAxisMode(axis);
        for (int i = 0; i < f->GetTableFreqCount(); ++i)
            new QTreeWidgetItem(list, {f->GetFreqIndicator(i)});
        if (hint >= 0 && hint < list->topLevelItemCount())
            list->setCurrentItem(list->topLevelItem(hint));
    }
    if (sender != kTablePane && hint >= 0) {
        m_doc.SetCurrentTableIndex(hint);
        m_doc.ApplySettings(axis);
        m_source.Set(f, hint);
        FillTable(&m_source);
    }
    if (sender != kGraphPane) {
        // With all tables plotted, the curve of the chosen table is already drawn and has the same
        // number, so highlighting it is enough. Otherwise the graph holds a single curve and has
        // to be rebuilt.
        if (sender == kSelectPane && hint >= 0 && PlotAll())
            HighlightSubset(hint);
        else
            RebuildGraph(std::max(hint, 0));
    }
}

// Draws one curve per table, either for all tables or for the given one. An index past the last
// table gives an empty graph that still has its axes and title.
void CVRNDataWindow::RebuildGraph(int tableIndex)
{
    CZuRpmFunc* f = m_doc.GetData();
    if (!f)
        return;
    const int axis = m_doc.IsRpmAxis();
    m_doc.ApplySettings(axis);
    // The row count includes the header row, so 31 rows give 30 points.
    const int points = f->GetTableRowCount(0) - 1;
    std::vector<Curve> curves;
    // Column 1 holds the table's values. Point j takes its x from IndexValue(j), and a row flagged
    // as having no value is left out of both lists.
    auto curve = [&](int t) {
        Curve c;
        c.name = f->GetFreqIndicator(t);
        const CTableDataSource source(f, t);
        std::vector<double> values;
        std::vector<char> has;
        source.ColumnValues(1, values, has);
        for (int j = 0; j < points && j < static_cast<int>(values.size()); ++j) {
            if (!has[static_cast<size_t>(j)])
                continue;
            c.x.push_back(f->IndexValue(j));
            c.y.push_back(values[static_cast<size_t>(j)]);
        }
        curves.push_back(std::move(c));
    };
    if (PlotAll()) {
        for (int i = 0; i < f->GetTableFreqCount(); ++i)
            curve(i);
    } else if (tableIndex < f->GetTableFreqCount()) {
        curve(tableIndex);
    }
    DrawGraph(curves, AxesFor(f, axis));
}

// The settings are applied first, so the copied numbers follow the bar as it stands now.
void CVRNDataWindow::CopyData(QTextStream& out, bool headers, const QRect& selection)
{
    CZuRpmFunc* f = m_doc.GetData();
    if (!f)
        return;
    m_doc.ApplySettings(m_doc.IsRpmAxis());
    f->CopyToClipboard(out, headers ? TRUE : FALSE, CopyIndex(), &selection);
}

// Without a function there is nothing to paste into, and the failure is reported to the caller.
CoreStatus CVRNDataWindow::PasteData(QTextStream& in, const QPoint& target)
{
    CZuRpmFunc* f = m_doc.GetData();
    if (!f)
        return CoreStatus::Failed();
    return f->PasteFromClipboard(in, CopyIndex(), &target);
}

// ---------------------------------------------------------------- multi-vector

CRMVDataWindow::CRMVDataWindow(CZuRpmMultiVecFunc* func, CZuStdDataList* properties, const COctaveManager* bands,
                               CHSEAOptions* options, QWidget* parent)
    : CTLXDataWindow(m_doc, bands, options, parent), m_doc(properties, bands ? bands->GetFreqCount() : 0)
{
    m_doc.SetData(func);
    m_doc.SetOptions(options);
    SetPaneWidths(100, 150, 400);
    RestoreLayout(QLatin1String(ResultViewDoc::kRMVView));
    // Orders over RPM: the graph runs over the RPM values or over the orders.
    if (func && func->HoldsOrders()) {
        // IndexTitle() asks m_doc, so these calls must follow SetData(). They replace the
        // frequency and RPM labels that the base constructor gave the radios.
        AxisRadio(0)->setText(ResString(IndexTitle(0)));
        AxisRadio(1)->setText(ResString(IndexTitle(1)));
    }
}

// Names the quantity the graph runs over. With orders, axis 0 is RPM and axis 1 the order; without
// them, axis 0 is frequency and axis 1 RPM.
UINT CRMVDataWindow::IndexTitle(int axis) const
{
    const CZuRpmMultiVecFunc* f = m_doc.GetData();
    if (f && f->HoldsOrders())
        return axis == 1 ? ResultTexts::Order : ResultTexts::Rpm;
    return axis == 1 ? ResultTexts::Rpm : ResultTexts::FreqHz;
}

// Once the document has no function, HoldsOrders() is false and the titles fall back to frequency
// and RPM.
void CRMVDataWindow::Detach()
{
    m_doc.SetData(nullptr);
    m_source.Set(nullptr, 0);
    Model()->SetSource(nullptr, 2);
}

int CRMVDataWindow::DataKind() const
{
    return m_doc.GetData() ? m_doc.GetData()->GetKind() : 0;
}

bool CRMVDataWindow::HoldsOrders() const
{
    return m_doc.GetData() && m_doc.GetData()->HoldsOrders();
}

// The table number is stored before the update, because OnUpdate() takes the table from the
// document and not from the hint.
void CRMVDataWindow::OnSelectEntry(int entry)
{
    m_doc.SetCurrentTableIndex(entry);
    UpdateAllViews(kSelectPane, entry);
}

// Unlike in the single-vector window, a hint from table or graph is a column or curve within the
// current table. The table number itself comes from the document, so a click in either pane leaves
// the shown table as it is.
void CRMVDataWindow::OnUpdate(Pane sender, int hint)
{
    CZuRpmMultiVecFunc* f = m_doc.GetData();
    if (!f)
        return;
    const int axis = m_doc.IsRpmAxis();
    if (sender == kNoPane) {
        // A bar change, a paste or the options keep the table shown; one
        // past the tables of a changed axis gives way to the first.
        f->SetAxisMode(axis);
        const int cur = m_doc.GetCurrentTableIndex();
        // With table 12 current and only 8 tables on the new axis, the window goes back to table
        // 0.
        if (cur < 0 || cur >= f->GetTableFreqCount())
            m_doc.SetCurrentTableIndex(0);
    }
    if (sender != kSelectPane) {
        QTreeWidget* list = SelectList();
        list->clear();
        // The list offers what the graph does not run over.
        list->setHeaderLabels({ResString(IndexTitle(axis == 1 ? 0 : 1))});
        f->SetAxisMode(axis);
        for (int i = 0; i < f->GetTableFreqCount(); ++i)
            new QTreeWidgetItem(list, {f->GetFreqIndicator(i)});
        // Clearing the list lost its selection, so the current table is marked again if the list
        // still has it.
        const int cur = m_doc.GetCurrentTableIndex();
        if (cur >= 0 && cur < list->topLevelItemCount())
            list->setCurrentItem(list->topLevelItem(cur));
    }
    if (sender == kGraphPane) {
        // Curve 2 belongs to column 3, as column 0 holds the index values.
        SelectCell(-1, hint + 1);
    } else if (sender != kTablePane) {
        m_doc.ApplySettings(axis);
        m_source.Set(f, m_doc.GetCurrentTableIndex());
        FillTable(&m_source);
    }
    // A click in the table only highlights the matching curve. A table message with a negative
    // hint, as well as one from the list or from no pane, rebuilds the graph.
    if (sender == kTablePane && hint >= 0)
        HighlightSubset(hint);
    else if (sender != kGraphPane)
        RebuildGraph();
}

// Draws the current table with one curve per value column. The header row and the index column are
// not data, so a table of 5 columns and 21 rows gives 4 curves of up to 20 points.
void CRMVDataWindow::RebuildGraph()
{
    CZuRpmMultiVecFunc* f = m_doc.GetData();
    if (!f)
        return;
    const int axis = m_doc.IsRpmAxis();
    m_doc.ApplySettings(axis);
    // Sized by the table shown.
    const int t = m_doc.GetCurrentTableIndex();
    const CRpmSelTableSource source(f, t);
    const int subsets = source.ColCount() - 1;
    const int points = source.RowCount() - 1;
    std::vector<Curve> curves;
    std::vector<double> values;
    std::vector<char> has;
    for (int i = 0; i < subsets; ++i) {
        Curve c;
        c.name = source.CellText(0, i + 1, 2);
        source.ColumnValues(i + 1, values, has);
        // Limited by both counts, so a column with fewer values than the table has rows is not
        // read past its end.
        for (int j = 0; j < points && j < static_cast<int>(values.size()); ++j) {
            if (!has[static_cast<size_t>(j)])
                continue;
            c.x.push_back(f->IndexValue(j));
            c.y.push_back(values[static_cast<size_t>(j)]);
        }
        curves.push_back(std::move(c));
    }
    GraphAxes axes = AxesFor(f, axis);
    // For orders the axis and label chosen by AxesFor() do not fit, since it treats axis 0 as a
    // logarithmic frequency axis; both are replaced here.
    if (f->HoldsOrders()) {
        // RPM values and orders are both drawn on a linear axis.
        axes.xLog = false;
        axes.xLabel = ResString(IndexTitle(axis));
    }
    DrawGraph(curves, axes);
}

// Copies from the table shown, after handing the bar's settings to the function so that the text
// agrees with them.
void CRMVDataWindow::CopyData(QTextStream& out, bool headers, const QRect& selection)
{
    CZuRpmMultiVecFunc* f = m_doc.GetData();
    if (!f)
        return;
    m_doc.ApplySettings(m_doc.IsRpmAxis());
    f->CopyToClipboard(out, headers ? TRUE : FALSE, m_doc.GetCurrentTableIndex(), &selection);
}

// Pastes into the table shown, starting from the target cell passed on to the function; without a
// function it reports failure.
CoreStatus CRMVDataWindow::PasteData(QTextStream& in, const QPoint& target)
{
    CZuRpmMultiVecFunc* f = m_doc.GetData();
    if (!f)
        return CoreStatus::Failed();
    return f->PasteFromClipboard(in, m_doc.GetCurrentTableIndex(), &target);
}
