/*
 * Runs Programmer from end to end and checks what the operator would see and what goes over the
 * line. Three rigs give it a station: a script written by the test, the simulator in-process on a
 * fake clock, and the simulator behind a pseudo-terminal on the real clock. Each rig passes
 * Programmer a port factory and a function from COM number to device path, in which number 3 alone
 * leads to the station. RecordingHost stands in for the window, collects messages, questions,
 * locks and progress, and gives the operator's answers.
 */
#include "FlasherTestSupport.h"

#include "flasher/Programmer.h"

#include <deque>

using namespace flasher;
using namespace flasher::test;

namespace
{

// A station played by the test: every write is recorded and answered by a script.
struct ScriptedLine {
    // One entry for each call of write, so a test can also check how the bytes were split into
    // writes.
    std::vector<std::vector<uint8_t>> writes;
    // Bytes the host has not read yet, oldest first.
    std::deque<uint8_t> toHost;
    // Runs inside write, so its answer is already waiting when write returns. An empty function is
    // a station that stays silent.
    std::function<void(ScriptedLine &, const std::vector<uint8_t> &)> answer;
    // Stays true after the port is closed again, so a test can tell that it was open at some time.
    bool opened = false;
};

// The factory makes a new port on each call, so what must outlast a port is kept in the
// ScriptedLine it refers to. The line has to live longer than the port.
class ScriptedPort final : public platform::SerialPort
{
public:
    explicit ScriptedPort(ScriptedLine &line)
        : m_line(line)
    {
    }
    bool open(const std::string &path, const platform::SerialSettings &) override
    {
        // Another path fails to open, as a COM number without a device would; this is how the
        // tests reach the message for a port that cannot be opened.
        m_open = path == "/dev/station";
        m_line.opened = m_line.opened || m_open;
        return m_open;
    }
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    std::string errorText() const override { return "scripted"; }
    int bytesWaiting() override { return int(m_line.toHost.size()); }
    int readAvailable(uint8_t *buffer, int maxBytes) override
    {
        // Takes what is there, up to maxBytes, and returns 0 on an empty line instead of waiting.
        int n = 0;
        while (n < maxBytes && !m_line.toHost.empty()) {
            buffer[n++] = m_line.toHost.front();
            m_line.toHost.pop_front();
        }
        return n;
    }
    // The timeout is ignored: the script has answered during write, so an answer not there by now
    // will not come from waiting here.
    bool waitReadable(int) override { return !m_line.toHost.empty(); }
    bool write(const uint8_t *data, int count) override
    {
        std::vector<uint8_t> bytes(data, data + count);
        // The write is recorded before the script runs, so a script that looks at writes finds the
        // current one as the last entry.
        m_line.writes.push_back(bytes);
        if (m_line.answer)
            m_line.answer(m_line, bytes);
        return true;
    }
    using platform::SerialPort::write;
    // There is no handshake line to read, so the caller's own assumption is handed back.
    bool cts(bool fallback) override { return fallback; }
    void setRts(bool) override { }
    int fileDescriptor() const override { return -1; }

private:
    ScriptedLine &m_line;
    bool m_open = false;
};

// Members are built in the order they stand here and Programmer is given references to the others,
// so it has to remain the last one.
struct ScriptedRig {
    platform::FakeClock clock;
    ScriptedLine line;
    RecordingHost host;
    std::atomic<bool> stop { false };
    Programmer programmer { clock, [this] { return std::make_unique<ScriptedPort>(line); },
        [](int n) { return n == 3 ? std::string("/dev/station") : "/dev/none" + std::to_string(n); }, host, stop };
};

// The simulator's station in-process on the fake clock: what it answers waits on the line
// at once, what it sends unasked arrives when its time has come on the fake clock.
class SimPort final : public platform::SerialPort
{
public:
    explicit SimPort(simulator::Simulator &sim)
        : m_sim(sim)
    {
    }
    bool open(const std::string &path, const platform::SerialSettings &) override
    {
        // Stores the result of the comparison and returns it; a wrong path therefore also marks
        // the port as closed.
        return m_open = path == "/dev/station";
    }
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    std::string errorText() const override { return "simulated"; }
    int bytesWaiting() override
    {
        // Time-driven output is fetched here. The simulator is asked what has fallen due on its
        // clock, and that is put behind the bytes already waiting.
        std::vector<uint8_t> more = m_sim.tick();
        m_waiting.insert(m_waiting.end(), more.begin(), more.end());
        return int(m_waiting.size());
    }
    int readAvailable(uint8_t *buffer, int maxBytes) override
    {
        // Does not ask the simulator itself: it hands out what an earlier bytesWaiting,
        // waitReadable or write has collected.
        int n = 0;
        while (n < maxBytes && !m_waiting.empty()) {
            buffer[n++] = m_waiting.front();
            m_waiting.pop_front();
        }
        return n;
    }
    // Goes through bytesWaiting so that output which has just fallen due counts as readable. The
    // timeout is not waited for.
    bool waitReadable(int) override { return bytesWaiting() > 0; }
    bool write(const uint8_t *data, int count) override
    {
        // The simulator answers within the call, and its answer queues up behind bytes that were
        // sent unasked before.
        std::vector<uint8_t> answer = m_sim.feed(data, size_t(count));
        m_waiting.insert(m_waiting.end(), answer.begin(), answer.end());
        return true;
    }
    using platform::SerialPort::write;
    bool cts(bool fallback) override { return fallback; }
    void setRts(bool) override { }
    int fileDescriptor() const override { return -1; }

private:
    simulator::Simulator &m_sim;
    std::deque<uint8_t> m_waiting;
    bool m_open = false;
};

// Simulator and Programmer share one clock, so time that passes for one passes for the other. The
// clock has to be declared before both, as they are built with a reference to it.
struct SimRig {
    platform::FakeClock clock;
    simulator::Simulator sim { simulator::Options {}, clock };
    RecordingHost host;
    std::atomic<bool> stop { false };
    Programmer programmer { clock, [this] { return std::make_unique<SimPort>(sim); },
        [](int n) { return n == 3 ? std::string("/dev/station") : "/dev/none" + std::to_string(n); }, host, stop };
};

// The real simulator on a pseudo-terminal mapped as COM 3, on the real clock.
struct PtyRig {
    explicit PtyRig(simulator::Options options = {})
        : sim(options)
    {
    }
    // Supplies the device path for COM 3; the other numbers lead to paths that do not exist, so
    // opening them fails as for a missing port.
    SimOnPty sim;
    RecordingHost host;
    std::atomic<bool> stop { false };
    Programmer programmer { platform::SystemClock::instance(),
        [] { return std::make_unique<platform::PosixSerialPort>(); },
        [this](int n) { return n == 3 ? sim.device() : "/nonexistent/com" + std::to_string(n); }, host, stop };
};

// Options for a station that starts in its boot loader, which the programming and version tests
// need; without them it runs its normal firmware.
simulator::Options bootLoaderOptions()
{
    simulator::Options o;
    o.bootLoader = true;
    return o;
}

// A file that does not parse marks the test as failed but does not end it: the image is returned
// as it is.
DeviceImage image(const std::string &hex, Device device)
{
    HexReadResult r = parseIntelHex(hex, device);
    EXPECT_TRUE(r.ok) << r.error.text;
    return r.image;
}

// The good answers up to the first page: 0x00 to the status read with 109, 0x00 to the command
// that starts the relay, and stateAfterStart to the read with 110. Pages and the closing command
// 0x7D 0 0 0 get nothing from here, so a test adds the page answers itself.
std::vector<uint8_t> relayAnswers(const std::vector<uint8_t> &w, int stateAfterStart = 0xE0)
{
    if (w == std::vector<uint8_t> { 0x00, 109, 0x00 })
        return { 0x00 };
    // The second byte is non-zero when the relay is started and zero when it is ended; the end
    // gets no answer.
    if (w.size() == 4 && w[0] == 0x7D && w[1] != 0)
        return { 0x00 };
    if (w == std::vector<uint8_t> { 0x00, 110, 0x00 })
        return { uint8_t(stateAfterStart) };
    return {};
}

} // namespace

