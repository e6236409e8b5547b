#include "buslinktest/LinkAccess.h"
#include "kvtest/HeldFields.h"
#include "LocoDriveFixture.h"

#include "automation/TimetableObjects.h"
#include "buslink/Interlocking.h"
#include "diagram/SignalBits.h"

#include <algorithm>

namespace automation::test {
namespace {

struct FakeObjectHost final : ObjectCommandHost {
    diagram::Layout layoutData;
    buslink::Interlocking interlockingData = buslink::InterlockingTestAccess::make(layoutData);
    std::map<std::pair<int, int>, int> image;
    std::vector<std::string> calls, objectLines, logLines;
    std::vector<std::tuple<int, int, std::string>> net;
    bool follows = true;
    buslink::AddressIndex index;

    buslink::Interlocking &interlocking() override { return interlockingData; }
    int busValue(int line, int address) const override
    {
        auto it = image.find({line, address});
        return it == image.end() ? 0 : it->second;
    }
    // As the desk's gated byte write: refused where the gate refuses who a turnout or signal
    // on the changed bits.
    buslink::GateAnswer timetableBusWrite(int line, int address, int value, int s, int pc,
                                          const buslink::GateRequester &who) override
    {
        const buslink::GateAnswer answer =
            buslink::InterlockingGate(layoutData).mayWriteByte(index, line, address, busValue(line, address), value, who);
        if (!answer.allowed())
            return answer;
        image[{line, address}] = value;
        calls.push_back("write " + std::to_string(line) + ":" + std::to_string(address) + "=" + std::to_string(value) +
                        " S" + std::to_string(s) + " A" + std::to_string(pc));
        return {};
    }
    void drawBlock(int block, int colour) override
    {
        calls.push_back("draw block " + std::to_string(block) + " " + std::to_string(colour));
    }
    void drawLed(int led) override { calls.push_back("draw led " + std::to_string(led)); }
    void sendNetTextMessage(int number, int state, const std::string &text) override { net.push_back({number, state, text}); }
    bool objectLogFollows(const std::string &, int) const override { return follows; }
    void logObjectEvent(const buslink::TraceText &text) override
    {
        objectLines.push_back(text.filed);
        shownLines.push_back(text.shown);
    }
    std::vector<std::string> shownLines; // the object protocol window's form of objectLines
    void writeOperationLog(const std::string &text) override { logLines.push_back(text); }
    // "T" + the number, or the texts of a language file a test points it at.
    const common::LanguageTexts *texts = nullptr;
    std::string uiText(int n) const override { return texts ? texts->uiText(n) : "T" + std::to_string(n); }
    bool traceOn() const override { return false; }
    void appendTrace(const std::string &) override {}
    std::string timeOfDay() const override { return "12:00:00"; }
    void requestRoute(int route, bool activate, const std::string &requester) override
    {
        calls.push_back("route " + std::to_string(route) + (activate ? " set " : " release ") + requester);
    }
    void switchButtonOutput(int button, bool on) override
    {
        calls.push_back("button " + std::to_string(button) + (on ? " on" : " off"));
    }
    bool setSignalAspect(int signal) override
    {
        calls.push_back("signal " + std::to_string(signal) + " " + std::to_string(layoutData.signals[size_t(signal)].aspect));
        return true;
    }
    void signalHoldEnded(int signal) override { calls.push_back("signal " + std::to_string(signal) + " let go"); }
    void signalHoldBegan(int signal) override { calls.push_back("signal " + std::to_string(signal) + " taken"); }
    buslink::GateAnswer switchTurnout(int turnout, int mode, const buslink::GateRequester &) override
    {
        calls.push_back("turnout " + std::to_string(turnout) + " " + std::to_string(mode));
        layoutData.turnouts[size_t(turnout)].commandedPosition = int8_t(mode == 2 ? 1 : mode);
        return writesTaken ? buslink::GateAnswer{} : buslink::writeRefused(diagram::KindTurnout, turnout);
    }
    bool writesTaken = true;
    void switchLed(int led, bool on) override { calls.push_back("led " + std::to_string(led) + (on ? " on" : " off")); }
    void drawFittedText(int x, int y, const std::string &text, int, int) override
    {
        calls.push_back("text " + std::to_string(x) + "," + std::to_string(y) + " " + text);
    }
    void showDiagramPage(int page) override { calls.push_back("page " + std::to_string(page)); }
    void openDisplayEntryWindow() override { calls.push_back("entry window"); }
};

class ObjectCommandsTest : public LocoDriveTest {
protected:
    ObjectCommandsTest()
    {
        auto &l = host.layoutData;
        l.blocks.resize(10);
        l.routes.resize(10);
        l.turnouts.resize(5);
        l.signals.resize(5);
        l.buttons.resize(600);
        l.leds.resize(5);
        l.crossings.resize(3);
        l.turntables.resize(5);
        l.crossings[1].partCount = 2;
        l.turntables[1].busLine = 1;
        l.turntables[1].address = 60;
        l.turntables[1].x = 100;
    }
    // One turn of sequence s running its current line through the object commands.
    bool objectTurn(int s)
    {
        return turnWith(s, [this](TimetableLocoCommands::Step &step) { objects.ExecuteObjectCommand(step); });
    }
    // Puts sequence s on line l with the command.
    void at(int s, int l, int id, const std::string &p1 = "", const std::string &p2 = "", const std::string &p3 = "",
            int thenLine = 50, int elseLine = 60)
    {
        line(s, l, id, p1, p2, p3, thenLine, elseLine);
        model.sequences[size_t(s)].programCounter = int16_t(l);
    }
    int pc(int s) const { return model.sequences[size_t(s)].programCounter; }

