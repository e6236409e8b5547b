/*
 * Checks the import of older timetables, which are comma-separated text in code page 1252 with
 * German group and command names. The first tests map single actions to the current letters, ids
 * and default values through MapOldCommandName. The later ones pass whole files to
 * importOldTimetable and examine the document, the result and the log. Both need a built
 * catalogue, which the fixture prepares before each test.
 */
#include "schededit/OldTimetableImport.h"

#include "common/Cp1252.h"
#include "common/Log.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <random>

namespace schededit::test {

namespace {

struct ImportFixture : ::testing::Test {
    CommandCatalogue catalogue;
    void SetUp() override { catalogue.BuildCommandCatalogue(); }

    // Maps a single action and returns it. The 4 is the bus number filled in where a command needs
    // one, which is why the tests expect "4" in value2. The note starts as false on each call, so
    // a true can only come from this mapping.
    TimetableAction mapped(const std::string &group, const std::string &command, const std::string &value2 = {},
                           bool *busNote = nullptr)
    {
        TimetableAction a;
        a.groupName = group;
        a.commandName = command;
        a.value2 = value2;
        bool note = false;
        MapOldCommandName(a, catalogue, 4, note);
        if (busNote)
            *busNote = note;
        return a;
    }
    // Looks the id up by its letters, so the expectations follow the catalogue instead of
    // repeating its numbers.
    int id(char group, char command) const { return int(catalogue.number(group, command, CommandCatalogue::Id)); }
};

} // namespace

TEST_F(ImportFixture, OlderNamesMapToTheCurrentCommands)
{
    EXPECT_EQ(mapped("Lok", "Pfiff aktivieren").commandId, 41);
    // Blanks around an old command name do not keep it from being recognised.
    EXPECT_EQ(mapped("Lok", "  auf Rückwärtsfahrt ").commandId, 42);
    struct Case {
        const char *group, *command;
        char letter, code;
    } cases[] = {
        {"Sound", "Sound ausschalten", 'D', 'A'},
        {"Block", "anfordern mit autom. Lokhalt & Freigabe", 'B', 'H'},
        {"Auto-Funktionen", "Linker Blinker ein", 'J', 'I'},
        {"Auto-Funktionen", "Warnlicht ein", 'J', 'W'},
        {"Test", "ob Zähler = 0 - dann neu absetzen", 'T', 'D'},
        {"Signal", "schalten auf HP1", 'S', '1'},
        {"Zähler", "minus 1", 'Z', 'M'},
        {"Lokname", "direkt absetzen", 'O', 'D'},
    };
    for (const Case &c : cases) {
        const TimetableAction a = mapped(c.group, c.command);
        EXPECT_EQ(a.letters.group, c.letter) << c.command;
        EXPECT_EQ(a.letters.command, c.code) << c.command;
        EXPECT_EQ(a.commandId, id(c.letter, c.code)) << c.command;
        // Without this check a command missing on both sides would pass, since 0 would equal 0.
        EXPECT_GT(a.commandId, 0) << c.command;
    }
}

TEST_F(ImportFixture, GroupsAreKnownByTheirFirstFourCharactersOrExactly)
{
    EXPECT_EQ(mapped("Lok", "Nothalt").letters.group, 'L');
    EXPECT_EQ(mapped("Lokname", "Nothalt").letters.group, 'O');
    // "Lok" counts only as the whole name, and the first four characters "Loks" belong to no
    // group. The action then keeps its old group name but gets no letters and no id.
    const TimetableAction other = mapped("Lokschuppen", "Nothalt");
    EXPECT_EQ(other.letters.group, 0);
    EXPECT_EQ(other.commandId, 0);
    EXPECT_EQ(other.groupName, "Lokschuppen");
    EXPECT_EQ(mapped("Lo", "Nothalt").letters.group, 0);
    // A known group with a command it never had: its letter, no command, no id.
    const TimetableAction unknown = mapped("Weiche", "abreißen");
    EXPECT_EQ(unknown.letters.group, 'W');
    EXPECT_EQ(unknown.letters.command, 0);
    EXPECT_EQ(unknown.commandId, 0);
    // Comments.
    const TimetableAction comment = mapped("K", "");
    // A comment has an id although it has no command letter, an exception that the damaged-file
    // test has to allow for too.
    EXPECT_EQ(comment.commandId, 31);
    EXPECT_EQ(comment.letters.group, 'K');
    EXPECT_EQ(comment.groupName, catalogue.cell('K', 0, CommandCatalogue::GroupName));
    EXPECT_EQ(mapped("Kommentar", "").commandId, 0);
}

TEST_F(ImportFixture, DefaultsOfTheCurrentCommands)
{
    bool note = false;
    TimetableAction sx = mapped("SX-Adresse", "Bit setzen (1 von 8)", "", &note);
    EXPECT_TRUE(note);
    EXPECT_EQ(sx.label2, "Bus");
    EXPECT_EQ(sx.value2, "4");
    // This command gets the bus number as well but raises no note; the call overwrites the true
    // left in note by the one before.
    TimetableAction test = mapped("Test", "Bit der SX Adresse", "", &note);
    EXPECT_FALSE(note);
    EXPECT_EQ(test.value2, "4");
    EXPECT_EQ(mapped("Test", "ob Taster gedrückt (Bld.)").label1, "Tas");
    // A missing comparison defaults to "=", while one that is given, as in the next line, is kept.
    EXPECT_EQ(mapped("Test", "ob Zählerstand erreicht").value2, "=");
    EXPECT_EQ(mapped("Test", "ob Zählerstand erreicht", "GRÖSSER").value2, "GRÖSSER");
    EXPECT_EQ(mapped("Nach", "gesamten Fahrplan").label2, "Datei");
    EXPECT_EQ(mapped("Sound", "Sound laden einschalten").label2, "Datei");
    // For the switching commands a value starting with w or t in either case is written out: "w"
    // becomes "warten" and "T" becomes "testen", both labelled "Test". An empty value stays empty
    // without a label, "umschalten" drops its value, and a request for a loco keeps the name
    // "BR01".
    struct Case {
        const char *command, *value, *label, *result;
    } turnouts[] = {
        {"schalten auf rund", "w", "Test", "warten"}, {"schalten auf gerade", "T", "Test", "testen"},
        {"umschalten", "warten", "", ""},             {"schalten auf rund", "", "", ""},
        {"anfordern für Lok", "BR01", "", "BR01"},
    };
    for (const Case &c : turnouts) {
        const TimetableAction a = mapped("Weiche", c.command, c.value);
        EXPECT_EQ(a.label2, c.label) << c.command << " " << c.value;
        EXPECT_EQ(a.value2, c.result) << c.command << " " << c.value;
    }
}

TEST(OldTimetableImport, EveryFpwOfThePathBecomesFp3)
{
    // The replacement ignores case and also reaches directory names, so "Alt.FPW" becomes
    // "Alt.fp3" here; a path without the ending is returned unchanged.
    EXPECT_EQ(importedFileName("/daten/Alt.FPW/Plan.fpw"), "/daten/Alt.fp3/Plan.fp3");
    EXPECT_EQ(importedFileName("PLAN.Fpw"), "PLAN.fp3");
    EXPECT_EQ(importedFileName("plan.txt"), "plan.txt");
}

TEST_F(ImportFixture, AFileReplacesTheTimetableWithItsLinesHeadersAndLocos)
{
    TimetableDocument doc;
    doc.append(TimetableAction {});
    doc.index(1, 5, doc.append(TimetableAction {}));
    doc.sequence(1).name = "alt";
    // The columns used are sequence, line, a skipped one, group, command, three pairs of label and
    // value, the two jumps and the comment. Line ends are mixed on purpose: CR LF, a lone LF and a
    // lone CR. The last line stops after its fifth column and must still be accepted as a header.
    const std::string file = common::utf8ToCp1252(
        "1,0,,BR01,Bergfahrt,,,,,,,0,0,,\r\n"
        "1,1,,Block,anfordern für Lok,Block,12,Lok,BR01,,,0,0,erst warten,\r\n"
        "1,2,,Weiche,schalten auf rund,Weiche,3,,w,,,4,0,,\r\n"
        "2,1,,SX-Adresse,Bit setzen (1 von 8),Adr,7,,,Bit,2,0,0,\n"
        "7,1,,Lok,Nothalt,,,,,,,0,0,,\r"
        "1,3,,Unbekannt,was,,,,,,,0,0,,\r\n"
        "2,2000,,Lok,Nothalt,,,,,,,0,0,,\r\n"
        "2,0,,V200,Talfahrt\r\n");
    const ImportResult r = importOldTimetable(doc, file, catalogue, 4, "Alt.fpw");
    EXPECT_TRUE(r.busNote);
    EXPECT_EQ(r.linesSkipped, 2);
    EXPECT_EQ(doc.at(1, 5), nullptr);
    EXPECT_TRUE(doc.sequence(1).name.empty());
    const TimetableAction *block = doc.at(1, 1);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->commandId, id('B', 'A'));
    EXPECT_EQ(block->value1, "12");
    EXPECT_EQ(block->value2, "BR01");
    EXPECT_EQ(block->comment, "erst warten");
    const TimetableAction *turnout = doc.at(1, 2);
    ASSERT_NE(turnout, nullptr);
    EXPECT_EQ(turnout->value2, "warten");
    EXPECT_EQ(turnout->thenLine, 4);
    // The file leaves the second value of this SX line empty, so the 4 comes from the bus number
    // passed to the import.
    EXPECT_EQ(doc.at(2, 1)->value2, "4");
    EXPECT_EQ(doc.at(1, 3)->commandId, 0);
    EXPECT_EQ(doc.at(1, 3)->groupName, "Unbekannt");
    // Headers keep their loco names and titles and name the sequences' locos.
    EXPECT_EQ(doc.at(1, 0)->groupName, "BR01");
    EXPECT_EQ(doc.at(1, 0)->commandName, "Bergfahrt");
    // A header uses the group and command columns for loco and title, so it must not be mapped to
    // a command.
    EXPECT_EQ(doc.at(1, 0)->commandId, 0);
    EXPECT_EQ(doc.sequence(1).locoName, "BR01");
    EXPECT_TRUE(doc.sequence(1).loaded);
    EXPECT_EQ(doc.sequence(1).programCounter, 1);
    EXPECT_EQ(doc.at(2, 0)->groupName, "V200");
    EXPECT_TRUE(doc.sequence(2).loaded);
    // Only SX address lines raise the note.
    TimetableDocument other;
    EXPECT_FALSE(importOldTimetable(other, "1,1,,Test,Bit der SX Adresse,,5,,,,,0,0,,\r\n", catalogue, 4, "t").busNote);
    EXPECT_EQ(importOldTimetable(other, "", catalogue, 4, "t").linesSkipped, 0);
    EXPECT_EQ(other.indexedCount(), 0u);
}

