#pragma once

// A desk's bus side in one object for replaying bus traffic: the real bus link on fake
// kind-1 interfaces (bus line n on COM n + 1 for lines 0..7) whose far side is a simulated
// bus, the address index and the evaluator over a layout read through the diagram reader,
// and recording stand-ins for the drawing, the shell, the loco control and the switching code.
// A test loads a layout, sets bus bytes (the link polls them in), runs worker cycles (one
// queued write sent per cycle, due decoupler resets), moves the fake clock and looks at what
// the neighbours were told.

#include "FakePort.h"
#include "NetMessageRecord.h"

#include "buslink/AddressIndex.h"
#include "buslink/BusEvaluator.h"
#include "buslink/EvaluationHosts.h"
#include "buslinktest/LinkAccess.h"

#include "common/LanguageTexts.h"
#include "common/Log.h"
#include "diagram/LayoutFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace buslink::test {

// Every redraw as a short text: "block 3 colour 3", "turnout 5", "signal 2", "button 1",
// "led 1", "turntable 1 show 5 colour 0", "marker 9 label 0 byte 37", "refresh".
struct RecordingDrawer final : ObjectDrawer {
    std::vector<std::string> calls;
    void drawBlock(int block, int colour, int) override
    {
        calls.push_back("block " + std::to_string(block) + " colour " + std::to_string(colour));
    }
    void drawTurnout(int turnout) override { calls.push_back("turnout " + std::to_string(turnout)); }
    void drawSignal(int signal, int) override { calls.push_back("signal " + std::to_string(signal)); }
    void drawButton(int button, int) override { calls.push_back("button " + std::to_string(button)); }
    void updateLedImage(int led) override { calls.push_back("led " + std::to_string(led)); }
    void drawTurntable(int turntable, int showValue, uint32_t colour) override
    {
        calls.push_back("turntable " + std::to_string(turntable) + " show " + std::to_string(showValue) + " colour "
                        + std::to_string(colour));
    }
    void drawBlockLocoMarker(int block, int label, int locoByte) override
    {
        calls.push_back("marker " + std::to_string(block) + " label " + std::to_string(label) + " byte "
                        + std::to_string(locoByte));
    }
    void refreshDiagram() override { calls.push_back("refresh"); }
    bool drew(const std::string &call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }
};


struct RecordingDesk final : DeskServices {
    std::vector<std::string> log;
    std::vector<std::string> objectLog;        // the object protocol's lines as filed
    std::vector<std::string> objectLogShown;   // the same lines as the window shows them
    mutable int textsLooked = 0;               // uiText calls
    mutable int followsAsked = 0;              // objectLogFollows calls
    std::vector<std::string> trace;
    std::vector<NetMessage> net;
    std::map<int, bool> monitorBoxes;
    std::vector<std::string> blockListRows;   // "block name mode value"
    std::set<std::pair<std::string, int>> followed;
    bool followAll = true;
    bool traceFile = false;

    // The desk's shipped German texts.
    RecordingDesk()
    {
        texts.setFileLocator([](const std::string &name) { return std::string(KV_RESOURCE_DIR "/") + name; });
        texts.LoadLanguageFile();
    }
    common::LanguageTexts texts;
    std::string uiText(int number) const override
    {
        ++textsLooked;
        return texts.uiText(number);
    }
    // The desk's shipped texts of another language (2 English, 3 Italian, 4 French).
    void useLanguage(int language)
    {
        texts.setCurrentLanguage(language);
        texts.LoadLanguageFile();
    }

