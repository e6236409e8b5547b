#include "TimetableFixture.h"

#include "common/SaveFailure.h"

#include "common/AtomicFile.h"

#include <algorithm>

namespace automation::test {
namespace {

// A line missing only its final comma keeps its mask; a cut line is not taken at all, so
// it never stays in the timetable as an action without a command.
TEST(TimetableLine, ALineMissingItsFinalCommaIsKeptACutOneIsNotTaken)
{
    TimetableModel model;
    const TimetableAction *whole = model.ParseTimetableLine(" 1,     5,,Z,ZA,Nr,3,,,W,7,0,0,note,100,20,", nullptr);
    const TimetableAction *noFinal = model.ParseTimetableLine(" 1,     6,,Z,ZA,Nr,3,,,W,7,0,0,note,100,20", nullptr);
    for (const TimetableAction *a : {whole, noFinal}) {
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->columnMask, 20);
        EXPECT_EQ(a->p1Written, "3");
        EXPECT_EQ(a->comment, "note");
        EXPECT_EQ(a->commandId, 100);
    }
    common::TimetableLineRead read;
    EXPECT_EQ(model.ParseTimetableLine(" 1,     7,,Z,ZA,Nr,3", nullptr, &read), nullptr);
    EXPECT_EQ(common::readProblemEnglish(read.what, read.done), "only 6 of 16 fields closed: the line is cut; line skipped");
    EXPECT_EQ(model.at(1, 7), nullptr);
}

TEST(TimetableLine, NameReferencesResolveByCommandKind)
{
    diagram::Layout layout;
    layout.blocks[3].shortName = "X";
    layout.blocks[9].shortName = "X";
    layout.turnouts[4].name = "W4";
    layout.signals[2].name = "A";
    layout.buttons[7].name = "Go";
    layout.leds[8].name = "L";
    struct Case {
        int id;
        std::string written, value, name;
    };
    const Case cases[] = {
        {5, "=X", "3", "X"},          // BA: the lowest block of that name
        {65, "=X", "3", "X"},         // TB
        {88, "=W4", "4", "W4"},       // WA
        {76, "=A", "2", "A"},         // TS
        {56, "=Go", "7", "Go"},       // RA
        {98, "=L", "8", "L"},         // YA
        {23, "=X", "1024", "X"},      // GN: no object kind, the name reads as 0
        {23, "-5", "1029", "5"},      // a minus sign makes a reference, not a negative number
        {5, "=Nope", "", "Nope"},     // no match: empty
        {5, "=", "", ""},             // an empty name matches no unnamed block
        {88, "=", "", ""},            // nor an unnamed turnout,
        {76, "=  ", "", "  "},        // a signal (blanks name nothing),
        {56, "=", "", ""},            // a button
        {98, "=", "", ""},            // or an LED
        {5, "12", "12", ""},          // digits stay as written
        {5, "", "", ""},
    };
    for (const Case &c : cases) {
        TimetableModel model;
        const TimetableAction &a =
            *model.ParseTimetableLine(actionLine(1, 1, "G", "C", c.id, c.written), &layout);
        EXPECT_EQ(a.p1Value, c.value) << c.id << " " << c.written;
        EXPECT_EQ(a.p1Name, c.name) << c.id << " " << c.written;
        EXPECT_EQ(a.p1Written, c.written);
    }
}

TEST_F(TimetableTest, ReadingSkipsCommentsKeepsEmptyLinesAndReplacesDuplicates)
{
    const std::string path = write("a.fp3", {
        "; comment",
        actionLine(1, 0, "BR 01", "Personenzug", 0),
        actionLine(1, 1, "F", "FS", 21, "1"),
        "",
        actionLine(1, 1, "F", "FL", 22, "2"),
        actionLine(3, 1, "F", "FS", 21, "3"),
        actionLine(2, 4, "F", "FS", 21, "4"),
        "; 1, 4",
    });
    TimetableModel model;
    ASSERT_TRUE(readTimetableFile(path, nullptr, model).ok);
    EXPECT_EQ(model.actionCount(), 6u);   // the empty line is an action of sequence 0
    ASSERT_NE(model.at(1, 1), nullptr);
    EXPECT_EQ(model.at(1, 1)->commandId, 22);
    EXPECT_EQ(model.sequences[1].title, "Personenzug");
    EXPECT_EQ(model.sequences[1].locoName, "BR 01");
    EXPECT_EQ(model.sequences[1].programCounter, 1);
    EXPECT_EQ(model.sequences[1].slot, 255);
    EXPECT_EQ(model.sequences[2].programCounter, 1);
    EXPECT_EQ(model.at(3, 1), nullptr);
    EXPECT_EQ(model.at(-1, 1), nullptr);
    EXPECT_EQ(model.at(1, 2000), nullptr);
    // Sequence 3 and the duplicate are not written back.
    const std::vector<std::string> lines = model.fileLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], actionLine(1, 1, "F", "FL", 22, "2"));
}

