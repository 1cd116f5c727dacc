#pragma once
// A report-style list whose cells of every column can be edited in place
// (double click, a click on the selected row or F2 on the cell under the
// mouse). An edit that ends with a new, non-empty text stores it and
// signals ItemEdited (1224) with the column; an empty or unchanged text
// leaves the cell as it was. Texts too wide for their column end in "...".
#include "platform/Types.h"

#include <QLineEdit>
#include <QTreeWidget>

// The in-place edit: it stays where the list put it.
class CLVEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CLVEdit(QWidget* parent = nullptr) : QLineEdit(parent) {}
    void SetStayAt(const QPoint& pos) { m_x = pos.x(); m_y = pos.y(); }
    QPoint StayAt() const { return QPoint(m_x, m_y); }

protected:
    void moveEvent(QMoveEvent* event) override;

private:
    int m_x = 0;
    int m_y = 0;
};

class CEditListCtrl : public QTreeWidget {
    Q_OBJECT
public:
    static constexpr UINT ItemEditedMessage = 1224;
    // Column formats.
    static constexpr int FormatLeft = 0;
    static constexpr int FormatRight = 1;
    static constexpr int FormatCenter = 2;

    explicit CEditListCtrl(QWidget* parent = nullptr);

    int InsertColumn(int col, const QString& heading, int format = FormatLeft, int width = -1);
    int GetColumnFormat(int col) const;
    // Inserts a row with column 0's text; gives its index.
    int InsertItem(int row, const QString& text);
    bool SetItemText(int row, int col, const QString& text);
    QString GetItemText(int row, int col) const;
    int GetItemCount() const { return topLevelItemCount(); }
    bool DeleteItem(int row);
    void DeleteAllItems() { clear(); }

    // The column being edited (-1 none) and the one edited last (-1 none).
    int GetEditColumn() const { return m_editColumn; }
    int GetLastEditColumn() const { return m_lastEditColumn; }
    // The in-place edit while a cell is edited.
    CLVEdit* Editor() const { return m_editor; }

signals:
    void ItemEdited(int column, CEditListCtrl* list);

protected:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    friend class CEditListDelegate;
    std::vector<int> m_formats;
    int m_editColumn = -1;
    int m_lastEditColumn = -1;
    CLVEdit* m_editor = nullptr;
};
