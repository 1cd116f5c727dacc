#pragma once
// A tree that tells its parent which part of which item a click hit:
// ItemClick carries the message (0x8201 to 0x821C by click kind and part,
// see TreeClickMessage) and the item; a hit on the icon, label or check box
// is followed by the message for anywhere on the item. A click on no item
// tells nothing. The tree's own handling of the click goes on.
#include "platform/Types.h"

#include <QTreeWidget>

class CCustomTreeCtrl : public QTreeWidget {
    Q_OBJECT
public:
    // Parts of an item, in the order they are tested.
    enum Part { Icon = 0, Label = 1, StateIcon = 2, Indent = 3, Button = 4, RightOfItem = 5, Anywhere = 6 };
    // Click kinds.
    enum Click { LeftClick = 0, LeftDoubleClick = 1, RightClick = 2, RightDoubleClick = 3 };
    // ExpandAll codes.
    static constexpr int Collapse = 1;
    static constexpr int Expand = 2;
    static constexpr int Toggle = 3;

    explicit CCustomTreeCtrl(QWidget* parent = nullptr);

    // The item at a point of the viewport and the part hit; null when none.
    QTreeWidgetItem* HitTest(const QPoint& pos, Part& part) const;
    // The next item of a walk through the whole tree: the first child, else
    // the next sibling, else the next sibling of the nearest ancestor that
    // has one; null at the end.
    QTreeWidgetItem* GetNextTreeItem(QTreeWidgetItem* item) const;
    // Expands, collapses or toggles every item; gives 1.
    int ExpandAll(int code);

signals:
    void ItemClick(UINT message, QTreeWidgetItem* item);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void Notify(const QPoint& pos, bool doubleClick, Qt::MouseButton button);
};
