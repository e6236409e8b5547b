/*
 * Checks how the monitor's preferences are read, corrected and written back, using real files in a
 * temporary folder. TempDir makes the folder and removes it again when the test leaves its scope,
 * so cases do not see one another's files.
 */
#include "buswatch/BusMonitorPreferences.h"
#include "kvtest/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace buswatch;
namespace fs = std::filesystem;

namespace {
struct TempDir {
    fs::path path;
    TempDir()
    {
        path = kvtest::makeTempFolder("bwpref");
    }
    ~TempDir() { kvtest::removeTempFolder(path); }
    std::string write(const std::string &text)
    {
        auto file = (path / "ZADedAvazivu.pref").string();
        // Binary mode keeps the \r\n as given. The stream is a temporary, so the file is flushed
        // and closed before the path is returned.
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }
};
} // namespace

TEST(BusMonitorPreferences, PortNumberIsCheckedOnReading)
{
    struct Case {
        const char *value;
        int port;
    };
    // A number too high falls back to port 1, while zero, negative or unreadable text gives 0. The
    // position must be read in either case.
    for (Case c : {Case{"4", 4}, Case{"9", 9}, Case{"12", 1}, Case{"0", 0}, Case{"-3", 0}, Case{"x", 0}}) {
        TempDir dir;
        auto prefs = LoadBusMonitorPreferences(dir.write(std::string("[Interface]\r\nComPort = ") + c.value +
                                                         "\r\n[Position]\r\nXPos = 40\r\nYPos = 60\r\n"));
        EXPECT_EQ(prefs.comPort, c.port) << c.value;
        EXPECT_EQ(prefs.xPos, 40);
        EXPECT_EQ(prefs.yPos, 60);
    }
}

TEST(BusMonitorPreferences, MissingFileGivesDefaultsAndSavedFileReadsBack)
{
    TempDir dir;
    const auto file = (dir.path / "ZADedAvazivu.pref").string();
    // Nothing has been written yet, so this load sees a missing file.
    auto prefs = LoadBusMonitorPreferences(file);
    EXPECT_EQ(prefs.comPort, 1);
    EXPECT_EQ(prefs.xPos, 100);
    EXPECT_EQ(prefs.yPos, 100);
    ASSERT_TRUE(SaveBusMonitorPreferences({4, 320, 45}, file).ok);
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // The exact text is compared, which fixes section order, spacing and line ends of the file.
    EXPECT_EQ(text, "[Interface]\r\nComPort = 4\r\n[Position]\r\nXPos = 320\r\nYPos = 45\r\n");
    auto back = LoadBusMonitorPreferences(file);
    EXPECT_EQ(back.comPort, 4);
    EXPECT_EQ(back.xPos, 320);
}

TEST(BusMonitorPreferences, UnwritableFolderIsReported)
{
    // A missing folder makes the write fail whatever rights the test runs with.
    auto r = SaveBusMonitorPreferences({}, "/no/such/folder/ZADedAvazivu.pref");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("/no/such/folder"), std::string::npos);
}
