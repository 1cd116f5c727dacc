/*
 * Shows one model's subsystems in a tree and a drawing that stay in step through a shared
 * document. The document keeps a bare model pointer plus selection and colours keyed by the
 * model's own subsystem names. A click in either pane goes to its SetSelection, which emits
 * Updated, and both panes then read the state back. A template closes open model windows, loads
 * the model into a new document, and only then builds the worksheet, which adopts the document.
 * Closing the frame detaches the document from the model and from the list of open views.
 */
#include "gui/views/ModelWindow.h"

#include "core/elements/ZuStringList.h"
#include "core/modeldb/ModelData.h"
#include "core/modeldb/ModelPicture.h"
#include "gui/ui/ModelViews.h"
#include "gui/ui/WaitCursor.h"
#include "gui/views/ResultViewTemplates.h"
#include "gui/views/ResultWindow.h"
#include "gui/ui/CloseWithElement.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QSplitter>

namespace {

// A COLORREF holds red in its lowest byte, then green, then blue: 0x000080FF gives red 255, green
// 128, blue 0.
QColor ToQColor(COLORREF c)
{
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

// The projected outlines of the model and their fit into a view of that size.
struct Picture {
    std::vector<model_picture::Shape> shapes;
    model_picture::Fit fit;
};

// Rebuilt on each call from the model and the current view size, so painting, hit testing and
// ViewPoint share one mapping and nothing goes stale after a resize. A null model gives no shapes.
// Callers use a shape's index as the subsystem's index in set 1, so the two orders must stay the
// same.
Picture MakePicture(const CModelData* model, const QSizeF& size)
{
    Picture p;
    if (!model)
        return p;
    p.shapes = model_picture::ProjectModel(*model->GetSubsystemSet(1));
    p.fit = model_picture::FitInto(model_picture::Bounds(p.shapes), size, C3DModelView::kMargin);
    return p;
}

} // namespace

// ---------------------------------------------------------------- document

C3DModelDoc::C3DModelDoc(int kind, QObject* parent) : QObject(parent), m_kind(kind == 1 ? 1 : 0) {}

// Takes the document out of the open views before its memory goes. A closing frame has usually
// called Detach already, so Detach must stay repeatable.
C3DModelDoc::~C3DModelDoc()
{
    Detach();
}

void C3DModelDoc::Register(bool open)
{
    if (open)
        OpenModelViews::Enter(m_kind, this);
    else
        OpenModelViews::Leave(m_kind, this);
}

void C3DModelDoc::LoadModel(CModelData* model)
{
    // Selection and colours are keyed by names of the previous model, so they go with it. A null
    // model takes the document out of the open views instead of entering it.
    m_model = model;
    m_selection.clear();
    m_colors.clear();
    Register(model != nullptr);
    UpdateAllViews(0);
}

// Emits no Updated, so the tree keeps its items; code reached from the views must therefore cope
// with a null GetModel.
void C3DModelDoc::Detach()
{
    m_model = nullptr;
    m_selection.clear();
    m_colors.clear();
    Register(false);
}

QObject* C3DModelDoc::ThisFrame(int kind)
{
    // The open document's worksheet, or the workspace window around it.
    auto* doc = dynamic_cast<C3DModelDoc*>(OpenModelViews::Find(kind));
    // The sheet is found as the document's parent, which the C3DWorkSheet constructor sets. A
    // document that is loaded but has no sheet yet therefore gives null.
    auto* sheet = doc ? qobject_cast<C3DWorkSheet*>(doc->parent()) : nullptr;
    if (!sheet)
        return nullptr;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(sheet->parentWidget()))
        return sub;
    return sheet;
}

// Both containers are keyed by the name returned here, not by the caller's spelling; the views
// look entries up by the model's GetName and would miss any other form.
QString C3DModelDoc::ModelName(const QString& name) const
{
    if (!m_model || name.isEmpty())
        return QString();
    const CModelSubsystem* s = m_model->GetSubsystem(name, FALSE, TRUE);
    return s ? s->GetName() : QString();
}

BOOL C3DModelDoc::Highlight(const QString& subsystemName)
{
    const QString name = ModelName(subsystemName);
    if (name.isEmpty())
        return FALSE;
    m_selection.insert(name);
    UpdateAllViews(-1);
    return TRUE;
}

BOOL C3DModelDoc::HighlightWithColor(const QString& subsystemName, float red, float green, float blue)
{
    const QString name = ModelName(subsystemName);
    if (name.isEmpty())
        return FALSE;
    // A second colour for the same subsystem replaces the first. The subsystem is selected as
    // well, yet the two states are cleared separately: SetDefaultColors leaves the selection,
    // ClearSelection leaves the colours.
    m_colors.insert(name, model_picture::ColorFromComponents(red, green, blue));
    m_selection.insert(name);
    UpdateAllViews(-1);
    return TRUE;
}

