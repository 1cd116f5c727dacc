/*
 * Shows one result table in three panes: a band list, the value table and a graph, with an
 * optional bar to change the RPM or order. A change in a pane goes through UpdateAllViews to
 * OnUpdate, which decides by the sender what to refill. The table pointer, the band index m_freq
 * and the cell source m_source are shared by the panes and must agree, so a new table needs
 * SetTableData followed by an update. Clicks in the table also select or colour subsystems in the
 * open model windows, and two small dialogs find a cell by subsystem name.
 */
#include "gui/views/HSEADataWindow.h"

#include "core/bands/GfxUtil.h"
#include "core/common/DataFormat.h"
#include "core/elements/ZuFunc.h"
#include "core/elements/ZuRpmSelFunc.h"
#include "core/elements/ZuStringList.h"
#include "core/model/HSEAOptions.h"
#include "core/results/HSEAPowerContribution.h"
#include "core/results/MultiVectorFunction.h"
#include "core/results/ResultEnvironment.h"
#include "core/results/WeightedCells.h"
#include "core/results/ZuOTFunc.h"
#include "gui/ui/DialogRunner.h"
#include "gui/ui/ModelViews.h"
#include "gui/views/ResultTableModel.h"
#include "gui/views/ResultViewRouting.h"
#include "gui/views/ResultTexts.h"
#include "platform/Format.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTableView>
#include <QTextStream>
#include <QTreeWidget>

namespace {
constexpr UINT kMsgNoChoice = 6200;
constexpr UINT kCmdSearch = 1108;
constexpr UINT kCmdEditUndo = 57643;

// The two table types are tried in turn; a table of neither type, or null, gives an empty name.
QString SubsystemOf(const CZuTableData* t)
{
    if (const auto* m = dynamic_cast<const CMultiVectorFunction*>(t))
        return m->GetSubsystemName();
    if (const auto* s = dynamic_cast<const CZuSubsystemFunc*>(t))
        return s->GetSubsystemName();
    return QString();
}

bool IsRpmIndexed(const CZuTableData* t)
{
    return dynamic_cast<const CZuOTFunc*>(t) || dynamic_cast<const CMultiVectorFunction*>(t);
}
} // namespace

// Null when the view found does not offer the model window interface, so callers must test the
// result.
IModelWindow* OpenModelWindow(int kind)
{
    return dynamic_cast<IModelWindow*>(OpenModelViews::Find(kind));
}

CHSEADataWindow::CHSEADataWindow(CZuTableData* table, CHSEAOptions* options, BOOL orderTracking, QWidget* parent)
    : CResultWindow(options, parent), m_table(table), m_orderTracking(orderTracking)
{
    m_bar = new QWidget(this);
    auto* row = new QHBoxLayout(m_bar);
    row->setContentsMargins(4, 2, 4, 2);
    m_caption = new QLabel(ResString(ResultTexts::RpmColon), m_bar);
    m_caption->setObjectName(QStringLiteral("3254"));
    m_rpmList = new QComboBox(m_bar);
    m_rpmList->setObjectName(QStringLiteral("3063"));
    row->addWidget(m_caption);
    row->addWidget(m_rpmList);
    row->addStretch(1);
    SetBarWidget(m_bar);
    // The bar stays hidden until ShowRpmBar is called.
    m_bar->hide();
    SetPaneWidths(100, 200, 400);
    RestoreLayout(QLatin1String(ResultViewDoc::kDataView));
    // The RPM list of a table of a selector picks among its tables.
    m_selector = GetSelector();
    // Undo (57643) on the table's keys and context menu, enabled by its rule.
    Commands().OnUpdate(kCmdEditUndo, [this](CCmdUI& ui) { ui.Enable(CanUndo()); });
    Commands().OnCommand(kCmdEditUndo, [this] { OnEditUndo(); });
    QAction* undo = AddContextCommand(kCmdEditUndo, ResString(ResultTexts::Undo));
    undo->setShortcut(QKeySequence::Undo);
    undo->setShortcutContext(Qt::WidgetShortcut);
    // The search of a subsystem's cell (1108) and the options (1184).
    Commands().OnUpdate(kCmdSearch, [this](CCmdUI& ui) { ui.Enable(CanSearch()); });
    Commands().OnCommand(kCmdSearch, [this] { OnSearch(); });
    AddContextCommand(kCmdSearch, ResString(ResultTexts::Search));
    InstallOptionsCommand();
    // A disabled action ignores its shortcut as well, so its state is renewed at each model reset
    // and not only when the command is updated.
    connect(Table()->model(), &QAbstractItemModel::modelReset, undo, [this, undo] { undo->setEnabled(CanUndo()); });
    undo->setEnabled(false);
    // The activated signal comes from a user's choice alone; filling the list or setting its index
    // in ShowRpmBar does not load a table.
    connect(m_rpmList, &QComboBox::activated, this, [this](int i) {
        CZuRpmSelFunc* sel = m_selector;
        if (!sel || i < 0)
            return;
        // The item data holds the selector's index of the table, as entered in ShowRpmBar.
        if (CZuTableData* t = sel->GetRpmData(m_rpmList->itemData(i).toInt())) {
            SetTableData(t);
            UpdateAllViews(kNoPane, 0);
        }
    });
}

