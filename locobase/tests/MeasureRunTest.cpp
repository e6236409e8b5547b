/*
 * Runs MeasureRun against a fake bus, a fake clock and, where laps are needed, a simulated
 * measuring track. A test fills in a plan, calls start() and then lets tick() move time, station,
 * track and run forward in 5 ms steps until the phase it waits for. What the run sent is judged
 * afterwards from the bus writes for SX1, or from the station commands collected in sent and
 * speedCommands. No real time passes, so the gaps between commands can be checked to the
 * millisecond.
 */
#include "FakeThrottleBus.h"

#include "locobase/DecoderFormats.h"
#include "locobase/MeasureRun.h"
#include "common/TextLines.h"
#include "simulator/MeasuringTrack.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace locobase;
using namespace locobase::test;
using Phase = MeasureRun::Phase;

namespace {

constexpr int kFeedbackLine = 1, kFeedbackAddress = 20;
constexpr int64_t kTickMs = 5;

// A run over the fake bus with a simulated measuring track: the loco's step is the bus byte
// (SX1) or the last speed command of its slot; the station answers a registration with slot 3.
struct MeasureRunTest : ::testing::Test {
    // The run works on these three objects, so they are declared before it: members are built in
    // the order of declaration and destroyed in reverse.
    platform::FakeClock clock;
    FakeThrottleBus bus;
    LocoTexts texts;
    MeasureRun run{bus, clock, texts};
    std::optional<simulator::MeasuringTrack> track;
    bool answerRegistration = true;
    int slotSpeed = 0;
    std::vector<buslink::OrbaCommandEntry> sent;   // station commands as the link took them
    std::vector<std::pair<int64_t, int>> speedCommands;   // time, step

    MeasureRun::Plan plan(int format, int address, int start, int end)
    {
        MeasureRun::Plan p;
        p.settings.scale = "H0  1/87";
        p.settings.trackLength = 628;
        p.settings.feedbackAddress = kFeedbackAddress;
        p.settings.bus = kFeedbackLine;
        p.settings.bit1 = 1;
        p.settings.bit2 = 2;
        p.settings.warmUpTime = 2;
        p.settings.startStep = start;
        p.settings.endStep = end;
        // The start and end steps may come in either order: 10 to 60 and 20 to 10 both give laps
        // from the fastest step down.
        p.range = measureStepRange(format, start, end);
        p.format = format;
        p.address = address;
        return p;
    }
    // A lap takes longer than the pause after the lap before it (length / top speed at least
    // 1.5 s), as on a real measuring track.
    void useTrack(int topSpeed = 400)
    {
        // At 400 mm/s a lap of 628 mm takes 1.57 s, just above the required 1.5 s. A higher top
        // speed would need a longer track.
        simulator::MeasuringTrackSetup setup;
        setup.length = 628;
        setup.topSpeed = topSpeed;
        track.emplace(setup);
    }
    void setSensors(bool s1, bool s2)
    {
        // Sensor 1 is value 1 and sensor 2 value 2 of the feedback byte, matching bit1 = 1 and
        // bit2 = 2 in plan().
        bus.otherLines[{kFeedbackLine, kFeedbackAddress}] = (s1 ? 1 : 0) | (s2 ? 2 : 0);
    }
    // The link and the station: commands leave the queue; a registration is answered.
    void station()
    {
        // Code 1 registers a loco, code 2 releases its slot and code 3 sets a speed. With
        // answerRegistration off the registration is recorded but gets no slot, which is how the
        // tests play a station that stays silent.
        for (const auto &e : bus.commands) {
            sent.push_back(e);
            if (e.code == 1 && answerRegistration)
                bus.slot = 3;
            if (e.code == 3) {
                slotSpeed = e.value;
                speedCommands.push_back({clock.nowMs(), e.value});
            }
        }
        // The queue is emptied only after the loop, so each command is recorded once even though
        // station() runs twice per tick.
        bus.commands.clear();
    }
    void tick(int format)
    {
        // The order matters. The first station() call takes commands left by start() or cancel(),
        // then the track moves at the current speed and sets the sensors, and only then does the
        // run step and see them. The second call takes what the run has just sent, so its time
        // stamp is that of this tick.
        clock.advance(kTickMs);
        station();
        if (track) {
            const bool sx = format == 0;
            // For SX1 the low five bits of the byte at address 7 are the step, and the upper bits
            // are masked off. Runs with a track therefore use address 7.
            track->advance(clock.nowMs(), sx ? bus.values[7] & 31 : slotSpeed, sx ? 31 : decoderFormat(format)->topStep);
            setSensors(track->sensor1(), track->sensor2());
        }
        run.step();
        station();
    }
    void runUntil(int format, Phase phase, int64_t limitMs = 600000)
    {
        // The limit counts simulated time, so a run that hangs ends the loop: the default of
        // 600000 ms is 120000 ticks.
        const int64_t end = clock.nowMs() + limitMs;
        while (run.phase() != phase && clock.nowMs() < end)
            tick(format);
        // A failed ASSERT leaves only this helper, and the calling test goes on with its next
        // line.
        ASSERT_EQ(run.phase(), phase);
    }
    std::vector<int> codes() const
    {
        std::vector<int> r;
        for (const auto &e : sent)
            r.push_back(e.code);
        return r;
    }
};

} // namespace

