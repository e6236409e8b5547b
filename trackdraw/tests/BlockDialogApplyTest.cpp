/*
 * Tests applyBlockDialog, which puts a section dialog's values into the layout and the address
 * index, and fillTemplate. An apply test builds its own ApplyFixture, calls apply with a section
 * number, or 0 for a new section, and then compares the outcome, the layout, the index and the
 * recorded prompts. A result of 0 goes with a refusal, the new number with a new section, and -1
 * with a change to an existing one.
 */
#include "trackdraw/BlockDialogApply.h"

#include "RecordedPrompts.h"

#include <gtest/gtest.h>

namespace block_dialog_apply_test {

using namespace trackdraw;
using namespace buslink;

namespace {

// Sections 5 (1:20:1, two segments, a label, a marker and a turnout part) and 7 (1:30:2,
// one segment) and turnout 3 on 1:30:2 as well.
struct ApplyFixture : RecordedPrompts {
    diagram::Layout layout;
    AddressIndex index;
    int rememberedLine = 0;
    std::vector<PendingSegment> pending{{true, 0, 0, 10, 0}, {true, 10, 0, 10, 10}};
    BlockDialogContext context{layout, index,
                               [](int n) {
                                   // Other texts come back as "T" and their number; this one needs
                                   // a real # so that a test can see the section number filled in.
                                   if (n == kTextAddToSection)
                                       return std::string("Add to #?");
                                   return "T" + std::to_string(n);
                               },
                               prompts(),
                               rememberedLine};

    ApplyFixture()
    {
        layout.segments = {{100, 100, 110, 100}, {110, 100, 120, 100}, {200, 200, 200, 210}};
        auto &b5 = layout.blocks[5];
        b5.firstSegment = 0;
        b5.segmentCount = 2;
        b5.busLine = 1;
        b5.address = 20;
        b5.bit = 1;
        b5.shortName = "A";
        b5.firstCell = 0;
        b5.cellCount = 1;
        b5.firstLabel = 0;
        b5.labelCount = 1;
        // 1 stands for turnoutParts[0], the part pushed below, while firstSegment, firstCell and
        // firstLabel count from 0.
        b5.firstTurnoutPart = 1;
        auto &b7 = layout.blocks[7];
        b7.firstSegment = 2;
        b7.segmentCount = 1;
        b7.busLine = 1;
        b7.address = 30;
        b7.bit = 2;
        layout.cells.push_back({1, 5, 100, 95});
        layout.labels.push_back({1, 105, 100, 0, 5});
        diagram::TurnoutPart part;
        part.turnout = 3;
        part.block = 5;
        layout.turnoutParts.push_back(part);
        layout.turnouts[3].block = 5;
        // The index counts bits from 0, the blocks from 1. Section 7 and turnout 3 share one
        // place, which the tests of used and shared addresses need.
        index.AddElementAssignment(KindBlock, 5, 1, 20, 0);
        index.AddElementAssignment(KindBlock, 7, 1, 30, 1);
        index.AddElementAssignment(KindTurnout, 3, 1, 30, 1);
    }

