#pragma once
// Menus and toolbars of a language bundle ("menus.txt" in the bundle), in a
// small text form, one entry a line, indented freely:
//
//   menu 101            a menu resource by id; its popups follow
//     popup &File       a popup with its text
//       item 1206 &New Project...\tCtrl+N
//       separator
//       recent          the recent-file entries go here
//     end
//   end
//   toolbar 101         a toolbar resource by id
//     button 1206 new New Project     command, image name, tooltip
//     separator
//   end
//
// Lines starting with '#' are comments. In texts "\t" separates the
// shortcut key and "\\" stands for a backslash.
#include "platform/Types.h"

#include <QByteArray>
#include <QString>
#include <map>
#include <vector>

struct MenuEntry {
    enum Type { Item, Separator, Popup, RecentFiles };
    Type type = Item;
    UINT id = 0;
    QString text;      // without the shortcut
    QString shortcut;  // the part after "\t"
    std::vector<MenuEntry> children;
};

struct ToolbarButton {
    bool separator = false;
    UINT id = 0;
    QString image;
    QString tip;
};

class CMenuResources {
public:
    // Parses the text form; false with the line and cause in error.
    bool Parse(const QByteArray& data, QString* error = nullptr);
    // Loads "menus.txt" of the bundle in use; false when it has none or it
    // does not parse.
    bool LoadFromCurrentBundle(QString* error = nullptr);

    // The popups of a menu (null when there is no such menu).
    const std::vector<MenuEntry>* Menu(UINT id) const;
    const std::vector<ToolbarButton>* Toolbar(UINT id) const;

private:
    std::map<UINT, std::vector<MenuEntry>> m_menus;
    std::map<UINT, std::vector<ToolbarButton>> m_toolbars;
};