TEST_F(MeasureRunTest, Sx2RunLapsFromTheEndStepDownAndReleasesItsSlot)
{
    bus.orba = true;
    // Value 128 at address 127 means that the track power is on. Setting it beforehand keeps the
    // run from switching it on itself.
    bus.values[127] = 128;
    useTrack();
    ASSERT_EQ(run.start(plan(1, 7, 10, 60)), MeasureRun::StartResult::Started);
    runUntil(1, Phase::Finished);

    // The laps use the steps found in the format's step map, from index 15 down to 3. The lowest
    // is 9 although the plan says 10, because 10 is not in this list.
    const std::vector<int> steps = {60, 56, 51, 47, 43, 39, 35, 30, 26, 22, 18, 14, 9};
    ASSERT_EQ(run.rows().size(), steps.size());
    // Starts above any real speed so that the first row passes. Each later row must be slower than
    // the one before it.
    double faster = 1e9;
    for (size_t i = 0; i < steps.size(); ++i) {
        const MeasureRun::Row &row = run.rows()[i];
        EXPECT_EQ(row.step, steps[i]);
        EXPECT_EQ(decoderFormat(1)->stepMap[size_t(row.index)], steps[i]);
        // The track's loco runs at 400 mm/s x step / 127: the measured speed follows it.
        const double expected = 400.0 * steps[i] / 127 / 3.1929481;
        // For step 60 the loco runs at 400 x 60 / 127 = 188.98 mm/s, which gives 59.19, with about
        // 1.88 allowed either way. The fixed 0.1 leaves room for the slow steps, where 3 percent
        // is very little.
        EXPECT_NEAR(std::stod(row.speed), expected, expected * 0.03 + 0.1) << steps[i];
        EXPECT_LT(std::stod(row.speed), faster);
        faster = std::stod(row.speed);
    }
    EXPECT_EQ(run.rows().front().index, 15);
    EXPECT_EQ(run.rows().back().index, 3);
    EXPECT_FALSE(run.aborted());

    // Registered once (owner of the link's answers), released at the end, loco at 0 then.
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front().code, 1);
    EXPECT_EQ(sent.front().locoAddress, 7);
    EXPECT_EQ(sent.front().slotFormat, MapDecoderFormatToSlotFormat(1));
    EXPECT_EQ(sent.back().code, 2);
    EXPECT_EQ(sent.back().slot, 3);
    EXPECT_EQ(speedCommands.back().second, 0);
    // The run must also give up the slot on the bus, not just send the release command.
    EXPECT_EQ(bus.slot, kNoSlot);
}

