/*
 * Checks the editor's shortcut, toolbar and menu tables against the lookups that use them.
 * Shortcut ids go through shortcutPage, the menu numbers on toolbar buttons through toolbarMenu,
 * and the item ids of the listed menus through elementCommand. The tests read the tables directly,
 * so adding or dropping a tool, a page shortcut or a menu item can change an expected count here.
 */
#include "trackdraw/CommandTable.h"
#include "trackdraw/EditorMenus.h"

#include <gtest/gtest.h>

using namespace trackdraw;

TEST(EditorMenus, PageShortcutsCoverTheTwentyFivePagesOnce)
{
    // Slots 1 to 25 are indexed by page number directly. Slot 0 stays at zero because the loop
    // skips ids for which shortcutPage gives 0, the answer for a shortcut that opens no page.
    std::vector<int> seen(26, 0);
    for (const ShortcutSpec &k : mainShortcuts())
        if (const int page = shortcutPage(k.id))
            ++seen[size_t(page)];
    for (int page = 1; page <= 25; ++page)
        EXPECT_EQ(seen[size_t(page)], 1) << page;
    EXPECT_EQ(shortcutPage(327), 1);  // Alt+1
    EXPECT_EQ(shortcutPage(326), 10); // Alt+0
    EXPECT_EQ(shortcutPage(317), 11); // Ctrl+1
    EXPECT_EQ(shortcutPage(316), 20); // Ctrl+0
    EXPECT_EQ(shortcutPage(342), 25); // Shift+5
    EXPECT_EQ(shortcutPage(354), 0);
}

TEST(EditorMenus, ToolButtonsWithArrowsHaveTheirMenus)
{
    int tools = 0;
    for (const ToolButtonSpec &b : toolbarButtons()) {
        if (b.kind == ToolButtonSpec::Tool || b.kind == ToolButtonSpec::ToolWithMenu)
            ++tools;
        if (b.menu != 0) {
            EXPECT_NE(toolbarMenu(b.menu), nullptr) << b.id;
        }
    }
    EXPECT_EQ(tools, 11); // 15..22 and 24..26
    EXPECT_EQ(menuBarMenus().size(), 15u);
}

TEST(EditorMenus, EveryContextMenuItemStartsAnElementOperation)
{
    for (int number : {5, 7, 8, 9, 10, 12, 13, 15, 16, 18, 19, 21, 23, 27, 29, 30, 32, 34}) {
        const MenuLayout *menu = toolbarMenu(number);
        ASSERT_NE(menu, nullptr) << number;
        std::vector<const MenuEntry *> items;
        for (const MenuEntry &e : menu->items) {
            if (e.kind == MenuEntry::Item)
                items.push_back(&e);
            // Goes one level down only: entries of a submenu are collected, but not the entry that
            // opens it.
            for (const MenuEntry &inner : e.items)
                items.push_back(&inner);
        }
        ASSERT_FALSE(items.empty()) << number;
        for (const MenuEntry *e : items)
            EXPECT_NE(elementCommand(e->id), nullptr) << "menu " << number << " item " << e->id;
    }
    ASSERT_NE(toolbarMenu(33), nullptr);
    EXPECT_TRUE(toolbarMenu(33)->items.empty()); // the title alone
}