    FakeObjectHost host;
    TimetableObjects objects{model, locos, ramps, host, clock};
};

TEST_F(ObjectCommandsTest, BusBitsAndBytes)
{
    host.image[{1, 30}] = 0x0F;
    struct Case {
        int id;
        const char *bit;
        int after;   // -1: nothing written
    } cases[] = {{3, "5", 0x1F}, {3, "5", 0x0F}, {1, "1", 0x0E}, {2, "8", 0x8E}, {4, "255", 0xFF},
                 {1, "0", -1},   {2, "9", -1},   {4, "256", -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.bit);
        host.calls.clear();
        at(1, 1, c.id, "30", "1", c.bit);
        EXPECT_TRUE(objectTurn(1));
        if (c.after < 0)
            EXPECT_TRUE(host.calls.empty());
        else
            EXPECT_EQ(host.calls, (std::vector<std::string>{"write 1:30=" + std::to_string(c.after) + " S1 A1"}));
    }
    host.calls.clear();
    at(1, 1, 1, "112", "1", "1");
    objectTurn(1);
    EXPECT_TRUE(host.calls.empty());
}


TEST_F(ObjectCommandsTest, BlockRequestWithAndWithoutStop)
{
    at(1, 1, 5, "3", "BR 218");
    EXPECT_FALSE(objectTurn(1));
    EXPECT_EQ(pc(1), 50);
    EXPECT_EQ(host.layoutData.blocks[3].state, 2);
    EXPECT_EQ(host.layoutData.blocks[3].requestLoco, "BR 218");
    EXPECT_EQ(host.net.back(), std::make_tuple(3, 2, std::string("BR 218")));
    // The same loco again: on with the next line.
    at(1, 1, 5, "3", "BR 218");
    EXPECT_TRUE(objectTurn(1));
    // Another loco: the else-line.
    at(2, 1, 5, "3", "V 100");
    objectTurn(2);
    EXPECT_EQ(pc(2), 60);
}

// A free block goes to a loco's block request as to a request by hand: not while a signal
// held for another requester shows proceed into it (BA and BR take the else-line, BL and BH
// wait on their line); a signal held for the same loco does not stand in the way, and once
// the signal shows stop the block is taken.
TEST_F(ObjectCommandsTest, BlockRequestIsRefusedWhileASignalHeldForAnotherLeadsIntoTheBlock)
{
    struct Case {
        int id;
        const char *signalHolder;
        int pcRefused;
    };
    diagram::Layout &l = host.layoutData;
    ASSERT_TRUE(diagram::signalShowsProceed(1, false, 1));
    ASSERT_FALSE(diagram::signalShowsProceed(1, false, 0));
    for (const Case &c : {Case{5, "FS003", 60}, Case{9, "FS003", 60}, Case{7, "V 100", 1}, Case{8, "FS003", 1},
                          Case{5, "BR 218", 0}, Case{7, "BR 218", 0}}) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.signalHolder);
        l.blocks[3] = {};
        diagram::Signal &s = l.signals[1];
        s.type = 1;
        s.block = 3;
        kvtest::held(s.aspect) = 1;
        kvtest::held(s.requestLoco) = c.signalHolder;
        at(1, 1, c.id, "3", "BR 218", "3");
        objectTurn(1);
        if (c.pcRefused != 0) {
            EXPECT_EQ(l.blocks[3].state, 0);
            EXPECT_EQ(pc(1), c.pcRefused);
            kvtest::held(s.aspect) = 0;
            at(1, 1, c.id, "3", "BR 218", "3");
            objectTurn(1);
        }
        EXPECT_EQ(l.blocks[3].state, 2);
        EXPECT_EQ(l.blocks[3].requestLoco, "BR 218");
    }
}

TEST_F(ObjectCommandsTest, BlockWithStopHaltsOnceAndRestartsWhenFree)
{
    LocoEntry &br = *locos.find("BR 218");
    br.targetStep = 12;
    kvtest::held(host.layoutData.blocks[4].state) = 1;
    at(1, 1, 7, "4", "BR 218", "3");
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(objectTurn(1));
    EXPECT_EQ(pc(1), 1);
    EXPECT_TRUE(br.halted);
    EXPECT_EQ(host.logLines, (std::vector<std::string>{"T2024T490BR 218T491"}));
    ASSERT_EQ(ramps.ramps().size(), 1u);
    EXPECT_EQ(ramps.ramps()[0].target, 0);
    EXPECT_EQ(ramps.ramps()[0].delay, 3);

    // The restart's line in the desk's German.
    host.texts = &shippedDeskTexts();
    kvtest::held(host.layoutData.blocks[4].state) = 0;
    EXPECT_TRUE(objectTurn(1));
    EXPECT_FALSE(br.halted);
    ASSERT_EQ(ramps.ramps().size(), 1u);
    EXPECT_EQ(ramps.ramps()[0].target, 12);
    EXPECT_EQ(host.logLines.back(), "Block 4 ist frei. Lok  BR 218 wird wieder beschleunigt...");
    EXPECT_EQ(host.layoutData.blocks[4].autoStop, 1);
}

