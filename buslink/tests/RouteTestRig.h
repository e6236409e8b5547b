#pragma once

// The replay harness with the route logic on top: real switching of turnouts, signals and
// buttons, the route runner with its trace, and recording stand-ins for the shell. UI texts
// read "<number>" so a test sees which text went where.

#include "ReplayHarness.h"

#include "buslinktest/InterlockingCheck.h"
#include "buslinktest/LinkAccess.h"
#include "buslink/LayoutOutputs.h"
#include "buslink/RouteRunner.h"

#include <filesystem>
#include <map>

namespace buslink::test {

inline std::string demoLayoutPath()
{
    const std::filesystem::path tests = std::filesystem::path(KV_TEST_DATA_DIR).parent_path();
    return (tests.parent_path().parent_path() / "examples" / "demo" / "Demo.bws").string();
}

struct RouteSwitchingHost final : SwitchingHost {
    const common::LanguageTexts *texts = nullptr;
    std::string uiText(int number) const override
    {
        return texts ? texts->uiText(number) : "<" + std::to_string(number) + ">";
    }
};

struct RecordingRouteHost final : RouteHost {
    std::vector<std::string> objectLog, deskTrace, operationLog, fittedTexts, sounds, turntableInputs;
    std::vector<std::string> netMessages; // "block state text"
    std::vector<std::string> drives; // "name step delay"
    std::set<std::pair<std::string, int>> selected;
    std::map<std::string, RouteLoco> locos;
    std::set<std::string> soundFiles; // files that exist
    bool logOn = false;
    bool traceOn = false;
    int lDelay = 0;

    // "<number>", or the texts of a language file a test points it at.
    const common::LanguageTexts *texts = nullptr;
    std::string uiText(int number) const override
    {
        return texts ? texts->uiText(number) : "<" + std::to_string(number) + ">";
    }
    std::string timeOfDay() const override { return "12:34:56"; }
    bool objectLogOn() const override { return logOn; }
    bool objectLogSelects(const std::string &word, int number) const override
    {
        return selected.count({ word, number }) > 0;
    }
    bool objectLogSelectsLoco(const std::string &name) const override { return selected.count({ "Lok:" + name, 0 }) > 0; }
    void logObjectEvent(const TraceText &text) override { objectLog.push_back(text.filed); }
    bool deskTraceOn() const override { return traceOn; }
    void appendDeskTrace(const std::string &line) override { deskTrace.push_back(line); }
    void writeOperationLog(const std::string &text) override
    {
        operationLog.push_back(text);
        if (lineWritten)
            lineWritten(operationLog.size() - 1, text);
    }
    // Told of every operation-log line as it is written (its index and text).
    std::function<void(size_t, const std::string &)> lineWritten;
    void sendNetTextMessage(int block, int state, const std::string &text) override
    {
        netMessages.push_back(std::to_string(block) + " " + std::to_string(state) + " " + text);
    }
    void drawFittedText(int x, int y, const std::string &text, int, int) override
    {
        fittedTexts.push_back(std::to_string(x) + "," + std::to_string(y) + " " + text);
    }
    void handleTurntableInput(int button) override { turntableInputs.push_back(std::to_string(button)); }
    bool findRouteLoco(const std::string &name, RouteLoco &loco) override
    {
        auto it = locos.find(name);
        if (it == locos.end())
            return false;
        loco = it->second;
        return true;
    }
    void driveRouteLoco(const RouteLoco &loco, int step, int delay) override
    {
        drives.push_back(loco.name + " " + std::to_string(step) + " " + std::to_string(delay));
    }
    int locoDelaySetting() const override { return lDelay; }
    RouteSound playRouteSound(const std::string &file) override
    {
        sounds.push_back(file);
        return soundFiles.count(file) ? RouteSound::Played : RouteSound::Missing;
    }
};

// What the route trace window and the condition window were told.
struct RecordingTraceSink final : RouteTraceSink {
    std::vector<std::string> lines; // newest last; gaps are ""
    std::vector<uint32_t> topColours;
    std::map<int, std::pair<std::string, uint32_t>> rows;
    std::vector<std::string> statuses;
    int rowClears = 0;

    void insertTraceLine(const std::string &line) override { lines.push_back(line); }
    void insertTraceGap() override { lines.push_back({}); }
    void colourTraceTop(uint32_t colour) override { topColours.push_back(colour); }
    void clearConditionRows() override
    {
        ++rowClears;
        rows.clear();
    }
    void setConditionRow(int row, const std::string &text, uint32_t colour) override { rows[row] = { text, colour }; }
    void setConditionStatus(const std::string &text) override { statuses.push_back(text); }
    bool has(const std::string &line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
    bool hasPart(const std::string &part) const
    {
        return std::any_of(
            lines.begin(), lines.end(), [&](const std::string &l) { return l.find(part) != std::string::npos; });
    }
};

class RouteRig : public ReplayHarness
{
public:
    SwitchingSettings switchSettings;
    RouteSwitchingHost switchHost;
    EvaluatedSwitchBus switchBus { access, evaluator };
    RecordingRouteHost host;
    RecordingTraceSink sink;
    RouteTrace trace;
    // The runner receives the timed releases of the outputs, which it refers to in turn.
    RouteRunner runner { RouteContext { interlocking, clock, access, drawer, outputs, host, trace } };
    LayoutOutputs outputs { SwitchingContext { interlocking, index, clock, switchSettings, switchBus, drawer, desk, switchHost },
        &runner };

