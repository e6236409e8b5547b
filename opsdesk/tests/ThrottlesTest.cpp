// The throttles' worker side: the loco assignment with its conflict check, the keys of SX1 and
// slot locos, the throttle ramps with the reversal, and the tables of the speedometer, the
// title and the window placement.
#include "opsdesk/DeskCore.h"
#include "opsdesk/DeskThrottles.h"
#include "opsdesk/ThrottleGauge.h"

#include "platform/Clock.h"
#include "kvtest/TempFolder.h"

#include <gtest/gtest.h>

#include "locobase/LocoDatabase.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

using namespace opsdesk;
namespace fs = std::filesystem;

namespace {

// Keeps the latest view of each throttle, so a test sees what the desk last showed, not how often.
// The array is indexed by throttle number without a check: 0 to 2 fit, and the tests use 1 and 2.
// Run times are kept without their throttle number.
class RecordingSink final : public ThrottleSink {
public:
    void throttleChanged(const ThrottleView &view) override { last[size_t(view.throttle)] = view; }
    void throttleRunTimes(int, const std::string &runTime, const std::string &thisRun) override
    {
        runTimes = {runTime, thisRun};
    }
    std::array<ThrottleView, 3> last{};
    std::pair<std::string, std::string> runTimes;
};

// Answers every question with no and drops messages, so loading the database can never wait for a
// user.
class NoPrompts final : public automation::LocoDatabasePrompts {
public:
    bool askYesNo(const std::string &, const std::string &) override { return false; }
    void showMessage(const std::string &, const std::string &) override {}
};

// A desk core on a folder with the demo's loco database: "BR 218" (SX1 37), "E 94" (SX1 12,
// electric coupling), "ICE 3" (SX2 4711), "V 100" (DCC 28 steps, address 100).
class ThrottlesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = kvtest::makeTempFolder("kv_throttles");
        fs::copy_file(fs::path(KV_DEMO_DIR) / "RorOD_V3.dat", folder / "RorOD_V3.dat");
        core = std::make_unique<DeskCore>(clock, folder.string());
        core->texts().setFileLocator([](const std::string &name) { return std::string(KV_RESOURCE_DIR) + "/" + name; });
        // Takes up whatever loading the language file reports; the tests do not look at it.
        common::CollectingLog textLog;
        core->texts().LoadLanguageFile(textLog);
        NoPrompts prompts;
        core->loadLocoDatabase({}, prompts);
        core->link().busLine(0).enabled = true;
        // Set only after the database is loaded, and before a test opens its first throttle, so
        // the sink sees that throttle's first view.
        throttles().setSink(&sink);
    }
    void TearDown() override
    {
        core.reset();
        kvtest::removeTempFolder(folder);
    }
    DeskThrottles &throttles() { return core->deskLocos().throttles(); }
    // Opens the window of throttle n through the worker command, as the desk would. An empty name
    // opens it without a loco.
    void open(int n, const std::string &loco = {})
    {
        WorkerCommand c{cmd::ThrottleOpened, n, 10, 0, 0};
        c.s2 = loco;
        core->execute(c);
    }
    void assign(int n, const std::string &loco)
    {
        WorkerCommand c{cmd::AssignThrottle, n};
        c.s2 = loco;
        core->execute(c);
    }
    // The order of the fields differs from the other commands here: the value comes first, then
    // the throttle, then the key. Swapping them still compiles, as all are ints.
    void key(int n, int key, int value = 0) { core->execute(WorkerCommand{cmd::ThrottleKey, value, n, key}); }
    // The byte the desk holds for an address on bus 0, the bus the SX1 locos of these tests drive
    // on.
    int image(int address) { return core->link().image().get(0, address); }
    // Returned by value, so a result does not follow commands queued later; ask again after each
    // key.
    std::vector<buslink::OrbaCommandEntry> slotCommands() { return core->link().orbaCommands(); }
    // Reduces the waiting slot commands to code and value in queue order, so a test can compare
    // the whole queue at once. In these tests code 3 carries the speed, 4 the direction, 5 the
    // light group, 6 and 7 functions, and 2 gives a slot back.
    std::vector<std::pair<int, int>> codesAndValues()
    {
        std::vector<std::pair<int, int>> out;
        for (const auto &e : slotCommands())
            out.emplace_back(e.code, e.value);
        return out;
    }
    // A slot loco of the given format on its slot, as the station's answer leaves it.
    Throttle &slotLoco(int n, int format, int slot)
    {
        open(n);
        // The record is filled in by hand because no station is there to answer a log-on. The
        // returned reference is the live record, so a test can go on changing it and sees what
        // later keys do to it.
        Throttle &t = throttles().record(n);
        t.used = true;
        t.slotLoco = format;
        t.decoderFormat = format;
        t.slot = slot;
        t.address = 3;
        t.locoName = "V 100";
        return t;
    }

    fs::path folder;
    platform::FakeClock clock;
    RecordingSink sink;
    std::unique_ptr<DeskCore> core;
};

} // namespace

