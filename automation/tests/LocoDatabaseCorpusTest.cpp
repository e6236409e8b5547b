// Truncated and random loco databases load without a crash (the sanitizers watch).
#include "LocoListFixture.h"
#include "automation/LocoListServices.h"

#include <random>

using namespace automation;
using namespace automation::test;

TEST_F(LocoFolder, TruncatedAndRandomFilesLoad)
{
    std::string good;
    for (int k = 0; k < 4; ++k) {
        const locobase::RecordBytes r = locobase::encodeLocoRecord(record("L" + std::to_string(k), 10 + k));
        good.append(reinterpret_cast<const char *>(r.data()), r.size());
    }
    // The fixed seed gives the same files in each run, so a failure can be repeated.
    std::mt19937 random(15);
    std::vector<std::string> corpus;
    // With 805 bytes to a record, 805 ends exactly after the first, while 1210 and 1814 end inside
    // the second and third.
    for (size_t cut : {size_t(1), size_t(4), size_t(604), size_t(805), size_t(1210), size_t(1814), good.size() - 3})
        corpus.push_back(good.substr(0, cut));
    for (int n = 0; n < 40; ++n) {
        std::string bytes = good;
        // Even rounds also change the length, by cutting or by adding up to 899 zero bytes.
        if (n % 2 == 0)
            bytes.resize(size_t(random() % (good.size() + 900)));
        for (char &c : bytes)
            if (random() % 7 == 0)
                c = char(random());
        corpus.push_back(bytes);
    }
    prompts.answer = false;
    for (const std::string &bytes : corpus) {
        writeBytes(bytes);
        LocoList list(testText, log);
        list.LoadLocoDatabase(path, "start", prompts);
        // A partial record adds no loco: 1210 / 805 allows one.
        EXPECT_LE(list.locoCount(), int(bytes.size() / 805));
        // Whatever the bytes were, the addresses must be in range and the speed search must cope
        // with the table.
        for (const LocoEntry &e : list.entries()) {
            EXPECT_GE(e.sxAddress, 0);
            EXPECT_LE(e.sxAddress, 111);
            EXPECT_GE(e.decoderAddress, 0);
            EXPECT_LE(e.decoderAddress, 9999);
            list.SpeedToStep(60.0, e.speedTable);
        }
        UpdateLocoRunTimes(list, 1000, log);
    }
}
