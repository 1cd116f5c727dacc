/*
 * Turns the grid's edits, cell moves and mouse events into signals for the parent. Cell signals
 * carry one packed number counted in grid coordinates, fixed rows and columns included. Mouse
 * events reach Forward by two ways, the mouse handlers for the viewport and eventFilter for other
 * child widgets, and are signalled before the base class acts on them.
 */
#include "gui/ui/EmbeddedGridWnd.h"

#include "gui/ui/ControlRules.h"

#include <QHeaderView>
#include <QMouseEvent>

CEmbeddedGridWnd::CEmbeddedGridWnd(QWidget* parent) : CMSFlexGrid(parent)
{
    // CellEdited gives the row first, while PackCell takes the column first.
    connect(Model(), &CFlexGridModel::CellEdited, this, [this](int row, int col) { emit CellChangedByUser(PackCell(col, row)); });
    Initialize();
}

void CEmbeddedGridWnd::Initialize()
{
    Model()->SetEditable(true);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    SetAllowUserResizing(3);
}

bool CEmbeddedGridWnd::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (!CMSFlexGrid::edit(index, trigger, event))
        return false;
    // Model indexes leave out the fixed cells. With one fixed row and column, index row 2, column
    // 1 is grid row 3, column 2, packed as 2 x 65536 + 3 = 131075.
    emit StartEditing(PackCell(index.column() + GetFixedCols(), index.row() + GetFixedRows()));
    return true;
}

void CEmbeddedGridWnd::OnCurrentCellChanged() { emit CurrentCellMoved(PackCell(GetCol(), GetRow())); }

void CEmbeddedGridWnd::Forward(QWidget* from, QMouseEvent* event)
{
    // Stays 0 for other buttons and event types, which are then not signalled.
    UINT message = 0;
    switch (event->type()) {
    case QEvent::MouseMove: message = MouseMoveMessage; break;
    case QEvent::MouseButtonPress:
        if (event->button() == Qt::LeftButton)
            message = LeftButtonDownMessage;
        break;
    case QEvent::MouseButtonRelease:
        if (event->button() == Qt::LeftButton)
            message = LeftButtonUpMessage;
        break;
    default: break;
    }
    if (message)
        emit MouseMessage(message, event->buttons(), from->mapTo(this, event->position().toPoint()));
}

void CEmbeddedGridWnd::mousePressEvent(QMouseEvent* event)
{
    Forward(viewport(), event);
    CMSFlexGrid::mousePressEvent(event);
}

void CEmbeddedGridWnd::mouseMoveEvent(QMouseEvent* event)
{
    Forward(viewport(), event);
    CMSFlexGrid::mouseMoveEvent(event);
}

void CEmbeddedGridWnd::mouseReleaseEvent(QMouseEvent* event)
{
    Forward(viewport(), event);
    CMSFlexGrid::mouseReleaseEvent(event);
}

bool CEmbeddedGridWnd::eventFilter(QObject* watched, QEvent* event)
{
    // The header rows and columns are part of the grid's window too.
    auto* w = qobject_cast<QWidget*>(watched);
    // The viewport is left out because its events are already forwarded by the mouse handlers and
    // would be signalled twice.
    if (w && w != viewport()
        && (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress
            || event->type() == QEvent::MouseButtonRelease))
        Forward(w, static_cast<QMouseEvent*>(event));
    return CMSFlexGrid::eventFilter(watched, event);
}