// ---------------------------------------------------------------- assignment

namespace {

class RecordingLogDisplay final : public LogDisplay {
public:
    void showLogLine(const std::string &line, bool) override { lines.push_back(line); }
    std::vector<std::string> lines;
};

} // namespace

// A slot loco whose decoder address lies outside its format's range, from the loco database
// through the loco list to the throttle, is never logged on: a log line names it, and no
// log-on waits for the station.
TEST_F(ThrottlesTest, DecoderAddressOutsideItsFormatIsNeverLoggedOn)
{
    std::ifstream in(folder / "RorOD_V3.dat", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Closed before the same file is written again below.
    in.close();
    std::vector<locobase::LocoRecord> records = locobase::decodeDatabase(bytes);
    ASSERT_FALSE(records.empty());
    struct Case {
        const char *name;
        int format, address;
    };
    // Two addresses lie above their format's range and one, 0, lies below it.
    const Case cases[] = {{"Lang", 5, 10000}, {"Sx2", 1, 12345}, {"Kurz", 3, 0}};
    for (const Case &c : cases) {
        // A copy of a real record keeps the remaining fields plausible, so only the changed ones
        // can cause the refusal.
        locobase::LocoRecord r = records.front();
        r.name = c.name;
        r.sxAddressText = "0";
        r.decoderFormat = c.format;
        r.decoderAddress = c.address;
        records.push_back(r);
    }
    // The temporary stream is flushed and closed at the end of this statement; the reload below
    // depends on that.
    std::ofstream(folder / "RorOD_V3.dat", std::ios::binary | std::ios::trunc) << locobase::encodeDatabase(records);
    NoPrompts prompts;
    core->loadLocoDatabase({}, prompts);
    RecordingLogDisplay display;
    core->log().setDisplay(&display);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The loco does reach the list, so the refusal comes from the throttle and not from the
        // loading.
        ASSERT_NE(core->locos().find(c.name), nullptr);
        open(1, c.name);
        EXPECT_TRUE(slotCommands().empty());
        EXPECT_FALSE(throttles().record(1).used);
        ASSERT_FALSE(display.lines.empty());
        EXPECT_NE(display.lines.back().find(std::string("Lok ") + c.name + ": Decoderadresse " +
                                            std::to_string(c.address)),
                  std::string::npos)
            << display.lines.back();
    }
    // The display is local while the core lives until TearDown, so the log must let go of it here.
    core->log().setDisplay(nullptr);
}

TEST_F(ThrottlesTest, Sx1LocoIsBoundToItsAddressAndItsFunctionByte)
{
    open(1, "BR 218");
    const Throttle &t = throttles().record(1);
    ASSERT_TRUE(t.used);
    EXPECT_EQ(t.address, 37);
    EXPECT_TRUE(t.susiFree);
    for (int bit = 0; bit < 8; ++bit) {
        // Asserted, not just expected: front() on an empty cell would be undefined.
        ASSERT_EQ(core->addressIndex().count(0, 37, bit), 1);
        EXPECT_EQ(core->addressIndex().cell(0, 37, bit).front().kind, buslink::KindThrottleLoco);
        // The functions live in the byte after the loco's address, 37 + 1 = 38, and are entered
        // under a kind of their own.
        EXPECT_EQ(core->addressIndex().cell(0, 38, bit).front().kind, buslink::KindThrottleFunction);
    }
    // 4.5 km/h a step: step 31 (139.5) stays within the top speed of 140.
    EXPECT_EQ(t.title, " R: 01, Adresse: 37, Vmax 140 km/h bei FS 31, SUSI frei");
    EXPECT_EQ(sink.last[1].title, t.title);
    // Throttle 1 is bit 1 of the mask, value 2; the other bits are left out of the comparison.
    EXPECT_EQ(core->evaluationSettings().regMask & 2u, 2u);

    // Closing frees the cells and the mask bit.
    core->execute(WorkerCommand{cmd::CloseThrottle, 1});
    EXPECT_FALSE(throttles().record(1).used);
    EXPECT_EQ(core->addressIndex().count(0, 38, 0), 0);
    EXPECT_EQ(core->evaluationSettings().regMask & 2u, 0u);
}

