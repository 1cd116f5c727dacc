#pragma once
// The flex grid with an in-place drop-down list for choosing a cell's
// value (a double click opens it over the current cell), spreadsheet-like
// Ctrl+arrow jumps and Delete-key clearing of the selected block. The
// grid's messages to its parent are signals: BeginListEdit (0x8101) before
// the list opens, CellChanged (0x8102) after a cell's text changed; the
// list tells the grid of released keys and of losing the focus with
// ListKey (0x8110).
#include "gui/ui/MSFlexGrid.h"

#include <QComboBox>
#include <functional>

// The in-place list. Return, Enter and Escape end the edit here and never
// reach the dialog (no default button, no closing).
class CCmbEx : public QComboBox {
    Q_OBJECT
public:
    static constexpr UINT KeyMessage = 0x8110;
    // The face name of the list's font.
    static constexpr UINT FontFaceString = 6285;

    explicit CCmbEx(QWidget* parent = nullptr);
    // A point font of that size and face (the application's font in place
    // of a face that is not installed).
    void SetFontPoint(int points, const QString& face);
    bool HasFocus() const { return m_hasFocus; }

signals:
    // A released key (Qt::Key), or 0 when the list lost the focus.
    void ListKey(int keyCode);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool m_hasFocus = false;
};

class CFlexGridEx : public CMSFlexGrid {
    Q_OBJECT
public:
    static constexpr UINT BeginEditMessage = 0x8101;
    static constexpr UINT CellChangedMessage = 0x8102;
    // Edit flags.
    static constexpr int EnableList = 1; // a double click opens the in-place list
    static constexpr int AppendRow = 2;  // a value entered into the last row adds a row

    // Asked with the cell (column x 65536 + row) and the user data; 0 refuses.
    using Callback = std::function<int(int cell, int userData)>;

    explicit CFlexGridEx(QWidget* parent = nullptr);

    // Set by the owner.
    int m_flags = 0;
    Callback m_beginEditCallback; // may the in-place list open on a cell
    Callback m_deleteCallback;    // may the Delete key clear the selection
    int m_userData = 0;

    // Moves the current cell to (0, 0) and makes the hidden in-place list
    // in the grid's font (the constructor calls it).
    void PreSubclassWindow();
    // Inserts count empty rows at index; nothing when the index lies in the
    // fixed rows or beyond the row count.
    void InsertRows(int index, int count);
    // Removes the rows first .. last (either order) from the higher down;
    // nothing when either lies outside the non-fixed rows.
    void RemoveRows(int first, int last);
    // Empties every cell of the selected block and signals each with a null text.
    void ClearSelection();
    // Opens the in-place list over the current cell (only with EnableList).
    bool BeginEdit();

    CCmbEx* List() const { return m_list; }
    bool IsEditing() const { return m_editing; }
    int EditRow() const { return m_editRow; }
    int EditCol() const { return m_editCol; }

signals:
    // Before the in-place list opens: the receiver fills the list.
    void BeginListEdit(int cell, CCmbEx* list);
    // A cell's text changed: the new text, or a null text when the cell was cleared.
    void CellChanged(int cell, const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnDblClick();
    void OnListKey(int keyCode);
    void Commit();
    void Jump(int rowStep, int colStep);

    CCmbEx* m_list = nullptr;
    bool m_editing = false;
    int m_editRow = 0;
    int m_editCol = 0;
    int m_dpiX = 96;
    int m_dpiY = 96;
};
