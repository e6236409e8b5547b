// sxsim as a child process on a real pseudo-terminal.

#include "platform/SerialPort.h"
#include "simulator/StationPeer.h"
#include "kvtest/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kLimitMs = 5000;   // generous: sanitizer builds start slowly

// The running sxsim with pipes on its stdin and stdout.
class SxsimProcess {
public:
    // If the pipes or the spawn fail, m_pid stays or becomes -1 and started() tells the test.
    explicit SxsimProcess(const std::vector<std::string> &args)
    {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0)
            return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&fa, out[1], STDOUT_FILENO);
        // The child must not keep the parent's ends: holding the write end of its own stdin, it
        // would never see that input close.
        posix_spawn_file_actions_addclose(&fa, in[1]);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        std::vector<std::string> all{SXSIM_PATH};
        all.insert(all.end(), args.begin(), args.end());
        // These pointers refer into the strings of all, which must therefore be complete before
        // the loop and live until the spawn. The list has to end with a null pointer.
        std::vector<char *> argv;
        for (std::string &a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        // posix_spawn returns the error itself, and the pid is not to be relied on after a
        // failure.
        if (posix_spawn(&m_pid, SXSIM_PATH, &fa, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        // The parent then closes the child's ends. With out[1] still open here, readLine() would
        // not see end of file when the child exits.
        posix_spawn_file_actions_destroy(&fa);
        ::close(in[0]);
        ::close(out[1]);
        m_stdin = in[1];
        m_stdout = out[0];
    }
    ~SxsimProcess()
    {
        // Once waitForExit() has collected the child, its pid may belong to another process, so it
        // is neither killed nor waited for again. Otherwise the wait after the kill avoids leaving
        // a zombie.
        if (m_pid > 0 && !m_waited) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_stdin >= 0)
            ::close(m_stdin);
        if (m_stdout >= 0)
            ::close(m_stdout);
    }

    // Tells only that the spawn worked; a program that rejects its options has started too, and
    // shows that by its exit status.
    bool started() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }

    // The next line on stdout, or "" when none comes within the limit.
    std::string readLine()
    {
        auto end = Clock::now() + std::chrono::milliseconds(kLimitMs);
        while (Clock::now() < end) {
            // A read may bring part of a line or several lines, so the rest stays in m_buffer for
            // the next call.
            size_t eol = m_buffer.find('\n');
            if (eol != std::string::npos) {
                std::string line = m_buffer.substr(0, eol);
                m_buffer.erase(0, eol + 1);
                return line;
            }
            pollfd p{m_stdout, POLLIN, 0};
            // Short waits let the loop check its time limit even when nothing arrives.
            if (::poll(&p, 1, 50) > 0) {
                char chunk[256];
                ssize_t n = ::read(m_stdout, chunk, sizeof chunk);
                if (n <= 0)
                    return "";
                m_buffer.append(chunk, size_t(n));
            }
        }
        return "";
    }

    // Takes the next line as the answer, so the device path printed at the start must be read
    // first and commands must go one at a time.
    std::string command(const std::string &line)
    {
        std::string text = line + "\n";
        if (::write(m_stdin, text.data(), text.size()) != ssize_t(text.size()))
            return "";
        return readLine();
    }

    // Exit status once it has ended within the limit; -1 otherwise.
    int waitForExit()
    {
        auto end = Clock::now() + std::chrono::milliseconds(kLimitMs);
        while (Clock::now() < end) {
            int status = 0;
            pid_t r = waitpid(m_pid, &status, WNOHANG);
            if (r == m_pid) {
                m_waited = true;
                // Death by a signal is reported as the shell does it, SIGKILL (9) as 137, and so
                // cannot pass for a normal exit with 0.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            // With no descriptors, poll() is just a 10 ms sleep.
            poll(nullptr, 0, 10);
        }
        return -1;
    }

private:
    pid_t m_pid = -1;
    int m_stdin = -1;
    int m_stdout = -1;
    bool m_waited = false;
    std::string m_buffer;
};

