/*
 * Checks the timetable file from both sides: texts and bytes are written to a temporary folder,
 * loaded into a document, saved again and compared byte for byte. A timetable line has sixteen
 * fields, each closed by a comma, in code page 1252 with CR LF at the end, and the file closes
 * with a "; sequence, line" selection. Damaged or out-of-range lines must be reported in the
 * result's problems, and the log is checked where a test passes one. The small file with the last
 * selected rows and the file of sequence names are covered too. The tests share one catalogue and
 * the id table built from it.
 */
#include "schededit/TimetableFile.h"
#include "schededit/TimetableLimits.h"
#include "TestSupport.h"
#include "common/Cp1252.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace schededit;
using namespace schededit::test;
using CC = CommandCatalogue;

namespace {

// Built on first use and then shared, since building it for every test would only repeat the same
// work. It is handed out as const so that no test can change it for the next.
const CommandCatalogue &catalogue()
{
    static CommandCatalogue cat = [] {
        CommandCatalogue c;
        c.BuildCommandCatalogue();
        return c;
    }();
    return cat;
}

// The table is made from catalogue(), and calling that function here makes sure that the catalogue
// is built first, whichever of the two a test asks for.
const CC::IdTable &ids()
{
    static CC::IdTable t = catalogue().buildIdTable();
    return t;
}

// The literals in this source are UTF-8, the file is code page 1252 with CR LF, so each line is
// converted here before it is written or compared.
std::string crlf(const std::vector<std::string> &lines)
{
    std::string out;
    for (const auto &l : lines)
        out += common::utf8ToCp1252(l) + "\r\n";
    return out;
}

// A timetable with every command id of the catalogue, spread over both sequences, with
// headers, then/else lines and comments; each line's mask is `maskOf(id)`.
std::vector<std::string> everyIdFixture(const std::function<int(int)> &maskOf)
{
    std::vector<std::string> lines;
    lines.push_back(" 1,     0,,BR 01,Personenzug,,,,,,,0,0,,0," + std::to_string(maskOf(0)) + ",");
    int n = 0;
    for (int g = 'A'; g <= 'Z'; ++g)
        for (int c = '0'; c <= 'Z'; ++c) {
            if (!catalogue().commandExists(char(g), char(c)))
                continue;
            ++n;
            const int seq = n <= 70 ? 1 : 2;
            if (n == 71)
                lines.push_back(" 2,     0,,BR 01,Güterzug,,,,,,,0,0,,0," + std::to_string(maskOf(0)) + ",");
            const int line = seq == 1 ? n : n - 70;
            const int id = int(catalogue().number(g, c, CC::Id));
            char buf[32];
            // The widths are part of the format: two places for the sequence, five for the line,
            // as in " 1,     3,,". Other widths would break the byte comparison after saving.
            std::snprintf(buf, sizeof buf, "%2d, %5d,,", seq, line);
            lines.push_back(std::string(buf) + catalogue().cell(g, 0, CC::GroupName) + "," +
                            catalogue().cell(g, c, CC::Name) + "," + catalogue().cell(g, c, CC::Label1) + ",1," +
                            catalogue().cell(g, c, CC::Label2) + ",=Lok," + catalogue().cell(g, c, CC::Label3) +
                            ",3," + std::to_string(line + 1) + ",0,Bemerkung " + std::to_string(n) + "," +
                            std::to_string(id) + "," + std::to_string(maskOf(id)) + ",");
        }
    lines.push_back(" 2,    67,,Kommentar,,,,,,,,0,0,nur ein Kommentar,31," + std::to_string(maskOf(31)) + ",");
    lines.push_back(" 2,    68,,DrehscheibeX,Stopp,,,,,,,0,0,,95," + std::to_string(maskOf(95)) + ",");
    lines.push_back("; 2, 14");
    return lines;
}

} // namespace

TEST(TimetableFile, HeaderLineIsFortyOneBytesOfCodePage1252)
{
    TimetableAction h;
    h.sequence = 2;
    h.groupName = "BR 01";
    h.commandName = "Güterzug";
    // The formatted line is UTF-8, where the "ü" takes two bytes. Only after the conversion does
    // the length come to the 41 bytes of the file.
    const std::string line = common::utf8ToCp1252(formatActionLine(2, h, ids()));
    EXPECT_EQ(line, common::utf8ToCp1252(" 2,     0,,BR 01,Güterzug,,,,,,,0,0,,0,0,"));
    EXPECT_EQ(line.size(), 41u);
}

