#pragma once

#include "FakeStation.h"

#include "locobase/LocoLink.h"
#include "simulator/Simulator.h"
#include "simulator/StationPeer.h"

#include <memory>
#include <mutex>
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

// sxsim (its core) answering on a fake port at once, whatever thread writes; the lock lets
// another thread look at it meanwhile.
class SimulatedPeer {
public:
    SimulatedPeer(platform::Clock &clock, int kind, int frameSize = 418)
    {
        simulator::Options options;
        options.kind = kind;
        options.frameSize = frameSize;
        m_sim = std::make_unique<simulator::Simulator>(options, clock);
        m_sim->layout().set(0, 110, 11);   // SX1 + SX2 + DCC + MM: every slot format
    }
    void attach(FakePeer &peer)
    {
        peer.onWrite = [this](FakePeer &p, const std::vector<uint8_t> &bytes) {
            std::lock_guard<std::mutex> lock(m_mutex);
            p.say(m_sim->feed(bytes));
            p.say(m_sim->tick());
        };
    }
    int value(int bus, int address)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_sim->layout().value(bus, address);
    }
    int slotColumn(int slot, int column)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_sim->station()->slotColumn(slot, column);
    }

private:
    std::unique_ptr<simulator::Simulator> m_sim;
    std::mutex m_mutex;
};

// sxsim's command station behind COM 1.
struct SimulatedStationRig : LocoLinkRig {
    SimulatedPeer station;
    explicit SimulatedStationRig(int frameSize = 418) : station(clock, 5, frameSize)
    {
        mapLine(0, 1, kRowStation);
        station.attach(peer(1));
        open();
        cycles(2);
        peer(1).take();
    }
};

} // namespace locobase::test
