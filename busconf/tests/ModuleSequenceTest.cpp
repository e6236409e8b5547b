// Module sequences in the bus worker, on a fake clock.

#include "buslinktest/LinkAccess.h"
#include "BusconfRig.h"

#include "busconf/ModuleTypes.h"
#include "busconf/FunctionModule.h"
#include "busconf/TimerModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <deque>
#include <map>

using namespace busconf;
using namespace busconf::test;
using Event = RecordingSink::Event;

namespace {

} // namespace

TEST(ModuleSequence, AddressModuleProgramKeepsItsPausesAndOtherWritesWait)
{
    SequenceRig rig;
    ASSERT_TRUE(rig.worker.startSequence(address_module::programSequence("17")));
    EXPECT_FALSE(rig.worker.startSequence(address_module::programSequence("18")));
    rig.writes.queue(ModuleWriteAddress, 50, 9);   // a manual write while the sequence runs
    const auto written = rig.runToEnd();
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written[0].address, 0);
    EXPECT_EQ(written[0].value, 17);
    EXPECT_EQ(written[1].address, 0);
    EXPECT_EQ(written[1].value, 17);
    EXPECT_GE(written[1].at - written[0].at, 400);
    EXPECT_LE(written[1].at - written[0].at, 403);
    EXPECT_EQ(written[2].address, 50);   // after the sequence, never inside it
    EXPECT_GE(written[2].at - written[1].at, 100);
    const auto events = rig.sink.take();
    EXPECT_NE(std::find(events.begin(), events.end(), Event{"finished", 0}), events.end());
}

// The fixed pauses count on the pause clock alone: the worker's own clock may run on for long
// without ending one, and the pause clock ends it at once.
TEST(ModuleSequence, PausesCountOnThePauseClock)
{
    SequenceRig rig;
    platform::FakeClock pauses{5000};
    rig.worker.setPauseClock(pauses);
    ASSERT_TRUE(rig.worker.startSequence(ModuleSequence().write(0, 5, 400).write(1, 7, 0)));
    std::vector<SequenceRig::Written> written = rig.runToEnd(1000);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].address, 0);
    EXPECT_TRUE(rig.worker.sequenceRunning());
    pauses.advance(399);
    EXPECT_TRUE(rig.runToEnd(10).empty());
    pauses.advance(1);
    written = rig.runToEnd();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].address, 1);
    EXPECT_EQ(written[0].value, 7);
    EXPECT_FALSE(rig.worker.sequenceRunning());
}

TEST(ModuleSequence, ReadReportsTheAddressesZeroToThree)
{
    SequenceRig rig;
    buslink::BusLinkTestAccess::image(rig.link.link()).set(0, 0, 42);
    ASSERT_TRUE(rig.worker.startSequence(address_module::readSequence()));
    EXPECT_TRUE(rig.runToEnd().empty());   // the address module is read without a write
    auto events = rig.sink.take();
    events.erase(std::remove_if(events.begin(), events.end(),
                                [](const Event &e) { return e.what != "answer" && e.what != "finished"; }),
                 events.end());
    EXPECT_EQ(events, (std::vector<Event>{{"answer", address_module::kAnswerTag, 42}, {"finished", 0}}));
    SequenceAnswer a;
    a.d = {42, 0, 0, 0};
    EXPECT_EQ(address_module::shownAddress(a), "042");
}

// A polled interface answers page by page: a read shows the module's bytes as the bus holds
// them once the read began, not the image of an earlier round of pages.
TEST(ModuleSequence, ReadOnAPolledInterfaceWaitsForTheFirstPageAskedAfterIt)
{
    SequenceRig rig;
    std::array<int, 128> bus{};
    buslink::test::answerPolls(rig.peer(1), [&](int a) { return bus[size_t(a)]; });
    bus[0] = 12;   // the module puts its address on the bus just before the read
    ASSERT_TRUE(rig.worker.startSequence(four_register::readSequence()));
    rig.runToEnd();
    auto events = rig.sink.take();
    std::erase_if(events, [](const Event &e) { return e.what != "answer" && e.what != "finished"; });
    EXPECT_EQ(events, (std::vector<Event>{{"answer", four_register::kAnswerTag, 12}, {"finished", 0}}));
}

