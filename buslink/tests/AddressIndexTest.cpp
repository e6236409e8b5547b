/*
 * Checks how the index maps a bus line, address and bit to the diagram objects registered there,
 * and how the usage list turns those cells into rows. The first tests work on a bare index: single
 * entries, rebuilds from a layout, and throttles that take cells over and give them back. Later
 * ones load a diagram through the replay harness, so the reader's own filtering counts too. The
 * order of entries in a cell is part of what is checked. Diagram bits run from 1 to 8, index bits
 * from 0 to 7.
 */
#include "ReplayHarness.h"
#include "kvtest/ShippedDeskTexts.h"

#include <functional>

#include <gtest/gtest.h>

using namespace buslink;
using namespace buslink::test;

namespace {

// Keeps the cell's own order, so a comparison with a KN list fails on a wrong order as well as on
// a wrong entry.
std::vector<std::pair<int, int>> kindsAndNumbers(const AddressIndex &index, int line, int address, int bit)
{
    std::vector<std::pair<int, int>> r;
    for (const AddressAssignment &e : index.cell(line, address, bit))
        r.push_back({e.kind, e.number});
    return r;
}

using KN = std::vector<std::pair<int, int>>;

// Takes the line first, as the index calls do, while AddressSource is initialised with the line
// last.
diagram::AddressSource source(int line, int address, int bit, int kind, int number)
{
    return {int16_t(address), int16_t(bit), int16_t(kind), int16_t(number), uint8_t(line)};
}

} // namespace

// An added entry goes directly behind the first one, not to the end: block 1, turnout 2 and LED 3
// added in that order read block, LED, turnout.
TEST(AddressIndex, FirstRegisteredStaysFirstAndRemovalKeepsTheRest)
{
    AddressIndex index;
    EXPECT_TRUE(index.AddAddressAssignment(KindBlock, 1, 1, 10, 1));
    EXPECT_TRUE(index.AddAddressAssignment(KindTurnout, 2, 1, 10, 1));
    EXPECT_TRUE(index.AddAddressAssignment(KindLed, 3, 1, 10, 1));
    EXPECT_EQ(kindsAndNumbers(index, 1, 10, 1), (KN{{KindBlock, 1}, {KindLed, 3}, {KindTurnout, 2}}));

    EXPECT_TRUE(index.RemoveAddressAssignment(KindBlock, 1, 1, 10, 1));
    EXPECT_EQ(kindsAndNumbers(index, 1, 10, 1), (KN{{KindLed, 3}, {KindTurnout, 2}}));
    // Removal needs kind, number and position to match: block 1 is already gone, and LED 4 was
    // never in the cell although LED 3 is.
    EXPECT_FALSE(index.RemoveAddressAssignment(KindBlock, 1, 1, 10, 1));
    EXPECT_FALSE(index.RemoveAddressAssignment(KindLed, 4, 1, 10, 1));
    EXPECT_TRUE(index.RemoveAddressAssignment(KindLed, 3, 1, 10, 1));
    EXPECT_TRUE(index.RemoveAddressAssignment(KindTurnout, 2, 1, 10, 1));
    EXPECT_EQ(index.count(1, 10, 1), 0);
    EXPECT_FALSE(index.RemoveAddressAssignment(KindTurnout, 2, 1, 10, 1));
}

TEST(AddressIndex, SingleEntriesOutsideTheRulesAreRejected)
{
    struct Case {
        int kind, line, address, bit;
        bool accepted;
    };
    const Case cases[] = {
        {KindBlock, 1, 0, 3, false},      {KindBlock, 1, 5, 0, false},     {KindMonitorRow, 0, 0, 0, true},
        {KindMonitorRow, 9, 5, 1, false}, {KindBlock, 1, 129, 1, false},   {KindBlock, 1, 5, 8, false},
        {KindDelayedInput, 0, 40, 7, true}, {KindBlock, -1, 5, 1, false},
    };
    for (const Case &c : cases) {
        AddressIndex index;
        EXPECT_EQ(index.AddAddressAssignment(c.kind, 1, c.line, c.address, c.bit), c.accepted)
            << c.kind << " " << c.line << " " << c.address << " " << c.bit;
    }
    // Removal at address 0 is refused except for monitor rows.
    AddressIndex index;
    ASSERT_TRUE(index.AddAddressAssignment(KindMonitorRow, 1, 0, 0, 0));
    EXPECT_FALSE(index.RemoveAddressAssignment(KindBlock, 1, 0, 0, 0));
    EXPECT_TRUE(index.RemoveAddressAssignment(KindMonitorRow, 1, 0, 0, 0));
    EXPECT_EQ(index.cell(0, 200, 0).size(), 0u);
    EXPECT_EQ(index.cell(12, 1, 0).size(), 0u);
}

