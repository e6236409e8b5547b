// The monitor windows' worker side on a desk core: the SX monitor's rows, the bus log and
// address monitor fed by the link's hooks, and the object protocol behind the hooks of the
// evaluation and the timetable.
#include "buslinktest/LinkAccess.h"
#include "opsdesk/DeskCore.h"
#include "kvtest/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <unistd.h>

namespace opsdesk {
namespace {

namespace fs = std::filesystem;

// Keeps what the monitors report in the order it arrives, so the tests can check values as well as
// the number of calls. The bytes of a bus monitor line and the object protocol's change notice are
// not kept.
struct RecordingSink final : MonitorSink {
    int busLogAnnounced = 0;
    std::vector<std::string> addressRows;
    std::vector<std::pair<int, bool>> bits, switches;
    std::vector<std::pair<int, int>> rowBytes;
    std::vector<ClockFace::Time> times;
    // Starts at -1, which is no bus line, so a line that was really sent can be told from none.
    int line = -1;
    std::string status;
    void busLogWaiting() override { ++busLogAnnounced; }
    void busMonitorLine(int l, const std::array<uint8_t, 112> &, const std::string &s) override
    {
        line = l;
        status = s;
    }
    void addressMonitorRow(const std::string &row) override { addressRows.push_back(row); }
    void sxMonitorBit(int gadget, bool set) override { bits.emplace_back(gadget, set); }
    void sxMonitorBits(int row, int value) override { rowBytes.emplace_back(row, value); }
    void sxMonitorSwitch(int row, bool on) override { switches.emplace_back(row, on); }
    void clockTime(const ClockFace::Time &t) override { times.push_back(t); }
    void objectProtocolChanged() override {}
};

class DeskMonitorsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = kvtest::makeTempFolder("kv_deskmon");
        core = std::make_unique<DeskCore>(clock, folder.string());
        core->monitors().setSink(&sink);
    }
    void TearDown() override
    {
        core.reset();
        kvtest::removeTempFolder(folder);
    }
    // Sends one command the way the desk's worker gets it. Note the order: a3 comes after the two
    // strings, so a caller that needs it without texts passes {} twice.
    void run(int code, int a1, int a2 = 0, const std::string &s1 = {}, const std::string &s2 = {}, int a3 = 0)
    {
        WorkerCommand c{code, a1, a2, a3};
        c.s1 = s1;
        c.s2 = s2;
        core->execute(c);
    }
    // Counts the SX monitor's entries over all eight bits of one address. Entries of other kinds
    // are skipped, so a fully bound row gives 8 whatever else is bound there, and an unbound one
    // gives 0.
    int rowEntries(int line, int address)
    {
        int n = 0;
        for (int bit = 0; bit < 8; ++bit)
            for (const auto &e : core->addressIndex().cell(line, address, bit))
                n += e.kind == DeskMonitors::kSxMonitorKind ? 1 : 0;
        return n;
    }

    platform::FakeClock clock;
    RecordingSink sink;
    fs::path folder;
    std::unique_ptr<DeskCore> core;
};

TEST_F(DeskMonitorsTest, SwitchingARowOnBindsItsEightBits)
{
    core->monitors().setSxMonitorOpen(true);
    // Put straight into the link's image, so the row has a known byte to show when it is switched
    // on, without any bus traffic.
    buslink::BusLinkTestAccess::image(core->link()).set(2, 40, 0x21);
    run(DeskMonitors::kSwitchSxRow, 1, 1, "2", "40");
    EXPECT_EQ(rowEntries(2, 40), 8);
    EXPECT_EQ(core->deskPrefs().monitorRow[1].on, 1);
    EXPECT_EQ(core->deskPrefs().monitorRow[1].busLine, 2);
    ASSERT_EQ(sink.rowBytes.size(), 1u);
    EXPECT_EQ(sink.rowBytes[0], std::make_pair(1, 0x21));
    // A changed byte reaches the row's boxes through the evaluation.
    core->evaluator().writeAndEvaluate(buslink::BusWrite{2, 40, 0x23, 0});
    // From 0x21 (0010 0001) to 0x23 (0010 0011) only bit 1 changes, and row 1 shows it in box 438
    // + 1. Searching the list instead of comparing it whole leaves room for reports about the
    // other bits.
    EXPECT_NE(std::find(sink.bits.begin(), sink.bits.end(), std::make_pair(438 + 1, true)), sink.bits.end());
    // Switched off, the entries go.
    run(DeskMonitors::kSwitchSxRow, 1, 0, "2", "40");
    EXPECT_EQ(rowEntries(2, 40), 0);
    EXPECT_EQ(core->deskPrefs().monitorRow[1].on, 0);
}