// A number wider than its 16-bit field would read as 0: a line number so would have taken
// the sequence's header (loco and title). Such a line is skipped and named with its place
// and why, as are lines outside the timetable.
TEST_F(ImportFixture, ALineWithANumberWiderThanItsFieldIsSkippedAndNamed)
{
    const std::string file = common::utf8ToCp1252("1,0,,BR01,Bergfahrt,,,,,,,0,0,,\r\n"
                                                  "1,65536,,Lok,Nothalt,,,,,,,0,0,,\r\n"
                                                  "1,2,,Lok,Nothalt,,,,,,,70000,0,,\r\n"
                                                  "3,1,,Lok,Nothalt,,,,,,,0,0,,\r\n"
                                                  "1,1,,Lok,Nothalt,,,,,,,0,0,,\r\n");
    TimetableDocument doc;
    common::CollectingLog log;
    const ImportResult r = importOldTimetable(doc, file, catalogue, 1, "Alt.fpw", log);
    ASSERT_NE(doc.at(1, 0), nullptr);
    EXPECT_EQ(doc.at(1, 0)->groupName, "BR01");
    EXPECT_EQ(doc.at(1, 0)->commandName, "Bergfahrt");
    EXPECT_EQ(doc.sequence(1).locoName, "BR01");
    EXPECT_EQ(doc.at(1, 2), nullptr);
    ASSERT_NE(doc.at(1, 1), nullptr);
    EXPECT_EQ(r.linesSkipped, 3);
    const std::vector<common::ReadProblem> problems = log.problems();
    // The count has to be certain before the loop, which indexes lines, and the checks behind it,
    // which read entries 0 and 2.
    ASSERT_EQ(problems.size(), 3u);
    // These are places in the file counted from 1, header included, not line numbers of the
    // timetable.
    const int64_t lines[] = {2, 3, 4};
    for (size_t i = 0; i < problems.size(); ++i) {
        EXPECT_EQ(problems[i].file, "Alt.fpw");
        EXPECT_EQ(problems[i].line, lines[i]);
        EXPECT_EQ(problems[i].done.text, common::ReadText::LineSkipped);
    }
    EXPECT_EQ(problems[0].what.text, common::ReadText::OutOfRange);
    EXPECT_EQ(problems[2].what.text, common::ReadText::OutsideTimetable);
    EXPECT_NE(problems[0].logLine.find("Alt.fpw, line 2: line number 65536"), std::string::npos) << problems[0].logLine;
}

