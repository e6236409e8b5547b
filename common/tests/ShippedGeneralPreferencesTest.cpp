// Every general preference file the system ships or tests with, read and written again as
// the editors do at their end, comes back byte for byte.
#include "common/AtomicFile.h"
#include "common/GeneralPreferences.h"
#include "kvtest/TempFolder.h"
#include "kvtest/TreeFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace common;

// Loading must also leave the log empty, so a line that was skipped or corrected fails even if the
// saved bytes happen to match.
TEST(ShippedGeneralPreferences, LoadAndSaveOfEveryShippedFileIsByteIdentical)
{
    namespace fs = std::filesystem;
    const fs::path root = kvtest::sourceRoot(KV_DEMO_DIR);
    const std::string generalFile = kvtest::lowerAscii(std::string(kGeneralPreferencesFileName));
    const ScreenRect screen{0, 0, 1920, 1080};
    int compared = 0;
    for (const std::string &file : kvtest::treeFilesWithExtension(root, {".pref"})) {
        // File names are compared in lower case on both sides, so a copy spelled in other case is
        // tested too.
        if (kvtest::lowerAscii(fs::path(file).filename().string()) != generalFile)
            continue;
        SCOPED_TRACE(file);
        const std::string original = readFileBytes((root / file).string()).bytes;
        GeneralPreferences prefs;
        CollectingLog log;
        ASSERT_TRUE(LoadGeneralPreferences(prefs, (root / file).string(), screen, log));
        EXPECT_TRUE(log.lines().empty()) << log.lines().front();
        kvtest::TempFolder dir("kv_general_prefs");
        // Saved with the same screen size as it was loaded with, into a fresh folder for each
        // file; the original in the source tree stays untouched.
        ASSERT_TRUE(SaveGeneralPreferences(prefs, dir.file(std::string(kGeneralPreferencesFileName)), screen).ok);
        EXPECT_EQ(readFileBytes(dir.file(std::string(kGeneralPreferencesFileName))).bytes, original);
        ++compared;
    }
    // Without this a wrong root folder would pass, since the loop would then compare nothing.
    EXPECT_GE(compared, 2);
}
