/*
 * Checks how palette buttons, symbol states and signal shapes map to each other, and the object
 * that remembers the current choice. Turnout buttons reach their kinds through an irregular table,
 * while signal buttons lie at a fixed distance from their states. A choice reports which buttons
 * of the other palette have to be released, and a step goes on to the next symbol.
 */
#include "trackdraw/SymbolPalettes.h"

#include <gtest/gtest.h>

using namespace trackdraw;

TEST(SymbolPalettes, EveryTurnoutButtonChoosesItsKind)
{
    // Position i holds the kind of button 700 + i, so 700 gives 4 and 723 gives 32. The table is
    // also checked backwards, which works because no kind occurs twice.
    const int kinds[24] = {4, 3, 2, 1, 8, 7, 6, 5, 9, 13, 16, 12, 15, 10, 14, 11, 20, 21, 23, 22, 30, 31, 33, 32};
    for (int i = 0; i < 24; ++i) {
        PaletteState state;
        state.choose(700 + i);
        EXPECT_EQ(state.state(), kinds[i]) << "button " << 700 + i;
        EXPECT_EQ(turnoutPaletteButton(kinds[i]), 700 + i);
    }
    EXPECT_EQ(turnoutPaletteKind(699), 0);
    EXPECT_EQ(turnoutPaletteKind(724), 0);
}

TEST(SymbolPalettes, SignalButtonsChooseStates35To61)
{
    // The state is the button less 710: 745 gives 35 and 771 gives 61. One button further on
    // either side gives 0.
    EXPECT_EQ(signalPaletteState(745), 35);
    EXPECT_EQ(signalPaletteState(771), 61);
    EXPECT_EQ(signalPaletteState(744), 0);
    EXPECT_EQ(signalPaletteState(772), 0);
    PaletteState state;
    state.choose(760);
    EXPECT_EQ(state.state(), 50);
}

TEST(SymbolPalettes, AChoiceReleasesTheOtherPalettesButtons)
{
    struct Case {
        int first, second;
        PaletteState::Release release;
    };
    const Case cases[] = {
        {745, 700, PaletteState::Release::SignalButtons},  // a turnout after a signal
        {700, 745, PaletteState::Release::TurnoutButtons}, // a signal 35..54 after a turnout
        {700, 764, PaletteState::Release::TurnoutButtons},
        {700, 765, PaletteState::Release::None},            // 55..61 leave the turnout buttons
        {700, 771, PaletteState::Release::None},
        {700, 700, PaletteState::Release::None},            // the same symbol again
    };
    for (const Case &c : cases) {
        PaletteState state;
        state.choose(c.first);
        EXPECT_EQ(state.choose(c.second), c.release) << c.first << " then " << c.second;
        // The state before the second choice is kept, even when the same button is chosen twice.
        EXPECT_EQ(state.previous(), c.first <= 723 ? turnoutPaletteKind(c.first) : signalPaletteState(c.first));
    }
}

TEST(SymbolPalettes, ARightClickStepsInButtonOrder)
{
    // The button table read from kind 1 onwards: after 32, the last button, it wraps to 4, the
    // first. Repeating 1 at the end closes the circle.
    const int order[] = {1, 8, 7, 6, 5, 9, 13, 16, 12, 15, 10, 14, 11, 20, 21, 23, 22, 30, 31, 33, 32, 4, 3, 2, 1};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        EXPECT_EQ(nextTurnoutSymbol(order[i]), order[i + 1]);
    EXPECT_EQ(nextTurnoutSymbol(0), 0);
    EXPECT_EQ(nextSignalSymbol(35), 36);
    // The plain function wraps here, unlike the stepping below, which stops at 60.
    EXPECT_EQ(nextSignalSymbol(61), 35);

    PaletteState state;
    state.choose(769); // 59 steps to 60, which a right click leaves
    EXPECT_TRUE(state.step());
    EXPECT_EQ(state.state(), 60);
    EXPECT_FALSE(state.step());
    EXPECT_EQ(state.state(), 60);
    PaletteState none;
    EXPECT_FALSE(none.step());
}

TEST(SymbolPalettes, SignalSymbolsFollowTheOrientationOrderOfTheirGroups)
{
    struct Case {
        int state, type, orientation;
        bool threeLamp, distant;
    };
    // From 35 to 38 the orientations run 1, 2, 4, 3, so the third state has 4 and the fourth has
    // 3. States 46 and 54 end their groups with 3 as well.
    const Case cases[] = {{35, 2, 1, false, false}, {36, 2, 2, false, false}, {37, 2, 4, false, false},
                          {38, 2, 3, false, false}, {39, 3, 1, true, false},  {46, 4, 3, true, false},
                          {47, 7, 1, false, true},  {54, 6, 3, false, true},  {55, 1, 1, false, false},
                          {59, 9, 5, false, false}, {60, 8, 5, false, false}, {61, 10, 5, false, false}};
    for (const Case &c : cases) {
        const auto s = signalSymbolForState(c.state);
        ASSERT_TRUE(s) << c.state;
        EXPECT_EQ(s->type, c.type) << c.state;
        EXPECT_EQ(s->orientation, c.orientation) << c.state;
        EXPECT_EQ(s->threeLamp, c.threeLamp) << c.state;
        EXPECT_EQ(s->distant, c.distant) << c.state;
    }
    EXPECT_FALSE(signalSymbolForState(34));
    EXPECT_FALSE(signalSymbolForState(62));
}

TEST(SymbolPalettes, SignalOutlines)
{
    const SignalOutline plain = signalPreviewOutline(*signalSymbolForState(35), 100, 200);
    ASSERT_EQ(plain.boxes.size(), 2u);
    EXPECT_EQ(plain.boxes[0].x, 101);
    EXPECT_EQ(plain.boxes[0].height, 21);
    const SignalOutline three = signalPreviewOutline(*signalSymbolForState(41), 100, 200); // type 3, right
    EXPECT_EQ(three.boxes[0].width, 31);
    EXPECT_EQ(three.lines[0].x2, 136);
    const SignalOutline distant = signalPreviewOutline(*signalSymbolForState(47), 100, 200);
    EXPECT_EQ(distant.boxes.size(), 3u) << "the distant flag wins over the three lamps";
    const SignalOutline onTrack = signalPreviewOutline(*signalSymbolForState(61), 100, 200);
    ASSERT_EQ(onTrack.boxes.size(), 1u);
    // The box covers 96 to 104, which centres it on the given x of 100.
    EXPECT_EQ(onTrack.boxes[0].x, 96);
    EXPECT_EQ(onTrack.boxes[0].width, 9);
}
