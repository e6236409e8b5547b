/*
 * Runs the timetable's loco commands one turn at a time and checks what reaches the bus, the
 * ramps, the throttles and the desk's log. A test puts action lines into the model, sets a
 * sequence's program counter and calls turn, whose result tells whether the line was completed;
 * after false the counter still stands on it and the next turn repeats it. Log-on waits and name
 * changes live on between turns, so the order of turns matters. Tests that run a line again put
 * the counter back first.
 */
#include "kvtest/HeldFields.h"
#include "LocoDriveFixture.h"

namespace automation::test {
namespace {

using LocoCommandsTest = LocoDriveTest;

TEST_F(LocoCommandsTest, SpeedParameterAsStepOrKmh)
{
    // A small number is the step itself, while 1024 added to the number marks a speed in km/h:
    // 1084 is 60 km/h, and 1024 is 0 km/h, which gives step 0.
    struct Case {
        const char *fs;
        int step;
    } cases[] = {{"7", 7}, {"1024", 0}, {"1084", 6}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fs);
        // 10 km/h per step: 60 km/h is first exceeded by step 7, so the step below it is 6.
        model.sequences[1].programCounter = 1;
        line(1, 1, 35, c.fs, "BR 218", "3");
        EXPECT_TRUE(turn(1));
        ASSERT_EQ(ramps.ramps().size(), 1u);
        EXPECT_EQ(ramps.ramps()[0].target, c.step);
        EXPECT_EQ(ramps.ramps()[0].delay, 3);
        EXPECT_EQ(locos.find("BR 218")->targetStep, c.step);
        // The next case again expects exactly one ramp, so the one just started has to go.
        ramps.removeUnownedRamps();
    }
}

TEST_F(LocoCommandsTest, SpeedDelayRule)
{
    LocoEntry &br = *locos.find("BR 218");   // own delay 4
    desk.lDelay = 1;
    // With command 35 a given delay of 1 means the loco's own: 4 plus the desk's 1 makes 5, unless
    // the loco has an acceleration delay, which is taken as it stands, 7 and not 8. Command 123
    // takes the 1 literally and uses 0 for the loco's own. The given 2 is used directly.
    struct Case {
        int id;
        const char *given;
        int accel;
        int delay;
    } cases[] = {{35, "2", 0, 2}, {35, "1", 0, 5}, {35, "1", 7, 7}, {123, "1", 0, 1}, {123, "0", 0, 5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.given);
        // br refers to the entry in the list, so the command sees this value. It is set in each
        // case so that the 7 does not carry over to the next one.
        br.accelerationDelay = c.accel;
        model.sequences[1].programCounter = 1;
        line(1, 1, c.id, "5", "BR 218", c.given);
        turn(1);
        ASSERT_EQ(ramps.ramps().size(), 1u);
        EXPECT_EQ(ramps.ramps()[0].delay, c.delay);
        ramps.removeUnownedRamps();
    }
}

// A refused step keeps the sequence on its line and is logged anew by each repeat: two turns, two
// lines. Step 40 lies above the 31 steps of an SX1 loco, and neither a ramp nor a bus write comes
// of it.
TEST_F(LocoCommandsTest, StepAboveTheFormatIsRefusedOnEveryTurn)
{
    // The search below is for German words, which the fake desk's default texts, a T and a number,
    // do not contain.
    desk.texts = &shippedDeskTexts();
    model.sequences[1].programCounter = 1;
    line(1, 1, 35, "40", "BR 218");
    EXPECT_FALSE(turn(1));
    EXPECT_FALSE(turn(1));
    EXPECT_EQ(model.sequences[1].programCounter, 1);
    int lines = 0;
    for (const auto &l : desk.logLines)
        lines += l.find("Die Fahrstufe  40 ist für") != std::string::npos && l.find("zu hoch!") != std::string::npos;
    EXPECT_EQ(lines, 2);
    EXPECT_TRUE(ramps.ramps().empty());
    EXPECT_TRUE(bus.writes.empty());
}

TEST_F(LocoCommandsTest, Sx1BytesOfTheFunctionCommands)
{
    // The cases show the bits of the loco byte: 0x80 horn, 0x40 light, 0x20 backwards, and the
    // speed in the low five. A command changes its own bits and keeps the rest, so light off turns
    // 0x45 into 0x05 and speed 5 stays. The emergency stop clears the speed alone, 0xEC to 0xE0.
    // The direction is changed at speed 0; with 0x05 or 0x25 nothing is written.
    struct Case {
        int id;
        int before;
        int after;   // -1: nothing written
        // The end of the expected object line; empty when no line may appear.
        const char *text;
    } cases[] = {
        {32, 0x45, 0x05, "Licht aus"},        {38, 0x05, 0x45, "Licht ein"},
        {34, 0x05, 0x85, "Horn ein"},         {40, 0x85, 0x05, "Horn aus"},
        {43, 0x85, 0x05, "Horn um"},          {44, 0x05, 0x45, "Licht um -> Ein"},
        {44, 0x45, 0x05, "Licht um -> Aus"},  {37, 0xEC, 0xE0, "Nothalt"},
        {42, 0x00, 0x20, "Lok -> Rückwärts"}, {42, 0x05, -1, "Lok -> Rückwärts"},
        {45, 0x20, 0x00, "Lok -> Vorwärts"},  {39, 0x00, 0x20, "Lok um -> Rückwärts"},
        {39, 0x25, -1, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + std::to_string(c.before));
        bus.writes.clear();
        desk.objectLines.clear();
        bus.image[{0, 20}] = c.before;
        model.sequences[1].programCounter = 1;
        line(1, 1, c.id, "", "BR 218");
        EXPECT_TRUE(turn(1));
        if (c.after < 0) {
            EXPECT_TRUE(bus.writes.empty());
        } else {
            ASSERT_EQ(bus.writes.size(), 1u);
            // The comparison includes time and kind: the byte has to go out in this very turn, as
            // a timetable write and not through a ramp.
            EXPECT_EQ(bus.writes[0], (Written{20, c.after, clock.nowMs(), "timetable"}));
        }
        if (*c.text) {
            ASSERT_EQ(desk.objectLines.size(), 1u);
            EXPECT_EQ(desk.objectLines[0], std::string("Lok BR 218,    Fahrplan  S: 1, A: 1    ") + c.text);
        } else {
            EXPECT_TRUE(desk.objectLines.empty());
        }
    }
}

TEST_F(LocoCommandsTest, SusiFunctionOnTheNextAddress)
{
    // The functions have their own byte one address above the loco's, here 20 + 1 = 21. Function 3
    // is its third bit, 0x04, and the bit already set must survive: 0x01 becomes 0x05.
    bus.image[{0, 21}] = 0x01;
    model.sequences[1].programCounter = 1;
    line(1, 1, 126, "3", "BR 218", "1");
    turn(1);
    ASSERT_EQ(bus.writes.size(), 1u);
    EXPECT_EQ(bus.writes[0].address, 21);
    EXPECT_EQ(bus.writes[0].value, 0x05);

    // The function byte of a loco at 111 would lie outside the loco addresses.
    locos.entries().push_back(locoEntry("Rand", 111));
    bus.writes.clear();
    model.sequences[1].programCounter = 2;
    line(1, 2, 126, "3", "Rand", "1");
    turn(1);
    EXPECT_TRUE(bus.writes.empty());
}

TEST_F(LocoCommandsTest, EmergencyStopBySlotFormat)
{
    // SX2: speed 0 at once, no stop time. (The slots are the locos' in the desk's slot table.)
    bus.registered[{4711, 1}] = 5;
    bus.registered[{100, 3}] = 6;
    // The stored slot has to agree with the registered one, otherwise the command would log the
    // loco on again instead of stopping it.
    model.sequences[1].slot = 5;
    model.sequences[1].programCounter = 1;
    line(1, 1, 37, "", "ICE 3");
    turn(1);
    ASSERT_EQ(bus.commands.size(), 1u);
    EXPECT_EQ(bus.commands[0].code, SlotSpeed);
    EXPECT_EQ(bus.commands[0].value, 0);
    EXPECT_EQ(model.sequences[1].stopTime, 0);

    // DCC without a throttle on the slot: nothing now, speed 0 after 2000 ms.
    bus.commands.clear();
    model.sequences[2].slot = 6;
    model.sequences[2].programCounter = 1;
    line(2, 1, 37, "", "V 100");
    turn(2);
    EXPECT_TRUE(bus.commands.empty());
    // One millisecond before the end of the wait nothing may be sent; the next one makes it 2000.
    clock.advance(1999);
    commands.RunSlotTimeouts();
    EXPECT_TRUE(bus.commands.empty());
    clock.advance(1);
    commands.RunSlotTimeouts();
    ASSERT_EQ(bus.commands.size(), 1u);
    EXPECT_EQ(bus.commands[0].slot, 6);
    EXPECT_EQ(bus.commands[0].value, 0);
    // A stop time of 0 means that no stop is pending.
    EXPECT_EQ(model.sequences[2].stopTime, 0);

    // A used throttle on the slot: the halt step 1 at once and its keys held off.
    bus.commands.clear();
    throttles.onSlot = 1;
    // Sequence 2 still has its line and slot from the part above, so only the counter goes back.
    model.sequences[2].programCounter = 1;
    turn(2);
    ASSERT_EQ(bus.commands.size(), 1u);
    EXPECT_EQ(bus.commands[0].value, 1);
    // The keys are held until 100 ms after the stop; the 1 is the throttle's number.
    EXPECT_EQ(throttles.calls.back(), "hold 1 " + std::to_string(clock.nowMs() + 100));
}

// The first turn starts the decoupling run, and the line stays unfinished until the run has ended.
// The sequence therefore cannot go on while the loco is still moving for it.
TEST_F(LocoCommandsTest, DecoupleWaitsForTheWholeRun)
{
    model.sequences[1].programCounter = 1;
    line(1, 1, 130, "", "BR 218");
    EXPECT_FALSE(turn(1));
    int64_t waited = 0;
    // The limit of 20000 ms lets a run that does not end fail the check below instead of looping
    // forever.
    while (!turn(1) && waited < 20000) {
        ramps.RunSpeedRamps();
        clock.advance(10);
        waited += 10;
    }
    // The loop looks every 10 ms, so the end of the run may be noticed a little after 8200 ms; the
    // upper bound leaves two looks for that.
    EXPECT_GE(waited, 8200);
    EXPECT_LE(waited, 8220);
    EXPECT_EQ(bus.writes.size(), 16u);
    EXPECT_TRUE(ramps.decouplingRuns().empty());
    EXPECT_EQ(desk.objectLines.back(), "Lok BR 218,    Fahrplan  S: 1, A: 1    entkuppeln beendet");
}

// The line counts as done although nothing happens, so the sequence goes on rather than repeating
// a command this loco cannot carry out.
TEST_F(LocoCommandsTest, DecoupleOfASlotLocoOnlyLogs)
{
    desk.texts = &shippedDeskTexts();
    // With the loco registered on the sequence's slot the command gets past the log-on; without it
    // the turn would end waiting for a slot.
    bus.registered[{100, 3}] = 3;
    model.sequences[1].slot = 3;
    model.sequences[1].programCounter = 1;
    line(1, 1, 130, "", "V 100");
    EXPECT_TRUE(turn(1));
    EXPECT_TRUE(ramps.decouplingRuns().empty());
    EXPECT_TRUE(desk.logged("Entkuppeln gibt es nur für SX1-Loks: V 100"));
}

// A loco driven through a slot is logged on by the first command that needs it. The line repeats
// until the slot is there, and then the light command itself is carried out.
TEST_F(LocoCommandsTest, SlotLocoWaitsForItsLogOn)
{
    model.sequences[1].programCounter = 1;
    line(1, 1, 38, "", "V 100");
    EXPECT_FALSE(turn(1));
    EXPECT_EQ(model.sequences[1].registrationPending, 1);
    EXPECT_FALSE(turn(1));
    EXPECT_EQ(bus.logOns.size(), 1u);   // asked once while pending

    // The line goes on once the sequence has been given its slot and the slot table shows the loco
    // on the same one, here 4.
    commands.sequenceLoggedOn(1, 4);
    bus.registered[{100, 3}] = 4;   // the station's answer, in the desk's slot table
    EXPECT_TRUE(turn(1));
    // The slot is also marked as belonging to sequence 1.
    EXPECT_EQ(bus.slotSequence[4], 1);
    ASSERT_EQ(bus.commands.size(), 1u);
    EXPECT_EQ(bus.commands[0].code, SlotLight);
    EXPECT_EQ(bus.commands[0].slot, 4);
    EXPECT_EQ(bus.commands[0].value, 2);
}

// A request that is not accepted, and not refused either, leaves nothing pending, so each turn
// asks again: two turns, two requests.
TEST_F(LocoCommandsTest, StationNotAnsweringIsAskedAgain)
{
    bus.acceptLogOn = false;
    model.sequences[1].programCounter = 1;
    line(1, 1, 38, "", "V 100");
    turn(1);
    turn(1);
    EXPECT_EQ(model.sequences[1].registrationPending, 0);
    EXPECT_EQ(bus.logOns.size(), 2u);
}

TEST_F(LocoCommandsTest, RefusedLogOnIsLoggedOnceAndNotAskedAgain)
{
    desk.texts = &shippedDeskTexts();
    // The refusal arrives inside the log-on call, before that call returns false. The command must
    // not take this false for a station that gave no answer, or it would ask again on each turn.
    bus.refuse = [this](int s) { commands.sequenceLogOnRefused(s); };
    model.sequences[1].programCounter = 1;
    line(1, 1, 38, "", "V 100");
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(turn(1));
    EXPECT_EQ(bus.logOns.size(), 1u);
    EXPECT_EQ(model.sequences[1].registrationPending, 0);
    int lines = 0;
    for (const auto &l : desk.logLines)
        lines += l.find("abgelehnt") != std::string::npos;
    EXPECT_EQ(lines, 1);

    // A refusal answered later (the station's slot table full) ends the wait the same way.
    bus.refuse = nullptr;
    model.sequences[2].programCounter = 1;
    line(2, 1, 38, "", "ICE 3");
    turn(2);
    EXPECT_EQ(model.sequences[2].registrationPending, 1);
    commands.sequenceLogOnRefused(2);
    EXPECT_EQ(model.sequences[2].registrationPending, 0);
    // The refused loco is remembered by name, and the turn that follows sends no new request for
    // it.
    EXPECT_EQ(model.sequences[2].refusedLoco, "ICE 3");
    turn(2);
    // One request was for V 100 and one for ICE 3.
    EXPECT_EQ(bus.logOns.size(), 2u);
}

// A slot is released when the sequence holds it and no throttle is using it. With a throttle on it
// the line still counts as done, but the sequence keeps its slot.
TEST_F(LocoCommandsTest, ReleaseOnlyTheSequencesOwnSlot)
{
    desk.texts = &shippedDeskTexts();
    model.sequences[1].slot = 9;
    model.sequences[1].programCounter = 1;
    line(1, 1, 138);
    throttles.onSlot = 2;
    EXPECT_TRUE(turn(1));
    EXPECT_TRUE(bus.commands.empty());
    EXPECT_EQ(model.sequences[1].slot, 9);
    EXPECT_TRUE(desk.logged("Sequenz: 1, Aktion: 1.  SX2-Lok abmelden fehlgeschlagen: Lok liegt auf Regler 2"));

    throttles.onSlot = 0;
    model.sequences[1].programCounter = 1;
    turn(1);
    ASSERT_EQ(bus.commands.size(), 1u);
    EXPECT_EQ(bus.commands[0].code, SlotRelease);
    EXPECT_EQ(bus.commands[0].slot, 9);
    EXPECT_EQ(model.sequences[1].slot, kNoSlot);

    // Without a slot of its own nothing is released.
    model.sequences[1].programCounter = 1;
    turn(1);
    EXPECT_EQ(bus.commands.size(), 1u);
}

// A loco that is not in the list is logged on each turn, and the sequence stays on the line.
TEST_F(LocoCommandsTest, UnknownLocoRepeatsTheLine)
{
    model.sequences[1].programCounter = 1;
    desk.texts = &shippedDeskTexts();
    line(1, 1, 35, "5", "Nirgends");
    EXPECT_FALSE(turn(1));
    EXPECT_FALSE(turn(1));
    EXPECT_EQ(desk.logLines, std::vector<std::string>(2, "Sequenz: 1, Aktion: 1.  Lok Nirgends  ist nicht in der Lokliste"));
}

// The change of name is spread over several turns, twenty actions in each. With 45 lines the last
// turn has only five to do, which also tests a part that is not full.
TEST_F(LocoCommandsTest, RenameReachesEveryActionInTwentyActionTurns)
{
    desk.texts = &shippedDeskTexts();
    model.sequences[1].locoName = "BR 218";
    model.ParseTimetableLine(actionLine(1, 0, "BR 218", "Titel", 0), nullptr);
    line(1, 1, 52, "", "E 94");
    // Odd lines carry the old name and even ones another loco, so the checks below can tell a
    // replaced name from one that must stay.
    for (int l = 2; l <= 45; ++l)
        line(1, l, 38, "", l % 2 ? "BR 218" : "V 100");
    // The new name must be in the loco list, or the command would end in state 30 as in the next
    // test.
    locos.entries().push_back(locoEntry("E 94", 12));
    model.sequences[1].programCounter = 1;
    EXPECT_FALSE(turn(1));   // state 0 -> 10
    EXPECT_FALSE(turn(1));   // 10 -> 20
    EXPECT_FALSE(turn(1));   // lines 1..20
    EXPECT_FALSE(turn(1));   // 21..40
    EXPECT_TRUE(turn(1));    // 41..45: complete
    EXPECT_EQ(model.sequences[1].locoName, "E 94");
    EXPECT_EQ(model.at(1, 0)->groupName, "E 94");
    EXPECT_EQ(model.at(1, 3)->p2Value, "E 94");
    EXPECT_EQ(model.at(1, 45)->p2Value, "E 94");
    EXPECT_EQ(model.at(1, 44)->p2Value, "V 100");
    EXPECT_TRUE(desk.logged(" Seq: 01,  Akt: 0001, LoknameDirekt >E 94<"));
}

// The first turn takes the name over, the second looks it up and sets state 30. Further turns
// leave the sequence standing on the line.
TEST_F(LocoCommandsTest, UnknownNewNameFailsForGood)
{
    model.sequences[1].programCounter = 1;
    desk.texts = &shippedDeskTexts();
    line(1, 1, 52, "", "Keine");
    turn(1);
    turn(1);
    EXPECT_EQ(model.sequences[1].nameState, 30);
    EXPECT_EQ(desk.logLines.back(), "Seq: 01,  Akt: 0001, Neuer Lokname >Keine<   nicht gefunden! ");
    turn(1);
    EXPECT_EQ(model.sequences[1].programCounter, 1);
}

// The command opens the window once, however many turns pass, and waits in state 1 for a name. One
// sequence at a time can have the keyboard.
TEST_F(LocoCommandsTest, KeyboardEntryWaitsForTheOperator)
{
    model.sequences[1].locoName = "BR 218";
    model.sequences[1].programCounter = 1;
    line(1, 1, 53);
    line(1, 2, 38, "", "BR 218");
    turn(1);
    turn(1);
    EXPECT_EQ(desk.nameWindows, (std::vector<int>{1}));
    EXPECT_EQ(commands.keyboardSequence(), 1);
    EXPECT_EQ(model.sequences[1].nameState, 1);

    // A second sequence's OT waits while the first one types.
    model.sequences[2].programCounter = 1;
    line(2, 1, 53);
    turn(2);
    // State 0 means that the second sequence has not begun; it will try again on a later turn.
    EXPECT_EQ(model.sequences[2].nameState, 0);

    // A name of blanks alone is not accepted and the wait goes on, while the blanks around a real
    // name are cut off.
    commands.locoNameEntered(1, "   ");
    EXPECT_EQ(model.sequences[1].nameState, 1);
    commands.locoNameEntered(1, " V 100 ");
    EXPECT_EQ(model.sequences[1].newLocoName, "V 100");
    // The remaining turns look up the name and replace it in the lines, until the command reports
    // itself done.
    while (!turn(1)) {
    }
    EXPECT_EQ(model.at(1, 2)->p2Value, "V 100");
    // 0 means that no sequence has the keyboard, so the next one can ask.
    EXPECT_EQ(commands.keyboardSequence(), 0);
}

TEST_F(LocoCommandsTest, NameFromABlock)
{
    desk.texts = &shippedDeskTexts();
    // held gives write access to the field. Command 51 takes the name of the loco that has
    // requested the block given in its first parameter.
    kvtest::held(desk.layoutData.blocks[3].requestLoco) = "V 100";
    model.sequences[1].programCounter = 1;
    line(1, 1, 51, "3");
    turn(1);
    EXPECT_EQ(model.sequences[1].newLocoName, "V 100");
    EXPECT_TRUE(desk.logged(" Seq: 01,  Akt: 0001, LoknameBlock >V 100<,  Block 3,  angefordert,  Status = 0, wird 10"));
}

// A stored slot counts only while the desk's slot table has the sequence's loco on it: a
// slot that went to another loco is never driven; the sequence logs its loco on again.
TEST_F(LocoCommandsTest, StoredSlotOfAnotherLocoIsNeverDriven)
{
    model.sequences[1].programCounter = 1;
    model.sequences[1].slot = 4;
    bus.registered[{4711, 1}] = 4;   // the slot a throttle gave up, now another loco's
    line(1, 1, 38, "", "V 100");
    EXPECT_FALSE(turn(1));
    EXPECT_TRUE(bus.commands.empty());
    EXPECT_EQ(bus.logOns.size(), 1u);
    // The stored slot is dropped in the same turn that asks for a new one.
    EXPECT_EQ(model.sequences[1].slot, kNoSlot);

    bus.registered[{100, 3}] = 6;
    commands.sequenceLoggedOn(1, 6);
    EXPECT_TRUE(turn(1));
    ASSERT_EQ(bus.commands.size(), 1u);
    EXPECT_EQ(bus.commands[0].slot, 6);
}

// A new timetable ends the wait for the operator's loco name: the next sequence's OT asks.
TEST_F(LocoCommandsTest, TimetableLoadEndsTheWaitForALocoName)
{
    model.sequences[1].programCounter = 1;
    line(1, 1, 53);
    turn(1);
    ASSERT_EQ(commands.keyboardSequence(), 1);

    // The new model goes into the same object, because the commands were built on it.
    model = TimetableModel{};
    EXPECT_EQ(model.sequences[1].slot, kNoSlot);   // no sequence of the new one has a slot
    // The sequence that has the keyboard is kept by the commands and not by the model, so they
    // must be told about the load.
    commands.timetableLoaded();
    EXPECT_EQ(commands.keyboardSequence(), 0);
    model.sequences[2].programCounter = 1;
    line(2, 1, 53);
    turn(2);
    EXPECT_EQ(desk.nameWindows, (std::vector<int>{1, 2}));
    EXPECT_EQ(commands.keyboardSequence(), 2);
}

// The loco-name commands' lines and the line of a loco missing from the list speak the desk's
// language, the sequence and action numbers in their places.
struct NameLinesRow {
    int language;
    // In the order in which the turns of the test log them.
    const char *fromBlock, *given, *missingNew, *newNotFound, *missingLoco;
};

class LocoNameLinesTest : public LocoDriveTest, public ::testing::WithParamInterface<NameLinesRow> {};

TEST_P(LocoNameLinesTest, LinesInTheDesksLanguage)
{
    const NameLinesRow &row = GetParam();
    desk.texts = &shippedDeskTexts(row.language);
    kvtest::held(desk.layoutData.blocks[3].requestLoco) = "V 100";
    model.sequences[1].programCounter = 1;
    line(1, 1, 51, "3");
    model.sequences[2].programCounter = 12;
    line(2, 12, 52, "", "Keine");
    line(1, 7, 35, "5", "Nirgends");
    turn(1);
    turn(2);
    // This one turn logs two lines: the loco missing from the list and the new name not found.
    turn(2);
    // Sequence 1 jumps away from its unfinished name command to the line with the unknown loco.
    model.sequences[1].programCounter = 7;
    turn(1);
    EXPECT_EQ(desk.logLines,
              (std::vector<std::string>{row.fromBlock, row.given, row.missingNew, row.newNotFound, row.missingLoco}));
}

// The French texts spell their accented letters as UTF-8 bytes. A hex escape takes in all hex
// digits that follow it, so a text with a letter from a to f right after one must be split into
// two literals.
INSTANTIATE_TEST_SUITE_P(
    Languages, LocoNameLinesTest,
    ::testing::Values(
        NameLinesRow { 1, " Seq: 01,  Akt: 0001, LoknameBlock >V 100<,  Block 3,  angefordert,  Status = 0, wird 10",
                       " Seq: 02,  Akt: 0012, LoknameDirekt >Keine<", "Lok Keine  ist nicht in der Lokliste",
                       "Seq: 02,  Akt: 0012, Neuer Lokname >Keine<   nicht gefunden! ",
                       "Sequenz: 1, Aktion: 7.  Lok Nirgends  ist nicht in der Lokliste" },
        NameLinesRow { 2, " Seq: 01,  line: 0001, Loco name from block >V 100<,  block 3,  requested,  state = 0, becomes 10",
                       " Seq: 02,  line: 0012, Loco name given >Keine<", "Loco Keine  is not in the loco list",
                       "Seq: 02,  line: 0012, New loco name >Keine<   not found! ",
                       "Sequence: 1, action: 7.  Loco Nirgends  is not in the loco list" },
        NameLinesRow { 4, " S\xC3\xA9q : 01,  ligne : 0001, Nom de loco du canton >V 100<,  canton 3,  demand\xC3\xA9,  "
                          "\xC3\xA9tat = 0, devient 10",
                       " S\xC3\xA9q : 02,  ligne : 0012, Nom de loco donn\xC3\xA9 >Keine<",
                       "Loco Keine  n'est pas dans la liste des locomotives",
                       "S\xC3\xA9q : 02,  ligne : 0012, Nouveau nom de loco >Keine<   introuvable! ",
                       "S\xC3\xA9quence : 1, action : 7.  Loco Nirgends  n'est pas dans la liste des locomotives" }));

} // namespace
} // namespace automation::test
