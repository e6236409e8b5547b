/*
 * Checks how the timetable runner carries out loaded lines: rotation, jumps, timers, tests,
 * counters, reloads, switching on and off, and what the monitor, the log file and the timetable
 * window show. Most tests write a few lines, start them and hand out turns, two of which are one
 * step for both sequences. They then compare the program counter or what the fake host recorded.
 * The expected numbers depend on the exact count of turns and on the milliseconds between them, so
 * a changed turn count moves the results that follow it.
 */
#include "kvtest/HeldFields.h"
#include "TimetableFixture.h"

#include "common/AtomicFile.h"

namespace automation::test {
namespace {

// A plain line that only advances (a flag set).
std::string plain(int s, int line, int flag = 1) { return actionLine(s, line, "F", "FS", 21, std::to_string(flag)); }

TEST_F(TimetableTest, SequencesAlternateWhileOneStands)
{
    start({plain(1, 1), plain(1, 2), plain(1, 3), actionLine(2, 1, "T", "TK", 72, "9", "", "", 1, 1)});
    turns(6);
    EXPECT_EQ(pc(1), 4);   // three turns of its own
    EXPECT_EQ(pc(2), 1);   // stands on its test
}

TEST_F(TimetableTest, LineAfter1999IsOneAndCounterZeroRunsTheHeader)
{
    start({actionLine(2, 0, "F", "FS", 21, "5"), plain(1, 1), actionLine(1, 2, "G", "GN", 23, "1999"),
           plain(1, 1999), actionLine(2, 1, "G", "GN", 23, "0")});
    turns(2);   // 1: line 1; 2: jump to 0
    EXPECT_EQ(pc(2), 0);
    turns(2);   // 1: line 2 jumps to 1999; 2: the header runs and advances
    EXPECT_EQ(pc(1), 1999);
    EXPECT_EQ(pc(2), 1);
    EXPECT_EQ(runner.flag(5), 1);
    turns(1);
    EXPECT_EQ(pc(1), 1);
}

// A call stores the line after itself. Sequence 1 goes from 1 to 10 and from 10 to 20, then GZ
// returns to 11 and the next GZ to 2, where GN jumps to itself. Sequence 2 meets its GZ while
// sequence 1 has open calls and must not use them.
TEST_F(TimetableTest, SubroutinesReturnInReverseAndNeverAcrossSequences)
{
    start({actionLine(1, 1, "G", "GU", 24, "10"), actionLine(1, 2, "G", "GN", 23, "2"),
           actionLine(1, 10, "G", "GU", 24, "20"), actionLine(1, 11, "G", "GZ", 25),
           actionLine(1, 20, "G", "GZ", 25), actionLine(2, 1, "G", "GZ", 25)});
    std::vector<int> seen;
    for (int i = 0; i < 6; ++i) {
        turns(2);
        seen.push_back(pc(1));
        EXPECT_EQ(pc(2), 1);   // no return address of its own: stands
    }
    EXPECT_EQ(seen, (std::vector<int>{10, 20, 11, 2, 2, 2}));
}

// A sequence that calls itself without returning keeps at most kMaxCallDepth return
// addresses, with one log line; returns still go to the latest calls.
TEST_F(TimetableTest, SelfCallingSubroutineKeepsItsReturnListBounded)
{
    // The texts are set before the start because the log line is looked for by its German wording
    // below.
    host.texts = &shippedDeskTexts();
    start({actionLine(1, 1, "G", "GU", 24, "5"), actionLine(1, 5, "G", "GU", 24, "5"),
           actionLine(2, 1, "G", "GN", 23, "1")});
    // Three times the limit in calls, one in each turn of sequence 1, while sequence 2 jumps to
    // itself in the turns between. The later calls still jump, but the list grows no longer and
    // the log gets no second line.
    const int calls = TimetableRunner::kMaxCallDepth * 3;
    turns(2 * calls);
    EXPECT_EQ(pc(1), 5);
    size_t lines = 0;
    for (const auto &l : host.logLines)
        lines += l.find("GU tiefer als 64") != std::string::npos;
    EXPECT_EQ(lines, 1u);
    EXPECT_EQ(runner.openCalls(1), size_t(TimetableRunner::kMaxCallDepth));
}

TEST_F(TimetableTest, TimersWait)
{
    // This correction is added to the short timer: the 5 of the IK line gives 500 ms, and with 20
    // ms more it runs out at 520.
    host.shortTimer = 20;
    start({actionLine(1, 1, "I", "IW", 30, "1", "", "0"), plain(1, 2), actionLine(1, 3, "I", "IK", 28, "2", "", "5"),
           plain(1, 4)});
    turns(2, 0);
    EXPECT_EQ(pc(1), 1);   // IW 0: one turn
    turns(2, 0);
    EXPECT_EQ(pc(1), 2);
    turns(4, 0);
    EXPECT_EQ(pc(1), 3);
    const int64_t started = clock.nowMs();
    // The bound of 2000 ms ends the loop if the timer does not run out. A pass moves the clock by
    // 20 ms, 10 after each sequence, so sequence 1 looks at 0, 20, 40 and so on. It passes at 520,
    // and the clock reads 540 when that pass is over.
    while (pc(1) == 3 && clock.nowMs() - started < 2000)
        turns(2, 10);
    EXPECT_GE(clock.nowMs() - started, 520);
    EXPECT_LE(clock.nowMs() - started, 540);
}

TEST_F(TimetableTest, TestsOnBlockAndSignal)
{
    host.layoutData.blocks[4].busLine = 0;
    host.layoutData.blocks[4].address = 10;
    host.layoutData.blocks[4].bit = 3;
    kvtest::held(host.layoutData.signals[2].aspect) = 0;
    // Bits are counted from 1, so the block's bit 3 is the value 0x04 and the block reads as
    // occupied.
    host.bus[{0, 10}] = 0x04;
    start({actionLine(1, 1, "T", "TB", 65, "4", "Belegt", "", 5, 6), actionLine(1, 5, "T", "TS", 76, "2", "hp0", "", 7, 8),
           actionLine(1, 7, "T", "TS", 76, "2", "HP0", "", 9, 1999), actionLine(1, 9, "T", "TK", 72, "1", "", "", 2000, 3)});
    turns(2);
    EXPECT_EQ(pc(1), 5);
    turns(2);
    EXPECT_EQ(pc(1), 8);   // lower case "hp0" fails
    runner.setProgramCounter(1, 7);
    turns(2);
    EXPECT_EQ(pc(1), 9);
    turns(2);
    EXPECT_EQ(pc(1), 9);   // a then-line of 2000 stands
}

TEST_F(TimetableTest, TestTableCases)
{
    struct Case {
        int id;
        std::string p1, p2, p3;
        bool holds;
    };
    // Bits 1 and 8 are set. For id 64 the parameters are address, bus line and bit, so "5", "2",
    // "1" holds, while bit 2 of the same value does not.
    host.bus[{2, 5}] = 0x81;
    host.layoutData.turnouts[3].shownPosition = 1;
    host.layoutData.leds[6].state = 1;
    const Case cases[] = {
        {64, "5", "2", "1", true},   {64, "5", "2", "2", false},  {64, "112", "2", "1", false},
        {64, "5", "8", "1", false},  {72, "256", "", "", false},  {80, "3", "rund", "", true},
        {80, "3", "gerade", "", false},
        {131, "6", "", "", true},    {131, "600", "", "", false}, {82, "0", "=", "0", true},
        {82, "0", "", "0", true},    {82, "0", "G", "0", false},  {78, "0", "", "", true},
    };
    for (const Case &c : cases) {
        // A new runner for each case keeps the flags, the counters and the rotation of one case
        // out of the next. One step is enough because sequence 1 has the first turn.
        TimetableRunner r{host, clock};
        ASSERT_TRUE(r.LoadTimetableFile(write("c.fp3", {actionLine(1, 1, "T", "X", c.id, c.p1, c.p2, c.p3, 10, 20)})));
        r.SwitchTimetable(1, true, false);
        r.RunTimetableStep();
        EXPECT_EQ(r.model().sequences[1].programCounter, c.holds ? 10 : 20) << c.id << " " << c.p1 << " " << c.p2;
    }
}

TEST_F(TimetableTest, LocoTestsReadTheBusOrTheSlot)
{
    LocoEntry sx;
    sx.name = "V200";
    sx.sxAddress = 12;
    LocoEntry slotLoco;
    slotLoco.name = "Ice";
    slotLoco.decoderFormat = 2;
    slotLoco.decoderAddress = 300;
    host.locos.entries() = {sx, slotLoco};
    host.bus[{0, 12}] = 0x40 | 7;   // light on, step 7, forward
    start({actionLine(1, 1, "T", "TF", 69, "7", "V200", "", 2, 9), actionLine(1, 2, "T", "TL", 73, "", "V200", "", 3, 9),
           actionLine(1, 3, "T", "TH", 70, "", "V200", "", 9, 4), actionLine(1, 4, "T", "TV", 79, "", "Ice", "", 5, 9),
           actionLine(1, 5, "T", "TV", 79, "", "Nobody", "", 9, 6)});
    turns(8);
    EXPECT_EQ(pc(1), 9);   // no slot yet: the slot loco's test fails
    host.registry.slot = 3;
    runner.setProgramCounter(1, 4);
    turns(4);
    EXPECT_EQ(pc(1), 6);
    EXPECT_TRUE(host.logged("Nobody"));
}

TEST_F(TimetableTest, WaitForAKeyConsumesAWrongOne)
{
    start({actionLine(1, 1, "T", "TT", 77, "A", "", "", 5, 2), actionLine(1, 2, "T", "TT", 77, "B", "", "", 5, 1)});
    runner.setLastKey('B');
    turns(2);
    EXPECT_EQ(pc(1), 2);   // "A" does not match and takes the key
    turns(2);
    EXPECT_EQ(pc(1), 1);
    runner.setLastKey('A');
    turns(2);
    EXPECT_EQ(pc(1), 5);
}

TEST_F(TimetableTest, CountersWrapAndRefuseOutOfRange)
{
    // Counter values lie in 0..999. ZP takes 999 to 0 and ZM takes 0 back to 999, moving by one
    // although their third parameter is 0. Setting 1000 and drawing with 1 are refused, so
    // counters 4 and 5 stay at 0.
    start({actionLine(1, 1, "Z", "ZA", 100, "3", "", "999"), actionLine(1, 2, "Z", "ZP", 101, "3", "", "0"),
           actionLine(1, 3, "Z", "ZM", 102, "3", "", "0"), actionLine(1, 4, "Z", "ZA", 100, "4", "", "1000"),
           actionLine(1, 5, "Z", "ZZ", 133, "5", "", "1"), actionLine(1, 6, "Z", "ZK", 135, "3", "", "5", 2000, 1),
           actionLine(1, 7, "Z", "ZK", 135, "3", "", "5", 8, 1)});
    turns(2);
    EXPECT_EQ(runner.counter(3), 999);
    turns(2);
    EXPECT_EQ(runner.counter(3), 0);
    turns(2);
    EXPECT_EQ(runner.counter(3), 999);
    turns(4);
    EXPECT_EQ(runner.counter(4), 0);
    EXPECT_EQ(runner.counter(5), 0);
    EXPECT_EQ(pc(1), 6);
    turns(2);
    EXPECT_EQ(pc(1), 6);   // ZK with a then-line of 2000 stands
    runner.setProgramCounter(1, 7);
    turns(2);
    EXPECT_EQ(pc(1), 1);   // 999 is not below 5
}

TEST_F(TimetableTest, TheCountersWindowGetsACounterAtItsNextChange)
{
    start({actionLine(1, 1, "Z", "ZA", 100, "3", "", "7"), actionLine(1, 2, "Z", "ZP", 101, "3", "", "0"),
           actionLine(1, 3, "Z", "ZA", 100, "3", "", "8"), actionLine(1, 4, "Z", "ZA", 100, "4", "", "2"),
           actionLine(1, 5, "Z", "ZA", 100, "3", "", "8")});
    turns(2);
    EXPECT_TRUE(host.countersShown.empty());   // the window is closed
    // Opening sends nothing by itself: counter 3 holds 7 at this moment and is first reported as
    // 8, after ZP has changed it.
    runner.countersWindowOpened();
    turns(2);
    turns(2);   // 8 again: nothing new to show
    turns(2);
    EXPECT_EQ(host.countersShown, (std::vector<std::pair<int, int>>{{3, 8}, {4, 2}}));
    // Opened anew, its fields are empty: the same value shows again.
    host.countersShown.clear();
    runner.countersWindowOpened();
    turns(2);
    EXPECT_EQ(host.countersShown, (std::vector<std::pair<int, int>>{{3, 8}}));
}

TEST_F(TimetableTest, ModelClockAndSound)
{
    // "930" is read as 9:30, the last two digits being the minutes. The refused 24:60 leaves no
    // status either, so one entry is expected in host.clock.
    start({actionLine(1, 1, "U", "US", 84, "930", "", "0"), actionLine(1, 2, "U", "US", 84, "2460", "", "2"),
           actionLine(1, 3, "D", "DL", 14, "2", "horn", ""), actionLine(1, 4, "D", "DS", 120, "1", "", "2"),
           actionLine(1, 5, "D", "DP", 15)});
    turns(10);
    EXPECT_EQ(runner.modelClock().hour, 9);
    EXPECT_EQ(runner.modelClock().minute, 30);
    EXPECT_EQ(runner.modelClock().factor, 1);   // factor 0 counts as 1; 24:60 is refused
    EXPECT_EQ(host.clock, std::vector<std::string>{"    M:01   09:30|T660 M: 01"});
    // The sound's name is turned to upper case and gets its folder and ending. Volumes are
    // multiplied by 254, so 1 becomes 254 and 2 becomes 508.
    EXPECT_EQ(host.played, (std::vector<std::string>{"Sound\\HORN.WAV repeat", "volume 254 508", "beep 1000 100"}));
}

TEST_F(TimetableTest, SequenceReloadLoadsOneLinePerTurnWhileTheOtherRuns)
{
    // NS copies one sequence of a file into the sequence that runs the command: sequence 2 of
    // part.fp3 goes to sequence 1 with its line numbers kept. The file's own line for sequence 1
    // is passed over, although it would also fit by number.
    write("part.fp3", {actionLine(2, 1, "F", "FS", 21, "7"), actionLine(1, 1, "X", "XX", 21, "8"),
                       actionLine(2, 2, "F", "FS", 21, "9")});
    start({actionLine(1, 1, "N", "NS", 50, "", "part.fp3", "2"), plain(2, 1), plain(2, 2), plain(2, 3), plain(2, 4)});
    turns(2);   // the reload opens; sequence 2 runs line 1
    // The old lines of sequence 1, the NS line among them, are gone as soon as the file is open.
    EXPECT_EQ(runner.model().at(1, 1), nullptr);
    // Four turns for each sequence: sequence 1 spends three on the lines of the file and one on
    // its end, so its counter still stands at 1 afterwards.
    turns(8);
    EXPECT_EQ(pc(2), 5);   // ran its four lines meanwhile and stands on the empty line 5
    ASSERT_NE(runner.model().at(1, 1), nullptr);
    EXPECT_EQ(runner.model().at(1, 1)->p1Value, "7");
    EXPECT_EQ(runner.model().at(1, 2)->p1Value, "9");
    EXPECT_EQ(pc(1), 1);
    // Two turns run the two new lines. Flag 9 belongs to the second, so it shows that both were
    // carried out.
    turns(4);
    EXPECT_EQ(runner.flag(9), 1);
}

// A line of the reloaded sequence whose line number does not fit its field would read as
// line 0 and replace the sequence's header: it is logged and skipped, as the reader does, in
// the desk's language.
// The line of a drawn random value names its sequence and action in the desk's language.
struct DrawLineRow {
    int language;
    const char *head;   // the line up to the drawn value
};

// Joining the texts fixture with WithParamInterface lets a TEST_P use both the runner and
// GetParam().
class DrawLineTest : public TimetableTextsTest, public ::testing::WithParamInterface<DrawLineRow> {};

TEST_P(DrawLineTest, CounterDrawInTheDesksLanguage)
{
    useDeskLanguage(GetParam().language);
    start({plain(1, 1), actionLine(1, 2, "Z", "ZZ", 133, "5", "", "9")});
    turns(4);
    // A value of 2 or more shows that a draw took place, since the counter starts at 0. The
    // expected line is built from the counter itself, so the test does not depend on which number
    // comes.
    ASSERT_GE(runner.counter(5), 2);
    const std::string expected = GetParam().head + std::to_string(runner.counter(5));
    EXPECT_NE(std::find(host.logLines.begin(), host.logLines.end(), expected), host.logLines.end()) << expected;
}

// The French text is split in the middle of a word on purpose: a hex escape takes in every hex
// digit that follows, so the "a" after \xA9 would be read as part of it. The compiler joins the
// two literals again.
INSTANTIATE_TEST_SUITE_P(
    Languages, DrawLineTest,
    ::testing::Values(DrawLineRow { 1, " Seq: 01, Akt: 0002. Zufallswert f\xC3\xBCr Z\xC3\xA4hler 5 ist: " },
                      DrawLineRow { 2, " Seq: 01, line: 0002. Random value for counter 5 is: " },
                      DrawLineRow { 4, " S\xC3\xA9q : 01, ligne : 0002. Valeur al\xC3\xA9" "atoire pour compteur 5 : " }));

// The timetable window's report of an empty line speaks the desk's language.
struct EmptyLineRow {
    int language;
    const char *status;
};

class EmptyLineStatusTest : public TimetableTextsTest, public ::testing::WithParamInterface<EmptyLineRow> {};

TEST_P(EmptyLineStatusTest, ReportInTheDesksLanguage)
{
    useDeskLanguage(GetParam().language);
    ASSERT_TRUE(runner.LoadTimetableFile(write("a.fp3", {plain(1, 2)})));
    runner.timetableWindowOpen = true;
    runner.timetableWindowField(2, 5, 0, false, "");
    ASSERT_EQ(host.fields.size(), 1u);
    EXPECT_EQ(host.fields[0].status, GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(Languages, EmptyLineStatusTest,
                         ::testing::Values(EmptyLineRow { 1, "Sequenz 2    Zeile: 5 ist LEER!" },
                                           EmptyLineRow { 2, "Sequence 2    Line: 5 is EMPTY!" },
                                           EmptyLineRow { 4, "S\xC3\xA9quence 2    Ligne : 5 est VIDE !" }));

TEST_F(TimetableTextsTest, SequenceReloadSkipsALineNumberOutsideItsField)
{
    useDeskLanguage(1);
    // 65536 is one full turn of a 16-bit number. Cut to its field it would become 0, and the line
    // with parameter 7 would take the place of the header "Titel".
    write("part.fp3", {actionLine(2, 0, "Kopf", "Titel", 0), "  2,  65536,,F,FS,A,7,B,,C,,0,0,,21,0,",
                       actionLine(2, 1, "F", "FS", 21, "9")});
    start({actionLine(1, 1, "N", "NS", 50, "", "part.fp3", "2"), plain(2, 1)});
    // Twelve turns are six for sequence 1: one opens the file, three go through its lines, and the
    // rest leave room for the end of the load.
    turns(12);
    ASSERT_NE(runner.model().at(1, 0), nullptr);
    EXPECT_EQ(runner.model().at(1, 0)->commandName, "Titel");
    EXPECT_EQ(runner.titlesCopy()[1], "Titel");
    ASSERT_NE(runner.model().at(1, 1), nullptr);
    EXPECT_EQ(runner.model().at(1, 1)->p1Value, "9");
    bool skipped = false;
    // The line has to begin with the file name and line number and to say that it was skipped. The
    // reason in between is left open.
    for (const auto &l : host.logLines)
        skipped = skipped || (l.rfind("part.fp3 Zeile 2: ", 0) == 0 && l.find("Zeile übergangen") != std::string::npos);
    EXPECT_TRUE(skipped);
}

// NF and NS names stay inside the timetable's folder: a name that leaves it is refused with
// one log line, and the sequence stands on the line.
TEST_F(TimetableTest, ReloadNamesThatLeaveTheFolderAreRefused)
{
    std::filesystem::create_directory(m_dir + "/Fahrplan");
    // This file really exists, one folder above the timetable, so a refusal must come from the
    // name and not from a file that cannot be found.
    const std::string outside = write("outside.fp3", {plain(1, 1, 7)});
    // The names leave the folder in different ways: directly, by going down and then up twice,
    // with backslashes, by a full path and with a drive letter.
    for (const std::string &name : std::vector<std::string>{"../outside.fp3", "sub/../../outside.fp3", "..\\outside.fp3", outside,
                                   std::string("C:\\outside.fp3")}) {
        // Both reloads are tried with each name, the whole timetable (49) and the single sequence
        // (50).
        for (const int id : {49, 50}) {
            SCOPED_TRACE(name + " " + std::to_string(id));
            host.logLines.clear();
            const std::string path =
                write("Fahrplan/t.fp3", {actionLine(1, 1, "N", id == 49 ? "NF" : "NS", id, "", name, "1"), plain(2, 1)});
            ASSERT_TRUE(runner.LoadTimetableFile(path));
            runner.SwitchTimetable(1, true, false);
            // Sequence 1 comes to the line three times in these six turns, yet the refusal may be
            // logged just once.
            turns(6);
            EXPECT_EQ(pc(1), 1);
            EXPECT_EQ(runner.path(), path);
            EXPECT_NE(runner.model().at(1, 1), nullptr);
            EXPECT_EQ(std::count(host.logLines.begin(), host.logLines.end(), "T786" + name), 1);
            runner.SwitchTimetable(1, false, false);
        }
    }
    EXPECT_TRUE(staysInTimetableFolder("Teil.fp3"));
    // Two dots inside a name are no step up, and a subfolder of the timetable's folder is allowed.
    EXPECT_TRUE(staysInTimetableFolder("Teile/Teil..fp3"));
}

TEST_F(TimetableTest, WholeReloadRestartsAndAMissingFileStands)
{
    write("next.fp3", {plain(1, 1, 4), plain(2, 1, 5), plain(2, 2, 6)});
    start({actionLine(1, 1, "N", "NF", 49, "", "none.fp3"), actionLine(1, 2, "N", "NF", 49, "", "next.fp3"),
           plain(2, 1), plain(2, 2), plain(2, 3)});
    turns(2);
    EXPECT_EQ(pc(1), 1);   // the missing file: it stands
    EXPECT_TRUE(host.logged("T496" + m_dir + "/none.fp3T497"));
    runner.setProgramCounter(1, 2);
    turns(1);
    EXPECT_EQ(runner.path(), m_dir + "/next.fp3");
    EXPECT_EQ(pc(1), 1);
    EXPECT_EQ(pc(2), 1);
    EXPECT_EQ(runner.currentSequence(), 2);   // the reload set sequence 1, the step moved on
    turns(1);
    EXPECT_EQ(runner.flag(5), 1);
}

TEST_F(TimetableTest, SwitchingRefusesAndKeepsCounters)
{
    // No timetable is loaded yet. With true as the third argument this refusal also goes out as a
    // net message: mode 1, not running. The refusal for the open settings dialog further down
    // sends none, although it is called the same way.
    runner.SwitchTimetable(1, true, true);
    EXPECT_TRUE(host.logged("T406"));
    EXPECT_EQ(host.netMessages.back(), (std::pair<int, int>{1, 0}));
    ASSERT_TRUE(runner.LoadTimetableFile(write("a.fp3", {plain(1, 1), plain(1, 2), plain(1, 3)})));
    runner.settingsDialogOpen = true;
    runner.SwitchTimetable(1, true, true);
    EXPECT_TRUE(host.logged("T665"));
    EXPECT_EQ(host.netMessages.size(), 1u);
    runner.settingsDialogOpen = false;
    runner.timetableWindowOpen = true;
    runner.SwitchTimetable(1, true, false);
    EXPECT_TRUE(host.logged("T405"));
    EXPECT_FALSE(runner.running());
    runner.timetableWindowOpen = false;

    runner.SwitchTimetable(1, true, false);
    turns(2);
    EXPECT_EQ(runner.flag(1), 1);
    // Switching off and on again with mode 1 keeps the place of the sequence but clears the flags.
    runner.SwitchTimetable(1, false, false);
    runner.SwitchTimetable(1, true, false);
    EXPECT_EQ(pc(1), 2);
    EXPECT_EQ(runner.flag(1), 0);
    runner.SwitchTimetable(0, true, false);   // restart while running
    EXPECT_TRUE(host.logged("T403"));
    EXPECT_EQ(pc(1), 2);
    runner.SwitchTimetable(1, false, false);
    runner.SwitchTimetable(0, true, false);
    EXPECT_EQ(pc(1), 1);
    // Five switches took effect: on, off, on, off and the restart. The refused ones add no trace
    // line.
    EXPECT_EQ(host.trace.size(), 5u);
}

// Switching on or restarting with no runnable sequence says so in the log, where a new
// folder's operator looks when nothing moves.
TEST_F(TimetableTest, SwitchingOnWithoutARunnableSequenceIsLogged)
{
    struct Case {
        bool first, second;
        bool said;
    };
    ASSERT_TRUE(runner.LoadTimetableFile(write("a.fp3", {plain(1, 1), plain(2, 1)})));
    // The log line is expected when both sequences are barred. One that may run is enough to leave
    // it out, even if it is the second.
    for (const Case &c : {Case{false, false, true}, Case{true, false, false}, Case{false, true, false}}) {
        SCOPED_TRACE(std::to_string(c.first) + std::to_string(c.second));
        runner.runnable[1] = c.first;
        runner.runnable[2] = c.second;
        // Going on and restarting are both tried. A restart is refused while running, so the loop
        // switches off at its end.
        for (const int mode : {1, 0}) {
            host.logLines.clear();
            runner.SwitchTimetable(mode, true, false);
            EXPECT_EQ(host.logged("T609"), c.said) << mode;
            runner.SwitchTimetable(1, false, false);
        }
    }
}

// Switching off and restarting drop the timetable's writes still waiting for the bus; a
// refused switch and switching on leave them.
TEST_F(TimetableTest, SwitchingOffAndRestartingDropTheWaitingWrites)
{
    ASSERT_TRUE(runner.LoadTimetableFile(write("a.fp3", {plain(1, 1), plain(1, 2)})));
    runner.SwitchTimetable(1, true, false);
    EXPECT_EQ(host.writesDropped, 0);
    runner.SwitchTimetable(0, true, false);   // restart while running: refused
    EXPECT_EQ(host.writesDropped, 0);
    runner.SwitchTimetable(1, false, false);
    EXPECT_EQ(host.writesDropped, 1);
    // The switch-off before has already dropped the waiting writes; the restart drops them once
    // more by itself, so the count goes from 1 to 2.
    runner.SwitchTimetable(0, true, false);
    EXPECT_EQ(host.writesDropped, 2);
}

TEST_F(TimetableTest, MonitorShowsALoopThreeTimesThenHolds)
{
    runner.monitorOpen = true;
    start({plain(1, 20), actionLine(1, 21, "G", "GN", 23, "20")});
    // The load leaves the counter at 1, where this timetable has no line, so it is moved into the
    // loop by hand.
    runner.setProgramCounter(1, 20);
    turns(2 * 2 * 3, 1);   // three passes of the two lines
    // Counts the rows with something in their second column. The host keeps the rows of the whole
    // test, so the number grows from check to check.
    auto filled = [&] {
        int n = 0;
        for (const auto &r : host.rows)
            n += r.columns[1].empty() ? 0 : 1;
        return n;
    };
    EXPECT_EQ(filled(), 6);
    // Sequence 1 runs both lines once more, but a single row is added, and it carries text 444 in
    // its fifth column.
    turns(4, 1);
    EXPECT_EQ(filled(), 7);
    EXPECT_EQ(host.rows.back().columns[4], "T444");
    turns(100, 10);   // 1000 ms more: still held
    EXPECT_EQ(filled(), 7);
    turns(200, 10);   // one row per 2000 ms
    EXPECT_EQ(filled(), 8);
}

TEST_F(TimetableTest, TheLogFileMatchesItsGoldenForm)
{
    runner.monitorOpen = true;
    // The mask picks the columns that are logged: 4 gives A, 16 gives C, and 104 = 8 + 32 + 64
    // gives B and the two target lines. IW has "1" as its first parameter, yet its A column stays
    // blank. The reference "=3" is logged as value and name: 1024 + 3 = 1027, then 3.
    start({actionLine(1, 1, "Flag", "FS", 21, "=3", "", "", 0, 0, 4, "note"),
           actionLine(1, 2, "Zeit", "IW", 30, "1", "", "0", 0, 0, 16),
           actionLine(1, 3, "Lok", "LF", 33, "", "V200", "", 0, 0, 104)});
    clock.set(12345);
    runner.switchLog(true, "Demo.FS", "4.06B3");
    // With the clock standing still the lines get the same stamp. Sequence 1 has four turns: one
    // for FS, two for IW, which is logged once, and one for LF.
    turns(8, 0);
    runner.switchLog(false, "", "");
    const std::vector<std::string> golden = {
        "T61712.12.2026 12:00:00", "T5834.06B3", "T584Demo.FS", "T585" + m_dir + "/t.fp3", "",
        "00012345 - 12:00:00, 01, 0001, Flag FS, A: 1027/3,  ,  ,  ,  ,  note",
        "00012345 - 12:00:00, 01, 0002, Zeit IW, ,  ,  C: 0,  ,  ,  ",
        "00012345 - 12:00:00, 01, 0003, Lok LF, ,  B: V200,  ,  0,  0,  ", " ", "T620"};
    EXPECT_EQ(common::readFileBytes(m_dir + "/FP_PROTOKOLL.TXT").bytes, common::encodeTextLines(golden));
    EXPECT_TRUE(host.logged("T618" + m_dir + "/T619"));
}

TEST_F(TimetableTest, TimetableWindowShowsAndEditsByFieldIndex)
{
    host.layoutData.blocks[6].shortName = "K";
    ASSERT_TRUE(runner.LoadTimetableFile(write("a.fp3", {actionLine(1, 2, "Block", "BA", 5, "1", "", "", 3, 4)})));
    runner.timetableWindowOpen = true;
    host.texts = &shippedDeskTexts();
    // There is no sequence 5; the status names sequence 2, the last one.
    runner.timetableWindowField(5, 5, 0, false, "");
    host.texts = nullptr;
    ASSERT_EQ(host.fields.size(), 1u);
    EXPECT_EQ(host.fields[0].status, "Sequenz 2    Zeile: 5 ist LEER!");
    EXPECT_FALSE(host.fields[0].canApply);
    runner.timetableWindowField(1, 5, 0, true, "9");   // an empty line is never edited
    EXPECT_FALSE(runner.changed());
    // The name is resolved at once: "=K" is block 6, so the field shows 6.
    runner.timetableWindowField(1, 2, 0, true, "=K");
    EXPECT_EQ(host.fields.back().value, "6");
    EXPECT_TRUE(runner.changed());
    // Field 3 is the then-line and field 4 the else-line.
    runner.timetableWindowField(1, 2, 4, true, "17");
    EXPECT_EQ(runner.model().at(1, 2)->elseLine, 17);
    // A then- or else-line outside 0..1999 (65553 would wrap to 17) is refused whole.
    EXPECT_EQ(runner.save(), "");
    // The save just before has cleared the changed mark, so changed() can show that none of these
    // values was stored. They cover a number that would wrap, the first line past the end, a
    // negative one, a stray letter and more digits than an int can hold.
    for (const std::string bad : {"65553", "2000", "-1", "1x", "99999999999"}) {
        SCOPED_TRACE(bad);
        runner.timetableWindowField(1, 2, 3, true, bad);
        EXPECT_EQ(runner.model().at(1, 2)->thenLine, 3);
        EXPECT_EQ(host.fields.back().status, "T787" + bad);
        EXPECT_EQ(host.fields.back().value, "3");
        EXPECT_FALSE(host.fields.back().valueOnly);
        EXPECT_FALSE(runner.changed());
    }
    // Blanks around the number are accepted, and 1999 is the last line allowed.
    runner.timetableWindowField(1, 2, 3, true, " 1999 ");
    EXPECT_EQ(runner.model().at(1, 2)->thenLine, 1999);
    runner.timetableWindowField(1, 2, 3, false, "");
    EXPECT_EQ(host.fields.back().label, "T413");
    // "T4311" is text 431 followed by sequence 1, not a text 4311.
    EXPECT_EQ(host.fields.back().status, "T4311    T409: 2,   T429: T413");
    EXPECT_EQ(runner.save(), "");
    EXPECT_FALSE(runner.changed());
}

// The then- and else-line fields are labelled in the desk's language.
TEST_F(TimetableTest, TimetableWindowLabelsThenAndElseInTheDesksLanguage)
{
    struct Case {
        int language;
        const char *then, *otherwise;
    };
    const Case cases[] = {{1, "Ja", "Nein"}, {2, "Yes", "No"}, {4, "Oui", "Non"}};
    ASSERT_TRUE(runner.LoadTimetableFile(write("a.fp3", {actionLine(1, 2, "Block", "BA", 5, "1", "", "", 3, 4)})));
    runner.timetableWindowOpen = true;
    // The file is loaded once and the language changes between the calls: the labels are looked up
    // when a field is shown, not when the timetable is loaded.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        host.texts = &shippedDeskTexts(c.language);
        runner.timetableWindowField(1, 2, 3, false, "");
        EXPECT_EQ(host.fields.back().label, c.then);
        EXPECT_EQ(host.fields.back().value, "3");
        runner.timetableWindowField(1, 2, 4, false, "");
        EXPECT_EQ(host.fields.back().label, c.otherwise);
        EXPECT_EQ(host.fields.back().value, "4");
    }
    host.texts = nullptr;
}

} // namespace
} // namespace automation::test

namespace automation::test {
namespace {

TEST_F(TimetableTest, LocoCommandsGoToTheLocoControlAndOffEndsItsRamps)
{
    start({actionLine(1, 1, "Lok", "fahren", 35, "5", "BR 218"), actionLine(1, 2, "Lok", "Pfiff", 41, "", "BR 218"),
           actionLine(1, 3, "Loknamen", "direkt", 52, "", "E 94"), actionLine(1, 4, "Lok", "Autofahrt", 137, "4")});
    turns(8);
    // The fake keeps loco commands and loco name commands in one list, so this checks that the
    // four arrive once and in order, not by which method.
    EXPECT_EQ(host.locoCommandLog.executed, (std::vector<int>{35, 41, 52, 137}));
    runner.SwitchTimetable(1, false, false);
    EXPECT_EQ(host.locoCommandLog.switchedOff, 1);
}

TEST_F(TimetableTest, SwitchingOnAsksAgainForARefusedLoco)
{
    ASSERT_TRUE(runner.LoadTimetableFile(write("a.fp3", {actionLine(1, 1, "Lok", "Licht", 38, "", "V 100")})));
    // The name is entered after the load and before switching on, so it is the switch that must
    // clear it.
    runner.model().sequences[1].refusedLoco = "V 100";
    runner.SwitchTimetable(1, true, false);
    EXPECT_TRUE(runner.model().sequences[1].refusedLoco.empty());
}

} // namespace
} // namespace automation::test

namespace automation::test {
namespace {

TEST_F(TimetableTest, ObjectCommandsGoToTheirExecutorAndNoOthers)
{
    // Four lines run, but two commands reach the object executor, the turnout (90) and the block
    // (5). The comment line and the tone must not turn up there.
    start({actionLine(1, 1, "Weiche", "gerade", 90, "1"), actionLine(1, 2, "Kommentar", "", 31),
           actionLine(1, 3, "Block", "anfordern", 5, "3", "BR 218"), actionLine(1, 4, "Sound", "Ton", 15)});
    turns(8);
    EXPECT_EQ(host.objectCommandLog.executed, (std::vector<int>{90, 5}));
}

} // namespace
} // namespace automation::test

namespace automation::test {
namespace {

TEST_F(TimetableTest, TimerRunsOutByHand)
{
    // With the clock standing still the 60 seconds cannot pass, so if the sequence goes on, that
    // is due to expireTimer.
    start({actionLine(1, 1, "I", "IW", 30, "17", "", "60"), actionLine(1, 2, "F", "FS", 21, "1")});
    turns(6, 0);
    EXPECT_EQ(pc(1), 1);
    runner.expireTimer(17);
    runner.expireTimer(300);   // no such timer: nothing
    turns(2, 0);
    EXPECT_EQ(pc(1), 2);
}

TEST_F(TimetableTest, LinkedDisplaysCountTheTimerDownInWholeSeconds)
{
    host.layoutData.displays[120].timer = 17;
    // This display is linked to a timer that is not started, so no text for 121 may appear.
    host.layoutData.displays[121].timer = 18;
    host.texts = &shippedDeskTexts();
    start({actionLine(1, 1, "I", "IW", 30, "17", "", "3"), actionLine(1, 2, "F", "FS", 21, "1")});
    turns(2, 0);   // started: 3 s to go
    // Seconds are rounded up and drawn when the number changes. Of 3000 ms, 1800 leave 1200, shown
    // as 2. Another 300 leave 900, shown as 1. Another 200 leave 700, which is still 1, so nothing
    // is drawn. The last 900 pass the end, and the display is wiped with blanks.
    const struct {
        int64_t step;
        const char *shown;   // nullptr: nothing drawn
    } cases[] = {{1800, "120 T17: 2 Sek"}, {0, nullptr}, {300, "120 T17: 1 Sek"}, {200, nullptr}, {900, "120    "}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.step);
        host.displayTexts.clear();
        clock.advance(c.step);
        turns(2, 0);   // one turn of each sequence
        EXPECT_EQ(host.displayTexts, c.shown ? std::vector<std::string>{c.shown} : std::vector<std::string>{});
    }
    EXPECT_EQ(pc(1), 2);
}

// A display counts its timer down in the desk's language.
TEST_F(TimetableTest, LinkedDisplaysCountInTheDesksLanguage)
{
    struct Case {
        int language;
        int64_t step;        // the seconds left change with every step
        const char *shown;
    };
    // Of 9000 ms, 5500 leave 3500, shown as 4; the two steps of 1000 leave 2500 and 1500, shown as
    // 3 and 2. A step that left the number unchanged would draw nothing, and the new language
    // would not be seen.
    const Case cases[] = {{1, 5500, "120 T17: 4 Sek"}, {2, 1000, "120 T17: 3 s"}, {4, 1000, "120 T17 : 2 s"}};
    host.layoutData.displays[120].timer = 17;
    start({actionLine(1, 1, "I", "IW", 30, "17", "", "9"), actionLine(1, 2, "F", "FS", 21, "1")});
    turns(2, 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        host.texts = &shippedDeskTexts(c.language);
        host.displayTexts.clear();
        clock.advance(c.step);
        turns(2, 0);
        EXPECT_EQ(host.displayTexts, std::vector<std::string>{c.shown});
    }
    host.texts = nullptr;
}

TEST_F(TimetableTest, TimerZeroIsNotDrawnIntoDisplaysWithoutATimer)
{
    // Every display without a timer holds 0: timer 0 counting down must not show in them.
    start({actionLine(1, 1, "I", "IW", 30, "0", "", "3"), actionLine(1, 2, "F", "FS", 21, "1")});
    host.displayTexts.clear();
    for (int step = 0; step < 5; ++step) {
        clock.advance(900);
        turns(2, 0);
    }
    EXPECT_EQ(pc(1), 2);
    EXPECT_TRUE(host.displayTexts.empty());
}

// The panel learns which sequences have a line 1 from the load: here sequence 2 starts at 2.
TEST_F(TimetableTest, TheLoadTellsWhichSequencesHaveALineOne)
{
    // The sequence number is the number of the bit, so bit 0 stays unused. The second load
    // replaces the answer of the first and is not added to it.
    start({actionLine(1, 1, "F", "FS", 21, "1"), actionLine(2, 2, "F", "FS", 21, "2")});
    EXPECT_EQ(runner.sequencesWithLineOne(), 1 << 1);
    start({actionLine(2, 1, "F", "FS", 21, "1")});
    EXPECT_EQ(runner.sequencesWithLineOne(), 1 << 2);
}

TEST_F(TimetableTest, RunnablePanelWithAndWithoutCtrl)
{
    start({actionLine(2, 1, "F", "FS", 21, "1"), actionLine(2, 2, "F", "FS", 21, "2"),
           actionLine(2, 3, "F", "FS", 21, "3")});
    turns(4);
    EXPECT_EQ(pc(2), 3);
    // The mask uses the same bits: 1 << 1 lets sequence 1 run alone. Sequence 2 keeps its counter
    // while it is barred.
    runner.setRunnableSequences(1 << 1, false);   // sequence 2 may not run
    turns(4);
    EXPECT_EQ(pc(2), 3);
    runner.setRunnableSequences((1 << 1) | (1 << 2), false);
    EXPECT_EQ(pc(2), 3);   // goes on where it stood
    // Sequence 2 is barred again first, so that the next call lets it run anew, this time with
    // true for Ctrl.
    runner.setRunnableSequences(1 << 1, false);
    runner.setRunnableSequences((1 << 1) | (1 << 2), true);
    EXPECT_EQ(pc(2), 1);   // with Ctrl: from line 1
    EXPECT_TRUE(runner.runnable[2]);
}

} // namespace
} // namespace automation::test