TEST_F(ThrottlesTest, SameSx1LocoOnBothThrottlesIsRefusedToTheSecond)
{
    open(1, "BR 218");
    open(2, "BR 218");
    const Throttle &second = throttles().record(2);
    EXPECT_FALSE(second.used);
    EXPECT_EQ(second.title, " R: 02( - Adresse belegt von  R 1)");
    EXPECT_TRUE(throttles().record(1).used);
    // The refused throttle must not take over the address: the lookup still leads to the first
    // one.
    EXPECT_EQ(throttles().throttleOnAddress(37), 1);
}

TEST_F(ThrottlesTest, TurnoutOnTheNextAddressLeavesNoFunctionByte)
{
    // Entered before the throttle opens, since the assignment looks at the index at that moment.
    // One occupied bit, here bit 2, is enough to make the throttle do without the whole function
    // byte, but the loco itself still drives.
    core->addressIndex().AddAddressAssignment(buslink::KindTurnout, 5, 0, 38, 2);
    open(1, "BR 218");
    const Throttle &t = throttles().record(1);
    ASSERT_TRUE(t.used);
    EXPECT_FALSE(t.susiFree);
    EXPECT_EQ(t.title.find("SUSI"), std::string::npos);
    for (int bit = 0; bit < 8; ++bit)
        for (const auto &e : core->addressIndex().cell(0, 38, bit))
            EXPECT_NE(e.kind, buslink::KindThrottleFunction);
}

TEST_F(ThrottlesTest, ObjectOnTheLocoAddressNamesItselfInTheTitle)
{
    struct Case {
        int kind, number;
        std::string title;
    };
    // Two push-button numbers are reported as what they operate, a turntable or a barrier with its
    // own number, and not as buttons.
    const Case cases[] = {
        {buslink::KindSignal, 7, " R: 01( - Adresse belegt von Signal 7)"},
        {buslink::KindBlock, 12, " R: 01( - Adresse belegt von Block 12)"},
        {buslink::KindPushButton, 517, " R: 01( - Adresse belegt von Drehscheibe 2)"},
        {buslink::KindPushButton, 536, " R: 01( - Adresse belegt von Schranke 3)"},
    };
    for (const Case &c : cases) {
        // Without this the object of the previous case would still sit on address 37 and could be
        // the one named.
        core->addressIndex().clear();
        core->addressIndex().AddAddressAssignment(c.kind, c.number, 0, 37, 4);
        open(1, "BR 218");
        EXPECT_FALSE(throttles().record(1).used) << c.title;
        EXPECT_EQ(throttles().record(1).title, c.title);
        core->execute(WorkerCommand{cmd::CloseThrottle, 1});
    }
}

// The command station keeps 104..111 of its bus 0: an SX1 loco there is refused with the
// station named, loco 103 drives without a functions byte (104). On a PC interface the same
// addresses are plain SX addresses and drive.
TEST_F(ThrottlesTest, Sx1LocoOnTheStationsRegistersIsRefused)
{
    std::ifstream in(folder / "RorOD_V3.dat", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::vector<locobase::LocoRecord> records = locobase::decodeDatabase(bytes);
    ASSERT_FALSE(records.empty());
    // 103 is the edge case: its own byte is free, but its function byte would be 104. The other
    // three lie inside the station's range.
    for (int a : {103, 104, 106, 110}) {
        locobase::LocoRecord r = records.front();
        r.name = "Sx" + std::to_string(a);
        r.sxAddressText = std::to_string(a);
        r.decoderFormat = 0;
        records.push_back(r);
    }
    std::ofstream(folder / "RorOD_V3.dat", std::ios::binary | std::ios::trunc) << locobase::encodeDatabase(records);
    NoPrompts prompts;
    core->loadLocoDatabase({}, prompts);
    struct Case {
        int address;
        bool station, used, functions;
    };
    // 106 and 110 come twice, first behind a station and then behind an interface. Keep that
    // order: the image is not cleared between cases, and an interface case may leave the speed in
    // the byte which the station case expects to be 0.
    const Case cases[] = {{103, true, true, false}, {104, true, false, false}, {106, true, false, false},
                          {110, true, false, false}, {106, false, true, true},  {110, false, true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.address) + (c.station ? " station" : " interface"));
        core->generalPrefs().busLineMap[0].comPort = 1;
        core->generalPrefs().comPort(1)->interfaceRow = c.station ? 6 : 0;
        open(1, "Sx" + std::to_string(c.address));
        const Throttle &t = throttles().record(1);
        EXPECT_EQ(t.used, c.used);
        EXPECT_EQ(t.susiFree, c.functions);
        if (!c.used) {
            EXPECT_EQ(t.title, " R: 01( - Adresse belegt von der Zentrale (Register 104 bis 111))");
            // A refused loco leaves no entry behind on any bit of its address.
            for (int bit = 0; bit < 8; ++bit)
                EXPECT_EQ(core->addressIndex().count(0, c.address, bit), 0);
        }
        key(1, 56, 5);   // a speed key: nothing reaches a byte the station keeps
        // Loco 103 is left out because it does drive, although behind a station.
        if (c.station && c.address > 103) {
            EXPECT_EQ(image(c.address), 0);
        }
        core->execute(WorkerCommand{cmd::CloseThrottle, 1});
    }
}

