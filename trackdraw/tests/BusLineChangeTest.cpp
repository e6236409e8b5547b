/*
 * Exercises moving the elements of one kind from a source bus line to a target line within a range
 * of numbers. Each move test fills a layout and an address index side by side, has
 * planBusLineChange work out the affected numbers and the conflicts, and passes that plan with the
 * same request to applyBusLineChange. The line is held twice, in the element and in the index
 * cell, so the tests look at both after a move.
 */
#include "trackdraw/BusLineChange.h"

#include <gtest/gtest.h>

namespace bus_line_change_test {

using namespace trackdraw;
using namespace buslink;

namespace {

// The entries of one element on a line, as (address, bit 0..7) pairs.
std::vector<std::pair<int, int>> entriesOf(const AddressIndex &index, int kind, int number, int line)
{
    // Scans the whole line, so the result is in ascending address and then bit order and can be
    // compared with a literal list. An element holding two bits yields two pairs.
    std::vector<std::pair<int, int>> out;
    for (int address = 0; address < AddressIndex::Addresses; ++address)
        for (int bit = 0; bit < AddressIndex::Bits; ++bit)
            for (const AddressAssignment &e : index.cell(line, address, bit))
                if (e.kind == kind && e.number == number)
                    out.emplace_back(address, bit);
    return out;
}

// Sections 1..12 on address 20 + n, bit 1: odd numbers on line 2, even ones on line 1; an
// LED already on 3:23:1 where section 3 is going.
struct SectionsFixture {
    // Both must describe the same elements before a plan is made: the constructor enters each
    // section in the layout and in the index.
    diagram::Layout layout;
    AddressIndex index;