TEST(StationProgramming, SimulatorMemoryEqualsTheImage)
{
    PtyRig rig(bootLoaderOptions());
    std::vector<std::pair<int, int>> records;
    // 64 records of 16 bytes fill 0x0000 to 0x03FF, which is 8 pages of 128 bytes. The 5 bytes at
    // 0x0400 begin a ninth, hence the 9 pages expected below.
    for (int a = 0; a < 0x0400; a += 16)
        records.emplace_back(a, 16);
    records.emplace_back(0x0400, 5); // the highest page is only partly filled
    DeviceImage img = image(hexFile(records), Device::Station);
    rig.host.details = true;
    rig.programmer.programDevice(Device::Station, img, 3, false);
    ASSERT_EQ(rig.host.messages.size(), 1u) << rig.host.lastText();
    EXPECT_EQ(rig.host.messages[0].title, "Fertig");
    rig.sim.with([&](simulator::Simulator &s) {
        const auto &mem = s.station()->bootLoader().memory();
        EXPECT_EQ(s.station()->bootLoader().pagesWritten(), 9);
        // Compares up to 0x0480, the end of the ninth page, so the filler behind the 5 bytes is
        // checked too. The byte after it must still be 0xFF, as no tenth page was written.
        EXPECT_TRUE(std::equal(img.bytes.begin(), img.bytes.begin() + 0x0480, mem.begin()));
        EXPECT_EQ(mem[0x0480], 0xFF);
    });
    // 38 characters are the address with colon and blank (6) and 16 bytes as two hex digits each
    // (32).
    EXPECT_EQ(rig.host.detailText.substr(0, 38), "0000: 0102030405060708090A0B0C0D0E0F10");
    EXPECT_NE(rig.host.detailText.find("\n--------------------------------------\n"), std::string::npos);
    EXPECT_EQ(rig.host.progress.back(), std::make_pair(Device::Station, progressMaximum(Device::Station, img)))
        << "a finished run leaves the bar full";
}

