// The stop and a click under a flood of writes, counted in frames of the command station.
//
// The station sits at the far end of a pseudo-terminal and sends its frames at the pace of
// its 230400-baud line (418 bytes, about 18 ms). The desk's side is the bus link and the
// network server, served by a worker thread as the desk serves them. Two floods:
// - network: a permitted client sends 3000 bus-write messages (its budget fills), then keeps
//   sending;
// - timetable: a sequence writes the bus in a loop without a wait (and sends loco speed
//   commands), 3000 writes first, then on every turn.
// While the flood goes on, the stop (station power off) is clicked and then a turnout on bus
// 1: the figures are the frames the station sent from the click until the write reached it.
// Goals: the stop within 2 frames, the click within 3.
#include "opsdesk/NetMessage.h"
#include "opsdesk/NetServer.h"

#include "buslink/BusLink.h"
#include "buslinktest/LinkAccess.h"
#include "platform/Clock.h"
#include "platform/PtyPair.h"
#include "platform/SerialPort.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace buslink;
using Steady = std::chrono::steady_clock;

constexpr int kFloodWrites = 3000;
constexpr int kRowStation = 6;
constexpr int kFrameSize = 418;
constexpr int kStationBaud = 230400;

// The command station at the master side of the terminal: frames at the wire pace, an answer
// byte for every command and write. It counts its frames and notes the frame each write came in.
class Station {
public:
    explicit Station(int fd) : m_fd(fd) { m_thread = std::thread([this] { run(); }); }
    ~Station()
    {
        m_stop = true;
        m_thread.join();
    }
    uint64_t frames() const { return m_frames.load(); }
    // The frame count when (bus, address, value) arrived after `since` writes; 0 while not.
    uint64_t arrivalOf(int bus, int address, int value, size_t since) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (size_t i = since; i < m_writes.size(); ++i)
            if (m_writes[i][0] == bus && m_writes[i][1] == address && m_writes[i][2] == value)
                return uint64_t(m_writes[i][3]);
        return 0;
    }
    size_t writeCount() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_writes.size();
    }
    uint64_t commands() const { return m_commands.load(); }

private:
    void say(const uint8_t *bytes, size_t count)
    {
        size_t done = 0;
        while (done < count) {
            const ssize_t n = ::write(m_fd, bytes + done, count - done);
            if (n <= 0)
                return;
            done += size_t(n);
        }
    }
    void run()
    {
        std::vector<uint8_t> in;
        uint8_t buffer[4096];
        while (!m_stop) {
            pollfd fd{m_fd, POLLIN, 0};
            if (::poll(&fd, 1, 1) <= 0)
                continue;
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                continue;
            in.insert(in.end(), buffer, buffer + n);
            in.erase(in.begin(), in.begin() + long(parse(in)));
        }
    }
    size_t parse(const std::vector<uint8_t> &in)
    {
        size_t i = 0;
        const uint8_t zero = 0;
        for (;;) {
            if (i >= in.size())
                return i;
            const uint8_t b = in[i];
            if (b == 0x78) {
                if (i + 2 > in.size())
                    return i;
                std::this_thread::sleep_for(std::chrono::microseconds(int64_t(kFrameSize) * 10 * 1000000 / kStationBaud));
                std::vector<uint8_t> frame(2 * 96, 0);
                frame.insert(frame.end(), m_sx.begin(), m_sx.end());
                ++m_frames;
                say(frame.data(), frame.size());
                i += 2;
            } else if (b == 0x81) {
                const uint8_t id[7] = {0, 0, 0, 0, 5, 2, 0};
                say(id, sizeof id);
                i += 1;
            } else if (b == 0x79) {
                if (i + 5 > in.size())
                    return i;
                ++m_commands;
                say(&zero, 1);
                i += 5;
            } else if (b == 0 || b == 1) {
                if (i + 3 > in.size())
                    return i;
                const int a = in[i + 1] - 0x80;
                const int v = in[i + 2];
                if (a >= 0 && a < 112)
                    m_sx[size_t(b == 0 ? a : 113 + a)] = uint8_t(v);
                else if (b == 0 && a == 127)
                    m_sx[112] = uint8_t(v);
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_writes.push_back({b, a, v, int(m_frames.load())});
                }
                say(&zero, 1);
                i += 3;
            } else {
                i += 1;
            }
        }
    }

    int m_fd;
    std::array<uint8_t, 226> m_sx{};
    std::atomic<bool> m_stop{false};
    std::atomic<uint64_t> m_frames{0};
    std::atomic<uint64_t> m_commands{0};
    mutable std::mutex m_mutex;
    std::vector<std::array<int, 4>> m_writes;
    std::thread m_thread;
};