void C3DModelDoc::SetDefaultColors()
{
    m_colors.clear();
    UpdateAllViews(-1);
}

void C3DModelDoc::ClearSelection()
{
    m_selection.clear();
    UpdateAllViews(-1);
}

// Resolves all names first and emits a single Updated at the end, where calling Highlight for each
// name would redraw every time. An empty table clears the selection.
void C3DModelDoc::SetSelection(const CZuSubsystemTable& names)
{
    m_selection.clear();
    for (int i = 0; i < names.GetCount(); ++i) {
        const QString name = ModelName(names.At(i));
        if (!name.isEmpty())
            m_selection.insert(name);
    }
    UpdateAllViews(-1);
}

// Leaves color untouched when it returns false, so callers set a starting value.
bool C3DModelDoc::GetColor(const QString& modelName, COLORREF& color) const
{
    const auto it = m_colors.constFind(modelName);
    if (it == m_colors.constEnd())
        return false;
    color = it.value();
    return true;
}

QStringList C3DModelDoc::Selection() const
{
    QStringList names;
    if (!m_model)
        return names;
    // Walks the model's set because a QSet has no dependable order of its own.
    const CModelSubsystemSet* set = m_model->GetSubsystemSet(1);
    for (int i = 0; i < set->GetCount(); ++i)
        if (m_selection.contains(set->GetAt(i)->GetName()))
            names << set->GetAt(i)->GetName();
    return names;
}

// ---------------------------------------------------------------- tree view

C3DModelTreeView::C3DModelTreeView(C3DModelDoc* doc, QWidget* parent) : QTreeWidget(parent), m_doc(doc)
{
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // SetSelection emits Updated, which brings control back into OnUpdate while this handler is
    // still running. OnUpdate sets m_syncing, so the selection changes it makes itself stop at the
    // check here and do not loop.
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (m_syncing || !m_doc)
            return;
        CZuSubsystemTable names;
        for (QTreeWidgetItem* item : selectedItems())
            if (item->parent())
                names.Add(item->text(0));
        m_doc->SetSelection(names);
    });
    connect(doc, &C3DModelDoc::Updated, this, [this](int) { OnUpdate(); });
}

C3DModelTreeView::~C3DModelTreeView()
{
    // The items go without selecting anything in the model.
    blockSignals(true);
}

void C3DModelTreeView::OnInitialUpdate()
{
    // Clearing a tree with selected items can report a selection change; without the flag that
    // would overwrite the document's selection with an empty one.
    m_syncing = true;
    clear();
    if (const CModelData* model = m_doc ? m_doc->GetModel() : nullptr) {
        const CModelSubsystemSet* set = model->GetSubsystemSet(1);
        // One pass over the set per type keeps model order inside each branch. The branch is made
        // at the first match, so a type without subsystems gets none.
        for (int type = 0; type < CModelSubsystem::kTypeCount; ++type) {
            QTreeWidgetItem* branch = nullptr;
            for (int i = 0; i < set->GetCount(); ++i) {
                const CModelSubsystem* s = set->GetAt(i);
                if (s->GetType() != type)
                    continue;
                if (!branch) {
                    branch = new QTreeWidgetItem(this, {CModelSubsystem::TypeCode(type)});
                    // Enabled but not selectable: a branch stands for a type and has no subsystem
                    // name to select.
                    branch->setFlags(Qt::ItemIsEnabled);
                }
                new QTreeWidgetItem(branch, {s->GetName()});
            }
        }
    }
    expandAll();
    // Must be reset before OnUpdate, which returns at once while the flag is set.
    m_syncing = false;
    OnUpdate();
}

QTreeWidgetItem* C3DModelTreeView::ItemOf(const QString& modelName) const
{
    for (int b = 0; b < topLevelItemCount(); ++b) {
        QTreeWidgetItem* branch = topLevelItem(b);
        for (int i = 0; i < branch->childCount(); ++i)
            if (branch->child(i)->text(0) == modelName)
                return branch->child(i);
    }
    return nullptr;
}

void C3DModelTreeView::OnUpdate()
{
    if (m_syncing || !m_doc)
        return;
    m_syncing = true;
    for (int b = 0; b < topLevelItemCount(); ++b) {
        QTreeWidgetItem* branch = topLevelItem(b);
        for (int i = 0; i < branch->childCount(); ++i) {
            QTreeWidgetItem* item = branch->child(i);
            item->setSelected(m_doc->IsSelected(item->text(0)));
            COLORREF c = 0;
            if (m_doc->GetColor(item->text(0), c))
                item->setBackground(0, ToQColor(c));
            else
                item->setBackground(0, QBrush());
        }
    }
    m_syncing = false;
}

