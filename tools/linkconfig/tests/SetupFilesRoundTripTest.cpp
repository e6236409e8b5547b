// Reading the set-up's files and writing them again without a change keeps every byte of
// each one the system ships or tests with.
#include "linkconfig/SetupFiles.h"

#include "common/AtomicFile.h"
#include "kvtest/TempFolder.h"
#include "kvtest/TreeFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

using namespace linkconfig;
namespace fs = std::filesystem;


TEST(SetupFilesRoundTrip, ReadAndWriteOfEveryShippedSetupFileIsByteIdentical)
{
    const fs::path root = kvtest::sourceRoot(KV_DEMO_DIR);
    const std::string names[] = {std::string(common::kGeneralPreferencesFileName),
                                 std::string(buswatch::kPreferencesFileName),
                                 std::string(flasher::kFlasherPreferencesFileName)};
    // The folders of the tree that hold any of the three files, with the files they hold.
    std::map<fs::path, std::vector<std::string>> folders;
    for (const std::string &file : kvtest::treeFilesWithExtension(root, {".pref"}))
        for (const std::string &name : names)
            if (kvtest::lowerAscii(fs::path(file).filename().string()) == kvtest::lowerAscii(name))
                folders[fs::path(file).parent_path()].push_back(fs::path(file).filename().string());

    const common::ScreenRect screen{0, 0, 1920, 1080};
    int compared = 0;
    for (const auto &[folder, files] : folders) {
        SCOPED_TRACE(folder.string());
        kvtest::TempFolder dir("kv_setup_files");
        for (const std::string &name : files)
            fs::copy_file(root / folder / name, dir.path() / name);
        common::CollectingLog log;
        SetupFiles setup = readSetupFiles(dir.path().string(),
                                          std::string(KV_RESOURCE_DIR) + "/KALVORA_Default_V3.pref", screen, log);
        EXPECT_TRUE(log.lines().empty()) << log.lines().front();
        EXPECT_TRUE(writeSetupFiles(setup, dir.path().string(), screen).empty());
        for (const std::string &name : files) {
            SCOPED_TRACE(name);
            // The general preferences too: a file without the windows' fifth key "WPos" + nn + "M"
            // gets none added.
            const std::string original = common::readFileBytes((root / folder / name).string()).bytes;
            EXPECT_EQ(common::readFileBytes(dir.file(name)).bytes, original);
            ++compared;
        }
    }
    EXPECT_GE(compared, 3);
}