// Within a cell a rebuild lists the sources in their given order, then loco entries, then detector
// marks. Unlike a single addition it accepts a block at index bit 0.
TEST(AddressIndex, RebuildKeepsCollectionOrderPerBitAndEmptiesTheSources)
{
    diagram::Layout layout;
    layout.addressSources = {
        source(0, 20, 3, KindBlock, 9),  source(0, 10, 0, KindBlock, 5), source(0, 10, 0, KindTurnout, 3),
        source(9, 10, 0, KindBlock, 6),  source(0, 10, 8, KindBlock, 7), source(1, 10, 0, KindLed, 4),
    };
    // The middle index is one less than the address: mark 9 registers addresses 10 and 11.
    layout.drmFlags[0][9][0] = 1;
    AddressIndex index;
    index.RebuildLocoAddressIndex(layout, {44, 10});
    EXPECT_TRUE(layout.addressSources.empty());
    EXPECT_EQ(kindsAndNumbers(index, 0, 10, 0),
              (KN{{KindBlock, 5}, {KindTurnout, 3}, {KindLocoEntry, 1}, {KindDetectorFirst, 0}}));
    EXPECT_EQ(kindsAndNumbers(index, 0, 20, 3), (KN{{KindBlock, 9}}));
    EXPECT_EQ(kindsAndNumbers(index, 1, 10, 0), (KN{{KindLed, 4}}));
    EXPECT_EQ(kindsAndNumbers(index, 0, 11, 7), (KN{{KindDetectorSecond, 0}}));
    for (int bit = 0; bit < 8; ++bit)
        EXPECT_EQ(kindsAndNumbers(index, 0, 44, bit), (KN{{KindLocoEntry, 0}}));

    // A later single addition follows the first entry of its cell.
    index.AddAddressAssignment(KindMonitorRow, 2, 0, 20, 3);
    EXPECT_EQ(kindsAndNumbers(index, 0, 20, 3), (KN{{KindBlock, 9}, {KindMonitorRow, 2}}));
}

TEST(AddressIndex, DetectorMarksRegisterTheirTwoDataAddressesOnLines0To7Only)
{
    diagram::Layout layout;
    layout.drmFlags[2][111][0] = 1;
    layout.drmFlags[2][112][0] = 1;
    layout.drmFlags[8][20][0] = 1;
    layout.drmFlags[7][0][0] = 1;
    AddressIndex index;
    index.RebuildLocoAddressIndex(layout, {});
    EXPECT_EQ(kindsAndNumbers(index, 2, 112, 4), (KN{{KindDetectorFirst, 0}}));
    EXPECT_EQ(kindsAndNumbers(index, 2, 113, 4), (KN{{KindDetectorSecond, 0}}));
    EXPECT_EQ(index.count(2, 114, 0), 0);
    EXPECT_EQ(index.count(8, 21, 0), 0);
    EXPECT_EQ(kindsAndNumbers(index, 7, 1, 0), (KN{{KindDetectorFirst, 0}}));
    EXPECT_EQ(kindsAndNumbers(index, 7, 2, 0), (KN{{KindDetectorSecond, 0}}));
}

// Members come out by button number, whatever order they were assigned in. Group 0 means no group,
// and a number as high as 600 gives an empty list.
TEST(AddressIndex, ButtonGroupsInAscendingOrder)
{
    diagram::Layout layout;
    layout.buttons[9].group = 3;
    layout.buttons[2].group = 3;
    layout.buttons[5].group = 1;
    layout.buttons[511].group = 3;
    layout.buttons[7].group = 0;
    layout.buttons[540].group = 3;   // barrier outputs belong to no group
    AddressIndex index;
    index.RebuildLocoAddressIndex(layout, {});
    EXPECT_EQ(index.buttonGroup(3), (std::vector<int>{2, 9, 511}));
    EXPECT_EQ(index.buttonGroup(1), (std::vector<int>{5}));
    EXPECT_TRUE(index.buttonGroup(0).empty());
    EXPECT_TRUE(index.buttonGroup(2).empty());
    EXPECT_TRUE(index.buttonGroup(600).empty());
}