// Comes back short when the limit passes, and can return more than count because chunks are kept
// whole. The callers' size checks catch both.
std::vector<uint8_t> readExactly(platform::SerialPort &port, size_t count)
{
    std::vector<uint8_t> data;
    auto end = Clock::now() + std::chrono::milliseconds(kLimitMs);
    while (data.size() < count && Clock::now() < end) {
        if (!port.waitReadable(50))
            continue;
        uint8_t chunk[512];
        int n = port.readAvailable(chunk, int(sizeof chunk));
        if (n > 0)
            data.insert(data.end(), chunk, chunk + n);
    }
    return data;
}

// Declared before the process in each test, so it is destroyed after it and the folder outlives
// sxsim.
struct TempDir {
    fs::path path;
    TempDir()
    {
        path = kvtest::makeTempFolder("sxsim");
    }
    ~TempDir() { kvtest::removeTempFolder(path); }
};

} // namespace

TEST(SxsimProcess, AnswersFramesOnTheDeviceAndObeysControlLines)
{
    TempDir dir;
    const std::string link = (dir.path / "ttySX0").string();
    SxsimProcess sim({"--kind", "5", "--frame", "322", "--link", link});
    ASSERT_TRUE(sim.started());
    // The first line names the pseudo-terminal, and its arrival also tells that the device can be
    // opened.
    const std::string device = sim.readLine();
    ASSERT_FALSE(device.empty());
    ASSERT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link).string(), device);

    platform::PosixSerialPort port;
    ASSERT_TRUE(port.open(link, {230400})) << port.errorText();
    ASSERT_TRUE(port.write({0x78, 0xC3}));
    std::vector<uint8_t> frame = readExactly(port, simulator::kSmallFrame);
    ASSERT_EQ(int(frame.size()), simulator::kSmallFrame);

    EXPECT_EQ(sim.command("write 0 10 5"), "ok");
    EXPECT_EQ(sim.command("power on"), "ok");
    ASSERT_TRUE(port.write({0x78, 0xC3}));
    frame = readExactly(port, simulator::kSmallFrame);
    ASSERT_EQ(int(frame.size()), simulator::kSmallFrame);
    // In the small frame 96 bytes of slot table, six columns of 16, stand before the SX data.
    EXPECT_EQ(frame[96 + 10], 5);
    EXPECT_NE(frame[96 + simulator::kFramePowerOffset], 0);

    ASSERT_TRUE(port.write({0x00, 0x80 + 20, 0x07}));
    // Waiting for the answer makes sure the write has been handled before its value is asked for
    // over stdin, a separate channel.
    EXPECT_EQ(readExactly(port, 1).size(), 1u);
    EXPECT_EQ(sim.command("get 0 20"), "bus 0 address 20 value 7");

    EXPECT_EQ(sim.command("quit"), "bye");
    EXPECT_EQ(sim.waitForExit(), 0);
    // symlink_status() looks at the link itself; following it would report a dangling link as
    // gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(link))) << "the link is removed at the end";
}

// A frame of 418 bytes at 9600 baud takes about 435 ms on the line; at full speed it takes
// as long as the terminal needs.
TEST(SxsimProcess, AnswersAtTheBaudRateUnlessFullSpeedIsAsked)
{
    // Starts a fresh process for each measurement. It returns a value, so only EXPECT macros can
    // be used inside.
    auto frameTime = [](const std::vector<std::string> &args) {
        SxsimProcess sim(args);
        EXPECT_TRUE(sim.started());
        const std::string device = sim.readLine();
        platform::PosixSerialPort port;
        EXPECT_TRUE(port.open(device, {9600})) << port.errorText();
        const auto start = Clock::now();
        EXPECT_TRUE(port.write({0x78, 0x83}));
        EXPECT_EQ(readExactly(port, simulator::kLargeFrame).size(), size_t(simulator::kLargeFrame));
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    };
    // 418 bytes of 10 bits at 9600 baud need 435 ms; 420 leaves room for the burst sent at once
    // and for rounding.
    EXPECT_GE(frameTime({"--kind", "5"}), 420);
    EXPECT_LT(frameTime({"--kind", "5", "--full-speed"}), 420);
}

