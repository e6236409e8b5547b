#pragma once

#include "FakeStation.h"

#include "locobase/LocoLink.h"
#include "simulator/Simulator.h"
#include "simulator/StationPeer.h"

#include <memory>
#include <string>
#include <vector>

namespace locobase::test {

using buslink::test::FakePeer;
using buslink::test::FakeSerialPort;
using buslink::test::kRowMc2004;
using buslink::test::kRowSlx852;
using buslink::test::kRowStandard;
using buslink::test::kRowStation;

// What the link thread reported.
struct RecordingSink final : LocoLinkSink {
    std::vector<std::pair<int, int>> states;
    int clocks = 0;
    int slotChanges = 0;
    int formatChanges = 0;
    std::vector<int> registered;
    void reportPortState(int port, int state) override { states.push_back({port, state}); }
    void reportClock() override { ++clocks; }
    void reportSlotTables() override { ++slotChanges; }
    void reportSystemFormat() override { ++formatChanges; }
    void reportSlotRegistered(int slot) override { registered.push_back(slot); }
};

// The loco database's link over fake ports "/fake/comN" and a fake clock, driven cycle by
// cycle by the test (no thread).
struct LocoLinkRig {
    platform::FakeClock clock{100000};
    std::map<std::string, std::shared_ptr<FakePeer>> peers;
    common::GeneralPreferences prefs;
    RecordingSink sink;
    LocoLink link{clock, [this] { return std::make_unique<FakeSerialPort>(peers); },
                  [](int n) { return "/fake/com" + std::to_string(n); }};

    LocoLinkRig()
    {
        for (auto &line : prefs.busLineMap)
            line = {};
        link.setSink(&sink);
    }
    FakePeer &peer(int com)
    {
        auto &p = peers["/fake/com" + std::to_string(com)];
        if (!p)
            p = std::make_shared<FakePeer>();
        return *p;
    }
    void mapLine(int line, int com, int row, int sxBus = 0)
    {
        prefs.busLineMap[size_t(line)] = {int8_t(com), 1, int8_t(sxBus)};
        prefs.comPort(com)->interfaceRow = int8_t(row);
        prefs.comPort(com)->baudChoice = 0;
        prefs.comPort(com)->used = 1;
        peer(com);
    }
    // Applies the map and opens the ports as the thread's start does.
    void open()
    {
        link.applySettings(prefs);
        link.bus().ProbeComPorts();
        link.bus().OpenAllSerialPorts();
    }
    void cycles(int n)
    {
        for (int i = 0; i < n; ++i)
            link.runCycle();
    }
    int image(int line, int address) { return link.bus().image().get(line, address); }
};

// sxsim's command station behind COM 1, answering what the link writes at once.
struct SimulatedStationRig : LocoLinkRig {
    std::unique_ptr<simulator::Simulator> sim;
    explicit SimulatedStationRig(int frameSize = 418)
    {
        simulator::Options options;
        options.kind = 5;
        options.frameSize = frameSize;
        sim = std::make_unique<simulator::Simulator>(options, clock);
        sim->layout().set(0, 110, 11);   // SX1 + SX2 + DCC + MM: every slot format
        mapLine(0, 1, kRowStation);
        peer(1).onWrite = [this](FakePeer &p, const std::vector<uint8_t> &bytes) {
            p.say(sim->feed(bytes));
            p.say(sim->tick());
        };
        open();
        cycles(2);
        peer(1).take();
    }
    simulator::StationPeer &station() { return *sim->station(); }
};

} // namespace locobase::test
