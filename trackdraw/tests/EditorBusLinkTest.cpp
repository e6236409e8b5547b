#include "FakePort.h"

#include "trackdraw/EditorBusLink.h"

#include "buslink/LinkSettings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

using namespace trackdraw;
using buslink::test::FakePeer;
using buslink::test::FakeSerialPort;

namespace {

std::vector<uint8_t> pageRequest(int page)
{
    if (page == 127)
        return {0x7F, 0x7F};
    std::vector<uint8_t> r;
    for (int a = page; a < page + 8; ++a)
        r.insert(r.end(), {uint8_t(a), uint8_t(a)});
    return r;
}

struct RecordingSink final : EditorLinkSink {
    std::mutex mutex;
    std::vector<std::pair<int, int>> states;
    std::vector<std::array<int, 3>> bytes;
    void portStateChanged(int port, int state) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        states.push_back({port, state});
    }
    void busByteChanged(int line, int address, int value) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        bytes.push_back({line, address, value});
    }
};

// The editor's link on a fake COM 1 with a polling interface (kind 1) on lines 0 and 2.
struct LinkRig {
    platform::FakeClock clock{100000};
    common::GeneralPreferences prefs;
    std::map<std::string, std::shared_ptr<FakePeer>> peers;
    RecordingSink sink;
    std::unique_ptr<EditorBusLink> link;

    LinkRig()
    {
        peers["/fake/com1"] = std::make_shared<FakePeer>();
        for (int line : {0, 2})
            prefs.busLineMap[size_t(line)] = {1, 1, 0};
        prefs.comPort(1)->interfaceRow = int8_t(buslink::test::kRowStandard);
        prefs.comPort(1)->baudChoice = 0;
        link = std::make_unique<EditorBusLink>(
            clock, prefs, [this] { return std::make_unique<FakeSerialPort>(peers); },
            [](int n) { return "/fake/com" + std::to_string(n); });
        link->setSink(&sink);
        // The ports as start() opens them, without the thread: the test runs the cycles.
        buslink::applyLinkSettings(link->bus(), prefs);
        link->bus().OpenAllSerialPorts();
    }
    FakePeer &peer() { return *peers["/fake/com1"]; }
    // Answers the page asked last with these bytes and runs one cycle.
    void answer(std::vector<uint8_t> bytes)
    {
        peer().say(bytes);
        link->runCycle();
    }
    void answerPage(int page, int index = -1, int value = 0)
    {
        if (page == 127) {
            answer({0});
            return;
        }
        std::vector<uint8_t> bytes(8, 0);
        if (index >= 0)
            bytes[size_t(index)] = uint8_t(value);
        answer(bytes);
    }
    void post(LearningMessage code)
    {
        link->postLearningMessage(code);
        link->runCycle();
    }
};

} // namespace

TEST(EditorBusLink, PollsThePagesInOrderFromTheRequestSentAtOpen)
{
    LinkRig rig;
    EXPECT_EQ(rig.peer().take(), pageRequest(0));
    std::vector<int> pages;
    for (int page = 0; page <= 104; page += 8)
        pages.push_back(page);
    pages.push_back(127);
    for (size_t i = 0; i < pages.size(); ++i) {
        rig.answerPage(pages[i]);
        const int next = i + 1 < pages.size() ? pages[i + 1] : 0;
        ASSERT_EQ(rig.peer().take(), pageRequest(next)) << "after page " << pages[i];
    }
    EXPECT_EQ(rig.link->portState(1), buslink::PortAnswering);
}

TEST(EditorBusLink, SilentInterfaceIsAskedFromPageZeroAgain)
{
    LinkRig rig;
    rig.answerPage(0);
    rig.peer().take();
    rig.clock.advance(250);
    rig.link->runCycle();
    EXPECT_TRUE(rig.peer().take().empty());   // 250 ms is not yet silence
    rig.clock.advance(1);
    rig.link->runCycle();
    EXPECT_EQ(rig.peer().take(), pageRequest(0));
    EXPECT_EQ(rig.link->portState(1), buslink::PortNoAnswer);
    rig.clock.advance(200);
    rig.link->runCycle();
    std::lock_guard<std::mutex> lock(rig.sink.mutex);
    ASSERT_FALSE(rig.sink.states.empty());
    EXPECT_EQ(rig.sink.states.back(), (std::pair<int, int>{1, buslink::PortNoAnswer}));
}

TEST(EditorBusLink, LearnsTheLowestChangedBitOfTheWatchedLine)
{
    LinkRig rig;
    rig.link->setLearnLine(2);
    rig.post(LearnStart);
    ASSERT_TRUE(rig.link->learning());
    rig.answerPage(0, 2, 0x24);   // bits 2 and 5 of address 2
    const auto learned = rig.link->learned();
    ASSERT_TRUE(learned);
    EXPECT_EQ(learned->address, 2);
    EXPECT_EQ(learned->bit, 3);
    // A later change does not replace the value the dialog has not taken yet.
    rig.answerPage(8, 1, 0x01);
    EXPECT_EQ(rig.link->learned()->address, 2);
    rig.post(LearnTaken);
    EXPECT_FALSE(rig.link->learned());
    EXPECT_TRUE(rig.link->learning());
}