// What the desk does for a network client, reduced to the bus: writes queued with the
// evaluation left to the sending, the client's budget, the station power.
class Host final : public opsdesk::NetServerHost {
public:
    explicit Host(BusLink &link) : m_link(link)
    {
        m_permitted[0].name = "Pult";
        m_permitted[0].active = 1;
    }
    std::atomic<uint64_t> messages{0};   // write messages the server took
    void writeLog(const std::string &) override {}
    std::string uiText(int) const override { return {}; }
    const std::array<common::PermittedClient, common::kPermittedClientCount> &permittedClients() const override
    {
        return m_permitted;
    }
    size_t waitingWrites(int client) const override { return m_link.writeQueue().waitingOf(client); }
    bool clientWritesFull() const override { return m_link.writeQueue().laneFull(BusWriteQueue::Lane::Network); }
    std::string busWrite(int line, int address, int value) override
    {
        ++messages;
        BusWrite w{line, address, value, 0};
        w.evaluateWhenSent = true;
        w.fromClient = true;
        return BusLinkTestAccess::queueWrite(m_link, w) ? "" : "Schreibpuffer voll";
    }
    void switchTimetable(int, bool) override {}
    bool setBlockState(int, int, const std::string &) override { return true; }
    void requestBlock(int, const std::string &) override {}
    bool releaseBlock(int, const std::string &) override { return true; }
    void requestRoute(int, bool) override {}
    void setAutomaticSignals(bool) override {}
    bool switchButton(int, int) override { return true; }
    bool buttonOn(int) const override { return false; }
    void setStationPower(bool on) override
    {
        m_link.SwitchStationPower(false, on ? BusLink::PowerRequest::On : BusLink::PowerRequest::Off);
    }
    std::string diagramPath() const override { return "Anlage.bws"; }
    std::optional<std::vector<uint8_t>> fileForRequest(int) const override { return std::nullopt; }
    uint8_t busValue(int line, int address) const override { return uint8_t(m_link.image().get(line, address)); }
    std::array<bool, 3> toolbarStates() const override { return {}; }
    std::vector<opsdesk::net::BlockFields> busyBlocks() const override { return {}; }
    std::vector<std::pair<int, bool>> drawnButtons() const override { return {}; }

private:
    BusLink &m_link;
    std::array<common::PermittedClient, common::kPermittedClientCount> m_permitted{};
};

// The desk's worker reduced to the bus, the network and (for the timetable flood) a sequence
// that writes in a loop without a wait.
class Worker {
public:
    Worker(BusLink &link, opsdesk::NetServer &server, bool timetableFlood)
        : m_link(link), m_server(server), m_timetable(timetableFlood)
    {
        m_thread = std::thread([this] { run(); });
    }
    ~Worker()
    {
        m_stop = true;
        m_thread.join();
    }
    std::atomic<uint64_t> timetableWrites{0};

private:
    void timetableTurn()
    {
        const WriteSourceScope source(kWriteSourceTimetable);
        // One turn of the loop: as many writes as the first flood still needs, then a few.
        const int count = timetableWrites < kFloodWrites ? 500 : 8;
        for (int i = 0; i < count; ++i) {
            const uint64_t n = timetableWrites++;
            BusLinkTestAccess::queueWrite(m_link, BusWrite{int(n % 2), int(n / 2 % 100), int(n & 0xFF), OriginTimetable, 1, 10});
        }
        OrbaCommandEntry speed;
        speed.code = 3;
        speed.slot = uint8_t(timetableWrites % 16);
        speed.value = uint8_t(timetableWrites % 100);
        m_link.queueOrbaCommand(speed);
    }
    void run()
    {
        while (!m_stop) {
            m_link.SendQueuedBusWrite();
            m_link.PollSerialPorts();
            m_server.ServeNetwork();
            m_server.SendNetRelays();
            if (m_timetable)
                timetableTurn();
            std::vector<pollfd> fds;
            for (int fd : m_link.portDescriptors())
                fds.push_back(pollfd{fd, POLLIN, 0});
            for (int fd : m_server.descriptors())
                fds.push_back(pollfd{fd, POLLIN, 0});
            ::poll(fds.data(), nfds_t(fds.size()), m_server.busy() ? 0 : 1);
        }
    }