    BlockDialogOutcome apply(int n, BlockDialogValues v) { return applyBlockDialog(context, n, v, pending); }
    // Takes the bit as the dialog does, from 1. Only block entries count, so turnout 3 on 1:30:2
    // is not mistaken for a section.
    bool indexHolds(int number, int line, int address, int bit) const
    {
        for (const auto &e : index.cell(line, address, bit - 1))
            if (e.kind == KindBlock && e.number == number)
                return true;
        return false;
    }
};

BlockDialogValues values(const std::string &number, const std::string &address, const std::string &bit = "1")
{
    BlockDialogValues v;
    v.typed = {number, "1", address, bit};
    v.shortName = "B";
    v.description = "Platform";
    return v;
}

} // namespace

TEST(BlockDialogApply, RefusalsKeepEverythingAndNameTheField)
{
    struct Case {
        int n;
        BlockDialogValues v;
        int message;
        BlockDialogField focus;
    };
    BlockDialogValues comma = values("9", "40");
    comma.description = "a,b";
    BlockDialogValues commaName = values("9", "40");
    commaName.shortName = "a,";
    // The size is one past the last index, which makes it the smallest number that is too high.
    const int beyond = int(diagram::Layout().blocks.size());
    const Case cases[] = {
        {0, values("0", "40"), kTextNumberZero, BlockDialogField::Number},
        {0, values(std::to_string(beyond), "40"), kTextNumberTooHigh, BlockDialogField::Number},
        {0, values("9", "300"), kTextBadAddress, BlockDialogField::Address},
        {0, comma, kTextCommaRefused, BlockDialogField::Description},
        {0, commaName, kTextCommaRefused, BlockDialogField::ShortName},
        {0, values("9", "20"), 787, BlockDialogField::Address},          // new on a used address
        {5, values("5", "30", "2"), 787, BlockDialogField::Address},     // edit onto a used address
        {5, values("7", "40"), kTextNumberInUse, BlockDialogField::Number},
        {5, values("9", "30", "2"), 787, BlockDialogField::Address},     // renumber onto a used address
    };
    for (const Case &c : cases) {
        // A fresh fixture for each case, so that a case wrongly accepted cannot change the next
        // one.
        ApplyFixture f;
        const diagram::Layout before = f.layout;
        const BlockDialogOutcome out = f.apply(c.n, c.v);
        EXPECT_EQ(out.result, 0) << c.message;
        EXPECT_EQ(out.message, c.message);
        EXPECT_EQ(out.focus, c.focus) << c.message;
        EXPECT_EQ(f.errors.size(), 1u) << c.message;
        EXPECT_EQ(f.pending.size(), 2u);
        EXPECT_EQ(f.layout.segments.size(), before.segments.size());
        EXPECT_EQ(f.layout.blocks[5].address, 20);
        EXPECT_TRUE(f.indexHolds(5, 1, 20, 1));
        // Number 9 is free in the fixture, so segments here would mean that a refused case had
        // created it.
        EXPECT_EQ(f.layout.blocks[9].segmentCount, 0);
    }
}

TEST(BlockDialogApply, NewSectionTakesThePendingSegmentsAndItsAddress)
{
    ApplyFixture f;
    BlockDialogValues v = values("9", "40", "3");
    v.typed.line = "2";
    v.firstNumber = "123456";
    v.secondOption = true;
    const BlockDialogOutcome out = f.apply(0, v);
    EXPECT_EQ(out.result, 9);
    const auto &b = f.layout.blocks[9];
    EXPECT_EQ(b.segmentCount, 2);
    // The three fixture segments occupy 0 to 2, so the pending pair lands at 3 and 4.
    EXPECT_EQ(b.firstSegment, 3);
    EXPECT_EQ(f.layout.segments[4].y2, 10);
    EXPECT_EQ(b.description, "Platform");
    // 123456 - 2 * 65536 leaves -7616.
    EXPECT_EQ(b.extraValue, int16_t(123456));   // kept in 16 bits
    EXPECT_EQ(b.showLocoMarker, 1);
    EXPECT_TRUE(f.indexHolds(9, 2, 40, 3));
    EXPECT_EQ(f.rememberedLine, 2);
    EXPECT_TRUE(f.pending.empty());
}

TEST(BlockDialogApply, NewSectionWithoutAddressAsksFirst)
{
    ApplyFixture f;
    f.answer = false;
    // Answering no leaves section 9 empty and sends the focus to the address; answering yes
    // creates the section.
    EXPECT_EQ(f.apply(0, values("9", "")).focus, BlockDialogField::Address);
    EXPECT_EQ(f.layout.blocks[9].segmentCount, 0);
    f.answer = true;
    EXPECT_EQ(f.apply(0, values("9", "", "")).result, 9);
    EXPECT_EQ(f.questions.size(), 2u);
    EXPECT_EQ(f.layout.blocks[9].segmentCount, 2);
    // A section without an address gets no index entry at address 0.
    EXPECT_EQ(f.index.count(1, 0, 0), 0);
}

TEST(BlockDialogApply, NewOnAUsedNumberAddsTheSegmentsToIt)
{
    ApplyFixture f;
    f.answer = false;
    EXPECT_EQ(f.apply(0, values("5", "40")).result, 0);
    EXPECT_EQ(f.layout.blocks[5].segmentCount, 2);
    f.answer = true;
    // The result is -1 and not 5, although n was 0, because the segments went to a section that
    // already existed.
    EXPECT_EQ(f.apply(0, values("5", "40")).result, -1);
    EXPECT_EQ(f.questions.back(), "Add to 5?");
    const auto &b5 = f.layout.blocks[5];
    // The order is now 5's two, the pending two, then 7's one: 5 owns 0 to 3, and 7 moves from 2
    // to 4.
    EXPECT_EQ(b5.segmentCount, 4);
    EXPECT_EQ(f.layout.segments[2].x2, 10);       // inside 5's run
    EXPECT_EQ(f.layout.blocks[7].firstSegment, 4); // 7's run moved behind it
    EXPECT_EQ(f.layout.segments[4].y2, 210);
    EXPECT_EQ(b5.address, 20);                     // nothing else taken
    EXPECT_EQ(b5.shortName, "A");
    EXPECT_TRUE(f.pending.empty());
}

TEST(BlockDialogApply, TheHundredTwentyEighthSegmentIsRefused)
{
    ApplyFixture f;
    // 126 plus the two pending segments would be 128, one above the limit of 127.
    f.layout.blocks[5].segmentCount = 126;
    f.layout.segments.resize(128);
    f.layout.blocks[7].firstSegment = 127;
    EXPECT_EQ(f.apply(0, values("5", "40")).message, kTextTooManySegments);
    EXPECT_EQ(f.layout.blocks[5].segmentCount, 126);
    // The limit holds for a new section as well.
    f.pending.resize(128);
    EXPECT_EQ(f.apply(0, values("9", "40")).message, kTextTooManySegments);
    // With one pending segment, 126 + 1 reaches 127, which is still accepted.
    f.pending.resize(1);
    EXPECT_EQ(f.apply(0, values("5", "40")).result, -1);
    EXPECT_EQ(f.layout.blocks[5].segmentCount, 127);
}

TEST(BlockDialogApply, EditInPlaceKeepsASharedUnchangedAddress)
{
    ApplyFixture f;
    BlockDialogValues v = values("7", "30", "2");
    v.shortName = "C";
    // Turnout 3 is on the same address, yet the edit passes because 7's address does not change;
    // moving section 5 there is refused in the test of refusals.
    EXPECT_EQ(f.apply(7, v).result, -1);
    EXPECT_TRUE(f.errors.empty());
    EXPECT_EQ(f.layout.blocks[7].shortName, "C");
    EXPECT_TRUE(f.indexHolds(7, 1, 30, 2));
    EXPECT_EQ(f.index.count(1, 30, 1), 2);
    // A move to a free bit takes the entry along.
    EXPECT_EQ(f.apply(7, values("7", "31", "2")).result, -1);
    EXPECT_FALSE(f.indexHolds(7, 1, 30, 2));
    EXPECT_TRUE(f.indexHolds(7, 1, 31, 2));
}

TEST(BlockDialogApply, RenumberMovesEverythingAndClearsTheOldNumber)
{
    ApplyFixture f;
    // 9 takes over address 1:20:1, so the entry still held by 5 must not count as a conflict.
    EXPECT_EQ(f.apply(5, values("9", "20")).result, -1);
    const auto &b9 = f.layout.blocks[9];
    EXPECT_EQ(b9.segmentCount, 2);
    // The runs stay where they are in the lists and only their owner changes, so the start indexes
    // equal the old ones.
    EXPECT_EQ(b9.firstSegment, 0);
    EXPECT_EQ(b9.cellCount, 1);
    EXPECT_EQ(b9.labelCount, 1);
    EXPECT_EQ(b9.firstTurnoutPart, 1);
    EXPECT_EQ(b9.shortName, "B");
    EXPECT_EQ(f.layout.cells[0].block, 9);
    EXPECT_EQ(f.layout.labels[0].block, 9);
    EXPECT_EQ(f.layout.turnoutParts[0].block, 9);
    EXPECT_EQ(f.layout.turnouts[3].block, 9);
    EXPECT_EQ(f.layout.blocks[5].segmentCount, 0);
    EXPECT_EQ(f.layout.blocks[5].address, 0);
    EXPECT_TRUE(f.layout.blocks[5].shortName.empty());
    EXPECT_FALSE(f.indexHolds(5, 1, 20, 1));
    EXPECT_TRUE(f.indexHolds(9, 1, 20, 1));
}

TEST(BlockDialogApply, TemplatesFillTheirFields)
{
    // The @ becomes a line break, and each # takes the next value in order.
    EXPECT_EQ(fillTemplate("A@#B#C", {"1", "2"}), "A\n1B2C");
    // A # with no value left gives nothing.
    EXPECT_EQ(fillTemplate("#x#", {"1"}), "1x");
}

} // namespace block_dialog_apply_test
