/*
 * Checks the block routines against a small layout: the information line, short names, requests
 * and releases by hand, the reset, the request window and the list of detected blocks. The fixture
 * puts block 7 on the diagram and leaves block 9 off it; a test sets the fields it needs, calls a
 * routine and compares the layout with what RecordingHost collected. Block states run from 0 to 5:
 * free, occupied, requested, requested and occupied, reserved, reserved and occupied. Where a call
 * must change nothing, the recorded lists are expected to be empty as well.
 */
#include "buslinktest/LinkAccess.h"
#include "kvtest/HeldFields.h"
#include "opsdesk/BlockInfo.h"
#include "buslink/Interlocking.h"

#include <gtest/gtest.h>

#include <tuple>

namespace opsdesk {
namespace {

// Records what the block routines report outside the layout.
class RecordingHost : public BlockRequestHost {
public:
    // One message to the network clients: block number, new state and requesting locomotive, as
    // the tests below expect them.
    struct Net {
        int number, value;
        std::string text;
        bool operator==(const Net &o) const { return std::tie(number, value, text) == std::tie(o.number, o.value, o.text); }
    };

    // Calls are kept in order, so a test can check the sequence of drawings as well as their
    // number.
    void drawBlock(int block, BlockColour colour) override { draws.push_back({block, colour}); }
    void SendNetTextMessage(int number, int value, const std::string &text) override
    {
        net.push_back({number, value, text});
    }
    bool objectLogWatchesBlock(int block) const override { return block == watched; }
    // Only the filed form of the trace text is kept, so the expected strings in the tests are
    // those of the file.
    void LogObjectEvent(const buslink::TraceText &text) override { objectLog.push_back(text.filed); }
    void writeOperationLog(const std::string &text) override { operationLog.push_back(text); }
    std::vector<std::string> operationLog;

    // Block numbers start at 1, so the default 0 watches no block and the object log stays empty
    // until a test names one.
    int watched = 0;
    std::vector<std::pair<int, BlockColour>> draws;
    std::vector<Net> net;
    std::vector<std::string> objectLog;
};

// Knows exactly two locomotives. "V 100" serves mostly as the one already holding a block, and a
// name such as "E 94" is unknown to the window.
class FixedLocos : public LocoNameList {
public:
    std::vector<std::string> locoNames() const override { return {"BR 218", "V 100"}; }
};

class BlockInfoTest : public ::testing::Test {
protected:
    // Fills in only the texts the routines look up by number; tests that need further ones, such
    // as 780 or 119, add them themselves. The expected strings below are put together from these
    // words, spaces included.
    void SetUp() override
    {
        texts.UiTexts[202] = "Block";
        texts.UiTexts[211] = "Adr";
        texts.UiTexts[212] = "Bit";
        texts.UiTexts[219] = "Bus";
        texts.UiTexts[233] = "Lok";
        texts.UiTexts[240] = "Blockanforderung";
        texts.UiTexts[241] = "unbekannt";
        texts.UiTexts[242] = "Kein Block angegeben";
        texts.UiTexts[243] = "Keine Lok angegeben";
        texts.UiTexts[451] = "Com";
        texts.UiTexts[597] = " FS ";
        const char *infoStates[] = {"frei", "belegt", "angefordert", "angef.+belegt", "vorgem.", "vorgem.+belegt"};
        // The six state words take the numbers 591 to 596 in the order of the states, so state 2
        // reads "angefordert".
        for (int s = 0; s <= 5; ++s)
            texts.UiTexts[size_t(591 + s)] = infoStates[s];
        prefs.busLineMap[2].comPort = 3;

        // Block 7 "W12" on the diagram at bus 2, address 5, bit 4; block 9 not on it.
        auto &b7 = layout.blocks[7];
        b7.shortName = "W12";
        b7.busLine = 2;
        b7.address = 5;
        b7.bit = 4;
        b7.segmentCount = 2;
        // Without segments the window treats block 9 as unknown, although it has a short name and
        // its number lies inside the table.
        layout.blocks[9].segmentCount = 0;
        layout.blocks[9].shortName = "X9";
    }