TEST(EditorBusLink, LearnsNothingOutsideItsRules)
{
    struct Case {
        const char *what;
        std::vector<LearningMessage> messages;
        int page, index;
    };
    const Case cases[] = {
        {"learning never started", {}, 0, 3},
        {"start then stop, taken in order", {LearnStart, LearnStop}, 0, 3},
        {"address 111", {LearnStart}, 104, 7},
    };
    for (const Case &c : cases) {
        LinkRig rig;
        for (LearningMessage m : c.messages)
            rig.link->postLearningMessage(m);
        for (size_t i = 0; i < c.messages.size(); ++i)
            rig.link->runCycle();
        for (int page = 0; page < c.page; page += 8)
            rig.answerPage(page);
        rig.answerPage(c.page, c.index, 0x80);
        EXPECT_FALSE(rig.link->learned()) << c.what;
        // The byte still reached the image: only learning is refused.
        EXPECT_EQ(rig.link->busValue(0, c.page + c.index), 0x80) << c.what;
    }
}

TEST(EditorBusLink, StartClearsALearnedValueAndStopEndsLearning)
{
    LinkRig rig;
    rig.post(LearnStart);
    rig.answerPage(0, 4, 0x10);
    ASSERT_TRUE(rig.link->learned());
    rig.post(LearnStart);
    EXPECT_FALSE(rig.link->learned());
    rig.post(LearnStop);
    EXPECT_FALSE(rig.link->learning());
}

TEST(EditorBusLink, ReportsEveryChangedByteAndPowerOnlyEntersTheImage)
{
    LinkRig rig;
    rig.answerPage(0, 5, 0x02);
    {
        std::lock_guard<std::mutex> lock(rig.sink.mutex);
        // Lines 0 and 2 share the port: both see the byte.
        EXPECT_EQ(rig.sink.bytes, (std::vector<std::array<int, 3>>{{0, 5, 2}, {2, 5, 2}}));
        rig.sink.bytes.clear();
    }
    for (int page = 8; page <= 104; page += 8)
        rig.answerPage(page);
    rig.answer({0x80});
    EXPECT_EQ(rig.link->busValue(0, 127), 0x80);
    std::lock_guard<std::mutex> lock(rig.sink.mutex);
    EXPECT_TRUE(rig.sink.bytes.empty());
}

// The thread waits on the ports and its messages between cycles, and only as long as
// nothing is due: while a polling interface's exchange is pending it keeps the cycle's
// period; with nothing connected it sleeps until a message or the stop.
TEST(EditorBusLinkPause, PendingExchangeKeepsTheCyclePeriod)
{
    LinkRig rig;
    rig.link->runCycle();
    EXPECT_EQ(rig.link->pauseMs(rig.clock.nowMs()), EditorBusLink::kPeriodMs);
}

TEST(EditorBusLinkPause, NothingConnectedSleepsUntilAMessageComes)
{
    platform::FakeClock clock{100000};
    common::GeneralPreferences prefs;   // no bus line enabled
    EditorBusLink link(clock, prefs, [] { return std::unique_ptr<platform::SerialPort>(); },
                       [](int n) { return "/fake/com" + std::to_string(n); });
    link.runCycle();
    EXPECT_EQ(link.pauseMs(clock.nowMs()), EditorBusLink::kMaxPauseMs);
    link.postLearningMessage(LearnStart);
    EXPECT_EQ(link.pauseMs(clock.nowMs()), 0);
    link.runCycle();
    EXPECT_TRUE(link.learning());
    EXPECT_EQ(link.pauseMs(clock.nowMs()), EditorBusLink::kMaxPauseMs);
}

// A changed port state is shown at the next 200-ms look, and the pause ends for it.
TEST(EditorBusLinkPause, ChangedPortStateIsReportedAtTheNextLook)
{
    LinkRig rig;
    rig.link->runCycle();   // reports "open"
    rig.link->bus().CloseSerialPorts(0);
    rig.link->runCycle();   // closed: nothing to exchange, the state shown at the next look
    const int look = 200;
    EXPECT_EQ(rig.link->pauseMs(rig.clock.nowMs()), look);
    rig.clock.advance(look);
    rig.link->runCycle();
    EXPECT_EQ(rig.link->pauseMs(rig.clock.nowMs()), EditorBusLink::kMaxPauseMs);
}

// The running thread takes a learning message posted while it waits.
TEST(EditorBusLinkPause, ThreadTakesAMessagePostedWhileItWaits)
{
    common::GeneralPreferences prefs;
    EditorBusLink link(platform::SystemClock::instance(), prefs,
                       [] { return std::unique_ptr<platform::SerialPort>(); },
                       [](int n) { return "/fake/com" + std::to_string(n); });
    link.start();
    link.postLearningMessage(LearnStart);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!link.learning() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_TRUE(link.learning());
    link.stop();
    EXPECT_FALSE(link.running());
}