TEST(StationProgramming, SkipEmptySendsOnlyPagesWithData)
{
    PtyRig rig(bootLoaderOptions());
    std::vector<std::pair<int, int>> records;
    // 256 bytes make pages 0 and 1, and the 128 bytes from 4096 make page 32. With empty pages
    // skipped that is 3 pages written; pages 2 to 31 are left out.
    for (int a = 0; a < 256; a += 16)
        records.emplace_back(a, 16);
    for (int a = 4096; a < 4224; a += 16)
        records.emplace_back(a, 16);
    DeviceImage img = image(hexFile(records), Device::Station);
    rig.programmer.programDevice(Device::Station, img, 3, true);
    EXPECT_EQ(rig.host.messages.at(0).title, "Fertig");
    rig.sim.with([&](simulator::Simulator &s) {
        EXPECT_EQ(s.station()->bootLoader().pagesWritten(), 3);
        EXPECT_EQ(s.station()->bootLoader().memory()[4096], img.bytes[4096]);
    });
}

// For each page the address goes out first, high byte before low byte, and the 128 data bytes
// follow in a write of their own once the address is confirmed.
TEST(StationProgramming, WireShowsAddressThenPage)
{
    ScriptedRig rig;
    // The two kinds of write are told apart by their first byte, so the page data of this test
    // must not begin with 'U' (0x55).
    rig.line.answer
        = [](ScriptedLine &l, const std::vector<uint8_t> &w) { l.toHost.push_back(w[0] == 'U' ? 'u' : 'f'); };
    // The record at 128 holds a single byte, so the second byte of that page is filler and must go
    // out as 0xFF.
    DeviceImage img = image(hexFile({ { 0, 16 }, { 128, 1 } }), Device::Station);
    rig.programmer.programDevice(Device::Station, img, 3, false);
    ASSERT_EQ(rig.line.writes.size(), 4u);
    EXPECT_EQ(rig.line.writes[0], (std::vector<uint8_t> { 'U', 0, 0 }));
    EXPECT_EQ(rig.line.writes[1].size(), 128u);
    EXPECT_EQ(rig.line.writes[2], (std::vector<uint8_t> { 'U', 0, 0x80 }));
    EXPECT_EQ(rig.line.writes[3][1], 0xFF);
}

// One way for the boot loader to answer badly, with the start of the message it must lead to.
struct BootAnswerCase {
    const char *name;
    int answerToU; // -1: none
    // -1 means no answer here too.
    int answerToPage;
    // Compared with the beginning of the message only, so the text after it is free to differ.
    std::string expected;
};

class BootAnswerTest : public ::testing::TestWithParam<BootAnswerCase>
{
};