// The block command's restart line in the operation log speak the desk's language.
struct BlockLineRow {
    int language;
    const char *freed;
};

class ObjectCommandsLanguageTest : public ObjectCommandsTest, public ::testing::WithParamInterface<BlockLineRow> {};

TEST_P(ObjectCommandsLanguageTest, BlockRestartLineInTheDesksLanguage)
{
    host.texts = &shippedDeskTexts(GetParam().language);
    LocoEntry &br = *locos.find("BR 218");
    br.targetStep = 12;
    kvtest::held(host.layoutData.blocks[4].state) = 1;
    at(1, 1, 7, "4", "BR 218", "3");
    EXPECT_FALSE(objectTurn(1));
    ASSERT_TRUE(br.halted);
    kvtest::held(host.layoutData.blocks[4].state) = 0;
    EXPECT_TRUE(objectTurn(1));
    EXPECT_EQ(host.logLines.back(), GetParam().freed);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, ObjectCommandsLanguageTest,
    ::testing::Values(BlockLineRow { 1, "Block 4 ist frei. Lok  BR 218 wird wieder beschleunigt..." },
                      BlockLineRow { 2, "Block 4 is free. Loco  BR 218 accelerates again..." },
                      BlockLineRow { 4, "Canton 4 libre. Loco  BR 218 acc\xC3\xA9l\xC3\xA8re de nouveau..." }));

TEST_F(ObjectCommandsTest, ReleaseNeverShowsAnOccupiedOrRouteBlockFree)
{
    struct Case {
        int before, after;
    } cases[] = {{2, 0}, {3, 1}, {1, 1}, {0, 0}, {4, 4}, {5, 5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.before);
        diagram::Block &b = host.layoutData.blocks[5];
        kvtest::held(b.state) = int8_t(c.before);
        kvtest::held(b.requestLoco) = "BR 218";
        at(1, 1, 6, "5", "BR 218");
        EXPECT_TRUE(objectTurn(1));
        EXPECT_EQ(b.state, c.after);
        EXPECT_EQ(b.requestLoco.empty(), c.before < 4);
    }
}

// BN names a block another loco requested for its own loco: that request ends, and the
// operation log says whose it was; naming a free block or the requester's own block ends none.
TEST_F(ObjectCommandsTest, NamingABlockForAnotherLocoLogsTheRequestItEnds)
{
    auto &l = host.layoutData;
    at(1, 1, 5, "5", "BR 218");   // BA
    objectTurn(1);
    ASSERT_EQ(l.blocks[5].state, 2);
    host.logLines.clear();
    at(1, 2, 10, "5", "BR 218");  // BN, the requester's own loco
    objectTurn(1);
    at(1, 3, 10, "6", "V 100");   // BN, a free block
    objectTurn(1);
    EXPECT_TRUE(host.logLines.empty());
    at(1, 4, 10, "5", "V 100");   // BN, another loco
    objectTurn(1);
    EXPECT_EQ(l.blocks[5].state, 2);
    EXPECT_EQ(l.blocks[5].requestLoco, "V 100");
    EXPECT_EQ(host.logLines, (std::vector<std::string>{"T202 005: T844 BR 218 T847 V 100"}));
}

// Route 2, set for V 100, holds block 5 and turnout 1 (its check passed).
void holdByRoute(diagram::Layout &l)
{
    l.checkEntries = {{2, diagram::KindBlock, 5}, {2, diagram::KindTurnout, 1}};
    l.routes[2].firstCheckEntry = 1;
    kvtest::held(l.routes[2].state) = 6;
    kvtest::held(l.routes[2].requester) = "V 100";
    kvtest::held(l.routes[2].holdsObjects) = 1;
    kvtest::held(l.blocks[5].state) = 2;
    kvtest::held(l.blocks[5].requestLoco) = "V 100";
    kvtest::held(l.blocks[5].route) = 2;
    kvtest::held(l.turnouts[1].requestLoco) = "V 100";
}

// BA on a block a route of the same loco holds goes on at once, and the block holds the
// timetable's request from then on: the route's release, which frees it, ends that request
// (and logs it).
TEST_F(ObjectCommandsTest, RequestingTheBlockOfTheLocosOwnRouteKeepsTheRequest)
{
    auto &l = host.layoutData;
    holdByRoute(l);
    at(1, 1, 5, "5", "V 100");   // BA
    EXPECT_TRUE(objectTurn(1));
    EXPECT_EQ(l.blocks[5].route, 2);
    EXPECT_TRUE(buslink::InterlockingTestAccess::releaseBlock(l.blocks[5]).byRequest);
}

