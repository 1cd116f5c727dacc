// The shortcut bar: its three groups and eight items from the bundle, and
// the popup each item opens.
#include "gui/project/DockShortcutWnd.h"
#include "platform/Resources.h"
#include "support/TestSupport.h"

#include <QListWidget>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

// Checks texts and positions against the string ids. The position runs on across the groups: 0 and
// 1 in the first, 2 to 5 in the second, 6 and 7 in the third.
TEST(ShortcutBar, GroupsAndItemsComeFromTheStrings)
{
    testing_support::TestEnvironment env;
    CDockShortcutWnd bar;
    ASSERT_EQ(bar.GroupCount(), 3);
    const UINT captions[3] = {6220, 6225, 6228};
    const std::vector<std::vector<UINT>> items = {{6218, 6219}, {6221, 6222, 6223, 6224}, {6226, 6227}};
    int image = 0;
    for (int g = 0; g < 3; ++g) {
        EXPECT_EQ(bar.GroupCaption(g), ResString(captions[g]));
        EXPECT_FALSE(bar.GroupCaption(g).isEmpty());
        QListWidget* list = bar.GroupList(g);
        // Stops the test on a wrong count, because the loop below uses the list's count to index
        // the expected ids.
        ASSERT_EQ(list->count(), static_cast<int>(items[static_cast<std::size_t>(g)].size()));
        for (int i = 0; i < list->count(); ++i, ++image) {
            EXPECT_EQ(list->item(i)->text(), ResString(items[static_cast<std::size_t>(g)][static_cast<std::size_t>(i)]));
            EXPECT_EQ(list->item(i)->data(Qt::UserRole).toInt(), image) << "popup position of the item";
        }
    }
    EXPECT_EQ(image, 8);
    EXPECT_EQ(bar.ActiveGroup(), 0);
}

// Reloading has to replace the items: if it appended them, two calls would leave more than eight.
TEST(ShortcutBar, ReloadKeepsEightItems)
{
    testing_support::TestEnvironment env;
    CDockShortcutWnd bar;
    bar.ReloadTexts();
    bar.ReloadTexts();
    int count = 0;
    for (int g = 0; g < bar.GroupCount(); ++g)
        count += bar.GroupList(g)->count();
    EXPECT_EQ(bar.GroupCount(), 3);
    EXPECT_EQ(count, 8);
}

TEST(ShortcutBar, AnItemOpensThePopupAtItsPosition)
{
    testing_support::TestEnvironment env;
    CDockShortcutWnd bar;
    std::vector<int> asked;
    bar.SetPopupProvider([&](int position, QWidget* parent) {
        asked.push_back(position);
        return new QMenu(QString::number(position), parent);
    });
    // Group 1 starts at position 2, so its item 3 has position 5. The test owns the returned menu.
    std::unique_ptr<QMenu> menu(bar.OpenItem(1, 3, false));
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->title(), QStringLiteral("5"));
    // Group 1 has items 0 to 3. Item 4 must not run on into the next group, and the provider is
    // not asked for it.
    EXPECT_EQ(bar.OpenItem(1, 4, false), nullptr) << "no such item";
    EXPECT_EQ(asked, std::vector<int>{5});
}

} // namespace
