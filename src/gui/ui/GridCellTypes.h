#pragma once
// Cell types of a flex grid beyond typed text, as the grid windows of the
// dialogs use them: drop-down cells whose value is chosen from a choice
// list, and check-box cells whose value is "0" (clear) or "1" (ticked) and
// that show a label beside the box. A choice list is a text of entries each
// ended by a line feed ("Cable 1\nCable 2\n"); a check box shows the first
// entry of its list. The cell's text in the grid is its value. A choice or
// a click on a box changes the value as the user's edit of the cell (the
// grid model's CellEdited, which an embedded grid relays to its parent),
// whether or not the grid lets the user type.
#include <QStyledItemDelegate>
#include <QStringList>
#include <functional>
#include <map>

class CMSFlexGrid;

class CGridCellTypes : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The cell types of the grid, made its item delegate on first use.
    static CGridCellTypes* Of(CMSFlexGrid* grid);

    // Cells by grid row and column (fixed ones counted).
    void SetDropDown(int row, int col, const QString& choiceList);
    void SetCheckBox(int row, int col, const QString& choiceList);
    // Every cell typed text again.
    void Clear();
    bool IsCheckBox(int row, int col) const;
    bool IsDropDown(int row, int col) const;
    // The entries of a cell's choice list; empty for a text cell.
    QStringList Choices(int row, int col) const;
    // The entries of a choice list.
    static QStringList SplitChoiceList(const QString& choiceList);

    // Sets a cell's value as the user's edit: nothing when it is the value
    // already.
    void SetValueByUser(int row, int col, const QString& value);
    // Ticks a clear box or clears a ticked one, as a click does.
    void Toggle(int row, int col);
    // Asked before a click changes a box; false leaves it (the owner takes
    // the click for something else). None: every click counts.
    void SetClickFilter(std::function<bool()> accept) { m_accept = std::move(accept); }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    explicit CGridCellTypes(CMSFlexGrid* grid);
    enum class Kind { DropDown, CheckBox };
    struct Cell {
        Kind kind;
        QStringList choices;
    };
    static quint64 Key(int row, int col) { return (static_cast<quint64>(row) << 32) | static_cast<quint32>(col); }
    const Cell* Find(int row, int col) const;
    const Cell* Find(const QModelIndex& index) const;
    int GridRow(const QModelIndex& index) const;
    int GridCol(const QModelIndex& index) const;

    CMSFlexGrid* m_grid;
    std::map<quint64, Cell> m_cells;
    std::function<bool()> m_accept;
};