// BN never hands a route's block to another loco, BF never frees it, and a turnout command
// never throws a route's turnout: each refusal is told in the operation log.
TEST_F(ObjectCommandsTest, BlockNamesAndTurnoutsOfARouteAreRefused)
{
    auto &l = host.layoutData;
    holdByRoute(l);
    at(1, 1, 10, "5", "BR 218");   // BN
    objectTurn(1);
    EXPECT_EQ(l.blocks[5].requestLoco, "V 100");
    EXPECT_EQ(l.blocks[5].state, 2);
    at(1, 2, 6, "5", "V 100");     // BF by the route's own loco
    objectTurn(1);
    EXPECT_EQ(l.blocks[5].state, 2);
    at(1, 3, 90, "1");             // WG
    objectTurn(1);
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "turnout 1 0"), 0);
    EXPECT_EQ(host.logLines, (std::vector<std::string>{"T202 005 T780002 (V 100)", "T202 005 T780002 (V 100)",
                                                       "T203 001 T780002 (V 100)"}));
    // The route's own loco may name its block.
    at(1, 4, 10, "5", "V 100");
    objectTurn(1);
    EXPECT_EQ(l.blocks[5].requestLoco, "V 100");
    EXPECT_EQ(host.logLines.size(), 3u);
}

// A turnout command of the loco whose route is being taken back or released (7..11) waits on its
// line for the release instead of being refused and passed over; once the route is idle it
// throws the turnout. Another loco is still refused at once.
TEST_F(ObjectCommandsTest, TurnoutOfTheLocosOwnRouteBeingReleasedWaitsForTheRelease)
{
    auto &l = host.layoutData;
    for (const int releasing : {7, 8, 9, 10, 11}) {
        SCOPED_TRACE(releasing);
        holdByRoute(l);
        kvtest::held(l.routes[2].state) = int8_t(releasing);
        host.calls.clear();
        host.logLines.clear();
        model.sequences[1].locoName = "V 100";
        at(1, 3, 90, "1");   // WG
        EXPECT_FALSE(objectTurn(1));
        EXPECT_FALSE(objectTurn(1));
        EXPECT_EQ(pc(1), 3);
        EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "turnout 1 0"), 0);
        EXPECT_TRUE(host.logLines.empty());
        // The release is done: the line throws the turnout and goes on.
        kvtest::held(l.routes[2].state) = 0;
        kvtest::held(l.routes[2].holdsObjects) = 0;
        kvtest::held(l.turnouts[1].requestLoco).clear();
        EXPECT_TRUE(objectTurn(1));
        EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "turnout 1 0"), 1);
        // Another loco's sequence meets the same release with a refusal.
        holdByRoute(l);
        kvtest::held(l.routes[2].state) = int8_t(releasing);
        host.logLines.clear();
        model.sequences[2].locoName = "BR 218";
        at(2, 3, 90, "1");
        objectTurn(2);
        EXPECT_EQ(host.logLines, (std::vector<std::string>{"T203 001 T780002 (V 100)"}));
    }
}

// A bit of a turnout a route holds is not changed by a bus-bit command; the other bits of its
// byte are, and the refusal is logged.
TEST_F(ObjectCommandsTest, BusBitsOfAHeldTurnoutAreRefused)
{
    auto &l = host.layoutData;
    holdByRoute(l);
    ASSERT_TRUE(host.index.AddElementAssignment(diagram::AddrTurnout, 1, 1, 12, 0));   // bit 1 of 1:12
    struct Case {
        int id;
        const char *bit;
        bool written;
    } cases[] = {{2, "1", false}, {3, "1", false}, {4, "1", false}, {4, "0", true}, {2, "2", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.bit);
        host.calls.clear();
        host.logLines.clear();
        host.image[{1, 12}] = 0;
        at(1, 1, c.id, "12", "1", c.bit);
        EXPECT_TRUE(objectTurn(1));
        EXPECT_EQ(host.calls.size(), c.written ? 1u : 0u);
        EXPECT_EQ(host.logLines, c.written ? std::vector<std::string>{} : std::vector<std::string>{"T203 001 T780002 (V 100)"});
    }
}

