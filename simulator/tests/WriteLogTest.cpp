// The layout's write observer, which sxsim's write log is made of.
#include "SimFixture.h"

#include <tuple>

using namespace simulator;
using namespace simulator::testing;

namespace {

using Write = std::tuple<int, int, int>;

// One message as it arrives on the line and the writes, in order, that the observer must report as
// bus, address and value.
struct WriteCase {
    const char *name;
    int kind;
    Bytes request;
    std::vector<Write> logged;
};

class WriteLogTest : public ::testing::TestWithParam<WriteCase> {};

} // namespace

TEST_P(WriteLogTest, EveryWriteTheLayoutTakesIsReportedOnce)
{
    const WriteCase &c = GetParam();
    SimFixture f(c.kind);
    std::vector<Write> seen;
    // Set before anything is sent, since the observer sees only writes that come after it.
    f.layout().setWriteObserver([&](int bus, int address, uint8_t value) { seen.emplace_back(bus, address, value); });
    f.send(c.request);
    f.wait(1000);   // what the layout does by itself (register acknowledge, feedback) is not a write
    EXPECT_EQ(seen, c.logged);
}

// Register 106 is logged once as 160, although the station later clears bit 7 by itself. An
// address without the top bit reads and logs nothing. The kinds 1 and 4 send no bus number, and
// their writes are reported on bus 0.
INSTANTIATE_TEST_SUITE_P(
    Kinds, WriteLogTest,
    ::testing::Values(
        WriteCase{"StationRegisters", 5, bytes({0, 0x80 + 106, 160, 0, 0x80 + 104, 1}), {{0, 106, 160}, {0, 104, 1}}},
        WriteCase{"StationSecondBus", 5, bytes({1, 0x80 + 5, 7}), {{1, 5, 7}}},
        WriteCase{"StationPower", 5, bytes({0, 0x80 + 127, 0x80}), {{0, 127, 128}}},
        WriteCase{"StationReadIsNoWrite", 5, bytes({0, 104, 0}), {}},
        WriteCase{"PollInterface", 1, bytes({0x80 + 20, 0x5A, 20, 20}), {{0, 20, 0x5A}}},
        WriteCase{"PollInterfacePower", 4, bytes({0xFF, 0x00}), {{0, 127, 0}}}),
    [](const ::testing::TestParamInfo<WriteCase> &info) { return std::string(info.param.name); });

// Control lines act from the layout's side, so even the one called "write" must not reach the
// observer; only messages from the line do.
TEST(WriteLog, LayoutSideChangesAreNotWrites)
{
    SimFixture f(5);
    std::vector<Write> seen;
    f.layout().setWriteObserver([&](int bus, int address, uint8_t value) { seen.emplace_back(bus, address, value); });
    EXPECT_EQ(f.sim->control("write 0 110 4"), "ok");
    EXPECT_EQ(f.sim->control("set 1 3 2 1"), "ok");
    EXPECT_EQ(f.sim->control("power on"), "ok");
    EXPECT_TRUE(seen.empty());
}