TEST_F(ThrottlesTest, SlotLocoWithoutCommandStationStaysWithoutLoco)
{
    open(1, "V 100");
    const Throttle &t = throttles().record(1);
    EXPECT_FALSE(t.used);
    // The format stays noted, 3 for DCC with 28 steps, although no slot was obtained and no log-on
    // is queued.
    EXPECT_EQ(t.slotLoco, 3);
    EXPECT_EQ(t.slot, automation::kNoSlot);
    EXPECT_TRUE(slotCommands().empty());
}

// ---------------------------------------------------------------- SX1 keys

// The SX1 throttle shows every byte the desk writes for its loco: its own keys and the
// timetable's commands, although the evaluation skips a byte the image already holds.
TEST_F(ThrottlesTest, Sx1ThrottleFollowsTheDesksOwnWrites)
{
    open(1, "BR 218");
    key(1, 56, 31);
    clock.advance(1000);   // past the speed key's hold-off
    key(1, 55);            // stop
    EXPECT_EQ(image(37), 0);
    EXPECT_EQ(sink.last[1].shownStep, 0);
    key(1, 52);            // light
    EXPECT_TRUE(sink.last[1].light);
    key(1, 53);            // horn
    EXPECT_TRUE(sink.last[1].horn);
    // The byte is 0x25: bit 5 for the direction and step 5 in the low five bits. Light (0x40) and
    // horn (0x80) are absent, so this write also turns off what the keys switched on.
    core->deskLocos().writeTimetableByte(37, 0x20 | 5, 1, 3);
    EXPECT_FALSE(sink.last[1].light);
    EXPECT_FALSE(sink.last[1].horn);
    EXPECT_TRUE(sink.last[1].direction);
    EXPECT_EQ(sink.last[1].shownStep, 5);
}

TEST_F(ThrottlesTest, Sx1KeysWriteTheLocoByteAndTheFunctionByte)
{
    // Each key changes only its own part of the byte: step 10 gives 0x0A, direction adds 0x20,
    // light 0x40 and horn 0x80, which makes 0xEA. Stop clears the five step bits and leaves 0xE0.
    open(1, "BR 218");
    key(1, 56, 10);
    EXPECT_EQ(image(37), 10);
    key(1, 50);
    EXPECT_EQ(image(37), 0x2A);
    key(1, 51);
    EXPECT_EQ(image(37), 0x6A);
    key(1, 53);
    EXPECT_EQ(image(37), 0xEA);
    key(1, 55);
    EXPECT_EQ(image(37), 0xE0);
    // F3 is bit 2 of the function byte at 38, hence 0x04; the loco byte is not touched.
    key(1, 18, 1);   // F3 on
    EXPECT_EQ(image(38), 0x04);
    key(1, 18, 0);
    EXPECT_EQ(image(38), 0x00);
    const auto writes = core->link().writeQueue().snapshot();
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes.back().address, 38);
    // The loco byte's own writes replace each other while they wait.
    int loco = 0;
    for (const auto &w : writes)
        loco += w.address == 37 ? 1 : 0;
    // Five keys wrote address 37, yet a single entry waits: a newer byte replaces the older one
    // instead of queuing behind it.
    EXPECT_EQ(loco, 1);
}

TEST_F(ThrottlesTest, Sx1SpeedKeyHoldsTheDisplayOffTheBusForAWhile)
{
    open(1, "BR 218");
    key(1, 56, 12);
    // An exact comparison works because the fake clock moves only when a test advances it.
    EXPECT_EQ(throttles().record(1).displayHoldOff, clock.nowMs() + 250);   // no command station
    EXPECT_EQ(throttles().record(1).shownStep, 12);
}