// WG asks as its sequence's loco with the sequence's marks: a turnout or block held for
// another loco is refused as to a click, and under a train only the loco the detection
// identified is its own.
TEST_F(ObjectCommandsTest, TurnoutCommandThrowsOnlyWhatIsItsSequencesLocos)
{
    struct Case {
        const char *name;
        int blockState;
        const char *blockHolder, *detected, *turnoutHolder;
        bool marked;   // the block and the turnout were granted to the sequence while marking
        const char *refusal;   // empty: thrown
    } cases[] = {
        {"block held by hand for another loco", 2, "BR 218", "", "", false, "T203 001 T781BR 218 (T202 003)"},
        {"another loco's train in the block it holds", 3, "BR 218", "BR 218", "", false,
         "T203 001 T781BR 218 (T202 003)"},
        {"a train nobody identified in its own block", 3, "V 100", "", "", false, "T203 001 T782003"},
        {"its loco identified in its own block", 3, "V 100", "V 100", "", false, ""},
        {"turnout held for another loco", 0, "", "", "BR 218", false, "T203 001 T781BR 218"},
        {"turnout held for its loco", 0, "", "", "V 100", false, ""},
        {"block and turnout marked by the sequence", 2, "BR 218", "", "BR 218", true, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto &l = host.layoutData;
        model.sequences[1].locoName = "V 100";
        l.turnouts[1].block = 3;
        kvtest::held(l.turnouts[1].requestLoco) = c.turnoutHolder;
        kvtest::held(l.blocks[3].state) = int8_t(c.blockState);
        kvtest::held(l.blocks[3].requestLoco) = c.blockHolder;
        l.blocks[3].detectedLoco = c.detected;
        objects.clear();
        if (c.marked) {
            at(1, 1, 47);   // MS
            objectTurn(1);
            kvtest::held(l.turnouts[1].requestLoco).clear();
            kvtest::held(l.blocks[3].state) = 0;
            at(1, 2, 5, "3", "BR 218");    // BA
            objectTurn(1);
            at(1, 3, 88, "1", "BR 218");   // WA
            objectTurn(1);
            ASSERT_EQ(objects.markings().size(), 2u);
        }
        host.calls.clear();
        host.logLines.clear();
        at(1, 10, 91, "1");   // WR
        objectTurn(1);
        const bool thrown = std::count(host.calls.begin(), host.calls.end(), "turnout 1 1") == 1;
        EXPECT_EQ(thrown, std::string(c.refusal).empty());
        EXPECT_EQ(host.logLines, std::string(c.refusal).empty() ? std::vector<std::string>{}
                                                                : std::vector<std::string>{c.refusal});
    }
}

// A turnout write the bus refuses is told, and the line goes on without waiting for it.
TEST_F(ObjectCommandsTest, RefusedTurnoutWriteIsToldAndNotWaitedFor)
{
    host.writesTaken = false;
    at(1, 1, 91, "2", "W", "20");   // WR with a wait of 2 s
    objectTurn(1);
    EXPECT_EQ(host.logLines, std::vector<std::string>{"T203 002 T784"});
    EXPECT_EQ(pc(1), 2);
}

TEST_F(ObjectCommandsTest, MarkingReleasesOnlyItsOwnSequencesObjects)
{
    at(1, 1, 47);
    objectTurn(1);
    at(1, 2, 5, "3", "BR 218");
    objectTurn(1);
    at(1, 3, 88, "2", "BR 218");
    objectTurn(1);
    at(2, 1, 47);
    objectTurn(2);
    at(2, 2, 62, "1", "V 100");
    objectTurn(2);
    EXPECT_EQ(objects.markings().size(), 3u);

    kvtest::held(host.layoutData.blocks[3].state) = 4;   // meanwhile taken into a route
    at(1, 4, 48);
    objectTurn(1);
    // The route's reservation stays whole: its release frees the block.
    EXPECT_EQ(host.layoutData.blocks[3].state, 4);
    EXPECT_EQ(host.layoutData.blocks[3].requestLoco, "BR 218");
    EXPECT_TRUE(host.layoutData.turnouts[2].requestLoco.empty());
    EXPECT_EQ(host.layoutData.signals[1].requestLoco, "V 100");
    EXPECT_EQ(objects.markings().size(), 1u);
    EXPECT_EQ(model.sequences[1].marking, 0);
}

// MZ gives back what its sequence was granted, not what another loco requested since (the
// block released by hand and requested by hand for another loco, the turnout and signal
// given back and taken by another loco's sequence).
TEST_F(ObjectCommandsTest, MarkingResetLeavesWhatAnotherLocoHoldsSince)
{
    auto &l = host.layoutData;
    at(1, 1, 47);                      // MS
    objectTurn(1);
    at(1, 2, 5, "3", "BR 218");        // BA, block 3
    objectTurn(1);
    at(1, 3, 5, "4", "BR 218");        // BA, block 4
    objectTurn(1);
    at(1, 4, 88, "2", "BR 218");       // WA
    objectTurn(1);
    at(1, 5, 62, "1", "BR 218");       // SA
    objectTurn(1);
    ASSERT_EQ(objects.markings().size(), 4u);
    buslink::InterlockingTestAccess::releaseBlock(l.blocks[3]);
    buslink::InterlockingTestAccess::requestBlock(l.blocks[3], 2, "V 100", false);
    kvtest::held(l.turnouts[2].requestLoco) = "V 100";
    kvtest::held(l.signals[1].requestLoco) = "V 100";
    at(1, 6, 48);                      // MZ
    objectTurn(1);
    EXPECT_EQ(l.blocks[3].state, 2);
    EXPECT_EQ(l.blocks[3].requestLoco, "V 100");
    EXPECT_EQ(l.turnouts[2].requestLoco, "V 100");
    EXPECT_EQ(l.signals[1].requestLoco, "V 100");
    EXPECT_EQ(l.blocks[4].state, 0);   // still its own: given back
    EXPECT_TRUE(objects.markings().empty());
}

TEST_F(ObjectCommandsTest, RouteRequestStates)
{
    struct Case {
        int id;
        int state;
        const char *requester;
        int pc;          // the line afterwards
        int stateAfter;
    } cases[] = {
        {16, 0, "", 1, 0},        {16, 4, "BR 218", 50, 4}, {16, 6, "E 94", 60, 6}, {16, 14, "BR 218", 60, 0},
        {16, 12, "", 1, 13},      {16, 5, "", 60, 5},       {16, 2, "", 1, 2},       {124, 4, "BR 218", 1, 4},
        {124, 6, "BR 218", 50, 6}, {17, 6, "SQ001", 50, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + std::to_string(c.state));
        diagram::Route &r = host.layoutData.routes[2];
        kvtest::held(r.state) = int8_t(c.state);
        kvtest::held(r.requester) = c.requester;
        at(1, 1, c.id, "2", "BR 218");
        EXPECT_FALSE(objectTurn(1));
        EXPECT_EQ(pc(1), c.pc);
        EXPECT_EQ(r.state, c.stateAfter);
    }
    host.calls.clear();
    kvtest::held(host.layoutData.routes[2].state) = 0;
    at(2, 1, 17, "2");
    objectTurn(2);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"route 2 set SQ002"}));
}

