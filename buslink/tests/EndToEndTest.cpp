// The bus link against the simulator's command station and PC interfaces over a real
// pseudo-terminal, in real time.

#include "FakePort.h"
#include "PtySimulator.h"

#include "platform/PtyPair.h"
#include "platform/SerialPort.h"
#include "simulator/Simulator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <poll.h>
#include <thread>
#include <unistd.h>

using namespace buslink;
using namespace buslink::test;
using simulator::test::PtySimulator;

namespace {

constexpr int kLimitMs = 5000;   // generous: sanitizer builds are slow

struct OneThrottle final : LocoSlotHost {
    int slot = 255;
    bool throttleWindowExists(int t) const override { return t == 1; }
    void assignThrottleSlot(int, int s, const std::string &) override { slot = s; }
};

// A link on real serial ports whose COM 1 is the simulator's terminal.
struct PtyRig {
    platform::SystemClock clock;
    PtySimulator sim;
    RecordingReporter reporter;
    RecordingEvaluator evaluator;
    BusLink link;

    PtyRig(int kind, int frameSize = 418)
        : sim(kind, frameSize),
          link(clock, [] { return std::make_unique<platform::PosixSerialPort>(); },
               [this](int n) { return n == 1 ? sim.device() : std::string("/nonexistent/com") + std::to_string(n); })
    {
        reporter.trace = false;
        link.setReporter(&reporter);
        link.setEvaluator(&evaluator);
        link.LoadInterfaceTypes();
    }
    void mapLine(int line, int row, int sxBus = 0)
    {
        link.busLine(line) = BusLineEntry{1, 1, int8_t(sxBus)};
        link.comPortInfo(1).row = int8_t(row);
        link.comPortInfo(1).baudChoice = 0;
        link.comPortInfo(1).used = 1;
    }
    // Runs the worker's two link steps until done() holds or the limit passes, waiting between
    // cycles on the ports' descriptors as the desk's worker does.
    bool runUntil(const std::function<bool()> &done)
    {
        int64_t end = clock.nowMs() + kLimitMs;
        while (clock.nowMs() < end) {
            link.SendQueuedBusWrite();
            link.PollSerialPorts();
            if (done())
                return true;
            std::vector<pollfd> fds;
            for (int fd : link.portDescriptors())
                fds.push_back(pollfd{fd, POLLIN, 0});
            if (fds.empty())
                clock.sleepMs(2);
            else
                ::poll(fds.data(), fds.size(), 2);
        }
        return false;
    }
};

} // namespace