    void writeOperationLog(const std::string &text) override { log.push_back(text); }
    bool objectProtocolOn() const override { return followAll || !followed.empty(); }
    bool objectLogFollows(const std::string &word, int number) const override
    {
        ++followsAsked;
        return followAll || followed.count({word, number}) > 0;
    }
    void logObjectEvent(const TraceText &text) override
    {
        objectLog.push_back(text.filed);
        objectLogShown.push_back(text.shown);
    }
    bool traceOn() const override { return traceFile; }
    void appendTrace(const std::string &line) override { trace.push_back(line); }
    std::string timeOfDay() const override { return "12:34:56"; }
    void sendNetStateMessage(int type, int b1, int b2, int v1, int v2) override { net.push_back({type, b1, b2, v1, v2}); }
    void setMonitorCheckBox(int gadget, bool checked) override { monitorBoxes[gadget] = checked; }
    void updateBlockListRow(int block, const std::string &loco, int mode, int value) override
    {
        blockListRows.push_back(std::to_string(block) + " " + loco + " " + std::to_string(mode) + " "
                                + std::to_string(value));
    }
    bool logged(const std::string &text) const { return std::find(log.begin(), log.end(), text) != log.end(); }
};

struct FakeLocos final : LocoControl {
    struct Throttle {
        bool inUse = false;
        int loco = -1;
        int changedByBus = 0;
        int speedShown = 0;
        int functionsShown = 0;
    };
    struct SpeedTarget {
        int position, address, step, delay;
        bool operator==(const SpeedTarget &) const = default;
    };
    std::vector<LocoView> list;
    std::array<Throttle, 3> throttles{};
    std::vector<AutoDriveView> runs;
    std::vector<SpeedTarget> speedTargets;
    std::vector<std::string> sounds;
    bool sound = true;

    int locoCount() const override { return int(list.size()); }
    LocoView *loco(int position) override
    {
        return position >= 0 && position < int(list.size()) ? &list[size_t(position)] : nullptr;
    }
    std::string LocoNameByAddress(int address) const override
    {
        for (const auto &l : list)
            if (l.sxAddress == address)
                return l.name;
        return "Dec " + std::to_string(address);
    }
    void SetLocoSpeedTarget(int position, int address, int step, int delay) override
    {
        speedTargets.push_back({position, address, step, delay});
    }
    // Decoder addresses of the locos that are not SX1 locos, by list position.
    std::map<int, int> decoderAddresses;
    int locoAddress(int position) const override
    {
        if (position < 0 || position >= int(list.size()))
            return -1;
        const auto it = decoderAddresses.find(position);
        return it != decoderAddresses.end() ? it->second : list[size_t(position)].sxAddress;
    }
    std::vector<AutoDriveView> autoDrives() const override { return runs; }
    bool throttleInUse(int t) const override { return t >= 1 && t <= 2 && throttles[size_t(t)].inUse; }
    int throttleLoco(int t) const override { return t >= 1 && t <= 2 ? throttles[size_t(t)].loco : -1; }
    void setThrottleChangedByBus(int t) override { throttles[size_t(t)].changedByBus = 1; }
    void ShowThrottleSpeed(int t, int, int, int) override { throttles[size_t(t)].speedShown++; }
    void ShowLocoFunctionIndicators(int t) override { throttles[size_t(t)].functionsShown++; }
    bool soundAvailable() const override { return sound; }
    void playSound(const std::string &file) override { sounds.push_back(file); }
};

struct RecordingSwitching final : SwitchingServices {
    std::vector<std::string> calls;
    int nextReset = 100;
    void SwitchTurnout(int t, int mode, int origin) override
    {
        calls.push_back("turnout " + std::to_string(t) + " mode " + std::to_string(mode) + " origin "
                        + std::to_string(origin));
    }
    void SetSignalAspect(int s, int origin) override
    {
        calls.push_back("signal " + std::to_string(s) + " origin " + std::to_string(origin));
    }
    void ClearTurnoutHolders(int block, const std::string &loco, int) override
    {
        calls.push_back("turnout holders " + std::to_string(block) + " " + loco);
    }
    void ClearSignalHolder(int block, const std::string &loco, int) override
    {
        calls.push_back("signal holder " + std::to_string(block) + " " + loco);
    }
    void cancelTurnoutCheck(int check) override { calls.push_back("cancel check " + std::to_string(check)); }
    int scheduleMomentaryReset(int button, int64_t due) override
    {
        calls.push_back("reset " + std::to_string(button) + " at " + std::to_string(due));
        return nextReset++;
    }
    void appendTimedBlockRelease(const TimedBlockRelease &r) override
    {
        calls.push_back("release " + std::to_string(r.block) + " at " + std::to_string(r.dueTick));
    }
    bool called(const std::string &c) const { return std::find(calls.begin(), calls.end(), c) != calls.end(); }
};

