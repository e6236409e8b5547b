// The desk's network server end to end: the desk on the demo with the simulated command
// station, and a client on loopback.
#include "DeskTestSupport.h"

#include "../../tests/NetTestSupport.h"

#include "kvtest/WatchedPort.h"

#include <QLabel>
#include <QTreeWidget>

#include <QPushButton>

#include <array>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

#include <netinet/in.h>
#include <sys/socket.h>

namespace opsdesk {
namespace {

using test::waitFor;
using test::waitForWorkerState;
using test::whilePaused;
using namespace nettest;

class DeskNetworkTest : public test::SimulatorDeskTest {
protected:
    // The demo's preferences with the server on serverPort and client "Stellwerk" permitted.
    void configure(int serverPort)
    {
        port = serverPort;
        serveOn(serverPort);
    }
    // The desk with the simulator; factory, when given, makes its serial ports.
    void startDesk(buslink::BusLink::PortFactory factory = {})
    {
        startSimulator({QStringLiteral("--write-log"), QString::fromStdString(writeLogPath())});
        if (factory) {
            platform::DataFolder data(folder.string());
            data.setResourcePath(KV_RESOURCE_DIR);
            DeskController::Options options;
            options.startHubMenu = false;
            desk = std::make_unique<DeskController>(data, platform::SystemClock::instance(), options, factory);
        } else {
            makeDesk();
        }
        ASSERT_TRUE(desk->start());
        ASSERT_TRUE(waitFor([&] { return desk->core().link().stationPresent(); }, 30000));
    }
    std::unique_ptr<LoopbackClient> logIn()
    {
        auto c = std::make_unique<LoopbackClient>(port);
        EXPECT_TRUE(c->connected);
        c->send(loginRequest("Stellwerk"));
        EXPECT_TRUE(waitFor([&] { c->read(); return c->messageCount() >= 1; }, 30000));
        EXPECT_EQ(c->received.at(1), '1');
        c->received.clear();
        return c;
    }
    // Whether a message of this code (with A = a when a >= 0) has come.
    static bool received(LoopbackClient &c, int code, int a = -1)
    {
        c.read();
        for (size_t i = 0; i < c.messageCount(); ++i) {
            const net::NetMessage m = c.message(i);
            if (m[0] == code && (a < 0 || m[1] == a))
                return true;
        }
        return false;
    }
    QString ask(const QString &line) { return common::ui::test::simulatorSays(sim, line); }
    std::string writeLogPath() const { return (folder / "station-writes.log").string(); }
    // Whether the station took a write of value to (bus, address), by its write log.
    bool stationWrote(int bus, int address, int value) const
    {
        std::ifstream in(writeLogPath());
        int b = 0, a = 0, v = 0;
        while (in >> b >> a >> v)
            if (b == bus && a == address && v == value)
                return true;
        return false;
    }

    // Up to n addresses of bus 1 that hold nothing of the layout (the interlocking has no say
    // in them).
    std::vector<int> spareAddresses(size_t n)
    {
        std::vector<int> addresses;
        whilePaused(*desk, [&] {
            const buslink::AddressIndex &index = desk->core().addressIndex();
            for (int a = 0; a <= 111 && addresses.size() < n; ++a) {
                bool used = false;
                for (int bit = 0; bit <= buslink::AddressIndex::Bits && !used; ++bit)
                    used = index.count(1, a, bit) > 0;
                if (!used)
                    addresses.push_back(a);
            }
            return 0;
        });
        return addresses;
    }
    // The station's write log as (bus, address, value), in the order the station took them.
    std::vector<std::array<int, 3>> stationWrites() const
    {
        std::vector<std::array<int, 3>> writes;
        std::ifstream in(writeLogPath());
        int b = 0, a = 0, v = 0;
        while (in >> b >> a >> v)
            writes.push_back({b, a, v});
        return writes;
    }