TEST_F(ThrottlesTest, DecouplingStartsOnlyAtAStandstill)
{
    open(1, "E 94");
    key(1, 56, 3);
    // The loco still runs at step 3, so the key is dropped and not kept for later: it takes a
    // second press after the stop to start a run.
    key(1, 138);
    EXPECT_TRUE(core->deskLocos().ramps().decouplingRuns().empty());
    key(1, 55);
    key(1, 138);
    EXPECT_EQ(core->deskLocos().ramps().decouplingRuns().size(), 1u);
}

// ---------------------------------------------------------------- slot keys

// A throttle that gives up a slot on which a sequence still drives the loco leaves the slot
// to the sequence; a slot nobody else uses is released, with nothing of it still waiting.
TEST_F(ThrottlesTest, SlotGivenUpStaysWithTheSequenceThatDrivesItsLoco)
{
    slotLoco(1, 4, 20);
    buslink::OrbaSlot &slot = core->link().orbaSlot(20);
    slot.inUse = 1;
    slot.locoAddress = 3 * 4;
    // This makes sequence 1 a second user of slot 20, the reason why nothing may be released
    // below.
    core->timetable().runner().model().sequences[1].slot = 20;
    assign(1, "");   // the throttle's field emptied
    EXPECT_TRUE(slotCommands().empty());
    EXPECT_EQ(slot.inUse, 1);
    EXPECT_EQ(slot.locoAddress, 12);
    EXPECT_EQ(slot.owner, 255);

    core->timetable().runner().model().sequences[1].slot = automation::kNoSlot;
    slotLoco(2, 4, 21);
    // Leaves a speed waiting for the slot, so the release has something to clear away.
    key(2, 56, 10);
    ASSERT_EQ(codesAndValues(), (std::vector<std::pair<int, int>>{{3, 11}}));
    assign(2, "");
    // The waiting speed {3, 11} is gone and only the release remains. Sent after the release, it
    // would address a slot that no longer belongs to the loco.
    EXPECT_EQ(codesAndValues(), (std::vector<std::pair<int, int>>{{2, 0}}));
    EXPECT_EQ(core->link().orbaSlot(21).inUse, 0);
}

TEST_F(ThrottlesTest, DccSpeedIsRaisedByOneAndAnEmergencyStopEndsInSpeedZero)
{
    slotLoco(1, 4, 20);
    key(1, 56, 10);
    // Value 1 means emergency stop in DCC, so step 10 goes out as 11 and real steps never collide
    // with it.
    EXPECT_EQ(codesAndValues(), (std::vector<std::pair<int, int>>{{3, 11}}));
    EXPECT_EQ(slotCommands().front().slot, 20);

    key(1, 55);
    EXPECT_EQ(codesAndValues().back(), std::make_pair(3, 1));
    // The queue length is the yardstick: as long as it stays the same, neither the ignored key nor
    // an early service call has sent anything.
    const size_t queued = slotCommands().size();
    key(1, 56, 12);   // ignored until the stop time
    EXPECT_EQ(slotCommands().size(), queued);
    // One millisecond short of the 3000 ms stop time; the next advance hits it exactly, and that
    // already counts as over. The clock alone sends nothing, serveSlotStops() has to be called.
    clock.advance(2999);
    throttles().serveSlotStops();
    EXPECT_EQ(slotCommands().size(), queued);
    clock.advance(1);
    throttles().serveSlotStops();
    EXPECT_EQ(codesAndValues().back(), std::make_pair(3, 0));
    EXPECT_FALSE(throttles().slotStopsPending());
}

TEST_F(ThrottlesTest, TwoQuickSpeedKeysLeaveOneQueuedSpeed)
{
    slotLoco(1, 1, 5);
    // The second speed overwrites the first while that is still waiting, so the station gets only
    // the latest wish.
    key(1, 56, 40);
    key(1, 56, 60);
    EXPECT_EQ(codesAndValues(), (std::vector<std::pair<int, int>>{{3, 60}}));   // SX2: no extra step
}