TEST_F(ObjectCommandsTest, RouteWithStopHaltsAndRestartsTheLoco)
{
    LocoEntry &br = *locos.find("BR 218");
    br.targetStep = 9;
    diagram::Route &r = host.layoutData.routes[3];
    at(1, 1, 20, "3", "BR 218", "4");
    EXPECT_FALSE(objectTurn(1));
    EXPECT_EQ(host.calls.back(), "route 3 set BR 218");
    EXPECT_FALSE(br.halted);
    kvtest::held(r.state) = 2;
    kvtest::held(r.requester) = "BR 218";
    EXPECT_FALSE(objectTurn(1));
    EXPECT_TRUE(br.halted);
    EXPECT_EQ(ramps.ramps()[0].target, 0);
    EXPECT_EQ(ramps.ramps()[0].delay, 4);
    kvtest::held(r.state) = 4;
    EXPECT_TRUE(objectTurn(1));
    EXPECT_FALSE(br.halted);
    EXPECT_EQ(ramps.ramps()[0].target, 9);
}

TEST_F(ObjectCommandsTest, TurnoutWaitsForItsFeedback)
{
    diagram::Turnout &t = host.layoutData.turnouts[1];
    at(1, 1, 91, "1", "T", "20");
    EXPECT_FALSE(objectTurn(1));
    EXPECT_EQ(host.calls.back(), "turnout 1 1");
    clock.advance(1000);
    EXPECT_FALSE(objectTurn(1));
    EXPECT_EQ(pc(1), 1);
    t.shownPosition = 1;   // the feedback
    objectTurn(1);
    EXPECT_EQ(pc(1), 50);

    // No feedback within 2 s: the else-line.
    t.shownPosition = 1;
    at(1, 1, 90, "1", "T", "20");
    objectTurn(1);
    clock.advance(1999);
    objectTurn(1);
    EXPECT_EQ(pc(1), 1);
    clock.advance(1);
    objectTurn(1);
    EXPECT_EQ(pc(1), 60);

    // "W" only waits the time.
    at(1, 1, 92, "1", "W", "5");
    EXPECT_FALSE(objectTurn(1));
    clock.advance(499);
    EXPECT_FALSE(objectTurn(1));
    clock.advance(1);
    EXPECT_TRUE(objectTurn(1));
}

TEST_F(ObjectCommandsTest, SignalCommandsShowWhatTheyNameOnEveryTypeAndInversion)
{
    // HS0..HS3 (58..61) ask for HP0, HP1, HP2 and SH1: the signal is given the aspect that
    // makes it show that, its type and inversion included; what it cannot show is left.
    for (const int type : {1, 2, 3, 4, 6}) {
        for (const bool inverted : {false, true}) {
            for (int shown = diagram::ShownHp0; shown <= diagram::ShownSh1; ++shown) {
                SCOPED_TRACE("type " + std::to_string(type) + (inverted ? " inverted" : "") + " shown " +
                             std::to_string(shown));
                diagram::Signal &s = host.layoutData.signals[3];
                s.type = int8_t(type);
                s.inverted = inverted ? 0x80 : 0;
                kvtest::held(s.aspect) = 7; // none of the aspects
                host.calls.clear();
                at(1, 1, 58 + shown, "3");
                objectTurn(1);
                const int expected = diagram::signalAspectFor(type, inverted, shown);
                ASSERT_FALSE(host.objectLines.empty());
                // Only a signal that shows it now is logged as switched to it.
                EXPECT_EQ(host.objectLines.back().find("schalten ->") != std::string::npos, expected >= 0)
                    << host.objectLines.back();
                if (expected < 0) {
                    EXPECT_TRUE(host.calls.empty());
                    EXPECT_NE(host.objectLines.back().find("nicht geschaltet ->"), std::string::npos);
                    continue;
                }
                ASSERT_FALSE(host.calls.empty());
                EXPECT_EQ(host.calls.back(), "signal 3 " + std::to_string(expected));
                EXPECT_EQ(diagram::signalShown(type, inverted, s.aspect), shown);
            }
        }
    }
}

