// How long a BusWrite takes from being queued to its bytes arriving at the far end of a
// pseudo-terminal: 1000 writes each, median and 99th percentile in microseconds.
//
// A worker thread runs the desk's bus steps (send one queued write, poll the ports, wait on
// the ports or a wake-up for at most 2 ms); the producer wakes it as a posted command does.
// The far end plays the interface: a two-byte PC interface answering its poll requests, or the
// command station answering frame requests. The station sends its frames at the pace of its
// 230400-baud line (418 bytes, about 18 ms), so a write waits for the next frame there; a
// pseudo-terminal itself has no line delay.
#include "buslink/BusLink.h"
#include "buslinktest/LinkAccess.h"

#include "platform/Clock.h"
#include "platform/PtyPair.h"
#include "platform/SerialPort.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

using namespace buslink;
using Steady = std::chrono::steady_clock;

constexpr int kWrites = 1000;
constexpr int kRowStandard = 5;   // a two-byte PC interface (kind 1)
constexpr int kRowStation = 6;    // the command station (kind 5)
constexpr int kFrameSize = 418;
constexpr int kStationBaud = 230400;

// The interface at the master side of the terminal. It records when each write's bytes arrive.
class FarEnd {
public:
    FarEnd(int masterFd, bool station) : m_fd(masterFd), m_station(station)
    {
        m_thread = std::thread([this] { run(); });
    }
    ~FarEnd()
    {
        m_stop = true;
        m_thread.join();
    }
    // The number of writes arrived so far and the time the last one arrived.
    uint64_t arrived() const { return m_arrived.load(std::memory_order_acquire); }
    // Blocks until more than `count` writes have arrived.
    void waitBeyond(uint64_t count) const { m_arrived.wait(count, std::memory_order_acquire); }
    Steady::time_point lastArrival() const { return m_lastArrival; }

private:
    void say(const std::vector<uint8_t> &bytes)
    {
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::write(m_fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                return;
            done += size_t(n);
        }
    }
    void writeArrived()
    {
        m_lastArrival = Steady::now();
        m_arrived.fetch_add(1, std::memory_order_release);
        m_arrived.notify_all();
    }
    void run()
    {
        std::vector<uint8_t> in;
        uint8_t buffer[4096];
        while (!m_stop) {
            pollfd fd{m_fd, POLLIN, 0};
            if (::poll(&fd, 1, 1) <= 0)
                continue;
            ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                continue;
            in.insert(in.end(), buffer, buffer + n);
            size_t used = m_station ? stationParse(in) : pcParse(in);
            in.erase(in.begin(), in.begin() + long(used));
        }
    }
    // Poll pairs (a, a) or 7F 7F, and writes (address + 0x80, value).
    size_t pcParse(const std::vector<uint8_t> &in)
    {
        size_t i = 0;
        while (i + 2 <= in.size()) {
            if (in[i] >= 0x80) {
                writeArrived();
            } else if (in[i] == 0x7F) {
                say({0x80});
                m_pairs = 0;
            } else if (++m_pairs == 8) {
                say(std::vector<uint8_t>(8, 0));
                m_pairs = 0;
            }
            i += 2;
        }
        return i;
    }
    // Frame requests 78 C3, the identity request 81, bus writes (bus, address + 0x80, value).
    size_t stationParse(const std::vector<uint8_t> &in)
    {
        size_t i = 0;
        for (;;) {
            if (i >= in.size())
                return i;
            const uint8_t b = in[i];
            if (b == 0x78) {
                if (i + 2 > in.size())
                    return i;
                // The frame takes its time on the station's line.
                std::this_thread::sleep_for(std::chrono::microseconds(int64_t(kFrameSize) * 10 * 1000000 / kStationBaud));
                say(std::vector<uint8_t>(kFrameSize, 0));
                i += 2;
            } else if (b == 0x81) {
                say({0, 0, 0, 0, 5, 2, 0});
                i += 1;
            } else if (b == 0 || b == 1) {
                if (i + 3 > in.size())
                    return i;
                writeArrived();
                say({0});
                i += 3;
            } else {
                i += 1;
            }
        }
    }

    int m_fd;
    bool m_station;
    int m_pairs = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<uint64_t> m_arrived{0};
    Steady::time_point m_lastArrival;
    std::thread m_thread;
};

// The desk's worker, reduced to its bus steps and its pause.
class BusWorker {
public:
    explicit BusWorker(BusLink &link) : m_link(link), m_wake(::eventfd(0, EFD_NONBLOCK))
    {
        m_thread = std::thread([this] { run(); });
    }
    ~BusWorker()
    {
        m_stop = true;
        wake();
        m_thread.join();
        ::close(m_wake);
    }
    void wake()
    {
        uint64_t one = 1;
        (void)!::write(m_wake, &one, sizeof one);
    }

private:
    void run()
    {
        while (!m_stop) {
            m_link.SendQueuedBusWrite();
            m_link.PollSerialPorts();
            std::vector<pollfd> fds{pollfd{m_wake, POLLIN, 0}};
            for (int fd : m_link.portDescriptors())
                fds.push_back(pollfd{fd, POLLIN, 0});
            ::poll(fds.data(), nfds_t(fds.size()), 2);
            uint64_t drained = 0;
            (void)!::read(m_wake, &drained, sizeof drained);
        }
    }

    BusLink &m_link;
    int m_wake;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

void writeLatency(benchmark::State &state, bool station)
{
    platform::PtyPair pty;
    if (!pty.open()) {
        state.SkipWithError(pty.errorText().c_str());
        return;
    }
    FarEnd far(pty.masterFd(), station);
    BusLink link(platform::SystemClock::instance(), [] { return std::make_unique<platform::PosixSerialPort>(); },
                 [&pty](int n) { return n == 1 ? pty.slavePath() : std::string("/nonexistent"); });
    link.LoadInterfaceTypes();
    const int line = station ? 0 : 2;
    link.busLine(line) = BusLineEntry{1, 1, 0};
    link.comPortInfo(1).row = int8_t(station ? kRowStation : kRowStandard);
    link.comPortInfo(1).used = 1;
    link.OpenAllSerialPorts();
    if (link.portState(1).handle == 0 || (station && link.frameSize() != kFrameSize)) {
        state.SkipWithError("the interface did not open");
        return;
    }
    BusWorker worker(link);

    std::vector<double> micros;
    micros.reserve(kWrites);
    for (auto _ : state) {
        micros.clear();
        for (int i = 0; i < kWrites; ++i) {
            const uint64_t before = far.arrived();
            const auto queued = Steady::now();
            BusLinkTestAccess::queueWrite(link, BusWrite{line, 20 + i % 64, i & 0xFF, 6});
            worker.wake();
            while (far.arrived() == before)
                far.waitBeyond(before);
            micros.push_back(std::chrono::duration<double, std::micro>(far.lastArrival() - queued).count());
        }
    }
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
    state.counters["max_us"] = micros.back();
}

void BM_BusWriteLatencyPcInterface(benchmark::State &state)
{
    writeLatency(state, false);
}
void BM_BusWriteLatencyCommandStation(benchmark::State &state)
{
    writeLatency(state, true);
}

BENCHMARK(BM_BusWriteLatencyPcInterface)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BusWriteLatencyCommandStation)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
