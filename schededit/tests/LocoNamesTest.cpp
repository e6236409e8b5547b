/*
 * Checks how loco names are read from a database file of fixed-size records, and what the user is
 * told or asked on the way. Each test writes a file into a temporary directory, loads it through
 * load and then looks at the names, the recorded prompts and, after a conversion, the files left
 * on disk.
 */
#include "schededit/LocoNames.h"

#include "locobase/LocoRecord.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace schededit::test {

namespace {

// Answers questions with a preset value and records the texts, so a test can also prove that
// nothing was asked.
struct Prompts final : automation::LocoDatabasePrompts {
    bool answer = true;
    std::vector<std::string> questions, messages;
    bool askYesNo(const std::string &, const std::string &text) override
    {
        questions.push_back(text);
        return answer;
    }
    void showMessage(const std::string &, const std::string &text) override { messages.push_back(text); }
};

// Encodes a record and keeps its first size bytes, so size must not exceed the encoded length.
std::string record(const std::string &name, uint8_t inUse, int size = locobase::kRecordSize)
{
    locobase::LocoRecord r;
    r.name = name;
    r.inUse = inUse;
    const locobase::RecordBytes bytes = locobase::encodeLocoRecord(r);
    return std::string(reinterpret_cast<const char *>(bytes.data()), size_t(size));
}

std::vector<std::string> load(const std::string &path, Prompts &prompts)
{
    return LoadLocoNames(path, "keine Datenbank", "falsche Größe: ", prompts, common::NullLog::instance());
}

} // namespace

TEST(LocoNames, InUseRecordsTrimmedInFileOrder)
{
    TempDir dir;
    const std::string path = dir.file("RorOD_V3.dat");
    // Only an inUse of 1 counts: both 0 and 2 are left out.
    writeBytes(path, record("V200  ", 1) + record("Alt", 0) + record("Weg", 2) + record("BR01", 1));
    Prompts prompts;
    EXPECT_EQ(load(path, prompts), (std::vector<std::string> {"V200", "BR01"}));
    EXPECT_TRUE(prompts.questions.empty());
    EXPECT_TRUE(prompts.messages.empty());

    // An empty file is a valid database with no records, unlike a missing one, so no message may
    // appear.
    writeBytes(path, "");
    EXPECT_TRUE(load(path, prompts).empty());
    EXPECT_TRUE(prompts.questions.empty());
    EXPECT_TRUE(prompts.messages.empty());
}

TEST(LocoNames, MissingAndMisSizedFilesAreReportedWithAnEmptyList)
{
    TempDir dir;
    Prompts prompts;
    EXPECT_TRUE(load(dir.file("RorOD_V3.dat"), prompts).empty());
    EXPECT_EQ(prompts.messages, std::vector<std::string> {"keine Datenbank"});
    // This relies on 1000 bytes fitting neither the current nor the older record size.
    writeBytes(dir.file("RorOD_V3.dat"), std::string(1000, 'x'));
    EXPECT_TRUE(load(dir.file("RorOD_V3.dat"), prompts).empty());
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(prompts.messages[1], "falsche Größe: " + dir.file("RorOD_V3.dat"));
}

TEST(LocoNames, AnOlderDatabaseIsConvertedWhenTheUserAgrees)
{
    TempDir dir;
    const std::string path = dir.file("RorOD_V3.dat");
    // Each record is cut one byte short and filled up with a zero byte, which gives exactly
    // kOldRecordSize bytes.
    const std::string old = record("E10", 1, locobase::kOldRecordSize - 1) + std::string(1, '\0') +
                            record("E40", 1, locobase::kOldRecordSize - 1) + std::string(1, '\0') +
                            record("E50", 1, locobase::kOldRecordSize - 1) + std::string(1, '\0');
    writeBytes(path, old);
    // A refusal must leave the file byte for byte as it was, and the next load can then ask again.
    Prompts refusing;
    refusing.answer = false;
    EXPECT_TRUE(load(path, refusing).empty());
    EXPECT_EQ(readBytes(path), old);

    Prompts prompts;
    EXPECT_EQ(load(path, prompts), (std::vector<std::string> {"E10", "E40", "E50"}));
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_NE(prompts.questions[0].find("Sollen die 3 Loks"), std::string::npos);
    EXPECT_EQ(readBytes(path).size(), 3u * locobase::kRecordSize);
    // The conversion rewrites the file in place, so the old bytes must survive in a copy beside
    // it.
    EXPECT_EQ(readBytes(dir.file("RorOD_V3_SAVE_317.DAT")), old);
}

} // namespace schededit::test