// Damaged lines are named in the operation log as the timetable is loaded; a number too
// wide for its field never wraps onto another line: that line is not run. A comma inside
// the comment keeps the line's command; a line that lost a comma between two fields, or
// was cut, is not run at all (never as another command, never as an action without one).
TEST_F(TimetableTextsTest, DamagedLinesAreLoggedAndWrappingNumbersAreNotRun)
{
    useDeskLanguage(2);
    std::string cut = actionLine(1, 3, "F", "FS", 21, "3");
    cut.resize(cut.size() - 3); // its mask and last comma are gone
    std::string lostComma = actionLine(1, 5, "Block", "anfordern", 5, "3", "BR 50", "", 6, 7, 111);
    lostComma.erase(lostComma.find(",anfordern"), 1); // group and command run together
    ASSERT_TRUE(runner.LoadTimetableFile(
        write("d.fp3", {
                           actionLine(1, 1, "F", "FS", 21, "1"),
                           actionLine(1, 65537, "F", "FS", 21, "9"),
                           actionLine(3, 2, "F", "FS", 21, "2"),
                           cut,
                           actionLine(1, 4, "Block", "anfordern", 5, "3", "BR 50", "", 6, 7, 111, "Aufenthalt, kurz"),
                           lostComma,
                           actionLine(1, 7, "Block", "anfordern", 5, "="),
                       })));
    EXPECT_EQ(runner.model().at(1, 1)->p1Written, "1") << "line 65537 does not replace line 1";
    EXPECT_TRUE(host.logged("d.fp3 line 2: line number 65537 outside -32768..32767; line skipped"));
    EXPECT_TRUE(host.logged("d.fp3 line 3: sequence 3, line 2 lies outside the timetable (sequences 1..2, lines 0..1999); line skipped"));
    EXPECT_TRUE(host.logged("d.fp3 line 4: only 14 of 16 fields closed: the line is cut; line skipped"));
    EXPECT_EQ(runner.model().at(1, 3), nullptr);
    const TimetableAction *commented = runner.model().at(1, 4);
    ASSERT_NE(commented, nullptr);
    EXPECT_EQ(commented->commandId, 5);
    EXPECT_EQ(commented->columnMask, 111);
    EXPECT_EQ(commented->thenLine, 6);
    EXPECT_EQ(commented->elseLine, 7);
    EXPECT_EQ(commented->comment, "Aufenthalt  kurz");
    EXPECT_TRUE(host.logged("d.fp3 line 5: 17 commas where 16 belong: one too many; read as the comment, its "
                            "commas as blanks"));
    EXPECT_EQ(runner.model().at(1, 5), nullptr) << "never run as another command";
    EXPECT_TRUE(host.logged("d.fp3 line 6: 15 fields where 16 belong: a comma is missing; line skipped"));
    // A name reference without a name: no block is meant, and the line is named.
    ASSERT_NE(runner.model().at(1, 7), nullptr);
    EXPECT_EQ(runner.model().at(1, 7)->p1Value, "");
    EXPECT_TRUE(host.logged("d.fp3 line 7: the first parameter \"=\" names no object"));
}

// Only a command that names an object reads its first parameter as a name: the key of a
// wait-for-key line ("S") or a clock time is no damaged reference. What is named is told in
// the desk's language.
TEST_F(TimetableTextsTest, OnlyObjectReferencesWithoutANameAreNamedInTheDesksLanguage)
{
    useDeskLanguage(1);
    ASSERT_TRUE(runner.LoadTimetableFile(write("k.fp3", {
                                                            actionLine(2, 65, "Teste", "Taste", 77, "S"),
                                                            actionLine(2, 66, "Uhr", "stellen", 84, "9:30"),
                                                            actionLine(2, 67, "Block", "anfordern", 5, "="),
                                                            actionLine(2, 68, "Signal", "HP1", 59, "= "),
                                                            actionLine(3, 1, "F", "FS", 21, "1"),
                                                        })));
    const std::vector<std::string> expected = {
        "Fahrplan geladen: " + std::string(runner.path()),
        "k.fp3 Zeile 3: der erste Parameter \"=\" nennt kein Objekt",
        "k.fp3 Zeile 4: der erste Parameter \"= \" nennt kein Objekt",
        "k.fp3 Zeile 5: Sequenz 3, Zeile 1 liegt außerhalb des Fahrplans (Sequenzen 1..2, Zeilen 0..1999); Zeile übergangen",
    };
    EXPECT_EQ(host.logLines, expected);
    ASSERT_NE(runner.model().at(2, 65), nullptr);
    EXPECT_EQ(runner.model().at(2, 65)->p1Written, "S");
}

