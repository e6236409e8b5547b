// The station search against sxsim as a program of its own, whose answers come in at the
// pace of the line's baud rate, piece by piece, as a station's do over its adapter.
#include "linkconfig/LinkConfig.h"

#include "buslink/StationFrame.h"
#include "flasher/StationLink.h"

#include "kvtest/TempFolder.h"
#include "kvtest/WatchedPort.h"
#include "platform/SerialPort.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace fs = std::filesystem;

namespace
{

using Deadline = std::chrono::steady_clock;

// sxsim started on a pseudo-terminal linked as `link`, ended with the test.
class SxsimProgram
{
public:
    SxsimProgram(const fs::path &link, int frameSize)
    {
        std::vector<std::string> args { SXSIM_PATH, "--kind", "5", "--frame", std::to_string(frameSize), "--link",
            link.string() };
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&m_pid, SXSIM_PATH, &files, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&files);
        const auto until = Deadline::now() + std::chrono::seconds(20);
        while (m_pid > 0 && !fs::is_symlink(link) && Deadline::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        m_ready = m_pid > 0 && fs::is_symlink(link);
    }
    ~SxsimProgram()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    bool ready() const { return m_ready; }

private:
    pid_t m_pid = -1;
    bool m_ready = false;
};

// The presence probes written through the ports of a search, and how many of them a loaded
// machine answered late: their whole frame was first seen waiting after the probe's watch.
struct ProbeLog {
    int probes = 0;
    int late = 0;
    int64_t probeMs = -1;
    int64_t frameSeenMs = -1;
    static constexpr int64_t kWatchMs = 100; // the probe's own watch
    static int64_t now() { return platform::SystemClock::instance().nowMs(); }
    // The probe before the one now written: late where its frame came after its watch.
    void probed()
    {
        if (probeMs >= 0 && (frameSeenMs < 0 || frameSeenMs - probeMs > kWatchMs))
            ++late;
        ++probes;
        probeMs = now();
        frameSeenMs = -1;
    }
};

// A serial port that logs the presence probes written through it.
class CountingPort final : public kvtest::WatchedPort
{
public:
    explicit CountingPort(ProbeLog &log)
        : m_log(log)
    {
    }
    bool write(const uint8_t *data, int count) override
    {
        if (count == 2 && data[0] == 0x78 && data[1] == 0x83)
            m_log.probed();
        return m_port.write(data, count);
    }
    using platform::SerialPort::write;
    int bytesWaiting() override
    {
        const int n = m_port.bytesWaiting();
        if (n >= 322 && m_log.probeMs >= 0 && m_log.frameSeenMs < 0)
            m_log.frameSeenMs = ProbeLog::now();
        return n;
    }

private:
    ProbeLog &m_log;
};

struct SilentHost final : linkconfig::LinkConfigHost {
    void showMessage(const flasher::Message &) override { }
    bool askYesNo(const flasher::Message &) override { return true; }
    void searchOpened() override { }
    void searchStep(int, const std::string &) override { }
    void searchClosed() override { }
    bool ending() const override { return false; }
};

class SimulatorSearch : public ::testing::TestWithParam<int>
{
protected:
    kvtest::TempFolder folder { "linkconfig-sim" };
    fs::path link() const { return folder.path() / "sxsim-com1"; }
};

} // namespace

// Each probe of a freshly started station finds it: the answer is taken as the frame it is
// once the whole frame waits, not at a count it passes on its way in.
TEST_P(SimulatorSearch, EveryProbeFindsTheStation)
{
    SxsimProgram sim(link(), GetParam());
    ASSERT_TRUE(sim.ready());
    platform::PosixSerialPort port;
    platform::SerialSettings settings;
    settings.baud = flasher::kStationBaud;
    ASSERT_TRUE(port.open(link().string(), settings)) << port.errorText();
    platform::Clock &clock = platform::SystemClock::instance();
    for (int probe = 1; probe <= 10; ++probe) {
        bool found = flasher::probeStation(port, clock, 200);
        // A loaded machine may hold the simulator past the probe's 100 ms watch: its whole frame
        // then comes late, and the probe is asked again. A frame misjudged on its way in leaves
        // only its rest waiting, never a whole frame.
        for (int late = 0; !found && late < 5 && buslink::awaitStationFrame(port, clock, 2000) != 0; ++late)
            found = flasher::probeStation(port, clock, 200);
        EXPECT_TRUE(found) << "probe " << probe;
    }
}

// linkconfig's search finds the station on COM 1 with the first probe of its first search.
TEST_P(SimulatorSearch, TheFirstSearchFindsTheStationWithItsFirstProbe)
{
    SxsimProgram sim(link(), GetParam());
    ASSERT_TRUE(sim.ready());
    common::GeneralPreferences general;
    general.comPort(1)->device = link().filename().string();
    for (int n = 2; n <= common::kComPortCount; ++n)
        general.comPort(n)->device = "/nonexistent/com" + std::to_string(n);
    ProbeLog log;
    SilentHost host;
    const int found = linkconfig::probeStationPorts(
        general, folder.path().string(), [&log] { return std::make_unique<CountingPort>(log); },
        platform::SystemClock::instance(), host);
    EXPECT_EQ(found, 1);
    // The first probe finds it, unless a loaded machine held the simulator's answer past the
    // probe's watch (the search then asks again); a probe whose frame came in time and was
    // refused is the fault.
    EXPECT_EQ(log.probes, 1 + log.late) << log.late << " answered late";
}

INSTANTIATE_TEST_SUITE_P(Frames, SimulatorSearch, ::testing::Values(322, 418));