TEST_F(DeskMonitorsTest, RowsOutsideTheBusAreNotSwitchedOn)
{
    // In turn: a line that is too high, the first address past the 112 bytes of a line (0 to 111),
    // an empty line, an address that is no number, and a negative line.
    for (auto [line, address] : {std::pair{"9", "4"}, {"1", "112"}, {"", "4"}, {"1", "x"}, {"-1", "3"}}) {
        // Emptied for each pair, so the size of 1 below counts this pair's answer alone.
        sink.switches.clear();
        run(DeskMonitors::kSwitchSxRow, 2, 1, line, address);
        EXPECT_EQ(core->deskPrefs().monitorRow[2].on, 0) << line << " " << address;
        ASSERT_EQ(sink.switches.size(), 1u);
        // A refused row is reported back as off, so its switch in the window doesn't stay on while
        // nothing is bound.
        EXPECT_EQ(sink.switches[0], std::make_pair(2, false));
    }
}

TEST_F(DeskMonitorsTest, EditingARowsAddressSwitchesItOff)
{
    run(DeskMonitors::kSwitchSxRow, 3, 1, "1", "10");
    ASSERT_EQ(rowEntries(1, 10), 8);
    run(DeskMonitors::kCheckSxRow, 3, 0, "1", "10");   // unchanged: stays on
    EXPECT_EQ(core->deskPrefs().monitorRow[3].on, 1);
    run(DeskMonitors::kCheckSxRow, 3, 0, "1", "11");
    // The command carries the new address 11, yet the entries have to vanish from 10, where the
    // row was bound.
    EXPECT_EQ(rowEntries(1, 10), 0);
    EXPECT_EQ(core->deskPrefs().monitorRow[3].on, 0);
    EXPECT_EQ(core->deskPrefs().monitorRow[3].address, 10);   // the stored address stays
    ASSERT_FALSE(sink.switches.empty());
    EXPECT_EQ(sink.switches.back(), std::make_pair(3, false));
}

TEST_F(DeskMonitorsTest, ABitBoxWritesOnlyForARealLineAndAddress)
{
    for (auto [line, address] : {std::pair{"0", "40"}, {"2", "0"}}) {
        run(DeskMonitors::kSwitchSxRow, 1, 1, line, address);
        run(DeskMonitors::kWriteSxBit, 438 + 2, 1, {}, {}, 1);
        EXPECT_TRUE(core->link().writeQueue().empty()) << line << " " << address;
    }
    run(DeskMonitors::kSwitchSxRow, 1, 1, "2", "40");
    // Bit 0 is already set, so the test can tell whether a box changes its own bit or overwrites
    // the whole byte.
    buslink::BusLinkTestAccess::image(core->link()).set(2, 40, 0x01);
    run(DeskMonitors::kWriteSxBit, 438 + 2, 1, {}, {}, 1);
    buslink::BusWrite w;
    // The queue's head is copied to w and the result tells whether there was one. Without it the
    // checks below would look at an empty write, hence the ASSERT.
    ASSERT_TRUE(core->link().writeQueue().front(w));
    EXPECT_EQ(w.line, 2);
    EXPECT_EQ(w.address, 40);
    // Box 438 + 2 stands for bit 2, worth 0x04, and the bit already set is kept: 0x01 | 0x04 =
    // 0x05.
    EXPECT_EQ(w.value, 0x05);
    // The image has the new byte at once, though the test never lets the link send the queued
    // write.
    EXPECT_EQ(core->link().image().get(2, 40), 0x05);
}

TEST_F(DeskMonitorsTest, TheLinksHooksFeedBusLogAndAddressMonitor)
{
    // The core is itself the link's reporter, so calling it through this interface takes the same
    // way as a report from the link.
    buslink::BusLinkReporter &reporter = *core;
    reporter.appendBusLogLine(1, 0, 5, 7, 0);
    std::vector<BusLogEntry> taken;
    core->monitors().busLog().take(taken);
    EXPECT_TRUE(taken.empty());   // the log is closed
    EXPECT_EQ(sink.busLogAnnounced, 0);
    core->monitors().busLog().setOpen(true);
    reporter.appendBusLogLine(1, 0, 5, 7, 1);
    reporter.appendBusLogLine(1, 0, 6, 8, 0);
    // Two lines arrived before anything was taken, but the sink is told only once that lines are
    // waiting.
    EXPECT_EQ(sink.busLogAnnounced, 1);
    core->monitors().busLog().take(taken);
    ASSERT_EQ(taken.size(), 2u);
    // The first line was appended with 1 as its last argument, which becomes the Written flag of
    // the entry.
    EXPECT_TRUE(taken[0].flags & BusLogEntry::Written);

    AddressMonitor &monitor = core->monitors().addressMonitor();
    ASSERT_TRUE(monitor.set(2, "33"));
    EXPECT_FALSE(reporter.addressMonitorWatches(3, 33));   // the window is closed
    monitor.setOpen(true);
    // The same question as before setOpen, so only the open window makes the difference. The
    // address chosen while it was closed is kept.
    EXPECT_TRUE(reporter.addressMonitorWatches(3, 33));
    buslink::BusWrite w{4, 33, 0x0F, 2, 1, 17};
    reporter.updateAddressMonitor(1, 0x0F, &w);
    // A report may come without a write, so the row has to be built from the value alone. The
    // value appears as eight binary digits: 0x0F as 00001111 and 0x10 as 00010000.
    reporter.updateAddressMonitor(0, 0x10, nullptr);
    ASSERT_EQ(sink.addressRows.size(), 2u);
    EXPECT_NE(sink.addressRows[0].find("00001111"), std::string::npos);
    EXPECT_NE(sink.addressRows[1].find("00010000"), std::string::npos);
}

