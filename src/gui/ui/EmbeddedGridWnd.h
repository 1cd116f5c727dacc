#pragma once
// A grid placed in dialogs whose cells the user can type into. It tells
// its parent of three cell events, the cell packed as column x 65536 + row:
// StartEditing (2024) when typing into a cell begins, CurrentCellMoved
// (2025) when the user moves the current cell and CellChangedByUser (2026)
// after the user changed a cell's text (the new text is in the grid by
// then). Mouse moves and left-button presses and releases are passed on to
// the parent with MouseMessage (coordinates relative to the grid) before
// the grid handles them.
#include "gui/ui/MSFlexGrid.h"

class CEmbeddedGridWnd : public CMSFlexGrid {
    Q_OBJECT
public:
    static constexpr UINT StartEditingMessage = 2024;
    static constexpr UINT CurrentCellMovedMessage = 2025;
    static constexpr UINT CellChangedMessage = 2026;
    static constexpr UINT MouseMoveMessage = 0x0200;
    static constexpr UINT LeftButtonDownMessage = 0x0201;
    static constexpr UINT LeftButtonUpMessage = 0x0202;

    explicit CEmbeddedGridWnd(QWidget* parent = nullptr);
    // The grid's own settings: editable cells started by a double click, a
    // typed key or F2, columns and rows resizable.
    void Initialize();

signals:
    void StartEditing(int cell);
    void CurrentCellMoved(int cell);
    void CellChangedByUser(int cell);
    void MouseMessage(UINT message, Qt::MouseButtons buttons, const QPoint& pos);

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void OnCurrentCellChanged() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Passes a mouse event of a child window on to the parent.
    void Forward(QWidget* from, QMouseEvent* event);
};
