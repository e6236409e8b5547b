// A loco byte of bus line 0 that also holds a turnout or signal is a raw write like any other:
// the throttles' keys and the timetable's loco commands are asked of the interlocking for the
// objects on the byte. The test runs the worker's side on the desk's core, without a worker
// thread, on the demo's loco database ("BR 218" drives SX1 address 37).
#include "buslinktest/LinkAccess.h"
#include "kvtest/HeldFields.h"
#include "opsdesk/DeskCore.h"
#include "opsdesk/DeskThrottles.h"

#include "kvtest/TempFolder.h"
#include "locobase/LocoDatabase.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace loco_byte_gate_test {

using namespace opsdesk;
namespace fs = std::filesystem;

namespace {

struct RecordingDisplay : LogDisplay {
    std::vector<std::string> lines;
    void showLogLine(const std::string &line, bool) override { lines.push_back(line); }
};

class NoPrompts final : public automation::LocoDatabasePrompts {
public:
    bool askYesNo(const std::string &, const std::string &) override { return false; }
    void showMessage(const std::string &, const std::string &) override {}
};

// Byte 0:37, BR 218's loco byte: bit 7 (its light) turnout 3, held by set route 5; bit 8 (its
// horn) signal 2, which guards occupied block 6. Bits 1 to 6 (speed, direction) hold no object.
constexpr int kAddress = 37;
constexpr int kLight = 0x40, kHorn = 0x80, kDirection = 0x20;

class LocoByteGateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = kvtest::makeTempFolder("kv_locobytegate");
        fs::copy_file(fs::path(KV_DEMO_DIR) / "RorOD_V3.dat", folder / "RorOD_V3.dat");
        core = std::make_unique<DeskCore>(clock, folder.string());
        core->texts().setFileLocator([](const std::string &name) { return std::string(KV_RESOURCE_DIR) + "/" + name; });
        common::CollectingLog textLog;
        core->texts().LoadLanguageFile(textLog);
        NoPrompts prompts;
        core->loadLocoDatabase({}, prompts);
        core->link().busLine(0).enabled = true;
        core->log().setDisplay(&display);
    }
    void TearDown() override
    {
        core->log().setDisplay(nullptr);
        core.reset();
        kvtest::removeTempFolder(folder);
    }
    // The turnout and the signal on the loco byte, as a layout switched in under a throttle
    // that drives the loco puts them there (the throttle keeps its loco).
    void objectsOnTheLocoByte()
    {
        diagram::Layout &layout = core->layout();
        buslink::AddressIndex &index = core->addressIndex();
        diagram::Turnout &t = layout.turnouts[3];
        t.busLine = 0;
        t.address = kAddress;
        t.bit = 7;
        t.block = 5;
        index.AddElementAssignment(buslink::KindTurnout, 3, 0, kAddress, 6);
        kvtest::held(t.requestLoco) = "V200";
        layout.checkEntries.push_back({5, diagram::KindTurnout, 3});
        layout.routes[5].firstCheckEntry = int32_t(layout.checkEntries.size());
        kvtest::held(layout.routes[5].state) = 5;
        kvtest::held(layout.routes[5].requester) = "V200";
        kvtest::held(layout.routes[5].holdsObjects) = 1;
        diagram::Signal &s = layout.signals[2];
        s.type = 1;
        s.busLine = 0;
        s.address = kAddress;
        s.bit = 8;
        s.block = 6;
        index.AddElementAssignment(buslink::KindSignal, 2, 0, kAddress, 7);
        kvtest::held(layout.blocks[6].state) = 1;
    }
    // The bus holds `before` for the loco byte and nothing waits for it.
    void busHolds(int before)
    {
        core->link().dropWritesTo(0, kAddress);
        buslink::BusLinkTestAccess::image(core->link()).set(0, kAddress, before);
    }
    std::string loggedSince(size_t from) const
    {
        std::string out;
        for (size_t i = from; i < display.lines.size(); ++i)
            out += display.lines[i] + "\n";
        return out;
    }

    fs::path folder;
    platform::FakeClock clock;
    RecordingDisplay display;
    std::unique_ptr<DeskCore> core;
};

// A path changes the loco byte's bits `mask` (from 0).
using LocoPath = std::function<void(DeskCore &, int mask)>;

void throttleKey(DeskCore &core, int mask)
{
    const int key = mask == kLight ? 51 : mask == kHorn ? 53 : 50;   // light, horn, direction
    core.execute(WorkerCommand{cmd::ThrottleKey, 0, 1, key});
}

void timetableLocoCommand(DeskCore &core, int mask)
{
    automation::TimetableAction action;
    action.commandId = mask == kLight ? 44 : mask == kHorn ? 34 : 42;   // LU, LE, LR
    action.p2Value = "BR 218";
    bool advance = true;
    automation::TimetableLocoCommands::Step step{action, 1, 3, advance};
    core.deskLocos().timetableLocos().ExecuteLocoCommand(step);
}

} // namespace

// The light bit would throw a turnout a set route holds, the horn bit would clear a signal over
// its occupied block: both are refused, the byte keeps its value and the log names the object.
// The direction bit holds no object and is written.
TEST_F(LocoByteGateTest, LocoBytesOfLineZeroAskTheInterlockingForTheObjectsOnTheByte)
{
    WorkerCommand open{cmd::ThrottleOpened, 1, 10, 0, 0};
    open.s2 = "BR 218";
    core->execute(open);
    ASSERT_TRUE(core->deskLocos().throttles().record(1).used);
    objectsOnTheLocoByte();

    struct PathCase {
        const char *name;
        LocoPath write;
    };
    const PathCase paths[] = {{"throttle key", throttleKey}, {"timetable loco command", timetableLocoCommand}};
    struct Case {
        int mask;
        const char *refused;   // the object the log names; null: written
    };
    const Case cases[] = {{kLight, "003"}, {kHorn, "002"}, {kDirection, nullptr}};
    for (const PathCase &path : paths) {
        for (const Case &k : cases) {
            SCOPED_TRACE(std::string(path.name) + ", bits " + std::to_string(k.mask));
            busHolds(0);
            const size_t logged = display.lines.size();
            path.write(*core, k.mask);
            const std::string log = loggedSince(logged);
            if (!k.refused) {
                EXPECT_EQ(core->link().image().get(0, kAddress), k.mask) << log;
                continue;
            }
            EXPECT_EQ(core->link().image().get(0, kAddress), 0) << log;
            EXPECT_EQ(core->link().writeQueue().waitingValue(0, kAddress, -1), -1);
            EXPECT_NE(log.find(std::string(" ") + k.refused + " "), std::string::npos) << log;
        }
    }
}

} // namespace loco_byte_gate_test
