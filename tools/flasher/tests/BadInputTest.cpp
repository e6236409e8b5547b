/*
 * Feeds damaged HEX files and random version lists to the parsers and checks that nothing harmful
 * comes out, then checks that the preferences survive saving and loading. In the HEX test a
 * refused image is still handed to the programmer, whose port counts how often it is opened or
 * written to. The generators have fixed seeds, so a failure comes back on the next run with the
 * same input.
 */
#include "FlasherTestSupport.h"

#include "flasher/FlasherPreferences.h"
#include "flasher/Programmer.h"
#include "flasher/VersionList.h"

#include "common/AtomicFile.h"

#include <random>

using namespace flasher;
using namespace flasher::test;

namespace
{

// A port that records whether anything ever reached it.
class WatchedPort final : public platform::SerialPort
{
public:
    // The counter belongs to the test and is held by reference, because the programmer gets its
    // port from a factory and the test has no port object to ask. It must outlive the ports.
    explicit WatchedPort(int &touched)
        : m_touched(touched)
    {
    }
    // Opening succeeds, as do the writes, so a programmer that wrongly starts would not be stopped
    // by a port error and would show up in the count.
    bool open(const std::string &, const platform::SerialSettings &) override { return ++m_touched, true; }
    void close() override { }
    bool isOpen() const override { return true; }
    std::string errorText() const override { return {}; }
    int bytesWaiting() override { return 0; }
    int readAvailable(uint8_t *, int) override { return 0; }
    bool waitReadable(int) override { return false; }
    bool write(const uint8_t *, int) override { return ++m_touched, true; }
    using platform::SerialPort::write;
    bool cts(bool f) override { return f; }
    void setRts(bool) override { }
    int fileDescriptor() const override { return -1; }

private:
    int &m_touched;
};

// 64 records of 16 bytes cover the addresses 0 to 1023 without a gap, which gives the damage below
// many lines to hit.
std::string validFile()
{
    std::vector<std::pair<int, int>> records;
    for (int a = 0; a < 1024; a += 16)
        records.emplace_back(a, 16);
    return hexFile(records);
}

} // namespace

TEST(BadInput, DamagedHexFilesAreRefusedAndNeverReachThePort)
{
    std::mt19937 random(20261212);
    const std::string good = validFile();
    const std::string alphabet = ":0123456789ABCDEFabcdefxyz \r\n";
    int touched = 0;
    RecordingHost host;
    platform::FakeClock clock;
    std::atomic<bool> stop { false };
    Programmer programmer(
        clock, [&] { return std::make_unique<WatchedPort>(touched); }, [](int) { return std::string("/dev/null"); },
        host, stop);
    int refused = 0;
    for (int i = 0; i < 600; ++i) {
        std::string text = good;
        switch (i % 3) {
        case 0:
            // The remainder is below the full size, so at least one character is cut off, and the
            // text can become empty.
            text.resize(random() % good.size());
            break; // truncated
        case 1: // characters changed
            for (int k = 0; k < 1 + int(random() % 4); ++k)
                text[random() % text.size()] = alphabet[random() % alphabet.size()];
            break;
        default: // random bytes
            text.assign(random() % 400, '\0');
            for (char &c : text)
                c = char(random() % 256);
        }
        for (Device d : kAllDevices) {
            HexReadResult r = parseIntelHex(text, d);
            // Damage can leave a usable file, for instance when a character is replaced by itself.
            // Such files are passed over here, and the test's last count is therefore a lower
            // bound and not an exact number.
            if (r.ok)
                continue;
            ++refused;
            EXPECT_FALSE(r.error.empty());
            // The refusal is ignored on purpose: the programmer itself must turn down an image
            // that was not loaded.
            programmer.programDevice(d, r.image, 1, false);
        }
    }
    EXPECT_GT(refused, 1500);
    EXPECT_EQ(touched, 0) << "a refused file never opens the port";
}

TEST(BadInput, RandomVersionListsGiveOnlyPlainNames)
{
    std::mt19937 random(44);
    for (int i = 0; i < 2000; ++i) {
        std::string text(random() % 120, '\0');
        // Odd rounds use arbitrary bytes. Even rounds draw from the 19 characters of the literal
        // and its closing zero, which makes digits, separators and line ends frequent enough to
        // get past the first checks.
        for (char &c : text)
            c = char(i % 2 ? random() % 256 : "0123456789 ./\\\r\nabc"[random() % 20]);
        for (const VersionEntry &e : parseVersionList(text)) {
            if (e.valid) {
                EXPECT_TRUE(isPlainFileName(e.fileName)) << e.fileName;
            }
        }
    }
}

TEST(Preferences, RoundTripInTheOrderOfTheKeys)
{
    TempFolder dir;
    FlasherPreferences prefs;
    // There is no file yet: loading reports false, and the preferences hold their defaults.
    EXPECT_FALSE(loadFlasherPreferences(dir.file("flasher.pref"), prefs));
    EXPECT_EQ(prefs.port, 1);
    EXPECT_EQ(prefs.skipEmptyPages, 0);

    prefs.port = 7;
    // The empty path in the middle must be written as an empty "Datei1", or the third path would
    // move to the second device's place on loading.
    prefs.paths = { "/a/orbaze.hex", "", "k.hex" };
    prefs.skipEmptyPages = 1;
    prefs.serverAddress = "http://127.0.0.1:8000/fw";
    ASSERT_TRUE(saveFlasherPreferences(dir.file("flasher.pref"), prefs).ok);
    EXPECT_EQ(common::readFileBytes(dir.file("flasher.pref")).bytes,
        "[ComPort]\r\nPort = 7\r\n[HexDatei]\r\nDatei = /a/orbaze.hex\r\nDatei1 = \r\nDatei2 = k.hex\r\n"
        "[Leer]\r\nPages = 1\r\n[Server]\r\nAdresse = http://127.0.0.1:8000/fw\r\n");
    FlasherPreferences back;
    EXPECT_TRUE(loadFlasherPreferences(dir.file("flasher.pref"), back));
    EXPECT_EQ(back.port, 7);
    EXPECT_EQ(back.paths, prefs.paths);
    EXPECT_EQ(back.skipEmptyPages, 1);
    EXPECT_EQ(back.serverAddress, prefs.serverAddress);
}
