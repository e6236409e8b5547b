/*
 * Checks the menu's small preference file by writing it, reading it back and comparing exact
 * bytes. The braces give the language number first and then the backup folder. A read replaces
 * both values when the file exists and leaves both alone when it does not.
 */
#include "HubMenuTestSupport.h"
#include "hubmenu/MenuPreferences.h"

#include <gtest/gtest.h>

using namespace hubmenu;
using namespace hubmenu::test;

TEST(MenuPreferencesTest, WrittenByteForByte)
{
    TempFolder dir;
    const std::string path = dir.file(kMenuPrefFileName);
    ASSERT_TRUE(writeMenuPreferences(path, {2, "/b/"}).ok);
    EXPECT_EQ(readBytes(path), "[Sprache]\r\nSprache = 2\r\n; \r\n[Sicherung]\r\nPfad = /b/\r\n; \r\n");
}

TEST(MenuPreferencesTest, ReadBackAndZeroLanguageIsGerman)
{
    TempFolder dir;
    const std::string path = dir.file(kMenuPrefFileName);
    ASSERT_TRUE(writeMenuPreferences(path, {3, "/backup/here"}).ok);
    MenuPreferences prefs;
    ASSERT_TRUE(readMenuPreferences(path, prefs));
    EXPECT_EQ(prefs.language, 3);
    EXPECT_EQ(prefs.backupFolder, "/backup/here");

    // This file has no [Sicherung] group, so the folder read earlier must be replaced by an empty
    // one and not linger.
    std::ofstream(path, std::ios::binary) << "[Sprache]\r\nSprache = 0\r\n";
    ASSERT_TRUE(readMenuPreferences(path, prefs));
    EXPECT_EQ(prefs.language, 1);
    EXPECT_EQ(prefs.backupFolder, "");
}

TEST(MenuPreferencesTest, MissingFileChangesNothing)
{
    TempFolder dir;
    MenuPreferences prefs{4, "/keep"};
    EXPECT_FALSE(readMenuPreferences(dir.file("none.pref"), prefs));
    EXPECT_EQ(prefs.language, 4);
    EXPECT_EQ(prefs.backupFolder, "/keep");
}

TEST(MenuPreferencesTest, FailedWriteIsReported)
{
    TempFolder dir;
    // The parent folders do not exist and the writer does not create them, so the write fails.
    const auto result = writeMenuPreferences(dir.file("no/such/folder/x.pref"), {1, ""});
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.empty());
}