TEST_F(MeasureRunTest, SlotRampsUseCommandThreeAtOneHundredUpAndEightyDown)
{
    bus.orba = true;
    bus.values[127] = 128;
    // The loco runs at step 110 in slot 3 already: brought down to the warm-up step 100.
    bus.tables.current[size_t(16 * 3 + 3)] = 110;
    setSensors(false, false);
    ASSERT_EQ(run.start(plan(1, 7, 10, 60)), MeasureRun::StartResult::Started);
    runUntil(1, Phase::WarmUp, 10000);
    std::vector<int> steps;
    for (const auto &c : speedCommands)
        steps.push_back(c.second);
    std::vector<int> down;
    // The ramp begins by sending the present step 110 again, so eleven commands are expected and
    // not ten.
    for (int s = 110; s >= 100; --s)
        down.push_back(s);
    EXPECT_EQ(steps, down);
    for (size_t i = 1; i < speedCommands.size(); ++i)
        EXPECT_EQ(speedCommands[i].first - speedCommands[i - 1].first, 80);

    // Up from 0: 100 ms apart.
    bus.tables.current[size_t(16 * 3 + 3)] = 0;
    speedCommands.clear();
    // The first run has to finish and release its slot before a second one can register on the
    // same bus.
    run.cancel();
    runUntil(1, Phase::Finished, 60000);
    MeasureRun again{bus, clock, texts};
    // Drops the speeds the first run sent while it was stopping, so that only the ramp of the
    // second run is counted.
    speedCommands.clear();
    ASSERT_EQ(again.start(plan(1, 7, 10, 60)), MeasureRun::StartResult::Started);
    // The loop is written out because tick() steps the fixture's own run. The 4000 rounds are 20
    // s, about twice what 100 steps of 100 ms need.
    for (int i = 0; i < 4000 && again.phase() != Phase::WarmUp; ++i) {
        clock.advance(kTickMs);
        station();
        again.step();
        station();
    }
    // Steps 0 to 100 inclusive make 101 commands, as the ramp sends its starting step too.
    ASSERT_EQ(speedCommands.size(), 101u);
    EXPECT_EQ(speedCommands.front().second, 0);
    EXPECT_EQ(speedCommands.back().second, 100);
    EXPECT_EQ(speedCommands[1].first - speedCommands[0].first, 100);
}

TEST_F(MeasureRunTest, Sx1RunWritesTheStepAloneTwoHundredMsApart)
{
    bus.values[127] = 128;
    bus.values[7] = 0xE0 | 27;   // light, horn, direction set, step 27
    useTrack();
    ASSERT_EQ(run.start(plan(0, 7, 20, 10)), MeasureRun::StartResult::Started);
    // The first time is entered by hand because the write of step 27 comes from start(), before
    // any tick. The loop then adds the two writes seen while ticking.
    std::vector<int64_t> times = {clock.nowMs()};
    while (run.phase() != Phase::WarmUp) {
        const size_t before = bus.writes.size();
        tick(0);
        if (bus.writes.size() != before)
            times.push_back(clock.nowMs());
    }
    EXPECT_EQ(times, (std::vector<int64_t>{times[0], times[0] + 200, times[0] + 400}));
    // Down from 27 to the warm-up step 25, each write the step alone.
    ASSERT_EQ(bus.writes, (std::vector<FakeThrottleBus::Write>{{7, 27}, {7, 26}, {7, 25}}));
    runUntil(0, Phase::Finished);
    std::vector<int> measured;
    for (const auto &row : run.rows())
        measured.push_back(row.step);
    EXPECT_EQ(measured, (std::vector<int>{20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10}));
    for (const auto &w : bus.writes) {
        EXPECT_EQ(w.address, 7);
        // The upper three bits stay clear in each write, although the byte held them set before
        // the run.
        EXPECT_EQ(w.value & ~31, 0);
    }
    EXPECT_EQ(bus.writes.back().value, 0);
}

TEST_F(MeasureRunTest, TrackPowerIsSwitchedOnLineZero)
{
    setSensors(false, false);
    // No tick follows: start() itself has to switch the power on, and before any other write.
    run.start(plan(0, 7, 5, 25));
    ASSERT_FALSE(bus.writes.empty());
    EXPECT_EQ(bus.writes.front().address, 127);
    EXPECT_EQ(bus.writes.front().value, 128);
}

