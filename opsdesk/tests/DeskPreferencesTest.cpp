/*
 * Checks how desk preferences are read from and written to their text file, including what they
 * hold when the file is partial, absent or cannot be written. The tests that use real files work
 * in a temporary folder of their own and share no state. Expected values are checked from both
 * sides: through the fields after a load, and through the file's text after a save, so a key name
 * or line order that changes in both reader and writer still shows up.
 */
#include "opsdesk/DeskPreferences.h"

#include "common/AtomicFile.h"
#include "common/TextLines.h"
#include "kvtest/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using namespace opsdesk;
namespace fs = std::filesystem;

namespace {
// The destructor removes the folder, so it also goes when a failed ASSERT leaves the test early.
struct TempDir {
    fs::path path;
    TempDir()
    {
        path = kvtest::makeTempFolder("kvpref");
    }
    ~TempDir() { kvtest::removeTempFolder(path); }
    std::string file(const std::string &n) const { return (path / n).string(); }
};
} // namespace

TEST(DeskPreferences, OnlyLanguageGroupGivesDefaultsElsewhere)
{
    TempDir dir;
    ASSERT_TRUE(common::writeFileAtomic(dir.file("p.pref"), "[Sprache]\r\nSprache = 2\r\n").ok);
    DeskPreferences prefs;
    ASSERT_TRUE(prefs.load(dir.file("p.pref")));
    EXPECT_EQ(prefs.language, 2);
    EXPECT_EQ(prefs.throttle[2].x, 205);
    EXPECT_EQ(prefs.throttle[2].y, 0);
    EXPECT_EQ(prefs.throttle[2].delay, 10);
    // A file that exists but has no sequence group gives 1 here, while a missing file gives 0; the
    // two cases must stay distinct.
    EXPECT_EQ(prefs.runnableSequence[1], 1);
    EXPECT_EQ(prefs.runnableSequence[2], 1);
    EXPECT_EQ(prefs.autoDrive.waitTime, 20);
    EXPECT_EQ(prefs.autoDrive.blockSpeed, 90);
    EXPECT_EQ(prefs.autoDrive.blockRoute, 26);
    EXPECT_EQ(prefs.autoDrive.routeWaitTime, 20);
}

