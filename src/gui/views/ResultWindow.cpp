/*
 * Builds a result window from a select list, a grid and a graph, and carries the user's actions
 * between them. Signals and commands wired in the constructor end in UpdateAllViews or in the
 * family's virtual methods, and the family answers by handing data to FillTable and DrawGraph.
 * Throughout, grid row 0 and column 0 hold header texts and stay hidden as cells, so values start
 * at row 1 and column 1. The pane widths come from the settings store through RestoreLayout, which
 * must run before the first showing because the one-time fit in FitTablePane depends on its
 * outcome. The destructor writes them back and clears the element's record of the window.
 */
#include "gui/views/ResultWindow.h"

#include "core/elements/ZuTableData.h"
#include "core/model/HSEAOptions.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "core/projectbase/BaseProject.h"
#include "core/views/TableSources.h"
#include "gui/views/ResultTableModel.h"
#include "gui/views/ResultViewRouting.h"
#include "gui/views/ResultTexts.h"
#include "platform/Messages.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "platform/UiSink.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QTextStream>
#include <QTreeWidget>
#include <QVBoxLayout>
#include "gui/ui/CustomPlot.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr UINT kMsgNoClipboard = 6019;
constexpr UINT kMsgNoText = 6018;
constexpr UINT kMsgHeaderCell = 6111;
constexpr UINT kCmdCopyValues = 1107;
constexpr UINT kCmdEditPaste = 57637;
constexpr UINT kCmdOptions = 1184;

// One runner serves all result windows. As a static inside the function it is built at first use,
// so it can be installed at any point of the start-up.
CResultWindow::OptionsSheetRunner& OptionsRunner()
{
    static CResultWindow::OptionsSheetRunner runner;
    return runner;
}

void MarkCommand(QAction* action, UINT id) { action->setProperty("commandId", id); }
} // namespace

CResultWindow::OptionsSheetRunner CResultWindow::SetOptionsSheetRunner(OptionsSheetRunner runner)
{
    // The former runner goes back to the caller, who can put it in again later.
    return std::exchange(OptionsRunner(), std::move(runner));
}