TEST_F(ThrottlesTest, FourteenStepLocoSendsItsLightGroupFirst)
{
    Throttle &t = slotLoco(1, 2, 3);
    // Bit 0 is already set in the light group and has to survive the light key, which adds bit 1:
    // 1 + 2 = 3.
    t.lightGroup = 1;
    key(1, 56, 5);
    EXPECT_EQ(codesAndValues(), (std::vector<std::pair<int, int>>{{5, 1}, {3, 6}}));
    key(1, 51);
    EXPECT_EQ(codesAndValues().back(), std::make_pair(5, 3));   // light on, bit 0 kept
}

TEST_F(ThrottlesTest, SlotDirectionLightAndFunctionKeys)
{
    slotLoco(1, 3, 7);
    key(1, 50);
    key(1, 51);
    key(1, 53);
    key(1, 26, 1);   // F11 on
    // One command per key, in the order pressed. Light is bit 1 of its group, and F11 is bit 2 of
    // the group sent with code 7.
    EXPECT_EQ(codesAndValues(), (std::vector<std::pair<int, int>>{{4, 128}, {5, 2}, {6, 1}, {7, 4}}));
    EXPECT_TRUE(throttles().record(1).direction);
}

// The station's slot speed shows in km/h from the loco's speed table: a step a throttle step
// sends takes its value, a step in between the value in proportion; the slot number ends the
// title once.
TEST_F(ThrottlesTest, SlotSpeedInKmhAndTheSlotInTheTitle)
{
    Throttle &t = slotLoco(1, 1, 7);
    // The speed table is looked up by loco name, so the helper's "V 100" has to be replaced by the
    // loco whose table is filled below.
    t.locoName = "ICE 3";
    automation::LocoEntry *ice = core->locos().find("ICE 3");
    ASSERT_NE(ice, nullptr);
    ASSERT_EQ(ice->decoderFormat, 1);
    // A reference into the loco list: the loop changes the table the desk itself reads.
    auto &k = ice->speedTable;
    for (int j = 0; j < 32; ++j)
        k[size_t(j)] = 4.0 * j;   // SX2: throttle step 2 sends 5, step 3 sends 9
    struct Case {
        int value;
        const char *kmh;
    };
    // Value 7 lies halfway between 5 (8 km/h) and 9 (12 km/h), which gives 10.0; value 6 is a
    // quarter of the way and gives 9.0.
    const Case cases[] = {{5, "8.0"}, {7, "10.0"}, {6, "9.0"}, {9, "12.0"}, {0, "0.0"}, {127, "124.0"}, {126, "123.0"}};
    for (const Case &c : cases) {
        throttles().showSlotValue(1, 7, 1, c.value, false);
        EXPECT_EQ(sink.last[1].kmh, c.kmh) << c.value;
    }
    // A copy, since t refers to the live record whose title is about to change.
    const std::string title = t.title;
    throttles().showSlotValue(1, 7, 6, 0, false);
    // The repeated answer must not append the slot a second time.
    throttles().showSlotValue(1, 7, 6, 0, false);
    EXPECT_EQ(throttles().record(1).title, title + "  (7)");
    EXPECT_EQ(sink.last[1].title, title + "  (7)");
}

TEST_F(ThrottlesTest, KeysOfAThrottleWithoutLocoDoNothing)
{
    open(1);
    key(1, 56, 10);
    key(1, 50);
    EXPECT_TRUE(slotCommands().empty());
    // Both ways out are checked, the slot commands above and the SX bytes here.
    EXPECT_TRUE(core->link().writeQueue().empty());
}

// ---------------------------------------------------------------- ramps

TEST_F(ThrottlesTest, DirectionWhileMovingBrakesReversesAndStartsAgain)
{
    open(1, "BR 218");
    throttles().record(1).delay = 2;
    key(1, 56, 4);
    ASSERT_EQ(image(37), 4);
    // The loco runs at step 4, so the direction cannot simply flip. Phase 1 is the braking, and
    // the speed field stays locked until the whole reversal is over.
    core->execute(WorkerCommand{cmd::ThrottleDirection, 1});
    EXPECT_EQ(throttles().record(1).reversalPhase, 1);
    EXPECT_FALSE(throttles().record(1).comboEnabled);
    auto &ramps = core->deskLocos().ramps();
    std::vector<int> bytes;
    // Each pass is 50 ms of fake time. Only changes of the byte are kept, and the limit of 200
    // passes stops the loop if the target is never reached.
    for (int i = 0; i < 200 && (bytes.empty() || bytes.back() != 0x24); ++i) {
        ramps.RunSpeedRamps();
        if (bytes.empty() || bytes.back() != image(37))
            bytes.push_back(image(37));
        clock.advance(50);
    }
    // Braking keeps the old direction down to 0. Bit 5 then flips at a standstill, 0x20, and the
    // ramp climbs back to the former step: 0x20 + 4 = 0x24.
    EXPECT_EQ(bytes, (std::vector<int>{3, 2, 1, 0, 0x20, 0x21, 0x22, 0x23, 0x24}));
    // Reaching the speed is not yet the end of the reversal; further passes let the ramp finish
    // and unlock the speed field.
    for (int i = 0; i < 10; ++i) {
        ramps.RunSpeedRamps();
        clock.advance(200);
    }
    EXPECT_EQ(throttles().record(1).reversalPhase, 0);
    EXPECT_TRUE(throttles().record(1).comboEnabled);
}