    diagram::Layout layout;
    // Built over the layout, so it must be declared after it: members are constructed in the order
    // of their declaration.
    buslink::Interlocking interlocking = buslink::InterlockingTestAccess::make(layout);
    common::LanguageTexts texts;
    common::GeneralPreferences prefs;
    RecordingHost host;
    FixedLocos locos;
};

// ---- information line

TEST_F(BlockInfoTest, InfoLineOfARequestedBlockWithShortNameAndRoute)
{
    kvtest::held(layout.blocks[7].state) = 2;
    kvtest::held(layout.blocks[7].requestLoco) = "BR 218";
    // The route number appears unpadded as "FS 12", while the block and the address are filled to
    // three digits.
    kvtest::held(layout.blocks[7].route) = 12;
    EXPECT_EQ(BlockInfoLine(layout, 7, texts, prefs),
              " Block 007/W12, Bus 2 (Com 3), Adr: 005, Bit 4, FS 12,  angefordert: BR 218");
}

TEST_F(BlockInfoTest, InfoLineNamesTheLocoOnlyForRequestedStates)
{
    struct Case {
        int state;
        const char *tail;
    } cases[] = {
        {0, ",  frei"},
        {1, ",  belegt"},
        {3, ",  angef.+belegt: V 100"},
        {4, ",  vorgem.: V 100"},
        {5, ",  vorgem.+belegt: V 100"},
    };
    // This block has no short name and no route, so both the slash part and the "FS" part must be
    // missing from the line.
    auto &b = layout.blocks[123];
    b.busLine = 0;
    b.address = 101;
    b.bit = 8;
    // The name is set for all the states, so its absence in states 0 and 1 comes from the state
    // and not from an empty field.
    kvtest::held(b.requestLoco) = "V 100";
    for (const auto &c : cases) {
        kvtest::held(b.state) = int8_t(c.state);
        EXPECT_EQ(BlockInfoLine(layout, 123, texts, prefs), std::string(" Block 123, Bus 0 (Com 0), Adr: 101, Bit 8") + c.tail)
            << "state " << c.state;
    }
}

TEST_F(BlockInfoTest, InfoLineOfABlockOutsideTheTableIsEmpty)
{
    EXPECT_EQ(BlockInfoLine(layout, 0, texts, prefs), "");
    EXPECT_EQ(BlockInfoLine(layout, diagram::BlockCount + 1, texts, prefs), "");
    // A state or bus line out of range gives no state text and no COM port, not a crash.
    kvtest::held(layout.blocks[7].state) = 9;
    layout.blocks[7].busLine = 12;
    EXPECT_EQ(BlockInfoLine(layout, 7, texts, prefs), " Block 007/W12, Bus 12 (Com 0), Adr: 005, Bit 4,  ");
}

TEST(BlockStateTexts, WindowAndInfoLineNumbers)
{
    // The window's numbers do not follow the states evenly: free is 395 and occupied 394, so they
    // cannot be computed as a base plus the state the way the information line's can.
    const int window[] = {395, 394, 396, 397, 398, 399};
    for (int s = 0; s <= 5; ++s) {
        EXPECT_EQ(blockStateTextNumber(s), window[s]) << s;
        EXPECT_EQ(blockInfoStateTextNumber(s), 591 + s) << s;
    }
    // The values just outside 0 to 5 give text number 0 in both functions.
    for (int s : {-1, 6}) {
        EXPECT_EQ(blockStateTextNumber(s), 0);
        EXPECT_EQ(blockInfoStateTextNumber(s), 0);
    }
}

TEST(ZeroPadded, FillsOnTheLeftAndKeepsLongerValues)
{
    EXPECT_EQ(zeroPadded(7, 3), "007");
    EXPECT_EQ(zeroPadded(0, 3), "000");
    EXPECT_EQ(zeroPadded(800, 3), "800");
    // The width is a minimum: three digits in a field of two are kept whole, not cut.
    EXPECT_EQ(zeroPadded(103, 2), "103");
}

// ---- short names

TEST_F(BlockInfoTest, ShortNameLookupIsExactAndTakesTheFirstBlock)
{
    // A second block with the same name, placed higher in the table, shows that the search runs
    // upwards and stops at block 7.
    layout.blocks[300].shortName = "W12";
    EXPECT_EQ(FindBlockByShortName(layout, "W12"), 7);
    // Case counts, and the next line shows that the beginning of a name is not enough.
    EXPECT_EQ(FindBlockByShortName(layout, "w12"), 0);
    EXPECT_EQ(FindBlockByShortName(layout, "W1"), 0);
    // Blocks without a short name never match the empty text.
    EXPECT_EQ(FindBlockByShortName(layout, ""), 0);
}

// ---- manual request

TEST_F(BlockInfoTest, RequestOfAFreeBlockMarksItRequestedAndTellsEveryone)
{
    // Watching the block is what brings the request into the object log; the test with watched = 8
    // shows the opposite.
    host.watched = 7;
    EXPECT_TRUE(RequestBlockManually(interlocking, 7, "BR 218", true, false, host));
    EXPECT_EQ(layout.blocks[7].state, 2);
    EXPECT_EQ(layout.blocks[7].requestLoco, "BR 218");
    ASSERT_EQ(host.draws.size(), 1u);
    EXPECT_EQ(host.draws[0], std::make_pair(7, BlockColour::Requested));
    ASSERT_EQ(host.net.size(), 1u);
    // The message carries the new state 2, not the state before the request.
    EXPECT_EQ(host.net[0], (RecordingHost::Net{7, 2, "BR 218"}));
    ASSERT_EQ(host.objectLog.size(), 1u);
    EXPECT_EQ(host.objectLog[0], "Block 007 -> von Lok BR 218 (war frei - über manuelle Anforderung)");
}

TEST_F(BlockInfoTest, RequestOfAnOccupiedBlockNeedsTheTick)
{
    kvtest::held(layout.blocks[7].state) = 1;
    host.watched = 7;
    // The last flag is the tick that allows a request on an occupied block. Without it the call
    // returns false and the block, the drawing, the network and the log stay untouched.
    EXPECT_FALSE(RequestBlockManually(interlocking, 7, "BR 218", true, false, host));
    EXPECT_EQ(layout.blocks[7].state, 1);
    EXPECT_EQ(layout.blocks[7].requestLoco, "");
    EXPECT_TRUE(host.draws.empty());
    EXPECT_TRUE(host.net.empty());
    EXPECT_TRUE(host.objectLog.empty());

    EXPECT_TRUE(RequestBlockManually(interlocking, 7, "BR 218", true, true, host));
    // The request is added to the occupation: state 1 becomes 3, not 2.
    EXPECT_EQ(layout.blocks[7].state, 3);
    EXPECT_EQ(layout.blocks[7].requestLoco, "BR 218");
    // Occupied wins over requested in the drawing, so the colour differs from that of a free
    // block.
    EXPECT_EQ(host.draws.at(0), std::make_pair(7, BlockColour::Occupied));
    EXPECT_EQ(host.net.at(0), (RecordingHost::Net{7, 3, "BR 218"}));
    EXPECT_EQ(host.objectLog.at(0), "Block 007 -> von Lok BR 218 (war belegt - über manuelle Anforderung)");
}

TEST_F(BlockInfoTest, RequestIsRefusedSilentlyForHeldBlocksBadNumbersAndNoLoco)
{
    // The tick is given here, so the refusal comes from the earlier holder and not from the
    // occupation.
    for (int state : {2, 3, 4, 5}) {
        kvtest::held(layout.blocks[7].state) = int8_t(state);
        kvtest::held(layout.blocks[7].requestLoco) = "V 100";
        EXPECT_FALSE(RequestBlockManually(interlocking, 7, "BR 218", true, true, host)) << state;
        EXPECT_EQ(layout.blocks[7].state, state);
        EXPECT_EQ(layout.blocks[7].requestLoco, "V 100");
    }
    // Back to a free block, so that the calls below can fail only through the empty name or the
    // bad number.
    kvtest::held(layout.blocks[7].state) = 0;
    EXPECT_FALSE(RequestBlockManually(interlocking, 7, "", true, true, host));
    EXPECT_FALSE(RequestBlockManually(interlocking, 0, "BR 218", true, true, host));
    EXPECT_FALSE(RequestBlockManually(interlocking, diagram::BlockCount + 1, "BR 218", true, true, host));
    EXPECT_FALSE(RequestBlockManually(interlocking, -3, "BR 218", true, true, host));
    EXPECT_EQ(layout.blocks[7].state, 0);
    EXPECT_TRUE(host.draws.empty());
    EXPECT_TRUE(host.net.empty());
}

TEST_F(BlockInfoTest, RequestWithoutNotifyOrWatchingReachesNeitherClientsNorObjectLog)
{
    // Another block is watched, so the missing log line is down to the number and not to logging
    // being off altogether.
    host.watched = 8;
    EXPECT_TRUE(RequestBlockManually(interlocking, 7, "BR 218", false, false, host));
    // The drawing does not depend on the notify flag or on watching: it is made once in either
    // case.
    EXPECT_EQ(host.draws.size(), 1u);
    EXPECT_TRUE(host.net.empty());
    EXPECT_TRUE(host.objectLog.empty());
}

// ---- manual release

TEST_F(BlockInfoTest, ReleaseByStateWhateverLocoRequested)
{
    struct Case {
        int before, after;
        BlockColour colour;
        const char *log;
    } cases[] = {
        {2, 0, BlockColour::Free, "Block 007 -> Freigabe (über manuelle Anforderung)    ist frei"},
        {3, 1, BlockColour::Occupied, "Block 007 -> Freigabe (über manuelle Anforderung)    ist belegt"},
        // Not requested: the state stays, the loco is cleared, the state's colour is drawn.
        {0, 0, BlockColour::ByState, "Block 007 -> Freigabe (über manuelle Anforderung)"},
        {1, 1, BlockColour::ByState, "Block 007 -> Freigabe (über manuelle Anforderung)"},
    };
    for (const auto &c : cases) {
        // A fresh host for each case lets the checks for exactly one entry count this release
        // alone.
        RecordingHost h;
        h.watched = 7;
        auto &b = layout.blocks[7];
        // The case tables hold plain int, so the value is narrowed to the type of the field.
        kvtest::held(b.state) = int8_t(c.before);
        kvtest::held(b.requestLoco) = "V 100";
        kvtest::held(b.route) = 4;
        ReleaseBlockManually(interlocking, 7, true, h);
        EXPECT_EQ(b.state, c.after) << c.before;
        EXPECT_EQ(b.requestLoco, "") << c.before;
        EXPECT_EQ(b.route, 0) << c.before; // released: no route holds it
        ASSERT_EQ(h.draws.size(), 1u);
        EXPECT_EQ(h.draws[0], std::make_pair(7, c.colour)) << c.before;
        ASSERT_EQ(h.net.size(), 1u);
        // The released block is reported with its state afterwards and an empty name; this message
        // goes out even when the state did not change.
        EXPECT_EQ(h.net[0], (RecordingHost::Net{7, c.after, ""})) << c.before;
        ASSERT_EQ(h.objectLog.size(), 1u);
        EXPECT_EQ(h.objectLog[0], c.log);
    }
}

// The counterpart of the test before: with states 4 and 5 the same call changes neither state,
// locomotive nor route, and draws and sends nothing.
TEST_F(BlockInfoTest, ReleaseLeavesAReservationOfARouteCheckAlone)
{
    // States 4 and 5: a route's check reserved the block and its activation has not reached
    // it yet. Clearing the holder would leave a reservation nobody could release.
    for (int state : {4, 5}) {
        RecordingHost h;
        h.watched = 7;
        auto &b = layout.blocks[7];
        kvtest::held(b.state) = int8_t(state);
        kvtest::held(b.requestLoco) = "V 100";
        kvtest::held(b.route) = 4;
        ReleaseBlockManually(interlocking, 7, true, h);
        EXPECT_EQ(b.state, state);
        EXPECT_EQ(b.requestLoco, "V 100");
        EXPECT_EQ(b.route, 4);
        EXPECT_TRUE(h.draws.empty());
        EXPECT_TRUE(h.net.empty());
    }
}

TEST_F(BlockInfoTest, ReleaseOfRequestedAndOccupiedLeavesTheRequesterAsOccupant)
{
    auto &b = layout.blocks[7];
    kvtest::held(b.state) = 3;
    kvtest::held(b.requestLoco) = "BR 218";
    // An outdated occupant is entered first, to show that the requester replaces it and does not
    // merely fill an empty field.
    b.occupantLoco = "old";
    ReleaseBlockManually(interlocking, 7, false, host);
    EXPECT_EQ(b.state, 1);
    EXPECT_EQ(b.occupantLoco, "BR 218");
    // Notify is false here, so the state changes without a message to the clients.
    EXPECT_TRUE(host.net.empty());
}

TEST_F(BlockInfoTest, ReleaseOutsideTheTableDoesNothing)
{
    ReleaseBlockManually(interlocking, 0, true, host);
    ReleaseBlockManually(interlocking, diagram::BlockCount + 1, true, host);
    EXPECT_TRUE(host.draws.empty());
    EXPECT_TRUE(host.net.empty());
}

// ---- reset of every request

// A request by hand ends with the reset, and the operation log says so; a route's
// reservation goes with the routes' reset, unlogged here.
TEST_F(BlockInfoTest, ResetLogsTheRequestsByHandItEnds)
{
    texts.UiTexts[119] = "Reset all routes and block requests";
    // Text 844 lies in a second array whose index starts at kExtraTextFirst, unlike the texts set
    // through UiTexts.
    texts.ExtraTexts[844 - common::kExtraTextFirst] = "request of loco";
    // Occupied before the request, so block 4 goes to state 3 and must fall back to 1 in the
    // reset, while block 3 goes from 2 to 0.
    kvtest::held(layout.blocks[4].state) = 1;
    ASSERT_TRUE(RequestBlockManually(interlocking, 3, "V200", false, false, host));
    ASSERT_TRUE(RequestBlockManually(interlocking, 4, "E10", false, true, host));
    // Reserved for a route and not by hand: the reset frees this block too, but it must not appear
    // in the log.
    buslink::InterlockingTestAccess(layout).reserveBlock(layout.blocks[5], 2, "BR01", 2, false);
    // Clears what the setup may have written, so that only the lines of the reset are compared.
    host.operationLog.clear();
    ResetBlockRequests(interlocking, host, [&](int n) { return texts.uiText(n); });
    EXPECT_EQ(layout.blocks[3].state, 0);
    EXPECT_EQ(layout.blocks[4].state, 1);
    EXPECT_EQ(layout.blocks[5].state, 0);
    const std::vector<std::string> expected = {"Block 003: request of loco V200 - Reset all routes and block requests",
                                               "Block 004: request of loco E10 - Reset all routes and block requests"};
    EXPECT_EQ(host.operationLog, expected);
}

TEST_F(BlockInfoTest, ResetReleasesRequestedBlocksOnly)
{
    // Block 10 + i gets state i and locomotive "L" + i, so block 13 is requested and occupied by
    // "L3". The checks below get the expected values back as n - 10.
    const int states[] = {0, 1, 2, 3, 4, 5};
    for (int i = 0; i < 6; ++i) {
        kvtest::held(layout.blocks[size_t(10 + i)].state) = int8_t(states[i]);
        kvtest::held(layout.blocks[size_t(10 + i)].requestLoco) = "L" + std::to_string(i);
    }
    // The last block of the table guards the upper end of the loop in the reset.
    kvtest::held(layout.blocks[diagram::BlockCount].state) = 2;
    ResetBlockRequests(interlocking, host, [&](int n) { return texts.uiText(n); });

    EXPECT_EQ(layout.blocks[12].state, 0);
    EXPECT_EQ(layout.blocks[12].requestLoco, "");
    EXPECT_EQ(layout.blocks[13].state, 1);
    EXPECT_EQ(layout.blocks[13].requestLoco, "");
    // As with a single release, the requester of an occupied block stays behind as its occupant.
    EXPECT_EQ(layout.blocks[13].occupantLoco, "L3");
    for (int n : {10, 11, 14, 15}) {
        EXPECT_EQ(layout.blocks[size_t(n)].state, n - 10);
        EXPECT_EQ(layout.blocks[size_t(n)].requestLoco, "L" + std::to_string(n - 10));
    }
    EXPECT_EQ(layout.blocks[diagram::BlockCount].state, 0);
    // The expected order is that of the block numbers, and blocks that were not requested are not
    // drawn.
    const std::vector<std::pair<int, BlockColour>> draws = {
        {12, BlockColour::Free}, {13, BlockColour::Occupied}, {diagram::BlockCount, BlockColour::Free}};
    EXPECT_EQ(host.draws, draws);
    // The reset sends no message per block, unlike a release with notify set.
    EXPECT_TRUE(host.net.empty());
}

// ---- the request window's buttons

TEST_F(BlockInfoTest, WindowRequestFindsTheBlockByShortNameWhenTheNumberIsNoBlock)
{
    for (int number : {0, diagram::BlockCount + 1, 999}) {
        // Each pass starts from a free block, because the pass before has left it requested.
        kvtest::held(layout.blocks[7].state) = 0;
        // None of the three numbers names a block of the table, so the short name decides and the
        // result carries the number found, 7.
        auto r = HandleBlockRequestWindow(interlocking, kBlockRequestButton, {number, "W12", "BR 218", false}, locos, texts,
                                          host);
        EXPECT_FALSE(r.refused) << number;
        EXPECT_EQ(r.block, 7);
        EXPECT_TRUE(r.changed);
        EXPECT_EQ(layout.blocks[7].state, 2);
    }
    // With notify: the network clients hear of a window request.
    EXPECT_EQ(host.net.back(), (RecordingHost::Net{7, 2, "BR 218"}));
}

TEST_F(BlockInfoTest, WindowRefusals)
{
    // Each case names the message and the field that gets the focus. Block 9 is refused even with
    // "W12" beside it, so a number inside the table goes before the short name; 801 without a
    // short name counts as no block given.
    struct Case {
        int mode;
        BlockRequestInput input;
        const char *text;
        int focus;
    } cases[] = {
        {kBlockRequestButton, {9, "", "BR 218", false}, "Block 9  unbekannt", kBlockNumberGadget},
        {kBlockReleaseButton, {9, "W12", "", false}, "Block 9  unbekannt", kBlockNumberGadget},
        {kBlockRequestButton, {0, "", "BR 218", false}, "Kein Block angegeben", kBlockNumberGadget},
        {kBlockReleaseButton, {801, "", "", false}, "Kein Block angegeben", kBlockNumberGadget},
        {kBlockRequestButton, {0, "w12", "BR 218", false}, "Block w12  unbekannt", kBlockShortNameGadget},
        {kBlockRequestButton, {7, "", "", false}, "Keine Lok angegeben", kBlockLocoGadget},
        {kBlockRequestButton, {7, "", "E 94", false}, "Lok:  E 94   unbekannt", kBlockLocoGadget},
    };
    for (const auto &c : cases) {
        // Block 7 is held by another locomotive before each case, so a refusal that still touched
        // it would show in the checks below.
        kvtest::held(layout.blocks[7].state) = 2;
        kvtest::held(layout.blocks[7].requestLoco) = "V 100";
        auto r = HandleBlockRequestWindow(interlocking, c.mode, c.input, locos, texts, host);
        EXPECT_TRUE(r.refused) << c.text;
        EXPECT_EQ(r.title, "Blockanforderung");
        EXPECT_EQ(r.text, c.text);
        EXPECT_EQ(r.focusGadget, c.focus) << c.text;
        EXPECT_EQ(layout.blocks[7].state, 2);
        EXPECT_EQ(layout.blocks[7].requestLoco, "V 100");
    }
    EXPECT_TRUE(host.draws.empty());
    EXPECT_TRUE(host.net.empty());
}

// "Freigeben" on a block a set route holds is refused with its reason, in the window and in
// the operation log (the status bar): it never passes without a word.
TEST_F(BlockInfoTest, WindowReleaseOfARoutesBlockIsRefusedAndTold)
{
    texts.UiTexts[780] = "gehört der Fahrstraße ";
    layout.checkEntries.push_back({4, diagram::KindBlock, 7});
    // The size after the push is the entry's position counted from 1, so firstCheckEntry is one
    // more than its vector index.
    layout.routes[4].firstCheckEntry = int32_t(layout.checkEntries.size());
    kvtest::held(layout.routes[4].state) = 6;
    kvtest::held(layout.routes[4].requester) = "V 100";
    // Route, check entry and block must agree for the route to count as the holder: the entry
    // names route 4 and block 7, and the block names route 4.
    kvtest::held(layout.routes[4].holdsObjects) = 1;
    auto &b = layout.blocks[7];
    kvtest::held(b.state) = 2;
    kvtest::held(b.requestLoco) = "V 100";
    kvtest::held(b.route) = 4;
    auto r = HandleBlockRequestWindow(interlocking, kBlockReleaseButton, {7, "", "", false}, locos, texts, host);
    EXPECT_TRUE(r.refused);
    EXPECT_EQ(r.title, "Blockanforderung");
    EXPECT_EQ(r.text, "Block 007 gehört der Fahrstraße 004 (V 100)");
    // The log holds the very text of the window, once.
    EXPECT_EQ(host.operationLog, std::vector<std::string>{r.text});
    EXPECT_EQ(b.state, 2);
    EXPECT_EQ(b.requestLoco, "V 100");
    EXPECT_TRUE(host.draws.empty());
}

// "Anfordern" on a block the interlocking keeps from the loco is refused with the gate's reason
// as the refused release is: in the window and in the operation log.
TEST_F(BlockInfoTest, WindowRequestTheGateRefusesIsTold)
{
    texts.UiTexts[780] = "gehört der Fahrstraße ";
    texts.UiTexts[781] = "angefordert von ";
    layout.checkEntries.push_back({4, diagram::KindBlock, 7});
    layout.routes[4].firstCheckEntry = int32_t(layout.checkEntries.size());
    kvtest::held(layout.routes[4].requester) = "V 100";
    kvtest::held(layout.routes[4].holdsObjects) = 1;
    // The rows differ in who holds the block, and the reason changes with it: a route is named by
    // its number and its requester, a request by hand by the locomotive alone.
    const struct {
        int state;
        int routeState;   // 0: no route holds the block
        const char *text;
    } cases[] = {
        {2, 6, "Block 007 gehört der Fahrstraße 004 (V 100)"},   // a set route's block
        {4, 3, "Block 007 gehört der Fahrstraße 004 (V 100)"},   // reserved by a route's check
        {2, 0, "Block 007 angefordert von V 100"},               // requested by hand for another loco
        {3, 0, "Block 007 angefordert von V 100"},
    };
    for (const auto &c : cases) {
        host.operationLog.clear();
        auto &b = layout.blocks[7];
        kvtest::held(b.state) = int8_t(c.state);
        kvtest::held(b.requestLoco) = "V 100";
        // With routeState 0 the block names no route, although the check entry for route 4 is
        // still in the layout.
        kvtest::held(b.route) = c.routeState ? 4 : 0;
        kvtest::held(layout.routes[4].state) = int8_t(c.routeState);
        // The tick is set, so the occupied block in the last row is refused because of its holder
        // and not for a missing tick.
        auto r = HandleBlockRequestWindow(interlocking, kBlockRequestButton, {7, "", "BR 218", true}, locos, texts, host);
        EXPECT_TRUE(r.refused) << c.text;
        EXPECT_EQ(r.title, "Blockanforderung");
        EXPECT_EQ(r.text, c.text);
        EXPECT_EQ(r.block, 7);
        EXPECT_EQ(host.operationLog, std::vector<std::string>{r.text});
        EXPECT_EQ(b.state, c.state);
        EXPECT_EQ(b.requestLoco, "V 100");
    }
    EXPECT_TRUE(host.draws.empty());
    EXPECT_TRUE(host.net.empty());
}

TEST_F(BlockInfoTest, WindowRequestWithoutALocoListKnowsNoLoco)
{
    // The plain base class serves as a list that does not know "BR 218", which the fixture's list
    // does.
    LocoNameList none;
    auto r = HandleBlockRequestWindow(interlocking, kBlockRequestButton, {7, "", "BR 218", false}, none, texts, host);
    EXPECT_TRUE(r.refused);
    EXPECT_EQ(r.focusGadget, kBlockLocoGadget);
    EXPECT_EQ(layout.blocks[7].state, 0);
}

TEST_F(BlockInfoTest, WindowRequestOfAnOccupiedBlockWithoutTickDoesNothingAndSaysNothing)
{
    kvtest::held(layout.blocks[7].state) = 1;
    auto r = HandleBlockRequestWindow(interlocking, kBlockRequestButton, {7, "", "BR 218", false}, locos, texts, host);
    // Neither refused nor changed: a caller that looks at refused alone would take this for a
    // success, so changed has to be read too.
    EXPECT_FALSE(r.refused);
    EXPECT_FALSE(r.changed);
    EXPECT_EQ(layout.blocks[7].state, 1);
    EXPECT_TRUE(host.draws.empty());

    // The same input with the tick goes through, which shows that the tick alone made the
    // difference.
    r = HandleBlockRequestWindow(interlocking, kBlockRequestButton, {7, "", "BR 218", true}, locos, texts, host);
    EXPECT_TRUE(r.changed);
    EXPECT_EQ(layout.blocks[7].state, 3);
}

TEST_F(BlockInfoTest, WindowReleaseIgnoresWhichLocoHoldsTheBlock)
{
    kvtest::held(layout.blocks[7].state) = 3;
    kvtest::held(layout.blocks[7].requestLoco) = "V 100";
    // The input names "BR 218" while "V 100" holds the block; a release takes only the block from
    // the input. No route is entered, so nothing stands in its way.
    auto r = HandleBlockRequestWindow(interlocking, kBlockReleaseButton, {7, "", "BR 218", false}, locos, texts, host);
    EXPECT_FALSE(r.refused);
    EXPECT_EQ(r.block, 7);
    EXPECT_EQ(layout.blocks[7].state, 1);
    EXPECT_EQ(layout.blocks[7].occupantLoco, "V 100");
    EXPECT_EQ(host.net.at(0), (RecordingHost::Net{7, 1, ""}));
}

TEST_F(BlockInfoTest, OtherWindowModesChangeNothing)
{
    // The empty input would be refused for a request or a release, so the missing refusal shows
    // that these modes never get as far as checking it.
    for (int mode : {0, kBlockCloseButton, 4}) {
        auto r = HandleBlockRequestWindow(interlocking, mode, {0, "", "", false}, locos, texts, host);
        EXPECT_FALSE(r.refused);
        EXPECT_EQ(r.block, 0);
    }
    EXPECT_TRUE(host.draws.empty());
}

TEST_F(BlockInfoTest, WindowStateOfABlock)
{
    kvtest::held(layout.blocks[7].state) = 2;
    kvtest::held(layout.blocks[7].requestLoco) = "BR 218";
    kvtest::held(layout.blocks[7].route) = 4;
    auto s = blockRequestState(layout, 7);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->state, 2);
    EXPECT_EQ(s->requestLoco, "BR 218");
    EXPECT_EQ(s->route, 4);
    // Numbers outside the table give an empty result, so a caller must test it before reading the
    // fields.
    EXPECT_FALSE(blockRequestState(layout, 0));
    EXPECT_FALSE(blockRequestState(layout, diagram::BlockCount + 1));
}

// ---- block list

TEST_F(BlockInfoTest, BlockListColumnTexts)
{
    auto &b = layout.blocks[12];
    b.shortName = "ABC";
    b.busLine = 1;
    b.address = 34;
    b.bit = 6;
    b.detectedDirection = 1;
    // The last two arguments are the detected locomotive and its address, 5 here.
    auto c = BlockListRowTexts(layout, 12, "BR 218", 5);
    ASSERT_TRUE(c);
    // The doubled backslash is a single one in the text; it parts the number from the short name.
    EXPECT_EQ((*c)[0], " 012\\ABC");
    EXPECT_EQ((*c)[1], "   1:034:6");
    // Direction 1 is drawn as ">", and the address is filled to two digits.
    EXPECT_EQ((*c)[2], "  >      05   BR 218");

    b.shortName.clear();
    b.detectedDirection = 0;
    c = BlockListRowTexts(layout, 12, "V 100", 0);
    ASSERT_TRUE(c);
    EXPECT_EQ((*c)[0], " 012");
    // Direction 0 turns the arrow round, and address 0 leaves the address out together with its
    // spacing.
    EXPECT_EQ((*c)[2], "  <     V 100");

    EXPECT_FALSE(BlockListRowTexts(layout, 0, "V 100", 0));
    EXPECT_FALSE(BlockListRowTexts(layout, diagram::BlockCount + 1, "V 100", 0));
}

TEST_F(BlockInfoTest, FillListsSectionsWithCompleteDetectionOnly)
{
    layout.blocks[3].detectionPhase = 2;
    layout.blocks[3].detectedLoco = "V 100";
    layout.blocks[3].detectedAddress = 12;
    // Phase 1 is not yet complete, so block 4 must be missing from the list.
    layout.blocks[4].detectionPhase = 1;
    layout.blocks[700].detectionPhase = 2;
    layout.blocks[700].detectedLoco = "BR 218";
    auto entries = FillBlockList(layout);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].section, 3);
    // The row texts come from the detected fields of the block: address 12, "V 100" and the
    // default direction, which reads "<".
    EXPECT_EQ(entries[0].columns[2], "  <      12   V 100");
    EXPECT_EQ(entries[1].section, 700);
    EXPECT_EQ(entries[1].columns[0], " 700");
}