CResultWindow::CResultWindow(CHSEAOptions* options, QWidget* parent) : QWidget(parent), m_options(options)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_select = new QTreeWidget(m_splitter);
    m_select->setRootIsDecorated(false);
    m_select->setColumnCount(1);
    m_select->setHeaderLabels({ResString(ResultTexts::Rpm)});
    m_table = new QTableView(m_splitter);
    m_model = new CResultTableModel(this);
    m_table->setModel(m_model);
    m_table->setItemDelegate(new CResultCellDelegate(m_table));
    m_table->setObjectName(QStringLiteral("11307"));
    m_table->setSelectionMode(QAbstractItemView::ContiguousSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(false);
    // A fixed height from the font spares the view from measuring rows, which matters for long
    // tables.
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The grid's top-left cell (what the table is: its band, its index)
    // over the corner where the two header sections meet.
    m_corner = new QLabel(m_table);
    m_corner->setObjectName(QStringLiteral("corner"));
    m_corner->setAlignment(Qt::AlignCenter);
    // Clicks pass through the label to the table's own corner button beneath it, so Select All
    // still works there.
    m_corner->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(m_table->horizontalHeader(), &QHeaderView::geometriesChanged, this, [this] { PlaceCorner(); });
    connect(m_table->verticalHeader(), &QHeaderView::geometriesChanged, this, [this] { PlaceCorner(); });
    m_graph = new QCustomPlot(m_splitter);
    m_graph->setInteractions(QCP::iSelectPlottables);
    // The order of these three calls is the pane order that SetPaneWidths and the saved splitter
    // state rely on.
    m_splitter->addWidget(m_select);
    m_splitter->addWidget(m_table);
    m_splitter->addWidget(m_graph);
    m_layout->addWidget(m_splitter, 1);

    connect(m_select, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // The item is null when the list is emptied. While an update runs, the list may be
        // refilled or moved by the program, and passing that on as a user's choice would start a
        // second update inside the first.
        if (!item || m_updating)
            return;
        OnSelectEntry(m_select->indexOfTopLevelItem(item));
    });
    connect(m_table, &QTableView::clicked, this,
            [this](const QModelIndex& index) { OnTableClick(index.row(), index.column()); });
    connect(m_table, &QTableView::doubleClicked, this, [this](const QModelIndex&) { AdjustColumnWidth(); });
    // A double-click on a divider fits the column on its left to its header
    // and cells (in place of the view's own fit, which measures only the
    // rows on screen).
    QHeaderView* columns = m_table->horizontalHeader();
    disconnect(columns, SIGNAL(sectionHandleDoubleClicked(int)), m_table, SLOT(resizeColumnToContents(int)));
    // A width of 0 means that there is nothing to measure, and the column then keeps its width.
    connect(columns, &QHeaderView::sectionHandleDoubleClicked, this, [this](int col) {
        if (const int width = FittedColumnWidth(col); width > 0)
            m_table->setColumnWidth(col, width);
    });
    // Copy with headers (57634), copy the values (1107) and paste (57637)
    // on the table's keys and context menu.
    // The same three are commands of the window's table (Edit > Copy of
    // the main menu reaches the active window's).
    m_commands.OnCommand(Cmd::EditCopy, [this] { OnEditCopy(true); });
    m_commands.OnCommand(kCmdCopyValues, [this] { OnEditCopy(false); });
    m_commands.OnCommand(kCmdEditPaste, [this] { OnEditPaste(); });
    auto* copy = AddContextCommand(Cmd::EditCopy, ResString(ResultTexts::Copy));
    copy->setShortcut(QKeySequence::Copy);
    // The widget context limits the keys to the time the table has the focus, so they do not
    // compete with the same keys elsewhere in the application.
    copy->setShortcutContext(Qt::WidgetShortcut);
    AddContextCommand(kCmdCopyValues, ResString(ResultTexts::CopyValues));
    auto* paste = AddContextCommand(kCmdEditPaste, ResString(ResultTexts::Paste));
    paste->setShortcut(QKeySequence::Paste);
    paste->setShortcutContext(Qt::WidgetShortcut);
    // The menu shows the table's states when it opens.
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_table, &QWidget::customContextMenuRequested, this, &CResultWindow::ShowTableMenu);
    // The signal gives a plottable, the panes need a number. DrawGraph adds one graph per curve in
    // order, so the graph's index is also the curve's index in the list last drawn.
    connect(m_graph, &QCustomPlot::plottableClick, this, [this](QCPAbstractPlottable* p, int, QMouseEvent*) {
        for (int i = 0; i < m_graph->graphCount(); ++i)
            if (m_graph->graph(i) == p) {
                UpdateAllViews(kGraphPane, i);
                return;
            }
    });
}

// The child widgets still exist here, as the QWidget base deletes them afterwards, so the
// splitter's state can be read. After ElementGoing the element handed on is null and the deleted
// one is not touched.
CResultWindow::~CResultWindow()
{
    SaveLayout();
    ForgetWindow(m_openedFor, m_recordedFrame);
}

// Both pointers are borrowed. The element has to announce its end through ElementGoing, because
// OnEditPaste and the destructor use the pointer later.
void CResultWindow::SetOpenedFor(CMElement* element, QObject* frame)
{
    m_openedFor = element;
    m_recordedFrame = frame;
}

// The pointer is cleared before Detach, so the family's code can no longer reach the element
// through OpenedFor.
void CResultWindow::ElementGoing()
{
    m_openedFor = nullptr;
    Detach();
}

namespace {
// The key of the result windows' per-user layout.
QString LayoutKey()
{
    return QStringLiteral("Software\\%1\\%2\\ResultViews").arg(QLatin1String(kRegistryKey), AppName());
}
} // namespace

// The kind names the stored value (kind "X" gives "XPanes") and also switches saving on:
// SaveLayout does nothing while it is empty. It is set before the store is opened, so a window
// without a stored layout still saves one when it goes.
void CResultWindow::RestoreLayout(const QString& kind)
{
    m_layoutKind = kind;
    std::unique_ptr<ISettingsKey> key = SettingsBackend().OpenKey(LayoutKey());
    if (!key)
        return;
    const std::optional<QString> state = key->ReadString(kind + QStringLiteral("Panes"));
    // The splitter state is binary and is kept as Base64 text. The flag becomes true only if the
    // splitter accepts the state, so an unreadable value counts as no layout.
    if (state && !state->isEmpty())
        m_layoutRestored = m_splitter->restoreState(QByteArray::fromBase64(state->toLatin1()));
}

