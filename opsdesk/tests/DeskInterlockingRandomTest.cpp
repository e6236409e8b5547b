// The interlocking on the desk's own paths: random steps through the callers the desk runs
// (the worker's command handler for clicks, route and block requests; the timetable's object
// commands; the network handler; the bus and SX monitors; the replay of the saved bus bytes;
// station re-opens), with trains entering blocks at a command station behind a fake serial
// port, and time passing in the worker's cycle. After every step and cycle the rules are judged
// on what the station received, in order, and on its image.
#include "FakePort.h"
#include "FakeStation.h"
#include "InterlockingRun.h"

#include "buslink/ButtonSwitching.h"
#include "buslinktest/InterlockingCheck.h"
#include "buslink/LinkSettings.h"
#include "common/Log.h"
#include "diagram/LayoutFiles.h"
#include "opsdesk/DeskCore.h"
#include "opsdesk/DeskMonitors.h"
#include "opsdesk/WorkerCommand.h"
#include "kvtest/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <random>
#include <set>
#include <utility>

namespace desk_interlocking_random_test {

using namespace buslink;
using namespace buslink::test;
using opsdesk::WorkerCommand;
namespace cmd = opsdesk::cmd;
namespace fs = std::filesystem;

namespace {

struct NoPrompts final : automation::LocoDatabasePrompts {
    bool askYesNo(const std::string &, const std::string &) override { return false; }
    void showMessage(const std::string &, const std::string &) override {}
};

// A bus write that reached the far side of COM 1.
struct Arrived {
    int line, address, value;
};

// What is on COM 1: the command station carrying bus lines 0 and 1, or a PC interface carrying
// line 1 on its one SX bus (bus 0), with a bus image of its own: the polled two-byte interface,
// or one of the two that push every change of their bus to the desk.
enum class PortKind { Station, TwoByte, Mc2004, Slx852 };

struct PortKindRow {
    PortKind kind;
    int interfaceRow;
    const char *name;
};

constexpr std::array<PortKindRow, 4> kPortKinds{{{PortKind::Station, kRowStation, "station"},
                                                 {PortKind::TwoByte, kRowStandard, "PC interface"},
                                                 {PortKind::Mc2004, kRowMc2004, "MC2004"},
                                                 {PortKind::Slx852, kRowSlx852, "SLX852"}}};

const PortKindRow &portKindRow(PortKind kind)
{
    return kPortKinds[size_t(kind)];
}

// The desk's core on the demo, with the demo's loco database, and on COM 1 the port kind.
class DeskRig
{
public:
    platform::FakeClock clock{100000};
    std::map<std::string, std::shared_ptr<FakePeer>> peers;
    FakeStation station;
    const PortKind kind;
    const bool pcInterface;
    std::array<uint8_t, 128> interfaceBus{};
    // A pushing interface: the bytes the desk sent that make no whole message yet, the starts
    // of its bus 0 it took, the changes it reported, the addresses the desk cannot know until
    // they change again (their last report was dropped unread at a reset of the interface, or
    // crossed a write of the desk to the byte), and what it could not make sense of.
    std::vector<uint8_t> pending;
    int busStarts = 0;
    int pushed = 0;
    std::set<int> unheard;
    std::string protocolFaults;
    // What becomes of a bus write the station or the polled interface gets: 0 taken, -1 lost,
    // n > 0 taken but shown on its bus only from the n-th request (of a frame, of a poll page)
    // from now, before every write after it, and at the latest when the worker's cycle ends. A
    // pushing interface reports changes of its bus only: a write it lost would show in nothing
    // the desk reads, so it takes every write.
    // The bit route 1's element sets is always taken: the route's signal is sent once the
    // element's write went out, and the station must show the bit before the signal's proceed
    // (a lost element write would be the route's to repeat, which the sending does not do).
    std::function<int()> fate;
    struct HeldWrite {
        int address, value, requests;
    };
    std::deque<HeldWrite> held;   // the polled interface's writes held back
    std::function<void(int line, int address)> onLost;   // told of a write the far side lost
    int lost = 0, delayed = 0;
    fs::path folder;
    std::unique_ptr<opsdesk::DeskCore> core;

