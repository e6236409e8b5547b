/*
 * Runs the database file functions against real files in a temporary folder and compares the bytes
 * before and after. The fixture turns records or raw bytes into a file, the function under test
 * works on the same path, and the file is read back. Record sizes and offsets are plain numbers
 * here: 805 bytes for a current record, 605 for a version 17 one. A change of layout therefore
 * fails these tests even if encoder and decoder still agree with each other.
 */
#include "locobase/LocoDatabase.h"

#include "DemoLocos.h"
#include "common/AtomicFile.h"
#include "kvtest/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using namespace locobase;
namespace fs = std::filesystem;

namespace {

// The text "keep" gives each record content besides its name and times, so a patch that spilled
// over it would show.
LocoRecord loco(const std::string &name, uint32_t since, uint32_t total)
{
    LocoRecord r;
    r.name = name;
    r.inUse = 1;
    r.runTimeSinceMaintenance = since;
    r.totalRunTime = total;
    r.text14 = "keep";
    return r;
}

class DatabaseFolder : public ::testing::Test {
protected:
    // Only the path is put together here. No file exists until a test calls write(), which the
    // test of the missing file relies on.
    void SetUp() override
    {
        folder = kvtest::makeTempFolder("kv_locobase");
        path = (folder / kLocoDatabaseFileName).string();
    }
    void TearDown() override { kvtest::removeTempFolder(folder); }
    // A failed ASSERT leaves only this helper, so the calling test runs on after it.
    void write(const std::string &bytes) { ASSERT_TRUE(common::writeFileAtomic(path, bytes).ok); }
    std::string read() const { return common::readFileBytes(path).bytes; }

    fs::path folder;
    std::string path;
};

} // namespace