TEST(ModuleSequence, CancelEndsAtTheNextCancelPoint)
{
    SequenceRig rig;
    ModuleSequence s;
    s.askRegister(5, 100, 1).cancelPoint().askRegister(6, 100, 2);
    ASSERT_TRUE(rig.worker.startSequence(s));
    rig.worker.runCycle();   // register 5 goes out
    rig.worker.cancelSequence();
    const auto written = rig.runToEnd();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].value, 5);
    const auto events = rig.sink.take();
    auto answered = [&events](int tag) {
        return std::any_of(events.begin(), events.end(), [tag](const Event &e) { return e.what == "answer" && e.a == tag; });
    };
    EXPECT_TRUE(answered(1));
    EXPECT_FALSE(answered(2));
    EXPECT_NE(std::find(events.begin(), events.end(), Event{"finished", 1}), events.end());
    EXPECT_FALSE(rig.worker.sequenceRunning());
}

TEST(ModuleSequence, FourRegisterModuleBothWays)
{
    SequenceAnswer a;
    a.d = {12, 0b10000101, 200, 100};
    const four_register::Fields f = four_register::fromAnswer(a);
    EXPECT_EQ(f.address, "012");
    EXPECT_EQ(f.value, "200");
    EXPECT_EQ(f.scaled, "080");
    EXPECT_EQ(f.second, (std::array<bool, 8>{true, false, true, false, false, false, false, true}));

    SequenceRig rig;
    ASSERT_TRUE(rig.worker.startSequence(four_register::programSequence(f)));
    const auto written = rig.runToEnd();
    ASSERT_EQ(written.size(), 4u);
    const std::vector<std::pair<int, int>> expected{{0, 12}, {1, 0b10000101}, {2, 200}, {3, 100}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(written[i].address, expected[i].first);
        EXPECT_EQ(written[i].value, expected[i].second);
        if (i > 0)
            EXPECT_GE(written[i].at - written[i - 1].at, 100);
    }
    // A scaled value beyond one byte is held at 255 instead of spilling.
    EXPECT_EQ(four_register::scaledToByte("999"), 255);
    EXPECT_EQ(four_register::scaledToByte(""), 0);
}

TEST(ModuleSequence, BitPatternChecksAndConfirmation)
{
    std::array<bool, 8> none{};
    std::array<bool, 8> bit3{};
    bit3[2] = true;
    EXPECT_EQ(bit_pattern::check("", bit3), bit_pattern::kNoAddress);
    EXPECT_EQ(bit_pattern::check("  ", bit3), bit_pattern::kNoAddress);
    EXPECT_EQ(bit_pattern::check("40", none), bit_pattern::kNoBit);
    EXPECT_EQ(bit_pattern::check("40", bit3), "");

    for (const bool answers : {true, false}) {
        SCOPED_TRACE(answers);
        SequenceRig rig;
        ASSERT_TRUE(rig.worker.startSequence(bit_pattern::programSequence("40", bit3)));
        rig.worker.runCycle();   // the pattern is queued
        rig.worker.runCycle();   // and goes out
        ASSERT_EQ(rig.link.image().get(0, 40), 4);
        if (answers)
            buslink::BusLinkTestAccess::image(rig.link.link()).set(0, 40, 255);
        const int64_t start = rig.clock.nowMs();
        const auto written = rig.runToEnd(10000);
        const int64_t took = rig.clock.nowMs() - start;
        auto events = rig.sink.take();
        const auto answer = std::find_if(events.begin(), events.end(), [](const Event &e) { return e.what == "answer"; });
        ASSERT_NE(answer, events.end());
        EXPECT_EQ(answer->a, bit_pattern::kConfirmTag);
        EXPECT_EQ(answer->b, answers ? 1 : 0);
        // Shown for 2 s when confirmed; after the 3 s wait, 3 s more when not.
        EXPECT_NEAR(double(took), answers ? 2000.0 : 6000.0, 20.0);
    }
}