    explicit DeskRig(PortKind k = PortKind::Station) : kind(k), pcInterface(k != PortKind::Station)
    {
        // The desk saves its operating state at every layout switch: in memory, so that the
        // run's time is the desk's and not the disk's.
        folder = kvtest::makeTempFolder("kv_deskrandom", true, kvtest::memoryTempBase());
        fs::copy_file(fs::path(KV_DEMO_DIR) / "RorOD_V3.dat", folder / "RorOD_V3.dat");
        peers["/fake/com1"] = std::make_shared<FakePeer>();
        // A pushing interface is off until the run switches it on (cts rises).
        peers["/fake/com1"]->cts = !pushes();
        station.fate = [this](int bus, int address, int value) { return drawFate(bus, address, value); };
        core = std::make_unique<opsdesk::DeskCore>(clock, folder.string(),
                                                   [this] { return std::make_unique<FakeSerialPort>(peers); });
        NoPrompts prompts;
        core->loadLocoDatabase({}, prompts);
        diagram::ReadResult read =
            diagram::openLayout((fs::path(KV_DEMO_DIR) / "Demo.bws").string(), core->layout(), common::NullLog::instance());
        EXPECT_TRUE(read.ok()) << read.message;
        core->diagramPath = (folder / "Anlage.bws").string();
        core->layoutLoaded();
        // The station on COM 1, as the general preferences set it up.
        common::GeneralPreferences &prefs = core->generalPrefs();
        prefs.busLineMap[0] = pcInterface ? common::BusLineMapEntry{} : common::BusLineMapEntry{1, 1, 0};
        prefs.busLineMap[1] = {1, 1, 0};
        prefs.comPort(1)->interfaceRow = int8_t(portKindRow(kind).interfaceRow);
        prefs.comPort(1)->device = "/fake/com1";
        prefs.comPort(1)->used = 1;
        core->link().LoadInterfaceTypes();
        core->applyLinkSettings();
    }
    ~DeskRig()
    {
        core.reset();
        kvtest::removeTempFolder(folder);
    }
    FakePeer &peer() { return *peers["/fake/com1"]; }
    // An interface that reports every change of its bus as a message, unasked.
    bool pushes() const { return kind == PortKind::Mc2004 || kind == PortKind::Slx852; }
    // A pushing interface is switched on: its cts rises and the desk starts its bus (the SLX852
    // a second after the rise). Whether the desk started it.
    bool switchInterfaceOn()
    {
        if (!pushes())
            return true;
        cycle();
        const int startsBefore = busStarts;
        peer().cts = true;
        cycle();
        if (kind == PortKind::Slx852) {
            clock.advance(1001);
            cycle();
        }
        return busStarts > startsBefore;
    }
    // The byte the station (or the interface's bus) holds.
    int stationByte(int line, int address) const
    {
        if (pcInterface)
            return line == 1 ? interfaceBus[size_t(address)] : 0;
        if (line == 0)
            return address == 127 ? station.sx[112] : station.sx[size_t(address)];
        return station.sx[size_t(113 + address)];
    }
    // A byte changes at the far side; a pushing interface reports it to the desk at once.
    void setStationByte(int line, int address, int value)
    {
        if (!pcInterface) {
            station.sx[size_t(line == 0 ? address : 113 + address)] = uint8_t(value);
            return;
        }
        if (line != 1 || interfaceBus[size_t(address)] == uint8_t(value))
            return;
        interfaceBus[size_t(address)] = uint8_t(value);
        if (!pushes())
            return;
        ++pushed;
        // A byte the desk never heard stays unheard until it reads the report: till then its
        // image holds no reading of the byte.
        if (unheard.count(address))
            heardOnArrival.insert(address);
        if (kind == PortKind::Mc2004)
            peer().say({0x80, uint8_t(address), uint8_t(value)});
        else
            peer().say({uint8_t(address), uint8_t(value)});
    }
    // The addresses of the reports on their way to the desk.
    std::set<int> reportsOnTheirWay()
    {
        std::set<int> addresses;
        const size_t length = kind == PortKind::Mc2004 ? 3 : 2;
        const std::deque<uint8_t> &waiting = peer().toDesk;
        for (size_t m = 0; m + length <= waiting.size(); m += length)
            addresses.insert(waiting[m + length - 2] & 0x7F);
        return addresses;
    }
    // The desk resets the interface and then drops what waits from it: the reports on their
    // way are lost.
    void reportsLostAtReset()
    {
        for (int a : reportsOnTheirWay()) {
            unheard.insert(a);
            heardOnArrival.erase(a);
        }
    }
    // Unheard bytes whose report is on its way to the desk.
    std::set<int> heardOnArrival;
    void reportsRead()
    {
        if (heardOnArrival.empty())
            return;
        const std::set<int> waiting = reportsOnTheirWay();
        for (auto it = heardOnArrival.begin(); it != heardOnArrival.end();)
            if (waiting.count(*it)) {
                ++it;
            } else {
                unheard.erase(*it);
                it = heardOnArrival.erase(it);
            }
    }
    // The detectors' bytes (1:10 for blocks 1..8, 1:11 for 9..14) as the trains make them.
    std::array<int, 2> detectors{};
    int detectorByte(int address) const { return detectors[size_t(address - 10)]; }
    // A train enters or leaves a block: its detector changes the byte at the far side.
    void detect(int address, int value)
    {
        detectors[size_t(address - 10)] = value;
        setStationByte(1, address, value);
    }
    // What the far side of COM 1 makes of bytes the desk sent: it answers them and takes their
    // bus writes (to addresses 0..111), which it returns in order. The detectors own their
    // bytes: one the desk wrote there (the saved bus bytes read back, say) they put back at
    // once, a change of the bus like any other.
    std::vector<Arrived> receive(FakePeer &p, const std::vector<uint8_t> &bytes)
    {
        std::vector<Arrived> writes = take(p, bytes);
        for (const int address : {10, 11})
            if (stationByte(1, address) != detectorByte(address))
                setStationByte(1, address, detectorByte(address));
        // The turntable (address 40) answers a query with its position and reports standing
        // where a command sent it, as one does once it has turned: a route that turns it goes
        // on then.
        if (const int t = stationByte(1, 40); (t & 0xC0) == 0xC0) {
            if ((t & 0x3F) < 48)
                turntablePosition = t & 0x3F;
            setStationByte(1, 40, 0x40 | turntablePosition);
        }
        return writes;
    }
    bool tracing = false;
    int turntablePosition = 0;
    // What the far side holds back for the byte, once taken: the latest such write, else
    // `otherwise`.
    int heldBack(int line, int address, int otherwise) const
    {
        if (pcInterface) {
            for (auto h = held.rbegin(); h != held.rend(); ++h)
                if (line == 1 && h->address == address)
                    return h->value;
        } else {
            for (auto h = station.held.rbegin(); h != station.held.rend(); ++h)
                if (h->msg[0] == line && h->msg[1] - 0x80 == address)
                    return h->msg[2];
        }
        return otherwise;
    }
    int drawFate(int line, int address, int value)
    {
        const int routeBit = 1 << (kRouteSxBit - 1);
        if (line == 1 && address == kRouteSxAddress && ((value ^ stationByte(1, address)) & routeBit))
            return 0;
        const int f = fate ? fate() : 0;
        if (tracing && f != 0)
            std::cerr << (f < 0 ? "  the far side loses the next write\n" : "  the far side holds the next write back\n");
        lost += f < 0;
        delayed += f > 0;
        if (f < 0 && onLost)
            onLost(line, address);
        return f;
    }
    std::vector<Arrived> take(FakePeer &p, const std::vector<uint8_t> &bytes)
    {
        if (flushing) {
            for (auto &h : station.held)
                h.frames = 0;
            for (HeldWrite &h : held)
                h.requests = 0;
            for (; !station.held.empty(); station.held.pop_front())
                station.onTheBus(station.held.front().msg);
        }
        std::vector<Arrived> writes;
        if (pushes()) {
            pending.insert(pending.end(), bytes.begin(), bytes.end());
            return takeWrites();
        }
        if (!pcInterface) {
            station.receive(p, bytes);
            for (const std::vector<uint8_t> &c : station.commands)
                if (c.size() == 3 && c[0] <= 1 && c[1] >= 0x80 && c[1] - 0x80 <= 111)
                    writes.push_back({c[0], c[1] - 0x80, c[2]});
            station.commands.clear();
            return writes;
        }
        // The two-byte interface: a write is the address with bit 7 set and the value; a
        // request names the eight addresses of a page twice each (address 127 alone for the
        // last), answered with the bus's bytes.
        auto write = [&](int address, int value) {
            interfaceBus[size_t(address)] = uint8_t(value);
            if (address <= 111)
                writes.push_back({1, address, value});
        };
        const bool request = bytes == pollRequestBytes(127) || (bytes.size() == 16 && bytes[0] == bytes[1] && bytes[0] <= 104);
        if (request || flushing) {
            for (HeldWrite &h : held)
                --h.requests;
            for (; !held.empty() && held.front().requests <= 0; held.pop_front())
                interfaceBus[size_t(held.front().address)] = uint8_t(held.front().value);
        }
        if (bytes.size() == 2 && bytes[0] >= 0x80) {
            const int address = bytes[0] & 0x7F, f = drawFate(1, address, bytes[1]);
            if (f > 0 || (f == 0 && !held.empty())) {
                held.push_back({address, bytes[1], f});
                if (address <= 111)
                    writes.push_back({1, address, bytes[1]});
            } else if (f == 0) {
                write(address, bytes[1]);
            }
        } else if (bytes == pollRequestBytes(127)) {
            p.say({interfaceBus[127]});
        } else if (request) {
            p.say(std::vector<uint8_t>(interfaceBus.begin() + bytes[0], interfaceBus.begin() + bytes[0] + 8));
        }
        return writes;
    }
    // The whole messages among the bytes a pushing interface got: its bus takes the writes,
    // which are returned in order (those to addresses 0..111); the control messages (reset,
    // start, power) are passed over. MC2004: a write is 0xF0|bus, 0x80 + address, value; a
    // control message is 0xF0/0xF1 followed by 0x71 and its parameters (bytes below 0x80), or
    // 0x71 and its parameters. SLX852: a write is 0xFE, bus, 0x80 + address, value; a control
    // message is 0xFE and 0x50, 0x51 or 0xA0|bus.
    std::vector<Arrived> takeWrites()
    {
        std::vector<Arrived> writes;
        auto write = [&](int bus, int address, int value) {
            if (bus != 0) {
                protocolFaults += "a write to SX bus " + std::to_string(bus) + ", which carries no line\n";
                return;
            }
            // The interface reports outside changes only: a report of the byte on its way
            // crossed this write, and the desk takes it for the byte after the write.
            interfaceBus[size_t(address)] = uint8_t(value);
            heardOnArrival.erase(address);
            if (reportsOnTheirWay().count(address))
                unheard.insert(address);
            else
                unheard.erase(address);
            if (address <= 111)
                writes.push_back({1, address, value});
        };
        size_t i = 0;
        while (i < pending.size()) {
            const uint8_t b = pending[i];
            if (kind == PortKind::Mc2004) {
                if (b == 0xF0 || b == 0xF1) {
                    if (i + 1 >= pending.size())
                        break;
                    if (pending[i + 1] < 0x80) {
                        if (b == 0xF0 && i + 2 < pending.size() && pending[i + 1] == 0x71 && pending[i + 2] == 0x04)
                            ++busStarts;
                        ++i; // a control message: its parameters follow
                        continue;
                    }
                    if (i + 2 >= pending.size())
                        break;
                    write(b & 1, pending[i + 1] - 0x80, pending[i + 2]);
                    i += 3;
                } else if (b < 0x80) {
                    if (b == 0x71 && i + 1 < pending.size() && pending[i + 1] == 0x00)
                        reportsLostAtReset();
                    ++i; // 0x71 and the parameters of a control message
                } else {
                    protocolFaults += "a stray byte " + std::to_string(b) + " to the MC2004\n";
                    ++i;
                }
                continue;
            }
            if (b != 0xFE) {
                protocolFaults += "a stray byte " + std::to_string(b) + " to the SLX852\n";
                ++i;
                continue;
            }
            if (i + 1 >= pending.size())
                break;
            const uint8_t c = pending[i + 1];
            if (c == 0x50 || c == 0x51 || c == 0xA0 || c == 0xA1) {
                if (c == 0x50)
                    reportsLostAtReset();
                busStarts += c == 0xA0;
                i += 2;
            } else if (c <= 1) {
                if (i + 3 >= pending.size())
                    break;
                if (pending[i + 2] < 0x80)
                    protocolFaults += "an SLX852 write without the address flag\n";
                else
                    write(c, pending[i + 2] - 0x80, pending[i + 3]);
                i += 4;
            } else {
                protocolFaults += "an unknown SLX852 message 0xFE " + std::to_string(c) + "\n";
                i += 2;
            }
        }
        pending.erase(pending.begin(), pending.begin() + std::ptrdiff_t(i));
        return writes;
    }
    // A pushing interface reports every change and the desk sends every write: once no message
    // waits either way, the desk's image of line 1 is the interface's bus (but for the bytes it
    // cannot know).
    std::string imageFaults(bool nothingWaits)
    {
        std::string faults;
        if (!pushes() || !nothingWaits || !peer().toDesk.empty() || !pending.empty())
            return faults;
        for (int a = 0; a <= 111; ++a)
            if (const int desk = core->link().image().get(1, a); desk != interfaceBus[size_t(a)] && !unheard.count(a))
                faults += "the desk shows 1:" + std::to_string(a) + " = " + std::to_string(desk) + ", the interface's bus "
                    + std::to_string(interfaceBus[size_t(a)]) + "\n";
        return faults;
    }
    // What the far side could not make sense of since the last call.
    std::string takeProtocolFaults() { return std::exchange(protocolFaults, {}); }
    // One cycle of the worker, as its thread runs it, without the pause; then the far side
    // takes what it held back.
    // The far side answers the desk's writes, and the desk opens its ports.
    void answerAndOpen()
    {
        peer().onWrite = [this](FakePeer &p, const std::vector<uint8_t> &bytes) { receive(p, bytes); };
        core->link().OpenAllSerialPorts();
    }
    // Ten worker cycles, a second in all.
    void settle()
    {
        for (int c = 0; c < 10; ++c) {
            cycle();
            clock.advance(100);
        }
    }
    void cycle()
    {
        core->worker().runSteps();
        reportsRead();
        if ((station.held.empty() && held.empty()) || !peer().onWrite)
            return;
        flushing = true;
        peer().onWrite(peer(), {});
        flushing = false;
    }
    bool flushing = false;
};

std::string dump(const diagram::Layout &l)
{
    std::ostringstream out;
    for (int r = 1; r <= kRoutes; ++r)
        out << "route " << r << ": state " << int(l.routes[size_t(r)].state) << " cursor " << l.routes[size_t(r)].activationCursor << ", requester '"
            << l.routes[size_t(r)].requester << "'\n";
    for (int n = 1; n <= kBlocks; ++n) {
        const diagram::Block &b = l.blocks[size_t(n)];
        out << "block " << n << ": state " << int(b.state) << ", requested '" << b.requestLoco << "', route " << b.route
            << ", detected '" << b.detectedLoco << "'\n";
    }
    for (int n = 1; n <= 3; ++n)
        out << "turnout " << n << ": commanded " << int(l.turnouts[size_t(n)].commandedPosition) << " shown "
            << int(l.turnouts[size_t(n)].shownPosition) << ", held for '"
            << l.turnouts[size_t(n)].requestLoco << "', block " << l.turnouts[size_t(n)].block << ", at 1:"
            << l.turnouts[size_t(n)].address << " bit " << int(l.turnouts[size_t(n)].bit) << "\n";
    for (int n = 1; n <= kSignals; ++n)
        out << "signal " << n << ": aspect " << int(l.signals[size_t(n)].aspect) << ", held for '"
            << l.signals[size_t(n)].requestLoco << "', at " << int(l.signals[size_t(n)].busLine) << ":"
            << int(l.signals[size_t(n)].address) << " bit " << int(l.signals[size_t(n)].bit) << ", type "
            << int(l.signals[size_t(n)].type) << ", block " << l.signals[size_t(n)].block << ", partner "
            << l.signals[size_t(n)].partnerSignal << "\n";
    return out.str();
}

// A timetable line of a sequence (1 unless told) run through the desk's object commands, in
// the timetable's lane of the write queue as the worker runs the timetable.
void timetableCommand(opsdesk::DeskCore &core, int id, std::string p1, std::string p2 = {}, std::string p3 = {},
                      int sequence = 1)
{
    automation::TimetableAction action;
    action.commandId = int16_t(id);
    action.p1Value = std::move(p1);
    action.p2Value = std::move(p2);
    action.p3Value = std::move(p3);
    bool advance = true;
    automation::TimetableLocoCommands::Step step{action, sequence, 3, advance};
    const WriteSourceScope source(kWriteSourceTimetable);
    core.deskObjects().commands().ExecuteObjectCommand(step);
}

} // namespace

namespace {

// What a run reached: routes set and refused, ports opened again, bus bytes read back, trains
// that entered a route's block while it was being set, changes a pushing interface reported.
struct Figures {
    int sets = 0, refusals = 0, reopens = 0, replays = 0, entered = 0, pushed = 0, layoutReopens = 0;
    int signalHolds = 0, rests = 0;
};

// One run of the seed, with the port kind on COM 1.
void runDesk(unsigned long seed, PortKind portKind, Figures &figures)
{
    const long kSteps = long(fromEnvironment("KV_INTERLOCKING_STEPS", 3000));
    const long traceFrom = long(fromEnvironment("KV_INTERLOCKING_TRACE_FROM", ~0UL >> 1));
    DeskRig rig(portKind);
    opsdesk::DeskCore &core = *rig.core;
    diagram::Layout &layout = core.layout();
    extendDemo(layout, core.addressIndex());
    turnoutsInDeactivationSets(layout);
    patternButtons(layout);
    // Signal 7 without a bus address, repeated by its partner (signal 1): the clicks, the
    // timetable's HS commands and the routes switch it through its partner.
    const diagram::Signal bare = layout.signals[7];
    core.addressIndex().RemoveAddressAssignment(KindSignal, 7, bare.busLine, bare.address, bare.bit - 1);
    layout.signals[7].address = 0;
    // Turnouts 1 and 3 start where they are commanded and their feedback reports it, as the
    // desk finds a layout it reads at start (the feedback is the run's own addition).
    for (const int n : {1, 3}) {
        const diagram::Turnout &t = layout.turnouts[size_t(n)];
        const int before = rig.stationByte(1, 13), mask = 1 << (t.bit - 1);
        rig.setStationByte(1, 13, t.commandedPosition == 0 ? before | mask : before & ~mask);
    }
    const RunView view{layout, core.routes()};
    // Judged on the station and the layout's records alone: what a route cleared, who releases
    // a loco's route, and a signal let go with automatic signals on.
    RouteSignalWatch routeSignals;
    RouteReleaseWatch releases;
    SignalHoldEndWatch holdEnds;
    HeldSignalWatch heldSignals;

    bool tracing = false;
    // The station as the checks read it, and where the routes' trains went by its detectors. A
    // byte a pushing interface never reported to the desk is nobody's reading: a turnout's
    // feedback there counts by its switching bit at the station, a block by the desk's record.
    const StationView track{[&](int line, int address) { return rig.stationByte(line, address); },
                            [&](int line, int address) {
                                if (line == 1 && rig.unheard.count(address))
                                    return -1;
                                return core.link().image().get(line, address) & 0xFF;
                            },
                            core.switchingSettings().drehen != 0, core.switchingSettings().rmAus != 0};
    TrainPassage passage;
    StationWriteWatch stationWrites;
    stationWrites.passage = &passage;
    stationWrites.station = &track;
    rig.onLost = [&](int line, int address) { stationWrites.lost(line, address); };
    DecisionRecorder decisions(core.evaluator(), stationWrites, layout, core.addressIndex(), core.link().writeQueue());
    core.link().setEvaluator(&decisions);
    TrainOwners owners(view);
    std::set<int> overridden; // turnouts thrown with Shift, until their writes went out
    std::map<int, int> overriddenFollow; // coupled turnout -> the leader thrown with Shift
    stationWrites.ownTrain = [&](const std::string &requester, int block) { return owners.own(requester, block); };
    stationWrites.turnoutBitsInverted = core.switchingSettings().drehen != 0;
    stationWrites.overridden = [&](int turnout) {
        return overridden.count(turnout) > 0 || overriddenFollow.count(turnout) > 0;
    };
    stationWrites.marked = [&](const std::string &requester, int kind, int number) {
        return sequenceMarked(core.deskObjects().commands(), requester, kind, number);
    };
    core.routeTrace().setWindowOpen(false);
    core.routes().StoreAutoRouteSwitch(true);
    // Made anew when the layout is opened again: what it knew of the replaced layout's routes
    // is gone with them.
    std::optional<InterlockingModel> modelSlot;
    modelSlot.emplace(view, passage);
    InterlockingModel &model = *modelSlot;
    SignalWatch signals(view);
    signals.station = &track;
    // Block requests by hand and by the timetable, judged with the lines of the desk's
    // operation log.
    BlockRequestWatch requests({[&](int n) { return core.texts().uiText(n); }});
    struct LogLines final : opsdesk::LogDisplay {
        BlockRequestWatch &watch;
        explicit LogLines(BlockRequestWatch &w) : watch(w) {}
        void showLogLine(const std::string &line, bool) override { watch.logged(line); }
    } logLines{requests};
    core.log().setDisplay(&logLines);
    std::set<int> sentWhileFree; // signals sent to proceed over free blocks, while they show it
    std::string routeOrder;      // route signals the station took at proceed before their SX bits
    // Every bus write the station takes is judged the moment it arrives, against what the desk
    // knew then.
    rig.peer().onWrite = [&](FakePeer &p, const std::vector<uint8_t> &bytes) {
        std::array<std::array<uint8_t, 112>, 2> shown{}; // the station after each write, in order
        for (int l = 0; l <= 1; ++l)
            for (int a = 0; a <= 111; ++a)
                shown[size_t(l)][size_t(a)] = uint8_t(rig.heldBack(l, a, rig.stationByte(l, a)));
        const RouteOrderAtStation order(layout); // the routes stand still while the writes arrive
        for (const Arrived &w : rig.receive(p, bytes)) {
            const int line = w.line, address = w.address, value = w.value;
            const int was = shown[size_t(line)][size_t(address)];
            if (tracing)
                std::cerr << "  station got " << line << ":" << address << " = " << value << " (was " << was << ")\n";
            stationWrites.sent(layout, core.addressIndex(), line, address, was, value);
            // A stop that reached the station ends what a route cleared, also between two looks.
            routeSignals.sent(layout, line, address, value,
                              [&](int bit) { return stationWrites.lastDecider(bit); });
            shown[size_t(line)][size_t(address)] = uint8_t(value);
            routeOrder += order.check(
                [&](int l, int a) { return l <= 1 && a >= 0 && a <= 111 ? int(shown[size_t(l)][size_t(a)]) : 0; }, line,
                address);
            // A signal sent to proceed while its blocks were free, as far as the desk knew: a
            // train the station shows in them entered after it (the frame it comes with may be
            // read in the same cycle).
            for (int bit = 0; bit < 8; ++bit)
                for (const AddressAssignment &e : core.addressIndex().cell(line, address, bit)) {
                    if (e.kind != KindSignal || e.number < 1 || e.number > kSignals)
                        continue;
                    const diagram::Signal &sg = layout.signals[size_t(e.number)];
                    if (diagram::signalShowsProceed(sg.type, sg.inverted != 0, diagram::signalAspectFromByte(sg, value))
                        && !diagram::signalBlockOccupied(layout, sg))
                        sentWhileFree.insert(e.number);
                }
        }
    };
    core.link().OpenAllSerialPorts();
    ASSERT_TRUE(rig.switchInterfaceOn()) << "the desk did not start the interface's bus when its cts rose";
    std::mt19937 random(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    // The demo database's locos; few, so that routes share requesters.
    const std::array<std::string, 3> locos{"BR 218", "E 94", "V 100"};
    auto anyLoco = [&] { return locos[size_t(pick(0, 2))]; };
    // The layout's reopens draw from their own stream, so that the run's other draws stay.
    std::mt19937 reopenRandom(seed + 1);
    auto reopenPick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(reopenRandom); };
    // So do the far side's losses: during the steps (not while the run comes to rest, which
    // judges what the automatic signals sent) one write in 50 is lost and one in 50 held back
    // for one to four requests; KV_INTERLOCKING_LOSSES=0 switches them off. (With a lost stop
    // taken as the bus's proceed, the default seed's station run fails at step 46: signal 4
    // at proceed over occupied block 3.)
    std::mt19937 lossRandom(seed + 2);
    bool losing = false;
    const bool losses = fromEnvironment("KV_INTERLOCKING_LOSSES", 1) != 0;
    rig.fate = [&] {
        if (!losing || !losses)
            return 0;
        const int draw = std::uniform_int_distribution<int>(0, 49)(lossRandom);
        return draw == 0 ? -1 : draw == 1 ? std::uniform_int_distribution<int>(1, 4)(lossRandom) : 0;
    };
    // Nothing waits: no write in the queue, and none sent that the bus is still to show.
    auto nothingWaits = [&] { return core.link().writeQueue().empty() && !core.link().writesUnshown(); };
    auto allowed = [&](int n) { return signals.allowed(n) || sentWhileFree.count(n) > 0; };
    // Signals a write took to proceed while their blocks were free, as far as the desk knew: a
    // train may enter before the write goes out (in the same cycle, too). Their record shows
    // proceed while the write waits; at its sending it goes out at stop, which the station's
    // checks judge.
    std::set<int> decidedWhileFree;
    decisions.queued = [&](const BusWrite &w) {
        for (int bit = 0; bit < 8; ++bit)
            for (const AddressAssignment &e : core.addressIndex().cell(w.line, w.address, bit)) {
                if (e.kind != KindSignal || e.number < 1 || e.number > kSignals)
                    continue;
                const diagram::Signal &sg = layout.signals[size_t(e.number)];
                if (diagram::signalShowsProceed(sg.type, sg.inverted != 0, diagram::signalAspectFromByte(sg, w.value))
                    && !diagram::signalBlockOccupied(layout, sg))
                    decidedWhileFree.insert(e.number);
            }
    };
    // Whether a waiting write of the signal's byte carries it at proceed.
    auto proceedWaits = [&](int n) {
        const diagram::Signal &sg = layout.signals[size_t(n)];
        return core.link().writeQueue().anyWaiting([&](const BusWrite &w) {
            return w.line == sg.busLine && w.address == sg.address
                && diagram::signalShowsProceed(sg.type, sg.inverted != 0, diagram::signalAspectFromByte(sg, w.value));
        });
    };
    auto recordAllowed = [&](int n) { return allowed(n) || (decidedWhileFree.count(n) > 0 && proceedWaits(n)); };
    // A signal leaves the set once its record shows no proceed.
    auto forgetStopped = [&] {
        for (std::set<int> *set : {&sentWhileFree, &decidedWhileFree})
            for (auto it = set->begin(); it != set->end();) {
                const diagram::Signal &sg = layout.signals[size_t(*it)];
                // A proceed decided while free counts until no waiting write carries it either.
                const bool kept = diagram::signalShowsProceed(sg.type, sg.inverted != 0, sg.aspect)
                    || (set == &decidedWhileFree && proceedWaits(*it));
                it = kept ? std::next(it) : set->erase(it);
            }
    };
    // (A write the far side holds back is on its way: what it sets counts as sent.)
    auto toBeSent = [&](int line, int address) {
        const int atStation = rig.heldBack(line, address, rig.stationByte(line, address));
        return core.link().writeQueue().waitingValue(line, address, core.link().shownValue(line, address, atStation)) & 0xFF;
    };
    // A batch switching signals to stop may stop one as soon as its hold ends; a proceed finds
    // no place in a full lane (only a stop is never refused there).
    bool deskLaneFull = false;
    auto laneFull = [&] {
        return core.link().writeQueue().laneSize(BusWriteQueue::Lane::Desk) + 8 >= BusWriteQueue::kLaneCapacity;
    };
    // Whether a byte write of the operator's that takes effect when sent (the bus monitor's)
    // waits with other bits for the signal than its record shows.
    auto operatorWaits = [&](int n) {
        const diagram::Signal &sg = layout.signals[size_t(n)];
        const int mask = diagram::signalBitMask(sg);
        return core.link().writeQueue().anyWaiting([&](const BusWrite &w) {
            return w.evaluateWhenSent && w.line == sg.busLine && w.address == sg.address
                && ((w.value ^ diagram::withSignalBits(w.value, sg, sg.aspect)) & mask) != 0;
        });
    };
    auto holdEndFaults = [&] {
        const SwitchBatch &b = core.outputs().signals.batch();
        return (b.active && b.mode != 1) || deskLaneFull || laneFull()
            ? std::string() : holdEnds.after(layout, toBeSent, core.switchingSettings().autoSignals, operatorWaits);
    };
    auto stationFaults = [&] {
        std::string faults = stationWrites.takeFaults() + routeOrder + rig.takeProtocolFaults();
        routeOrder.clear();
        faults += rig.imageFaults(nothingWaits());
        if (nothingWaits()) {
            overridden.clear();
            for (auto it = overriddenFollow.begin(); it != overriddenFollow.end();)
                it = layout.turnouts[size_t(it->second)].couplingPending != 0 ? std::next(it) : overriddenFollow.erase(it);
            StationImageCheck check{[&](int line, int address) { return rig.stationByte(line, address); },
                                    core.switchingSettings().drehen != 0, [&](int n) { return signals.external(n); }, {}};
            check.passedByTrain = allowed;
            check.passage = &passage;
            check.busByte = track.busByte;
            check.feedbackIgnored = track.feedbackIgnored;
            faults += checkStationImage(layout, check);
            faults += routeSignals.observe(layout, track, core.switchingSettings().autoSignals, passage);
        }
        return faults;
    };
    // (A record's proceed decided while the blocks were free counts as in the record check.)
    auto guardedSignals = [&](bool sent, bool afterCycle = true) {
        GuardedSignalsCheck check{core.switchingSettings().autoSignals,
                                  [&](int n) { return signals.stays(n) || (decidedWhileFree.count(n) > 0 && proceedWaits(n)); },
                                  {}, &track};
        if (sent)
            check.busByte = [&](int line, int address) { return core.link().image().get(line, address) & 0xFF; };
        check.behindTrains = afterCycle;
        check.setByOther = [&](int n) { return signals.external(n); };
        // Whatever order the step's checks run in, the passage knows what the routes gave up.
        passage.observe(layout, track);
        check.passage = &passage;
        return checkGuardedSignalsStop(layout, check);
    };
    // A train enters or leaves a block at the station (blocks 1..8 on 1:10, 9..14 on 1:11);
    // detected is the loco the detection identifies in it.
    auto occupy = [&](int block, bool on, const std::string &detected) {
        layout.blocks[size_t(block)].detectedLoco = on ? detected : std::string();
        const int address = block <= 8 ? 10 : 11;
        const int mask = 1 << (block <= 8 ? block - 1 : block - 9);
        const int before = rig.detectorByte(address);
        rig.detect(address, on ? before | mask : before & ~mask);
    };
    auto execute = [&](WorkerCommand c, bool shift = false, bool ctrl = false) {
        c.shift = shift;
        c.ctrl = ctrl;
        core.execute(c);
    };
    // A block the step asked to hold by hand for a loco: noted for the model when it is held so.
    // The request was granted when the step reserved the block anew (reservation before the
    // step), or by the timetable's BA and BN, which the block the loco holds already grants.
    auto notedByHand = [&](int block, const std::string &loco, uint32_t before, bool timetable = false) {
        const diagram::Block &b = layout.blocks[size_t(block)];
        if ((b.state == 2 || b.state == 3) && b.requestLoco == loco) {
            model.requestedByHand(block, loco);
            if (timetable || b.reservation != before)
                requests.granted(block, loco);
        }
    };
    // A train enters a block of a route being set (blocksToEnter), identified as the route's
    // requester's loco, as another loco, or not at all; with checkedSince, only of a route whose
    // check passed since those states.
    auto enterDuringActivation = [&](const std::array<int, kRoutes + 1> *checkedSince = nullptr) {
        std::vector<int> activating;
        for (int n = 1; n <= kRoutes; ++n)
            if (!checkedSince || !holding((*checkedSince)[size_t(n)]))
                if (layout.routes[size_t(n)].state == RouteActivatingManual
                    || layout.routes[size_t(n)].state == RouteActivatingTimetable)
                    activating.push_back(n);
        if (activating.empty())
            return false;
        const int chosen = activating[size_t(pick(0, int(activating.size()) - 1))];
        const std::vector<int> free = blocksToEnter(view, chosen);
        if (free.empty())
            return false;
        const std::string &requester = layout.routes[size_t(chosen)].requester;
        std::string other = anyLoco();
        while (other == requester)
            other = anyLoco();
        const int who = pick(0, 2);
        occupy(free[size_t(pick(0, int(free.size()) - 1))], true,
               who == 0 ? requester : who == 1 ? other : std::string());
        return true;
    };
    // The timetable's marks and their give-back (MZ).
    TimetableMarks marks;
    TimetableHoldCounts holds;
    bool savedBus = false;
    int reopens = 0, replays = 0, entered = 0, sets = 0, refusals = 0, layoutReopens = 0;
    // The layout opened again with its operating state: the state written as at the desk's end,
    // the layout read from its file and taken over as the desk's File > Open takes it, the state
    // read back as at a start (or by Ctrl+W); each redraw takes the shown states from the bus.
    // Faults found at the reopen, and the signals routes had cleared at the station before it,
    // judged once the writes went out.
    std::string reopenFaults;
    std::set<int> clearedBeforeReopen;
    auto proceedAtStation = [&](int n) {
        const diagram::Signal &sg = layout.signals[size_t(n)];
        return diagram::signalShowsProceed(
            sg.type, sg.inverted != 0, diagram::signalAspectFromByte(sg, rig.stationByte(sg.busLine, sg.address)));
    };
    // Whether the route's records say it holds what it names, and whether it names the signal.
    auto routeHoldsByRecord = [&](int r, bool releasing) {
        const diagram::Route &route = layout.routes[size_t(r)];
        return route.holdsObjects != 0 && !route.requester.empty() && route.state >= RouteActivatingManual
            && route.state <= (releasing ? RouteReleaseTimetable : RouteDeactivatingTimetable);
    };
    auto routeNamesSignal = [&](int r, int n) {
        for (const auto &e : view.checkList(r))
            if (e.kind == diagram::KindSignal && e.element == n)
                return true;
        for (const diagram::RouteElement &e : layout.activationElements)
            if (e.route == r && e.kind == diagram::KindSignal && e.element == n)
                return true;
        return false;
    };
    // (While the desk's file requester is open the worker runs: what it had to send went out.
    // Opened with writes waiting, the layout would leave them to the queue's own rules.)
    auto reopenLayout = [&] {
        if (!core.link().writeQueue().empty())
            return;
        clearedBeforeReopen.clear();
        for (int n = 1; n <= kSignals; ++n)
            for (int r = 1; r <= kRoutes; ++r)
                if (proceedAtStation(n) && routeHoldsByRecord(r, true) && routeNamesSignal(r, n))
                    clearedBeforeReopen.insert(n);
        auto &end = core.deskPrefs().end;
        end = {};
        end.block = end.turnout = end.signal = end.route = 1;
        auto &load = core.deskPrefs().autoload;
        load = {};
        load.block = load.turnout = load.signal = load.route = 1;
        const bool saved = core.writeOperatingState().empty();
        diagram::Layout read;
        EXPECT_TRUE(diagram::openLayout((fs::path(KV_DEMO_DIR) / "Demo.bws").string(), read, common::NullLog::instance()).ok());
        const auto scratch = std::make_unique<AddressIndex>();
        extendDemo(read, *scratch);
        turnoutsInDeactivationSets(read);
        patternButtons(read);
        read.signals[7].address = 0;
        NoPrompts prompts;
        core.takeLayout(core.diagramPath, std::move(read), prompts);
        // The run's changes to the index, which the load built anew from the layout's file.
        core.addressIndex().RemoveAddressAssignment(KindSignal, 7, bare.busLine, bare.address, bare.bit - 1);
        core.addressIndex().AddElementAssignment(diagram::AddrTurnoutFeedback, 1, 1, 13, 0);
        core.addressIndex().rebuildSignalLinks(layout);
        if (saved)
            core.readOperatingState();
        for (int r = 1; r <= kRoutes; ++r)
            if (const int state = layout.routes[size_t(r)].state; state == RouteActivatingManual || state == RouteActivatingTimetable)
                passage.activationRestarted(r);
        // A block is reserved only for a route that holds what it names, for its requester.
        for (int n = 1; n <= kBlocks; ++n) {
            const diagram::Block &b = layout.blocks[size_t(n)];
            if (b.route > 0 && b.state >= 2 && b.state <= 5
                && (!routeHoldsByRecord(b.route, false) || layout.routes[size_t(b.route)].requester != b.requestLoco))
                reopenFaults += "after the reopen block " + std::to_string(n) + " (held for '" + b.requestLoco.get()
                    + "') is reserved for route " + std::to_string(b.route) + ", which holds nothing for it\n";
        }
        // What is held now was held before the reopen; the model starts anew from it.
        modelSlot.emplace(view, passage);
        for (int n = 1; n <= kBlocks; ++n)
            if (const diagram::Block &b = layout.blocks[size_t(n)]; b.state >= 2 && b.state <= 5 && !b.requestLoco.empty())
                model.requestedByHand(n, b.requestLoco);
        for (int n = 1; n <= 3; ++n)
            if (!layout.turnouts[size_t(n)].requestLoco.empty())
                model.heldOutsideRoutes(diagram::KindTurnout, n, layout.turnouts[size_t(n)].requestLoco);
        for (int n = 1; n <= kSignals; ++n)
            if (!layout.signals[size_t(n)].requestLoco.empty())
                model.heldOutsideRoutes(diagram::KindSignal, n, layout.signals[size_t(n)].requestLoco);
        ++layoutReopens;
    };
    // Once the writes went out after a reopen: a signal a route had cleared shows proceed at the
    // station only where a route restored as holding holds the blocks it guards for its
    // requester (or a train passed it, another controller set it, or the automatic signals
    // explain it over free blocks).
    auto signalsAfterReopen = [&]() -> std::string {
        if (clearedBeforeReopen.empty() || !nothingWaits())
            return {};
        std::string faults;
        for (const int n : std::exchange(clearedBeforeReopen, {})) {
            if (!proceedAtStation(n) || allowed(n) || signals.external(n))
                continue;
            const diagram::GuardedBlocks guarded = diagram::signalGuardedBlocks(layout, layout.signals[size_t(n)]);
            auto eachGuarded = [&](auto held) {
                for (const int b : {guarded.first, guarded.second})
                    if (b >= 1 && b <= kBlocks && !held(layout.blocks[size_t(b)]))
                        return false;
                return true;
            };
            if (core.switchingSettings().autoSignals && eachGuarded([](const diagram::Block &b) { return b.state == 0; }))
                continue;
            bool held = false;
            for (int r = 1; r <= kRoutes && !held; ++r)
                held = routeHoldsByRecord(r, false) && routeNamesSignal(r, n) && eachGuarded([&](const diagram::Block &b) {
                    return b.state >= 2 && b.state <= 5 && b.requestLoco == layout.routes[size_t(r)].requester;
                });
            if (!held)
                faults += "signal " + std::to_string(n) + " shows proceed at the station after the reopen, no route"
                    " restored as holding holds its blocks\n";
        }
        return faults;
    };
    auto runLine = [&](int id, const std::string &p1, const std::string &p2, int sequence) {
        timetableCommand(core, id, p1, p2, {}, sequence);
    };
    int signalHolds = 0, rests = 0;
    // Before a cycle of the worker: what the checks after it compare with.
    auto beforeCycle = [&] {
        releases.before(layout);
        holdEnds.before(layout);
        heldSignals.before(layout, toBeSent);
        deskLaneFull = laneFull();
    };
    // The routes' records and fields against the model and the track (which it reads first).
    auto holdFaults = [&] {
        passage.observe(layout, track);
        return model.observe() + checkInterlocking(layout, passage, recordAllowed, &track);
    };
    // The checks after a cycle of the worker.
    auto cycleFaults = [&] {
        return holdFaults()
            + guardedSignals(nothingWaits()) + stationFaults() + requests.check(layout)
            + releases.after(layout) + holdEndFaults() + heldSignals.after(layout, toBeSent) + signalsAfterReopen();
    };
    // Every 2000 steps, and at the end of the run, everything comes to rest through the
    // desk's own commands (comeToRest): "reset all routes" (which resets the block requests too),
    // the timetable's MZ and SF, the settings dialog's "SigSchalten" and the automatic-signal
    // button, with the worker's cycles passing (trains standing, the turnouts reporting where they
    // were thrown) until nothing waits; then every signal shows what the automatic rule gives, at
    // the station.
    long restStep = 0;
    auto traceWaiting = [&] {
        for (const BusWrite &w : core.link().writeQueue().snapshot()) {
            std::cerr << "  waiting " << w.line << ":" << w.address << " = " << w.value << " origin " << w.originTag
                      << " source " << w.source << " for '" << w.requester << "' route " << w.route << " over "
                      << w.valueBefore << " occupied " << w.occupiedTurnoutBits;
            if (w.evaluateWhenSent)
                std::cerr << " evaluated at sending from " << w.replacedValue;
            if (w.resent)
                std::cerr << " sent again";
            for (const BusWrite::EarlierDecision &d : w.earlier)
                std::cerr << ", bits " << d.bits << " for '" << d.requester << "' route " << d.route << " occupied "
                          << d.occupiedTurnoutBits;
            std::cerr << "\n";
        }
    };
    auto restCycles = [&](const std::function<bool()> &done) {
        for (int c = 0; c < 600; ++c) {
            const std::array<int, kRoutes + 1> before = owners.states();
            beforeCycle();
            rig.cycle();
            rig.clock.advance(100);
            for (const int n : {1, 3}) {
                const diagram::Turnout &t = layout.turnouts[size_t(n)];
                const int mask = 1 << (t.bit - 1), bits = rig.stationByte(1, 13);
                const int wanted = t.commandedPosition == 0 ? bits | mask : bits & ~mask;
                if (wanted != bits && core.link().writeQueue().empty())
                    rig.setStationByte(1, 13, wanted);
            }
            signals.observe(false, 0);
            forgetStopped();
            owners.observe(before);
            if (tracing) {
                traceWaiting();
                std::cerr << "rest cycle after step " << restStep << "\n" << dump(layout);
            }
            const std::string faults = cycleFaults();
            EXPECT_EQ(faults, "") << "seed " << seed << ", coming to rest after step " << restStep << "\n" << dump(layout);
            if (!faults.empty())
                return false;
            if (done())
                return true;
        }
        return false;
    };
    const RestCallers restCallers{
        [&] { execute(WorkerCommand{cmd::ResetRoutes}); },
        runLine,
        // As the settings dialog's OK takes the preference over.
        [&](bool on) {
            core.generalPrefs().sigSchalten = on ? 1 : 0;
            core.applyLayoutSettings();
        },
        [&](bool on) {
            execute(WorkerCommand{cmd::AutomaticSignals, on ? 1 : 0});
            if (on)
                signals.automaticSignalsOn();
        },
        [&] { return core.switchingSettings().autoSignals; },
        restCycles};
    auto comeToRest = [&](long step) {
        restStep = step;
        losing = false;
        struct LosingAgain {
            bool &losing;
            ~LosingAgain() { losing = true; }
        } again{losing};
        RestCheck check{[&](int line, int address) { return rig.stationByte(line, address); },
                        [&](int line, int address) { return core.link().image().get(line, address) & 0xFF; },
                        core.switchingSettings().drehen != 0, core.switchingSettings().rmAus != 0};
        const std::string faults =
            buslink::test::comeToRest(layout, core.routes(), core.outputs(), core.link().writeQueue(), marks, restCallers, check);
        // The bytes of the detectors, the turnouts, their feedback and the signals: the desk's
        // image and the station's.
        std::ostringstream bytes;
        for (const int address : {10, 11, 12, 13, 20, 21})
            bytes << " 1:" << address << " " << core.link().image().get(1, address) << " (station "
                  << rig.stationByte(1, address) << ")";
        EXPECT_EQ(faults, "") << "seed " << seed << ", at rest after step " << step << "\n" << dump(layout) << "bytes"
                              << bytes.str() << "\n";
        ++rests;
        return faults.empty();
    };

    losing = true;
    for (long step = 0; step < kSteps; ++step) {
        const std::array<int, kRoutes + 1> statesBefore = owners.states();
        const bool autoBefore = core.switchingSettings().autoSignals;
        beforeCycle();
        const int action = pick(0, 163);
        // Routes 1..5 and 6, which the desk's layout leaves undefined (the bus run defines it).
        const int route = pick(1, 6);
        const int block = pick(1, kBlocks);
        const int signal = pick(1, kSignals);
        const bool shift = pick(0, 3) == 0;
        const bool ctrl = pick(0, 1) == 1;
        const uint32_t reservation = layout.blocks[size_t(block)].reservation;
        int targeted = 0;
        if (action < 16) {
            execute(WorkerCommand{pick(0, 1) ? cmd::SetRoute : cmd::RouteFieldEnter, route});
        } else if (action < 30) {
            // For a loco, with the blocks released behind it.
            execute(WorkerCommand{cmd::RequestRoute, route, 1, 0, 1, 0, 0, anyLoco()}, false, pick(0, 1) == 1);
        } else if (action < 34) {
            execute(WorkerCommand{cmd::AssignRouteLoco, route, 0, 0, 0, 0, 0, {}, anyLoco()});
        } else if (action < 46) {
            const diagram::Route &r = layout.routes[size_t(route)];
            releases.asked(route);
            if (pick(0, 1))
                execute(WorkerCommand{cmd::ReleaseRoute, route}, false, pick(0, 3) == 0);
            else
                execute(WorkerCommand{cmd::RequestRoute, route, 0, 0, r.state % 2 == 0 ? 1 : 0, 0, 0, r.requester});
        } else if (action < 47) {
            bool holdingBefore = false;
            for (int r = 1; r <= kRoutes; ++r)
                holdingBefore = holdingBefore || holding(layout.routes[size_t(r)].state);
            execute(WorkerCommand{cmd::ResetRoutes});
            // Now and then, with routes set, the layout is opened again before the routes'
            // releases ran, a block requested by hand in between.
            if (holdingBefore && reopenPick(0, 1) == 0) {
                if (reopenPick(0, 1) == 0) {
                    const std::string loco = locos[size_t(reopenPick(0, 2))];
                    execute(WorkerCommand{cmd::BlockRequestButton, 1, block, 0, 0, 0, 0, {}, loco});
                    notedByHand(block, loco, reservation);
                }
                reopenLayout();
            }
        } else if (action < 57) {
            const std::string loco = anyLoco();
            execute(WorkerCommand{cmd::BlockRequestButton, 1, block, pick(0, 1), 0, 0, 0, {}, loco});
            notedByHand(block, loco, reservation);
        } else if (action < 65) {
            requests.releaseAsked(block);
            execute(WorkerCommand{cmd::BlockRequestButton, 2, block, 0, 0, 0, 0, {}, {}});
        } else if (action < 70) {
            // A network client's block and route messages.
            const std::string loco = anyLoco();
            switch (pick(0, 4)) {
            case 0: {
                const int state = pick(0, 1) ? 2 : 0;
                if (state < 2)
                    requests.releaseAsked(block);
                core.network().setBlockState(block, state, loco);
                notedByHand(block, loco, reservation);
                break;
            }
            case 1:
                core.network().requestBlock(block, loco);
                notedByHand(block, loco, reservation);
                break;
            case 2:
                requests.releaseAsked(block);
                core.network().releaseBlock(block, loco);
                break;
            default:
                core.network().requestRoute(route, pick(0, 1) == 1);
                break;
            }
        } else if (action < 71) {
            const bool on = !core.switchingSettings().autoSignals;
            if (pick(0, 1))
                execute(WorkerCommand{cmd::AutomaticSignals, on ? 1 : 0});
            else
                core.network().setAutomaticSignals(on);
        } else if (action < 77) {
            execute(WorkerCommand{cmd::SignalClicked, signalToSwitch(layout, signal, pick), pick(0, 5)}, shift, ctrl);
        } else if (action < 82) {
            // HS0..HS3, now and then for a loco.
            timetableCommand(core, 58 + pick(0, 3), std::to_string(signalToSwitch(layout, signal, pick)),
                             pick(0, 2) ? std::string() : anyLoco());
        } else if (action < 83) {
            execute(WorkerCommand{cmd::AllSignalsStop + pick(0, 2)});
        } else if (action < 87) {
            // Turnout 1 or 3 reports a position: mostly the one it was switched to.
            const int n = pick(0, 1) ? 1 : 3;
            const diagram::Turnout &t = layout.turnouts[size_t(n)];
            const int position = pick(0, 3) || !t.requestLoco.empty() ? t.commandedPosition : pick(0, 1);
            const int before = rig.stationByte(1, 13);
            const int mask = 1 << (t.bit - 1);
            rig.setStationByte(1, 13, position == 0 ? before | mask : before & ~mask);
        } else if (action < 117) {
            const int byte = rig.detectorByte(block <= 8 ? 10 : 11);
            const bool occupied = (byte >> (block <= 8 ? block - 1 : block - 9)) & 1;
            occupy(block, !occupied, pick(0, 2) ? anyLoco() : std::string());
        } else if (action < 121) {
            // A train enters a block of a route while the route is being set, where the route
            // has still to throw a turnout if there is one.
            if (enterDuringActivation())
                ++entered;
        } else if (action < 123) {
            execute(WorkerCommand{cmd::AllTurnoutsStraight + pick(0, 2)});
        } else if (action < 127) {
            const int turnout = pick(1, 3);
            if (shift) {
                overridden.insert(turnout);
                overriddenFollow[layout.turnouts[size_t(turnout)].coupledTurnout] = turnout;
            }
            execute(WorkerCommand{cmd::ClickTurnout, turnout, pick(0, 2), OriginClick}, shift, ctrl);
        } else if (action < 130) {
            // The timetable's BN, BF and BA.
            const std::string loco = anyLoco();
            const int id = std::array{10, 6, 5}[size_t(pick(0, 2))];
            if (id == 6 && layout.blocks[size_t(block)].requestLoco == loco)
                requests.releaseAsked(block);
            const int stateBefore = layout.blocks[size_t(block)].state;
            timetableCommand(core, id, std::to_string(block), loco);
            if (id != 6)
                notedByHand(block, loco, reservation, true);
            if (id == 5)
                marks.requested(layout, 1, block, loco, stateBefore);
        } else if (action < 131) {
            // The station's time-out, or new settings: the ports are opened again.
            if (pick(0, 1))
                core.link().OpenAllSerialPorts();
            else
                execute(WorkerCommand{cmd::ReopenPorts});
            ++reopens;
        } else if (action < 138) {
            // WG, WR, WU; the turnout held or given back for a loco.
            const int turnout = turnoutForTimetable(layout, pick);
            if (pick(0, 3))
                timetableCommand(core, 90 + pick(0, 2), std::to_string(turnout));
            else {
                const std::string loco = anyLoco();
                timetableCommand(core, 88 + pick(0, 1), std::to_string(turnout), loco);
                if (layout.turnouts[size_t(turnout)].requestLoco == loco)
                    model.heldOutsideRoutes(diagram::KindTurnout, turnout, loco);
            }
        } else if (action < 140) {
            // A pattern button: a click, the timetable's TE/TA, a network client.
            const int button = pick(1, 2);
            switch (pick(0, 2)) {
            case 0:
                execute(WorkerCommand{cmd::SwitchButton, button, pick(1, 3), OriginClick});
                break;
            case 1:
                timetableCommand(core, 56 + pick(0, 1), std::to_string(button));
                break;
            default:
                core.network().switchButton(button, pick(1, 3));
                break;
            }
        } else if (action < 150) {
            // A byte of turnouts (12), their feedback (13) or signals (20, 21), one or two bits
            // changed: a network client, the bus monitor, the timetable's byte and bit commands,
            // the SX monitor's bit boxes.
            static constexpr std::array<int, 4> kAddresses{12, 13, 20, 21};
            const int address = kAddresses[size_t(pick(0, 3))];
            const int before = core.link().writeQueue().waitingValue(1, address, core.link().image().get(1, address)) & 0xFF;
            // Route 1's SX bit is left to the route.
            const int bit = pick(0, address == kRouteSxAddress ? kRouteSxBit - 2 : 7);
            const int value = keepRouteSxBit(address, before ^ (1 << bit) ^ (pick(0, 1) ? 1 << pick(0, 7) : 0), before);
            const int path = pick(0, 3);
            const bool byHand = path == 1 || path == 3;
            if (byHand && shift)
                for (int b = 0; b < 8; ++b)
                    if (((before ^ value) >> b) & 1)
                        for (const AddressAssignment &e : core.addressIndex().cell(1, address, b))
                            if (e.kind == KindTurnout || e.kind == KindTurnoutFeedback)
                                overridden.insert(e.number);
            if (step >= traceFrom)
                std::cerr << "byte path " << path << " shift " << shift << " 1:" << address << " " << before << " -> "
                          << value << "\n";
            switch (path) {
            case 0:
                core.network().busWrite(1, address, value);
                break;
            case 1:
                execute(WorkerCommand{opsdesk::DeskMonitors::kBusMonitorWrite, 1, address, value}, shift);
                break;
            case 2:
                if (pick(0, 1))
                    timetableCommand(core, 4, std::to_string(address), "1", std::to_string(value));
                else
                    timetableCommand(core, 1 + pick(0, 2), std::to_string(address), "1", std::to_string(bit + 1));
                break;
            default:
                execute(WorkerCommand{opsdesk::DeskMonitors::kSwitchSxRow, 1, 1, 0, 0, 0, 0, "1",
                                      std::to_string(address)});
                execute(WorkerCommand{opsdesk::DeskMonitors::kWriteSxBit, 438 + bit, 1, ((value >> bit) & 1)}, shift);
                break;
            }
        } else if (action < 151) {
            // The bus bytes saved at the end.
            core.deskPrefs().end = {};
            core.deskPrefs().end.bus = 1;
            savedBus = core.writeOperatingState().empty();
        } else if (action < 155) {
            // A sequence's marks: BA, WA, MS, MF and MZ.
            timetableHoldStep(layout, runLine, pick, anyLoco(), model, requests, marks, holds);
        } else if (action < 156 && savedBus) {
            // Read back at a start: the routes are idle then.
            bool idle = true;
            for (int r = 1; r <= kRoutes; ++r) {
                const int state = layout.routes[size_t(r)].state;
                idle = idle && (state == RouteIdle || state >= RouteUndefined);
            }
            if (idle) {
                core.deskPrefs().autoload = {};
                core.deskPrefs().autoload.bus = 1;
                core.readOperatingState();
                ++replays;
            }
        } else if (action >= 156) {
            // The timetable's SA (156), SF (157..160) and S0..SS (161..163) on every signal.
            targeted = timetableSignalStep(layout, runLine, pick, anyLoco, action == 156 ? 0 : action < 161 ? 1 : 2,
                                           kSignals, model, signalHolds);
        }
        // Now and then, while routes hold what they name, the layout is opened again after the
        // step (the restore has work to do then).
        if (reopenPick(0, 599) == 0) {
            bool anyHolding = false;
            for (int r = 1; r <= kRoutes; ++r)
                anyHolding = anyHolding || holding(layout.routes[size_t(r)].state);
            if (anyHolding)
                reopenLayout();
        }
        if (!autoBefore && core.switchingSettings().autoSignals)
            signals.automaticSignalsOn();
        signals.observe(false, targeted);
        forgetStopped();
        owners.observe(statesBefore);
        tracing = rig.tracing = step >= traceFrom;
        if (tracing)
            traceWaiting();
        if (step >= traceFrom)
            std::cerr << "step " << step << ": action " << action << ", route " << route << ", block " << block
                      << ", signal " << signal << "\n" << dump(layout);
        ASSERT_EQ(holdFaults() + guardedSignals(false, false)
                      + stationFaults() + requests.check(layout) + releases.after(layout) + holdEndFaults()
                      + std::exchange(reopenFaults, {}) + signalsAfterReopen()
                      // A step in which only the layout changed: a turnout's report, a train.
                      + (action >= 83 && action < 121 ? heldSignals.after(layout, toBeSent) : std::string()),
                  "")
            << "seed " << seed << ", after action " << action << " on route " << route << ", block " << block
            << ", signal " << signal << " at step " << step << "\n" << dump(layout);
        for (int c = pick(1, 3); c > 0; --c) {
            const std::array<int, kRoutes + 1> before = owners.states();
            beforeCycle();
            rig.cycle();
            for (int r = 1; r <= kRoutes; ++r) {
                sets += !isSet(before[size_t(r)]) && isSet(layout.routes[size_t(r)].state);
                refusals += before[size_t(r)] == RouteRequestedManual && layout.routes[size_t(r)].state == RouteIdle;
            }
            rig.clock.advance(pick(0, 300));
            signals.observe(false, 0);
            forgetStopped();
            owners.observe(before);
            if (step >= traceFrom) {
                std::cerr << "cycle after step " << step << "\n" << dump(layout);
                traceWaiting();
            }
            ASSERT_EQ(cycleFaults(), "")
                << "seed " << seed << ", in a cycle after step " << step << "\n" << dump(layout);
            // Now and then a train enters a block of a route whose check passed in this cycle,
            // before the route throws its turnouts.
            if (pick(0, 1) == 0 && enterDuringActivation(&before))
                ++entered;
        }
        if (step % 2000 == 1999 || step + 1 == kSteps) {
            if (!comeToRest(step))
                return;
        }
    }
    std::fprintf(stderr, "%s: sets %d refusals %d reopens %d replays %d entered %d layout reopens %d signal holds %d rests %d %s%s lost %d delayed %d\n",
                 portKindRow(portKind).name, sets, refusals, reopens, replays, entered, layoutReopens, signalHolds, rests,
                 holds.text().c_str(), rig.pushes() ? (" pushed " + std::to_string(rig.pushed)).c_str() : "", rig.lost, rig.delayed);
    figures = {sets, refusals, reopens, replays, entered, rig.pushed, layoutReopens, signalHolds, rests};
}

} // namespace

// KV_INTERLOCKING_SEED and KV_INTERLOCKING_STEPS choose another run (scripts/interlocking-soak.sh):
// the seed's remainder by 4 chooses the port kind (0 the command station, 1 the two-byte PC
// interface, 2 the MC2004, 3 the SLX852), or KV_INTERLOCKING_PORT names it as the figures do
// ("station", "PC interface", "MC2004", "SLX852"); without a seed every kind runs, and reaches at
// least the figures below. KV_INTERLOCKING_TRACE_FROM=<step> prints every step from there on.
TEST(DeskInterlocking, RandomStepsThroughTheDesksCallersKeepTheStationSafe)
{
    Figures figures;
    if (const unsigned long seed = fromEnvironment("KV_INTERLOCKING_SEED", 0); seed != 0) {
        PortKind kind = kPortKinds[seed % kPortKinds.size()].kind;
        if (const char *name = std::getenv("KV_INTERLOCKING_PORT")) {
            const auto named = std::find_if(kPortKinds.begin(), kPortKinds.end(),
                                            [&](const PortKindRow &row) { return std::string(row.name) == name; });
            ASSERT_NE(named, kPortKinds.end()) << "no port kind '" << name << "'";
            kind = named->kind;
        }
        runDesk(seed, kind, figures);
        return;
    }
    // A little under what the default seed reaches in 3000 steps, so that a run that no longer
    // sets, refuses, reopens, reads back, lets trains enter, hears the interface, opens the
    // layout again, holds signals by the timetable's SA or comes to rest shows.
    struct Floor {
        PortKind kind;
        Figures least;
    };
    const std::array<Floor, 4> floors{{
        // (A guard held at stop is shared by the routes that need it at stop: fewer checks fail.
        // A stop is never refused, so the batch and partners stop held signals: fewer trains
        // find a route's block to enter while it is being set. The layout opened again restores
        // routes being set as set and releases those being released: fewer routes reach set.)
        {PortKind::Station, {3, 40, 13, 9, 8, 0, 3, 16, 2}}, // reached 5, 49, 16, 11, 11, 4 reopened, 21 holds
        {PortKind::TwoByte, {3, 36, 13, 9, 12, 0, 3, 17, 2}}, // reached 4, 45, 16, 12, 15, 4 reopened, 22 holds
        {PortKind::Mc2004, {1, 39, 13, 9, 9, 500, 3, 13, 2}}, // reached 2, 48, 16, 12, 11, 640 pushed, 4 reopened, 16 holds
        {PortKind::Slx852, {3, 30, 13, 9, 10, 500, 5, 14, 2}}, // reached 4, 38, 16, 11, 12, 636 pushed, 7 reopened, 18 holds
    }};
    const bool defaultSteps = fromEnvironment("KV_INTERLOCKING_STEPS", 3000) == 3000;
    for (const Floor &floor : floors) {
        SCOPED_TRACE(portKindRow(floor.kind).name);
        runDesk(20261215, floor.kind, figures);
        if (HasFatalFailure())
            return;
        if (!defaultSteps)
            continue;
        EXPECT_GE(figures.sets, floor.least.sets);
        EXPECT_GE(figures.refusals, floor.least.refusals);
        EXPECT_GE(figures.reopens, floor.least.reopens);
        EXPECT_GE(figures.replays, floor.least.replays);
        EXPECT_GE(figures.entered, floor.least.entered);
        EXPECT_GE(figures.pushed, floor.least.pushed);
        EXPECT_GE(figures.layoutReopens, floor.least.layoutReopens);
        EXPECT_GE(figures.signalHolds, floor.least.signalHolds);
        EXPECT_GE(figures.rests, floor.least.rests);
    }
}

// A coupled turnout's follow left pending by the timetable's throw is asked, when the leader's
// feedback comes, with what the sequence holds then: sequence 1 marked block 3 (turnout 1's)
// with a request for V 100; the block was freed and E 94 requested it; the sequence threw
// turnout 3, whose partner the mark let follow, and gave its marks back before the feedback
// came. Turnout 1 must then stay in E 94's block (found by the random run on the MC2004).
TEST(DeskInterlocking, APendingFollowOfTheTimetableEndsWithTheMarksItGaveBack)
{
    DeskRig rig(PortKind::Mc2004);
    opsdesk::DeskCore &core = *rig.core;
    diagram::Layout &layout = core.layout();
    extendDemo(layout, core.addressIndex());
    rig.answerAndOpen();
    ASSERT_TRUE(rig.switchInterfaceOn());
    const auto settle = [&rig] { rig.settle(); };
    auto execute = [&](WorkerCommand c) {
        core.execute(c);
        settle();
    };
    settle();
    const diagram::Block &block3 = layout.blocks[3];
    ASSERT_EQ(layout.turnouts[1].block, 3);
    ASSERT_EQ(layout.turnouts[1].coupledTurnout, 3);

    timetableCommand(core, 47, {}, {}, {}, 1); // MS
    timetableCommand(core, 5, "3", "V 100", {}, 1); // BA
    settle();
    ASSERT_EQ(block3.requestLoco, "V 100");
    ASSERT_TRUE(sequenceMarked(core.deskObjects().commands(), "SQ001", diagram::KindBlock, 3));
    execute(WorkerCommand{cmd::BlockRequestButton, 2, 3, 0, 0, 0, 0, {}, {}});
    ASSERT_EQ(block3.state, 0);
    execute(WorkerCommand{cmd::BlockRequestButton, 1, 3, 0, 0, 0, 0, {}, "E 94"});
    ASSERT_EQ(block3.requestLoco, "E 94");

    const diagram::Turnout &t1 = layout.turnouts[1];
    const diagram::Turnout &t3 = layout.turnouts[3];
    // The interface reports turnout 3's position on its feedback byte.
    auto report = [&](int position) {
        const int mask = 1 << (t3.bit - 1);
        const int before = rig.stationByte(1, 13);
        rig.setStationByte(1, 13, position == 0 ? before | mask : before & ~mask);
        settle();
    };
    report(t3.commandedPosition);
    const int position1 = t1.commandedPosition;
    const int byte12 = rig.stationByte(1, 12);
    timetableCommand(core, t3.commandedPosition == 0 ? 91 : 90, "3", {}, {}, 1); // WR or WG
    settle();
    ASSERT_EQ(t3.couplingPending, 1);
    timetableCommand(core, 48, {}, {}, {}, 1); // MZ
    settle();
    ASSERT_FALSE(sequenceMarked(core.deskObjects().commands(), "SQ001", diagram::KindBlock, 3));
    ASSERT_EQ(block3.requestLoco, "E 94");

    report(t3.commandedPosition); // where it was thrown
    EXPECT_EQ(t1.commandedPosition, position1);
    const int bit1 = 1 << (t1.bit - 1);
    EXPECT_EQ(rig.stationByte(1, 12) & bit1, byte12 & bit1);
}

// The desk takes the station's image (a start's read-back, a reopen) while a bus monitor write
// of a signal's byte waits: the signal's record shows the byte the image holds, and a later
// write merged into the waiting one is evaluated from there. Otherwise the merged write is
// evaluated from the byte the first one replaced, finds nothing changed, and the signal's record
// keeps stop while the station shows it at proceed (and the reverse).
TEST(DeskInterlocking, TheStationsImageTakenWhileAWriteWaitsLeavesTheRecordsFollowingTheStation)
{
    DeskRig rig(PortKind::Station);
    opsdesk::DeskCore &core = *rig.core;
    const diagram::Layout &layout = core.layout();
    rig.answerAndOpen();
    const auto settle = [&rig] { rig.settle(); };
    const diagram::Signal &s = layout.signals[6];
    ASSERT_EQ(s.type, 6);
    ASSERT_EQ(layout.blocks[size_t(s.block)].state, 0);
    const int mask = diagram::signalBitMask(s);
    auto pattern = [&](int shown) {
        return diagram::signalBusPattern(s.type, s.inverted != 0, shown) << (s.bit - 1);
    };
    auto monitorWrites = [&](int shown) {
        const int before = core.link().writeQueue().waitingValue(1, s.address, core.link().image().get(1, s.address));
        core.monitors().execute(
            WorkerCommand{opsdesk::DeskMonitors::kBusMonitorWrite, 1, s.address, (before & ~mask) | pattern(shown)});
    };
    for (const int first : {diagram::ShownHp0, diagram::ShownHp1}) {
        SCOPED_TRACE(first == diagram::ShownHp0 ? "stop, then proceed" : "proceed, then stop");
        const int second = first == diagram::ShownHp0 ? diagram::ShownHp1 : diagram::ShownHp0;
        monitorWrites(second);
        settle();
        ASSERT_EQ(rig.stationByte(1, s.address) & mask, pattern(second));
        monitorWrites(first);   // waits for the worker's sending
        core.readOperatingState();
        monitorWrites(second);
        settle();
        const int atStation = diagram::signalAspectFromByte(s, rig.stationByte(1, s.address));
        EXPECT_EQ(diagram::signalShown(s.type, s.inverted != 0, atStation), second);
        EXPECT_EQ(diagram::signalShown(s.type, s.inverted != 0, s.aspect), second);
    }
}

// The same with a reading of the byte between: the bus monitor writes turnout 1's feedback byte
// (it reports the turnout straight), and before the write goes out a reading of the byte reports
// it diverging (the station's byte as it was). The desk takes the station's image then: the
// turnout's record keeps what the reading showed, and the write's sending evaluates what it
// changes from there, so the record ends where the station's feedback shows the turnout.
// Taking the image as what the objects show after that write would lose its evaluation: the
// record would stay diverging over a feedback that reports it straight.
TEST(DeskInterlocking, TheStationsImageTakenAfterAReadingWhileAWriteWaitsKeepsTheWritesEvaluation)
{
    DeskRig rig(PortKind::Station);
    opsdesk::DeskCore &core = *rig.core;
    const diagram::Layout &layout = core.layout();
    extendDemo(core.layout(), core.addressIndex());
    rig.answerAndOpen();
    const auto settle = [&rig] { rig.settle(); };
    settle();
    const diagram::Turnout &t = layout.turnouts[1];
    ASSERT_EQ(t.feedbackAddress, 13);
    ASSERT_EQ(layout.blocks[size_t(t.block)].state, 0);
    const int bit = 1 << (t.bit - 1);
    const bool inverted = (t.inverted != 0) != (core.switchingSettings().drehen != 0);
    // The feedback bit that reports the turnout straight or diverging.
    const auto feedback = [&](int byte, bool diverging) { return diverging == inverted ? byte | bit : byte & ~bit; };
    const int before = rig.stationByte(1, 13);
    core.monitors().execute(WorkerCommand{opsdesk::DeskMonitors::kBusMonitorWrite, 1, 13, feedback(before, false) ^ 0x40});
    core.link().evaluateAndStore(1, 13, feedback(before, true));
    ASSERT_EQ(t.shownPosition, 1);
    core.readOperatingState();
    settle();
    ASSERT_EQ(rig.stationByte(1, 13), feedback(before, false) ^ 0x40);
    EXPECT_EQ(t.shownPosition, 0);
}

} // namespace desk_interlocking_random_test
