// sxsim: a Selectrix PC interface or the command station on a pseudo-terminal.

#include "simulator/Simulator.h"
#include "simulator/StationPeer.h"
#include "simulator/WirePacer.h"

#include "platform/Clock.h"
#include "platform/PtyPair.h"
#include "platform/SerialPort.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <ctime>
#include <unistd.h>
#include <vector>

namespace {

// Runs the simulator on a pseudo-terminal until a signal, a control command or a failed poll ends
// it. A single loop reads desk bytes from the master side and control lines from standard input,
// then lets timed work run through tick(). Both feed() and tick() return bytes that go through one
// Output queue, which writes them at the line's pace. The stop flag set by the signal handler is
// tested once per round, so the cleanup after the loop still runs.
volatile std::sig_atomic_t g_stop = 0;

// Storing a flag is about all a handler may safely do, so removing the link and closing the
// terminal are left to main().
void onSignal(int)
{
    g_stop = 1;
}

void installSignals()
{
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;   // no restart: poll() returns at once
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    // With SIGPIPE ignored, a write to a closed standard output fails with an error instead of
    // ending the process before its cleanup.
    std::signal(SIGPIPE, SIG_IGN);
}

// lstat() looks at the link itself, so a link whose target has gone still counts as existing. When
// lstat() fails for whatever reason, exists is false.
bool isSymlink(const std::string &path, bool &exists)
{
    struct stat st {};
    exists = lstat(path.c_str(), &st) == 0;
    return exists && S_ISLNK(st.st_mode);
}

// Makes link point at target. An old link is replaced; any other file is left alone.
bool makeLink(const std::string &link, const std::string &target, std::string &error)
{
    bool exists = false;
    if (isSymlink(link, exists)) {
        // symlink() does not overwrite an existing path, so the old link has to go first.
        if (unlink(link.c_str()) != 0) {
            error = "cannot replace the link " + link + ": " + std::strerror(errno);
            return false;
        }
    } else if (exists) {
        error = link + " exists and is not a symbolic link; it is left alone";
        return false;
    }
    if (symlink(target.c_str(), link.c_str()) != 0) {
        error = "cannot create the link " + link + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// The link is removed only while it still points at this run's device, so one that has since been
// pointed elsewhere stays.
void removeLink(const std::string &link, const std::string &target)
{
    bool exists = false;
    if (link.empty() || !isSymlink(link, exists))
        return;
    char buf[4096];
    // readlink() adds no terminating zero, so the string is built from the returned length.
    ssize_t n = readlink(link.c_str(), buf, sizeof buf - 1);
    if (n >= 0 && std::string(buf, size_t(n)) == target)
        unlink(link.c_str());
}

// Microseconds of CLOCK_MONOTONIC, the clock the timed write log uses.
long long monotonicUs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // For example, 2 s and 345678 ns give 2000000 + 345 = 2000345; the rest below a microsecond is
    // cut off.
    return static_cast<long long>(now.tv_sec) * 1000000LL + now.tv_nsec / 1000;
}

void say(const std::string &text)
{
    std::fputs(text.c_str(), stdout);
    std::fputc('\n', stdout);
    // Standard output is usually buffered in blocks when it is a pipe, so without the flush a
    // reader would wait for the device path and the replies.
    std::fflush(stdout);
}

// A steady clock keeps the pacing unaffected when the system time is set.
int64_t nowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Bytes for the desk that the terminal did not take yet, written at the pace of the line's
// baud rate (as the desk set the terminal) unless full speed was asked for. When nobody
// reads the device for long, the oldest bytes are dropped rather than held without end.
class Output {
public:
    Output(int fd, bool fullSpeed) : m_fd(fd), m_pacer(fullSpeed) {}
    void add(const std::vector<uint8_t> &bytes)
    {
        m_pending.insert(m_pending.end(), bytes.begin(), bytes.end());
        // The limit is 65536 bytes: with 65000 waiting and 1000 added, the oldest 464 are dropped
        // and the newest stay in order.
        if (m_pending.size() > kLimit)
            m_pending.erase(m_pending.begin(), m_pending.end() - kLimit);
        flush();
    }
    // Writes in bursts until the queue is empty, the pacer allows nothing more or the terminal
    // takes nothing. What is left stays queued for a later call.
    void flush()
    {
        if (m_pending.empty())
            return;
        // The rate is read again on each flush because the desk may change it while bytes are
        // waiting.
        m_pacer.setBaud(platform::terminalBaud(m_fd));
        while (!m_pending.empty()) {
            const int64_t now = nowUs();
            const size_t allowed = m_pacer.allowance(now, m_pending.size());
            if (allowed == 0)
                return;
            ssize_t n = ::write(m_fd, m_pending.data(), allowed);
            if (n <= 0)
                return;
            // A write may take fewer bytes than allowed, so the pacer is charged with n, and just
            // those bytes leave the queue.
            m_pacer.sent(now, size_t(n));
            m_pending.erase(m_pending.begin(), m_pending.begin() + n);
        }
    }
    bool waiting() const { return !m_pending.empty(); }
    // Milliseconds until the line takes the next byte (0: at once).
    int waitMs() const { return int((m_pacer.waitUs(nowUs()) + 999) / 1000); }

private:
    static constexpr size_t kLimit = 64 * 1024;
    int m_fd;
    simulator::WirePacer m_pacer;
    std::vector<uint8_t> m_pending;
};

} // namespace

// Returns 2 for bad arguments or a bad script and 1 when the log, terminal or link cannot be set
// up. Options and script are checked first, before anything is created on the system.
int main(int argc, char **argv)
{
    using namespace simulator;
    std::vector<std::string> args(argv + 1, argv + argc);
    ParsedOptions parsed = parseOptions(args);
    if (!parsed.ok) {
        std::fprintf(stderr, "sxsim: %s\nTry sxsim --help.\n", parsed.error.c_str());
        return 2;
    }
    const Options &options = parsed.options;
    if (options.help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }

    std::vector<ScriptEvent> script;
    if (!options.scriptPath.empty()) {
        ParsedScript s = loadScript(options.scriptPath);
        if (!s.ok) {
            std::fprintf(stderr, "sxsim: %s\n", s.error.c_str());
            return 2;
        }
        script = std::move(s.events);
    }

    // The write log is opened before anything is made, so a bad path leaves nothing behind.
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> writeLog(nullptr, std::fclose);
    if (!options.writeLogPath.empty()) {
        writeLog.reset(std::fopen(options.writeLogPath.c_str(), "a"));
        if (!writeLog) {
            std::fprintf(stderr, "sxsim: cannot open the write log %s: %s\n", options.writeLogPath.c_str(),
                         std::strerror(errno));
            return 1;
        }
    }

    platform::PtyPair pty;
    if (!pty.open()) {
        std::fprintf(stderr, "sxsim: %s\n", pty.errorText().c_str());
        return 1;
    }
    const std::string device = pty.slavePath();
    if (!options.linkPath.empty()) {
        std::string error;
        if (!makeLink(options.linkPath, device, error)) {
            std::fprintf(stderr, "sxsim: %s\n", error.c_str());
            return 1;
        }
    }
    installSignals();
    // The path is printed once the link exists, so a program that waits for this line can open
    // either one.
    say(device);

    platform::SystemClock &clock = platform::SystemClock::instance();
    // The callbacks set below hold the bare file pointer of writeLog. Since sim is declared after
    // writeLog, it is destroyed first, and the file outlives them.
    Simulator sim(options, clock);
    if (writeLog) {
        // Each line is flushed, so a reader sees a write as soon as the layout took it.
        sim.layout().setWriteObserver(
            [file = writeLog.get(), times = options.writeLogTimes](int bus, int address, uint8_t value) {
                if (times) {
                    std::fprintf(file, "%d %d %d %lld\n", bus, address, int(value), monotonicUs());
                } else {
                    std::fprintf(file, "%d %d %d\n", bus, address, int(value));
                }
                std::fflush(file);
            });
    }
    if (writeLog && options.writeLogTimes && sim.station()) {
        sim.station()->frameRequested = [file = writeLog.get()] {
            std::fprintf(file, "frame %lld\n", monotonicUs());
            std::fflush(file);
        };
    }
    sim.setScript(std::move(script));
    Output output(pty.masterFd(), options.fullSpeed);

    bool stdinOpen = true;
    std::string stdinBuffer;
    std::vector<uint8_t> buffer(4096);
    while (!g_stop && !sim.quitRequested()) {
        // Bytes held back for the line's pace wait for their time, not for the terminal.
        const int pacedWait = output.waiting() ? output.waitMs() : 0;
        // waitMs() rounds up, so 1 µs left counts as 1 ms and 0 means a byte is due now. Asking
        // for POLLOUT earlier would wake poll() at once whenever the terminal has room, although
        // the pacer still holds the bytes.
        const bool wantWrite = output.waiting() && pacedWait == 0;
        // poll() skips a negative descriptor, so a closed standard input no longer wakes the loop.
        pollfd fds[2] = {{pty.masterFd(), short(POLLIN | (wantWrite ? POLLOUT : 0)), 0},
                         {stdinOpen ? STDIN_FILENO : -1, POLLIN, 0}};
        // The wait is at most 5 ms, so tick() runs regularly on an idle line; a paced wait of 12
        // ms is spread over several rounds.
        int r = ::poll(fds, 2, output.waiting() ? std::clamp(pacedWait, 0, 5) : 5);
        if (r < 0 && errno != EINTR) {
            std::fprintf(stderr, "sxsim: poll failed: %s\n", std::strerror(errno));
            break;
        }
        // revents is looked at only when r is positive, because an interrupted poll() gives no
        // usable results.
        if (r > 0 && (fds[0].revents & POLLIN)) {
            ssize_t n = ::read(pty.masterFd(), buffer.data(), buffer.size());
            if (n > 0)
                output.add(sim.feed(buffer.data(), size_t(n)));
        }
        if (r > 0 && (fds[1].revents & (POLLIN | POLLHUP))) {
            char chunk[1024];
            ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
            if (n <= 0) {
                stdinOpen = false;   // keep running without control lines
            } else {
                stdinBuffer.append(chunk, size_t(n));
                size_t eol;
                // One read may bring several lines or part of one. Complete lines are run in
                // order, and an unfinished tail waits for the next read.
                while ((eol = stdinBuffer.find('\n')) != std::string::npos) {
                    std::string line = stdinBuffer.substr(0, eol);
                    stdinBuffer.erase(0, eol + 1);
                    if (line.find_first_not_of(" \t\r") == std::string::npos)
                        continue;
                    say(sim.control(line));
                }
                // By now the complete lines are gone, so the limit applies to a single unfinished
                // line and keeps input without a newline from growing the buffer endlessly.
                if (stdinBuffer.size() > 4096) {
                    say("error: control line too long");
                    stdinBuffer.clear();
                }
            }
        }
        // This runs even when nothing arrived, since delayed feedbacks and script events depend on
        // time alone. Its bytes queue behind the answers from feed().
        output.add(sim.tick());
        output.flush();
    }

    // Reached after a signal, a quit request or a poll failure. The link goes before the terminal
    // closes, so it is not left pointing at a device that has vanished.
    removeLink(options.linkPath, device);
    pty.close();
    return 0;
}