TEST_P(BootAnswerTest, WrongOrMissingAnswerEndsWithItsMessage)
{
    const BootAnswerCase &c = GetParam();
    ScriptedRig rig;
    rig.line.answer = [&c](ScriptedLine &l, const std::vector<uint8_t> &w) {
        int a = w[0] == 'U' ? c.answerToU : c.answerToPage;
        if (a >= 0)
            l.toHost.push_back(uint8_t(a));
    };
    // Data at 0 and at 256 makes three pages, so there would be more to send after the failure. At
    // most the first address and the first page may go out.
    rig.programmer.programDevice(
        Device::Station, image(hexFile({ { 0, 16 }, { 256, 16 } }), Device::Station), 3, false);
    ASSERT_EQ(rig.host.messages.size(), 1u);
    EXPECT_EQ(rig.host.messages[0].title, "ERROR");
    // rfind with position 0 can match at the start alone, which makes this a prefix test.
    EXPECT_EQ(rig.host.messages[0].text.rfind(c.expected, 0), 0u) << rig.host.messages[0].text;
    EXPECT_LE(rig.line.writes.size(), 2u) << "nothing more is sent";
    EXPECT_EQ(rig.host.progress.back(), std::make_pair(Device::Station, 0)) << "a stopped run's bar goes back to 0";
}

// The first two cases fail at the address, the last two at the page. The page answer is
// case-sensitive: 'F' is refused where 'f' is right. The case name becomes part of the test name
// and so has to be letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Answers, BootAnswerTest,
    ::testing::Values(BootAnswerCase { "XForU", 'x', 'f', "Es kommt keine richtige Antwort von der ORBA!" },
        BootAnswerCase { "NothingForU", -1, 'f', "Die Adressbestätigung ist nicht angekommen!" },
        BootAnswerCase { "NothingForPage", 'u', -1, "Die Page-Ready-Bestätigung ist nicht angekommen!" },
        BootAnswerCase { "WrongPageReady", 'u', 'F', "Fehlerhafte Antwort von der ORBA" }),
    [](const auto &info) { return std::string(info.param.name); });

// Three refusals in a row on one rig: an image that was never loaded, a COM number out of range,
// and COM 5, whose path the scripted port does not open. The line is checked at the end for all
// three together.
TEST(StationProgramming, RefusedFileOrBadPortNeverReachesThePort)
{
    ScriptedRig rig;
    DeviceImage notLoaded;
    rig.programmer.programDevice(Device::Kirab, notLoaded, 3, false);
    EXPECT_EQ(rig.host.lastText(),
        "Bitte zuerst eine KIRAB-Box Hex-Update-Datei        \nsuchen oder vom Internet laden!    \n");
    rig.programmer.programDevice(Device::Station, image(hexFile({ { 0, 1 } }), Device::Station), 17, false);
    EXPECT_EQ(rig.host.lastText(), "Falscher COM-Port!      \n");
    rig.programmer.programDevice(Device::Station, image(hexFile({ { 0, 1 } }), Device::Station), 5, false);
    EXPECT_EQ(rig.host.lastText(), "COM-Port 5 kann nicht geöffnet werden!    \n");
    EXPECT_FALSE(rig.line.opened);
    EXPECT_TRUE(rig.line.writes.empty());
}

TEST(BootLoaderCommands, VersionAndResetAgainstTheSimulator)
{
    PtyRig rig(bootLoaderOptions());
    // The version has to be asked before the start command, because that command takes the
    // simulator out of its boot loader.
    rig.programmer.queryBootloaderVersion(3);
    ASSERT_EQ(rig.host.messages.size(), 1u);
    EXPECT_EQ(rig.host.messages[0].title, "INFO");
    EXPECT_EQ(rig.host.messages[0].text,
        "Programm-Version:    \t2.10\nBootLoader-Version:  \t1.03         \n\n"
        "Hersteller:          \t\t 097\nModul-Typ:           \t\t 005\n\n"
        "Anzal Programm-Pages:\t224\n");
    rig.programmer.startStationFirmware(3);
    EXPECT_EQ(rig.host.lastText(), "ORBA Reset durchgeführt.    \n");
    rig.sim.with([](simulator::Simulator &s) { EXPECT_FALSE(s.station()->bootLoader().active()); });
    // Running normally, the station gives no version answer.
    rig.programmer.queryBootloaderVersion(3);
    EXPECT_EQ(rig.host.lastText().rfind("Die Versionsdaten sind nicht angekommen!", 0), 0u);
}