TEST(ModuleSequence, RangeModuleValues)
{
    using namespace range_module;
    EXPECT_EQ(scaledText(5, true), "1.75");
    EXPECT_EQ(scaledText(13, true), "1.75");   // only bits 0..2
    EXPECT_EQ(scaledText(31, false), "2.48");
    EXPECT_EQ(secondPairFrom(0), 0);
    EXPECT_EQ(secondPairFrom(8), 1);
    EXPECT_EQ(secondPairFrom(16), -1);
    EXPECT_EQ(versionText(5, 1), "     1.5");
    EXPECT_DOUBLE_EQ(decimalOfField("1,4"), 1.4);

    struct Case {
        const char *scaled;
        bool hardwareA, secondChosen, thirdSecond;
        const char *address, *small;
        int refusal, smallRefusal;
        bool ask;
        int n, u;
    };
    const Case cases[] = {
        {"1,4", true, true, true, "20", "3", 0, 0, false, 4 + 8 + 64, 3},
        {"1,4", true, false, false, "20", "3", 0, 0, true, 4, 3},
        {"2,2", true, true, false, "20", "3", 625, 0, false, 0, 0},
        {"2,2", false, true, false, "20", "3", 0, 0, false, 28, 0},
        {"2,0", false, true, false, "20", "", 0, 0, false, 25, 0},
        {"1,0", true, true, false, "112", "3", 624, 0, false, 0, 0},
        {"1,0", true, true, false, "20", "8", 0, 626, false, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.scaled) + " " + c.address + " " + c.small);
        const ProgramPlan plan = programPlan({c.address, c.scaled, c.small, c.hardwareA, c.secondChosen, c.thirdSecond});
        EXPECT_EQ(plan.refusalText, c.refusal);
        EXPECT_EQ(plan.smallRefusalText, c.smallRefusal);
        if (c.refusal || c.smallRefusal) {
            EXPECT_TRUE(plan.sequence.empty());
            continue;
        }
        EXPECT_EQ(plan.askSecond, c.ask);
        std::vector<std::pair<int, int>> writes;
        for (const SequenceStep &s : plan.sequence.steps())
            if (s.kind == SequenceStep::Write)
                writes.emplace_back(s.address, s.value);
        EXPECT_EQ(writes, (std::vector<std::pair<int, int>>{{0, 1}, {1, 20}, {0, 2}, {1, c.n}, {0, 3}, {1, c.u}}));
    }
}

TEST(ModuleSequence, TimerModuleAnswers)
{
    using namespace timer_module;
    Fields f;
    showAnswer({1, {0, 7, 0, 0}}, f);
    showAnswer({2, {0, 2 + 1, 0, 0}}, f);
    showAnswer({3, {0, 128 + 100, 0, 0}}, f);   // bit 7: seven bits of time, pair B neither
    showAnswer({4, {0, 64 + 32, 0, 0}}, f);     // bit 6: pair B's first option
    showAnswer({5, {0, 127, 0, 0}}, f);         // bit 6 set with the time's six bits
    showAnswer({6, {0, 10, 0, 0}}, f);
    EXPECT_EQ(f.address, "007");
    EXPECT_FALSE(f.firstCheck);
    EXPECT_TRUE(f.secondCheck);
    EXPECT_FALSE(f.firstOption);
    const Channel expected[] = {{true, -1, "16.00"}, {false, 0, "5.12"}, {false, 0, "10.08"}, {false, 1, "1.60"}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(f.channels[size_t(k)].pulse, expected[k].pulse) << k;
        EXPECT_EQ(f.channels[size_t(k)].pairB, expected[k].pairB) << k;
        EXPECT_EQ(f.channels[size_t(k)].time, expected[k].time) << k;
    }
    // Ten registers, a cancel point after each.
    const ModuleSequence read = readSequence();
    EXPECT_EQ(std::count_if(read.steps().begin(), read.steps().end(),
                            [](const SequenceStep &s) { return s.kind == SequenceStep::CancelPoint; }),
              10);
}