// Windows of one kind share one value, so the one closed last decides the widths of the next one
// opened.
void CResultWindow::SaveLayout() const
{
    if (m_layoutKind.isEmpty())
        return;
    if (std::unique_ptr<ISettingsKey> key = SettingsBackend().OpenKey(LayoutKey()))
        key->WriteString(m_layoutKind + QStringLiteral("Panes"), QString::fromLatin1(m_splitter->saveState().toBase64()));
}

void CResultWindow::showEvent(QShowEvent* event)
{
    // Showing a widget shows its children first, so the splitter is visible by now and has real
    // sizes to fit.
    QWidget::showEvent(event);
    FitTablePane();
}

int CResultWindow::TablePaneWidthFor(int col) const
{
    const QHeaderView* rows = m_table->verticalHeader();
    // The scroll bar is counted even when it is not shown, so the columns remain whole once it
    // appears. With a frame of 1, a bar of 17, row headers of 40 and two columns of 70 the result
    // is 2 + 17 + 40 + 140 = 199.
    int width = 2 * m_table->frameWidth() + m_table->verticalScrollBar()->sizeHint().width();
    if (!rows->isHidden())
        width += std::max(rows->minimumWidth(), rows->sizeHint().width());
    // A negative column stands for the last one, and one past the end is cut back to it.
    const int last = col < 0 ? m_model->columnCount() - 1 : std::min(col, m_model->columnCount() - 1);
    for (int c = 0; c <= last; ++c)
        if (!m_table->isColumnHidden(c))
            width += m_table->columnWidth(c);
    return width;
}

// Runs its work once per window. Example with panes of 100, 300 and 600, where all columns need
// 700 and the first value column 350: without a stored layout the wanted width is min(700,
// max(400, 350)) = 400, giving 100, 400 and 500. With a stored layout it is min(350, 600) = 350,
// giving 100, 350 and 550.
void CResultWindow::FitTablePane()
{
    if (m_tablePaneFitted || !m_splitter->isVisible())
        return;
    // Set before the checks below, so a graph pane that is shown later does not trigger a fit and
    // move widths the user has already seen.
    m_tablePaneFitted = true;
    QList<int> sizes = m_splitter->sizes();
    const int table = m_splitter->indexOf(m_table);
    const int graph = m_splitter->indexOf(m_graph);
    // Without the graph the table has the room the select list leaves.
    if (m_table->isHidden() || m_graph->isHidden() || table < 0 || graph < 0 || sizes.size() <= std::max(table, graph))
        return;
    int total = 0;
    for (int size : sizes)
        total += size;
    // Column 0 is skipped as the row header. If every value column is hidden the search ends one
    // past the last, which TablePaneWidthFor cuts back.
    int firstValue = 1;
    while (firstValue < m_model->columnCount() && m_table->isColumnHidden(firstValue))
        ++firstValue;
    const int all = TablePaneWidthFor(-1);
    const int first = TablePaneWidthFor(firstValue);
    // A layout of the user's (kept from a window of this kind that showed
    // other data) is only widened as far as the first value column needs.
    const int wanted = m_layoutRestored ? std::min(first, total * 3 / 5)
                                        : std::min(all, std::max(total * 2 / 5, std::min(first, total * 3 / 5)));
    // The gain comes from the graph alone and is at most what the graph has, so the sum of the
    // sizes and the select list's width do not change.
    const int more = std::min(wanted - sizes[table], sizes[graph]);
    if (more <= 0)
        return;
    sizes[table] += more;
    sizes[graph] -= more;
    m_splitter->setSizes(sizes);
}

// The rule is asked at the moment of the call, so a shortcut or menu entry whose state is out of
// date cannot run a disabled command.
bool CResultWindow::ExecuteCommand(UINT id)
{
    CCmdUI ui(id);
    if (!m_commands.OnUpdateCmdUI(ui) || !ui.m_enabled)
        return false;
    return m_commands.OnCmdMsg(id);
}

