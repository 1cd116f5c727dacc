#pragma once
// The shortcut bar: groups of large-icon shortcuts; choosing one opens its
// popup of commands (a popup of menu 110 by the item's position data).
#include "platform/Types.h"

#include <QDockWidget>
#include <functional>
#include <vector>

class QListWidget;
class QListWidgetItem;
class QMenu;
class QToolBox;

class CDockShortcutWnd : public QDockWidget {
    Q_OBJECT
public:
    struct Item {
        UINT textId;
        int image;
        int data;  // position of the popup in menu 110
    };
    struct Group {
        UINT captionId;
        std::vector<Item> items;
    };
    // The fixed shortcut table.
    static const std::vector<Group>& Table();

    // Gives the popup for a position of menu 110 (null when there is none);
    // the caller owns the menu.
    using PopupProvider = std::function<QMenu*(int position, QWidget* parent)>;

    explicit CDockShortcutWnd(QWidget* parent = nullptr);
    void SetPopupProvider(PopupProvider provider) { m_popups = std::move(provider); }

    // Reloads the captions and items from the bundle in use.
    void ReloadTexts();

    int GroupCount() const;
    QString GroupCaption(int group) const;
    QListWidget* GroupList(int group) const;
    int ActiveGroup() const;
    // Opens the popup of an item of a group (as a click does); the popup
    // runs modally unless execute is false, when it is only built and
    // handed back (tests look at it).
    QMenu* OpenItem(int group, int item, bool execute = true);

private:
    void Fill();
    QToolBox* m_box;
    PopupProvider m_popups;
};
