/*
 * Feeds damaged input to the timetable, overlay, language text and preference readers and checks
 * that each is left in a usable state. corpus() derives the inputs from a well-formed sample, and
 * each test runs its readers over all of them. The seeds are fixed, so a failing input turns up
 * again on the next run.
 */
#include "schededit/CommandCatalogue.h"
#include "schededit/EditorPreferences.h"
#include "schededit/EditorTexts.h"
#include "schededit/TimetableFile.h"
#include "TestSupport.h"
#include "common/Cp1252.h"

#include <gtest/gtest.h>

#include <random>

using namespace schededit;
using namespace schededit::test;

namespace {

// In code page 1252 ü and § take one byte each, so cutting a sample at any length never splits a
// character.
const std::string kGoodTimetable = common::utf8ToCp1252(" 1,     0,,BR 01,Güterzug,,,,,,,0,0,,0,0,\r\n"
                                                        " 1,     1,,Block,anfordern für Lok,Blk,1,Lok,BR 01,,,2,1,x,5,111,\r\n"
                                                        " 2,     3,,Teste,Block,Blk,2,ob,belegt,,,4,3,,65,111,\r\n"
                                                        "; 2, 2\r\n");
const std::string kGoodOverlay = common::utf8ToCp1252("65§0§0§ SX address\r\n76§80§1§ whistle\r\n66§65§18§ 5\r\n");

// The good file cut at every length, then random bytes and random mixes of the
// characters that matter to the readers.
std::vector<std::string> corpus(const std::string &good, unsigned seed)
{
    std::vector<std::string> out;
    // Runs up to and including the full size, so both the empty input and the complete sample are
    // covered.
    for (size_t n = 0; n <= good.size(); ++n)
        out.push_back(good.substr(0, n));
    std::mt19937 rng(seed);
    // The NUL is appended separately because a string built from a literal would end at it.
    const std::string alphabet = std::string("0123456789 ,;-+\r\n\xA7\xFC\xFF\x80\x81") + '\0';
    for (int i = 0; i < 300; ++i) {
        std::string s(rng() % 200, '\0');
        // Odd rounds draw from all byte values, even rounds from the alphabet, which gets past the
        // first checks of a reader more often.
        for (char &c : s)
            c = i % 2 ? char(rng() & 0xFF) : alphabet[rng() % alphabet.size()];
        out.push_back(s);
    }
    return out;
}

} // namespace

TEST(BadInput, TimetableAndSequenceNameFilesLoadWithoutHarm)
{
    TempDir dir;
    CommandCatalogue cat;
    cat.BuildCommandCatalogue();
    const auto ids = cat.buildIdTable();
    for (const std::string &bytes : corpus(kGoodTimetable, 7)) {
        writeBytes(dir.file("T.FP3"), bytes);
        writeBytes(dir.file("T.sna"), bytes);
        TimetableDocument doc;
        const auto r = LoadTimetable(doc, dir.file("T.FP3"), ids);
        // Damaged content is no load error: even an empty file has to report ok.
        ASSERT_TRUE(r.ok);
        EXPECT_GE(doc.currentSequence, 1);
        EXPECT_LE(doc.currentSequence, kSequenceCount);
        EXPECT_GE(doc.currentLine, 0);
        EXPECT_LE(doc.currentLine, kLastRow);
        // What was read can be written again and read back the same.
        ASSERT_TRUE(SaveTimetable(doc, dir.file("U.FP3"), ids).ok);
        TimetableDocument again;
        ASSERT_TRUE(LoadTimetable(again, dir.file("U.FP3"), ids).ok);
        EXPECT_EQ(timetableFileLines(again, ids), timetableFileLines(doc, ids));
    }
}

TEST(BadInput, OverlayLanguageAndPreferenceFilesLoadWithoutHarm)
{
    TempDir dir;
    for (const std::string &bytes : corpus(kGoodOverlay, 11)) {
        // Fresh objects for each input, so that one damaged file can't influence the result of the
        // next.
        CommandCatalogue cat;
        cat.BuildCommandCatalogue();
        cat.applyOverlay(bytes, "Kommandos_V4.Lang_DE");
        // The table itself is not needed; the call has to cope with a catalogue that a damaged
        // overlay has changed.
        cat.buildIdTable();
        EditorTexts texts;
        texts.storeLanguageBytes(bytes);
        writeBytes(dir.file("p.pref"), bytes);
        EditorPreferences prefs;
        prefs.load(dir.file("p.pref"));
        EXPECT_GE(prefs.language, 1);
        EXPECT_LE(prefs.language, 4);
        EXPECT_LE(prefs.recentFiles.size(), 11u);
    }
}