QAction* CResultWindow::AddContextCommand(UINT id, const QString& text)
{
    auto* action = new QAction(text, m_table);
    // The id kept as a property is how ShowTableMenu finds the rule of this action. Actions
    // without it, such as separators, go into the menu unchanged.
    MarkCommand(action, id);
    connect(action, &QAction::triggered, this, [this, id] { ExecuteCommand(id); });
    m_table->addAction(action);
    return action;
}

void CResultWindow::ShowTableMenu(const QPoint& pos)
{
    QMenu menu(this);
    for (QAction* action : m_table->actions()) {
        const QVariant id = action->property("commandId");
        if (id.isValid()) {
            CCmdUI ui(id.toUInt());
            const bool handled = m_commands.OnUpdateCmdUI(ui);
            action->setEnabled(handled && ui.m_enabled);
            // Checkable has to be set before checked, which has no effect otherwise. An action
            // that was once checkable stays so, which lets its mark be taken away again.
            action->setCheckable(ui.m_check != 0 || action->isCheckable());
            action->setChecked(ui.m_check != 0);
        }
        menu.addAction(action);
    }
    // A scroll area reports the position relative to its viewport, so the viewport and not the
    // table does the mapping.
    menu.exec(m_table->viewport()->mapToGlobal(pos));
}

// Adds a separator and an entry at the end of the context menu, so a family calls it once per
// window and after adding the commands that belong above it.
void CResultWindow::InstallOptionsCommand()
{
    m_commands.OnUpdate(kCmdOptions, [](CCmdUI& ui) { ui.Enable(static_cast<bool>(OptionsRunner())); });
    m_commands.OnCommand(kCmdOptions, [this] { OnOptions(); });
    auto* separator = new QAction(m_table);
    separator->setSeparator(true);
    m_table->addAction(separator);
    AddContextCommand(kCmdOptions, ResString(ResultTexts::Options));
}

void CResultWindow::OnOptions()
{
    if (!OptionsRunner())
        return;
    OptionsRunner()(this);
    // The runner's answer is not used: the panes are refreshed after a cancelled sheet as well.
    // The refresh makes changed decimals and cell widths visible, since FillTable reads the
    // options each time.
    UpdateAllViews(kNoPane, 0);
}

LRESULT CResultWindow::SendToFrame(QObject* frame, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(frame))
        return SendMessage(sub->widget(), message, wParam, lParam);
    return SendMessage(frame, message, wParam, lParam);
}

// The answer depends on the parent, so it names the workspace's window only once this widget has
// been placed inside it.
QObject* CResultWindow::FrameObject()
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        return sub;
    return this;
}

void CResultWindow::UpdateAllViews(Pane sender, int hint)
{
    // Updates can nest. Restoring the former value instead of writing false keeps the select
    // list's signals blocked until the outermost update has ended.
    const bool was = m_updating;
    m_updating = true;
    OnUpdate(sender, hint);
    m_updating = was;
}

void CResultWindow::SetBarWidget(QWidget* bar)
{
    m_bar = bar;
    m_layout->insertWidget(0, bar);
}

void CResultWindow::SetPaneWidths(int select, int table, int graph)
{
    m_splitter->setSizes({select, table, graph});
}

void CResultWindow::ShowSelectPane(bool show)
{
    m_select->setVisible(show);
}

void CResultWindow::ShowGraphPane(bool show)
{
    m_graph->setVisible(show);
}

// Asks for an explicit hide rather than for visibility, so the answer is also right before the
// window itself is shown.
bool CResultWindow::IsSelectPaneShown() const { return !m_select->isHidden(); }
bool CResultWindow::IsGraphPaneShown() const { return !m_graph->isHidden(); }

int CResultWindow::DecimalPlaces() const
{
    return m_options ? m_options->GetDecimalPlaces() : 2;
}

int CResultWindow::CellWidthPixels() const
{
    // At 96 dots per inch a width of 10 gives 10 * 100 * 96 / 1440 = 66 pixels, rounded down. The
    // floor of 8 keeps a column from vanishing at tiny or zero settings.
    const int width = m_options ? m_options->GetTableCellWidth() : 10;
    // 100 twips per unit, 1440 twips per inch.
    return std::max(8, width * 100 * logicalDpiX() / 1440);
}