// Binding throttle 2 to address 40 covers the cells of 40 and 41, which then show only the
// throttle. The earlier entries are held back, not lost, and return in their old order on release.
TEST(AddressIndex, ThrottleHoldsItsLocoCellsAloneUntilReleased)
{
    diagram::Layout layout;
    AddressIndex index;
    index.RebuildLocoAddressIndex(layout, {40, 41});
    // A second entry at bit 7, so the release has to bring back more than the loco.
    index.AddAddressAssignment(KindDelayedInput, 1, 0, 40, 7);
    index.bindThrottle(2, 0, 40, true, true);
    for (int bit = 0; bit < 8; ++bit) {
        EXPECT_EQ(kindsAndNumbers(index, 0, 40, bit), (KN{{KindThrottleLoco, 2}}));
        EXPECT_EQ(kindsAndNumbers(index, 0, 41, bit), (KN{{KindThrottleFunction, 2}}));
        EXPECT_EQ(index.cell(0, 40, bit).front().decoupler, bit == 7 ? 1 : 0);
    }
    index.releaseThrottle(2);
    EXPECT_EQ(kindsAndNumbers(index, 0, 40, 7), (KN{{KindLocoEntry, 0}, {KindDelayedInput, 1}}));
    EXPECT_EQ(kindsAndNumbers(index, 0, 41, 0), (KN{{KindLocoEntry, 1}}));
    index.releaseThrottle(2);   // twice: nothing more happens
    EXPECT_EQ(kindsAndNumbers(index, 0, 40, 0), (KN{{KindLocoEntry, 0}}));
}

// Block 3 at diagram bit 8 lands at index bit 7. Address 0 or bit 0 registers nothing for a block,
// but a button at bit 0 works by pattern.
TEST(AddressIndex, DiagramReaderSkipsAddressOrBitZeroAndRegistersPatternButtons)
{
    Fixture f;
    f.block(1, 1, 0, 3);
    f.block(2, 1, 12, 0);
    f.block(3, 1, 12, 8);
    diagram::PushButton &pattern = f.button(4, 1, 31, 0);
    // The leftmost character is index bit 7. The two X places are therefore bits 6 and 4, which
    // stay unregistered; both 1 and 0 register the button.
    pattern.onPattern = "1X0X1111";
    pattern.stateMask = "11111111";
    ReplayHarness rig;
    rig.load(f.layout);
    EXPECT_EQ(rig.index.count(1, 0, 2), 0);
    for (int bit = 0; bit < 7; ++bit)
        EXPECT_EQ(rig.index.count(1, 12, bit), 0);
    EXPECT_EQ(kindsAndNumbers(rig.index, 1, 12, 7), (KN{{KindBlock, 3}}));
    for (int bit : {0, 1, 2, 3, 5, 7})
        EXPECT_EQ(kindsAndNumbers(rig.index, 1, 31, bit), (KN{{KindMultiButton, 4}})) << bit;
    EXPECT_EQ(rig.index.count(1, 31, 4), 0);
    EXPECT_EQ(rig.index.count(1, 31, 6), 0);
}

namespace {

struct UsageRig : ReplayHarness {
    UsageRig()
    {
        Fixture f;
        f.block(1, 1, 10, 2, "G1");
        f.turnout(3, 1, 12, 1, "W3").feedbackAddress = 13;
        f.signal(2, 4, 1, 20, 5, "A2");
        f.led(6, 1, 104, 1, "Hoch");
        diagram::PushButton &pattern = f.button(4, 1, 31, 0, "Bild");
        pattern.onPattern = "1x0x1111";
        pattern.stateMask = "11111111";
        f.button(diagram::barrierButton(2), 1, 33, 4);
        f.turntable(1, 1, 40);
        f.block(7, 2, 50, 3, "D7");
        // Covers addresses 51 and 52; the block at address 50 gives them their name.
        f.layout.drmFlags[2][50][0] = 1;
        load(f.layout, {makeLoco("V200", 37)});
        index.bindThrottle(1, 0, 37, false, false);
    }
    // The default text is T plus the text number, so an expected row shows which text was asked
    // for. Without a throttle window the callback returns nullopt and the throttle's row is left
    // out.
    std::vector<AddressUsageRow> rows(int line, bool throttleWindow = true,
                                      std::function<std::string(int)> uiText = [](int n) { return "T" + std::to_string(n); })
    {
        AddressIndex::UsageTexts texts;
        texts.uiText = std::move(uiText);
        texts.throttleLoco = [throttleWindow](int t) -> std::optional<std::string> {
            if (!throttleWindow)
                return std::nullopt;
            return "V200 (" + std::to_string(t) + ")";
        };
        return index.FillAddressUsageList(line, layout, texts);
    }
};

std::vector<std::string> joined(const std::vector<AddressUsageRow> &rows)
{
    std::vector<std::string> r;
    for (const auto &row : rows)
        if (!row.empty())
            r.push_back(row.line + "|" + row.address + "|" + row.bit + "|" + row.object + "|" + row.number + "|"
                        + row.name);
    return r;
}

} // namespace