TEST(TimetableFile, EmptyDocumentWritesOnlyTheSelectionLine)
{
    TempDir dir;
    TimetableDocument doc;
    ASSERT_TRUE(SaveTimetable(doc, dir.file("E.FP3"), ids()).ok);
    EXPECT_EQ(readBytes(dir.file("E.FP3")), "; 1, 0\r\n");
}

// Load and save give the file back byte for byte, with each command's letters restored
// from its id and a hand-edited mask rewritten from the catalogue.
TEST(TimetableFile, EveryIdRoundTripsWithLettersRestoredAndMasksRewritten)
{
    TempDir dir;
    // The formula gives masks from 0 to 127 that have nothing to do with the catalogue: id 21 gets
    // (147 + 3) % 128 = 22 where the catalogue has 7. If loading kept the mask of the file, the
    // comparison at the end would fail.
    const auto handEdited = everyIdFixture([](int id) { return (id * 7 + 3) % 128; });
    const auto expected = everyIdFixture([](int id) { return ids().mask(id); });
    writeBytes(dir.file("ALL.FP3"), crlf(handEdited));

    TimetableDocument doc;
    common::CollectingLog log;
    ASSERT_TRUE(LoadTimetable(doc, dir.file("ALL.FP3"), ids(), log).ok);
    // A wrong mask is put right silently, so even this file, with its altered masks, must load
    // without a log line.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    EXPECT_EQ(doc.currentSequence, 2);
    EXPECT_EQ(doc.currentLine, 14);
    EXPECT_TRUE(doc.fileLoaded);
    EXPECT_EQ(doc.sequence(1).locoName, "BR 01");
    EXPECT_TRUE(doc.sequence(2).loaded);
    EXPECT_EQ(doc.sequence(2).programCounter, 1);
    for (int g = 'A'; g <= 'Z'; ++g)
        for (int c = '0'; c <= 'Z'; ++c) {
            if (!catalogue().commandExists(char(g), char(c)))
                continue;
            const int id = int(catalogue().number(g, c, CC::Id));
            const TimetableAction *found = nullptr;
            for (const auto &a : doc.actions())
                if (a.commandId == id)
                    found = &a;
            ASSERT_NE(found, nullptr) << id;
            // The file holds the id but not the letters, so they can have come only from the id
            // table.
            EXPECT_EQ(found->letters.group, g);
            EXPECT_EQ(found->letters.command, c);
        }
    EXPECT_EQ(doc.at(2, 67)->letters.group, 'K');
    EXPECT_EQ(doc.at(2, 68)->letters.command, 'S');

    ASSERT_TRUE(SaveTimetable(doc, dir.file("OUT.FP3"), ids()).ok);
    EXPECT_EQ(readBytes(dir.file("OUT.FP3")), crlf(expected));
}

// Lines the editor cannot hold are named (file, line, why) when the file is read; a
// line that appears again replaces the earlier one, and that is named too.
TEST(TimetableFile, DuplicatesAndHigherSequencesAreNamedBlankLinesPassedOver)
{
    TempDir dir;
    writeBytes(dir.file("D.FP3"), crlf({
                                      " 1,     1,,Flagge,setzen,Flg,1,,,,,0,0,erste,21,7,",
                                      "",
                                      " 3,     1,,Flagge,setzen,Flg,3,,,,,0,0,,21,7,",
                                      " 1,     1,,Flagge,löschen,Flg,2,,,,,0,0,zweite,22,7,",
                                  }));
    TimetableDocument doc;
    const auto r = LoadTimetable(doc, dir.file("D.FP3"), ids());
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.linesSkipped, 2);
    ASSERT_EQ(r.problems.size(), 2u);
    EXPECT_NE(r.problems[0].find("D.FP3, line 3: sequence 3, line 1 lies outside the timetable"), std::string::npos)
        << r.problems[0];
    EXPECT_NE(r.problems[1].find("D.FP3, line 4: sequence 1, line 1 appears again"), std::string::npos)
        << r.problems[1];
    EXPECT_EQ(doc.at(1, 1)->comment, "zweite");
    ASSERT_TRUE(SaveTimetable(doc, dir.file("D2.FP3"), ids()).ok);
    // The file had no selection line, so the save writes the default one.
    EXPECT_EQ(readBytes(dir.file("D2.FP3")),
              crlf({" 1,     1,,Flagge,löschen,Flg,2,,,,,0,0,zweite,22,7,", "; 1, 0"}));
}

