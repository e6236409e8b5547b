/*
 * Tests how one timetable line of sixteen comma-closed fields becomes a record and a line again.
 * The lower functions are tried first: parsing with its count of closed fields and its range
 * problems, the check of the field count, and formatting. The last test covers the reading built
 * on these rules, which decides whether a damaged line can still be taken whole and reports what
 * was wrong. A field counts once its comma is there, which most of the cases turn on.
 */
#include "common/TimetableRecord.h"

#include <gtest/gtest.h>

#include <vector>

using namespace common;

TEST(TimetableRecord, ReadsTheSixteenFieldsOfALine)
{
    size_t closed = 0;
    // Seventeen commas, yet 16 closed fields: counting stops at the sixteenth, and "rest" reaches
    // no field.
    const TimetableRecord r = parseTimetableRecord(
        " 1,    12,,Fahren,Block anfordern,Block,#B12,Lok,BR 01,,,13,20,Einfahrt,5,200,rest,", &closed);
    EXPECT_EQ(closed, 16u);
    EXPECT_EQ(r.sequence, 1);
    EXPECT_EQ(r.line, 12);
    EXPECT_EQ(r.groupName, "Fahren");
    EXPECT_EQ(r.commandName, "Block anfordern");
    EXPECT_EQ(r.label1, "Block");
    EXPECT_EQ(r.value1, "#B12");
    EXPECT_EQ(r.label2, "Lok");
    EXPECT_EQ(r.value2, "BR 01");
    EXPECT_EQ(r.value3, "");
    EXPECT_EQ(r.thenLine, 13);
    EXPECT_EQ(r.elseLine, 20);
    EXPECT_EQ(r.comment, "Einfahrt");
    EXPECT_EQ(r.commandId, 5);
    EXPECT_EQ(r.columnMask, 200);
}

// The line has four commas, so "Kommando" is not closed and its field stays empty. The short line
// is no problem to this function; the closed count tells the caller.
TEST(TimetableRecord, FieldsWithoutTheirCommaReadEmpty)
{
    size_t closed = 0;
    std::string problem;
    const TimetableRecord r = parseTimetableRecord(" 2, 12,,Gruppe,Kommando", &closed, &problem);
    EXPECT_EQ(closed, 4u);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(r.sequence, 2);
    EXPECT_EQ(r.line, 12);
    EXPECT_EQ(r.groupName, "Gruppe");
    EXPECT_EQ(r.commandName, "");
    EXPECT_EQ(r.commandId, 0);

    // A mask written as a negative byte is read as its unsigned value: -56 + 256 = 200.
    EXPECT_EQ(parseTimetableRecord("1,2,,a,b,c,d,e,f,g,h,0,0,,7,-56,").columnMask, 200);
    EXPECT_EQ(timetableRecordFromFields({"1", "2"}).sequence, 0) << "too few fields give an empty record";
}

// A number wider than its 16-bit field makes the line damaged: it never wraps onto
// another line's number.
TEST(TimetableRecord, NumbersOutsideTheirFieldAreNamedNotWrapped)
{
    struct Case {
        std::string line, problem;
    };
    // In 16 bits 65537 would wrap to 1 and pass for another line. The last case holds both limits,
    // 32767 and -32768, which are still accepted.
    const std::vector<Case> cases = {
        {" 1, 65537,,a,b,,,,,,,0,0,,3,0,", "line number 65537 outside -32768..32767"},
        {"65537,  1,,a,b,,,,,,,0,0,,3,0,", "sequence 65537 outside -32768..32767"},
        {" 1,  1,,a,b,,,,,,,70000,0,,3,0,", "then-line 70000 outside -32768..32767"},
        {" 1,  1,,a,b,,,,,,,0,-32769,,3,0,", "else-line -32769 outside -32768..32767"},
        {" 1,  1,,a,b,,,,,,,0,0,,32768,0,", "command id 32768 outside -32768..32767"},
        {" 1,  1,,a,b,,,,,,,32767,-32768,,3,0,", ""},
    };
    for (const Case &c : cases) {
        std::string problem;
        parseTimetableRecord(c.line, nullptr, &problem);
        EXPECT_EQ(problem, c.problem) << c.line;
    }
    std::string problem;
    // The field out of range is left at 0 in the record, so the problem text has to be looked at
    // before the number is used.
    EXPECT_EQ(parseTimetableRecord(" 1, 65537,,a,b,,,,,,,0,0,,3,0,", nullptr, &problem).line, 0);
}

// A text that does not end in a comma is "cut", also when just the last comma is lacking. With the
// end closed, 15 fields mean a missing comma ("f g" run together) and 17 mean too many.
TEST(TimetableRecord, FieldCountProblems)
{
    EXPECT_EQ(timetableFieldCountProblem(" 1,  1,,a,b,c,d,e,f,g,h,0,0,x,3,0,"), "");
    EXPECT_NE(timetableFieldCountProblem(" 1,  1,,a,b,c,d,e,f,g,h,0,0,x,3,0").find("cut"), std::string::npos);
    EXPECT_NE(timetableFieldCountProblem(" 1,  1,,a,b,c,d,e,f").find("cut"), std::string::npos);
    EXPECT_NE(timetableFieldCountProblem(" 1,  1,,a,b,c,d,e,f g,h,0,0,x,3,0,").find("missing"), std::string::npos);
    EXPECT_NE(timetableFieldCountProblem(" 1,  1,,a,b,c,d,e,f,g,h,0,0,x,y,3,0,").find("too many"), std::string::npos);
}

