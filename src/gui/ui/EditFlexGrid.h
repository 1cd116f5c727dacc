#pragma once
// A flex grid edited by typing straight into the current cell: an edit
// buffer holds the current cell's text and is written back after every
// key. The arrow keys move the edit cell within rows and columns 1 onwards,
// Backspace drops the last character, the Delete key empties the buffer
// and every typed character, "." included, is appended.
#include "gui/ui/MSFlexGrid.h"

class CEditFlexGrid : public CMSFlexGrid {
    Q_OBJECT
public:
    // The selection colour while a cell is edited: cyan.
    static constexpr COLORREF EditColor = 0xFFFF00;

    explicit CEditFlexGrid(QWidget* parent = nullptr);

    int MoveUp();
    int MoveDown();
    int MoveLeft();
    int MoveRight();
    // A typed character: 8 (Backspace) drops the buffer's last character,
    // any other code is appended; the buffer is then written to the cell.
    int ProcessKeyPress(int keyCode);
    // The Delete key: empties the buffer and writes it to the cell.
    int ProcessDeleteKey();
    // The buffer takes the current cell's text; the selection turns cyan.
    int BeginCellEdit();

    const QString& Buffer() const { return m_buffer; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void OnCurrentCellChanged() override;

private:
    void WriteBuffer();
    // Moves the edit cell to (row, col) when that lies in the editable area.
    int MoveTo(int row, int col);

    QString m_buffer;
};