// ---------------------------------------------------------------- model view

C3DModelView::C3DModelView(C3DModelDoc* doc, QWidget* parent) : QWidget(parent), m_doc(doc)
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setMinimumSize(40, 40);
    connect(doc, &C3DModelDoc::Updated, this, [this](int) { update(); });
}

int C3DModelView::SubsystemAt(const QPointF& at) const
{
    const Picture p = MakePicture(m_doc ? m_doc->GetModel() : nullptr, size());
    if (p.shapes.empty())
        return -1;
    // The tolerance is given in view units and divided by the scale to match the unmapped point:
    // at scale 2, 4.0 becomes 2.0, so the reach on screen stays the same at any zoom.
    return model_picture::HitTest(p.shapes, p.fit.Unmap(at), kHitTolerance / p.fit.scale);
}

// An index out of range gives the point (0, 0), which a caller cannot tell from a real position
// there.
QPointF C3DModelView::ViewPoint(int subsystem, int point) const
{
    const Picture p = MakePicture(m_doc ? m_doc->GetModel() : nullptr, size());
    if (subsystem < 0 || subsystem >= static_cast<int>(p.shapes.size()))
        return {};
    const auto& points = p.shapes[static_cast<std::size_t>(subsystem)].points;
    if (point < 0 || point >= static_cast<int>(points.size()))
        return {};
    return p.fit.Map(points[static_cast<std::size_t>(point)]);
}

void C3DModelView::paintEvent(QPaintEvent*)
{
    const CModelData* model = m_doc ? m_doc->GetModel() : nullptr;
    if (!model)
        return;
    const Picture p = MakePicture(model, size());
    const CModelSubsystemSet* set = model->GetSubsystemSet(1);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Shape i belongs to subsystem i, and the loop stops at the shorter of the two lists. Later
    // subsystems are painted over earlier ones.
    for (int i = 0; i < set->GetCount() && i < static_cast<int>(p.shapes.size()); ++i) {
        const CModelSubsystem* s = set->GetAt(i);
        const model_picture::Shape& shape = p.shapes[static_cast<std::size_t>(i)];
        if (shape.points.empty())
            continue;
        const bool selected = m_doc->IsSelected(s->GetName());
        COLORREF given = 0;
        const bool hasColor = m_doc->GetColor(s->GetName(), given);
        const QColor colour = ToQColor(model_picture::DrawColor(s->GetType(), selected, hasColor, given));
        QPolygonF polygon;
        for (const QPointF& point : shape.points)
            polygon << p.fit.Map(point);
        // A filled shape needs three points to have an area; with fewer it is drawn below as a
        // line or a small circle.
        if (shape.filled && polygon.size() >= 3) {
            painter.setPen(QPen(selected ? colour.darker(150) : QColor(Qt::darkGray), selected ? 3 : 1));
            painter.setBrush(colour);
            painter.drawPolygon(polygon);
        } else {
            painter.setPen(QPen(colour, selected ? 3 : 1, selected ? Qt::SolidLine : Qt::DashLine));
            painter.setBrush(Qt::NoBrush);
            if (polygon.size() == 1)
                painter.drawEllipse(polygon.front(), 2, 2);
            else if (polygon.size() == 2)
                painter.drawPolyline(polygon);
            else
                painter.drawPolygon(polygon);
        }
    }
}

void C3DModelView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_doc || !m_doc->GetModel()) {
        QWidget::mousePressEvent(event);
        return;
    }
    CZuSubsystemTable names;
    // A miss gives -1 and leaves the table empty, so a click on the background clears the
    // selection.
    const int hit = SubsystemAt(event->position());
    if (hit >= 0)
        names.Add(m_doc->GetModel()->GetSubsystemSet(1)->GetAt(hit)->GetName());
    m_doc->SetSelection(names);
}

// ---------------------------------------------------------------- worksheet

C3DWorkSheet::C3DWorkSheet(C3DModelDoc* doc, QWidget* parent) : QWidget(parent), m_doc(doc)
{
    // Besides handing over ownership, this parent link is what ThisFrame follows to find the
    // window.
    m_doc->setParent(this);
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_tree = new C3DModelTreeView(m_doc, m_splitter);
    m_view = new C3DModelView(m_doc, m_splitter);
    m_splitter->addWidget(m_tree);
    m_splitter->addWidget(m_view);
    m_splitter->setChildrenCollapsible(false);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);
    setWindowTitle(m_doc->GetTitle());
}

