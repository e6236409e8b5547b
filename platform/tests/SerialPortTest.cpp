/*
 * Exercises PosixSerialPort without hardware by opening the slave side of a pseudo-terminal as its
 * device. The test holds the master side: what the port writes is read there, and what is written
 * there must arrive at the port. Further tests cover refused opens, two stop bits and the Com
 * number mapping. Both receiving loops poll against one time limit, so missing bytes show up as a
 * failed comparison.
 */
#include "platform/PtyPair.h"
#include "platform/SerialPort.h"

#include <gtest/gtest.h>

#include <chrono>
#include <unistd.h>

using namespace platform;

namespace {
// A generous limit for bytes to pass through the terminal on a loaded machine.
bool beforeDeadline(std::chrono::steady_clock::time_point start)
{
    return std::chrono::steady_clock::now() - start < std::chrono::seconds(30);
}

std::vector<uint8_t> readFromMaster(int fd, size_t want)
{
    std::vector<uint8_t> got;
    for (const auto start = std::chrono::steady_clock::now(); got.size() < want && beforeDeadline(start);) {
        uint8_t buf[256];
        // An error and an empty read are treated alike: wait a millisecond and try again. After
        // the deadline the short result goes back and the caller's comparison fails.
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0)
            got.insert(got.end(), buf, buf + n);
        else
            usleep(1000);
    }
    return got;
}
} // namespace

class SerialOverPty : public ::testing::TestWithParam<int> {};

TEST_P(SerialOverPty, BytesPassBothWays)
{
    PtyPair pty;
    ASSERT_TRUE(pty.open()) << pty.errorText();
    PosixSerialPort port;
    SerialSettings settings;
    settings.baud = GetParam();
    ASSERT_TRUE(port.open(pty.slavePath(), settings)) << port.errorText();

    // Every byte value, including the ones a cooked terminal would eat (CR, ^C, ^S, 0xFF).
    std::vector<uint8_t> out;
    for (int b = 0; b < 256; ++b)
        out.push_back(uint8_t(b));
    ASSERT_TRUE(port.write(out));
    EXPECT_EQ(readFromMaster(pty.masterFd(), out.size()), out);

    const uint8_t answer[] = {0x00, 0x11, 0x13, 0x0D, 0x80, 0xFF};
    ASSERT_EQ(::write(pty.masterFd(), answer, sizeof answer), ssize_t(sizeof answer));
    // Tells only that the first bytes are there; the loop below collects the rest, which may take
    // several reads.
    ASSERT_TRUE(port.waitReadable(30000));
    std::vector<uint8_t> in;
    for (const auto start = std::chrono::steady_clock::now(); in.size() < sizeof answer && beforeDeadline(start);) {
        uint8_t buf[64];
        int n = port.readAvailable(buf, sizeof buf);
        // Must come before the insert: with a negative count, buf + n would point before the
        // buffer.
        ASSERT_GE(n, 0);
        in.insert(in.end(), buf, buf + n);
        if (n == 0)
            usleep(1000);
    }
    EXPECT_EQ(in, std::vector<uint8_t>(answer, answer + sizeof answer));
    EXPECT_EQ(port.bytesWaiting(), 0);
    // Nothing waiting: a read returns at once with 0.
    uint8_t buf[4];
    EXPECT_EQ(port.readAvailable(buf, 4), 0);
    // A pseudo-terminal has no modem lines: CTS answers the fallback.
    EXPECT_TRUE(port.cts(true));
    // The other end sees the rate the port was set to.
    EXPECT_EQ(terminalBaud(pty.masterFd()), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Bauds, SerialOverPty, ::testing::Values(9600, 19200, 38400, 57600, 115200, 230400));

TEST(SerialPort, MissingDeviceGivesClearError)
{
    PosixSerialPort port;
    EXPECT_FALSE(port.open("/dev/ttyUSB_kv_missing", {}));
    EXPECT_FALSE(port.isOpen());
    EXPECT_NE(port.errorText().find("/dev/ttyUSB_kv_missing"), std::string::npos);
    uint8_t b = 0;
    // On a port that did not open, readAvailable answers -1, which keeps 0 for "open, but nothing
    // waiting".
    EXPECT_FALSE(port.write(&b, 1));
    EXPECT_EQ(port.readAvailable(&b, 1), -1);
    EXPECT_FALSE(port.waitReadable(0));
}

TEST(SerialPort, RefusesNonTerminalAndOddBaud)
{
    EXPECT_EQ(terminalBaud(-1), 0);
    PosixSerialPort port;
    // This path exists and can be opened, so the refusal has to come from its not being a
    // terminal.
    EXPECT_FALSE(port.open("/dev/null", {}));
    EXPECT_FALSE(port.errorText().empty());
    PtyPair pty;
    ASSERT_TRUE(pty.open());
    SerialSettings s;
    // The pseudo-terminal is valid here, which leaves the rate as the reason to refuse.
    s.baud = 12345;
    EXPECT_FALSE(port.open(pty.slavePath(), s));
    EXPECT_NE(port.errorText().find("12345"), std::string::npos);
}

TEST(SerialPort, TwoStopBitsAccepted)
{
    PtyPair pty;
    ASSERT_TRUE(pty.open());
    PosixSerialPort port;
    SerialSettings s;
    s.stopBits = 2;
    EXPECT_TRUE(port.open(pty.slavePath(), s)) << port.errorText();
}

TEST(SerialPort, DeviceMapDefaults)
{
    // Com numbers count from 1, device numbers from 0.
    EXPECT_EQ(defaultComDevice(1), "/dev/ttyUSB0");
    EXPECT_EQ(defaultComDevice(8), "/dev/ttyUSB7");
    EXPECT_EQ(comPortName(3), "Com 3");
}