    int port = 0;
};

TEST_F(DeskNetworkTest, AClientSwitchesPowerFollowsTheBusAndCanBeMadeInactive)
{
    configure(freePort());
    startDesk();
    EXPECT_TRUE(desk->mainWindow()->statusField(1)->text().startsWith(QStringLiteral("S: ")));
    EXPECT_EQ(ask(QStringLiteral("power off")), QStringLiteral("ok"));
    auto client = logIn();

    // "Z" with byte 2 set: the station's power goes on.
    client->send(net::stateMessage('Z', 0, 1, 0, 0));
    EXPECT_TRUE(waitFor([&] { return ask(QStringLiteral("power")) == QStringLiteral("power on"); }, 30000));
    // A bit the station sets on its bus reaches the client as code 20 + line.
    EXPECT_EQ(ask(QStringLiteral("set 1 40 2 1")), QStringLiteral("ok"));
    EXPECT_TRUE(waitFor([&] { return received(*client, 21, 40); }, 30000));

    // The client window lists it; un-ticking it stops its state messages.
    desk->HandleMenuCommand(62);
    NetClientWindow *window = desk->network().window();
    ASSERT_TRUE(window && window->isOpen());
    EXPECT_TRUE(desk->actions().action(62)->isChecked());
    QTreeWidget *list = window->list();
    ASSERT_TRUE(waitFor([&] { return list->topLevelItemCount() == 9 && list->topLevelItem(0)->text(0) == "Stellwerk"; }, 30000));
    EXPECT_EQ(list->topLevelItem(0)->checkState(0), Qt::Checked);
    list->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    desk->HandleMenuCommand(62);
    EXPECT_FALSE(window->isOpen());
    EXPECT_FALSE(desk->actions().action(62)->isChecked());
    // The worker takes the tick (WorkerCommand 56) and lists the client inactive.
    ASSERT_TRUE(waitFor([&] {
        const auto &rows = desk->network().rows();
        return rows.size() == 1 && !rows[0].active;
    }, 30000));
    client->read();
    client->received.clear();
    EXPECT_EQ(ask(QStringLiteral("set 1 40 3 1")), QStringLiteral("ok"));
    EXPECT_TRUE(waitFor([&] { return (desk->core().link().image().get(1, 40) & 0x04) != 0; }, 30000));
    QElapsedTimer quiet;
    quiet.start();
    waitFor([&] { return quiet.elapsed() > 700; }, 2000);   // past a heartbeat
    client->read();
    EXPECT_TRUE(client->received.empty()) << client->received.size();
}

// Sixty bus writes to sixty bytes in one send are more than a client may have waiting for
// the bus: the rest waits at the client's end until the bus has taken the first, and every
// one reaches the station. The bytes hold nothing of the layout, so the interlocking has no
// say in them (its refusals of client writes are tested on their own).
TEST_F(DeskNetworkTest, SixtyWritesToSixtyBytesInOneSendAllReachTheStation)
{
    configure(freePort());
    startDesk();
    constexpr size_t kWrites = 60;
    const std::vector<int> addresses = spareAddresses(kWrites);
    ASSERT_EQ(addresses.size(), kWrites);
    auto client = logIn();
    std::vector<uint8_t> burst;
    for (int a : addresses) {
        const net::NetMessage m = net::stateMessage(21, a, 0xA5 ^ a, 0, 0);
        burst.insert(burst.end(), m.begin(), m.end());
    }
    client->send(burst);
    for (int a : addresses)
        EXPECT_TRUE(waitFor([&] { return stationWrote(1, a, 0xA5 ^ a); }, 30000)) << "address " << a;
    EXPECT_EQ(logWindowLines().find("verworfen"), std::string::npos) << logWindowLines();
    EXPECT_EQ(logWindowLines().find("nicht geschrieben"), std::string::npos) << logWindowLines();
}

// A client's own stop after 2,000 of its writes in one send: the station takes the power-off
// while most of those writes still wait for the bus (they go on afterwards, none lost).
TEST_F(DeskNetworkTest, AClientsOwnStopGoesBeforeItsWaitingWrites)
{
    configure(freePort());
    startDesk();
    const std::vector<int> addresses = spareAddresses(40);
    ASSERT_EQ(addresses.size(), 40u);
    EXPECT_EQ(ask(QStringLiteral("power on")), QStringLiteral("ok"));
    auto client = logIn();
    constexpr int kWrites = 2000;
    std::vector<uint8_t> burst;
    std::set<std::array<int, 3>> sent;
    for (int n = 0; n < kWrites; ++n) {
        const int address = addresses[size_t(n) % addresses.size()];
        const int value = 1 + n / int(addresses.size());   // 1..50, in the order sent
        const net::NetMessage m = net::stateMessage(21, address, value, 0, 0);
        burst.insert(burst.end(), m.begin(), m.end());
        sent.insert({1, address, value});
    }
    const net::NetMessage stop = net::stateMessage('Z', 0, 0, 0, 0);
    burst.insert(burst.end(), stop.begin(), stop.end());
    // The station's log from here on, up to its power-off write (address 127 of bus 0 set to 0).
    const std::ptrdiff_t start = std::ptrdiff_t(stationWrites().size());
    auto powerOffIn = [&](const std::vector<std::array<int, 3>> &writes) {
        return std::find(writes.begin() + std::min<std::ptrdiff_t>(start, std::ptrdiff_t(writes.size())), writes.end(),
                         std::array<int, 3>{0, 127, 0});
    };
    std::thread sender([&] { client->send(burst); });
    const bool off = waitFor([&] { return ask(QStringLiteral("power")) == QStringLiteral("power off"); }, 30000);
    sender.join();
    ASSERT_TRUE(off);
    const auto writes = stationWrites();
    const auto powerOff = powerOffIn(writes);
    ASSERT_NE(powerOff, writes.end());
    const auto before = std::count_if(writes.begin() + start, powerOff, [&](const auto &w) { return sent.count(w) > 0; });
    EXPECT_LT(before, kWrites / 4) << before << " of the client's writes went before its stop";
    // The writes go on after the stop.
    ASSERT_TRUE(waitFor([&] {
        const auto now = stationWrites();
        return std::count_if(powerOffIn(now), now.end(), [&](const auto &w) { return sent.count(w) > 0; }) >= 10;
    }, 30000));
}

// Power on takes its place in its sender's order: the station gets it after the writes the
// sender gave before it (a loco's stop before the power that would let it run), from a client
// and from the desk's own power button.
TEST_F(DeskNetworkTest, PowerOnReachesTheStationAfterItsSendersEarlierWrites)
{
    configure(freePort());
    startDesk();
    const std::vector<int> addresses = spareAddresses(40);
    ASSERT_EQ(addresses.size(), 40u);
    auto client = logIn();
    struct Sender {
        const char *name;
        std::function<void(int)> writesThenPowerOn;
    };
    const std::vector<Sender> senders{
        {"a network client",
         [&](int value) {
             std::vector<uint8_t> burst;
             for (int a : addresses) {
                 const net::NetMessage m = net::stateMessage(21, a, value, 0, 0);
                 burst.insert(burst.end(), m.begin(), m.end());
             }
             const net::NetMessage on = net::stateMessage('Z', 0, 1, 0, 0);
             burst.insert(burst.end(), on.begin(), on.end());
             client->send(burst);
         }},
        {"the desk's power button",
         [&](int value) {
             for (int a : addresses)
                 desk->core().post(WorkerCommand{cmd::QueueBusWrite, 1, a, value});
             desk->actions().action(5)->setChecked(true);
             desk->HandleMenuCommand(5);
         }},
    };
    int value = 0x40;
    for (const Sender &sender : senders) {
        SCOPED_TRACE(sender.name);
        ++value;
        EXPECT_EQ(ask(QStringLiteral("power off")), QStringLiteral("ok"));
        ASSERT_TRUE(waitFor([&] { return !desk->core().powerButtonPressed(); }, 30000));
        const size_t start = stationWrites().size();
        sender.writesThenPowerOn(value);
        ASSERT_TRUE(waitFor([&] { return ask(QStringLiteral("power")) == QStringLiteral("power on"); }, 30000));
        const auto writes = stationWrites();
        const auto on = std::find(writes.begin() + std::ptrdiff_t(start), writes.end(), std::array<int, 3>{0, 127, 128});
        ASSERT_NE(on, writes.end());
        for (int a : addresses)
            EXPECT_NE(std::find(writes.begin() + std::ptrdiff_t(start), on, std::array<int, 3>{1, a, value}), on)
                << "address " << a << " reached the station after the power on";
    }
}

// A client's own stop behind 6,000 messages of its own of several kinds (bus writes and layout
// notes in turn, so the writes cannot coalesce) is found as soon as it arrives: the station
// takes the power-off while nearly all of those writes still wait, and they go on after it.
TEST_F(DeskNetworkTest, AClientsOwnStopGoesBeforeThousandsOfItsMessagesOfAnyKind)
{
    configure(freePort());
    startDesk();
    const std::vector<int> addresses = spareAddresses(40);
    ASSERT_EQ(addresses.size(), 40u);
    EXPECT_EQ(ask(QStringLiteral("power on")), QStringLiteral("ok"));
    auto client = logIn();
    constexpr int kMessages = 6000;
    std::vector<uint8_t> burst;
    std::set<std::array<int, 3>> sent;
    for (int n = 0; n < kMessages; ++n) {
        net::NetMessage m = net::stateMessage('G', '0', '0', 0x3131, 0x3131);
        if (n % 2 == 0) {
            const int address = addresses[size_t(n / 2) % addresses.size()];
            const int value = 1 + n / 2 / int(addresses.size());   // 1..75, in the order sent
            m = net::stateMessage(21, address, value, 0, 0);
            sent.insert({1, address, value});
        }
        burst.insert(burst.end(), m.begin(), m.end());
    }
    const net::NetMessage stop = net::stateMessage('Z', 0, 0, 0, 0);
    burst.insert(burst.end(), stop.begin(), stop.end());
    const std::ptrdiff_t start = std::ptrdiff_t(stationWrites().size());
    std::thread sender([&] { client->send(burst); });
    const bool off = waitFor([&] { return ask(QStringLiteral("power")) == QStringLiteral("power off"); }, 30000);
    sender.join();
    ASSERT_TRUE(off);
    const auto writes = stationWrites();
    const auto powerOff = std::find(writes.begin() + start, writes.end(), std::array<int, 3>{0, 127, 0});
    ASSERT_NE(powerOff, writes.end());
    const auto before = std::count_if(writes.begin() + start, powerOff, [&](const auto &w) { return sent.count(w) > 0; });
    EXPECT_LT(before, 200) << before << " of the client's writes went before its stop";
    // The writes go on after the stop (one a frame: the rest would take a minute).
    EXPECT_TRUE(waitFor([&] {
        const auto now = stationWrites();
        const auto off = std::find(now.begin() + start, now.end(), std::array<int, 3>{0, 127, 0});
        return std::count_if(off, now.end(), [&](const auto &w) { return sent.count(w) > 0; }) >= 10;
    }, 30000));
}

// A client's own stop behind 300,000 of its messages that neither coalesce nor switch
// anything (over four times what the server keeps of one client) is found as soon as it
// arrives, not when the messages before it are done: the station's power goes off, the
// messages the server cannot keep are dropped with one log line, and the client stays.
TEST_F(DeskNetworkTest, AClientsOwnStopBehindMoreThanTheServerKeepsIsFoundAtOnce)
{
    configure(freePort());
    startDesk();
    desk->actions().action(63)->setChecked(true);
    desk->HandleMenuCommand(63);   // the operation log window
    EXPECT_EQ(ask(QStringLiteral("power on")), QStringLiteral("ok"));
    auto client = logIn();
    constexpr size_t kMessages = 300000;
    const net::NetMessage ignored = net::stateMessage('H', 0, 0, 0, 0);
    std::vector<uint8_t> burst;
    burst.reserve((kMessages + 1) * 64);
    for (size_t n = 0; n < kMessages; ++n)
        burst.insert(burst.end(), ignored.begin(), ignored.end());
    const net::NetMessage stop = net::stateMessage('Z', 0, 0, 0, 0);
    burst.insert(burst.end(), stop.begin(), stop.end());
    std::thread sender([&] { client->send(burst); });
    const bool off = waitFor([&] { return ask(QStringLiteral("power")) == QStringLiteral("power off"); }, 8000);
    // A server that does not read on leaves the sender waiting: end it.
    if (!off)
        ::shutdown(client->fd(), SHUT_RDWR);
    sender.join();
    EXPECT_TRUE(off) << "the stop behind " << kMessages << " messages did not switch the power off";
    if (!off)
        return;
    // One line says what was dropped, however much it was.
    ASSERT_TRUE(waitFor([&] { return logWindowLines().find("sendet mehr, als der Server halten kann") != std::string::npos; }, 10000))
        << logWindowLines();
    const std::string lines = logWindowLines();
    const std::string drop = "sendet mehr, als der Server halten kann";
    EXPECT_EQ(lines.find(drop), lines.rfind(drop)) << lines;
    // The client stays connected.
    client->read();
    EXPECT_FALSE(client->ended);
}

// A flood of button messages from one client in one send, on the real desk: each is switched
// and passed on to the other client, or answered with the state its button keeps; none is
// lost, and the station ends with the button as the desk shows it.
TEST_F(DeskNetworkTest, AFloodOfButtonsIsSwitchedOrAnsweredAndTheStationFollows)
{
    configure(freePort());
    startDesk();
    int button = 0, line = 0, address = 0, mask = 0;
    whilePaused(*desk, [&] {
        const auto &buttons = desk->core().layout().buttons;
        for (int n = 1; n < 512 && size_t(n) < buttons.size() && button == 0; ++n) {
            const diagram::PushButton &b = buttons[size_t(n)];
            if (b.address >= 1 && b.address <= 111 && b.bit >= 1 && b.bit <= 8 && b.resetTime == 0) {
                button = n;
                line = b.busLine;
                address = b.address;
                mask = 1 << (b.bit - 1);
            }
        }
        return 0;
    });
    ASSERT_GT(button, 0) << "the demo has a latching button on a bus bit";
    auto client = logIn();
    auto other = logIn();
    constexpr int kButtons = 300;
    std::vector<uint8_t> flood;
    for (int n = 0; n < kButtons; ++n) {
        const net::NetMessage m = net::stateMessage('T', n % 2 ? 2 : 1, 0, button, 0);   // on, off, ...
        flood.insert(flood.end(), m.begin(), m.end());
    }
    client->send(flood);
    auto buttonMessages = [&](LoopbackClient &c) {
        c.read();
        size_t n = 0;
        for (size_t i = 0; i < c.messageCount(); ++i)
            n += c.message(i)[0] == 'T' && c.message(i)[3] == (button & 0xFF) ? 1 : 0;
        return n;
    };
    EXPECT_TRUE(waitFor([&] { return buttonMessages(*client) + buttonMessages(*other) >= size_t(kButtons); }, 60000))
        << buttonMessages(*client) << " answered, " << buttonMessages(*other) << " passed on";
    EXPECT_EQ(buttonMessages(*client) + buttonMessages(*other), size_t(kButtons));
    // The station ends with the bit as the desk shows it (the last message switched, or
    // answered with the state the button kept).
    EXPECT_TRUE(waitFor([&] {
        const int shown = whilePaused(*desk, [&] { return desk->core().link().image().get(line, address); });
        return (common::ui::test::simulatorValue(sim, line, address) & mask) == (shown & mask);
    }, 30000));
}

// A client's own bus write is put in the desk's image at once, and its objects follow when it
// is sent; it comes back neither to that client nor to another as a change of the bus.
TEST_F(DeskNetworkTest, AClientsOwnWriteIsNotSentBackNorPassedOn)
{
    configure(freePort());
    startDesk();
    auto writer = logIn();
    auto other = logIn();
    // A turnout on the station's bus 1, switched by the client's byte.
    const auto turnout = whilePaused(*desk, [&] {
        const auto &all = desk->core().layout().turnouts;
        for (size_t n = 1; n < all.size(); ++n)
            if (all[n].busLine == 1 && all[n].address > 0 && all[n].address < 100 && all[n].bit >= 1 && all[n].bit <= 8)
                return int(n);
        return 0;
    });
    ASSERT_GT(turnout, 0);
    const auto [address, bit, shown] = whilePaused(*desk, [&] {
        const diagram::Turnout &t = desk->core().layout().turnouts[size_t(turnout)];
        return std::tuple<int, int, int>(t.address, t.bit, t.shownPosition);
    });
    const int value = (desk->core().link().image().get(1, address) ^ (1 << (bit - 1))) & 0xFF;
    writer->send(net::stateMessage(21, address, value, 0, 0));
    ASSERT_TRUE(waitFor([&] { return stationWrote(1, address, value); }, 30000));
    EXPECT_TRUE(waitForWorkerState(*desk, [&] {
        return desk->core().layout().turnouts[size_t(turnout)].shownPosition != shown;
    }));
    // A change the station makes afterwards reaches both: anything about the client's byte
    // would have come before it.
    const int marker = address == 40 ? 41 : 40;
    EXPECT_EQ(ask(QStringLiteral("set 1 %1 2 1").arg(marker)), QStringLiteral("ok"));
    for (LoopbackClient *c : {writer.get(), other.get()}) {
        EXPECT_TRUE(waitFor([&] { return received(*c, 21, marker); }, 30000));
        EXPECT_FALSE(received(*c, 21, address));
    }
}

// Every block-message path on a running desk, from a client on a socket: states 0..5 set
// the block and are not relayed; 6 requests it for a loco of the list and 7 releases it by
// hand, each told to the clients with a "B" message within 2 s.
TEST_F(DeskNetworkTest, BlockMessagesSetRequestAndReleaseBlocks)
{
    configure(freePort());
    startDesk();
    auto client = logIn();
    const int block = 3;
    ASSERT_GT(whilePaused(*desk, [&] { return int(desk->core().layout().blocks.size()); }), block);
    auto blockState = [&] { return int(desk->core().layout().blocks[block].state); };
    ASSERT_EQ(whilePaused(*desk, blockState), 0);
    ASSERT_FALSE(desk->core().locos().names().empty());
    const std::string loco = desk->core().locos().names().front();
    auto told = [&](int state, const std::string &text) {
        return waitFor([&] {
            client->read();
            for (size_t i = 0; i < client->messageCount(); ++i)
                if (client->message(i) == net::blockMessage(block, state, text))
                    return true;
            return false;
        }, 2000);
    };
    struct Step {
        int state;
        std::string text;
        int after;
        bool relayed;
        int toldState;
    };
    const Step steps[] = {
        {2, "Lok A", 2, false, 0},  // set by the client: not relayed
        {7, "", 0, true, 0},        // released by hand: told with state 0
        {6, "kein Lok", 0, false, 0},   // not in the loco list: nothing
        {6, loco, 2, true, 2},      // requested for the loco
        {7, loco, 0, true, 0},      // and released again
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(std::to_string(s.state) + " " + s.text);
        client->read();
        client->received.clear();
        client->send(net::blockMessage(block, s.state, s.text));
        if (s.relayed) {
            EXPECT_TRUE(told(s.toldState, s.toldState ? s.text : std::string()));
        } else {
            EXPECT_TRUE(waitForWorkerState(*desk, [&] { return blockState() == s.after; }, 2000));
            client->read();
            for (size_t i = 0; i < client->messageCount(); ++i)
                EXPECT_NE(client->message(i)[0], 'B');
        }
        EXPECT_TRUE(waitForWorkerState(*desk, [&] { return blockState() == s.after; }, 2000))
            << whilePaused(*desk, blockState);
    }
}

// The station's port opened anew by the settings, held by the test at each of its first
// writes: the reopening is in progress for as long as the test wants.
struct ReopenHold {
    std::mutex mutex;
    std::condition_variable changed;
    std::string device;
    bool armed = false;   // the next opening of the device for use is held
    int released = 0;   // writes of the reopened port let through
    int heldAt = 0;     // the write now held (1, 2, ...), 0 none
    static constexpr int kHeldWrites = 2;