TEST(DatabaseSize, RecordLayoutsBySize)
{
    struct Case {
        uint64_t size;
        DatabaseKind kind;
        int64_t count;
    };
    // A few bytes beyond whole records are tolerated: 4025 is 5 x 805, and 4029 still counts as 5
    // while 4030 is unknown. For 605-byte records, 3028 (3025 + 3) passes and 3029 does not. An
    // empty file is a current database without records.
    const Case cases[] = {
        {0, DatabaseKind::Current, 0},      {805, DatabaseKind::Current, 1},   {4025, DatabaseKind::Current, 5},
        {4027, DatabaseKind::Current, 5},   {4029, DatabaseKind::Current, 5},  {4030, DatabaseKind::Unknown, 0},
        {3025, DatabaseKind::Version17, 5}, {3028, DatabaseKind::Version17, 5}, {3029, DatabaseKind::Unknown, 0},
        {1000, DatabaseKind::Unknown, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        const DatabaseSize s = classifyDatabaseSize(c.size);
        EXPECT_EQ(s.kind, c.kind);
        EXPECT_EQ(s.count, c.count);
    }
}

TEST_F(DatabaseFolder, Version17ConversionKeepsA604BytePrefixAndABackup)
{
    std::string old;
    for (int k = 0; k < 5; ++k) {
        std::string rec(605, char(0));
        // The values run from 1 to 251, so no source byte is zero and copied bytes can be told
        // from zero filling. The k * 7 shifts the pattern per record: byte 0 is 1 in the first
        // record and 8 in the second.
        for (int i = 0; i < 605; ++i)
            rec[size_t(i)] = char((k * 7 + i) % 251 + 1);
        old += rec;
    }
    write(old);
    const ConversionResult r = convertVersion17Database(path);
    ASSERT_EQ(r.status, ConversionStatus::Converted) << r.error;
    EXPECT_EQ(r.count, 5);
    const std::string now = read();
    ASSERT_EQ(now.size(), 5u * 805u);
    for (size_t k = 0; k < 5; ++k) {
        // The last byte of an old record, at offset 604, is dropped. In the first record it is
        // 103, so copying all 605 bytes would break the check for 201 zeros that follows.
        EXPECT_EQ(now.substr(k * 805, 604), old.substr(k * 605, 604));
        EXPECT_EQ(now.substr(k * 805 + 604, 201), std::string(201, '\0'));
    }
    EXPECT_EQ(common::readFileBytes((folder / kVersion17BackupName).string()).bytes, old);
}

TEST_F(DatabaseFolder, ConversionWithoutABackupLeavesTheFileAlone)
{
    // 3025 is 5 x 605, so the size passes as version 17 and the conversion gets as far as the
    // backup.
    const std::string old(3025, 'x');
    write(old);
    // The backup's place is taken by a folder: the copy cannot be made.
    fs::create_directories(folder / kVersion17BackupName);
    const ConversionResult r = convertVersion17Database(path);
    EXPECT_EQ(r.status, ConversionStatus::BackupFailed);
    EXPECT_EQ(read(), old);
}

TEST_F(DatabaseFolder, RunTimesArePatchedInPlaceAndNothingElse)
{
    const std::vector<LocoRecord> records = {loco("A", 10, 20), loco("B", 30, 40), loco("C", 0, 0)};
    write(encodeDatabase(records));
    const std::string before = read();
    const PatchResult r = patchRunTimes(path, before.size(), {{0, "A", 105, 115}, {2, "C", 20000000, 20000000}});
    ASSERT_TRUE(r.opened);
    EXPECT_EQ(r.outcomes, (std::vector<PatchOutcome>{PatchOutcome::Written, PatchOutcome::Written}));
    const std::string after = read();
    ASSERT_EQ(after.size(), before.size());
    std::vector<size_t> changed;
    for (size_t i = 0; i < after.size(); ++i)
        if (after[i] != before[i])
            changed.push_back(i);
    for (size_t i : changed) {
        const size_t off = i % 805;
        // The offsets within a record are 28 to 31 and 600 to 603. Record C starts at 1610, so its
        // total lies at 2210 to 2213. A byte that happens to keep its value is not in the list,
        // hence a check of places and not of a count.
        EXPECT_TRUE((off >= 28 && off < 32) || (off >= 600 && off < 604)) << i;
    }
    const auto back = decodeDatabase(after);
    EXPECT_EQ(back[0].runTimeSinceMaintenance, 105u);
    EXPECT_EQ(back[0].totalRunTime, 115u);
    EXPECT_EQ(back[1], decodeDatabase(before)[1]);
    // The time since maintenance is cut to its maximum, while the total keeps the full 20000000.
    EXPECT_EQ(back[2].runTimeSinceMaintenance, kMaxRunTimeSinceMaintenance);
    EXPECT_EQ(back[2].totalRunTime, 20000000u);
}

TEST_F(DatabaseFolder, ARewrittenFileIsNotPatchedWhereItChanged)
{
    // Re-sorted by the loco database program: the same size, other names at the rows.
    write(encodeDatabase({loco("B", 30, 40), loco("A", 10, 20)}));
    const std::string before = read();
    PatchResult r = patchRunTimes(path, before.size(), {{0, "A", 99, 99}, {1, "A", 99, 99}});
    EXPECT_EQ(r.outcomes, (std::vector<PatchOutcome>{PatchOutcome::NameChanged, PatchOutcome::Written}));
    EXPECT_EQ(decodeDatabase(read())[0], decodeDatabase(before)[0]);
    // A file of another size is left alone.
    const std::string now = read();
    // Row 0 does hold B, so the name alone would let this entry through; the expected size, one
    // record too large, stops it.
    r = patchRunTimes(path, now.size() + 805, {{0, "B", 1, 1}});
    EXPECT_EQ(r.outcomes, (std::vector<PatchOutcome>{PatchOutcome::FileChanged}));
    EXPECT_EQ(read(), now);
}

TEST_F(DatabaseFolder, AMissingFileIsNotOpened)
{
    const PatchResult r = patchRunTimes(path, 805, {{0, "A", 1, 1}});
    EXPECT_FALSE(r.opened);
    EXPECT_FALSE(fs::exists(path));
}

TEST(DemoDatabase, ShippedFileIsWhatTheEncoderWrites)
{
    const common::ReadResult shipped = common::readFileBytes(std::string(KV_DEMO_DIR) + "/" + kLocoDatabaseFileName);
    ASSERT_TRUE(shipped.ok) << shipped.error;
    EXPECT_EQ(shipped.bytes, encodeDatabase(demoLocos()));
    EXPECT_EQ(decodeDatabase(shipped.bytes), demoLocos());
}