TEST(ModuleSequence, TimerModuleProgram)
{
    using namespace timer_module;
    Fields f;
    f.address = "10";
    f.secondCheck = false;
    f.firstOption = false;
    for (Channel &c : f.channels)
        c = {false, 0, "5.12"};
    f.channels[1] = {true, -1, "20,32"};   // 127 steps with bit 7
    f.channels[2] = {false, 1, "0.16"};
    const ProgramPlan plan = programPlan(f);
    ASSERT_EQ(plan.refusedChannel, -1);
    std::vector<std::pair<int, int>> writes;
    for (const SequenceStep &s : plan.sequence.steps()) {
        if (s.kind == SequenceStep::Write)
            writes.emplace_back(s.address, s.value);
        if (s.kind == SequenceStep::Pause) {
            EXPECT_EQ(s.ms, 700);
        }
    }
    const std::vector<std::pair<int, int>> expected = {{0, 1}, {1, 10}, {0, 2}, {1, 4 + 1}, {0, 3}, {1, 64 + 32},
                                                       {0, 4}, {1, 128 + 127}, {0, 5}, {1, 1}, {0, 6}, {1, 96},
                                                       {0, 7}, {1, 96}, {0, 8}, {1, 96}, {0, 9}, {1, 96},
                                                       {0, 10}, {1, 96}};
    EXPECT_EQ(writes, expected);

    // A time beyond its mode's bits is refused before anything is written.
    struct Case {
        Channel channel;
        bool refused;
    };
    const Case cases[] = {{{false, 0, "10.08"}, false}, {{false, 0, "10.24"}, true}, {{false, 1, "10.24"}, true},
                          {{true, -1, "20.32"}, false}, {{true, -1, "20.48"}, true}, {{false, 0, "-0.16"}, true},
                          {{false, 0, ""}, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.channel.time);
        Fields g = f;
        g.channels[4] = c.channel;
        const ProgramPlan p = programPlan(g);
        EXPECT_EQ(p.refusedChannel, c.refused ? 4 : -1);
        EXPECT_EQ(p.sequence.empty(), c.refused);
    }
}

TEST(ModuleSequence, FunctionModuleBothWays)
{
    using namespace function_module;
    Fields f;
    showAnswer({1, {0, 5, 0, 0}}, f);
    showAnswer({2, {0, 120, 0, 0}}, f);
    showAnswer({3, {0, 7 * 32 + 16 + 15, 0, 0}}, f);
    showAnswer({4, {0, 32 + 3, 0, 0}}, f);
    EXPECT_EQ(f.first, "005");
    EXPECT_EQ(f.second, "120");
    EXPECT_EQ(f.channels[0].function, 15);
    EXPECT_EQ(f.channels[0].parameter, 7);
    EXPECT_TRUE(f.channels[0].bit4);
    EXPECT_EQ(f.channels[1].function, 3);
    EXPECT_EQ(f.channels[1].parameter, 1);
    EXPECT_FALSE(f.channels[1].bit4);

    EXPECT_EQ(codeOfItem("12 Blinken", 2), 12);
    EXPECT_EQ(codeOfItem("3 langsam", 1), 3);
    EXPECT_EQ(codeOfItem("", 2), 0);

    std::vector<std::pair<int, int>> writes;
    std::vector<int64_t> pauses;
    const ModuleSequence program = programSequence(f);
    for (const SequenceStep &s : program.steps()) {
        if (s.kind == SequenceStep::Write)
            writes.emplace_back(s.address, s.value);
        if (s.kind == SequenceStep::Pause)
            pauses.push_back(s.ms);
    }
    ASSERT_EQ(writes.size(), 20u);
    EXPECT_EQ(writes[1], std::make_pair(1, 5));
    EXPECT_EQ(writes[3], std::make_pair(1, 120));
    EXPECT_EQ(writes[4], std::make_pair(0, 3));
    EXPECT_EQ(writes[5], std::make_pair(1, 255));
    EXPECT_EQ(writes[7], std::make_pair(1, 35));
    EXPECT_EQ(writes[19], std::make_pair(1, 0));   // an empty channel
    EXPECT_EQ(pauses[0], 400);
    EXPECT_EQ(pauses[1], 200);
}

