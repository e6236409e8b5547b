/*
 * Puts a BusMonitorLink on a fake port, station and clock so that a test can step it cycle by
 * cycle and look at both ends. Bytes pass between link and station through a FakePeer, and the
 * link's reports end up in RecordingObserver. Requests go in under linkMutex, as they do in
 * RequestGate, and take effect when the test runs further cycles.
 */
#pragma once

#include "FakeStation.h"

#include "buswatch/BusMonitorLink.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace buswatch::test {

using buslink::test::FakePeer;
using buslink::test::FakeSerialPort;
using buslink::test::FakeStation;

// Records what the link reports, with the fake time of each report.
struct RecordingObserver final : LinkObserver {
    platform::Clock *clock = nullptr;
    std::vector<std::pair<int, int>> messages;
    // Runs parallel to messages; clear both together before using timesOf, or new messages are
    // paired with old times.
    std::vector<int64_t> times;
    int imageUpdates = 0;
    std::string identity;

    void postLinkMessage(int code, int wParam) override
    {
        messages.push_back({code, wParam});
        times.push_back(clock ? clock->nowMs() : 0);
    }
    void imageUpdated() override { ++imageUpdates; }
    void identityChanged(const std::string &text) override { identity = text; }
    int count(int code) const
    {
        return int(std::count_if(messages.begin(), messages.end(), [code](auto &m) { return m.first == code; }));
    }
    std::vector<int64_t> timesOf(int code) const
    {
        std::vector<int64_t> r;
        for (size_t i = 0; i < messages.size(); ++i)
            if (messages[i].first == code)
                r.push_back(times[i]);
        return r;
    }
};

// A link on a fake port at "/fake/station" with a fake command station and a fake clock.
struct LinkRig {
    platform::FakeClock clock{100000};
    // The port is given this map and not a single peer, so a peer plugged in later is found.
    std::map<std::string, std::shared_ptr<FakePeer>> peers;
    FakeStation station;
    RecordingObserver observer;
    LinkState state;
    // Declared last, so it is destroyed before the state, clock and observer it was given.
    std::unique_ptr<BusMonitorLink> link;

    explicit LinkRig(int frameSize = kLargeFrame, bool plugged = true,
                     int64_t answerTimeoutMs = BusMonitorLink::kAnswerTimeoutMs)
    {
        observer.clock = &clock;
        station.frameSize = frameSize;
        if (plugged)
            plugIn();
        link = std::make_unique<BusMonitorLink>(state, clock, std::make_unique<FakeSerialPort>(peers),
                                                "/fake/station", observer, answerTimeoutMs);
    }
    FakePeer &peer() { return *peers.at("/fake/station"); }
    void plugIn()
    {
        peers["/fake/station"] = std::make_shared<FakePeer>();
        station.attach(*peers["/fake/station"]);
    }
    void cycles(int n)
    {
        for (int i = 0; i < n; ++i)
            link->runCycle();
    }
    // Runs cycles until the station has received `count` more commands (or a limit).
    void runUntilCommands(size_t count)
    {
        // Counts from what has already arrived. Running out of the 50 cycles is no failure here,
        // so the test has to check the commands itself.
        const size_t target = station.commands.size() + count;
        for (int i = 0; i < 50 && station.commands.size() < target; ++i)
            link->runCycle();
    }
    // Starts the link and takes its first frame.
    void started()
    {
        // The first cycle runs the start sequence and the second takes the frame. Emptying the
        // sent bytes afterwards lets a test see just what it caused itself.
        cycles(2);
        peer().take();
    }
    void request(const PanelCommand &c)
    {
        std::lock_guard<std::mutex> lock(state.linkMutex);
        applyPanelCommand(state.requests, c);
    }
};

} // namespace buswatch::test
