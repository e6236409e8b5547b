// Every path of the desk that writes a whole bus byte (the timetable's byte command, the SX monitor's bit boxes, the bus monitor, a pattern button, the replay of the
// saved bus bytes) is asked of the interlocking for the turnouts and signals on the byte, as
// the same requester would be for the object itself (a network client's write: in the network
// tests). The test runs the worker's side on the desk's core, without a worker thread.
#include "buslinktest/LinkAccess.h"
#include "kvtest/HeldFields.h"
#include "buslink/ButtonSwitching.h"
#include "buslink/InterlockingGate.h"
#include "opsdesk/DeskCore.h"
#include "opsdesk/DeskMonitors.h"
#include "opsdesk/DeskObjects.h"
#include "opsdesk/WorkerCommand.h"
#include "kvtest/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace raw_byte_writes_test {

using namespace opsdesk;

namespace {

struct RecordingDisplay : LogDisplay {
    std::vector<std::string> lines;
    void showLogLine(const std::string &line, bool) override { lines.push_back(line); }
};

// Byte 1:30: bit 1 turnout 3, held by set route 5; bit 2 turnout 4 in occupied block 7; bit 3
// signal 2, which guards occupied block 6; bit 8 no object.
constexpr int kLine = 1, kAddress = 30;
constexpr int kRouteTurnout = 0x01, kOccupiedTurnout = 0x02, kSignal = 0x04, kNoObject = 0x80;

class RawByteWritesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = kvtest::makeTempFolder("kv_rawbytes");
        core = std::make_unique<DeskCore>(clock, folder.string());
        core->log().setDisplay(&display);
        diagram::Layout &layout = core->layout();
        buslink::AddressIndex &index = core->addressIndex();
        for (const auto &[n, bit, block] : {std::tuple{3, 1, 5}, std::tuple{4, 2, 7}}) {
            diagram::Turnout &t = layout.turnouts[size_t(n)];
            t.busLine = kLine;
            t.address = kAddress;
            t.bit = int8_t(bit);
            t.block = int16_t(block);
            index.AddElementAssignment(buslink::KindTurnout, n, kLine, kAddress, bit - 1);
        }
        kvtest::held(layout.turnouts[3].requestLoco) = "V200";
        layout.checkEntries.push_back({5, diagram::KindTurnout, 3});
        layout.routes[5].firstCheckEntry = int32_t(layout.checkEntries.size());
        kvtest::held(layout.routes[5].state) = 5;
        kvtest::held(layout.routes[5].requester) = "V200";
        kvtest::held(layout.routes[5].holdsObjects) = 1;
        diagram::Signal &s = layout.signals[2];
        s.type = 1;
        s.busLine = kLine;
        s.address = kAddress;
        s.bit = 3;
        s.block = 6;
        index.AddElementAssignment(buslink::KindSignal, 2, kLine, kAddress, 2);
        kvtest::held(layout.blocks[6].state) = 1;
        kvtest::held(layout.blocks[7].state) = 1;
    }
    void TearDown() override
    {
        core.reset();
        kvtest::removeTempFolder(folder);
    }

    // The bus holds `before` and nothing waits for the byte.
    void busHolds(int before)
    {
        core->link().dropWritesTo(kLine, kAddress);
        buslink::BusLinkTestAccess::image(core->link()).set(kLine, kAddress, before);
    }
    std::string loggedSince(size_t from) const
    {
        std::string out;
        for (size_t i = from; i < display.lines.size(); ++i)
            out += display.lines[i] + "\n";
        return out;
    }

    platform::FakeClock clock;
    RecordingDisplay display;
    std::filesystem::path folder;
    std::unique_ptr<DeskCore> core;
};

// A path writes the byte `value` over 0, Shift held where the path has it.
using WritePath = std::function<void(DeskCore &, int value, bool shift)>;

struct PathCase {
    const char *name;
    WritePath write;
    bool hasShift;
};

void timetableByte(DeskCore &core, int value, bool)
{
    automation::TimetableAction action;
    action.commandId = 4;
    action.p1Value = std::to_string(kAddress);
    action.p2Value = std::to_string(kLine);
    action.p3Value = std::to_string(value);
    bool advance = true;
    automation::TimetableLocoCommands::Step step{action, 1, 3, advance};
    core.deskObjects().commands().ExecuteObjectCommand(step);
}