TEST_F(ObjectCommandsTest, SignalsTurntablesLedsAndCrossings)
{
    host.texts = &shippedDeskTexts();
    host.layoutData.signals[2].type = 1;
    host.layoutData.signals[2].inverted = 0x80;
    at(1, 1, 58, "2");
    objectTurn(1);
    EXPECT_EQ(host.calls.back(), "signal 2 1");

    at(1, 1, 97, "1", "", "47");
    EXPECT_TRUE(objectTurn(1));
    EXPECT_EQ(host.calls.back(), "write 1:60=239 S1 A1");
    host.image[{1, 60}] = 0x80;
    host.calls.clear();
    model.sequences[1].programCounter = 1;
    EXPECT_TRUE(objectTurn(1));
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(host.logLines.back(), "Drehscheibe 1 ist aktiv, kann darum nicht gestellt werden!");

    // A turntable whose address the reader dropped, or one not on the diagram, is not driven:
    // its command would go to the loco byte at address 0.
    host.image[{1, 60}] = 0;
    for (const auto &[address, x] : {std::pair{0, 100}, std::pair{60, 0}}) {
        host.layoutData.turntables[1].address = int8_t(address);
        host.layoutData.turntables[1].x = x;
        host.calls.clear();
        at(1, 1, 97, "1", "", "5");
        EXPECT_TRUE(objectTurn(1));
        EXPECT_TRUE(host.calls.empty()) << host.calls.front();
    }

    at(1, 1, 55, "3");
    EXPECT_TRUE(objectTurn(1));
    EXPECT_EQ(host.calls.back(), "page 3");

    at(1, 1, 99, "3");
    objectTurn(1);
    EXPECT_EQ(host.layoutData.leds[3].state, 1);
    EXPECT_EQ(host.calls.back(), "draw led 3");

    host.calls.clear();
    for (int id : {129, 129, 128, 128}) {
        at(1, 1, id, "1");
        objectTurn(1);
    }
    EXPECT_EQ(host.calls, (std::vector<std::string>{"button 534 on", "button 534 off"}));
    EXPECT_NE(host.objectLines[host.objectLines.size() - 2].find("bleibt zu"), std::string::npos);
    EXPECT_NE(host.objectLines.back().find(" -> auf"), std::string::npos);
    // A crossing without barrier parts is ignored.
    host.calls.clear();
    at(1, 1, 129, "2");
    EXPECT_TRUE(objectTurn(1));
    EXPECT_TRUE(host.calls.empty());
}

// On an English desk the object protocol's window gets a timetable command's line in
// English, its file the German line.
TEST_F(ObjectCommandsTest, ObjectLinesAreShownInTheDesksLanguageAndFiledInGerman)
{
    host.texts = &shippedDeskTexts(2);
    struct Case {
        int id;
        const char *number, *shown, *filed;
    } const cases[] = {
        { 90, "2", "Turnout 002,  Timetable  S: 1, A: 1)   -> straight", "Weiche 002,  Fahrplan  S: 1, A: 1)   -> gerade" },
        { 99, "3", "LED 003,  Timetable  S: 1, A: 1)   -> on", "LED 003,  Fahrplan  S: 1, A: 1)   -> ein" },
        { 57, "5", "Button 005,  Timetable  S: 1, A: 1)   on", "Taster 005,  Fahrplan  S: 1, A: 1)   ein" },
        { 129, "1", "Level crossing 001,  Timetable  S: 1, A: 1)   closed. counter = 1 -> closed ",
          "Schranke 001,  Fahrplan  S: 1, A: 1)   zu. Z\xC3\xA4hler = 1 -> zu " },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.filed);
        host.shownLines.clear();
        host.objectLines.clear();
        at(1, 1, c.id, c.number);
        objectTurn(1);
        EXPECT_EQ(host.shownLines, std::vector<std::string> { c.shown });
        EXPECT_EQ(host.objectLines, std::vector<std::string> { c.filed });
    }
}