// Sends an image through the station to the device behind it and compares the device's whole
// memory with the image, gaps included.
TEST(Relay, TobrinImageReachesTheDevice)
{
    SimRig rig;
    // 30592 is 239 * 128, so the second record lies in page 239. 241 pages arrive although two
    // hold data: empty pages are sent as well, and one more follows the last page with data.
    DeviceImage img = image(hexFile({ { 0, 16 }, { 30592, 16 } }), Device::Tobrin);
    rig.programmer.programDevice(Device::Tobrin, img, 3, false);
    ASSERT_FALSE(rig.host.messages.empty());
    EXPECT_EQ(rig.host.lastText(), "TOBRIN Update beendet.    \n");
    // The window is locked once and released once, in this order.
    EXPECT_EQ(rig.host.locks, (std::vector<bool> { true, false }));
    simulator::StationPeer &station = *rig.sim.station();
    EXPECT_EQ(station.relay().pagesReceived(), 241);
    EXPECT_EQ(station.relay().memory(simulator::RelayTarget::Tobrin), img.bytes);
    EXPECT_EQ(station.relay().target(), simulator::RelayTarget::None) << "the relay was ended";
    EXPECT_EQ(rig.host.progress.back(), std::make_pair(Device::Tobrin, 241)) << "a finished run leaves the bar full";
}

TEST(Relay, WireSequenceForTheAddOnBox)
{
    ScriptedRig rig;
    // A page gets its first answer, 0x00, and nothing after it; the other writes get the usual
    // good answers.
    rig.line.answer = [](ScriptedLine &l, const std::vector<uint8_t> &w) {
        if (w[0] == 0x7E) {
            l.toHost.push_back(0x00);
            return;
        }
        for (uint8_t b : relayAnswers(w))
            l.toHost.push_back(b);
    };
    DeviceImage img = image(hexFile({ { 0, 16 } }), Device::Kirab);
    auto &line = rig.line;
    // The copy must be taken before answer is replaced: calling line.answer from within the new
    // function would make it call itself without end.
    auto first = line.answer;
    int pages = 0;
    line.answer = [&](ScriptedLine &l, const std::vector<uint8_t> &w) {
        first(l, w);
        if (w[0] == 0x7E)
            ++pages;
    };
    // The device never sends its second answer, so the first page fails with (7).
    rig.programmer.programDevice(Device::Kirab, img, 3, false);
    EXPECT_EQ(rig.line.writes.at(0), (std::vector<uint8_t> { 0x00, 109, 0x00 }));
    EXPECT_EQ(rig.line.writes.at(1), (std::vector<uint8_t> { 0x7D, 0x61, 0x14, 0x00 }));
    EXPECT_EQ(rig.line.writes.at(2), (std::vector<uint8_t> { 0x00, 110, 0x00 }));
    // The state is read a second time before the first page, although the first read has already
    // brought 0xE0.
    EXPECT_EQ(rig.line.writes.at(3), (std::vector<uint8_t> { 0x00, 110, 0x00 }));
    EXPECT_EQ(rig.line.writes.at(4)[0], 0x7E);
    // The byte 0x7E and the 128 bytes of the page go out in one write, unlike the boot loader's
    // separate address and page.
    EXPECT_EQ(rig.line.writes.at(4).size(), 129u);
    // The relay is ended after a failure as well, so the station is not left in it.
    EXPECT_EQ(rig.line.writes.back(), (std::vector<uint8_t> { 0x7D, 0x00, 0x00, 0x00 }));
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(rig.host.lastText(), "Programmierung kann nicht durchgeführt werden  (7)  0\n");
    ASSERT_EQ(rig.host.questions.size(), 1u);
    EXPECT_EQ(rig.host.questions[0].title, "KIRAB-Box Update");
}

TEST(Relay, TwoBytesInOneAnswerCountAsNone)
{
    ScriptedRig rig;
    rig.line.answer = [](ScriptedLine &l, const std::vector<uint8_t> &w) {
        if (w[0] == 0x7E) {
            // Both bytes are waiting before the host reads the first answer. They are not taken as
            // first and second answer: the run stops with (5), not with the (7) of a missing
            // second answer.
            l.toHost.insert(l.toHost.end(), { 0x00, 0x80 });
            return;
        }
        for (uint8_t b : relayAnswers(w))
            l.toHost.push_back(b);
    };
    rig.programmer.programDevice(Device::Tobrin, image(hexFile({ { 0, 16 } }), Device::Tobrin), 3, false);
    EXPECT_EQ(rig.host.lastText(), "Programmierung kann nicht durchgeführt werden  (5)  0\n");
    EXPECT_EQ(rig.line.writes.back(), (std::vector<uint8_t> { 0x7D, 0x00, 0x00, 0x00 }));
}