    // Waits while write n is held, at most 10 s (a desk that waits for the port ends anyway).
    void hold(int n)
    {
        std::unique_lock<std::mutex> lock(mutex);
        heldAt = n;
        changed.wait_for(lock, std::chrono::seconds(10), [&] { return released >= n; });
        heldAt = 0;
    }
    void arm()
    {
        std::lock_guard<std::mutex> lock(mutex);
        armed = true;
    }
    void release(int upTo)
    {
        std::lock_guard<std::mutex> lock(mutex);
        released = std::max(released, upTo);
        changed.notify_all();
    }
    int held()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return heldAt;
    }
};

class HeldReopenPort final : public kvtest::WatchedPort {
public:
    explicit HeldReopenPort(ReopenHold &hold) : m_hold(hold) {}
    bool open(const std::string &device, const platform::SerialSettings &settings) override
    {
        if (settings.rtsOn && device == m_hold.device) {
            std::lock_guard<std::mutex> lock(m_hold.mutex);
            m_held = m_hold.armed;
            m_hold.armed = false;
        }
        return m_port.open(device, settings);
    }
    bool write(const uint8_t *data, int count) override
    {
        if (m_held && m_writes < ReopenHold::kHeldWrites)
            m_hold.hold(++m_writes);
        return m_port.write(data, count);
    }
    using SerialPort::write;

private:
    ReopenHold &m_hold;
    bool m_held = false;
    int m_writes = 0;
};

class DeskReopenStopTest : public DeskNetworkTest {
protected:
    void TearDown() override
    {
        for (ReopenHold &hold : holds)
            hold.release(ReopenHold::kHeldWrites);
        DeskNetworkTest::TearDown();
    }
    // One for each desk of a test; they outlive the desks whose ports use them.
    std::array<ReopenHold, 2> holds;
};

// A stop given while the settings' apply opens the ports anew (the station's port held by the
// test) is in the power lane before the reopening ends, from the desk's stop and from a
// client's "Z" alike, and reaches the station once its port is open.
TEST_F(DeskReopenStopTest, AStopDuringThePortsReopeningWaitsForNothing)
{
    struct Source {
        const char *name;
        std::function<void(LoopbackClient &)> stop;
    };
    const Source sources[] = {
        {"the stop button", [&](LoopbackClient &) { desk->HandleMenuCommand(28); }},
        {"a client's power off", [](LoopbackClient &c) { c.send(net::stateMessage('Z', 0, 0, 0, 0)); }},
    };
    for (size_t i = 0; i < std::size(sources); ++i) {
        const Source &source = sources[i];
        SCOPED_TRACE(source.name);
        ReopenHold &hold = holds[i];
        hold.device = (folder / "sxsim-com1").string();
        configure(freePort());
        startDesk([&hold] { return std::make_unique<HeldReopenPort>(hold); });
        auto client = logIn();
        ASSERT_EQ(ask(QStringLiteral("power on")), QStringLiteral("ok"));
        ASSERT_TRUE(waitFor([&] { return desk->core().powerButtonPressed(); }, 30000));

        desk->HandleMenuCommand(27);
        auto *dialog = desk->settingsWindow().dialog();
        ASSERT_NE(dialog, nullptr);
        hold.arm();
        dialog->findChild<QPushButton *>(QStringLiteral("Apply"))->click();
        // The apply has returned while the station's reopened port waits at its first write.
        ASSERT_TRUE(waitFor([&] { return hold.held() == 1; }, 30000)) << "the apply waited for the ports";
        source.stop(*client);
        hold.release(1);
        ASSERT_TRUE(waitFor([&] { return hold.held() == 2; }, 30000));
        buslink::BusWrite w;
        ASSERT_TRUE(desk->core().link().writeQueue().front(w)) << "the stop waits for the reopening";
        EXPECT_EQ(w.address, buslink::kStationPowerAddress);
        EXPECT_EQ(w.value, 0);
        EXPECT_EQ(hold.held(), 2) << "the reopening ended before the check";
        hold.release(ReopenHold::kHeldWrites);
        EXPECT_TRUE(waitFor([&] { return ask(QStringLiteral("power")) == QStringLiteral("power off"); }, 30000));
        desk->ExitDesk(3);
        desk.reset();
        sim.stop();
    }
}

TEST_F(DeskNetworkTest, WithThePortTakenTheDeskRunsWithoutServer)
{
    const nettest::TakenPort taken;
    ASSERT_NE(taken.port, 0);
    configure(taken.port);
    startDesk();
    EXPECT_EQ(desk->mainWindow()->statusField(1)->text(), QStringLiteral("NetzServer-Fehler: Port %1").arg(port));
    desk->HandleMenuCommand(28 + 2);   // English
    EXPECT_EQ(desk->mainWindow()->statusField(1)->text(), QStringLiteral("Network server error: port %1").arg(port));
    desk->HandleMenuCommand(28 + 1);
    EXPECT_FALSE(desk->core().netServer().running());
    // The desk runs on: the station's power follows its button.
    EXPECT_EQ(ask(QStringLiteral("power off")), QStringLiteral("ok"));
    desk->actions().action(5)->setChecked(true);
    desk->HandleMenuCommand(5);
    EXPECT_TRUE(waitFor([&] { return ask(QStringLiteral("power")) == QStringLiteral("power on"); }, 30000));
}

// "STP-ButtonCli" reopens the client window at start, and a window open at exit sets it.
TEST_F(DeskNetworkTest, TheClientWindowReopensAtStart)
{
    configure(freePort());
    const std::string deskPath = (folder / DeskPreferences::kFileName).string();
    DeskPreferences prefs;
    ASSERT_TRUE(prefs.load(deskPath));
    prefs.reopenButtons = {62};
    ASSERT_TRUE(prefs.save(deskPath).ok);
    makeDesk();
    ASSERT_TRUE(desk->start());
    ASSERT_TRUE(desk->network().window());
    EXPECT_TRUE(desk->network().window()->isOpen());
    EXPECT_TRUE(desk->actions().action(62)->isChecked());
    desk->ExitDesk(3);
    DeskPreferences after;
    ASSERT_TRUE(after.load(deskPath));
    EXPECT_TRUE(after.reopen(62));
}

} // namespace
} // namespace opsdesk
