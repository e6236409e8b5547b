/*
 * Checks how two block clicks become a route command: the first click makes a block the pending
 * start, and a second one on a route's target block yields commands for that route. Starts and
 * loco choices expire, so each call is given the current time in milliseconds and a duration in
 * seconds. The tests inspect the returned log lines and commands, and no real clock is involved.
 */
#include "kvtest/HeldFields.h"
#include "opsdesk/RouteByMouse.h"

#include <gtest/gtest.h>

namespace opsdesk {
namespace {

// Texts are set directly by number, so no language file is needed. Each test gets a fresh layout
// and a fresh mouse state.
class RouteByMouseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        texts.UiTexts[202] = "Block";
        texts.UiTexts[550] = "Start";
        texts.UiTexts[551] = "Ziel";
        texts.UiTexts[552] = "ohne Fahrstrasse";
        texts.UiTexts[553] = "FS";
        texts.UiTexts[633] = "Lok <";
        texts.UiTexts[634] = "> gewählt";
        // Routes 1: 3 -> 7, 2: 3 -> 9, 3: 5 -> 0 (no target).
        layout.routes[1].firstBlock = 3;
        layout.routes[1].lastBlock = 7;
        layout.routes[2].firstBlock = 3;
        layout.routes[2].lastBlock = 9;
        layout.routes[3].firstBlock = 5;
    }

    diagram::Layout layout;
    common::LanguageTexts texts;
    RouteByMouse mouse;
};

TEST_F(RouteByMouseTest, StartBlockIsLoggedWithEachRouteAndItsTarget)
{
    auto out = mouse.blockClicked(layout, texts, 3, 1000, 10);
    ASSERT_EQ(out.logLines.size(), 2u);
    EXPECT_EQ(out.logLines[0], "Start 003 FS 001. Ziel 007");
    EXPECT_EQ(out.logLines[1], "Start 003 FS 002. Ziel 009");
    EXPECT_TRUE(out.commands.empty());
    // A start made at 1000 with 10 seconds lasts through 10999 and has ended at 11000.
    EXPECT_TRUE(mouse.startPending(1000 + 9999));
    EXPECT_FALSE(mouse.startPending(1000 + 10000));
}

TEST_F(RouteByMouseTest, BlockWithoutRoutesSaysSo)
{
    auto out = mouse.blockClicked(layout, texts, 4, 0, 10);
    ASSERT_EQ(out.logLines.size(), 1u);
    EXPECT_EQ(out.logLines[0], "Block 004 ohne Fahrstrasse");
    // A block from which no route starts leaves no start pending.
    EXPECT_FALSE(mouse.startPending(1));
}

TEST_F(RouteByMouseTest, RouteWithoutTargetMakesAPendingStartButNoListEntry)
{
    auto out = mouse.blockClicked(layout, texts, 5, 0, 10);
    EXPECT_TRUE(out.logLines.empty());
    EXPECT_TRUE(mouse.startPending(1));
    EXPECT_TRUE(mouse.startRoutes().empty());
}

// A route in state 0 is requested, or with a loco chosen is given that loco and run to its target.
// States 5 and 6 yield a request, in state 6 even with a loco chosen, and state 3 yields nothing.
TEST_F(RouteByMouseTest, TargetClickActsByRouteState)
{
    struct Case {
        int state;
        bool locoChosen;
        std::vector<int32_t> codes;
    } cases[] = {
        {0, false, {cmd::RequestRoute}},
        {5, false, {cmd::RequestRoute}},
        {6, true, {cmd::RequestRoute}},
        {0, true, {cmd::AssignRouteLoco, cmd::AutoRunToTarget}},
        {3, false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.state);
        // A new object per case keeps a start or loco choice from reaching the next one; the
        // layout is shared, so the route's state is set anew.
        RouteByMouse m;
        kvtest::held(layout.routes[2].state) = int8_t(c.state);
        if (c.locoChosen)
            m.chooseLoco(texts, "BR 01", 0, 10);
        m.blockClicked(layout, texts, 3, 0, 10);
        auto out = m.blockClicked(layout, texts, 9, 100, 10);
        std::vector<int32_t> codes;
        for (const auto &command : out.commands)
            codes.push_back(command.code);
        EXPECT_EQ(codes, c.codes);
        if (c.codes.empty()) {
            EXPECT_TRUE(m.startPending(100));   // nothing done: the start stays
            continue;
        }
        EXPECT_FALSE(m.startPending(100));
        // Block 3 starts routes 1 and 2; the click on block 9 singles out route 2.
        EXPECT_EQ(out.commands[0].a1, 2);
        if (c.codes[0] == cmd::RequestRoute)
            EXPECT_EQ(out.commands[0].a2, c.state == 0 ? 1 : 0);
        else {
            EXPECT_EQ(out.commands[0].s2, "BR 01");
            EXPECT_EQ(out.commands[1].s2, "BR 01");
            EXPECT_EQ(out.commands[1].a2, 9);
            // Handing the loco to the route uses up the choice.
            EXPECT_FALSE(m.locoChosen(100));
        }
    }
}

TEST_F(RouteByMouseTest, TargetOfARouteThatDoesNotStartAtThePendingBlockDoesNothing)
{
    // Route 4 shares target 9 but starts at block 8, so matching by target alone would bring in a
    // second command.
    layout.routes[4].firstBlock = 8;
    layout.routes[4].lastBlock = 9;
    mouse.blockClicked(layout, texts, 3, 0, 10);
    auto out = mouse.blockClicked(layout, texts, 9, 10, 10);
    ASSERT_EQ(out.commands.size(), 1u);
    EXPECT_EQ(out.commands[0].a1, 2);   // route 2 from block 3, not route 4
}

TEST_F(RouteByMouseTest, ExpiredStartMakesTheClickANewStart)
{
    mouse.blockClicked(layout, texts, 3, 0, 1);
    // With 1 second the start has just run out at 1000, so block 9 is judged as a start and has no
    // route of its own.
    auto out = mouse.blockClicked(layout, texts, 9, 1000, 1);
    EXPECT_TRUE(out.commands.empty());
    ASSERT_EQ(out.logLines.size(), 1u);
    EXPECT_EQ(out.logLines[0], "Block 009 ohne Fahrstrasse");
}

TEST_F(RouteByMouseTest, RightClickChoosesTheOccupantElseTheRequester)
{
    kvtest::held(layout.blocks[6].requestLoco) = "V 200";
    EXPECT_EQ(mouse.chooseLocoOfBlock(layout, texts, 6, 0, 2), "Lok <V 200> gewählt");
    // Block 6 now has both an occupant and a requester, and the occupant must win.
    layout.blocks[6].occupantLoco = "E 94";
    mouse.chooseLocoOfBlock(layout, texts, 6, 0, 2);
    EXPECT_EQ(mouse.chosenLoco(), "E 94");
    // A loco chosen at 0 with 2 seconds holds through 2999, one second beyond the number passed,
    // while a start ends exactly at its number.
    EXPECT_TRUE(mouse.locoChosen(2999));
    EXPECT_FALSE(mouse.locoChosen(3000));
    // Block 7 has no loco and 9999 is no block of the layout; both return an empty line.
    EXPECT_EQ(mouse.chooseLocoOfBlock(layout, texts, 7, 0, 2), "");
    EXPECT_EQ(mouse.chooseLocoOfBlock(layout, texts, 9999, 0, 2), "");
}

} // namespace
} // namespace opsdesk