// The simulated bus behind the fake interfaces: answers poll requests from its bytes and
// takes the desk's writes.
struct SimulatedBus {
    std::array<std::array<uint8_t, 128>, kBusLines> bytes{};
    std::vector<BusWrite> written;   // what reached the bus, in order
    // A write (line, address, value) the interface loses when this says so: the bus keeps its
    // byte and `written` does not get it.
    std::function<bool(int, int, int)> drops;

    void attach(FakePeer &peer, int line)
    {
        peer.onWrite = [this, line](FakePeer &p, const std::vector<uint8_t> &msg) {
            if (msg.size() == 2 && msg[0] >= 0x80) {
                const int a = msg[0] - 0x80;
                if (drops && drops(line, a, msg[1]))
                    return;
                bytes[size_t(line)][size_t(a)] = msg[1];
                written.push_back(BusWrite{line, a, msg[1]});
            } else if (msg.size() == 2 && msg[0] == 0x7F) {
                p.say({bytes[size_t(line)][127]});
            } else if (msg.size() == 16 && msg[0] <= 120) {
                const auto first = bytes[size_t(line)].begin() + msg[0];
                p.toDesk.insert(p.toDesk.end(), first, first + 8);
            }
        };
    }
};

// Small layouts for the harness, built in code with one drawn part per object so the
// diagram writer writes them. Positions are spread so no two parts share a cell.
struct Fixture {
    diagram::Layout layout;
    int nextX = 10;

    int16_t x() { return int16_t(nextX += 20); }

    diagram::Block &block(int n, int line, int address, int bit, const char *shortName = "")
    {
        diagram::Block &b = layout.blocks[size_t(n)];
        b.busLine = int8_t(line);
        b.address = int8_t(address);
        b.bit = int8_t(bit);
        b.shortName = shortName;
        b.firstSegment = int32_t(layout.segments.size());
        const int16_t px = x();
        layout.segments.push_back({px, 100, int16_t(px + 10), 100});
        b.segmentCount = 1;
        return b;
    }
    diagram::Turnout &turnout(int n, int line, int address, int bit, const char *name = "")
    {
        diagram::Turnout &t = layout.turnouts[size_t(n)];
        t.busLine = int8_t(line);
        t.address = int16_t(address);
        t.bit = int8_t(bit);
        t.name = name;
        diagram::TurnoutPart p;
        p.kind = 1;
        p.x = int16_t(x() + 1);
        p.y = 201;
        p.turnout = int16_t(n);
        t.firstPart = int32_t(layout.turnoutParts.size()) + 1;
        t.partCount = 1;
        layout.turnoutParts.push_back(p);
        return t;
    }
    diagram::Signal &signal(int n, int type, int line, int address, int bit, const char *name = "")
    {
        diagram::Signal &s = layout.signals[size_t(n)];
        s.busLine = int8_t(line);
        s.type = int8_t(type);
        s.address = int8_t(address);
        s.bit = int8_t(bit);
        s.name = name;
        diagram::SignalPart p;
        p.x = x();
        p.y = 300;
        p.kind = 1;
        p.signal = int16_t(n);
        s.firstPart = int32_t(layout.signalParts.size()) + 1;
        s.partCount = 1;
        layout.signalParts.push_back(p);
        return s;
    }
    diagram::PushButton &button(int n, int line, int address, int bit, const char *name = "")
    {
        diagram::PushButton &b = layout.buttons[size_t(n)];
        b.busLine = int8_t(line);
        b.address = int16_t(address);
        b.bit = int8_t(bit);
        b.name = name;
        diagram::ButtonPart p;
        p.x = x();
        p.y = 400;
        p.button = int16_t(n);
        b.firstPart = int32_t(layout.buttonParts.size());
        b.partCount = 1;
        layout.buttonParts.push_back(p);
        return b;
    }
    diagram::Led &led(int n, int line, int address, int bit, const char *name = "")
    {
        diagram::Led &l = layout.leds[size_t(n)];
        l.busLine = int16_t(line);
        l.address = int16_t(address);
        l.bit = int16_t(bit);
        l.name = name;
        diagram::LedPart p;
        p.x = x();
        p.y = 500;
        p.led = int16_t(n);
        l.firstPart = int32_t(layout.ledParts.size());
        l.partCount = 1;
        layout.ledParts.push_back(p);
        return l;
    }
    diagram::Turntable &turntable(int n, int line, int address)
    {
        diagram::Turntable &t = layout.turntables[size_t(n)];
        t.busLine = int8_t(line);
        t.address = int8_t(address);
        t.x = 600;
        t.y = 600;
        t.boxSize = 30;
        diagram::AddTurntableButtons(layout, n);
        return t;
    }
};

