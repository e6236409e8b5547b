// The menu's station link on fake ports and a fake clock: the register handshake as the link
// thread runs it.
#include "FakeStation.h"
#include "HubMenuTestSupport.h"
#include "hubmenu/HubMenuCore.h"

#include <gtest/gtest.h>

#include <mutex>

using namespace hubmenu;
using namespace hubmenu::test;
using namespace buslink::test;

namespace {

// Notes when the link asks for the format to be shown anew, by the link's clock.
struct RecordingSink final : MenuLinkSink {
    platform::FakeClock &clock;
    std::mutex mutex;
    std::vector<int64_t> formatPosts;
    explicit RecordingSink(platform::FakeClock &c) : clock(c) {}
    void linkStateChanged() override {}
    void systemFormatPosted() override
    {
        std::lock_guard<std::mutex> lock(mutex);
        formatPosts.push_back(clock.nowMs());
    }
    std::vector<int64_t> posts()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return formatPosts;
    }
};

// Bus lines 0 and 1 on COM 1 with the given interface row; the port is the fake "/fake/com1".
struct MenuLinkFixture {
    TempFolder dir;
    platform::FakeClock clock{100000};
    std::map<std::string, std::shared_ptr<FakePeer>> peers{{"/fake/com1", std::make_shared<FakePeer>()}};
    HubMenuCore core{clock, dir.path.string(), [this] { return std::make_unique<FakeSerialPort>(peers); },
                     common::ScreenRect{0, 0, 1400, 1000}};
    RecordingSink sink{clock};

    explicit MenuLinkFixture(int interfaceRow)
    {
        std::ofstream(dir.file("QX_PREF_Alle_V3.pref"), std::ios::binary)
            << "[Bus2Com]\r\nBus0Com = 1\r\nBus0Akt = 1\r\nBus0SX1 = 0\r\nBus1Com = 1\r\nBus1Akt = 1\r\nBus1SX1 = 1\r\n"
            << "[ComPorts]\r\nComPort01used = 1\r\nComPort01Typ = " << interfaceRow
            << "\r\nComPort01Baud = 0\r\nComPort01Device = /fake/com1\r\n";
    }
    FakePeer &peer() { return *peers["/fake/com1"]; }
    void start()
    {
        core.loadPreferences();
        core.probeStation();
        core.setSink(&sink);
        core.startLink();
    }
    // Lets the link thread run on until its clock has moved on by ms.
    bool runFor(int64_t ms)
    {
        const int64_t until = clock.nowMs() + ms;
        return waitFor([&] { return clock.nowMs() >= until; });
    }
};

} // namespace

TEST(MenuLink, AStationThatDoesNotConfirmGetsTheResetsAndOneFormatRefreshAfterOneSecond)
{
    MenuLinkFixture f(6);
    FakeStation station;
    station.clock = &f.clock;   // each frame takes 20 ms
    station.ignoresRegisters = true;
    station.attach(f.peer());
    f.start();
    ASSERT_TRUE(f.core.stationOnLink());
    ASSERT_TRUE(f.runFor(100));

    const int64_t asked = f.clock.nowMs();
    f.core.requestHandshake();
    ASSERT_TRUE(waitFor([&] { return !f.sink.posts().empty(); }));
    ASSERT_TRUE(f.runFor(500));   // the resets go out with the following frames
    f.core.stopLink();

    const auto posts = f.sink.posts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_GE(posts[0] - asked, 1000);
    EXPECT_LT(posts[0] - asked, 1150);
    EXPECT_EQ(station.writesTo(0, 104, 106),
              (std::vector<std::pair<int, int>>{{106, 32}, {104, 1}, {105, 1}, {104, 0}, {105, 0}, {106, 0}}));
}

TEST(MenuLink, APcInterfaceOnLineZeroGetsNoHandshake)
{
    MenuLinkFixture f(5);   // interface kind 1: its writes to 104..106 would reach modules
    f.start();
    ASSERT_FALSE(f.core.stationOnLink());
    f.core.requestHandshake();
    ASSERT_TRUE(f.runFor(1500));
    f.core.stopLink();

    // A write of the two-byte protocol is the address + 128 followed by the value.
    const auto &sent = f.peer().received;
    for (uint8_t a : {0x80 + 104, 0x80 + 105, 0x80 + 106})
        EXPECT_EQ(std::count(sent.begin(), sent.end(), a), 0) << "write to " << (a - 0x80);
    EXPECT_TRUE(f.sink.posts().empty());
}