TEST(Relay, TrackPowerOnAsksAndNoEndsWithoutTheRelay)
{
    ScriptedRig rig;
    rig.line.answer = [](ScriptedLine &l, const std::vector<uint8_t> &w) {
        // 0x80 in place of 0x00 is the answer that brings up the question about track power.
        if (w == std::vector<uint8_t> { 0x00, 109, 0x00 })
            l.toHost.push_back(0x80);
    };
    // With "no" the run ends before the relay was started, so there is no closing command either.
    rig.host.yes = false;
    rig.programmer.programDevice(Device::Tobrin, image(hexFile({ { 0, 16 } }), Device::Tobrin), 3, false);
    ASSERT_EQ(rig.host.questions.size(), 1u);
    EXPECT_EQ(
        rig.host.questions[0].text, "Zentrale Fahrstom ist an!\nZum Update muss Fahrstrom ausgeschaltet werden!   \n");
    EXPECT_EQ(rig.line.writes.size(), 1u) << "nothing but the status read";
}

TEST(Relay, WaitingForTheRelayCanBeAbandoned)
{
    ScriptedRig rig;
    int reads = 0;
    // The state read is answered promptly but with the wrong value, so the time limit has to end
    // the loop. The script moves the fake clock on with each read, because an answer that is
    // already waiting takes no time of its own.
    rig.line.answer = [&](ScriptedLine &l, const std::vector<uint8_t> &w) {
        if (w == std::vector<uint8_t> { 0x00, 110, 0x00 }) {
            ++reads;
            rig.clock.advance(2); // the round trip on the line
            l.toHost.push_back(0x05); // never ready
            return;
        }
        for (uint8_t b : relayAnswers(w))
            l.toHost.push_back(b);
    };
    rig.host.retries = 1; // repeat once, then abandon
    rig.programmer.programDevice(Device::Tobrin, image(hexFile({ { 0, 16 } }), Device::Tobrin), 3, false);
    ASSERT_EQ(rig.host.questions.size(), 2u);
    EXPECT_EQ(rig.host.questions[1].text, "Programmierung kann nicht durchgeführt werden  (4)     \n");
    EXPECT_GT(reads, 2) << "wrong answers are read again at once";
    EXPECT_EQ(rig.line.writes.back(), (std::vector<uint8_t> { 0x7D, 0x00, 0x00, 0x00 }));
    // Giving up was the operator's own choice in the question, so no message follows it.
    EXPECT_TRUE(rig.host.messages.empty());
}

TEST(Relay, DeviceNotInUpdateMode)
{
    SimRig rig;
    // Has to come before the run: the station still answers, but there is no device in update mode
    // behind it.
    rig.sim.control("device off");
    rig.programmer.programDevice(Device::Kirab, image(hexFile({ { 0, 16 } }), Device::Kirab), 3, false);
    EXPECT_EQ(rig.host.lastText(), "Es befindet sich keine KIRAB-Box im Update-Modus!    \n");
    // The relay is ended in this case too, although no page was sent.
    EXPECT_EQ(rig.sim.station()->relay().target(), simulator::RelayTarget::None);
}

// The parameter is the frame size the simulated station uses.
class StationSearchTest : public ::testing::TestWithParam<int>
{
};

TEST_P(StationSearchTest, FindsTheStationOnItsPort)
{
    simulator::Options o;
    o.frameSize = GetParam();
    PtyRig rig(o);
    std::array<bool, kMaxComPort + 1> exists {};
    // The probe watches for 100 ms only; on a loaded machine the simulator's thread may miss
    // that once, as a busy station would, so the search may be repeated.
    int found = 0;
    for (int attempt = 0; attempt < 3 && found == 0; ++attempt)
        found = rig.programmer.findStationPort(exists);
    EXPECT_EQ(found, 3);
    // COM 3 leads to the pseudo-terminal and exists; COM 1 leads to a path that does not.
    EXPECT_TRUE(exists[3]);
    EXPECT_FALSE(exists[1]);
    EXPECT_EQ(rig.host.lastText(), "ORBA Zentrale an ComPort 3 gefunden!    ");
}

// The search has to recognise the station with both frame sizes.
INSTANTIATE_TEST_SUITE_P(Frames, StationSearchTest, ::testing::Values(322, 418));

TEST(StationSearch, NoStationAnywhere)
{
    PtyRig rig(bootLoaderOptions()); // the boot loader does not answer the probe
    std::array<bool, kMaxComPort + 1> exists {};
    // COM 3 can be opened here, so 0 means that no station answered, not that there was no port.
    EXPECT_EQ(rig.programmer.findStationPort(exists), 0);
    EXPECT_EQ(rig.host.lastText(), "Keine Verbindung zur ORBA Zentrale gefunden!    ");
}