TEST(TimetableFile, LinesOutsideTheTimetableAreSkippedWithALogLine)
{
    TempDir dir;
    writeBytes(dir.file("R.FP3"), crlf({
                                      "-1,     1,,Flagge,setzen,Flg,1,,,,,0,0,,21,7,",
                                      " 1,  2000,,Flagge,setzen,Flg,1,,,,,0,0,,21,7,",
                                      " 1,    -5,,Flagge,setzen,Flg,1,,,,,0,0,,21,7,",
                                      " 1, 65537,,Flagge,setzen,Flg,1,,,,,0,0,,21,7,", // never line 1
                                      " 1,  1999,,Flagge,setzen,Flg,1,,,,,0,0,,21,7,",
                                      " 1,     5,,Flagge,setzen",
                                      " 1,     1,,Flagge,setzen,Flg,1,,,,,0,0,eins,21,7,",
                                      "; 9, 5000",
                                  }));
    TimetableDocument doc;
    common::CollectingLog log;
    const auto r = LoadTimetable(doc, dir.file("R.FP3"), ids(), log);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.linesSkipped, 5);
    EXPECT_EQ(r.problems.size(), 5u);
    EXPECT_TRUE(log.contains("R.FP3, line 1: sequence -1, line 1"));
    EXPECT_TRUE(log.contains("R.FP3, line 4: line number 65537 outside -32768..32767; line skipped"));
    EXPECT_TRUE(log.contains("R.FP3, line 6: only 4 of 16 fields closed: the line is cut; line skipped"));
    EXPECT_NE(doc.at(1, 1999), nullptr);
    EXPECT_EQ(doc.at(1, 5), nullptr) << "a cut line has lost its command id";
    ASSERT_NE(doc.at(1, 1), nullptr);
    EXPECT_EQ(doc.at(1, 1)->comment, "eins");
    // A selection the editor cannot show comes back into range.
    EXPECT_EQ(doc.currentSequence, 2);
    EXPECT_EQ(doc.currentLine, 0);
}

// Damaged lines that can be read whole are kept, and named; a line that lost a comma
// between two fields is skipped and named, never saved with its texts moved. A comma
// inside the comment never costs the command; a byte-order mark does not hide the first
// line.
TEST(TimetableFile, DamagedLinesAreKeptWholeOrSkippedAndNamed)
{
    TempDir dir;
    // The byte-order mark is put in front of the converted text as raw bytes, since code page 1252
    // has no character for it and crlf() could not pass it through.
    writeBytes(dir.file("B.FP3"), "\xEF\xBB\xBF" + crlf({
                                                         " 1,     0,,BR 01,Pendel,,,,,,,0,0,,0,0,",
                                                         " 1,     2,,Flagge,setzen,Flg,1,,,,0,0,Kommentar,21,7,",
                                                         " 1,     3,,Flagge,setzen,Flg,1,,,,,4,5,,21,7,x,",
                                                         " 1,     4,,Flagge,setzen,Flg,1,,,,,0,0,Aufenthalt, kurz,21,7,",
                                                         " 1,     5,,Flagge,setzen,Flg,1,,,,,0,0,,21,7",
                                                         "; 1, 0",
                                                     }));
    TimetableDocument doc;
    const auto r = LoadTimetable(doc, dir.file("B.FP3"), ids());
    ASSERT_TRUE(r.ok);
    // Four lines are named but one is skipped. With a comma gone between the values nobody can
    // tell which field is lost, so that line is dropped; the other three still show where each
    // field belongs.
    EXPECT_EQ(r.linesSkipped, 1);
    ASSERT_EQ(r.problems.size(), 4u);
    EXPECT_EQ(r.problems[0], "B.FP3, line 2: 15 fields where 16 belong: a comma is missing; line skipped");
    EXPECT_EQ(r.problems[1],
              "B.FP3, line 3: 17 commas where 16 belong: one too many; what follows the sixteenth comma is ignored");
    EXPECT_EQ(r.problems[2],
              "B.FP3, line 4: 17 commas where 16 belong: one too many; read as the comment, its commas as blanks");
    EXPECT_EQ(r.problems[3], "B.FP3, line 5: the comma after the last field is missing");
    ASSERT_NE(doc.at(1, 0), nullptr) << "the header after the byte-order mark";
    EXPECT_EQ(doc.sequence(1).locoName, "BR 01");
    EXPECT_EQ(doc.at(1, 2), nullptr);
    // The surplus "x" stands behind the sixteenth comma, so the sixteen fields before it, jumps
    // and id included, are read as usual.
    EXPECT_EQ(doc.at(1, 3)->thenLine, 4);
    EXPECT_EQ(doc.at(1, 3)->commandId, 21);
    ASSERT_NE(doc.at(1, 4), nullptr);
    // Here the surplus comma lies in the comment, before the id. Taking the fields simply by
    // position would read " kurz" as the id and lose the command.
    EXPECT_EQ(doc.at(1, 4)->commandId, 21);
    EXPECT_EQ(doc.at(1, 4)->letters.command, 'S');
    ASSERT_NE(doc.at(1, 5), nullptr);
    ASSERT_TRUE(SaveTimetable(doc, dir.file("SAVED.FP3"), ids()).ok);
    // What is saved is well formed again: the comma after the last field is back, and "Aufenthalt,
    // kurz" has two blanks, one in place of the comma and the one that followed it.
    EXPECT_EQ(readBytes(dir.file("SAVED.FP3")), crlf({
                                                     " 1,     0,,BR 01,Pendel,,,,,,,0,0,,0,0,",
                                                     " 1,     3,,Flagge,setzen,Flg,1,,,,,4,5,,21,7,",
                                                     " 1,     4,,Flagge,setzen,Flg,1,,,,,0,0,Aufenthalt  kurz,21,7,",
                                                     " 1,     5,,Flagge,setzen,Flg,1,,,,,0,0,,21,7,",
                                                     "; 1, 0",
                                                 }));
}