namespace {

// Three reads and a write run over the port of one interface kind; the interface falls silent
// after the first answer.
struct SilenceRig : LinkRig {
    FakeStation station;
    bool silent = false;
    ModuleWriteQueue writes;
    RecordingSink sink;
    BusWorker worker{link, writes, clock, sink};
    std::vector<Event> events;

    explicit SilenceRig(int row)
    {
        mapLine(0, 1, row);
        if (row == kRowStation) {
            station.attach(peer(1));
        } else {
            // A polled interface answers its polls while it speaks.
            buslink::test::answerPolls(peer(1), [this](int a) { return link.image().get(0, a); },
                                       [this] { return !silent; });
        }
        link.openPorts();
    }
    bool seen(const std::string &what, int a) const
    {
        return std::any_of(events.begin(), events.end(), [&](const Event &e) { return e.what == what && e.a == a; });
    }
    void cycle()
    {
        worker.runCycle();
        clock.advance(1);
        for (const auto &e : sink.take())
            events.push_back(e);
    }
    // Runs the sequence to its first answer, silences the interface (frames, polls and CTS
    // alike) and runs on until the sequence has ended.
    void runIntoSilence(SequenceJob job = SequenceJob::Read)
    {
        ModuleSequence s;
        s.askRegister(1, 700, 1).askRegister(2, 700, 2).writeRegister(3, 9, 400, 100).askRegister(4, 700, 4);
        s.setJob(job);
        ASSERT_TRUE(worker.startSequence(s));
        for (int t = 0; t < 5000 && !seen("answer", 1); ++t)
            cycle();
        ASSERT_TRUE(seen("answer", 1));
        silent = true;
        station.silent = true;
        peer(1).cts = false;
        for (int t = 0; t < 10000 && worker.sequenceRunning(); ++t)
            cycle();
        ASSERT_FALSE(worker.sequenceRunning());
        // Stopped at register 2 (asking it, or reading its answer), named as the job it stopped,
        // whichever step it stood at; nothing more read, nothing left queued.
        const char *stopped = job == SequenceJob::Read      ? "no answer read"
                              : job == SequenceJob::Program ? "no answer program"
                                                            : "no answer command";
        EXPECT_TRUE(seen(stopped, 2));
        EXPECT_EQ(std::count_if(events.begin(), events.end(),
                                [](const Event &e) { return e.what.rfind("no answer", 0) == 0; }),
                  1);
        EXPECT_FALSE(seen("answer", 2));
        EXPECT_FALSE(seen("answer", 4));
        EXPECT_EQ(events.back(), (Event{"finished", 1}));
        EXPECT_TRUE(link.link().writeQueue().empty());
    }
};

} // namespace

// The command station stops sending frames mid-sequence: the sequence ends at its next step
// that needs the bus, names that register, reads nothing more and leaves no write queued.
TEST(ModuleSequence, AStationThatFallsSilentStopsTheSequenceAtTheStepThatNeedsIt)
{
    for (SequenceJob job : {SequenceJob::Program, SequenceJob::Command}) {
        SilenceRig rig(kRowStation);
        rig.runIntoSilence(job);
    }
    SilenceRig rig(kRowStation);
    rig.runIntoSilence();
    // Nothing of the stopped sequence reaches the station when it answers again.
    const size_t commands = rig.station.commands.size();
    rig.station.silent = false;
    for (int t = 0; t < 1000; ++t)
        rig.cycle();
    EXPECT_EQ(rig.station.commands.size(), commands);
}

