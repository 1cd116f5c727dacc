/*
 * Runs the in-place list from opening to commit. A double click passes the owner's callback,
 * BeginEdit lets the receiver of BeginListEdit fill the list and shows it over the cell, and a
 * released key or lost focus comes back as ListKey to OnListKey, which commits or drops the
 * choice. m_editing makes each edit end once, although hiding the list can raise further ListKey
 * signals. The edited cell is kept in m_editRow and m_editCol, apart from the grid's current cell.
 */
#include "gui/ui/FlexGridEx.h"

#include "gui/ui/ControlRules.h"
#include "gui/ui/UiResources.h"
#include "platform/Resources.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <algorithm>

// ---------------------------------------------------------------- list

CCmbEx::CCmbEx(QWidget* parent) : QComboBox(parent)
{
    QFont f = ProgramFont(ResString(FontFaceString), 0);
    // The pixel size replaces the point size passed above; PreSubclassWindow later gives the
    // grid's list the grid's own font.
    f.setPixelSize(13);
    f.setWeight(QFont::Normal);
    setFont(f);
    setEditable(false);
}

void CCmbEx::SetFontPoint(int points, const QString& face) { setFont(ProgramFont(face, points)); }

namespace {
bool EndsEdit(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape; }
} // namespace

void CCmbEx::keyPressEvent(QKeyEvent* event)
{
    // The press is just swallowed; the edit ends on the release, which emits ListKey.
    if (EndsEdit(event->key())) {
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void CCmbEx::keyReleaseEvent(QKeyEvent* event)
{
    // Auto-repeat releases of a held key are skipped, so ListKey comes once, when the key is
    // really let go.
    if (!event->isAutoRepeat())
        emit ListKey(event->key());
    if (EndsEdit(event->key())) {
        event->accept();
        return;
    }
    QComboBox::keyReleaseEvent(event);
}

void CCmbEx::focusInEvent(QFocusEvent* event)
{
    m_hasFocus = true;
    QComboBox::focusInEvent(event);
}

void CCmbEx::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    // Its own drop-down taking the focus is no loss.
    if (event->reason() == Qt::PopupFocusReason)
        return;
    m_hasFocus = false;
    emit ListKey(0);
    hide();
}

// ---------------------------------------------------------------- grid

CFlexGridEx::CFlexGridEx(QWidget* parent) : CMSFlexGrid(parent)
{
    connect(this, &CMSFlexGrid::DblClick, this, &CFlexGridEx::OnDblClick);
    connect(this, &CMSFlexGrid::Scroll, this, [this] {
        // The list is placed once, on opening, and would otherwise stay where it was while the
        // cells move beneath it.
        if (m_list && m_list->isVisible()) {
            m_list->hide();
            viewport()->update();
        }
    });
    PreSubclassWindow();
}

void CFlexGridEx::PreSubclassWindow()
{
    SetRow(0);
    SetCol(0);
    m_dpiX = logicalDpiX();
    m_dpiY = logicalDpiY();
    // A repeated call keeps the existing list and its connection and renews just the current cell,
    // the resolution and the font.
    if (!m_list) {
        m_list = new CCmbEx(this);
        m_list->setMaxVisibleItems(8);
        m_list->hide();
        connect(m_list, &CCmbEx::ListKey, this, &CFlexGridEx::OnListKey);
    }
    m_list->SetFontPoint(static_cast<int>(GetFontSize()), GetFontName());
}

void CFlexGridEx::InsertRows(int index, int count)
{
    // An index equal to the row count is accepted and adds the rows at the end.
    if (index < GetFixedRows() || index > GetRows())
        return;
    for (int i = 0; i < count; ++i)
        AddItem(QString(), index);
}

void CFlexGridEx::RemoveRows(int first, int last)
{
    const int fr = GetFixedRows();
    const int rows = GetRows();
    if (first < fr || first >= rows || last < fr || last >= rows)
        return;
    // Each removal moves the rows below it up, so going downwards keeps the remaining indexes
    // valid: 3 and 5 in either order remove 5, 4, 3.
    for (int r = std::max(first, last); r >= std::min(first, last); --r)
        RemoveItem(r);
}

void CFlexGridEx::ClearSelection()
{
    // The selection can run in either direction from the current cell, so its corners are sorted
    // first.
    const int r0 = std::min(GetRow(), GetRowSel()), r1 = std::max(GetRow(), GetRowSel());
    const int c0 = std::min(GetCol(), GetColSel()), c1 = std::max(GetCol(), GetColSel());
    const bool redraw = GetRedraw();
    SetRedraw(false);
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            SetTextMatrix(r, c, QString());
            emit CellChanged(PackCell(c, r), QString());
        }
    SetRedraw(redraw);
}

