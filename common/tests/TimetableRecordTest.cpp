#include "common/TimetableRecord.h"

#include <gtest/gtest.h>

#include <vector>

using namespace common;

TEST(TimetableRecord, ReadsTheSixteenFieldsOfALine)
{
    size_t closed = 0;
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
    EXPECT_EQ(parseTimetableRecord(" 1, 65537,,a,b,,,,,,,0,0,,3,0,", nullptr, &problem).line, 0);
}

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
    EXPECT_EQ(formatTimetableRecord(r), " 2,  1999,,,,,a b,,,,,0,0,links  dann rechts,0,-56,");

    r.line = -12345; // wider than its field: the first characters stay
    EXPECT_EQ(formatTimetableRecord(r).substr(0, 10), " 2, -1234,");
}