TEST_F(MeasureRunTest, AnOccupiedSensorMovesNoLoco)
{
    bus.values[127] = 128;
    bus.orba = true;
    // One occupied sensor, whichever it is, must stop both kinds of loco. Since a rejected start
    // leaves the run inactive, the same object can be started again at once.
    for (const auto &[s1, s2] : {std::pair{true, false}, std::pair{false, true}}) {
        setSensors(s1, s2);
        EXPECT_EQ(run.start(plan(1, 7, 5, 25)), MeasureRun::StartResult::SensorOccupied);
        EXPECT_EQ(run.start(plan(0, 7, 5, 25)), MeasureRun::StartResult::SensorOccupied);
    }
    EXPECT_TRUE(bus.writes.empty());
    EXPECT_TRUE(bus.commands.empty());
    EXPECT_FALSE(run.active());
}

// A loco the throttle would refuse is not measured either: nothing is sent, not even the
// track power, for an address its format does not take or for a format other than SX1 on a PC
// interface (it would drive the SX1 loco of the same number).
TEST_F(MeasureRunTest, ALocoTheThrottleRefusesGetsNothingNotEvenTrackPower)
{
    setSensors(false, false);
    struct Case {
        bool station;
        int format, address;
    };
    // On the station, address 0 is refused for format 3 and address 112 for SX1. On the PC
    // interface the format alone is enough, so 7 and 100 are refused there although they are valid
    // SX1 addresses.
    for (const Case c : {Case{true, 3, 0}, Case{false, 3, 0}, Case{false, 3, 100}, Case{false, 1, 7},
                         Case{false, 7, 14}, Case{true, 0, 112}}) {
        bus.orba = c.station;
        EXPECT_TRUE(run.refusal(std::to_string(c.address), c.format)) << c.format << "/" << c.address;
        EXPECT_EQ(run.start(plan(c.format, c.address, 5, 10)), MeasureRun::StartResult::Refused)
            << c.format << "/" << c.address;
        EXPECT_TRUE(bus.writes.empty()) << c.format << "/" << c.address;
        EXPECT_TRUE(bus.commands.empty()) << c.format << "/" << c.address;
        EXPECT_FALSE(run.active());
    }
    bus.orba = false;
    EXPECT_FALSE(run.refusal("100", 0));
    // The same interface takes address 100 as SX1, which shows that the refusal of format 3 with
    // 100 came from the format and not from the number.
    EXPECT_EQ(run.start(plan(0, 100, 5, 25)), MeasureRun::StartResult::Started);
}

TEST_F(MeasureRunTest, CancelDuringTheWarmUpSlowsTheLocoAndReleasesTheSlot)
{
    bus.orba = true;
    bus.values[127] = 128;
    setSensors(false, false);
    ASSERT_EQ(run.start(plan(1, 7, 10, 60)), MeasureRun::StartResult::Started);
    runUntil(1, Phase::WarmUp, 20000);
    ASSERT_EQ(slotSpeed, 100);
    // The run is marked as aborted at once, but it has to go on being stepped: the loco is still
    // at 100, and the phase becomes Finished only after the ramp down and the release of the slot.
    run.cancel();
    EXPECT_TRUE(run.aborted());
    runUntil(1, Phase::Finished, 60000);
    EXPECT_EQ(slotSpeed, 0);
    // One decoder step at a time.
    EXPECT_EQ(speedCommands.back().second, 0);
    // The last two commands are 1 and 0, so the loco is not stopped in one jump from a higher
    // step.
    EXPECT_EQ(speedCommands[speedCommands.size() - 2].second, 1);
    EXPECT_EQ(sent.back().code, 2);
    EXPECT_EQ(sent.back().slot, 3);
    EXPECT_TRUE(run.rows().empty());
}

TEST_F(MeasureRunTest, CancelDuringALapKeepsTheRowsAndSlowsDown)
{
    bus.values[127] = 128;
    useTrack();
    ASSERT_EQ(run.start(plan(0, 7, 5, 25)), MeasureRun::StartResult::Started);
    while (run.rows().size() < 3)
        tick(0);
    // Closing the window ends the run like a cancel and is also remembered for closedByWindow().
    // The lap under way adds no row, so the three finished ones remain.
    run.windowClosed();
    EXPECT_TRUE(run.closedByWindow());
    runUntil(0, Phase::Finished, 60000);
    EXPECT_EQ(run.rows().size(), 3u);
    EXPECT_EQ(bus.writes.back().value, 0);
}