// A loco of the loco list with a linear speed table: step s runs at kmhPerStep * s.
inline LocoView makeLoco(const std::string &name, int address, double kmhPerStep = 5)
{
    LocoView l;
    l.name = name;
    l.sxAddress = address;
    for (int s = 0; s < 32; ++s)
        l.speedTable[size_t(s)] = kmhPerStep * s;
    return l;
}

class ReplayHarness {
public:
    platform::FakeClock clock{100000};
    std::map<std::string, std::shared_ptr<FakePeer>> peers;
    RecordingReporter reporter;
    BusLink link{clock, [this] { return std::make_unique<FakeSerialPort>(peers); },
                 [](int n) { return "/fake/com" + std::to_string(n); }};
    SimulatedBus bus;
    diagram::Layout layout;
    Interlocking interlocking = InterlockingTestAccess::make(layout);
    AddressIndex index;
    EvaluationSettings settings;
    BusLinkAccess access{link};
    RecordingDrawer drawer;
    RecordingDesk desk;
    FakeLocos locos;
    RecordingSwitching switching;
    BusEvaluator evaluator{interlocking, index, clock, settings, {&access, &drawer, &desk, &locos, &switching}};

    ReplayHarness()
    {
        link.setReporter(&reporter);
        link.setEvaluator(&evaluator);
        link.setTimeOfDay([] { return std::string("12:34:56"); });
        link.LoadInterfaceTypes();
        reporter.trace = false;
        for (int line = 0; line < 8; ++line) {
            const int com = line + 1;
            link.busLine(line) = BusLineEntry{int8_t(com), 1, 0};
            link.comPortInfo(com).row = int8_t(kRowStandard);
            link.comPortInfo(com).used = 1;
            auto &p = peers["/fake/com" + std::to_string(com)];
            p = std::make_shared<FakePeer>();
            bus.attach(*p, line);
        }
        link.OpenAllSerialPorts();
    }

    // Reads a layout built in code through the writer and the reader, as the desk would
    // read the file, then builds the index with the loco list's addresses.
    void load(const diagram::Layout &built, std::vector<LocoView> locoList = {})
    {
        layout.clearDiagram();
        index.clear();
        diagram::ReadResult r = diagram::parseTrackDiagram(diagram::encodeTrackDiagram(built), "fixture.bws", layout,
                                                           common::NullLog::instance());
        EXPECT_TRUE(r.ok()) << r.message;
        diagram::parseDrmFile(diagram::encodeDrmFile(built), layout);
        rebuild(std::move(locoList));
    }