TEST_F(ThrottlesTest, StopEndsTheThrottlesRampAtZero)
{
    open(1, "BR 218");
    core->execute(WorkerCommand{cmd::ThrottleSpeedTarget, 1, 8});
    ASSERT_NE(core->deskLocos().ramps().ramp(throttles().record(1).rampId), nullptr);
    core->execute(WorkerCommand{cmd::StopThrottleRamp, 1});
    // The ramp is not deleted by the stop: it stays in place and now runs down to 0.
    EXPECT_EQ(core->deskLocos().ramps().ramp(throttles().record(1).rampId)->target, 0);
    // A timetable that takes the loco over leaves the throttle without its ramp.
    core->deskLocos().ramps().SetLocoSpeedTarget(37, 5, 3, automation::kNoSlot, 0);
    // The ramp is claimed by loco address, 37, so the throttle has to drop its id and unlock its
    // speed field.
    EXPECT_EQ(throttles().record(1).rampId, 0);
    EXPECT_TRUE(throttles().record(1).comboEnabled);
}

TEST_F(ThrottlesTest, RunTimesOfTheLoco)
{
    open(1, "BR 218");
    // Counted in seconds: 3725 is 62 * 60 + 5, and in hours 1:02:05.
    core->locos().find("BR 218")->runTime1 = 3725;
    core->execute(WorkerCommand{cmd::ThrottleRunTimes, 1});
    EXPECT_EQ(sink.runTimes.first, "Laufzeit seit Wartung:\t00062 Min, 05 Sek    0001:02:05 Std");
    EXPECT_EQ(sink.runTimes.second, "Laufzeit dieser Fahrt:\tLok steht");
    core->locos().find("BR 218")->runningSince = clock.nowMs();
    // The current run is counted in milliseconds from runningSince: 61000 ms make 1 minute and 1
    // second. Before that was set, the line said that the loco stands.
    clock.advance(61000);
    core->execute(WorkerCommand{cmd::ThrottleRunTimes, 1});
    EXPECT_EQ(sink.runTimes.second, "Laufzeit dieser Fahrt:\t00001 Min, 01 Sek    0000:01:01 Std");
}

// The run times speak the desk's language: the units with the numbers too.
TEST_F(ThrottlesTest, RunTimesInTheDesksLanguage)
{
    struct Case {
        int language;
        const char *total;
    };
    const Case cases[] = {
        {1, "Laufzeit seit Wartung:\t00062 Min, 05 Sek    0001:02:05 Std"},
        {2, "Run time since maintenance:\t00062 min, 05 s    0001:02:05 h"},
        {4, "Temps de marche depuis l'entretien :\t00062 min, 05 s    0001:02:05 h"},
    };
    // Opened once, before any change of language: the texts are made anew for each command and not
    // kept from the opening.
    open(1, "BR 218");
    core->locos().find("BR 218")->runTime1 = 3725;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        ASSERT_TRUE(core->texts().setCurrentLanguage(c.language));
        ASSERT_TRUE(core->texts().LoadLanguageFile().loaded);
        core->execute(WorkerCommand{cmd::ThrottleRunTimes, 1});
        EXPECT_EQ(sink.runTimes.first, c.total);
    }
}

// ---------------------------------------------------------------- tables

TEST(ThrottleGauge, NeedleEndsOnTheHalfEllipse)
{
    using throttle::Point;
    // Steps 0 and 31 end at the same height, y = 74, and step 15 is near the top, 49 higher. At
    // 5.79 degrees a step, 31 steps turn the needle by about 179.5 degrees.
    EXPECT_EQ(throttle::needleEnd(0, 5.79, 49), (Point{28, 74}));
    EXPECT_EQ(throttle::needleEnd(15, 5.79, 49), (Point{93, 25}));
    EXPECT_EQ(throttle::needleEnd(31, 5.79, 49), (Point{166, 74}));
}