TEST_F(ImportFixture, DamagedFilesImportWithoutHarm)
{
    // Even the undamaged sample carries a jump far too large for its field and a negative one.
    const std::string good = common::utf8ToCp1252("1,0,,BR01,Bergfahrt,,,,,,,0,0,,\r\n"
                                                  "1,1,,Block,anfordern für Lok,Block,12,Lok,BR01,,,0,0,x,\r\n"
                                                  "1,2,,Zähler,plus 1,Nr,3,,,,,99999999999,-7,,\r\n");
    // The fixed seed gives the same corpus on each run, so a failure can be repeated.
    std::mt19937 random(37);
    std::vector<std::string> corpus;
    // Cuts the sample at each byte, from the empty file up to the whole one, so lines end within
    // numbers, names and separators.
    for (size_t cut = 0; cut <= good.size(); ++cut)
        corpus.push_back(good.substr(0, cut));
    // Odd rounds use arbitrary bytes. Even rounds draw from commas, line ends, "1" and the letters
    // of "Lok", which forms columns and lines far more often and so gets deeper into the reading.
    for (int i = 0; i < 300; ++i) {
        std::string bytes(random() % 200, '\0');
        for (char &c : bytes)
            c = char(i % 2 ? random() % 256 : ",,,1\r\nLok"[random() % 9]);
        corpus.push_back(bytes);
    }
    const CommandCatalogue::IdTable ids = catalogue.buildIdTable();
    for (const std::string &bytes : corpus) {
        TimetableDocument doc;
        importOldTimetable(doc, bytes, catalogue, 1, "corpus");
        for (const TimetableAction &a : doc.actions()) {
            EXPECT_GE(a.sequence, 0);
            EXPECT_LE(a.sequence, kSequenceCount);
            // An id is either none or the one of the letters it carries.
            if (a.commandId != 0 && a.commandId != 31)
                EXPECT_EQ(a.commandId, id(a.letters.group, a.letters.command));
            // An id is missing exactly when there is no command letter, except for comments: group
            // 'K' has an id without one.
            EXPECT_EQ(a.commandId == 0, a.letters.command == 0 && a.letters.group != 'K');
        }
    }
}

} // namespace schededit::test
