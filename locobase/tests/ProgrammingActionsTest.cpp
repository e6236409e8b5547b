// The programming panel's actions and the SX2 parameter table against sxsim's programming track.

#include "ProgrammingRig.h"

#include "common/Val.h"

#include <gtest/gtest.h>

using namespace locobase;
using namespace locobase::test;
using Track = simulator::ProgrammingTrack;

namespace {

constexpr int kSx2 = 1;
constexpr int kDccShort = 3;
constexpr int kDccLong = 5;
constexpr int kMotorola = 7;

TEST(ProgrammingActionsTest, Sx2AddressIsWrittenAsTwoDigitPairsAndReadBack)
{
    ProgrammingRig rig;
    rig.view.formatIndex = kSx2;
    rig.view.address = "1207";
    rig.actions.run(ProgrammingActions::WriteAddress);
    // 1207 splits into the decimal pairs 12 and 07: the lower pair goes to parameter 1, the upper
    // pair to parameter 2.
    EXPECT_EQ(rig.station.track().value(Track::Sx2, 1), 7);
    EXPECT_EQ(rig.station.track().value(Track::Sx2, 2), 12);

    rig.view.address = "5";
    rig.actions.run(ProgrammingActions::WriteAddress);
    EXPECT_EQ(rig.station.track().value(Track::Sx2, 1), 5);
    // The upper pair is written even when it is 0; otherwise the 12 of the first write would stay
    // and the decoder would hold 1205.
    EXPECT_EQ(rig.station.track().value(Track::Sx2, 2), 0);

    rig.station.track().setValue(Track::Sx2, 1, 7);
    rig.station.track().setValue(Track::Sx2, 2, 12);
    rig.view.loco = "1207";
    rig.actions.run(ProgrammingActions::ReadAddress);
    EXPECT_EQ(rig.view.address, "1207");
    EXPECT_TRUE(rig.prompts.questions.empty());   // the form shows the same address
    EXPECT_FALSE(rig.inProgrammingMode());
    // The last timeout set has to be the normal one, or the connection would go on with the one
    // used for programming.
    EXPECT_EQ(rig.station.frameTimeouts.back(), kNormalFrameTimeoutMs);
}

TEST(ProgrammingActionsTest, DccLongAddressGoesToCv17AndCv18WithThePendingCv29InTheTail)
{
    ProgrammingRig rig;
    rig.view.formatIndex = kDccLong;
    rig.view.address = "1234";
    rig.actions.run(ProgrammingActions::WriteAddress);
    auto &track = rig.station.track();
    // 1234 is 0x04D2: CV17 takes the high byte with the two top bits set, 0xC0 + 4 = 196, and CV18
    // takes the low byte, 0xD2 = 210.
    EXPECT_EQ(track.value(Track::Dcc, 17), 196);
    EXPECT_EQ(track.value(Track::Dcc, 18), 210);
    // CV29 had the long address off: asked once, written once, after CV18.
    EXPECT_EQ(rig.prompts.questions, std::vector<std::string>{"p529"});
    // Only bit 5 (32) is added, so 6 becomes 38 and the other bits stay as they were.
    EXPECT_EQ(track.value(Track::Dcc, 29), 6 | 32);
    EXPECT_EQ(rig.station.parameterWrites(29), 1);
    EXPECT_FALSE(rig.inProgrammingMode());

    // With the field empty and another loco address in the form, 1234 can only come from the
    // decoder; the differing address makes the action ask before it changes the form.
    rig.view.address.clear();
    rig.view.loco = "3";
    rig.prompts.yesNo = {true};   // take the decoder's address into the form
    rig.actions.run(ProgrammingActions::ReadAddress);
    EXPECT_EQ(rig.view.address, "1234");
    EXPECT_EQ(rig.view.loco, "1234");
    EXPECT_EQ(rig.station.parameterWrites(29), 1);   // bit 5 is set now: nothing pending
}

TEST(ProgrammingActionsTest, ShortDccAndMotorolaAddressesWriteNothing)
{
    for (int format : {kDccShort, kMotorola}) {
        ProgrammingRig rig;
        rig.view.formatIndex = format;
        rig.view.address = "12";
        rig.actions.run(ProgrammingActions::WriteAddress);
        EXPECT_TRUE(rig.station.log.empty()) << format;
    }
    ProgrammingRig rig;
    rig.view.formatIndex = kMotorola;
    rig.view.address = "12";
    rig.actions.run(ProgrammingActions::ReadAddress);
    EXPECT_EQ(rig.station.writesTo(kRegisterLow), std::vector<int>{0});   // parameter 0, once
    EXPECT_EQ(rig.view.address, "");
    EXPECT_FALSE(rig.inProgrammingMode());
}

TEST(ProgrammingActionsTest, MainTrackWritesCarryTheAddressAndParameter)
{
    // The first byte changes with the format; the last two are the parameter and the value. The
    // SX2 address is split into decimal pairs (12 and 07), the long DCC address into bytes (1234 =
    // 0x04D2).
    EXPECT_EQ(mainTrackWrite(kSx2, "1207", 5, 10), (MainTrackWrite{0x7A, 0x0C, 0x07, 0x00, 0x05, 0x0A}));
    EXPECT_EQ(mainTrackWrite(kDccLong, "1234", 29, 38), (MainTrackWrite{0x7C, 0x04, 0xD2, 0x00, 0x1D, 0x26}));
    EXPECT_EQ(mainTrackWrite(kDccShort, "3", 3, 9), (MainTrackWrite{0x7B, 0x00, 0x03, 0x00, 0x03, 0x09}));
    EXPECT_EQ(mainTrackWrite(kMotorola, "3", 3, 9), std::nullopt);
}

TEST(ProgrammingActionsTest, WithPowerOnAParameterGoesToTheMainTrackWhenAsked)
{
    for (bool yes : {true, false}) {
        ProgrammingRig rig;
        rig.station.layout().setPower(true, true);
        rig.view.formatIndex = kSx2;
        rig.view.loco = "1207";
        rig.view.item = "Par 005:  Vmax";
        rig.view.value = "10";
        rig.prompts.yesNo = {yes};
        rig.actions.run(ProgrammingActions::WriteParameter);
        if (yes) {
            ASSERT_EQ(rig.station.mainTrack.size(), 1u);
            EXPECT_EQ(rig.station.mainTrack[0], (MainTrackWrite{0x7A, 12, 7, 0, 5, 10}));
            EXPECT_TRUE(rig.station.log.empty());
        } else {
            EXPECT_TRUE(rig.station.mainTrack.empty());
            // Declined, the value goes to the programming track instead, and the track power is
            // switched off on the way. The single 0 also shows that the action does not switch the
            // power on again.
            EXPECT_EQ(rig.station.writesTo(kRegisterPower), std::vector<int>{0});
            EXPECT_EQ(rig.station.track().value(Track::Sx2, 5), 10);
        }
    }
}

TEST(ProgrammingActionsTest, ReadingCv1OfALongAddressLocoOffersTheShortAddress)
{
    ProgrammingRig rig;
    rig.view.formatIndex = kDccLong;
    rig.view.item = "CV 001:  Adresse";
    // 38 is 32 + 6, so bit 5, the long address, is on. The question gets a Yes, the fallback of
    // ScriptedPrompts, which clears just that bit and leaves 6.
    rig.station.track().setValue(Track::Dcc, 29, 38);
    rig.actions.run(ProgrammingActions::ReadParameter);
    EXPECT_EQ(rig.view.value, "3");
    EXPECT_EQ(rig.prompts.questions, std::vector<std::string>{"p538"});
    EXPECT_EQ(rig.station.track().value(Track::Dcc, 29), 6);
    EXPECT_FALSE(rig.inProgrammingMode());
}

TEST(ProgrammingActionsTest, AMissingDecoderIsReportedAndProgrammingModeLeft)
{
    ProgrammingRig rig;
    rig.view.formatIndex = kDccShort;
    rig.view.item = "CV 003:  ";
    rig.station.track().setDecoderPresent(Track::Dcc, false);
    rig.actions.run(ProgrammingActions::ReadParameter);
    EXPECT_EQ(rig.prompts.messages.back(), "p470: p492");
    // Programming mode has to be left on the failing path too, not just after a successful read.
    EXPECT_FALSE(rig.inProgrammingMode());
}

TEST(ProgrammingActionsTest, EntryChecksAndMissingInputSendNothing)
{
    struct Case {
        bool answering;
        bool throttle;
        std::string item;
        std::string value;
        std::string message;
    };
    // In each row a single condition stands in the way: no answer from the station, an open
    // throttle, no parameter chosen, a blank value. Its message must be the only one shown.
    const Case cases[] = {
        {false, false, "CV 003:  ", "5", "p470: u335"},
        {true, true, "CV 003:  ", "5", "p470: u412      "},
        {true, false, "", "5", "p470: p493"},
        {true, false, "CV 003:  ", " ", "p470: p494"},
    };
    for (const Case &c : cases) {
        ProgrammingRig rig;
        rig.view.formatIndex = kDccShort;
        rig.station.isAnswering = c.answering;
        rig.view.throttle = c.throttle;
        rig.view.item = c.item;
        rig.view.value = c.value;
        rig.actions.run(ProgrammingActions::WriteParameter);
        EXPECT_EQ(rig.prompts.messages, std::vector<std::string>{c.message});
        EXPECT_TRUE(rig.station.log.empty());
    }
}

// ---------------------------------------------------------------- the SX2 table

ParameterTables sx2Tables()
{
    // Parameter 5 is stored as 100 against a default of 127, so the tests can tell the two apart;
    // 101 and 900 serve the rules that change from 100 on. The lambda dereferences what sx2Row()
    // returns, so it needs a number that has a row.
    ParameterTables t;
    const auto def = [&t](int n, const char *name, const char *max, const char *dflt, const char *stored) {
        *t.sx2Row(n) = {name, max, dflt, stored};
    };
    def(1, "Adresse Einer", "99", "3", "3");
    def(3, "Anfahren", "7", "4", "4");
    def(5, "Vmax", "127", "127", "100");
    def(61, "F0", "255", "0", "0");
    def(101, "Reset", "101", "0", "0");
    def(900, "Erweitert", "255", "0", "7");
    return t;
}

// Fills the tables in place, since the actions already refer to this member, and opens the table
// only after that, so that it has rows to show. Row positions are not parameter numbers, so tests
// go through rowOf().
struct TableRig : ProgrammingRig {
    TableRig()
    {
        tables = sx2Tables();
        table.open(tables);
        view.formatIndex = kSx2;
    }
    int rowOf(int parameter)
    {
        for (int r = 0; r < table.rowCount(); ++r)
            if (table.row(r).parameter == parameter)
                return r;
        // No such row. Callers here use the result as an index right away, so they must ask for a
        // parameter that sx2Tables() defines.
        return -1;
    }
};

TEST(ProgrammingActionsTest, ReadAllColoursByDefaultAndByTheLocosByte)
{
    TableRig rig;
    auto &track = rig.station.track();
    track.setValue(Track::Sx2, 1, 3);     // default, as stored: black
    track.setValue(Track::Sx2, 3, 5);     // differs from the default: blue
    track.setValue(Track::Sx2, 5, 127);   // default, but the loco keeps 100: red
    // Bytes not set here are 0. While editing, a value that differs from the loco's byte turns
    // red, and this takes precedence over blue: parameter 3 reads 5 against default 4 and byte 0,
    // so it ends up red.
    rig.view.bytes[1] = 3;
    rig.view.bytes[5] = 100;
    rig.actions.run(ProgrammingActions::ReadAll);
    EXPECT_EQ(rig.table.row(rig.rowOf(1)).colour, ReadColour::Black);
    EXPECT_EQ(rig.table.row(rig.rowOf(3)).colour, ReadColour::Red);   // the loco keeps 0 for parameter 3
    EXPECT_EQ(rig.table.row(rig.rowOf(5)).colour, ReadColour::Red);
    EXPECT_EQ(rig.table.row(rig.rowOf(5)).read, "127");
    // Outside editing the loco's bytes do not count: 5 against default 4 is blue, 127 against
    // default 127 is black.
    rig.view.isEditing = false;
    rig.actions.run(ProgrammingActions::ReadAll);
    EXPECT_EQ(rig.table.row(rig.rowOf(3)).colour, ReadColour::Blue);
    EXPECT_EQ(rig.table.row(rig.rowOf(5)).colour, ReadColour::Black);
    EXPECT_EQ(rig.view.disabled, (std::vector<bool>{true, false, true, false}));
    EXPECT_FALSE(rig.inProgrammingMode());
    EXPECT_FALSE(rig.prompts.open);
}

TEST(ProgrammingActionsTest, ReadAllAsksWhenTheDecoderDoesNotAnswer)
{
    TableRig rig;
    rig.station.track().setDecoderPresent(Track::Sx2, false);
    rig.prompts.yesNoCancel = {Answer::Yes, Answer::No, Answer::Cancel};
    rig.actions.run(ProgrammingActions::ReadAll);
    // Yes asked for parameter 1 again, No moved on to parameter 3, Cancel ended the run.
    EXPECT_EQ(rig.station.writesTo(kRegisterLow), (std::vector<int>{1, 1, 3}));
    EXPECT_EQ(rig.view.disabled, (std::vector<bool>{true, false}));
    EXPECT_EQ(rig.station.writesTo(kRegisterCommand).back(), 0);
    EXPECT_FALSE(rig.inProgrammingMode());
    EXPECT_FALSE(rig.prompts.open);
}

TEST(ProgrammingActionsTest, TakeOverUsesEachRowsParameterEvenAfterAFormatChange)
{
    TableRig rig;
    rig.table.setRead(rig.rowOf(3), "005", ReadColour::Blue);
    rig.table.setRead(rig.rowOf(101), "009", ReadColour::Blue);
    rig.table.setRead(rig.rowOf(900), "011", ReadColour::Blue);
    rig.view.formatIndex = kDccShort;   // the combo lists CVs now; the table still shows SX2 parameters
    rig.actions.run(ProgrammingActions::TakeOver);
    // Taking over reaches three places: the stored column of the row, the tables and the loco's
    // byte. Parameter 900 is checked in the tables only, as FakeView keeps just 104 bytes.
    EXPECT_EQ(rig.table.row(rig.rowOf(3)).stored, "005");
    EXPECT_EQ(rig.table.row(rig.rowOf(1)).stored, "003");   // nothing read: unchanged
    EXPECT_EQ((*rig.tables.sx2Row(3))[kColumnStored], "005");
    EXPECT_EQ((*rig.tables.sx2Row(900))[kColumnStored], "011");
    EXPECT_EQ(rig.view.bytes[3], 5);
    EXPECT_EQ(rig.view.bytes[101], 9);
    EXPECT_EQ(rig.view.bytes[1], 0);
    EXPECT_EQ(rig.prompts.messages, std::vector<std::string>{"p490: p496\np497"});
}

TEST(ProgrammingActionsTest, FunctionMapCellsAndTheirBits)
{
    struct Case {
        int row, column, bit;
    };
    // The cells with a bit follow three patterns: in rows 0 and 4 the bit is 9 - column, in rows 5
    // and 9 it is 6 - column, in rows 10 and 13 it is 3 - column. Row 5, column 1 thus gives 6 - 1
    // = 5. A cell that stands for no bit yields -1.
    const Case cases[] = {{0, 0, -1}, {0, 1, -1}, {0, 2, 7}, {4, 9, 0}, {5, 1, 5}, {9, 6, 0}, {9, 7, -1},
                          {10, 1, 2}, {13, 3, 0}, {13, 4, -1}, {14, 2, -1}};
    for (const Case &c : cases)
        EXPECT_EQ(functionMapBit(c.row, c.column), c.bit) << c.row << "," << c.column;

    TableRig rig;
    // 5 has bits 0 and 2 set. The map takes its values from the tables, so this change has to come
    // before loadFunctionMap().
    rig.tables.sx2Row(61)->at(kColumnStored) = "5";
    rig.table.loadFunctionMap(rig.tables);
    EXPECT_FALSE(rig.table.toggleCell(0, 1));   // grey: nothing changes
    EXPECT_FALSE(rig.table.mapEntry(61).changed);
    EXPECT_TRUE(rig.table.cellSet(0, 9));
    // Column 9 of row 0 is bit 0, so the value goes from 5 to 4 and back to 5. The changed mark
    // stays set although the value is back where it began, and so the parameter is still written
    // below.
    EXPECT_TRUE(rig.table.toggleCell(0, 9));
    EXPECT_TRUE(rig.table.toggleCell(0, 9));
    EXPECT_EQ(rig.table.mapEntry(61).value, 5);
    EXPECT_TRUE(rig.table.mapEntry(61).changed);

    rig.actions.run(ProgrammingActions::WriteFunctionMap);
    EXPECT_EQ(rig.station.parameterWrites(61), 1);
    EXPECT_EQ(rig.station.track().value(Track::Sx2, 61), 5);
    EXPECT_TRUE(rig.view.mapClosed);
    EXPECT_FALSE(rig.table.mapEntry(61).changed);

    rig.view.mapClosed = false;
    rig.actions.run(ProgrammingActions::WriteFunctionMap);   // nothing changed: nothing written
    EXPECT_EQ(rig.station.parameterWrites(61), 1);
    EXPECT_FALSE(rig.view.mapClosed);
}

TEST(ProgrammingActionsTest, WriteAllSkipsParametersFrom100On)
{
    TableRig rig;
    rig.actions.run(ProgrammingActions::WriteAll);
    // The values written are the stored ones: parameter 5 gets 100, not its default 127.
    EXPECT_EQ(rig.station.track().value(Track::Sx2, 5), 100);
    EXPECT_EQ(rig.station.parameterWrites(101), 0);
    EXPECT_EQ(rig.station.parameterWrites(900), 0);
    EXPECT_EQ(rig.station.parameterWrites(3), 1);
    EXPECT_EQ(rig.table.row(rig.rowOf(900)).stored, "007");
}

TEST(ProgrammingActionsTest, EditWritesAnAcceptedValueAndReadsItBack)
{
    struct Case {
        std::string entry;
        bool written;
    };
    // Parameter 3 has the maximum 7, so 7 and 8 test both sides of the limit. The last entry is a
    // given but empty text, not a missing one, and writes nothing.
    for (const Case &c : {Case{"0", true}, Case{"7", true}, Case{"8", false}, Case{"1a", false}, Case{"", false}}) {
        TableRig rig;
        rig.view.tableRow = rig.rowOf(3);
        rig.view.editEntry = c.entry;
        rig.actions.run(ProgrammingActions::EditParameter);
        EXPECT_EQ(rig.station.parameterWrites(3), c.written ? 1 : 0) << c.entry;
        if (c.written) {
            EXPECT_EQ(rig.table.row(rig.rowOf(3)).read, common::zeroPadded(std::stoi(c.entry), 3));
        } else if (!c.entry.empty()) {
            // u310 is followed by the parameter and u312 by its maximum, both padded to three
            // digits.
            EXPECT_EQ(rig.prompts.messages.back(), "p490: u310003\nu311\n\nu312007");
        }
    }
}


// A value beyond the parameter's range is refused before anything reaches the decoder: never
// written modulo 256.
TEST(ProgrammingActionsTest, WriteParameterRefusesAValueOutsideTheParametersRange)
{
    struct Case {
        int format;
        std::string item, value;
        int parameter;
        bool written;
    };
    // Accepted and refused values meet at the limit: 7 and 8 for parameter 3, 255 and 256 for a
    // CV. Cut to a byte, 300 would become 44 and 256 would become 0.
    const Case cases[] = {
        {kSx2, "Par 003:  Anfahren", "7", 3, true},   {kSx2, "Par 003:  Anfahren", "8", 3, false},
        {kSx2, "Par 005:  Vmax", "127", 5, true},     {kSx2, "Par 005:  Vmax", "300", 5, false},
        {kDccShort, "CV 030:  ", "255", 30, true},    {kDccShort, "CV 030:  ", "256", 30, false},
        {kDccShort, "CV 030:  ", "300", 30, false},   {kDccShort, "CV 030:  ", "-5", 30, false},
        {kDccShort, "CV 030:  ", "1e3", 30, false},
    };
    for (const Case &c : cases) {
        TableRig rig;
        rig.view.formatIndex = c.format;
        rig.view.item = c.item;
        rig.view.value = c.value;
        rig.actions.run(ProgrammingActions::WriteParameter);
        const Track::System kind = c.format == kSx2 ? Track::Sx2 : Track::Dcc;
        EXPECT_EQ(rig.station.parameterWrites(c.parameter), c.written ? 1 : 0) << c.item << " " << c.value;
        if (c.written) {
            EXPECT_EQ(rig.station.track().value(kind, c.parameter), std::stoi(c.value)) << c.value;
        } else {
            ASSERT_FALSE(rig.prompts.messages.empty()) << c.value;
            EXPECT_NE(rig.prompts.messages.back().find("u311"), std::string::npos) << rig.prompts.messages.back();
            EXPECT_TRUE(rig.station.log.empty()) << c.value;
        }
    }
}

// A read of every parameter that ends early leaves no value of an earlier run in the rows, so
// taking over stores only what this run read.
TEST(ProgrammingActionsTest, AReadAllThatEndsEarlyLeavesNoEarlierValueToTakeOver)
{
    TableRig rig;
    rig.table.setRead(rig.rowOf(5), "033", ReadColour::Blue);      // from an earlier run
    rig.table.setRead(rig.rowOf(900), "044", ReadColour::Blue);
    rig.station.track().setDecoderPresent(Track::Sx2, false);
    // Cancel comes at the first parameter, so rows that this run does not reach, such as 900, must
    // be emptied as well.
    rig.prompts.yesNoCancel = {Answer::Cancel};
    rig.actions.run(ProgrammingActions::ReadAll);
    for (const Sx2TableRow &row : rig.table.rows())
        EXPECT_TRUE(row.read.empty()) << row.parameter << " " << row.read;
    rig.actions.run(ProgrammingActions::TakeOver);
    EXPECT_EQ(rig.view.bytes[5], 0);
    // Still the unpadded text from sx2Tables(); a value taken over would have arrived as "033".
    EXPECT_EQ((*rig.tables.sx2Row(5))[kColumnStored], "100");
    EXPECT_EQ((*rig.tables.sx2Row(900))[kColumnStored], "7");
}

} // namespace
