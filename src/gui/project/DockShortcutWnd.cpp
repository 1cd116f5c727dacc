/*
 * Shows a bar of shortcuts, with one toolbox page for each group of a fixed table. Fill makes the
 * pages on its first run; when ReloadTexts calls it again, it renames them and rebuilds their
 * items. A click leads to OpenItem, which asks the popup provider for the menu at the item's
 * stored position and runs it beside the item. Until a provider is set, a click opens nothing.
 */
#include "gui/project/DockShortcutWnd.h"

#include "gui/project/TreeImages.h"
#include "platform/Resources.h"

#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QToolBox>

const std::vector<CDockShortcutWnd::Group>& CDockShortcutWnd::Table()
{
    static const std::vector<Group> table = {
        {6220, {{6218, 0, 0}, {6219, 1, 1}}},
        {6225, {{6221, 2, 2}, {6222, 3, 3}, {6223, 4, 4}, {6224, 5, 5}}},
        {6228, {{6226, 6, 6}, {6227, 7, 7}}},
    };
    return table;
}

CDockShortcutWnd::CDockShortcutWnd(QWidget* parent) : QDockWidget(QStringLiteral("ShortcutBar"), parent), m_box(new QToolBox(this))
{
    setObjectName(QStringLiteral("ShortcutBar"));
    setWidget(m_box);
    Fill();
    m_box->setCurrentIndex(0);
}

void CDockShortcutWnd::Fill()
{
    const auto& table = Table();
    for (std::size_t g = 0; g < table.size(); ++g) {
        QListWidget* list = nullptr;
        // A page that exists keeps its list and its click connection. Connecting again on a reload
        // would open the popup twice for one click.
        if (static_cast<int>(g) < m_box->count()) {
            list = static_cast<QListWidget*>(m_box->widget(static_cast<int>(g)));
            m_box->setItemText(static_cast<int>(g), ResString(table[g].captionId));
            // The old items go first, or a reload would append the same shortcuts again.
            list->clear();
        } else {
            list = new QListWidget;
            list->setViewMode(QListView::IconMode);
            list->setIconSize(QSize(32, 32));
            list->setFlow(QListView::TopToBottom);
            list->setMovement(QListView::Static);
            list->setResizeMode(QListView::Adjust);
            list->setWrapping(false);
            list->setSpacing(6);
            list->setFrameShape(QFrame::NoFrame);
            const int group = static_cast<int>(g);
            connect(list, &QListWidget::itemClicked, this, [this, group, list](QListWidgetItem* item) {
                // The row is looked up at the click, so it still holds after the items were
                // rebuilt.
                OpenItem(group, list->row(item));
            });
            m_box->addItem(list, ResString(table[g].captionId));
        }
        for (const Item& it : table[g].items) {
            auto* item = new QListWidgetItem(TreeImages::ShortcutIcon(it.image, true), ResString(it.textId), list);
            item->setData(Qt::UserRole, it.data);
            item->setTextAlignment(Qt::AlignHCenter);
        }
    }
}

void CDockShortcutWnd::ReloadTexts()
{
    Fill();
}

int CDockShortcutWnd::GroupCount() const { return m_box->count(); }

QString CDockShortcutWnd::GroupCaption(int group) const { return m_box->itemText(group); }

QListWidget* CDockShortcutWnd::GroupList(int group) const
{
    return qobject_cast<QListWidget*>(m_box->widget(group));
}

int CDockShortcutWnd::ActiveGroup() const { return m_box->currentIndex(); }

QMenu* CDockShortcutWnd::OpenItem(int group, int item, bool execute)
{
    QListWidget* list = GroupList(group);
    QListWidgetItem* entry = list ? list->item(item) : nullptr;
    if (!entry || !m_popups)
        return nullptr;
    QMenu* menu = m_popups(entry->data(Qt::UserRole).toInt(), this);
    // With execute false the menu goes to the caller, who then has to delete it; otherwise it is
    // deleted below and null is returned.
    if (!menu || !execute)
        return menu;
    // The popup opens at the item's right edge, level with its top.
    const QRect rect = list->visualItemRect(entry);
    // Noted before the menu runs, so that the focus can go back there afterwards.
    QWidget* focus = QApplication::focusWidget();
    menu->exec(list->viewport()->mapToGlobal(rect.topRight()));
    delete menu;
    if (focus)
        focus->setFocus();
    list->clearSelection();
    return nullptr;
}
