/*
 * Saves busconf's preferences to a temporary folder and loads them again, comparing both the raw
 * bytes and the fields. A load fills an object the caller already has, so the tests first put
 * unusual values in it to see which fields are overwritten. A file without the Steller group sets
 * that group to its defaults, while an absent file makes the load return false and resets the
 * language alone.
 */
#include "busconf/BusconfPreferences.h"

#include "common/AtomicFile.h"
#include "kvtest/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace busconf;

namespace {

struct TempFolder {
    std::filesystem::path path;
    TempFolder()
    {
        path = kvtest::makeTempFolder("busconf_prefs");
    }
    ~TempFolder() { kvtest::removeTempFolder(path); }
    std::string file(const std::string &name) const { return (path / name).string(); }
    void write(const std::string &name, const std::string &bytes) const
    {
        // The stream is a temporary and closes at the end of the statement, so a load right after
        // it sees all bytes. Binary mode keeps each \r\n as written.
        std::ofstream(file(name), std::ios::binary) << bytes;
    }
};

} // namespace

TEST(BusconfPreferences, WriterIsByteExact)
{
    BusconfPreferences p;
    p.language = 3;
    p.busLine = 2;
    p.stellerOpen = true;
    p.stellerX = 310;
    p.stellerY = 42;
    p.stellerAddresses = {5, 0, 111, 17};
    TempFolder folder;
    ASSERT_TRUE(saveBusconfPreferences(folder.file(kBusconfPrefFileName), p).ok);
    const auto read = common::readFileBytes(folder.file(kBusconfPrefFileName), 4096);
    ASSERT_TRUE(read.ok);
    // The whole file is compared, so the order of groups and keys, the line ends and the "; " line
    // closing each group are all fixed.
    EXPECT_EQ(read.bytes, "[Sprache]\r\nSprache = 3\r\n; \r\n"
                          "[Bus]\r\nBus = 2\r\n; \r\n"
                          "[Steller]\r\nStellerOffen = 1\r\nStellerPosX = 310\r\nStellerPosY = 42\r\n"
                          "Steller1 = 5\r\nSteller2 = 0\r\nSteller3 = 111\r\nSteller4 = 17\r\n; \r\n");
    BusconfPreferences back;
    ASSERT_TRUE(loadBusconfPreferences(folder.file(kBusconfPrefFileName), back));
    EXPECT_EQ(back.language, 3);
    EXPECT_EQ(back.busLine, 2);
    EXPECT_TRUE(back.stellerOpen);
    EXPECT_EQ(back.stellerX, 310);
    EXPECT_EQ(back.stellerY, 42);
    EXPECT_EQ(back.stellerAddresses, p.stellerAddresses);
}

TEST(BusconfPreferences, MissingStellerGroupGivesItsDefaults)
{
    TempFolder folder;
    folder.write("p.pref", "[Sprache]\r\nSprache = 2\r\n[Bus]\r\nBus = 1\r\n");
    BusconfPreferences p;
    // Values other than the defaults, so that 200 and 0 below can only come from the load.
    p.stellerX = 900;
    p.stellerAddresses[0] = 7;
    ASSERT_TRUE(loadBusconfPreferences(folder.file("p.pref"), p));
    EXPECT_EQ(p.language, 2);
    EXPECT_EQ(p.busLine, 1);
    EXPECT_FALSE(p.stellerOpen);
    EXPECT_EQ(p.stellerX, 200);
    EXPECT_EQ(p.stellerY, 5);
    EXPECT_EQ(p.stellerAddresses[0], 0);
}

TEST(BusconfPreferences, LanguageAndBusLineAreHeldToTheirRanges)
{
    struct Case {
        const char *sprache;
        const char *bus;
        int language;
        int line;
        bool logged;
    };
    for (const Case c : {Case{"9", "12", 1, 0, true}, Case{"0", "8", 1, 8, false}, Case{"-3", "-1", 1, 0, true},
                         Case{"4", "0", 4, 0, false}}) {
        SCOPED_TRACE(c.sprache);
        TempFolder folder;
        folder.write("p.pref", std::string("[Sprache]\r\nSprache = ") + c.sprache + "\r\n[Bus]\r\nBus = " + c.bus + "\r\n");
        BusconfPreferences p;
        common::CollectingLog log;
        ASSERT_TRUE(loadBusconfPreferences(folder.file("p.pref"), p, log));
        EXPECT_EQ(p.language, c.language);
        EXPECT_EQ(p.busLine, c.line);
        EXPECT_EQ(!log.lines().empty(), c.logged);
    }
}

TEST(BusconfPreferences, MissingFileSetsOnlyTheLanguage)
{
    TempFolder folder;
    BusconfPreferences p;
    p.language = 3;
    p.busLine = 5;
    p.stellerX = 77;
    EXPECT_FALSE(loadBusconfPreferences(folder.file("none.pref"), p));
    EXPECT_EQ(p.language, 1);
    EXPECT_EQ(p.busLine, 5);
    EXPECT_EQ(p.stellerX, 77);
}