TEST_F(ObjectCommandsTest, TextDisplaysShowTheirTextInEveryPlace)
{
    auto &l = host.layoutData;
    l.displays.resize(128);
    l.displayParts.resize(3);
    l.displayParts[1].x = 10, l.displayParts[1].y = 20;
    l.displayParts[2].x = 30, l.displayParts[2].y = 40;
    l.displays[120] = {2, 2, "Gl1", "", 0, 0};   // places 2 and 3
    l.displays[5] = {3, 4, "Gl2", "", 0, 0};     // its reference runs past the list: place 3 only
    kvtest::held(l.blocks[4].requestLoco) = "BR01";
    struct Case {
        int id;
        const char *d, *p2, *p3;
        std::vector<std::string> calls;
    } cases[] = {
        {87, "120", "Abfahrt", "", {"text 10,20 Abfahrt", "text 30,40 Abfahrt"}},
        {87, "5", "Halt", "", {"text 30,40 Halt"}},
        {85, "120", "", "4", {"text 10,20 BR01", "text 30,40 BR01"}},
        {87, "128", "x", "", {}},
        {87, "0", "x", "", {}},
        {85, "120", "", "10", {}},   // no block 10: nothing drawn
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.d + " " + c.p3);
        host.calls.clear();
        at(1, 1, c.id, c.d, c.p2, c.p3);
        EXPECT_TRUE(objectTurn(1));
        EXPECT_EQ(host.calls, c.calls);
    }
    // The loco detected on the block wins over its loco name; the text stays for repaints.
    l.blocks[4].detectedLoco = "V200";
    host.calls.clear();
    at(1, 1, 85, "120", "", "4");
    objectTurn(1);
    EXPECT_EQ(host.calls.front(), "text 10,20 V200");
    EXPECT_EQ(l.displays[120].text2, "V200");
}

// Displays 120 ("Gl1", two places), 5 ("Gl2", one place) and 7 ("Gl2", no place).
class DisplayEntryTest : public ObjectCommandsTest {
protected:
    DisplayEntryTest()
    {
        auto &l = host.layoutData;
        l.displays.resize(128);
        l.displayParts.resize(3);
        l.displayParts[1].x = 10, l.displayParts[1].y = 20;
        l.displayParts[2].x = 30, l.displayParts[2].y = 40;
        l.displays[120] = {2, 2, "Gl1", "", 0, 0};
        l.displays[7] = {0, 0, "Gl2", "", 0, 0};
        l.displays[9] = {3, 1, "Gl2", "", 0, 0};
    }
};

TEST_F(DisplayEntryTest, TheCommandWaitsForTheWindowAndGoesOnAfterOkOrCancel)
{
    for (bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "cancel");
        host.calls.clear();
        at(1, 1, 86, "0");
        EXPECT_FALSE(objectTurn(1));
        EXPECT_FALSE(objectTurn(1));
        EXPECT_EQ(host.calls, (std::vector<std::string>{"entry window"}));
        EXPECT_EQ(objects.pendingDisplayEntry(), 1);
        objects.displayEntryAnswered(ok, true, 120, "", "Abfahrt");
        EXPECT_EQ(objects.pendingDisplayEntry(), 0);
        EXPECT_TRUE(objectTurn(1));
        EXPECT_EQ(pc(1), 2);
    }
    // Only the OK wrote the text.
    EXPECT_EQ(host.layoutData.displays[120].text2, "Abfahrt");
    // A display number above 127 does nothing and the line goes on.
    host.calls.clear();
    at(1, 1, 86, "128");
    EXPECT_TRUE(objectTurn(1));
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(DisplayEntryTest, OneEntryIsPendingAtATimeAndAManualEntryDoesNotEndIt)
{
    at(1, 1, 86, "0");
    at(2, 1, 86, "0");
    EXPECT_FALSE(objectTurn(1));
    EXPECT_FALSE(objectTurn(2));
    EXPECT_EQ(host.calls, (std::vector<std::string>{"entry window"}));
    // The operator's own entry from the toolbar: written, but sequence 1 still waits.
    objects.displayEntryAnswered(true, false, 120, "", "Hand");
    EXPECT_EQ(host.layoutData.displays[120].text2, "Hand");
    EXPECT_FALSE(objectTurn(1));
    objects.displayEntryAnswered(false, true, 0, "", "");
    EXPECT_FALSE(objectTurn(2));   // the window is free again: sequence 2 asks now
    EXPECT_TRUE(objectTurn(1));
    EXPECT_EQ(objects.pendingDisplayEntry(), 2);
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "entry window"), 2);
}

TEST_F(DisplayEntryTest, TheEntryFindsItsDisplayByNumberElseByName)
{
    struct Case {
        int number;
        const char *name;
        int target;   // 0: nothing written
    } cases[] = {
        {120, "", 120},   {120, "Gl2", 120},   // the number wins
        {0, "Gl2", 7},    {200, "Gl2", 7},    // the first display of the name, places or not
        {7, "Gl1", 120},  // display 7 has no places: the name decides
        {0, "", 0},       {0, "gl2", 0},      {-3, "Gl3", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.number) + " " + c.name);
        for (auto &d : host.layoutData.displays)
            d.text2.clear();
        EXPECT_EQ(objects.ReadDisplayEntry(c.number, c.name, "Text"), c.target != 0);
        for (int d = 1; d < 128; ++d)
            EXPECT_EQ(host.layoutData.displays[size_t(d)].text2, d == c.target ? "Text" : "") << d;
    }
    host.calls.clear();
    objects.ReadDisplayEntry(120, "", "Zug");
    EXPECT_EQ(host.calls, (std::vector<std::string>{"text 10,20 Zug", "text 30,40 Zug"}));
}

} // namespace
} // namespace automation::test
