/*
 * Edits cells without an editor widget: keyPressEvent sends arrows to the move methods and other
 * handled keys to the buffer methods, which copy m_buffer into the cell after each change. When
 * the current cell changes, BeginCellEdit loads the buffer again from the new cell, so earlier
 * typing has to be in its cell by then.
 */
#include "gui/ui/EditFlexGrid.h"

#include <QKeyEvent>

CEditFlexGrid::CEditFlexGrid(QWidget* parent) : CMSFlexGrid(parent) {}

void CEditFlexGrid::WriteBuffer() { SetText(m_buffer); }

int CEditFlexGrid::BeginCellEdit()
{
    m_buffer = GetText();
    SetBackColorSel(EditColor);
    return 1;
}

int CEditFlexGrid::ProcessKeyPress(int keyCode)
{
    if (keyCode == 8)
        m_buffer.chop(1);
    else
        m_buffer += QChar(static_cast<char16_t>(keyCode));
    WriteBuffer();
    return 1;
}

int CEditFlexGrid::ProcessDeleteKey()
{
    m_buffer.clear();
    WriteBuffer();
    return 1;
}

int CEditFlexGrid::MoveTo(int row, int col)
{
    // Comes before the move because SetText takes no cell and the reload below replaces the
    // buffer. A target such as row 0 then returns with the current cell unchanged.
    WriteBuffer();
    if (row < 1 || row > GetRows() - 1 || col < 1 || col > GetCols() - 1)
        return 1;
    // Read before the move, so that a cell already in view causes no scrolling.
    const bool rowVisible = GetRowIsVisible(row);
    const bool colVisible = GetColIsVisible(col);
    if (row != GetRow())
        SetRow(row);
    if (col != GetCol())
        SetCol(col);
    BeginCellEdit();
    if (!rowVisible)
        SetTopRow(row);
    if (!colVisible)
        SetLeftCol(col);
    return 1;
}

int CEditFlexGrid::MoveUp() { return MoveTo(GetRow() - 1, GetCol()); }
int CEditFlexGrid::MoveDown() { return MoveTo(GetRow() + 1, GetCol()); }
int CEditFlexGrid::MoveLeft() { return MoveTo(GetRow(), GetCol() - 1); }
int CEditFlexGrid::MoveRight() { return MoveTo(GetRow(), GetCol() + 1); }

void CEditFlexGrid::OnCurrentCellChanged() { BeginCellEdit(); }

void CEditFlexGrid::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up: MoveUp(); event->accept(); return;
    case Qt::Key_Down: MoveDown(); event->accept(); return;
    case Qt::Key_Left: MoveLeft(); event->accept(); return;
    case Qt::Key_Right: MoveRight(); event->accept(); return;
    case Qt::Key_Delete: ProcessDeleteKey(); event->accept(); return;
    case Qt::Key_Backspace: ProcessKeyPress(8); event->accept(); return;
    default: break;
    }
    const QString text = event->text();
    // One control character, such as Tab (0x09), or a held Ctrl or Alt sends the whole key to the
    // base grid instead.
    bool typed = !text.isEmpty() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    for (QChar c : text)
        typed = typed && c.unicode() >= 0x20 && c.unicode() != 0x7F;
    if (typed) {
        for (QChar c : text)
            ProcessKeyPress(c.unicode());
        event->accept();
        return;
    }
    CMSFlexGrid::keyPressEvent(event);
}