TEST(EndToEnd, CommandStationOverAPseudoTerminal)
{
    PtyRig rig(5);
    ASSERT_TRUE(rig.sim.ok());
    rig.mapLine(0, kRowStation);
    rig.mapLine(1, kRowStation);
    rig.link.OpenAllSerialPorts();
    EXPECT_EQ(rig.link.frameSize(), 418);
    EXPECT_EQ(rig.link.firmwareVersion(), "2.10");
    EXPECT_EQ(rig.link.portDescriptors().size(), 1u);
    ASSERT_TRUE(rig.runUntil([&] { return rig.link.portState(1).state == PortAnswering; }));
    EXPECT_EQ(rig.link.systemFormat(), 11);

    // A write reaches the station's bus 0.
    BusLinkTestAccess::queueWrite(rig.link, BusWrite{0, 20, 0x5A, 6});
    EXPECT_TRUE(rig.runUntil([&] { return rig.sim.with([](auto &s) { return s.layout().value(0, 20); }) == 0x5A; }));
    // A change on the station's bus 1 reaches bus line 1 and its evaluation.
    rig.sim.with([](auto &s) { return s.control("write 1 33 66"); });
    EXPECT_TRUE(rig.runUntil([&] { return rig.link.image().get(1, 33) == 66; }));
    EXPECT_NE(std::find(rig.evaluator.changes.begin(), rig.evaluator.changes.end(), Change{1, 33, 0, 66}),
              rig.evaluator.changes.end());
    // Power switched at the station is seen, and the switch asks for the opposite.
    rig.sim.with([](auto &s) { return s.control("power on"); });
    EXPECT_TRUE(rig.runUntil([&] { return rig.link.stationPowerFlag(); }));
    rig.link.SwitchStationPower(true);
    EXPECT_TRUE(rig.runUntil([&] { return !rig.sim.with([](auto &s) { return s.layout().power(); }); }));

    // A loco logged on for throttle 1 gets its slot.
    OneThrottle throttle;
    rig.link.setSlotHost(&throttle);
    ASSERT_EQ(rig.link.RegisterOrbaLoco(1234, 1, 1, "BR 218", 0), 32);
    EXPECT_TRUE(rig.runUntil([&] { return throttle.slot != 255; }));
    EXPECT_EQ(rig.link.orbaSlot(throttle.slot).inUse, 1);
    EXPECT_TRUE(rig.runUntil([&] { return rig.link.currentSlotTable(0)[size_t(slotByte(0, throttle.slot))] == 4; }));

    // The register handshake runs through to its end: every register written back to 0.
    EXPECT_EQ(rig.link.RunStationRegisterHandshake(), BusLink::HandshakeResult::Done);
    EXPECT_TRUE(rig.link.writeQueue().empty());
    rig.sim.with([](auto &s) {
        EXPECT_EQ(s.layout().value(0, 104), 0);
        EXPECT_EQ(s.layout().value(0, 105), 0);
        EXPECT_EQ(s.layout().value(0, 106), 0);
        return 0;
    });
}

TEST(EndToEnd, PcInterfacesOverAPseudoTerminal)
{
    struct Case {
        int row;
        int kind;
    };
    for (const Case c : {Case{kRowStandard, 1}, Case{kRowTesmar3, 4}, Case{kRowMc2004, 2}, Case{kRowSlx852, 3}}) {
        SCOPED_TRACE(c.kind);
        PtyRig rig(c.kind);
        ASSERT_TRUE(rig.sim.ok());
        rig.mapLine(0, c.row);
        rig.link.OpenAllSerialPorts();
        ASSERT_NE(rig.link.portState(1).handle, 0);

        BusLinkTestAccess::queueWrite(rig.link, BusWrite{0, 20, 0x5A, 6});
        EXPECT_TRUE(
            rig.runUntil([&] { return rig.sim.with([](auto &s) { return s.layout().value(0, 20); }) == 0x5A; }));
        rig.sim.with([](auto &s) { return s.control("write 0 50 66"); });
        EXPECT_TRUE(rig.runUntil([&] { return rig.link.image().get(0, 50) == 66; }));
        EXPECT_EQ(rig.link.portState(1).state, PortAnswering);
        rig.sim.with([](auto &s) { return s.control("power on"); });
        EXPECT_TRUE(rig.runUntil([&] { return rig.reporter.powerButton; }));
    }
}

TEST(EndToEnd, ClosedTerminalIsAFailedPortAndNothingElseStops)
{
    // An MC2004 is never written to by itself, so only the hang-up tells that it is gone.
    PtyRig rig(2);
    ASSERT_TRUE(rig.sim.ok());
    rig.mapLine(0, kRowMc2004);
    rig.link.OpenAllSerialPorts();
    ASSERT_TRUE(rig.runUntil([&] { return rig.link.portState(1).state == PortAnswering; }));
    rig.sim.stop();
    EXPECT_TRUE(rig.runUntil([&] { return rig.link.portState(1).state == PortOpenFailed; }));
    EXPECT_TRUE(rig.link.portDescriptors().empty());
    // Writes still leave the queue; the retries of the gone device do not block.
    BusLinkTestAccess::queueWrite(rig.link, BusWrite{0, 20, 1, 6});
    int64_t start = rig.clock.nowMs();
    EXPECT_TRUE(rig.runUntil([&] { return rig.link.writeQueue().empty(); }));
    EXPECT_LT(rig.clock.nowMs() - start, 100);
}