TEST(BlockListRowsTest, AddRemoveAndReuseRows)
{
    BlockListRows rows;
    EXPECT_EQ(rows.firstEmptyRow(), 0);
    // The return value is the row that was changed, counted from 0, or -1 if nothing changed.
    // Section numbers count from 1, so section 12 can sit in row 0.
    EXPECT_EQ(rows.UpdateBlockListRow(12, {" 012\\ABC", "   1:034:6", "  >     BR 218"}, kBlockListAdd), 0);
    EXPECT_EQ(rows.UpdateBlockListRow(5, {" 005", "   1:001:1", "  <     V 100"}, kBlockListAdd), 1);
    EXPECT_EQ(rows.rowNumber(0), 12);
    EXPECT_EQ(rows.findRow(5), 1);
    // Rows outside the list read as empty columns or number 0, so callers need no range check of
    // their own.
    EXPECT_EQ(rows.row(-1), BlockListColumns{});
    EXPECT_EQ(rows.row(BlockListRows::kRowCount), BlockListColumns{});
    EXPECT_EQ(rows.rowNumber(BlockListRows::kRowCount), 0);

    // Already listed: the row, direction included, stays as it was.
    EXPECT_EQ(rows.UpdateBlockListRow(12, {" 012\\ABC", "   1:034:6", "  <     BR 218"}, kBlockListAdd), -1);
    EXPECT_EQ(rows.row(0)[2], "  >     BR 218");
    // Mode 3 and others change nothing.
    EXPECT_EQ(rows.UpdateBlockListRow(12, {}, 3), -1);
    EXPECT_EQ(rows.rowNumber(0), 12);

    EXPECT_EQ(rows.UpdateBlockListRow(12, {}, kBlockListRemove), 0);
    // Removing empties the row in place; the rows below do not move up, and section 5 keeps row 1.
    EXPECT_EQ(rows.row(0), BlockListColumns{});
    EXPECT_EQ(rows.UpdateBlockListRow(12, {}, kBlockListRemove), -1);
    // The emptied row is the first empty one again.
    EXPECT_EQ(rows.UpdateBlockListRow(40, {" 040", "", ""}, kBlockListAdd), 0);
    // Section 0 would name the empty rows; numbers outside the table change nothing.
    EXPECT_EQ(rows.UpdateBlockListRow(0, {}, kBlockListRemove), -1);
    EXPECT_EQ(rows.UpdateBlockListRow(diagram::BlockCount + 1, {" 801", "", ""}, kBlockListAdd), -1);
}

TEST(BlockListRowsTest, AFullListShowsNoFurtherSection)
{
    BlockListRows rows;
    // Filling in order puts section s into row s - 1 until no row is empty.
    for (int s = 1; s <= BlockListRows::kRowCount; ++s)
        ASSERT_EQ(rows.UpdateBlockListRow(s, {" " + zeroPadded(s, 3), "", ""}, kBlockListAdd), s - 1);
    EXPECT_EQ(rows.firstEmptyRow(), -1);
    EXPECT_EQ(rows.UpdateBlockListRow(200, {" 200", "", ""}, kBlockListAdd), -1);
    EXPECT_EQ(rows.findRow(200), -1);
    // Removing one makes room again.
    EXPECT_EQ(rows.UpdateBlockListRow(50, {}, kBlockListRemove), 49);
    // Section 50 sat in row 49, and the new section takes exactly that gap.
    EXPECT_EQ(rows.UpdateBlockListRow(200, {" 200", "", ""}, kBlockListAdd), 49);
}

} // namespace
} // namespace opsdesk