TEST(AddressUsageList, RowsOfEveryKindInAddressOrder)
{
    UsageRig rig;
    auto rows = rig.rows(1);
    // The signal has a row for each of its bits 5 and 6, while the pattern button has a single row
    // with its pattern in capitals. In T2252 the last digit is the barrier number, behind text
    // 225; 535 is its button number.
    EXPECT_EQ(joined(rows), (std::vector<std::string>{
                                "1      |    10|2|T202|   001|G1",
                                "1      |    12|1|T203|   003|W3",
                                "1      |    13|1|T204|   003|W3",
                                "1      |    20|5|T205|   002|A2",
                                "1      |    20|6|T205|   002|A2",
                                "1      |    31|1X0X1111|T207|   004|Bild",
                                "1      |    33|4|T225" "2|   535|",
                                "1      |    40|1 - 8|T209|   001|",
                            }));
    // Fewer than 80 object rows: 81 rows in all, the address above 103 not shown.
    EXPECT_EQ(rows.size(), 81u);
    // Row 8 is the first filler behind the eight object rows: six empty fields joined by five line
    // breaks.
    EXPECT_EQ(rows[8].joined(), std::string(5, '\n'));
}

TEST(AddressUsageList, ThrottleRowsNeedTheirWindowAndDetectorRowsNameTheirBlock)
{
    UsageRig rig;
    EXPECT_EQ(joined(rig.rows(0)), (std::vector<std::string>{"0      |    37|1 - 8|T201 V200 (1)|   001|"}));
    EXPECT_TRUE(joined(rig.rows(0, false)).empty());
    // The detector module's data addresses take all eight bits; the bit of the block at the
    // base address names it.
    std::vector<std::string> line2{"2      |    50|3|T202|   007|D7"};
    // Kind 1 is address 51 with text 1218, kind 2 is address 52 with text 1219. Only bit 3 carries
    // a name, since block 7 sits at bit 3 of address 50.
    for (int kind = 1; kind <= 2; ++kind)
        for (int bit = 1; bit <= 8; ++bit)
            line2.push_back("2      |    5" + std::to_string(kind) + "|" + std::to_string(bit) + "| T"
                            + std::to_string(1217 + kind) + "|   000|" + (bit == 3 ? "7 D7" : ""));
    EXPECT_EQ(joined(rig.rows(2)), line2);
    // Line 10 lists every line.
    EXPECT_EQ(joined(rig.rows(10)).size(), 1u + 8u + 17u);
    EXPECT_TRUE(joined(rig.rows(11)).empty());
}

// The rows of a level crossing's barrier and of a detector module name them in the desk's
// language.
TEST(AddressUsageList, LevelCrossingAndDetectorRowsInTheDesksLanguage)
{
    struct Case {
        int language;
        const char *crossing, *detector1, *detector2;
    };
    const Case cases[] = {
        {1, "Schranke 2", " Block DRM 1", " Block DRM 2"},
        {2, "Level crossing 2", " Block detection 1", " Block detection 2"},
        {4, "Passage \xC3\xA0 niveau 2", " Canton d\xC3\xA9tection 1", " Canton d\xC3\xA9tection 2"},
    };
    UsageRig rig;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        const common::LanguageTexts &texts = kvtest::shippedDeskTexts(c.language);
        const auto text = [&texts](int n) { return texts.uiText(n); };
        const std::vector<AddressUsageRow> line1 = rig.rows(1, true, text), line2 = rig.rows(2, true, text);
        ASSERT_GE(line1.size(), 7u);
        EXPECT_EQ(line1[6].object, c.crossing);
        // One block row and sixteen detector rows: index 1 is the first of address 51, index 16
        // the last of address 52.
        ASSERT_GE(line2.size(), 17u);
        EXPECT_EQ(line2[1].object, c.detector1);
        EXPECT_EQ(line2[16].object, c.detector2);
    }
}