// Whatever kind of interface serves the line, its falling silent stops a sequence with the
// register named: a polled interface that leaves its polls unanswered, one whose link signal
// (CTS) drops, the command station whose frames stop.
TEST(ModuleSequence, AnInterfaceOfAnyKindThatFallsSilentStopsTheSequence)
{
    const struct {
        const char *what;
        int row;
    } cases[] = {{"two-byte polled", kRowStandard},
                 {"two-byte polled, fast", buslink::test::kRowTesmar3},
                 {"three-byte messages", buslink::test::kRowMc2004},
                 {"two-byte messages", buslink::test::kRowSlx852},
                 {"command station", kRowStation}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SilenceRig rig(c.row);
        rig.runIntoSilence();
    }
}

namespace {

// A command station with a bus module in its programming mode behind it: a register number
// written to SX address 0 puts the register's bytes on addresses 1..3, bytes written to 1..3
// afterwards go into that register. With a delay, whatever the station says reaches the port
// that much later (a slow station or a loaded machine), the worker running on meanwhile.
struct ModuleStationRig : LinkRig {
    FakeStation station;
    FakePeer stationSide;   // where the station says its answers before they are delivered
    std::map<int, std::array<uint8_t, 3>> registers;
    std::vector<std::pair<int, int>> written;   // the writes the module took: (address, value)
    int selected = -1;
    int64_t delayMs = 0;
    std::deque<std::pair<int64_t, std::vector<uint8_t>>> inFlight;
    ModuleWriteQueue writes;
    struct AnswerSink final : BusWorkerSink {
        std::vector<SequenceAnswer> answers;
        bool finished = false, cancelled = false;
        void portStateShown(int, int) override {}
        void programmingModeShown(bool) override {}
        void trackPowerShown(bool) override {}
        void manualRowShown(int, int) override {}
        void turntablePositionShown(int) override {}
        void sequenceAnswered(const SequenceAnswer &answer) override { answers.push_back(answer); }
        void fieldMarked(MarkedField, int, bool) override {}
        void sequenceFinished(bool c) override { finished = true, cancelled = c; }
        void sequenceStopped(const SequenceStop &) override {}
    } sink;
    BusWorker worker{link, writes, clock, sink};

    ModuleStationRig()
    {
        mapLine(0, 1, kRowStation);
        peer(1).onWrite = [this](FakePeer &, const std::vector<uint8_t> &bytes) {
            const size_t before = station.commands.size();
            station.receive(stationSide, bytes);
            for (size_t i = before; i < station.commands.size(); ++i)
                module(station.commands[i]);
            std::vector<uint8_t> said(stationSide.toDesk.begin(), stationSide.toDesk.end());
            stationSide.toDesk.clear();
            if (!said.empty())
                inFlight.emplace_back(clock.nowMs() + delayMs, std::move(said));
            deliver();
        };
        link.openPorts();
    }
    void module(const std::vector<uint8_t> &command)
    {
        if (command.size() != 3 || command[0] != 0 || command[1] < 0x80 || command[1] > 0x83)
            return;
        const int address = command[1] - 0x80;
        written.emplace_back(address, command[2]);
        if (address == 0) {
            selected = command[2];
            for (int i = 0; i < 3; ++i)
                station.sx[size_t(1 + i)] = registers[selected][size_t(i)];
        } else if (selected >= 0) {
            registers[selected][size_t(address - 1)] = command[2];
        }
    }
    void deliver()
    {
        while (!inFlight.empty() && inFlight.front().first <= clock.nowMs()) {
            peer(1).say(inFlight.front().second);
            inFlight.pop_front();
        }
    }
    // One cycle of the worker and a millisecond; heldUp, when true, holds the worker up for
    // 800 ms after the cycle (the machine busy elsewhere).
    void cycle(bool heldUp = false)
    {
        worker.runCycle();
        clock.advance(heldUp ? 800 : 1);
        deliver();
    }
    bool writeQueued(int address, int value)
    {
        for (const auto &w : link.link().writeQueue().snapshot())
            if (w.line == 0 && w.address == address && w.value == value)
                return true;
        return false;
    }
    bool writeTaken(int address, int value) const
    {
        return std::find(written.begin(), written.end(), std::make_pair(address, value)) != written.end();
    }
};

} // namespace