TEST_F(DeskMonitorsTest, TheBusMonitorLineCommandSendsTheLine)
{
    run(DeskMonitors::kBusMonitorLine, 4);
    EXPECT_EQ(sink.line, 4);
    run(DeskMonitors::kBusMonitorLine, 9);
    EXPECT_EQ(sink.line, 4);
}

TEST_F(DeskMonitorsTest, TheClockGetsTheTimeOnlyWhenItsSecondChanges)
{
    core->monitors().clockStep();
    EXPECT_TRUE(sink.times.empty());   // the window is closed
    core->monitors().setClockOpen(true);
    core->monitors().clockStep();
    core->monitors().clockStep();
    EXPECT_GE(sink.times.size(), 1u);
    // Two steps within one second give one time, but the second may change between them and then
    // there are two. An exact count would make the test fail now and then.
    EXPECT_LE(sink.times.size(), 2u);
}

// The hooks of the evaluation and of the timetable's objects write while the protocol
// follows their object.
TEST_F(DeskMonitorsTest, ObjectHooksFollowTheChosenObject)
{
    ObjectProtocol &protocol = core->monitors().objectProtocol();
    // The last member tells whether a loco name is known; here only "V 100" is.
    ObjectProtocol::Limits limits{10, 10, 10, [](const std::string &n) { return n == "V 100"; }};
    EXPECT_FALSE(core->deskObjects().objectLogFollows("Weiche", 3));
    protocol.choose(ObjectProtocol::Turnout, "3", true, limits);
    EXPECT_TRUE(core->deskObjects().objectLogFollows("Weiche", 3));
    // The kind alone isn't enough: another turnout's number must not match.
    EXPECT_FALSE(core->deskObjects().objectLogFollows("Weiche", 4));
    core->deskObjects().logObjectEvent("Weiche 003 -> gerade");
    EXPECT_NE(protocol.rows()[0].find("Weiche 003 -> gerade"), std::string::npos);
    protocol.choose(ObjectProtocol::Loco, "V 100", true, limits);
    EXPECT_TRUE(core->deskLocos().objectLogFollowsLoco("V 100"));
    // The protocol follows one object at a time, so choosing the loco ends following turnout 3.
    EXPECT_FALSE(core->deskObjects().objectLogFollows("Weiche", 3));
}

// The desk's evaluation of a bus byte logs the followed object while the protocol is on, and
// nothing before it is switched on or after it stopped.
TEST_F(DeskMonitorsTest, TheEvaluationLogsTheFollowedObjectWhileTheProtocolIsOn)
{
    diagram::Led &led = core->layout().leds[1];
    led.busLine = 2;
    led.address = 41;
    led.bit = 1;
    // The index counts bits from 0 while the LED's own field counts from 1, so bit 1 of the LED is
    // entered as 0 here and is switched by the value 0x01.
    ASSERT_TRUE(core->addressIndex().AddElementAssignment(buslink::KindLed, 1, 2, 41, 0));
    ObjectProtocol &protocol = core->monitors().objectProtocol();
    auto ledRows = [&] {
        const std::vector<std::string> rows = protocol.rows();
        return std::count_if(rows.begin(), rows.end(),
                             [](const std::string &r) { return r.find("001  (2:041:1)") != std::string::npos; });
    };

    // The three writes alternate 0x01, 0x00, 0x01, so each one really changes the LED. A missing
    // row is then due to the protocol being off and not to an unchanged byte.
    ASSERT_TRUE(core->evaluator().writeAndEvaluate(buslink::BusWrite{2, 41, 0x01, 0}));
    EXPECT_EQ(ledRows(), 0);
    protocol.choose(ObjectProtocol::Led, "1", true, {});
    ASSERT_TRUE(core->evaluator().writeAndEvaluate(buslink::BusWrite{2, 41, 0x00, 0}));
    EXPECT_EQ(ledRows(), 1);
    protocol.stop();
    ASSERT_TRUE(core->evaluator().writeAndEvaluate(buslink::BusWrite{2, 41, 0x01, 0}));
    // Stopping keeps the row already written and adds none for the last change, so the count stays
    // at 1.
    EXPECT_EQ(ledRows(), 1);
}

} // namespace
} // namespace opsdesk