TEST(DeskPreferences, MissingFileGivesTheDefaultsAndTheSaveWritesThem)
{
    TempDir dir;
    DeskPreferences prefs;
    // A false result still leaves the object usable: the fields checked below hold the defaults.
    EXPECT_FALSE(prefs.load(dir.file("none.pref")));
    EXPECT_EQ(prefs.language, 1);
    EXPECT_EQ(prefs.throttle[2].x, 205);
    EXPECT_EQ(prefs.throttle[1].delay, 10);
    // A new throttle shows its function keys (its window is made big enough for them).
    EXPECT_EQ(prefs.throttle[1].functionsShown, 1);
    EXPECT_EQ(prefs.throttle[2].functionsShown, 1);
    // Sequences start not runnable in a folder without the file.
    EXPECT_EQ(prefs.runnableSequence[1], 0);
    EXPECT_EQ(prefs.runnableSequence[2], 0);

    ASSERT_TRUE(prefs.save(dir.file("new.pref")).ok);
    // The raw bytes are compared, so the CRLF line ends and the order of keys within the group
    // count too.
    const std::string bytes = common::readFileBytes(dir.file("new.pref")).bytes;
    EXPECT_NE(bytes.find("[Autofahrt]\r\nWarteZeit = 20\r\nAnfahrSpeed = 50\r\nAnfahrFS = 12\r\nBlockSpeed = 90\r\n"
                         "BlockFs = 26\r\nAnfahrDel = 10\r\nAbbremsDel = 10\r\nFSWarten = 1\r\nFSWartenZeit = 20\r\n"),
              std::string::npos)
        << bytes;
    EXPECT_NE(bytes.find("Reg01-Vrz = 10\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("Reg01-FAk = 1\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("Seq_01 = 0\r\n"), std::string::npos);
}

TEST(DeskPreferences, SaveLoadRoundTripAndFileShape)
{
    TempDir dir;
    DeskPreferences prefs;
    prefs.throttle[1] = {12, 34, "BR 218 Süd", 1, 7, 1, 0, 1, 0};
    prefs.regMask = 2;
    prefs.monitorRow[3] = {1, 104, 1};
    prefs.windowFlags[3] = 1;
    prefs.traction[4].active = 1;
    prefs.traction[4].loco[1] = "V 100";
    prefs.end.route = 1;
    prefs.autoload.bus = 1;
    prefs.language = 4;
    prefs.reopenButtons = {63, 425};
    prefs.ctrlZ = 1;
    // Adds a0 to a11, two more than the ten expected back; a11, added last, must come first.
    for (int i = 0; i < 12; ++i)
        DeskPreferences::rememberRecent(prefs.recentDiagrams, "/anlagen/a" + std::to_string(i) + ".bws");
    ASSERT_TRUE(prefs.save(dir.file("p.pref")).ok);

    // A second object is loaded, so the values below can only come from the file or the defaults,
    // not from what was set above.
    DeskPreferences back;
    ASSERT_TRUE(back.load(dir.file("p.pref")));
    EXPECT_EQ(back.throttle[1].loco, "BR 218 Süd");
    EXPECT_EQ(back.throttle[1].x, 12);
    EXPECT_EQ(back.throttle[1].delay, 7);
    EXPECT_EQ(back.regMask, 2);
    EXPECT_EQ(back.monitorRow[3].address, 104);
    EXPECT_EQ(back.windowFlags[3], 1);
    EXPECT_EQ(back.traction[4].loco[1], "V 100");
    EXPECT_EQ(back.end.route, 1);
    EXPECT_EQ(back.autoload.bus, 1);
    EXPECT_EQ(back.language, 4);
    EXPECT_TRUE(back.reopen(63));
    EXPECT_TRUE(back.reopen(425));
    // 58 was not among the buttons set above, so it must not be reported.
    EXPECT_FALSE(back.reopen(58));
    EXPECT_EQ(back.ctrlZ, 1);
    ASSERT_EQ(back.recentDiagrams.size(), 10u);   // only ten survive
    EXPECT_EQ(back.recentDiagrams.front(), "/anlagen/a11.bws");

    auto lines = common::readTextLines(dir.file("p.pref")).lines;
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "[Regler]");
    EXPECT_EQ(lines[1], "Reg01-X = 12");   // written with a capital X, read as -x
    // Every group ends with an empty comment line; released buttons leave no key.
    auto stp = std::find(lines.begin(), lines.end(), "[STP-Button]");
    // The lines after the header are read by offset: two keys for the two buttons set, then the
    // group's closing line.
    ASSERT_NE(stp, lines.end());
    EXPECT_EQ(*(stp + 1), "STP-ButtonMel = 1");
    EXPECT_EQ(*(stp + 2), "STP-ButtonUhr = 1");
    EXPECT_EQ(*(stp + 3), "; ");
}

TEST(DeskPreferences, RecentListGapKeepsNumbers)
{
    TempDir dir;
    ASSERT_TRUE(common::writeFileAtomic(dir.file("p.pref"),
                                        "[Dateien]\r\n1 = /a.bws\r\n3 = /c.bws\r\n[Sprache]\r\nSprache = 0\r\n")
                    .ok);
    DeskPreferences prefs;
    ASSERT_TRUE(prefs.load(dir.file("p.pref")));
    // Key 2 is absent: reading goes on to key 3 and leaves no empty entry between the two paths.
    EXPECT_EQ(prefs.recentDiagrams, (std::vector<std::string>{"/a.bws", "/c.bws"}));
    EXPECT_EQ(prefs.language, 1);   // 0 is taken as German
}

TEST(DeskPreferences, FailedSaveIsReported)
{
    DeskPreferences prefs;
    // The folder does not exist, so the save must return a failure with an error text.
    auto r = prefs.save("/no/such/folder/QX_PREF_opsdesk_V3.pref");
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
}