void CResultWindow::FillTable(const ITableSource* source)
{
    // Read before the source changes, because the new grid may leave the table without a current
    // cell.
    const QPoint current = CurrentCell();
    m_model->SetSource(source, DecimalPlaces());
    const int rows = m_model->rowCount();
    const int cols = m_model->columnCount();
    QHeaderView* h = m_table->horizontalHeader();
    h->setDefaultSectionSize(CellWidthPixels());
    // Row 0 and column 0 are shown as the frozen header sections.
    if (rows > 0)
        m_table->setRowHidden(0, true);
    if (cols > 0)
        m_table->setColumnHidden(0, true);
    FitColumns();
    const QString corner = rows > 0 && cols > 0 ? CornerLabel(m_model->GridText(0, 0)) : QString();
    m_corner->setText(corner);
    // The row header is made at least as wide as the corner's text, which would otherwise be cut
    // off over narrow row labels.
    m_table->verticalHeader()->setMinimumWidth(
        corner.isEmpty() ? 0 : m_corner->fontMetrics().horizontalAdvance(corner) + 8);
    // A new text alone does not make the headers report a change of geometry, so the corner is
    // placed here explicitly.
    PlaceCorner();
    if (rows > 1 && cols > 1) {
        // The former cell is kept or moved to the nearest value cell: row 9, column 5 becomes row
        // 3, column 2 in a grid of 4 rows and 3 columns. Without a former cell the (0, 0) becomes
        // (1, 1). Setting the index emits no click, so no further update starts from here.
        const int r = std::clamp(current.y(), 1, rows - 1);
        const int c = std::clamp(current.x(), 1, cols - 1);
        m_table->setCurrentIndex(m_model->index(r, c));
    }
}

// The label is a child of the table, as the headers are, so their geometries can be used without
// conversion. It is raised to lie above the table's own corner button.
void CResultWindow::PlaceCorner()
{
    const QRect rows = m_table->verticalHeader()->geometry();
    const QRect columns = m_table->horizontalHeader()->geometry();
    m_corner->setGeometry(rows.x(), columns.y(), rows.width(), columns.height());
    m_corner->setVisible(!m_corner->text().isEmpty() && !m_table->verticalHeader()->isHidden());
    m_corner->raise();
}

QString CResultWindow::CornerText() const
{
    return m_corner->text();
}

QWidget* CResultWindow::Corner() const
{
    return m_corner;
}

QPoint CResultWindow::CurrentCell() const
{
    const QModelIndex i = m_table->currentIndex();
    // The point holds the column as x and the row as y, the reverse of the argument order in
    // SelectCell.
    return i.isValid() ? QPoint(i.column(), i.row()) : QPoint(0, 0);
}

QRect CResultWindow::SelectionRect() const
{
    // The table selects one block (a click, a drag, a shift-click, a header
    // or Select All); its bounds are what a copy takes. Select All and a
    // column's header take the header row and column too: the copy writes
    // those once, as headers.
    const QItemSelection sel = m_table->selectionModel() ? m_table->selectionModel()->selection() : QItemSelection();
    QRect bounds;
    for (const QItemSelectionRange& r : sel) {
        if (!r.isValid())
            continue;
        // Both corners are inclusive, so a single cell is a rectangle of width 1 whose left and
        // right are equal. Ranges are united: columns 1 to 2 with rows 1 to 4, and column 3 with
        // rows 2 to 5, give columns 1 to 3 and rows 1 to 5.
        bounds |= QRect(QPoint(r.left(), r.top()), QPoint(r.right(), r.bottom()));
    }
    if (bounds.isValid())
        return bounds;
    const QPoint cur = CurrentCell();
    return QRect(cur, cur);
}

void CResultWindow::OnEditCopy(bool headers)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
        AfxMessageBox(kMsgNoClipboard, MB_OK);
        return;
    }
    QString text;
    QTextStream out(&text);
    CopyData(out, headers, SelectionRect());
    out.flush();
    clipboard->setText(text);
}