    BusLink &m_link;
    opsdesk::NetServer &m_server;
    bool m_timetable;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// A permitted client that logs in and floods bus-write messages until stopped.
class FloodClient {
public:
    explicit FloodClient(int port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(uint16_t(port));
        ok = ::connect(m_fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
        const int on = 1;
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        opsdesk::net::NetMessage login{};
        login[0] = 'Y';
        login[1] = '0';
        login[2] = 4;
        std::memcpy(login.data() + 3, "Pult", 4);
        send(login);
        uint8_t reply[64];
        size_t got = 0;
        while (ok && got < sizeof reply) {
            const ssize_t n = ::recv(m_fd, reply + got, sizeof reply - got, 0);
            if (n <= 0)
                ok = false;
            else
                got += size_t(n);
        }
        m_reader = std::thread([this] { drain(); });
    }
    ~FloodClient()
    {
        stopFlood();
        ::shutdown(m_fd, SHUT_RDWR);
        m_reader.join();
        ::close(m_fd);
    }
    void sendWrites(int count)
    {
        for (int i = 0; i < count; ++i)
            send(writeMessage(m_sent++));
    }
    void startFlood()
    {
        m_flooding = true;
        m_flood = std::thread([this] {
            while (m_flooding)
                send(writeMessage(m_sent++));
        });
    }
    void stopFlood()
    {
        m_flooding = false;
        if (m_flood.joinable())
            m_flood.join();
    }
    bool ok = false;

private:
    static opsdesk::net::NetMessage writeMessage(uint64_t n)
    {
        opsdesk::net::NetMessage m{};
        m[0] = uint8_t(opsdesk::net::kFirstBusWrite + int(n % 2));
        m[1] = uint8_t(n / 2 % 100);
        m[2] = uint8_t(n);
        return m;
    }
    void send(const opsdesk::net::NetMessage &m)
    {
        size_t done = 0;
        while (done < m.size()) {
            const ssize_t n = ::send(m_fd, m.data() + done, m.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            done += size_t(n);
        }
    }
    // What the desk sends (heartbeats, state messages) is read and dropped.
    void drain()
    {
        uint8_t buffer[4096];
        while (::recv(m_fd, buffer, sizeof buffer, 0) > 0) {
        }
    }

    int m_fd = -1;
    uint64_t m_sent = 0;
    std::atomic<bool> m_flooding{false};
    std::thread m_flood;
    std::thread m_reader;
};

// Frames from now until (bus, address, value) reaches the station; -1 when it never came.
int framesUntil(const Station &station, int bus, int address, int value, const std::function<void()> &click)
{
    const size_t since = station.writeCount();
    const uint64_t before = station.frames();
    click();
    const auto end = Steady::now() + std::chrono::seconds(30);
    while (Steady::now() < end) {
        if (const uint64_t at = station.arrivalOf(bus, address, value, since))
            return int(at - before);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return -1;
}

void flood(benchmark::State &state, bool timetable)
{
    platform::PtyPair pty;
    if (!pty.open()) {
        state.SkipWithError(pty.errorText().c_str());
        return;
    }
    Station station(pty.masterFd());
    BusLink link(platform::SystemClock::instance(), [] { return std::make_unique<platform::PosixSerialPort>(); },
                 [&pty](int n) { return n == 1 ? pty.slavePath() : std::string("/nonexistent"); });
    link.LoadInterfaceTypes();
    for (int line : {0, 1})
        link.busLine(line) = BusLineEntry{1, 1, 0};
    link.comPortInfo(1).row = int8_t(kRowStation);
    link.comPortInfo(1).used = 1;
    link.OpenAllSerialPorts();
    if (link.portState(1).handle == 0 || link.frameSize() != kFrameSize) {
        state.SkipWithError("the station did not open");
        return;
    }
    Host host(link);
    platform::SystemClock &clock = platform::SystemClock::instance();
    opsdesk::NetServer server(host, clock);
    server.StartNetServer(0);
    int stopFrames = -1, clickFrames = -1;
    size_t queuedAtStop = 0;
    {
        Worker worker(link, server, timetable);
        std::unique_ptr<FloodClient> client;
        if (!timetable) {
            client = std::make_unique<FloodClient>(server.port());
            if (!client->ok) {
                state.SkipWithError("the client did not log in");
                return;
            }
            // The client's budget full: the server takes its further writes as the bus takes them.
            client->sendWrites(kFloodWrites);
            while (host.messages < uint64_t(opsdesk::NetServer::kClientWriteBudget))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            client->startFlood();
        } else {
            while (worker.timetableWrites < uint64_t(kFloodWrites))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        for (auto _ : state) {
            queuedAtStop = link.writeQueue().size();
            stopFrames = framesUntil(station, 0, 127, 0,
                                     [&] { link.SwitchStationPower(false, BusLink::PowerRequest::Off); });
            clickFrames = framesUntil(station, 1, 105, 0x04, [&] { BusLinkTestAccess::queueWrite(link, BusWrite{1, 105, 0x04, 6}); });
        }
        if (client)
            client->stopFlood();
    }
    state.counters["writes_flooded"] = double(timetable ? kFloodWrites : host.messages.load());
    state.counters["queued_at_stop"] = double(queuedAtStop);
    state.counters["stop_frames"] = stopFrames;
    state.counters["click_frames"] = clickFrames;
    state.counters["stop_ok"] = stopFrames >= 0 && stopFrames <= 2 ? 1 : 0;
    state.counters["click_ok"] = clickFrames >= 0 && clickFrames <= 3 ? 1 : 0;
}

void BM_StopUnderANetworkFlood(benchmark::State &state)
{
    flood(state, false);
}
void BM_StopUnderATimetableLoop(benchmark::State &state)
{
    flood(state, true);
}

BENCHMARK(BM_StopUnderANetworkFlood)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StopUnderATimetableLoop)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
