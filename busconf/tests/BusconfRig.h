#pragma once

#include "FakePort.h"
#include "FakeStation.h"

#include "busconf/BusconfCore.h"

#include <mutex>
#include <vector>

namespace busconf::test {

using buslink::test::FakePeer;
using buslink::test::FakeSerialPort;
using buslink::test::FakeStation;
using buslink::test::kRowStandard;
using buslink::test::kRowStation;

// What the worker showed, in order.
struct RecordingSink final : BusWorkerSink {
    struct Event {
        std::string what;
        int a = 0;
        int b = 0;
        bool operator==(const Event &) const = default;
    };
    mutable std::mutex mutex;
    std::vector<Event> events;

    void add(std::string what, int a, int b = 0)
    {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back({std::move(what), a, b});
    }
    void portStateShown(int port, int state) override { add("port", port, state); }
    void programmingModeShown(bool on) override { add("mode", on); }
    void trackPowerShown(bool on) override { add("power", on); }
    void manualRowShown(int row, int value) override { add("row", row, value); }
    void turntablePositionShown(int position) override { add("position", position); }
    void sequenceAnswered(const SequenceAnswer &answer) override { add("answer", answer.tag, answer.d[0]); }
    void fieldMarked(MarkedField field, int index, bool on) override
    {
        add(on ? "red" : "back", int(field), index);
    }
    void sequenceFinished(bool cancelled) override { add("finished", cancelled); }
    void sequenceStopped(const SequenceStop &stop) override
    {
        add(stop.job == SequenceJob::Read      ? "no answer read"
            : stop.job == SequenceJob::Program ? "no answer program"
                                               : "no answer command",
            stop.reg);
    }
    std::vector<Event> take()
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<Event> out;
        out.swap(events);
        return out;
    }
};

// busconf's link on fake ports "/fake/comN" with a fake clock.
struct LinkRig {
    platform::FakeClock clock{100000};
    std::map<std::string, std::shared_ptr<FakePeer>> peers;
    BusconfLink link{clock, [this] { return std::make_unique<FakeSerialPort>(peers); },
                     [](int n) { return "/fake/com" + std::to_string(n); }};

    FakePeer &peer(int com)
    {
        auto &p = peers["/fake/com" + std::to_string(com)];
        if (!p)
            p = std::make_shared<FakePeer>();
        return *p;
    }
    void mapLine(int line, int com, int row, int sxBus = 0)
    {
        link.link().busLine(line) = buslink::BusLineEntry{int8_t(com), 1, int8_t(sxBus)};
        link.link().comPortInfo(com).row = int8_t(row);
        link.link().comPortInfo(com).baudChoice = 0;
        link.link().comPortInfo(com).used = 1;
        peer(com);
    }
};

// The bytes a page request of the two-byte interfaces asks with.
inline std::vector<uint8_t> pageRequest(int page)
{
    if (page == 127)
        return {0x7F, 0x7F};
    std::vector<uint8_t> r;
    for (int a = page; a < page + 8; ++a)
        r.insert(r.end(), {uint8_t(a), uint8_t(a)});
    return r;
}

// The bus worker running module sequences over a fake port on a fake clock.
struct SequenceRig : LinkRig {
    ModuleWriteQueue writes;
    RecordingSink sink;
    BusWorker worker{link, writes, clock, sink};

    SequenceRig()
    {
        mapLine(0, 1, kRowStandard);
        // The interface answers its polls with the bus as the link holds it.
        buslink::test::answerPolls(peer(1), [this](int a) { return link.image().get(0, a); });
        link.openPorts();
        // The first page's answer is taken now, so no answer given before a test sets the bus
        // arrives after it.
        link.pollStep();
        peer(1).take();
        worker.resetShownValues();
    }
    struct Written {
        int address, value;
        int64_t at;
        bool operator==(const Written &) const = default;
    };
    // Cycles of 1 ms until the sequence ended; every write with the time it went out.
    std::vector<Written> runToEnd(int64_t limitMs = 5000)
    {
        std::vector<Written> out;
        const int64_t start = clock.nowMs();
        for (int64_t t = 0; t < limitMs && (worker.sequenceRunning() || !writes.empty() || !link.link().writeQueue().empty()); ++t) {
            worker.runCycle();
            const auto bytes = peer(1).take();
            for (size_t i = 0; i + 1 < bytes.size(); i += 2)
                if (bytes[i] >= 0x80)
                    out.push_back({bytes[i] - 0x80, bytes[i + 1], clock.nowMs() - start});
            clock.advance(1);
        }
        return out;
    }
};


// The writes of a sequence with the pause that follows each, as the steps say.
struct PlannedWrite {
    int address, value;
    int64_t pauseMs;
    bool operator==(const PlannedWrite &) const = default;
};
inline std::vector<PlannedWrite> plannedWrites(const ModuleSequence &s)
{
    std::vector<PlannedWrite> out;
    for (const SequenceStep &step : s.steps()) {
        if (step.kind == SequenceStep::Write)
            out.push_back({step.address, step.value, 0});
        else if (step.kind == SequenceStep::Pause && !out.empty())
            out.back().pauseMs += step.ms;
    }
    return out;
}

} // namespace busconf::test