TEST(ThrottleGauge, ClickOnMarkGivesTheStepOfTheFormat)
{
    const throttle::Point mark31 = throttle::scaleMarks()[31];
    const int mark = throttle::markAt(mark31.x + 4, mark31.y - 3);
    ASSERT_EQ(mark, 31);
    // Four pixels beside the mark still hit it, five miss, and a miss gives -1.
    EXPECT_EQ(throttle::markAt(mark31.x + 5, mark31.y), -1);
    const std::pair<int, int> formats[] = {{0, 31}, {1, 124}, {2, 14}, {3, 28}, {5, 28}, {6, 124}, {9, 14}, {10, 124}};
    // The last mark stands for the format's highest step, whatever that is: 31 for SX1, 124 for
    // SX2, 14 or 28 for the DCC formats.
    for (auto [format, step] : formats)
        EXPECT_EQ(throttle::stepOfMark(mark, format), step) << format;
    EXPECT_EQ(throttle::stepOfMark(9, 2), 4);
    EXPECT_EQ(throttle::baseImageOf(0), 179);
    EXPECT_EQ(throttle::baseImageOf(9), 180);
    EXPECT_EQ(throttle::baseImageOf(5), 181);
    EXPECT_EQ(throttle::baseImageOf(10), 182);
}

TEST(ThrottleGauge, TitleAddressDigitsFollowTheFormatsHighestAddress)
{
    // Address 3 is padded to the width its format needs, so the same number reads "03" in one
    // format and "003" in another.
    EXPECT_EQ(throttle::titleAddress(3, 0), "03");
    EXPECT_EQ(throttle::titleAddress(3, 2), "003");
    EXPECT_EQ(throttle::titleAddress(7, 8), "007");
    EXPECT_EQ(throttle::titleAddress(100, 5), "0100");
    EXPECT_EQ(throttle::titleAddress(4711, 1), "4711");
}

TEST(ThrottleGauge, MaxStepIsTheLastStepWithinTheTopSpeed)
{
    std::array<double, 32> speeds{};
    for (int i = 1; i <= 31; ++i)
        speeds[size_t(i)] = 3.0 * i;
    // A step that exactly meets the limit counts: 3.0 * 30 = 90. With 200 the end of the table is
    // the limit.
    EXPECT_EQ(throttle::maxStepOf(speeds, 90), 30);
    EXPECT_EQ(throttle::maxStepOf(speeds, 200), 31);
    EXPECT_EQ(throttle::maxStepOf(speeds, 0), 0);
    // One gap in the middle makes the whole table unusable: the result is 0, although later steps
    // would still fit under 90.
    speeds[4] = 0.0;
    EXPECT_EQ(throttle::maxStepOf(speeds, 90), 0);
}

TEST(ThrottleGauge, ArrangingPlacesTheThrottlesSideBySide)
{
    auto places = throttle::arrangedPositions(800, 600, 0);
    EXPECT_EQ(places[1], (throttle::Point{0, 0}));
    EXPECT_EQ(places[2], (throttle::Point{205, 0}));
    // Two throttles at a spacing of 205 need 410, more than the width of 400, so the second moves
    // below the first.
    places = throttle::arrangedPositions(400, 600, 0);
    EXPECT_EQ(places[2], (throttle::Point{0, 144}));
    // With a height of 200 there is no room below either; the second stays at the top, moved right
    // by the offset of 30.
    places = throttle::arrangedPositions(400, 200, 30);
    EXPECT_EQ(places[2], (throttle::Point{30, 0}));
}

TEST(ThrottleGauge, WindowHeightFollowsTheShownParts)
{
    EXPECT_EQ(throttle::layoutOf(false, false, 0, 0).height, 118);
    // The first switch alone adds 34 to the bare height of 118.
    EXPECT_EQ(throttle::layoutOf(true, false, 0, 0).height, 152);
    const throttle::Layout wide = throttle::layoutOf(true, true, 1, 0);
    EXPECT_TRUE(wide.wideKeys);
    EXPECT_EQ(wide.speedometerTop, 166);
    EXPECT_EQ(wide.height, 264);
    const throttle::Layout picture = throttle::layoutOf(false, false, 0, 200);
    EXPECT_EQ(picture.pictureTop, 115);
    // Written as a sum to show its parts, 269 in all. The picture adds 160, less than the 200
    // passed in.
    EXPECT_EQ(picture.height, 106 + 12 - 9 + 160);
}
