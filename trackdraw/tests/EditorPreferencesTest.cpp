/*
 * Pins down the preferences file of the editor: the exact bytes written, what a load makes of
 * missing or unusable values, and the rules of the recent files list. The tests fill an
 * EditorPreferences, compare its bytes or save it into a temporary folder, and read it back into a
 * fresh object so that nothing left in memory can hide a loss. New recent files go to the front,
 * and paths that lead to the same diagram count as one entry.
 */
#include "TestFiles.h"
#include "trackdraw/EditorPreferences.h"

#include <gtest/gtest.h>

using namespace trackdraw;
using diagram::test::TempFolder;

TEST(EditorPreferences, FileIsWrittenByteForByte)
{
    EditorPreferences p;
    p.language = 3;
    p.activeTool = 17;
    p.recentFiles = {"a", " ", "c"};
    // The key of a recent file is its place in the list. The blank second entry is left out
    // without renumbering, so "c" is still written under 3.
    EXPECT_EQ(p.bytes(), "[Sprache]\r\nSprache = 3\r\n; \r\n"
                         "[ActIcon]\r\nGBE-ActIcon = 17\r\n; \r\n"
                         "[Dateien]\r\n1 = a\r\n3 = c\r\n; \r\n");
}

TEST(EditorPreferences, ToolsAfter22AreNotRemembered)
{
    for (int tool : {24, 25, 26}) {
        EditorPreferences p;
        p.activeTool = tool;
        EXPECT_EQ(p.bytes().find("GBE-ActIcon"), std::string::npos) << tool;
    }
}

TEST(EditorPreferences, TenRecentFilesRoundTripAndAnEleventhIsNotWritten)
{
    TempFolder dir;
    EditorPreferences p;
    // Counting down makes Anlage1 the newest and puts it in front. Anlage11, remembered first, is
    // the oldest and the one that is gone after the round trip.
    for (int i = 11; i >= 1; --i)
        p.rememberRecent("/data/Anlage" + std::to_string(i) + ".bws");
    ASSERT_TRUE(p.save(dir.file(kEditorPreferencesFileName)).ok);

    EditorPreferences back;
    common::CollectingLog log;
    ASSERT_TRUE(back.load(dir.file(kEditorPreferencesFileName), log));
    ASSERT_EQ(back.recentFiles.size(), 10u);
    EXPECT_EQ(back.recentFiles.front(), "/data/Anlage1.bws");
    EXPECT_EQ(back.recentFiles.back(), "/data/Anlage10.bws");
}

TEST(EditorPreferences, ReadingTakesDefaultsForMissingAndBadValues)
{
    TempFolder dir;
    // Language 0 becomes 1, and the missing tool entry gives 15 although the object held 20
    // before. Entry 4 is blank and is dropped, while entry 2 moves up to be the first in the list.
    dir.write("p.pref", "[Sprache]\r\nSprache = 0\r\n[Dateien]\r\n2 = x.bws\r\n4 =    \r\n");
    EditorPreferences p;
    p.activeTool = 20;
    common::CollectingLog log;
    ASSERT_TRUE(p.load(dir.file("p.pref"), log));
    EXPECT_EQ(p.language, 1);
    EXPECT_EQ(p.activeTool, 15);
    EXPECT_EQ(p.recentFiles, std::vector<std::string>{"x.bws"});

    // A load that cannot read its file returns false and leaves the object as it was, instead of
    // setting defaults.
    EditorPreferences untouched;
    untouched.language = 2;
    EXPECT_FALSE(untouched.load(dir.file("missing.pref"), log));
    EXPECT_EQ(untouched.language, 2);
}

TEST(EditorPreferences, ARecentPathAlreadyListedStaysWhereItIs)
{
    EditorPreferences p;
    EXPECT_TRUE(p.rememberRecent("a.bws"));
    EXPECT_TRUE(p.rememberRecent("b.bws"));
    EXPECT_FALSE(p.rememberRecent("a.bws"));
    EXPECT_EQ(p.recentFiles, (std::vector<std::string>{"b.bws", "a.bws"}));
}

// A diagram opened once by a path relative to the data folder and once by its absolute path
// (or one with "." and ".." in it) is one entry; a file read with both keeps the first.
TEST(EditorPreferences, TheSameDiagramByAnotherPathIsListedOnce)
{
    TempFolder dir;
    dir.write("Demo.bws", "");
    const std::string absolute = dir.file("Demo.bws");
    const std::string relative = std::filesystem::relative(absolute).string();
    // The two spellings have to differ, otherwise the duplicate checks below would only compare
    // equal strings.
    ASSERT_NE(relative, absolute);
    EditorPreferences p;
    EXPECT_TRUE(p.rememberRecent(relative));
    EXPECT_FALSE(p.rememberRecent(absolute));
    // The test does not create sub, so the match may not depend on that folder being there.
    EXPECT_FALSE(p.rememberRecent(dir.file("./sub/../Demo.bws")));
    EXPECT_TRUE(p.rememberRecent(dir.file("Other.bws")));
    EXPECT_EQ(p.recentFiles, (std::vector<std::string>{dir.file("Other.bws"), relative}));

    dir.write("p.pref", "[Dateien]\r\n1 = " + relative + "\r\n2 = " + absolute + "\r\n3 = " + dir.file("Other.bws") +
                            "\r\n");
    EditorPreferences read;
    common::CollectingLog log;
    ASSERT_TRUE(read.load(dir.file("p.pref"), log));
    EXPECT_EQ(read.recentFiles, (std::vector<std::string>{relative, dir.file("Other.bws")}));
}
