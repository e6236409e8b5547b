/*
 * Checks that the ids used by menus and toolbars lead to a command. An id is looked up with
 * toolCommand or elementCommand, which return null for an id they do not hold; the remaining ids
 * are listed in the test itself.
 */
#include "trackdraw/CommandTable.h"
#include "trackdraw/EditorMenus.h"

#include <gtest/gtest.h>

#include <set>

using namespace trackdraw;

TEST(CommandTable, EveryMenuAndToolbarIdHasItsCommand)
{
    // The shell's own commands, and the ids that do nothing by design.
    const std::set<int> shell = {3, 8, 9, 10, 11, 12, 27, 29, 30, 31, 32, 44, 45, 46, 53, 54, 56, 83, 84, 444, 642};
    const std::set<int> buttonsWithMenusOnly = {23, 57};
    // A new menu id fails here until it has a table row or is added to one of the two sets.
    for (int id : allCommandIds()) {
        const bool known = shell.count(id) || buttonsWithMenusOnly.count(id) || toolCommand(id) || elementCommand(id);
        EXPECT_TRUE(known) << "command " << id;
    }
}

TEST(CommandTable, RowsCarryTheirArguments)
{
    const ElementCommand *c = elementCommand(466);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->operation, ElementOperation::EditOrDeleteTurnout);
    EXPECT_EQ(c->argCount, 3);
    EXPECT_EQ(c->args[2], kSelected);
    // Ids 466 and 631 share one operation, so an operation does not identify its id.
    EXPECT_EQ(elementCommand(631)->operation, ElementOperation::EditOrDeleteTurnout);
    EXPECT_EQ(elementCommand(13)->operation, ElementOperation::ImportV2Layout);
    EXPECT_EQ(elementCommand(999), nullptr);
}

TEST(CommandTable, ToolIdsAreRememberedTheirMenuTwinsAreNot)
{
    for (int id : {15, 16, 17, 18, 19, 20, 21, 22, 24, 25, 26})
        EXPECT_TRUE(toolCommand(id)->remembered) << id;
    // These ids also select tools, but without being remembered; 462, for example, selects tool
    // 17.
    for (int id : {462, 482, 501, 518, 519, 535, 536, 581, 582, 597, 598, 612, 613})
        EXPECT_FALSE(toolCommand(id)->remembered) << id;
    EXPECT_EQ(toolCommand(462)->tool, 17);
    EXPECT_EQ(toolCommand(23), nullptr);
}