std::pair<int, int> C3DWorkSheet::PaneWidths(int clientWidth)
{
    // Width 803 gives 200 and 600; the 3 left over are shared out by the splitter. Zero or a
    // negative width gives 0 and 0.
    const int quarter = clientWidth > 0 ? clientWidth / 4 : 0;
    return {quarter, 3 * quarter};
}

void C3DWorkSheet::InitialUpdate()
{
    setWindowTitle(m_doc->GetTitle());
    m_tree->OnInitialUpdate();
    m_view->update();
}

void C3DWorkSheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The size at the first showing gives the panes their shares.
    if (!m_sized) {
        // Set once, so showing the window again keeps widths the user has dragged.
        m_sized = true;
        const auto [tree, view] = PaneWidths(width());
        m_splitter->setSizes({tree, view});
    }
}

void C3DWorkSheet::WatchFrame(QObject* frame)
{
    // A sheet that is its own frame is left out, because its closeEvent already detaches the
    // document.
    if (frame && frame != this)
        frame->installEventFilter(this);
}

bool C3DWorkSheet::eventFilter(QObject* watched, QEvent* event)
{
    // Only looks at the event and passes it on, so the frame still closes in the usual way.
    if (event->type() == QEvent::Close)
        m_doc->Detach();
    return QWidget::eventFilter(watched, event);
}

void C3DWorkSheet::closeEvent(QCloseEvent* event)
{
    m_doc->Detach();
    QWidget::closeEvent(event);
}

// ---------------------------------------------------------------- templates

void CloseModelWindows()
{
    // Closing detaches the document at once, while Qt deletes a window with WA_DeleteOnClose
    // later; a new document can thus register right afterwards.
    for (int kind = 0; kind < 2; ++kind) {
        if (auto* w = qobject_cast<QWidget*>(C3DModelDoc::ThisFrame(kind)))
            w->close();
    }
}

C3DWorkSheet* C3DModelTemplate::SheetOf(QObject* frame)
{
    if (auto* sheet = qobject_cast<C3DWorkSheet*>(frame))
        return sheet;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(frame))
        return qobject_cast<C3DWorkSheet*>(sub->widget());
    return nullptr;
}

std::vector<CViewTemplate::OpenDocument> C3DModelTemplate::OpenDocuments() const
{
    const int kind = GetResourceId() == kModelView2Id ? 1 : 0;
    auto* doc = dynamic_cast<C3DModelDoc*>(OpenModelViews::Find(kind));
    // A worksheet shown as a top-level window fails this cast, so it is not listed.
    auto* frame = qobject_cast<QMdiSubWindow*>(C3DModelDoc::ThisFrame(kind));
    if (!doc || !frame)
        return {};
    return {{doc->GetModel(), 0, frame}};
}

QMdiSubWindow* C3DModelTemplate::OpenView(const ViewRequest& request)
{
    // An element that is not model data becomes null here and opens nothing. Without a workspace
    // area the window still opens, but the result is null because its frame is no sub-window.
    return qobject_cast<QMdiSubWindow*>(OpenModel(dynamic_cast<CModelData*>(request.element), CurrentResultViewContext().area));
}

QObject* C3DModelTemplate::OpenModel(CModelData* model, QMdiArea* area)
{
    // Checked before anything closes, so a null model leaves the present window open.
    if (!model)
        return nullptr;
    // One model window at a time, of either kind.
    CloseModelWindows();
    const int kind = GetResourceId() == kModelView2Id ? 1 : 0;
    C3DModelDoc* doc = kind == 1 ? new C3DModelDoc2 : new C3DModelDoc;
    QString title;
    GetDocString(title, windowTitle);
    // The worksheet's constructor reads the title, so it is set first.
    doc->SetTitle(title);
    {
        CWaitCursor wait;
        // No view is connected yet, so the Updated sent here reaches none; InitialUpdate fills the
        // tree later.
        doc->LoadModel(model);
    }
    auto* sheet = new C3DWorkSheet(doc);
    QObject* frame = sheet;
    if (area) {
        QMdiSubWindow* sub = area->addSubWindow(sheet);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setWindowTitle(title);
        sub->resize(800, 500);
        frame = sub;
    } else {
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->resize(800, 500);
    }
    sheet->WatchFrame(frame);
    model->SetThisFrameWnd(frame);
    // The document holds the model by bare pointer, so the window must not outlive it.
    CloseWithElement(frame, model);
    // Fills the tree before showing. The first showEvent then divides the width set by resize: a
    // top-level sheet 800 wide gets 200 and 600.
    sheet->InitialUpdate();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(frame)) {
        sub->show();
        area->setActiveSubWindow(sub);
    } else {
        sheet->show();
    }
    return frame;
}