CZuRpmSelFunc* CHSEADataWindow::GetSelector() const
{
    return m_table ? dynamic_cast<CZuRpmSelFunc*>(m_table->GetOwner()) : nullptr;
}

// Exchanges the pointer only. The cell source keeps the former table until an update with a sender
// such as kNoPane sets it again.
void CHSEADataWindow::SetTableData(CZuTableData* table)
{
    m_table = table;
}

// Drops each reference to the table, including those in the cell source and the model. The other
// methods test m_table and do nothing, or answer empty, from then on.
void CHSEADataWindow::Detach()
{
    m_table = nullptr;
    m_selector = nullptr;
    m_source.Set(nullptr, 0);
    Model()->SetSource(nullptr, 2);
}

void CHSEADataWindow::ShowRpmBar()
{
    m_bar->show();
    if (m_orderTracking == 1)
        m_caption->setText(ResString(ResultTexts::OrderColon));
    if (CZuRpmSelFunc* sel = m_selector) {
        m_rpmList->clear();
        for (int i = 0; i < sel->GetRpmCount(); ++i)
            m_rpmList->addItem(Sprintf(QStringLiteral("%g"), {sel->GetRpm(i)}), i);
        if (m_rpmList->count() > 0)
            m_rpmList->setCurrentIndex(0);
    }
}

void CHSEADataWindow::FillSelect()
{
    QTreeWidget* list = SelectList();
    list->clear();
    if (!m_table)
        return;
    auto bands = [&] {
        for (int i = 0; i < m_table->GetTableFreqCount(); ++i)
            new QTreeWidgetItem(list, {m_table->GetFreqIndicator(i)});
        // Clearing the list lost its current item, so the band in use is marked again if the new
        // list still has it.
        if (m_freq >= 0 && m_freq < list->topLevelItemCount())
            list->setCurrentItem(list->topLevelItem(m_freq));
    };
    list->setHeaderLabels({ResString(ResultTexts::FreqHz)});
    const QString name = m_table->GetName();
    // These two tables are known by name: they get the band list whatever their data type, and the
    // panes stay as they are.
    if (name == QLatin1String("Error Report") || name == QLatin1String("Normalized Modal Energy Comparison")) {
        bands();
        return;
    }
    // Type 0 shows the table alone and type 1 adds the band list; any other type has no band list
    // and a graph if DataViewShowsGraph allows it.
    switch (m_table->GetTableDataType()) {
    case 0:
        ShowSelectPane(false);
        ShowGraphPane(false);
        break;
    case 1:
        ShowSelectPane(true);
        ShowGraphPane(false);
        bands();
        break;
    default:
        ShowSelectPane(false);
        ShowGraphPane(DataViewShowsGraph(m_table));
    }
}

// Only a matrix shown band by band names its band in the corner; other tables keep the cell's own
// text.
QString CHSEADataWindow::CornerLabel(const QString& cell) const
{
    if (m_table && m_table->GetTableDataType() == 1 && dynamic_cast<const CZuMatFunc*>(m_table) && !cell.isEmpty())
        return FormatResString(ResultTexts::BandShown, {cell});
    return cell;
}

void CHSEADataWindow::OnSelectEntry(int entry)
{
    // The band must be stored before the update, since OnUpdate reads m_freq to fill the table.
    m_freq = entry;
    UpdateAllViews(kSelectPane, entry);
}

// The sender's own pane is not refilled. With kNoPane the list, table and graph are all renewed; a
// band choice renews table and graph; a graph click only moves the table selection after the list
// is filled; a table click highlights a curve or redraws the graph.
void CHSEADataWindow::OnUpdate(Pane sender, int hint)
{
    if (!m_table)
        return;
    if (sender != kSelectPane)
        FillSelect();
    if (sender == kGraphPane) {
        // Column 0 holds the x values, so curve 0 stands in column 1.
        SelectCell(-1, hint + 1);
    } else if (sender != kTablePane) {
        m_source.Set(m_table, m_freq);
        FillTable(&m_source);
    }
    if (!DataViewShowsGraph(m_table) || sender == kGraphPane)
        return;
    // A negative hint names no curve, so the graph is drawn anew.
    if (sender == kTablePane && hint >= 0)
        HighlightSubset(hint);
    else
        RebuildGraph();
}

