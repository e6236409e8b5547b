// The worker's pause waits on a port only when the port's answer can be taken: bytes that
// are not a whole answer keep the descriptor readable and must not end every pause at once.
#include "FakePort.h"

#include "platform/PtyPair.h"
#include "platform/SerialPort.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace buslink;
using namespace buslink::test;

namespace {

// A link whose COM 1 is a pseudo-terminal; the test plays the interface on its master side.
struct PtyLink {
    platform::FakeClock clock{100000};
    platform::PtyPair pty;
    BusLink link{clock, [] { return std::make_unique<platform::PosixSerialPort>(); },
                 [this](int n) { return n == 1 ? pty.slavePath() : std::string("/nonexistent"); }};

    explicit PtyLink(int row)
    {
        EXPECT_TRUE(pty.open()) << pty.errorText();
        link.LoadInterfaceTypes();
        link.busLine(2) = BusLineEntry{1, 1, 0};
        link.comPortInfo(1).row = int8_t(row);
        link.comPortInfo(1).used = 1;
    }
    void say(std::initializer_list<uint8_t> bytes)
    {
        std::vector<uint8_t> b(bytes);
        ASSERT_EQ(::write(pty.masterFd(), b.data(), b.size()), ssize_t(b.size()));
        // Waits until the terminal has handed them all over to the port's side (a second
        // descriptor of the port's side sees its input queue without taking from it).
        const int side = ::open(pty.slavePath().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(side, 0);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        int waiting = 0;
        while (::ioctl(side, FIONREAD, &waiting) == 0 && waiting < int(b.size()) &&
               std::chrono::steady_clock::now() < end)
            ::usleep(1000);
        ::close(side);
        ASSERT_GE(waiting, int(b.size()));
    }
};

} // namespace

TEST(PortWait, PartOfAnAnswerDoesNotEndTheWorkersPause)
{
    struct Case {
        const char *what;
        std::initializer_list<uint8_t> bytes;
    };
    for (const Case &c : {Case{"three bytes of a page", {1, 2, 3}}, Case{"nine bytes for a page", {1, 2, 3, 4, 5, 6, 7, 8, 9}}}) {
        SCOPED_TRACE(c.what);
        PtyLink rig(kRowStandard);
        rig.link.OpenAllSerialPorts();
        ASSERT_EQ(rig.link.portDescriptors().size(), 1u);
        EXPECT_FALSE(rig.link.waitForPortInput(0));   // nothing waits yet
        rig.say(c.bytes);
        rig.link.PollSerialPorts();                    // not a whole page: left until the time-out
        EXPECT_TRUE(rig.link.portDescriptors().empty());
        EXPECT_FALSE(rig.link.waitForPortInput(0));
        // The time-out drops them and asks again: the port is waited on once more.
        rig.clock.advance(300);
        rig.link.PollSerialPorts();
        EXPECT_EQ(rig.link.portDescriptors().size(), 1u);
    }
}

TEST(PortWait, WholeAnswerEndsThePause)
{
    PtyLink rig(kRowStandard);
    rig.link.OpenAllSerialPorts();
    rig.say({1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_TRUE(rig.link.waitForPortInput(0));
    EXPECT_EQ(rig.link.portDescriptors().size(), 1u);
}