// Every limit of the timetable's table, at its smallest and largest, with texts of
// characters beyond ASCII that the code page holds: saved, read and saved again, the
// bytes are the same and the reading finds nothing to report.
TEST(TimetableFile, EveryLimitSurvivesSaveAndReadByteForByte)
{
    // Characters that code page 1252 holds but that take two or three bytes in UTF-8, so a slip in
    // either direction of the conversion changes the bytes.
    const std::string cp1252Text = "ÄÖÜäöüß€„“–—…‰Œ";
    TempDir dir;
    TimetableDocument doc;
    // The lowest line is the header, the next one the first ordinary line. Together with the last
    // line, and for both ends of the sequence range, they cover the edges of the table.
    for (int64_t s : {limits::Sequence.lo, limits::Sequence.hi})
        for (int64_t l : {limits::Line.lo, limits::Line.lo + 1, limits::Line.hi}) {
            TimetableAction a;
            a.sequence = int16_t(s);
            a.line = int16_t(l);
            a.groupName = l == 0 ? "Lok " + cp1252Text : "Flagge";
            a.commandName = cp1252Text;
            a.label1 = "Flg";
            a.value1 = std::to_string(l);
            a.label2 = "Lok";
            a.value2 = cp1252Text;
            a.thenLine = int16_t(limits::JumpTarget.lo);
            a.elseLine = int16_t(limits::JumpTarget.hi);
            a.comment = cp1252Text + " " + cp1252Text;
            // A header has id 0; the other lines need an id that the table knows, here 21, the
            // same as in the other tests.
            a.commandId = l == 0 ? 0 : 21;
            doc.index(int(s), int(l), doc.append(a));
        }
    ASSERT_TRUE(SaveTimetable(doc, dir.file("L.FP3"), ids()).ok);
    const std::string first = readBytes(dir.file("L.FP3"));
    // The file has to be searched for the converted text, because the UTF-8 bytes never occur in
    // it.
    EXPECT_NE(first.find(common::utf8ToCp1252(cp1252Text + " " + cp1252Text)), std::string::npos);
    EXPECT_NE(first.find(" 2,  1999,"), std::string::npos);

    TimetableDocument again;
    const auto r = LoadTimetable(again, dir.file("L.FP3"), ids());
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.problems.empty()) << r.problems.front();
    EXPECT_EQ(again.sequence(2).locoName, "Lok " + cp1252Text);
    EXPECT_EQ(again.at(2, 1999)->elseLine, limits::JumpTarget.hi);
    ASSERT_TRUE(SaveTimetable(again, dir.file("L2.FP3"), ids()).ok);
    // Comparing the second save with the first shows that reading lost nothing, without the
    // expected bytes being spelled out.
    EXPECT_EQ(readBytes(dir.file("L2.FP3")), first);
}

