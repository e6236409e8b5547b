/*
 * Checks how edited desk preferences are merged into a desk file that may already hold groups the
 * menu must leave alone. The values are loaded from the file, changed in memory and handed to the
 * rewrite together with the same path. The old file has to be in place at that moment, because the
 * kept groups are taken from it and not from the values. Without an old file the writer's own
 * output is the whole result.
 */
#include "HubMenuTestSupport.h"
#include "hubmenu/DeskPrefsHandOver.h"

#include <gtest/gtest.h>

using namespace hubmenu;
using namespace hubmenu::test;

namespace {

// A desk file with recent lists and more runnable sequences than the desk itself keeps.
const char *const kDeskFile = "[Ablaufbare Sequenzen]\r\nSeq_01 = 1\r\nSeq_02 = 0\r\nSeq_03 = 1\r\nSeq_04 = 0\r\n"
                              "Seq_05 = 1\r\n; \r\n[Sprache]\r\nSprache = 1\r\n; \r\n[Strg]\r\nStrgA = 0\r\nStrgZ = 0\r\n"
                              "; \r\n[Dateien]\r\n1 = C:\\Anlage\\Haupt.bws\r\n2 = /home/a/Neben.bws\r\n; \r\n"
                              "[FPDateien]\r\n1 = Fahrplan/Tag.fp3\r\n; \r\n";

// Gives npos when the text is missing. That is the largest size_t, so an order check with
// EXPECT_LT passes if its right side is missing; the tests therefore check presence first.
size_t at(const std::string &bytes, const std::string &what)
{
    return bytes.find(what);
}

} // namespace

TEST(DeskPrefsHandOverTest, KeepsTheGroupsTheMenuDoesNotEditAndChangesTheEditedValues)
{
    TempFolder dir;
    const std::string path = dir.file(opsdesk::DeskPreferences::kFileName);
    // Binary mode keeps the line ends exactly as written in the text above.
    std::ofstream(path, std::ios::binary) << kDeskFile;
    opsdesk::DeskPreferences prefs;
    ASSERT_TRUE(prefs.load(path));
    prefs.language = 3;
    prefs.ctrlA = 1;
    // With the list emptied, the two diagram paths expected below can only come from the old file.
    prefs.recentDiagrams.clear();   // the menu's copy of these groups is never written

    ASSERT_TRUE(rewriteDeskPreferences(path, prefs).ok);
    const std::string bytes = readBytes(path);
    EXPECT_NE(at(bytes, "[Ablaufbare Sequenzen]\r\nSeq_01 = 1\r\nSeq_02 = 0\r\nSeq_03 = 1\r\nSeq_04 = 0\r\n"
                        "Seq_05 = 1\r\n; \r\n"),
              std::string::npos);
    EXPECT_NE(at(bytes, "[Dateien]\r\n1 = C:\\Anlage\\Haupt.bws\r\n2 = /home/a/Neben.bws\r\n; \r\n"), std::string::npos);
    EXPECT_NE(at(bytes, "[FPDateien]\r\n1 = Fahrplan/Tag.fp3\r\n; \r\n"), std::string::npos);
    EXPECT_NE(at(bytes, "[Sprache]\r\nSprache = 3\r\n"), std::string::npos);
    EXPECT_NE(at(bytes, "StrgA = 1\r\n"), std::string::npos);

    // The groups stand in the desk writer's order, the recent lists last.
    const std::string written = prefs.writer().bytes();
    for (const char *g : {"[Regler]", "[Ablaufbare Sequenzen]", "[Sprache]", "[Strg]", "[Dateien]"})
        ASSERT_NE(at(written, g), std::string::npos) << g;
    // The old file has no [Regler] group, so this one comes from the writer and must be placed
    // before the groups that were kept.
    EXPECT_LT(at(bytes, "[Regler]"), at(bytes, "[Ablaufbare Sequenzen]"));
    EXPECT_LT(at(bytes, "[Ablaufbare Sequenzen]"), at(bytes, "[Sprache]"));
    EXPECT_LT(at(bytes, "[Strg]"), at(bytes, "[Dateien]"));
    EXPECT_LT(at(bytes, "[Dateien]"), at(bytes, "[FPDateien]"));
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
}

TEST(DeskPrefsHandOverTest, WithoutADeskFileTheWholeFileComesFromTheValues)
{
    TempFolder dir;
    const std::string path = dir.file(opsdesk::DeskPreferences::kFileName);
    opsdesk::DeskPreferences prefs;
    // Nothing was loaded, so the default values of the object are written.
    ASSERT_TRUE(rewriteDeskPreferences(path, prefs).ok);
    EXPECT_EQ(readBytes(path), prefs.writer().bytes());
    // A folder that had no desk file gets the automatic-run defaults, not zeros.
    EXPECT_NE(readBytes(path).find("[Autofahrt]\r\nWarteZeit = 20\r\nAnfahrSpeed = 50\r\n"), std::string::npos);
}

TEST(DeskPrefsHandOverTest, ConfirmingTwiceWritesTheSameFile)
{
    TempFolder dir;
    const std::string path = dir.file(opsdesk::DeskPreferences::kFileName);
    std::ofstream(path, std::ios::binary) << kDeskFile;
    opsdesk::DeskPreferences prefs;
    prefs.load(path);
    ASSERT_TRUE(rewriteDeskPreferences(path, prefs).ok);
    const std::string first = readBytes(path);
    // The second run merges into the output of the first, so a group that was added twice or moved
    // would show up as a difference.
    ASSERT_TRUE(rewriteDeskPreferences(path, prefs).ok);
    EXPECT_EQ(readBytes(path), first);
}