QString CHSEADataWindow::GetUnitLabel() const
{
    if (!m_table)
        return QString();
    const bool dB = m_options && m_options->GetShowDataInDB();
    const int kind = m_table->GetKind();
    // For these kinds the unit depends on whether the subsystem is a structure, and no weighting
    // is named.
    if (kind == 93 || kind == 106 || kind == 110)
        return GetDataUnitLabel(m_table, dB, IsStructureName(SubsystemOf(m_table)), FALSE);
    // The weighting is named only over cells that are weighted.
    const bool aWeighting = m_options && m_options->GetWeightingFilter() == 1 && WeightsValueCells(m_table);
    return GetDataUnitLabel(m_table, dB, FALSE, aWeighting);
}

// Reads the curves through a cell source of its own, where row 0 holds the names and column 0 the
// x values. A source of 11 rows and 4 columns gives 3 curves of up to 10 points.
void CHSEADataWindow::RebuildGraph()
{
    if (!m_table)
        return;
    const CTableDataSource source(m_table, m_freq);
    const int subsets = source.ColCount() - 1;
    const int points = source.RowCount() - 1;
    // An empty source gives -1 subsets; without the lower bound the cast would turn that into a
    // huge size.
    std::vector<Curve> curves(static_cast<size_t>(std::max(subsets, 0)));
    for (int j = 1; j <= subsets; ++j)
        curves[static_cast<size_t>(j - 1)].name = source.CellText(0, j, 2);
    for (int i = 1; i <= points; ++i) {
        double x = 0.0;
        // A row without an x value is left out for all curves.
        if (!source.CellValue(i, 0, x))
            continue;
        for (int j = 1; j <= subsets; ++j) {
            double y = 0.0;
            // A missing value shortens this curve only, which is why each curve keeps its own x
            // list.
            if (!source.CellValue(i, j, y))
                continue;
            curves[static_cast<size_t>(j - 1)].x.push_back(x);
            curves[static_cast<size_t>(j - 1)].y.push_back(y);
        }
    }
    GraphAxes a;
    const int kind = m_table->GetKind();
    const bool rpmIndexed = IsRpmIndexed(m_table);
    if (kind == 93 || kind == 94)
        a.xLabel = ResString(ResultTexts::Rpm);
    else if (kind == 110)
        a.xLabel = ResString(ResultTexts::FreqHz);
    else
        a.xLabel = ResString(rpmIndexed ? ResultTexts::Rpm : ResultTexts::FreqHz);
    // RPM axes are linear and frequency axes logarithmic. Kind decides first: 110 is logarithmic
    // even for an RPM-indexed table class, 93 and 94 are linear for any class.
    a.xLog = kind == 110 || (kind != 93 && kind != 94 && !rpmIndexed);
    const bool dB = m_options && m_options->GetShowDataInDB();
    a.yLog = !IsLinearValueAxis(kind, dB, true);
    a.yLabel = GetUnitLabel();
    a.title = source.CellText(0, 0, 2);
    DrawGraph(curves, a);
}

// Passes the click on to both kinds of model window, if open, before the base class handles it.
void CHSEADataWindow::OnTableClick(int row, int col)
{
    for (int k = 0; k < 2; ++k) {
        IModelWindow* model = OpenModelWindow(k);
        if (!model || !m_table)
            continue;
        if (auto* pc = dynamic_cast<CHSEAPowerContribution*>(m_table)) {
            // Colours and selection of the previous click are reset first, so that only the new
            // cell's colouring remains.
            model->SetDefaultColors();
            model->ClearSelection();
            pc->ColorModelSubsystems(row, col, m_freq, model);
            model->UpdateModelViews();
        } else {
            CZuSubsystemTable found;
            m_table->GetSelection(row, col, m_freq, found);
            CZuSubsystemTable names;
            for (int i = 0; i < found.GetCount(); ++i) {
                QString n = found.At(i);
                // The wave sign is taken off a copy of the name; the model gets the names without
                // it.
                CGfxUtil::RemoveWaveSign(n);
                names.Add(n);
            }
            model->SetSelection(names);
        }
    }
    CResultWindow::OnTableClick(row, col);
}

void CHSEADataWindow::CopyData(QTextStream& out, bool headers, const QRect& selection)
{
    if (m_table)
        m_table->CopyToClipboard(out, headers ? TRUE : FALSE, m_freq, &selection);
}

CoreStatus CHSEADataWindow::PasteData(QTextStream& in, const QPoint& target)
{
    if (!m_table)
        return CoreStatus::Failed();
    // Pasting goes through the table's undo, which is what CanUndo and OnEditUndo rely on.
    return m_table->PasteWithUndo(in, m_freq, &target);
}

bool CHSEADataWindow::CanUndo() const
{
    return m_table && m_table->GetUndoBufferSize() > 0;
}