TEST_F(MeasureRunTest, NoSlotAfterFourAttemptsAsksAndGivingUpMovesNothing)
{
    bus.orba = true;
    bus.values[127] = 128;
    setSensors(false, false);
    answerRegistration = false;
    ASSERT_EQ(run.start(plan(1, 7, 10, 60)), MeasureRun::StartResult::Started);
    runUntil(1, Phase::AskSlotRetry, 10000);
    // Four registrations without an answer lead to the question. Saying yes starts another four,
    // eight in all, and saying no finishes the run at once, without a tick.
    EXPECT_EQ(codes(), (std::vector<int>{1, 1, 1, 1}));
    run.answerSlotRetry(true);
    runUntil(1, Phase::AskSlotRetry, 10000);
    EXPECT_EQ(codes().size(), 8u);
    run.answerSlotRetry(false);
    EXPECT_EQ(run.phase(), Phase::Finished);
    EXPECT_TRUE(speedCommands.empty());
    // An answer after all: the retry finds it.
    MeasureRun late{bus, clock, texts};
    answerRegistration = true;
    ASSERT_EQ(late.start(plan(1, 7, 10, 60)), MeasureRun::StartResult::Started);
    // 200 rounds are one second, enough to get the slot and begin the ramp but not to reach the
    // warm-up.
    for (int i = 0; i < 200; ++i) {
        clock.advance(kTickMs);
        station();
        late.step();
        station();
    }
    EXPECT_EQ(late.phase(), Phase::RampToWarmUp);
    EXPECT_EQ(late.slot(), 3);
}

// The status lines come from the program's language: the pause between laps and the end of
// the run in each of the four languages, no German in the others.
TEST_F(MeasureRunTest, StatusLinesAreInTheProgramsLanguage)
{
    struct Case {
        const char *suffix;
        const char *pause;
        const char *seconds;
        const char *done;
    };
    const Case cases[] = {{"DE", "  Verzögerung: ", " Sek.", "  Fertig"},
                          {"EN", "  Pause: ", " s", "  Done"},
                          {"IT", "  Pausa: ", " s", "  Finito"},
                          {"FR", "  Pause : ", " s", "  Terminé"}};
    for (const Case &c : cases) {
        const common::TextLinesResult lines =
            common::readTextLines(std::string(KV_RESOURCE_DIR) + "/RorOD_V4.Lang_" + c.suffix);
        ASSERT_TRUE(lines.ok) << c.suffix;
        // Replaced in place, because the run reads its texts from this object. The same run is
        // started again for each language, which works because the pass before it ended in
        // Finished.
        texts = LocoTexts();
        texts.storeLanguageLines(lines.lines);
        bus.values[127] = 128;
        bus.values[7] = 0;
        useTrack();
        // Steps 12 to 10 give just three laps, enough for the pause between laps to appear.
        ASSERT_EQ(run.start(plan(0, 7, 12, 10)), MeasureRun::StartResult::Started) << c.suffix;
        std::vector<std::string> shown;
        const int64_t end = clock.nowMs() + 600000;
        while (run.phase() != Phase::Finished && clock.nowMs() < end) {
            tick(0);
            // Only changes are kept, since the same status stands for many ticks.
            if (shown.empty() || shown.back() != run.status())
                shown.push_back(run.status());
        }
        ASSERT_EQ(run.phase(), Phase::Finished) << c.suffix;
        // Only the start and the end of the pause line are compared, as the number of seconds
        // stands between them.
        const auto pause = std::find_if(shown.begin(), shown.end(),
                                        [&](const std::string &s) { return s.starts_with(c.pause); });
        ASSERT_NE(pause, shown.end()) << c.suffix;
        EXPECT_TRUE(pause->ends_with(c.seconds)) << *pause;
        EXPECT_NE(std::find(shown.begin(), shown.end(), c.done), shown.end()) << c.suffix;
        if (std::string(c.suffix) != "DE")
            for (const std::string &s : shown)
                for (const char *german : {"Fertig", "Sek.", "Verzögerung", "fährt", "warte"})
                    EXPECT_EQ(s.find(german), std::string::npos) << c.suffix << ": " << s;
    }
}