TEST(TimetableFile, UnreadableFileLeavesTheDocument)
{
    TempDir dir;
    TimetableDocument doc;
    TimetableAction a;
    a.sequence = 1;
    a.line = 3;
    doc.index(1, 3, doc.append(a));
    const auto r = LoadTimetable(doc, dir.file("NONE.FP3"), ids());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "Der Fahrplan   " + dir.file("NONE.FP3") + "    kann nicht geladen werden");
    // The file must be read before the document is cleared: a failed load may not cost the user
    // the timetable that is open.
    EXPECT_NE(doc.at(1, 3), nullptr);
    EXPECT_FALSE(doc.fileLoaded);
}

// A timetable saved as UTF-8 (with a byte-order mark) by another program: what code page 1252
// holds is read as it is; other characters are read as the '?' a save writes, with a problem
// line, so that saving and opening again gives what was opened.
TEST(TimetableFile, AUtf8FileReadsAsItWillBeSaved)
{
    struct Case {
        std::string fileText; // after the byte-order mark
        std::string locoName; // as read
        bool problem;
    };
    // The euro sign exists in code page 1252, the second character does not and becomes "?". A
    // byte-order mark inside a field is an ordinary character that the code page lacks, so it
    // turns into "?" as well. An empty locoName means that the loco is not checked, since the
    // damaged line yields no header.
    const std::vector<Case> cases = {
        {" 1,     0,,BR 01 \u20ac,Pendel,,,,,,,0,0,,0,0,\r\n", "BR 01 \u20ac", false},
        {" 1,     0,,BR 01 \u65e5,Pendel,,,,,,,0,0,,0,0,\r\n", "BR 01 ?", true},
        {" 1,     0,,\xEF\xBB\xBF,Pendel,,,,,,,0,0,,0,0,\r\n", "?", true},
        {"1,,,\xEF\xBB\xBF,", "", true}, // a damaged line, found by fuzzing
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fileText);
        TempDir dir;
        // Written without crlf(), because the file has to stay UTF-8 as given.
        writeBytes(dir.file("U8.FP3"), "\xEF\xBB\xBF" + c.fileText);
        TimetableDocument doc;
        const auto r = LoadTimetable(doc, dir.file("U8.FP3"), ids());
        ASSERT_TRUE(r.ok);
        const bool named = std::any_of(r.problems.begin(), r.problems.end(), [](const std::string &p) {
            // Comparing with 0 demands that the report begins with the file name and line, not
            // merely that it contains the text.
            return p.find("U8.FP3, line 1: characters that code page 1252 cannot hold") == 0;
        });
        EXPECT_EQ(named, c.problem);
        if (!c.locoName.empty()) {
            EXPECT_EQ(doc.sequence(1).locoName, c.locoName);
        }
        ASSERT_TRUE(SaveTimetable(doc, dir.file("SAVED.FP3"), ids()).ok);
        TimetableDocument back;
        ASSERT_TRUE(LoadTimetable(back, dir.file("SAVED.FP3"), ids()).ok);
        // The loaded document is compared with its own saved and reloaded form. Had a character
        // been kept in memory that the save turns into "?", the two would differ.
        EXPECT_EQ(timetableFileLines(back, ids()), timetableFileLines(doc, ids()));
    }
}

TEST(TimetableFile, SequenceNamesComeFromTheSnaFile)
{
    TempDir dir;
    writeBytes(dir.file("PLAN.FP3"), crlf({" 1,     0,,BR 01,Pendel,,,,,,,0,0,,0,0,", "; 1, 0"}));
    // The name file is written in small letters although the timetable is PLAN.FP3, so it has to
    // be found regardless of case. The three rows end in CR, LF and CR LF, and each of these must
    // count as one line end. The third name has no sequence to go to.
    writeBytes(dir.file("plan.sna"), "Pendelzug\rG\xFCterzug\nDritte\r\n");
    TimetableDocument doc;
    ASSERT_TRUE(LoadTimetable(doc, dir.file("PLAN.FP3"), ids()).ok);
    EXPECT_EQ(doc.sequence(1).name, "Pendelzug");
    EXPECT_EQ(doc.sequence(2).name, common::cp1252ToUtf8("G\xFCterzug"));
    // Names start at sequence 1: the first row of the file is not the name of sequence 0.
    EXPECT_EQ(doc.sequence(0).name, "");

    // Without ".fp3" in the name the timetable is its own name file.
    writeBytes(dir.file("timetable"), crlf({" 1,     1,,Flagge,setzen,Flg,1,,,,,0,0,,21,7,", "; 1, 0"}));
    ASSERT_TRUE(LoadTimetable(doc, dir.file("timetable"), ids()).ok);
    EXPECT_EQ(doc.sequence(1).name, " 1,     1,,Flagge,setzen,Flg,1,,,,,0,0,,21,7,");
    EXPECT_EQ(doc.sequence(2).name, "; 1, 0");
}

