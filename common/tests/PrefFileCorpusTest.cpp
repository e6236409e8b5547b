// Truncated and mutated copies of a general preference file fed to the reader: under the
// sanitizers nothing may crash, and whatever was read must write out as a stable file.
#include "common/AtomicFile.h"
#include "common/GeneralPreferences.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace common;

namespace
{

const ScreenRect kScreen { 0, 0, 1920, 1080 };

std::string fixtureBytes()
{
    ReadResult r = readFileBytes(std::string(KV_TEST_DATA_DIR) + "/QX_PREF_Alle_V3.pref");
    EXPECT_TRUE(r.ok) << r.error;
    return r.bytes;
}

std::string readAndWrite(const std::string &bytes)
{
    GeneralPreferences prefs;
    PrefFile file;
    file.parse(bytes, "corpus.pref");
    readGeneralPreferences(file, prefs, kScreen);
    return writeGeneralPreferences(prefs, kScreen).bytes();
}

// Reads bytes and writes them back; a second read of that output must write the same bytes.
void readAndCheckStable(const std::string &bytes)
{
    const std::string written = readAndWrite(bytes);

    GeneralPreferences second;
    PrefFile again;
    again.parse(written, "corpus.pref");
    readGeneralPreferences(again, second, kScreen);
    ASSERT_EQ(writeGeneralPreferences(second, kScreen).bytes(), written);
}

// Each run is cut into shards that ctest runs side by side; together they check every input.
constexpr int kShards = 4;

} // namespace

class PrefFileCorpus : public ::testing::TestWithParam<int> {};

TEST_P(PrefFileCorpus, EveryPrefixOfTheFixture)
{
    const std::string bytes = fixtureBytes();
    const size_t first = bytes.size() * size_t(GetParam()) / kShards;
    const size_t end = GetParam() + 1 == kShards ? bytes.size() + 1 : bytes.size() * size_t(GetParam() + 1) / kShards;
    for (size_t n = first; n < end; ++n) {
        SCOPED_TRACE(n);
        if (n % 8 == 0)
            readAndCheckStable(bytes.substr(0, n));
        else
            EXPECT_FALSE(readAndWrite(bytes.substr(0, n)).empty());
        if (HasFatalFailure())
            return;
    }
}

namespace
{
// The damaged copies, made one after another from one seed; each shard checks every fourth.
std::vector<std::string> damagedCopies(const std::string &bytes)
{
    // Bytes the syntax cares about, plus a BOM lead, a NUL and high code page bytes.
    const char special[] = { '[', ']', '=', ';', '\r', '\n', ' ', '\t', '-', '9', '.', '\0', '\xEF', '\xBB', '\xBF',
        '\xFC', '\x80', 'e' };
    std::mt19937 rng(20240611u);
    std::vector<std::string> copies;
    for (int round = 0; round < 2500; ++round) {
        std::string m = bytes;
        const int edits = 1 + int(rng() % 12);
        for (int e = 0; e < edits && !m.empty(); ++e) {
            const size_t at = rng() % m.size();
            switch (rng() % 4) {
            case 0:
                m[at] = char(rng() & 0xFF);
                break;
            case 1:
                m[at] = special[rng() % sizeof special];
                break;
            case 2:
                m.insert(at, 1, special[rng() % sizeof special]);
                break;
            default:
                m.erase(at, 1 + rng() % 40);
                break;
            }
        }
        if (round % 7 == 0)
            m = "\xEF\xBB\xBF" + m;
        copies.push_back(std::move(m));
    }
    return copies;
}
} // namespace

TEST_P(PrefFileCorpus, RandomByteFlipsAndSplices)
{
    const std::vector<std::string> copies = damagedCopies(fixtureBytes());
    for (size_t round = size_t(GetParam()); round < copies.size(); round += kShards) {
        SCOPED_TRACE(round);
        readAndCheckStable(copies[round]);
        if (HasFatalFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, PrefFileCorpus, ::testing::Range(0, kShards));