namespace automation::test {

// At factor 10 one model second passes every 100 ms; the minute wrap shows in the status.
TEST_F(TimetableTest, ModelClockRunsAtItsFactor)
{
    start({actionLine(1, 1, "U", "US", 84, "2359", "", "10")});
    // The clock does not move in this turn, so the 99 ms and the 1 ms below count from the moment
    // US set the model clock.
    turns(1, 0);
    ASSERT_TRUE(runner.modelClock().running);
    EXPECT_FALSE(runner.RunModelClock());
    clock.advance(99);
    EXPECT_FALSE(runner.RunModelClock());
    clock.advance(1);
    EXPECT_TRUE(runner.RunModelClock());
    EXPECT_EQ(runner.modelClock().second, 1);
    // One second has passed already; these 59 make it 60 and take 23:59 to 00:00.
    for (int i = 0; i < 59; ++i) {
        clock.advance(100);
        EXPECT_TRUE(runner.RunModelClock());
    }
    EXPECT_EQ(runner.modelClock().hour, 0);
    EXPECT_EQ(runner.modelClock().minute, 0);
    EXPECT_EQ(runner.modelClock().second, 0);
    EXPECT_EQ(host.clock.back(), "    M:10   00:00|T660 M: 10");
    // With the timetable off the model clock stands.
    runner.SwitchTimetable(1, false, false);
    // 1000 ms would be ten model seconds at this factor, so a clock that still ran would be
    // noticed.
    clock.advance(1000);
    EXPECT_FALSE(runner.RunModelClock());
}

} // namespace automation::test