TEST(TimetableRecord, WritesWhatItReadsAndBlanksCommasInTexts)
{
    const std::string line = " 1,    12,,Fahren,Block anfordern,Block,#B12,Lok,BR 01,,,13,20,Einfahrt,5,200,";
    EXPECT_EQ(formatTimetableRecord(parseTimetableRecord(line)), line);

    TimetableRecord r;
    r.sequence = 2;
    r.line = 1999;
    r.comment = "links, dann rechts";
    r.value1 = "a,b";
    r.columnMask = -56;
    // Commas inside texts become blanks, as they would shift the fields behind them: "a,b" is
    // written as "a b". The mask goes out as it is held, here -56.
    EXPECT_EQ(formatTimetableRecord(r), " 2,  1999,,,,,a b,,,,,0,0,links  dann rechts,0,-56,");

    r.line = -12345; // wider than its field: the first characters stay
    EXPECT_EQ(formatTimetableRecord(r).substr(0, 10), " 2, -1234,");
}

// The one reading of a timetable line that the editor and the desk share: each kind of
// damage is either read whole or not taken, and named.
TEST(TimetableLineRead, EachDamageIsReadWholeOrNotTakenAndNamed)
{
    const std::string good = " 1,     4,,Block,anfordern,Blk,3,Lok,BR 50,,,6,7,Halt,5,111,";
    struct Case {
        std::string line;
        bool taken;
        int id, mask, thenLine;
        std::string comment, value2, report;
    };
    const std::vector<Case> cases = {
        {good, true, 5, 111, 6, "Halt", "BR 50", ""},
        {" 1,     4,,Block,anfordern,Blk,3,Lok,BR 50,,,6,7,Halt,5,111", true, 5, 111, 6, "Halt", "BR 50",
         "the comma after the last field is missing"},
        {" 1,     4,,Block,anfordern,Blk,3,Lok,BR 50,,,6,7,Aufenthalt, kurz,5,111,", true, 5, 111, 6,
         "Aufenthalt  kurz", "BR 50", "17 commas where 16 belong: one too many; read as the comment, its commas as blanks"},
        {" 1,     4,,Block,anfordern,Blk,3,Lok,BR 50,,,6,7,a, b, c,5,111,", true, 5, 111, 6, "a  b  c", "BR 50",
         "18 commas where 16 belong: one too many; read as the comment, its commas as blanks"},
        // Something after the sixteenth comma that is no id and mask: ignored.
        {good + "x,", true, 5, 111, 6, "Halt", "BR 50",
         "17 commas where 16 belong: one too many; what follows the sixteenth comma is ignored"},
        {good + "rest", true, 5, 111, 6, "Halt", "BR 50", ""},
        // A comma inside a name or parameter: which text holds it cannot be told.
        {" 1,     4,,Block,anfordern,Blk,3,Lok,BR 50, blau,,,6,7,Halt,5,111,", false, 0, 0, 0, "", "",
         "17 commas where 16 belong: one too many; line skipped"},
        // The comment begins with a number: the comma may lie in the comment or before it.
        {" 1,     4,,Block,anfordern,Blk,3,Lok,BR 50,,,6,7,5, dann,5,111,", false, 0, 0, 0, "", "",
         "17 commas where 16 belong: one too many; line skipped"},
        {" 1,     4,,Blockanfordern,Blk,3,Lok,BR 50,,,6,7,Halt,5,111,", false, 0, 0, 0, "", "",
         "15 fields where 16 belong: a comma is missing; line skipped"},
        {" 1,     4,,Block,anfordern,Blk,3,Lok,BR 50,,,6,7,Halt,5,x", false, 0, 0, 0, "", "",
         "only 15 of 16 fields closed: the line is cut; line skipped"},
        {" 1,     4,,Block,anfordern,Blk", false, 0, 0, 0, "", "",
         "only 5 of 16 fields closed: the line is cut; line skipped"},
        {" 1, 65537,,Block,anfordern,Blk,3,Lok,BR 50,,,6,7,Halt,5,111,", false, 0, 0, 0, "", "",
         "line number 65537 outside -32768..32767; line skipped"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const TimetableLineRead read = readTimetableLine(c.line);
        EXPECT_FALSE(read.blank);
        EXPECT_EQ(read.taken, c.taken);
        // What was wrong and what was done about it are kept apart and joined just for the
        // comparison; an empty first part means the line was in order.
        EXPECT_EQ(read.what.empty() ? std::string() : readProblemEnglish(read.what, read.done), c.report);
        // For a line not taken, the zeros and empty texts in the table are fillers and are not
        // compared.
        if (!c.taken)
            continue;
        EXPECT_EQ(read.record.sequence, 1);
        EXPECT_EQ(read.record.line, 4);
        EXPECT_EQ(read.record.commandId, c.id);
        EXPECT_EQ(read.record.columnMask, c.mask);
        EXPECT_EQ(read.record.thenLine, c.thenLine);
        EXPECT_EQ(read.record.elseLine, 7);
        EXPECT_EQ(read.record.comment, c.comment);
        EXPECT_EQ(read.record.label1, "Blk");
        EXPECT_EQ(read.record.value2, c.value2);
        // What is kept is saved as a whole line of the format.
        EXPECT_EQ(readTimetableLine(formatTimetableRecord(read.record)).what.empty(), true);
    }
    // Blank lines have a flag of their own, so a caller can pass over them without reporting
    // damage.
    EXPECT_TRUE(readTimetableLine("").blank);
    EXPECT_TRUE(readTimetableLine("   ").blank);
    EXPECT_FALSE(readTimetableLine("   ").taken);
}