void CResultWindow::OnEditPaste()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
        AfxMessageBox(kMsgNoClipboard, MB_OK);
        return;
    }
    const QMimeData* mime = clipboard->mimeData();
    if (!mime || !mime->hasText()) {
        AfxMessageBox(kMsgNoText, MB_OK);
        return;
    }
    const QPoint cell = CurrentCell();
    // Refuses the header cells, and also the case of no current cell, which CurrentCell reports as
    // (0, 0).
    if (cell.x() < 1 || cell.y() < 1) {
        AfxMessageBox(kMsgHeaderCell, MB_OK);
        return;
    }
    QString text = mime->text();
    QTextStream in(&text);
    // What the project file holds of the element shown, to tell whether the
    // paste changed it.
    const CMElement* shown = m_openedFor;
    // Taken before PasteData runs, as the comparison afterwards is the sole sign of a change.
    // Pasting values equal to the stored ones therefore leaves the project unmodified.
    const QByteArray before = shown ? shown->StoredBytes() : QByteArray();
    const CoreStatus pasted = PasteData(in, cell);
    if (!pasted.ok()) {
        ShowStatus(pasted, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // A paste that changed a result of the open project changes the
    // project: its save question comes at Exit and Close.
    if (shown && shown->StoredBytes() != before) {
        // Climbs from the element through its owners to the nearest project. The document is
        // marked only if that project's root is the one it has open, so an element belonging to
        // another project does not raise its save question.
        const CBaseProject* project = nullptr;
        for (const CMElement* e = shown; e && !project; e = e->GetOwner())
            project = dynamic_cast<const CBaseProject*>(e);
        CVARNODoc* doc = GetOpenProjectDocument();
        if (project && doc && doc->GetProject() && project->GetRoot() == doc->GetProject())
            doc->SetModifiedFlag(TRUE);
    }
    UpdateAllViews(kNoPane, 0);
}

void CResultWindow::OnTableClick(int, int col)
{
    // The graph follows the column of the clicked cell.
    UpdateAllViews(kTablePane, col - 1);
}

void CResultWindow::SelectCell(int row, int col)
{
    if (col < 0 || col >= m_model->columnCount())
        return;
    if (row < 0) {
        // Row 1 is the first visible row; a grid with nothing but its header row falls back to row
        // 0. The current cell is set before the column is selected, because setting it replaces
        // the selection.
        m_table->setCurrentIndex(m_model->index(std::min(1, m_model->rowCount() - 1), col));
        m_table->selectColumn(col);
        return;
    }
    if (row >= m_model->rowCount())
        return;
    const QModelIndex i = m_model->index(row, col);
    m_table->setCurrentIndex(i);
    m_table->scrollTo(i);
}

// An index that matches no graph, such as -1, returns every curve to the thin pen. DrawGraph
// creates new graphs and resets the mark, so a highlight has to follow the drawing.
void CResultWindow::HighlightSubset(int i)
{
    m_highlight = i;
    for (int g = 0; g < m_graph->graphCount(); ++g) {
        QPen pen = m_graph->graph(g)->pen();
        pen.setWidth(g == i ? 3 : 1);
        m_graph->graph(g)->setPen(pen);
    }
    // A queued replot waits for the event loop, so several requests during one update cost one
    // drawing.
    m_graph->replot(QCustomPlot::rpQueuedReplot);
}

// Estimates from the number of characters instead of measuring the font: a longest text of 12
// characters at 96 dots per inch gives 12 * 100 * 96 / 1440 = 80 pixels. Row 0 is included, so the
// header text counts. The widths last until the next FillTable, which fits the columns anew.
void CResultWindow::AdjustColumnWidth()
{
    const QRect sel = SelectionRect();
    const int twipsPerChar = 100;
    for (int c = std::max(sel.left(), 1); c <= sel.right() && c < m_model->columnCount(); ++c) {
        int longest = 0;
        for (int r = 0; r < m_model->rowCount(); ++r)
            longest = std::max(longest, static_cast<int>(m_model->GridText(r, c).size()));
        m_table->setColumnWidth(c, std::max(8, longest * twipsPerChar * logicalDpiX() / 1440));
    }
}

namespace {

// The cells of a column whose texts are the widest it can have: with the
// numbers at hand, the largest and smallest magnitude of each sign (fixed
// notation grows with the magnitude, scientific with the exponent's
// digits), the first cell that shows no number and the first zero;
// without them every cell.
std::vector<int> WidestCandidateRows(const ITableSource& source, int col, int rows)
{
    // Measuring text is the costly part, so with numbers at hand at most six rows are returned.
    // For 0.001, -250, 1e9, 0 and 12 in rows 1 to 5 the result is 3, 1, 2, 4: row 5 lies between
    // the positive extremes and is left out.
    std::vector<int> picked;
    if (!source.HasDirectValues()) {
        for (int r = 1; r < rows; ++r)
            picked.push_back(r);
        return picked;
    }
    struct Extremes {
        int largest = -1;
        int smallest = -1;
        double largestMagnitude = 0.0;
        double smallestMagnitude = 0.0;
    };
    Extremes sign[2];
    int noNumber = -1;
    int zero = -1;
    std::vector<double> values;
    std::vector<char> has;
    source.ColumnValues(col, values, has);
    // The values start at grid row 1, hence the r - 1 below. Rows beyond the values delivered are
    // not looked at.
    for (int r = 1; r < rows && r <= static_cast<int>(values.size()); ++r) {
        const double v = values[static_cast<size_t>(r - 1)];
        if (!has[static_cast<size_t>(r - 1)]) {
            if (noNumber < 0)
                noNumber = r;
            continue;
        }
        if (v == 0.0) {
            if (zero < 0)
                zero = r;
            continue;
        }
        // The signs are kept apart because a minus takes room: a negative number can be wider than
        // a positive one of larger magnitude.
        Extremes& e = sign[v < 0.0 ? 1 : 0];
        const double m = std::fabs(v);
        if (e.largest < 0 || m > e.largestMagnitude) {
            e.largest = r;
            e.largestMagnitude = m;
        }
        if (e.smallest < 0 || m < e.smallestMagnitude) {
            e.smallest = r;
            e.smallestMagnitude = m;
        }
    }
    // One row can fill several places, as a lone positive value is both largest and smallest, so
    // repeats are dropped. A place left at -1 was not found.
    for (int r : {sign[0].largest, sign[0].smallest, sign[1].largest, sign[1].smallest, noNumber, zero})
        if (r >= 0 && std::find(picked.begin(), picked.end(), r) == picked.end())
            picked.push_back(r);
    return picked;
}

} // namespace

int CResultWindow::FittedColumnWidth(int col) const
{
    const ITableSource* source = m_model->Source();
    // The 0 tells the callers that no fit exists: the divider's double-click then changes nothing,
    // and FitColumns falls back to the option's width.
    if (!source || col < 0 || col >= m_model->columnCount())
        return 0;
    // The header as the header view sizes it, the cells with the margins
    // the table's delegate puts around their text and the grid line the
    // table draws inside the column.
    int width = m_table->horizontalHeader()->sectionSizeHint(col);
    const QFontMetrics metrics(m_table->font());
    const int margin = 2 * (m_table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_table) + 1) +
                       (m_table->showGrid() ? 1 : 0);
    for (int r : WidestCandidateRows(*source, col, m_model->rowCount()))
        width = std::max(width, metrics.horizontalAdvance(m_model->GridText(r, col)) + margin);
    return width;
}