// A line whose command the desk does not run (LN, or no command at all) is named once as
// the timetable loads; a header line carries no command and is not named.
TEST_F(TimetableTextsTest, ALineTheDeskDoesNotRunIsNamedOnceWhenLoaded)
{
    useDeskLanguage(2);
    ASSERT_TRUE(runner.LoadTimetableFile(write("n.fp3", {
                                                            actionLine(1, 0, "BR 50", "Pendel", 0),
                                                            actionLine(1, 1, "Lok", "anhalten", 121, "20", "BR 50"),
                                                            actionLine(1, 2, "Lok", "", 0),
                                                            actionLine(1, 3, "Lok", "Nothalt", 37, "", "BR 50"),
                                                        })));
    const auto named = [&](const std::string &part) {
        return std::count_if(host.logLines.begin(), host.logLines.end(),
                             [&](const std::string &l) { return l.find(part) != std::string::npos; });
    };
    EXPECT_EQ(named("n.fp3 line 2: the desk does not run command id 121: the line does nothing"), 1);
    EXPECT_EQ(named("n.fp3 line 3: the desk does not run command id 0"), 1);
    EXPECT_EQ(named("n.fp3 line 1:"), 0);
    EXPECT_EQ(named("n.fp3 line 4:"), 0);
    EXPECT_FALSE(deskRunsCommand(121));
    EXPECT_TRUE(deskRunsCommand(37));
}

// A timetable saved as UTF-8 by another program: the byte-order mark is no part of the
// first line, so sequence 1 keeps its header (loco and title).
TEST_F(TimetableTest, AByteOrderMarkKeepsTheFirstSequencesHeader)
{
    const std::string path = write("bom.fp3", {});
    ASSERT_TRUE(common::writeTextLines(path, {" 1,     0,,BR 01,G\xC3\xBCterzug,,,,,,,0,0,,0,0,",
                                              actionLine(1, 1, "F", "FS", 21, "1")},
                                       common::TextEncoding::Utf8)
                    .ok);
    ASSERT_TRUE(runner.LoadTimetableFile(path));
    ASSERT_NE(runner.model().at(1, 0), nullptr);
    EXPECT_EQ(runner.model().at(1, 0)->groupName, "BR 01");
    EXPECT_EQ(runner.model().at(1, 0)->commandName, "G\xC3\xBCterzug");
    EXPECT_NE(runner.model().at(1, 1), nullptr);
}

TEST_F(TimetableTest, SaveWritesTheGoldenLayoutAndReadsBackTheSame)
{
    const std::vector<std::string> golden = {
        " 1,     0,,BR 01,G\xC3\xBCterzug,,,,,,,0,0,,0,0,",
        " 1,     1,,Block,BA,Blk,=X,,,,,0,0,first,5,4,",
        " 1,  1999,,Test,TK,Nr,3,,,,,10,12,,72,100,",
        " 2,     0,,,Second,,,,,,,0,0,,0,0,",
        " 2,     7,,Zaehler,ZA,Nr,5,,,W,9,0,0,,100,-128,",
    };
    const std::string path = write("g.fp3", golden);
    ASSERT_TRUE(runner.LoadTimetableFile(path));
    ASSERT_EQ(runner.save(), "");
    const common::ReadResult first = common::readFileBytes(path);
    EXPECT_EQ(first.bytes, common::encodeTextLines(golden));
    // Load, save, load again: the same file.
    ASSERT_TRUE(runner.LoadTimetableFile(path));
    ASSERT_EQ(runner.save(), "");
    EXPECT_EQ(common::readFileBytes(path).bytes, first.bytes);
}

TEST_F(TimetableTest, AFileThatCannotBeOpenedKeepsTheOldTimetable)
{
    const std::string path = write("a.fp3", {actionLine(1, 1, "F", "FS", 21, "1")});
    ASSERT_TRUE(runner.LoadTimetableFile(path));
    EXPECT_FALSE(runner.LoadTimetableFile(m_dir + "/missing.fp3"));
    EXPECT_TRUE(host.logged("T442   " + m_dir + "/missing.fp3   T443"));
    EXPECT_EQ(runner.path(), path);
    ASSERT_NE(runner.model().at(1, 1), nullptr);
    EXPECT_EQ(runner.model().at(1, 1)->commandId, 21);
    EXPECT_EQ(runner.recent(), std::vector<std::string>{path});
}

TEST_F(TimetableTest, ANewFileClearsTheOldTitles)
{
    ASSERT_TRUE(runner.LoadTimetableFile(write("a.fp3", {actionLine(2, 0, "L", "Old", 0)})));
    EXPECT_EQ(runner.model().sequences[2].title, "Old");
    ASSERT_TRUE(runner.LoadTimetableFile(write("b.fp3", {actionLine(1, 1, "F", "FS", 21, "1")})));
    EXPECT_EQ(runner.model().sequences[2].title, "");
    EXPECT_EQ(runner.recent().size(), 2u);
}

TEST_F(TimetableTest, SaveReportsAFailure)
{
    ASSERT_TRUE(runner.LoadTimetableFile(write("a.fp3", {actionLine(1, 1, "F", "FS", 21, "1")})));
    std::filesystem::remove(m_dir + "/a.fp3");
    std::filesystem::create_directory(m_dir + "/a.fp3");
    // In the desk's language texts: the old file not replaced, a folder in the way.
    const std::string t = "T" + std::to_string(common::kSaveTextBaseDesk + 1) + ": T" +
                          std::to_string(common::kSaveTextBaseDesk + 7);
    EXPECT_EQ(runner.save(), t);
}

} // namespace
} // namespace automation::test
