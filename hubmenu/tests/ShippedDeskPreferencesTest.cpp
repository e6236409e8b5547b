// The settings confirmed without a change rewrite every desk preference file the system
// ships or tests with byte for byte.
#include "HubMenuTestSupport.h"
#include "hubmenu/DeskPrefsHandOver.h"
#include "kvtest/TreeFiles.h"

#include <gtest/gtest.h>

using namespace hubmenu;
using namespace hubmenu::test;

// Goes over the desk preference files of the source tree and sends a copy of each through load and
// rewriteDeskPreferences.
TEST(ShippedDeskPreferences, ReadAndRewriteOfEveryShippedDeskFileIsByteIdentical)
{
    namespace fs = std::filesystem;
    const fs::path root = kvtest::sourceRoot(KV_DEMO_DIR);
    const std::string deskFile = kvtest::lowerAscii(opsdesk::DeskPreferences::kFileName);
    int compared = 0;
    for (const std::string &file : kvtest::treeFilesWithExtension(root, {".pref"})) {
        // Both names are lowered, so a difference in case alone does not leave a file out.
        if (kvtest::lowerAscii(fs::path(file).filename().string()) != deskFile)
            continue;
        SCOPED_TRACE(file);
        const std::string original = readBytes((root / file).string());
        TempFolder dir;
        const std::string path = dir.file(opsdesk::DeskPreferences::kFileName);
        // The unnamed stream closes at the end of this statement, so the copy is complete on disk
        // before load reads it.
        std::ofstream(path, std::ios::binary) << original;
        opsdesk::DeskPreferences prefs;
        common::CollectingLog log;
        ASSERT_TRUE(prefs.load(path, log));
        // The part after << is evaluated only on failure, so front() never meets an empty list.
        EXPECT_TRUE(log.lines().empty()) << log.lines().front();
        ASSERT_TRUE(rewriteDeskPreferences(path, prefs).ok);
        EXPECT_EQ(readBytes(path), original);
        ++compared;
    }
    // Without this count the test would pass when the search finds no file.
    EXPECT_GE(compared, 1);
}