void CHSEADataWindow::OnEditUndo()
{
    if (!m_table)
        return;
    const int curve = m_table->UndoData();
    // UndoData gives the index to show again, or a negative value, answered with a beep. The views
    // are renewed in both cases.
    if (curve < 0)
        QApplication::beep();
    else
        SetFrequencyIndex(curve);
    UpdateAllViews(kNoPane, 0);
}

bool CHSEADataWindow::CanSearch() const
{
    // The same two types that OnSearch handles; a null table gives false.
    return dynamic_cast<CZuMatFunc*>(m_table) || dynamic_cast<CZuVecFunc*>(m_table);
}

void CHSEADataWindow::OnSearch()
{
    if (auto* m = dynamic_cast<CZuMatFunc*>(m_table))
        SearchInMatrix(m);
    else if (auto* v = dynamic_cast<CZuVecFunc*>(m_table))
        SearchInVector(v);
}

void CHSEADataWindow::SearchInMatrix(CZuMatFunc* matrix)
{
    CSearchDataInMatrixDlg dlg(matrix, this);
    if (RunDialog(dlg) != QDialog::Accepted)
        return;
    // The header row and column shift the cell by one: row index 2 and column index 0 select cell
    // (3, 1).
    SelectCell(matrix->GetRowIndex(dlg.RowName()) + 1, matrix->GetColIndex(dlg.ColName()) + 1);
    Table()->setFocus();
}

void CHSEADataWindow::SearchInVector(CZuVecFunc* vector)
{
    CSearchDataInVectorDlg dlg(vector, this);
    if (RunDialog(dlg) != QDialog::Accepted)
        return;
    // Only the column is given, as when a curve is picked in the graph; the entries of a vector
    // run along the columns.
    SelectCell(-1, vector->GetIndex(dlg.Name()) + 1);
    Table()->setFocus();
}

// ---------------------------------------------------------------- search dialogs

namespace {
QDialogButtonBox* Buttons(QDialog* dlg, QFormLayout* form)
{
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dlg);
    // The signal calls the virtual accept, so the checks in the dialogs' own overrides run on OK.
    QObject::connect(box, &QDialogButtonBox::accepted, dlg, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
    form->addRow(box);
    return box;
}
} // namespace

CSearchDataInMatrixDlg::CSearchDataInMatrixDlg(CZuMatFunc* matrix, QWidget* parent) : QDialog(parent)
{
    auto* form = new QFormLayout(this);
    m_rows = new QComboBox(this);
    m_rows->setObjectName(QStringLiteral("3260"));
    m_cols = new QComboBox(this);
    m_cols->setObjectName(QStringLiteral("3261"));
    if (matrix) {
        for (int i = 0; i < matrix->GetRowTable()->GetCount(); ++i)
            m_rows->addItem(matrix->GetRowTable()->At(i));
        for (int i = 0; i < matrix->GetColTable()->GetCount(); ++i)
            m_cols->addItem(matrix->GetColTable()->At(i));
    }
    // The first item added to a combo box becomes current by itself; resetting to -1 makes the
    // user choose, and accept can tell that nothing was chosen.
    m_rows->setCurrentIndex(-1);
    m_cols->setCurrentIndex(-1);
    form->addRow(ResString(ResultTexts::Row), m_rows);
    form->addRow(ResString(ResultTexts::Column), m_cols);
    Buttons(this, form);
}

// OK closes the dialog only when both a row and a column are chosen; otherwise a message appears
// and the dialog stays open. The names are stored before closing for SearchInMatrix to read.
void CSearchDataInMatrixDlg::accept()
{
    if (m_rows->currentIndex() < 0 || m_cols->currentIndex() < 0) {
        AfxMessageBox(kMsgNoChoice, MB_OK);
        return;
    }
    m_rowName = m_rows->currentText();
    m_colName = m_cols->currentText();
    QDialog::accept();
}

CSearchDataInVectorDlg::CSearchDataInVectorDlg(CZuVecFunc* vector, QWidget* parent) : QDialog(parent)
{
    auto* form = new QFormLayout(this);
    m_list = new QComboBox(this);
    m_list->setObjectName(QStringLiteral("3259"));
    if (vector)
        for (int i = 0; i < vector->GetSubsystemCount(); ++i)
            m_list->addItem(vector->GetSubsystem(i));
    // As in the matrix dialog, nothing is preselected. With a null vector the list is empty, so OK
    // cannot succeed.
    m_list->setCurrentIndex(-1);
    form->addRow(ResString(ResultTexts::Subsystem), m_list);
    Buttons(this, form);
}

void CSearchDataInVectorDlg::accept()
{
    // Without a choice the dialog stays open and m_name keeps its value.
    if (m_list->currentIndex() < 0) {
        AfxMessageBox(kMsgNoChoice, MB_OK);
        return;
    }
    m_name = m_list->currentText();
    QDialog::accept();
}