void CResultWindow::FitColumns()
{
    // The option's width is the least; a column widens to its header and
    // its widest cell. Measured once per table, from the data.
    const int least = CellWidthPixels();
    QHeaderView* h = m_table->horizontalHeader();
    for (int c = 1; c < m_model->columnCount(); ++c) {
        const int width = std::max(least, FittedColumnWidth(c));
        // Resizing a section makes the header signal and lay out again, so columns that already
        // fit are left alone.
        if (h->sectionSize(c) != width)
            h->resizeSection(c, width);
    }
}

int CResultWindow::CurveCount() const
{
    return m_graph->graphCount();
}

void CResultWindow::DrawGraph(const std::vector<Curve>& curves, const GraphAxes& axes)
{
    m_axes = axes;
    m_highlight = -1;
    // The title and the axes outlive this call and are reused below; only the graphs are made
    // anew.
    m_graph->clearGraphs();
    CAxisExtent extent;
    static const QColor colours[] = {Qt::blue, Qt::red, Qt::darkGreen, Qt::magenta, Qt::darkCyan, Qt::darkYellow,
                                     Qt::black, Qt::darkRed, Qt::darkBlue, Qt::darkMagenta};
    int n = 0;
    for (const Curve& c : curves) {
        QCPGraph* g = m_graph->addGraph();
        g->setName(c.name);
        // The colours repeat after ten curves, so the eleventh looks like the first.
        g->setPen(QPen(colours[n++ % static_cast<int>(std::size(colours))]));
        QVector<double> xs;
        QVector<double> ys;
        xs.reserve(c.x.size());
        ys.reserve(c.y.size());
        // The shorter of the two lists decides, so a surplus x or y is ignored.
        for (int i = 0; i < c.x.size() && i < c.y.size(); ++i) {
            // The extent receives the point before the logarithmic tests, so it also knows of
            // points that are not drawn.
            extent.Add(c.x[i], c.y[i]);
            // Written as a negated comparison so that a value that is not a number is left out
            // too.
            if (axes.yLog && !(c.y[i] > 0.0))
                continue;
            if (axes.xLog && !(c.x[i] > 0.0))
                continue;
            xs.push_back(c.x[i]);
            ys.push_back(c.y[i]);
        }
        // The last argument promises that x is already ascending, and the plot then skips its
        // sort. Whoever supplies the curves has to keep that order.
        g->setData(xs, ys, true);
        // A curve of one point has no line to draw: a marker shows it.
        if (xs.size() == 1)
            g->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, 7));
    }
    // Scale and ticker are set together on each draw, since the same axis can change between
    // logarithmic and linear from one table to the next. Without a range the caller must rescale
    // the axis afterwards.
    auto setAxis = [](QCPAxis* axis, bool log, bool haveRange, double from, double to) {
        if (log) {
            axis->setScaleType(QCPAxis::stLogarithmic);
            QSharedPointer<QCPAxisTickerLog> ticker(new QCPAxisTickerLog);
            axis->setTicker(ticker);
        } else {
            axis->setScaleType(QCPAxis::stLinear);
            axis->setTicker(QSharedPointer<QCPAxisTicker>(new QCPAxisTicker));
        }
        if (haveRange)
            axis->setRange(from, to);
    };
    double from = 0.0;
    double to = 0.0;
    if (axes.xLog) {
        const bool manual = DecadeRange(extent.minX, extent.maxX, from, to);
        setAxis(m_graph->xAxis, true, manual, from, to);
        // Rescaling works from the graphs' data, so it has to come after the loop that fills them.
        if (!manual)
            m_graph->xAxis->rescale();
    } else {
        setAxis(m_graph->xAxis, false, false, 0, 0);
        m_graph->xAxis->rescale();
    }
    if (axes.yLog) {
        const bool manual = DecadeRange(extent.minY, extent.maxY, from, to);
        setAxis(m_graph->yAxis, true, manual, from, to);
        if (!manual)
            m_graph->yAxis->rescale();
    } else {
        // A linear value axis takes its range from MarginRange, unlike the linear x axis above,
        // which always spans exactly the drawn data.
        const bool manual = MarginRange(extent.lowY, extent.highY, from, to);
        setAxis(m_graph->yAxis, false, manual, from, to);
        if (!manual)
            m_graph->yAxis->rescale();
    }
    m_graph->xAxis->setLabel(axes.xLabel);
    m_graph->yAxis->setLabel(axes.yLabel);
    // The plot starts with its axes in row 0. The first draw inserts a title row above them, and
    // later draws find the text element there and change its text; without this test every draw
    // would add another row.
    if (m_graph->plotLayout()->rowCount() < 2 || !qobject_cast<QCPTextElement*>(m_graph->plotLayout()->element(0, 0))) {
        m_graph->plotLayout()->insertRow(0);
        m_graph->plotLayout()->addElement(0, 0, new QCPTextElement(m_graph, axes.title));
    } else {
        static_cast<QCPTextElement*>(m_graph->plotLayout()->element(0, 0))->setText(axes.title);
    }
    // A legend appears for two to eight curves: a single one needs none, and a longer list would
    // cover much of the plot.
    m_graph->legend->setVisible(curves.size() > 1 && curves.size() <= 8);
    m_graph->replot(QCustomPlot::rpQueuedReplot);
}