void CFlexGridEx::OnDblClick()
{
    if (GetMouseRow() < GetFixedRows() || GetMouseCol() < GetFixedCols())
        return;
    // The callback is asked here and not in BeginEdit, so a direct call of BeginEdit opens the
    // list without asking.
    if (m_beginEditCallback && !m_beginEditCallback(PackCell(GetCol(), GetRow()), m_userData))
        return;
    BeginEdit();
}

bool CFlexGridEx::BeginEdit()
{
    if (!(m_flags & EnableList) || !m_list)
        return false;
    m_editRow = GetRow();
    m_editCol = GetCol();
    m_list->setEnabled(true);
    // The entries are read right after this signal, so the receiver has to fill the list during
    // the call. Nothing here empties the list, so entries of an earlier edit remain unless the
    // receiver removes them.
    emit BeginListEdit(PackCell(m_editCol, m_editRow), m_list);
    QStringList entries;
    for (int i = 0; i < m_list->count(); ++i)
        entries << m_list->itemText(i);
    m_list->setCurrentIndex(FindListEntry(entries, GetText()));
    // Over the cell: its offset from cell (0, 0), twips back to pixels.
    const QRect origin = CellRect(0, 0);
    // At 96 dpi a pixel is 15 twips. With the contents starting at 1, cell (0, 0) at 3 and a cell
    // left of 1530, this gives 3 + (1530 - 30) / 15 = 103.
    const int x = origin.x() + TwipsToPixels(GetCellLeft() - PixelsToTwipsX(origin.x() - contentsRect().left()), m_dpiX);
    const int y = origin.y() + TwipsToPixels(GetCellTop() - PixelsToTwipsY(origin.y() - contentsRect().top()), m_dpiY);
    m_list->setGeometry(x, y, TwipsToPixels(GetCellWidth(), m_dpiX), TwipsToPixels(GetCellHeight(), m_dpiY));
    m_list->show();
    m_list->raise();
    m_list->setFocus(Qt::OtherFocusReason);
    m_editing = true;
    return true;
}

void CFlexGridEx::OnListKey(int keyCode)
{
    if (!m_editing)
        return;
    // Cleared first, because moving the focus or hiding the list below can emit ListKey(0) again,
    // which must not commit a second time.
    m_editing = false;
    if (keyCode != Qt::Key_Escape)
        Commit();
    // Has to follow Commit, which reads the list's current text.
    m_list->setCurrentIndex(-1);
    // After a focus loss the list no longer has the focus, so the widget the user went to keeps
    // it.
    if (m_list->hasFocus())
        setFocus(Qt::OtherFocusReason);
    m_list->hide();
}

void CFlexGridEx::Commit()
{
    SetRow(m_editRow);
    SetCol(m_editCol);
    QString text = m_list->currentText();
    // A chosen empty entry is an empty text, not a cleared cell.
    if (text.isNull())
        text = QString::fromLatin1("");
    if (m_flags & EnableList)
        SetTextMatrix(m_editRow, m_editCol, text);
    // The row is added before CellChanged goes out, so receivers already see it. In a grid of 5
    // rows this happens for a non-empty text in row 4.
    if (!text.isEmpty() && (m_flags & AppendRow) && m_editRow == GetRows() - 1)
        AddItem(QString());
    emit CellChanged(PackCell(m_editCol, m_editRow), text);
}

void CFlexGridEx::Jump(int rowStep, int colStep)
{
    int row = GetRow();
    int col = GetCol();
    if (rowStep != 0) {
        row = JumpIndex(row, rowStep, GetFixedRows(), GetRows(), [&](int r) { return !GetTextMatrix(r, col).isEmpty(); });
        SetRow(row);
    }
    if (colStep != 0) {
        // Searches along the row reached above, so a step in both directions goes by row first.
        col = JumpIndex(col, colStep, GetFixedCols(), GetCols(), [&](int c) { return !GetTextMatrix(row, c).isEmpty(); });
        SetCol(col);
    }
    // The model does not count fixed cells; the check keeps the index from becoming negative.
    if (row >= GetFixedRows() && col >= GetFixedCols())
        scrollTo(Model()->index(row - GetFixedRows(), col - GetFixedCols()));
}

void CFlexGridEx::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Delete) {
        // Accepted before the callback is asked, so a refused Delete does not travel on to the
        // parent either.
        event->accept();
        if (m_deleteCallback && !m_deleteCallback(PackCell(GetCol(), GetRow()), m_userData))
            return;
        ClearSelection();
        return;
    }
    if (event->modifiers() & Qt::ControlModifier) {
        switch (key) {
        case Qt::Key_Left: Jump(0, -1); event->accept(); return;
        case Qt::Key_Up: Jump(-1, 0); event->accept(); return;
        case Qt::Key_Right: Jump(0, 1); event->accept(); return;
        case Qt::Key_Down: Jump(1, 0); event->accept(); return;
        default: break;
        }
    }
    CMSFlexGrid::keyPressEvent(event);
    // The grid wants every key: Return and Escape stay here.
    if (EndsEdit(key))
        event->accept();
}
