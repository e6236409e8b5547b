#include "buswatch/FormatChain.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

namespace format_chain_test {

using namespace buswatch;

namespace {
// A station whose register values show in the image 30 ms after the write; bit 7 of 106
// is taken back 100 ms after it was set.
struct FakeHost final : FormatChainHost {
    int64_t now = 1000;
    std::array<uint8_t, 128> shown{};
    std::vector<std::pair<int, int>> writes;
    std::vector<std::pair<int64_t, std::pair<int, int>>> due;
    bool deaf = false;
    int64_t endsAt = 0;   // when the program starts to end; 0: never

    void writeBus0(int a, int v) override
    {
        writes.push_back({a, v});
        if (!deaf)
            due.push_back({now + 30, {a, v}});
        if (!deaf && a == 106 && (v & 0x80))
            due.push_back({now + 130, {a, v & 0x7F}});
    }
    uint8_t bus0Value(int a) override { return shown[size_t(a)]; }
    bool ending() override { return endsAt != 0 && now >= endsAt; }
    int64_t nowMs() override { return now; }
    void pump(int ms) override
    {
        now += ms;
        for (auto &d : due)
            if (d.first != 0 && d.first <= now) {
                shown[size_t(d.second.first)] = uint8_t(d.second.second);
                d.first = 0;
            }
    }
};
} // namespace

TEST(FormatChain, WritesTheRegistersInOrderAndWaitsForEach)
{
    FakeHost host;
    host.shown[104] = 0;
    EXPECT_TRUE(RunFormatChain(host));
    EXPECT_EQ(host.writes, (std::vector<std::pair<int, int>>{
                               {106, 32}, {105, 1}, {104, 1}, {106, 160}, {104, 0}, {105, 0}, {106, 0}}));
}

TEST(FormatChain, StationThatDoesNotFollowEndsTheChainAfterOneSecond)
{
    FakeHost host;
    host.deaf = true;
    const int64_t start = host.now;
    EXPECT_FALSE(RunFormatChain(host));
    EXPECT_EQ(host.writes.size(), 1u);
    EXPECT_GE(host.now - start, 1000);
    EXPECT_LT(host.now - start, 1100);
}

// The program's end stops the chain where it waits, with no further write: in a step's wait
// for a silent station and in the plain pause before the fourth step's condition.
TEST(FormatChain, ProgramEndStopsTheChainAtOnce)
{
    struct Case {
        bool deaf;
        int64_t endsAfterMs;
        size_t writes;
    };
    for (const Case c : {Case{true, 200, 1}, Case{false, 200, 4}}) {
        SCOPED_TRACE(c.endsAfterMs);
        FakeHost host;
        host.deaf = c.deaf;
        const int64_t start = host.now;
        host.endsAt = start + c.endsAfterMs;
        EXPECT_FALSE(RunFormatChain(host));
        EXPECT_EQ(host.writes.size(), c.writes);
        EXPECT_LT(host.now - host.endsAt, 20);
    }
}

} // namespace format_chain_test