TEST(TimetableFile, NamesFromTheSaveRequester)
{
    // An ending in any mix of cases is left as typed; otherwise ".fp3" is appended and not
    // exchanged, so "fahrplan.txt" keeps its own ending.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"x", "x.fp3"},
        {"Mein.fp3", "Mein.fp3"},
        {"Plan.Fp3", "Plan.Fp3"},
        {"PLAN.FP3", "PLAN.FP3"},
        {"fahrplan.txt", "fahrplan.txt.fp3"},
        {"/home/user/fahrpläne/mein plan", "/home/user/fahrpläne/mein plan.fp3"},
    };
    for (const auto &[chosen, name] : cases)
        EXPECT_EQ(timetableFileNameFor(chosen), name) << chosen;
    // Only the ending of the name is replaced, not the ".fp3" inside the folder name. A name
    // without that ending comes back unchanged, which makes the timetable its own name file.
    EXPECT_EQ(sequenceNameFileName("/data/x.fp3dir/PLAN.FP3"), "/data/x.fp3dir/PLAN.sna");
    EXPECT_EQ(sequenceNameFileName("plan"), "plan");
}

TEST(TimetableFile, SavingIntoAReadOnlyFolderFailsAndKeepsTheOldFile)
{
    TempDir dir;
    writeBytes(dir.file("OLD.FP3"), "; 1, 0\r\n");
    ::chmod(dir.path.c_str(), 0555);
    TimetableDocument doc;
    TimetableAction a;
    a.sequence = 1;
    a.line = 1;
    doc.index(1, 1, doc.append(a));
    // Declared outside the block so that it outlives the switched rights, which must end before
    // the folder is made writable again.
    common::WriteResult r;
    {
        // Root may write into a folder whatever its mode, and without this the save would succeed
        // in a test run as root.
        WithoutFileRights user;
        r = SaveTimetable(doc, dir.file("OLD.FP3"), ids());
    }
    ::chmod(dir.path.c_str(), 0755);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
    // The old file must survive complete: a failed save may neither empty nor shorten it.
    EXPECT_EQ(readBytes(dir.file("OLD.FP3")), "; 1, 0\r\n");
}

TEST(TimetableFile, CommasInTextsBecomeBlanksWhenWritten)
{
    TimetableAction a;
    a.sequence = 1;
    a.line = 1;
    a.comment = "a,b";
    a.value2 = "x,y";
    // The format has no way to quote a comma, so one inside a text would push every later field
    // along by one.
    EXPECT_EQ(formatActionLine(1, a, ids()), " 1,     1,,,,,,,x y,,,0,0,a b,0,0,");
}

TEST(LastLines, EightBytesLittleEndianAndRowsChecked)
{
    TempDir dir;
    TimetableDocument doc;
    doc.lastLines = {0, 14, 1998};
    ASSERT_TRUE(SaveLastLines(doc, dir.file("schededit.dat")).ok);
    // Four bytes for each sequence, low byte first: CE 07 is 7 * 256 + 206 = 1998. The length 8
    // must be given, as the string would otherwise end at the first zero byte.
    EXPECT_EQ(readBytes(dir.file("schededit.dat")), std::string("\x0E\0\0\0\xCE\x07\0\0", 8));

    TimetableDocument back;
    LoadLastLines(back, dir.file("schededit.dat"));
    EXPECT_EQ(back.lastLines[1], 14);
    EXPECT_EQ(back.lastLines[2], 1998);

    // Four FF bytes are -1 as a signed number, which is no row. For sequence 2 only two of its
    // four bytes are there.
    writeBytes(dir.file("bad.dat"), std::string("\xFF\xFF\xFF\xFF\x05\0", 6));
    common::CollectingLog log;
    LoadLastLines(back, dir.file("bad.dat"), log);
    // The document still held 14 from the load before, so 0 shows that a bad row is reset and not
    // just passed over.
    EXPECT_EQ(back.lastLines[1], 0);
    EXPECT_EQ(back.lastLines[2], 1998); // a short tail is not read
    EXPECT_TRUE(log.contains("row -1 of sequence 1"));

    TimetableDocument none;
    LoadLastLines(none, dir.file("missing.dat"));
    // A missing file is no error here: the rows keep their starting value 0.
    EXPECT_EQ(none.lastLines[1], 0);
}