    // Opens a layout file with its companions.
    void loadFile(const std::string &path, std::vector<LocoView> locoList = {})
    {
        layout.clearDiagram();
        index.clear();
        diagram::ReadResult r = diagram::openLayout(path, layout, common::NullLog::instance());
        EXPECT_TRUE(r.ok()) << r.message;
        rebuild(std::move(locoList));
    }

    // The layout's byte changes; the link polls until it has taken it (false when it did not,
    // e.g. while an echo lock holds the reading back). Writes still queued go out first, as
    // they would long before the next change from outside.
    bool fromBus(int line, int address, int value) { return fromBusBytes(line, {{address, value}}); }
    // Several bytes of one line change together (as a module updates its data bytes); the
    // link takes them in address order within a poll page.
    bool fromBusBytes(int line, const std::vector<std::pair<int, int>> &bytes)
    {
        drain();
        for (const auto &[address, value] : bytes)
            bus.bytes[size_t(line)][size_t(address)] = uint8_t(value);
        // Taken: the image holds the byte, or the write its evaluation queued for it (nothing
        // waited before).
        auto taken = [&] {
            for (const auto &[address, value] : bytes)
                if (link.image().get(line, address) != (value & 0xFF)
                    && link.writeQueue().waitingValue(line, address, -1) != link.image().get(line, address))
                    return false;
            return true;
        };
        for (int pass = 0; pass < 20 && !taken(); ++pass)
            link.PollSerialPorts();
        return taken();
    }
    // Several bits of one byte: set or clear the given bit (1..8 as in the files).
    bool setBit(int line, int address, int bit, bool on)
    {
        int v = bus.bytes[size_t(line)][size_t(address)];
        v = on ? v | (1 << (bit - 1)) : v & ~(1 << (bit - 1));
        return fromBus(line, address, v);
    }

    // One worker cycle as far as the bus side goes: one queued write sent (and evaluated on the
    // lines of its port), due decoupler resets queued.
    void cycle()
    {
        link.SendQueuedBusWrite();
        evaluator.ServeDelayedInputs();
    }
    // Cycles until the write queue is empty (at most n). A cycle that sends nothing reads the
    // bus, as the worker does: a write that takes back a stop waits for the reading that shows
    // the stop at the station.
    void drain(int n = 50)
    {
        for (int i = 0; i < n && !link.writeQueue().empty(); ++i) {
            const size_t sent = bus.written.size();
            cycle();
            if (bus.written.size() == sent)
                link.PollSerialPorts();
        }
    }
    void tick(int64_t ms) { clock.advance(ms); }

    // WorkerCommands of the address index: 36 add, 37 remove, 38 fill the usage list.
    std::vector<AddressUsageRow> workerCommand(int code, int kind, int number, int line, int address, int bit)
    {
        if (code == 36)
            index.AddAddressAssignment(kind, number, line, address, bit);
        else if (code == 37)
            index.RemoveAddressAssignment(kind, number, line, address, bit);
        else if (code == 38)
            return index.FillAddressUsageList(line, layout, {[](int n) { return "T" + std::to_string(n); }, {}});
        return {};
    }

    int image(int line, int address) const { return link.image().get(line, address); }
    std::vector<BusWrite> queued() { return link.writeQueue().snapshot(); }
    void forget()
    {
        drawer.calls.clear();
        desk.log.clear();
        desk.objectLog.clear();
        desk.objectLogShown.clear();
        desk.trace.clear();
        desk.net.clear();
        switching.calls.clear();
        bus.written.clear();
    }

private:
    void rebuild(std::vector<LocoView> locoList)
    {
        locos.list = std::move(locoList);
        std::vector<int> addresses;
        for (const auto &l : locos.list)
            addresses.push_back(l.sxAddress);
        index.RebuildLocoAddressIndex(layout, addresses);
    }
};

} // namespace buslink::test