TEST(SxsimProcess, EndsCleanlyOnSigterm)
{
    TempDir dir;
    const std::string link = (dir.path / "ttySX1").string();
    fs::create_symlink("/dev/null", link);   // an old link is replaced
    SxsimProcess sim({"--kind", "1", "--link", link});
    ASSERT_TRUE(sim.started());
    const std::string device = sim.readLine();
    ASSERT_FALSE(device.empty());
    EXPECT_EQ(fs::read_symlink(link).string(), device);

    platform::PosixSerialPort port;
    ASSERT_TRUE(port.open(device, {57600})) << port.errorText();
    ASSERT_TRUE(port.write({0x7F, 0x7F}));
    EXPECT_EQ(readExactly(port, 1), std::vector<uint8_t>{0x00});

    kill(sim.pid(), SIGTERM);
    // Status 0 and not 143 (128 + 15) shows that the signal was handled and not simply fatal.
    EXPECT_EQ(sim.waitForExit(), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
}

TEST(SxsimProcess, NeverReplacesARegularFileAndRefusesBadOptions)
{
    TempDir dir;
    const fs::path file = dir.path / "precious.txt";
    {
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before sxsim starts.
        std::ofstream(file) << "keep me";
    }
    {
        SxsimProcess sim({"--link", file.string()});
        ASSERT_TRUE(sim.started());
        // An unusable link path ends with 1, bad options or a bad script with 2.
        EXPECT_EQ(sim.waitForExit(), 1);
    }
    std::ifstream in(file);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "keep me");

    // 300 is neither of the two frame sizes, 322 and 418.
    SxsimProcess bad({"--frame", "300"});
    EXPECT_EQ(bad.waitForExit(), 2);

    const fs::path script = dir.path / "bad.txt";
    std::ofstream(script) << "at 10 ms set bus 5 address 1 bit 1\n";
    SxsimProcess badScript({"--script", script.string()});
    EXPECT_EQ(badScript.waitForExit(), 2);
}

TEST(SxsimProcess, BootLoaderFromTheStartOrOnRequest)
{
    SxsimProcess sim({"--kind", "5", "--bootloader"});
    ASSERT_TRUE(sim.started());
    const std::string device = sim.readLine();
    ASSERT_FALSE(device.empty());
    platform::PosixSerialPort port;
    ASSERT_TRUE(port.open(device, {230400})) << port.errorText();

    ASSERT_TRUE(port.write({'V'}));
    std::vector<uint8_t> version = readExactly(port, 10);
    ASSERT_EQ(version.size(), 10u);
    EXPECT_EQ(version[0], 'v');
    ASSERT_TRUE(port.write({'R'}));
    EXPECT_EQ(readExactly(port, 1), std::vector<uint8_t>{'r'});
    // After 'R' the station is back in normal operation and answers the probe with a frame, the
    // large one since no size was given.
    ASSERT_TRUE(port.write({0x78, 0x83}));
    EXPECT_EQ(readExactly(port, simulator::kLargeFrame).size(), size_t(simulator::kLargeFrame));

    EXPECT_EQ(sim.command("bootloader"), "ok");
    // Switching the device off does not touch the station's own boot loader, which still accepts a
    // page address.
    EXPECT_EQ(sim.command("device off"), "ok");
    ASSERT_TRUE(port.write({'U', 0x00, 0x80}));
    EXPECT_EQ(readExactly(port, 1), std::vector<uint8_t>{'u'});
    EXPECT_EQ(sim.command("quit"), "bye");
    EXPECT_EQ(sim.waitForExit(), 0);
}