void sxMonitorBits(DeskCore &core, int value, bool shift)
{
    // Row 1 watches the byte; each bit of the value is a tick in its box (gadget 438 + bit).
    core.monitors().execute(WorkerCommand{DeskMonitors::kSwitchSxRow, 1, 1, 0, 0, 0, 0, "1", "30"});
    for (int bit = 0; bit < 8; ++bit)
        if ((value >> bit) & 1) {
            WorkerCommand c{DeskMonitors::kWriteSxBit, 438 + bit, 1, 1};
            c.shift = shift;
            core.monitors().execute(c);
        }
}

void busMonitor(DeskCore &core, int value, bool shift)
{
    WorkerCommand c{DeskMonitors::kBusMonitorWrite, kLine, kAddress, value};
    c.shift = shift;
    core.monitors().execute(c);
}

void patternButton(DeskCore &core, int value, bool)
{
    diagram::PushButton &b = core.layout().buttons[9];
    b.busLine = kLine;
    b.address = kAddress;
    b.bit = 0;
    b.onPattern.clear();
    for (int bit = 7; bit >= 0; --bit)
        b.onPattern += (value >> bit) & 1 ? '1' : 'X';
    b.state = 0;
    core.outputs().buttons.SwitchButtonOutput(9, buslink::ButtonOn, buslink::OriginClick, 0);
}

void replay(DeskCore &core, int value, bool)
{
    // The byte saved at the end, read back at the next start over a bus that holds 0.
    core.diagramPath = (std::filesystem::path(core.dataFolder()) / "Anlage.bws").string();
    core.link().busLine(kLine).enabled = 1;
    core.deskPrefs().end = {};
    core.deskPrefs().end.bus = 1;
    core.deskPrefs().autoload = {};
    core.deskPrefs().autoload.bus = 1;
    buslink::BusLinkTestAccess::image(core.link()).set(kLine, kAddress, value);
    ASSERT_TRUE(core.writeOperatingState().empty());
    buslink::BusLinkTestAccess::image(core.link()).set(kLine, kAddress, 0);
    core.readOperatingState();
}

void queuedWriteCommand(DeskCore &core, int value, bool)
{
    // The worker's command for a byte (the loco list's emergency stop sends its loco bytes so).
    core.execute(WorkerCommand{cmd::QueueBusWrite, kLine, kAddress, value});
}

const PathCase kPaths[] = {
    {"queued write command", queuedWriteCommand, false},
    {"timetable byte", timetableByte, false},
    {"SX monitor", sxMonitorBits, true},
    {"bus monitor", busMonitor, true},
    {"pattern button", patternButton, false},
    {"replay", replay, false},
};

} // namespace

// Every path: a turnout a set route holds is refused, Shift or not; a signal to proceed over
// its occupied block is refused; a turnout in an occupied block is refused, but thrown with
// Shift where the path carries it (as a click with Shift); a bit of no object is written. A
// refusal leaves the byte as it was and names the object in the operation log.
TEST_F(RawByteWritesTest, EveryRawWritePathAsksTheInterlockingForTheObjectsOnTheByte)
{
    struct Case {
        int value;
        bool shift;
        bool written;
        const char *refused; // the object the log names
    };
    const Case cases[] = {
        {kRouteTurnout, false, false, "003"},
        {kRouteTurnout, true, false, "003"},
        {kSignal, false, false, "002"},
        {kSignal, true, false, "002"},
        {kOccupiedTurnout, false, false, "004"},
        {kOccupiedTurnout, true, true, nullptr},
        {kNoObject, false, true, nullptr},
    };
    for (const PathCase &path : kPaths) {
        for (const Case &k : cases) {
            if (k.shift && !path.hasShift)
                continue;
            SCOPED_TRACE(std::string(path.name) + ", value " + std::to_string(k.value) + (k.shift ? " with Shift" : ""));
            busHolds(0);
            const size_t logged = display.lines.size();
            path.write(*core, k.value, k.shift);
            const std::string log = loggedSince(logged);
            if (k.written) {
                EXPECT_EQ(core->link().image().get(kLine, kAddress), k.value) << log;
                continue;
            }
            EXPECT_EQ(core->link().image().get(kLine, kAddress), 0);
            EXPECT_EQ(core->link().writeQueue().waitingValue(kLine, kAddress, -1), -1);
            EXPECT_NE(log.find(std::string(" ") + k.refused + " "), std::string::npos) << log;
        }
    }
}

} // namespace raw_byte_writes_test
