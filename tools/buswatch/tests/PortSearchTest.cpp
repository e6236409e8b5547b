/*
 * Runs the station port search against fake serial ports and a fake clock, then checks the mapping
 * from COM numbers to devices. SearchRig records in `probed` which ports received the probe, so
 * the tests can check the order and the end of the search as well as its result.
 */
#include "LinkRig.h"

#include "buswatch/StationPortSearch.h"

#include <gtest/gtest.h>

using namespace buswatch;
using namespace buswatch::test;

namespace {
// Fake ports at "/fake/comN"; each answers the probe 0x78 0x83 with `answerLength` bytes.
struct SearchRig {
    platform::FakeClock clock;
    std::map<std::string, std::shared_ptr<FakePeer>> peers;
    std::vector<int> probed;

    void port(int n, int answerLength)
    {
        auto peer = std::make_shared<FakePeer>();
        // The lambda keeps a pointer to this rig, so the rig must not be moved or copied while its
        // peers are in use.
        peer->onWrite = [this, n, answerLength](FakePeer &p, const std::vector<uint8_t> &b) {
            // The whole write is compared, so the probe counts only if both bytes arrive in one
            // write.
            if (b == std::vector<uint8_t>{0x78, 0x83}) {
                probed.push_back(n);
                p.say(std::vector<uint8_t>(size_t(answerLength), 0));
            }
        };
        peers["/fake/com" + std::to_string(n)] = peer;
    }
    int search()
    {
        return SearchStationPort([this] { return std::make_unique<FakeSerialPort>(peers); },
                                 [](int n) { return "/fake/com" + std::to_string(n); }, clock);
    }
};
} // namespace

TEST(StationPortSearch, FindsTheFirstPortAnsweringWithOneFrame)
{
    for (int size : {kSmallFrame, kLargeFrame}) {
        SearchRig rig;
        rig.port(2, 0);      // opens, says nothing
        // The length has to match exactly; a longer answer is refused like a silent port.
        rig.port(3, 419);    // a frame and a byte more
        rig.port(4, size);
        rig.port(6, size);
        EXPECT_EQ(rig.search(), 4);
        // Port 1 has no peer and is passed over; port 6 would match too but is not reached.
        EXPECT_EQ(rig.probed, (std::vector<int>{2, 3, 4}));
        EXPECT_FALSE(rig.peers["/fake/com4"]->open);   // the probe is closed again
    }
}

TEST(StationPortSearch, NothingFoundGivesZero)
{
    SearchRig rig;
    rig.port(1, 100);
    rig.port(9, 0);
    EXPECT_EQ(rig.search(), 0);
    EXPECT_EQ(rig.probed, (std::vector<int>{1, 9}));
}

TEST(StationPortSearch, DeviceMapFollowsTheGeneralPreferences)
{
    common::GeneralPreferences prefs;
    prefs.comPort(3)->device = "/tmp/sim3";
    prefs.comPort(4)->device = "ports/sim4";
    auto map = comDeviceMapOf(prefs, "/data");
    // An absolute device is kept, a relative one is joined to the data folder, and an unset port n
    // becomes ttyUSB(n-1).
    EXPECT_EQ(map(3), "/tmp/sim3");
    EXPECT_EQ(map(4), "/data/ports/sim4");
    EXPECT_EQ(map(1), "/dev/ttyUSB0");
    EXPECT_EQ(map(9), "/dev/ttyUSB8");
    EXPECT_EQ(map(0), "");
}