    explicit RouteRig(bool demo = true)
    {
        evaluator.setSwitching(&outputs);
        trace.setSink(&sink);
        trace.setWindowOpen(true);
        if (demo) {
            loadFile(demoLayoutPath(), { makeLoco("V200", 37), makeLoco("BR01", 38) });
            runner.layoutLoaded();
        }
    }

    // Every host of the rig answers the desk's texts (German unless useLanguage chose
    // another), as the desk does, in place of the text numbers.
    void useDeskTexts()
    {
        switchHost.texts = &desk.texts;
        host.texts = &desk.texts;
        reporter.texts = &desk.texts;
    }

    // One worker cycle of the bus and the routes.
    void routeCycle()
    {
        cycle();
        runner.RunRouteStepQueue();
        runner.EvaluateRouteTriggers();
        runner.ProcessTimedBlockReleases();
        outputs.signals.stopProceedsIntoChangedBlocks();
        outputs.signals.ProcessDelayedSignalAspects();
        passage.observe(layout, track());
    }
    // Worker cycles 1 ms apart until the condition holds (at most n); true when it did.
    template <typename Condition> bool cyclesUntil(Condition done, int n = 20000)
    {
        for (int i = 0; i < n; ++i) {
            if (done())
                return true;
            routeCycle();
            tick(1);
        }
        return done();
    }
    // What the station shows for a signal: its bits in the bytes the station was sent.
    int shownAtStation(const diagram::Signal &s) const
    {
        return diagram::signalShown(s.type, s.inverted != 0,
                                    diagram::signalAspectFromByte(s, bus.bytes[size_t(s.busLine)][size_t(s.address)]));
    }
    // Where the routes' trains went, as the checks judge it: watched after every bit the bus
    // reports and every cycle.
    TrainPassage passage;
    StationView track() const
    {
        return StationView{[this](int line, int address) { return int(bus.bytes[size_t(line)][size_t(address)]); },
                           [this](int line, int address) { return link.image().get(line, address) & 0xFF; },
                           switchSettings.drehen != 0, switchSettings.rmAus != 0};
    }
    bool setBit(int line, int address, int bit, bool on)
    {
        const bool done = ReplayHarness::setBit(line, address, bit, on);
        passage.observe(layout, track());
        return done;
    }
    // The checker saw a train pass the block before the state the test set up (a route restored
    // after it let the block go behind its train): occupied, then free, as the detector showed.
    void trainPassedBefore(int block)
    {
        const diagram::Block &b = layout.blocks[size_t(block)];
        for (const bool occupied : {true, false})
            passage.observe(layout, StationView{{}, [&](int line, int address) {
                                                    const int v = link.image().get(line, address) & 0xFF;
                                                    if (line != b.busLine || address != b.address)
                                                        return v;
                                                    const int mask = 1 << (b.bit - 1);
                                                    return occupied ? v | mask : v & ~mask;
                                                }});
    }
    // The station-image checker judging the bytes the station was sent.
    StationImageCheck stationCheck() const
    {
        return StationImageCheck{[this](int line, int address) { return int(bus.bytes[size_t(line)][size_t(address)]); }};
    }
    // The turntable reports standing where its last command sent it, as the demo's does once
    // it has turned (the host takes the press without a write).
    void turntableStands(int n = 1)
    {
        const diagram::Turntable &t = layout.turntables[size_t(n)];
        fromBus(t.busLine, t.address, 0x40 | (t.targetPosition & 0x3F));
    }
    int state(int route) const { return layout.routes[size_t(route)].state; }
    int blockState(int block) const { return layout.blocks[size_t(block)].state; }
    const std::string &turnoutHolder(int t) const { return layout.turnouts[size_t(t)].requestLoco; }
    const std::string &signalHolder(int s) const { return layout.signals[size_t(s)].requestLoco; }
    bool setToState(int route, int wanted, int n = 20000)
    {
        return cyclesUntil([&] { return state(route) == wanted; }, n);
    }
    // Fills the desk's lane of the write queue with writes to bytes no demo object uses: the
    // writes that follow are refused until the lane drains.
    void fillDeskLane() { fillLane(BusWrite { 0, 0, 1, 0, 0, 0, 0 }); }
    // The same for the timetable's lane.
    void fillTimetableLane() { fillLane(BusWrite { 0, 0, 1, OriginTimetable, 1, 10, 0 }); }
    void fillLane(BusWrite w)
    {
        for (w.line = 2; w.line <= 4; ++w.line)
            for (w.address = 0; w.address < 127; ++w.address)
                if (!BusLinkTestAccess::queueWrite(link, w))
                    return;
    }
    // The objects of a route's check list.
    std::vector<diagram::RouteCheckEntry> checkList(int route) const
    {
        const auto [first, end] = runner.checkEntries(route);
        return { layout.checkEntries.begin() + std::ptrdiff_t(first), layout.checkEntries.begin() + std::ptrdiff_t(end) };
    }
};

} // namespace buslink::test