// Each register read shows that register's answer, also when the worker is held up for longer
// than the pause while the register number waits to go out, or just after it went out.
TEST(ModuleSequence, AWorkerHeldUpReadsEachRegistersOwnAnswer)
{
    for (const bool afterSending : {false, true}) {
        SCOPED_TRACE(afterSending ? "held up after the register number went out" : "held up while it waits");
        ModuleStationRig rig;
        for (int reg = 1; reg <= 4; ++reg)
            rig.registers[reg] = {uint8_t(10 * reg), uint8_t(reg), 0};
        ASSERT_TRUE(rig.worker.startSequence(ModuleSequence().askRegisters(1, 4, 700)));
        bool heldUp = false;
        for (int t = 0; t < 20000 && rig.worker.sequenceRunning(); ++t) {
            const bool now = !heldUp && (afterSending ? rig.writeTaken(0, 2) : rig.writeQueued(0, 2));
            rig.cycle(now);
            heldUp = heldUp || now;
        }
        ASSERT_TRUE(heldUp);
        ASSERT_TRUE(rig.sink.finished);
        EXPECT_FALSE(rig.sink.cancelled);
        ASSERT_EQ(rig.sink.answers.size(), 4u);
        for (int reg = 1; reg <= 4; ++reg) {
            EXPECT_EQ(rig.sink.answers[size_t(reg - 1)].tag, reg);
            EXPECT_EQ(rig.sink.answers[size_t(reg - 1)].d[1], 10 * reg) << "register " << reg;
            EXPECT_EQ(rig.sink.answers[size_t(reg - 1)].d[2], reg) << "register " << reg;
        }
    }
}

// A station slow to answer (each answer late, within its time-out) gets every write of a
// program run once and in order, and each register its own bytes: no write waits behind
// another, so none is merged into one still waiting.
TEST(ModuleSequence, ASlowStationGetsEveryWriteOfAProgramRunInOrder)
{
    ModuleStationRig rig;
    rig.delayMs = 90;   // a write and the frame after it take 180 ms, within the 200 ms time-out
    const std::array<int, 3> steps{1000, 600, 800};
    ModuleSequence s;
    for (int k = 0; k < 3; ++k)
        s.write(0, 10 + k, 500).write(1, steps[size_t(k)] / 256, 100).write(2, steps[size_t(k)] % 256, 100)
            .write(2, steps[size_t(k)] % 256, 0).cancelPoint();
    ASSERT_TRUE(rig.worker.startSequence(s));
    for (int t = 0; t < 60000 && rig.worker.sequenceRunning(); ++t)
        rig.cycle();
    ASSERT_TRUE(rig.sink.finished);
    EXPECT_FALSE(rig.sink.cancelled);
    std::vector<std::pair<int, int>> planned;
    for (const PlannedWrite &w : plannedWrites(s))
        planned.emplace_back(w.address, w.value);
    EXPECT_EQ(rig.written, planned);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(rig.registers[10 + k][0], steps[size_t(k)] / 256) << k;
        EXPECT_EQ(rig.registers[10 + k][1], steps[size_t(k)] % 256) << k;
    }
}