    SectionsFixture()
    {
        for (int n = 1; n <= 12; ++n) {
            diagram::Block &b = layout.blocks[size_t(n)];
            b.segmentCount = 1;
            b.busLine = int8_t(n % 2 == 1 ? 2 : 1);
            b.address = int8_t(20 + n);
            b.bit = 1;
            b.shortName = "S" + std::to_string(n);
            // The layout counts bits from 1 and the index from 0, so bit 1 is entered as 0.
            // Section 3 is 2:23:1 in the layout and cell (2, 23, 0) in the index.
            index.AddElementAssignment(KindBlock, n, b.busLine, b.address, 0);
        }
        layout.blocks[13].busLine = 2;   // no segments: no section
        // Address and bit of the LED are given only to the index, where its entry occupies the
        // cell section 3 moves into.
        layout.leds[4].partCount = 1;
        layout.leds[4].busLine = 3;
        layout.leds[4].name = "L4";
        index.AddElementAssignment(KindLed, 4, 3, 23, 0);
    }
};

} // namespace

TEST(BusLineChange, TwoToThreeOverOneToTenMovesOnlyTheSectionsOnLineTwo)
{
    SectionsFixture f;
    const BusLineChangeRequest request{2, 3, 1, 10};
    const BusLineChangePlan plan = planBusLineChange(f.layout, f.index, BusLineChangeKind::Blocks, request);
    EXPECT_EQ(plan.numbers, (std::vector<int>{1, 3, 5, 7, 9}));
    ASSERT_EQ(plan.conflicts.size(), 1u);
    EXPECT_EQ(plan.conflicts[0].number, 3);
    EXPECT_EQ(plan.conflicts[0].otherKind, KindLed);
    EXPECT_EQ(plan.conflicts[0].otherNumber, 4);

    // A conflict does not hold the move back: all five planned sections move, section 3 included.
    EXPECT_EQ(applyBusLineChange(f.layout, f.index, BusLineChangeKind::Blocks, request, plan), 5);
    for (int n = 1; n <= 12; ++n) {
        const int expected = n % 2 == 0 ? 1 : n <= 10 ? 3 : 2;
        EXPECT_EQ(f.layout.blocks[size_t(n)].busLine, expected) << n;
        EXPECT_EQ(entriesOf(f.index, KindBlock, n, expected), (std::vector<std::pair<int, int>>{{20 + n, 0}})) << n;
        // Looks for leftovers on the other lines; an entry still on the old line would keep the
        // address occupied there.
        for (int other = 0; other <= 8; ++other) {
            if (other != expected) {
                EXPECT_TRUE(entriesOf(f.index, KindBlock, n, other).empty()) << n << " on line " << other;
            }
        }
    }
    EXPECT_EQ(f.layout.blocks[13].busLine, 2);
    // The LED keeps its place first on its bit; the section follows it.
    const AddressIndex::Cell &shared = f.index.cell(3, 23, 0);
    ASSERT_EQ(shared.size(), 2u);
    EXPECT_EQ(shared[0].kind, KindLed);
    EXPECT_EQ(shared[1].number, 3);
}

TEST(BusLineChange, RequestsThatAreRefusedOrChangeNothing)
{
    struct Case {
        BusLineChangeRequest request;
        bool accepted;
    };
    // Refused are a target equal to the source, a target of -1 or 9, a source of -1, a first
    // number of 0 and a range that runs backwards. A range of one number, 4..4, is accepted.
    const Case cases[] = {
        {{2, 3, 1, 10}, true},   {{2, 2, 1, 10}, false}, {{2, -1, 1, 10}, false}, {{2, 9, 1, 10}, false},
        {{2, 3, 0, 10}, false},  {{2, 3, 5, 4}, false},  {{2, 3, 4, 4}, true},    {{-1, 3, 1, 1}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(busLineChangeAccepted(c.request), c.accepted)
            << c.request.source << ">" << c.request.target << " " << c.request.first << ".." << c.request.last;

    SectionsFixture f;
    // Beyond the highest section: nothing changes.
    EXPECT_EQ(busLineChangeCount(f.layout, BusLineChangeKind::Blocks), 12);
    const BusLineChangeRequest beyond{2, 3, 1, 13};
    const BusLineChangePlan none = planBusLineChange(f.layout, f.index, BusLineChangeKind::Blocks, beyond);
    EXPECT_TRUE(none.numbers.empty());
    EXPECT_EQ(applyBusLineChange(f.layout, f.index, BusLineChangeKind::Blocks, beyond, none), 0);
    EXPECT_EQ(f.layout.blocks[1].busLine, 2);
    // First = last = one element on the source line.
    const BusLineChangeRequest one{1, 0, 12, 12};
    const BusLineChangePlan plan = planBusLineChange(f.layout, f.index, BusLineChangeKind::Blocks, one);
    EXPECT_EQ(applyBusLineChange(f.layout, f.index, BusLineChangeKind::Blocks, one, plan), 1);
    EXPECT_EQ(f.layout.blocks[12].busLine, 0);
    EXPECT_EQ(f.layout.blocks[10].busLine, 1);
    EXPECT_EQ(entriesOf(f.index, KindBlock, 12, 0).size(), 1u);
}

TEST(BusLineChange, EveryBitAnElementHoldsMovesWithIt)
{
    diagram::Layout layout;
    AddressIndex index;
    // The references t, s, b and led point into the layout, so the checks at the end read the
    // lines as changed by the moves.
    diagram::Turnout &t = layout.turnouts[6];
    t.partCount = 1, t.busLine = 2, t.address = 40, t.bit = 2, t.feedbackAddress = 41;
    index.AddElementAssignment(KindTurnout, 6, 2, 40, 1);
    // A turnout has two entries of different kinds under one number, and the feedback entry has an
    // address of its own. Moving turnouts must carry both.
    index.AddElementAssignment(KindTurnoutFeedback, 6, 2, 41, 1);
    diagram::Signal &s = layout.signals[2];
    s.partCount = 1, s.busLine = 2, s.address = 50, s.bit = 3, s.type = 3;   // two bits
    index.AddElementAssignment(KindSignal, 2, 2, 50, 2);
    index.AddElementAssignment(KindSignal, 2, 2, 50, 3);
    diagram::PushButton &b = layout.buttons[511];
    b.partCount = 1, b.busLine = 2, b.address = 60;   // a multi button on bits 1 and 8
    index.AddElementAssignment(KindMultiButton, 511, 2, 60, 0);
    index.AddElementAssignment(KindMultiButton, 511, 2, 60, 7);
    layout.buttons[540].partCount = 1, layout.buttons[540].busLine = 2;   // a barrier button stays
    diagram::Led &led = layout.leds[300];
    led.partCount = 1, led.busLine = 2, led.address = 70, led.bit = 8;
    index.AddElementAssignment(KindLed, 300, 2, 70, 7);

    struct Case {
        BusLineChangeKind kind;
        int entryKind, number;
        size_t entries;
    };
    const Case cases[] = {
        {BusLineChangeKind::Turnouts, KindTurnout, 6, 1},      {BusLineChangeKind::Turnouts, KindTurnoutFeedback, 6, 1},
        {BusLineChangeKind::Signals, KindSignal, 2, 2},        {BusLineChangeKind::PushButtons, KindMultiButton, 511, 2},
        {BusLineChangeKind::Leds, KindLed, 300, 1},
    };
    for (const BusLineChangeKind kind : {BusLineChangeKind::Turnouts, BusLineChangeKind::Signals,
                                         BusLineChangeKind::PushButtons, BusLineChangeKind::Leds}) {
        // The last number comes from busLineChangeCount, which keeps the range within what a plan
        // accepts for that kind.
        const BusLineChangeRequest request{2, 5, 1, busLineChangeCount(layout, kind)};
        const BusLineChangePlan plan = planBusLineChange(layout, index, kind, request);
        EXPECT_EQ(applyBusLineChange(layout, index, kind, request, plan), 1) << int(kind);
    }
    // Checked only after all four moves, since they share one index: moving one kind must not
    // disturb the entries of another.
    for (const Case &c : cases) {
        EXPECT_TRUE(entriesOf(index, c.entryKind, c.number, 2).empty()) << c.entryKind;
        EXPECT_EQ(entriesOf(index, c.entryKind, c.number, 5).size(), c.entries) << c.entryKind;
    }
    EXPECT_EQ(t.busLine, 5);
    EXPECT_EQ(s.busLine, 5);
    EXPECT_EQ(b.busLine, 5);
    EXPECT_EQ(led.busLine, 5);
    EXPECT_EQ(layout.buttons[540].busLine, 2);
    EXPECT_EQ(busLineChangeCount(layout, BusLineChangeKind::Turnouts), 6);
    // LED 300 is the highest one placed, yet the count is 511, while for turnouts it is the
    // highest number in use, 6.
    EXPECT_EQ(busLineChangeCount(layout, BusLineChangeKind::Leds), 511);
    EXPECT_EQ(lastBusLine(layout, BusLineChangeKind::Signals), 5);
    EXPECT_EQ(lastBusLine(layout, BusLineChangeKind::Blocks), 0);
}

TEST(BusLineChange, ConflictTextNamesBothElementsAndCutsLongLists)
{
    SectionsFixture f;
    // Four equal conflicts against a limit of 2 give two lines and "and 2 more", the # being
    // replaced by 4 - 2. The line in 3:23:1 comes from the separate argument, not from the
    // conflict.
    std::vector<BusLineConflict> conflicts(4, {KindBlock, 3, 23, 1, KindLed, 4});
    const TextLookup text = [](int n) {
        switch (n) {
        case 146: return std::string("Section");
        case 209: return std::string("LED");
        case 1020: return std::string("Already on the target line:");
        case 1021: return std::string("and # more");
        default: return std::string();
        }
    };
    // Without conflicts the heading is left out too.
    EXPECT_EQ(busLineConflictText(f.layout, text, 3, {}, 2), "");
    EXPECT_EQ(busLineConflictText(f.layout, text, 3, conflicts, 2),
              "Already on the target line:\nSection 3/S3 - 3:23:1 - LED 4/L4\nSection 3/S3 - 3:23:1 - LED 4/L4\nand 2 more");
}

} // namespace bus_line_change_test
