/*
 * Saves and loads the editor's preferences in a temporary folder and compares the exact bytes, the
 * defaults and the list of recent files. The tests cover both directions: what save writes for a
 * given state, and what load makes of files that are missing, incomplete or out of range. Loading
 * sets a usable value in each of these cases, and its return value tells whether there was a file.
 */
#include "schededit/EditorPreferences.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace schededit;
using namespace schededit::test;

namespace {
// The last line gets its line end too, so the expected text closes with one just as the saved file
// does.
std::string crlf(std::initializer_list<const char *> lines)
{
    std::string out;
    for (const char *l : lines)
        out += std::string(l) + "\r\n";
    return out;
}
} // namespace

TEST(EditorPreferences, WrittenByteForByte)
{
    TempDir dir;
    EditorPreferences p;
    p.language = 3;
    p.comment = 1;
    // The blank entry isn't written but keeps its place in the numbering, so B.FP3 appears under
    // key 3 and key 2 is absent.
    p.recentFiles = {"/data/A.FP3", "  ", "B.FP3"};
    p.copy.timer = 1;
    p.copy.gotoNumbers = 1;
    ASSERT_TRUE(p.save(dir.file(EditorPreferences::kFileName)).ok);
    EXPECT_EQ(readBytes(dir.file(EditorPreferences::kFileName)),
              crlf({"[WinPos]", "H = 700", "W = 950", "X = 10", "Y = 10", "; ", "[Sprache]", "Sprache = 3", "; ",
                    "[Kommentar]", "Kommentar = 1", "FsAnzeigen = 0", "; ", "[Sprungziel Anzeige]", "Anzeige = 1",
                    "; ", "[Dateien]", "1 = /data/A.FP3", "3 = B.FP3", "; ", "[Kopie]", "NachSeq = 0", "VonAkt = 0",
                    "NachAkt = 0", "BisAkt = 0", "Timer = 1", "Zaehler = 1", "Flagge = 1", "LokName = 1",
                    "Bezeichnung = 1", "SprungJN = 1", "GeheZu = 1", "; "}));

    // Without recent files the group line stands alone.
    p.recentFiles.clear();
    // The writer gives the lines without saving. An empty group also drops the "; " line that
    // otherwise closes it, so the next group header follows directly.
    const auto lines = p.writer().lines();
    const auto it = std::find(lines.begin(), lines.end(), "[Dateien]");
    ASSERT_NE(it, lines.end());
    EXPECT_EQ(*(it + 1), "[Kopie]");
}

TEST(EditorPreferences, MissingFileGivesEveryDefault)
{
    TempDir dir;
    EditorPreferences p;
    // Values unlike the defaults, so that the 700, 950 and 10 below must come from load and not
    // from the constructor.
    p.height = p.width = p.x = p.y = 1;
    EXPECT_FALSE(p.load(dir.file("none.pref")));
    EXPECT_EQ(p.height, 700);
    EXPECT_EQ(p.width, 950);
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 10);
    EXPECT_EQ(p.language, 1);
    // The same defaults as a file without the keys, so the first save writes them.
    EXPECT_EQ(p.jumpDisplay, 1);
    EXPECT_EQ(p.copy.timer, 1);
    EXPECT_EQ(p.copy.jumpLines, 1);
    EXPECT_EQ(p.copy.toSequence, 0);
}

TEST(EditorPreferences, KeysMissingFromAFileTakeTheirDefaults)
{
    TempDir dir;
    // A language of 0 counts as not set and gives 1, like a missing key.
    writeBytes(dir.file("p.pref"), crlf({"[Sprache]", "Sprache = 0"}));
    EditorPreferences p;
    ASSERT_TRUE(p.load(dir.file("p.pref")));
    EXPECT_EQ(p.language, 1);
    EXPECT_EQ(p.jumpDisplay, 1);
    EXPECT_EQ(p.copy.timer, 1);
    EXPECT_EQ(p.copy.toSequence, 0);
    EXPECT_EQ(p.width, 950);

    // The language is already 1 from the load above, so the log entry is what proves that the bad
    // value was read. It also shows that the group is found under an upper-case name.
    for (const char *bad : {"Sprache = 5", "Sprache = -2"}) {
        writeBytes(dir.file("p.pref"), crlf({"[SPRACHE]", bad}));
        common::CollectingLog log;
        p.load(dir.file("p.pref"), log);
        EXPECT_EQ(p.language, 1) << bad;
        EXPECT_TRUE(log.contains("is unknown")) << bad;
    }
}

TEST(EditorPreferences, TenRecentFilesSurviveARoundTrip)
{
    TempDir dir;
    EditorPreferences p;
    // Twelve names go in and ten come back, the first ten in their order.
    for (int i = 1; i <= 12; ++i)
        p.recentFiles.push_back("PLAN" + std::to_string(i) + ".FP3");
    ASSERT_TRUE(p.save(dir.file("p.pref")).ok);
    EditorPreferences back;
    ASSERT_TRUE(back.load(dir.file("p.pref")));
    ASSERT_EQ(back.recentFiles.size(), 10u);
    EXPECT_EQ(back.recentFiles.front(), "PLAN1.FP3");
    EXPECT_EQ(back.recentFiles.back(), "PLAN10.FP3");

    // Key 0 is read first; blank values are passed over.
    writeBytes(dir.file("q.pref"), crlf({"[Dateien]", "2 = ZWEI.FP3", "0 = NULL.FP3", "1 =   "}));
    ASSERT_TRUE(back.load(dir.file("q.pref")));
    EXPECT_EQ(back.recentFiles, (std::vector<std::string>{"NULL.FP3", "ZWEI.FP3"}));
}
