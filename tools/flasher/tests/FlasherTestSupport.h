/*
 * Gives the flasher tests their tools: builders for Intel HEX text, a host that records what it is
 * told, a simulated station behind a pseudo-terminal and a temporary folder. A typical run opens
 * the path from device() as its serial port. The simulator's thread moves bytes between the
 * terminal and the simulator, and the test looks at the host's records afterwards. Access to the
 * simulator from a test goes through with(), which shares a lock with that thread.
 */
#pragma once

#include "flasher/DeviceImage.h"
#include "flasher/FlasherHost.h"

#include "platform/Clock.h"
#include "platform/PtyPair.h"
#include "simulator/Simulator.h"
#include "simulator/StationPeer.h"
#include "kvtest/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

namespace flasher::test
{

// One Intel HEX record with its checksum.
inline std::string hexRecord(int address, const std::vector<uint8_t> &data, int type = 0)
{
    // Count, address high, address low and type come before the data. The count is one byte, so
    // data must not be longer than 255.
    std::vector<uint8_t> bytes { uint8_t(data.size()), uint8_t(address >> 8), uint8_t(address), uint8_t(type) };
    bytes.insert(bytes.end(), data.begin(), data.end());
    unsigned sum = 0;
    for (uint8_t b : bytes)
        sum += b;
    // The checksum is the negated sum, so that the whole record adds up to 0 modulo 256. For
    // address 0 and data 1, 2 the sum is 5 and the checksum FB, which gives ":020000000102FB".
    bytes.push_back(uint8_t(-int(sum)));
    std::string line = ":";
    // Two digits and the closing zero need three of these.
    char buf[4];
    for (uint8_t b : bytes) {
        std::snprintf(buf, sizeof buf, "%02X", b);
        line += buf;
    }
    return line + "\r\n";
}

inline const std::string kEndRecord = ":00000001FF\r\n";

// A HEX file with one record of count bytes (value = low address byte + 1) at each address.
inline std::string hexFile(const std::vector<std::pair<int, int>> &records)
{
    std::string text;
    for (auto [address, count] : records) {
        std::vector<uint8_t> data;
        // The value follows from the address, so a test can tell where a byte came from: a record
        // at 0x0200 starts with 01. Values wrap, and address 0xFF holds 00.
        for (int i = 0; i < count; ++i)
            data.push_back(uint8_t(address + i + 1));
        text += hexRecord(address, data);
    }
    return text + kEndRecord;
}

// The window as the runs see it: every message kept, questions answered from a list.
class RecordingHost final : public FlasherHost
{
public:
    std::vector<Message> messages;
    std::vector<Message> questions;
    bool yes = true;
    int retries = 0; // how often askRetry answers "repeat"
    std::vector<std::pair<Device, int>> progress;
    std::vector<bool> locks;
    bool details = false;
    std::string detailText;

    void showMessage(const Message &m) override
    {
        std::lock_guard<std::mutex> l(m_mutex);
        messages.push_back(m);
    }
    bool askYesNo(const Message &m) override
    {
        std::lock_guard<std::mutex> l(m_mutex);
        // Yes/no and retry questions share this list and stand in it in the order they were asked.
        questions.push_back(m);
        return yes;
    }
    bool askRetry(const Message &m) override
    {
        std::lock_guard<std::mutex> l(m_mutex);
        questions.push_back(m);
        // With retries = 2 the answers are yes, yes, no. The counter runs on below zero, and the
        // answer stays no.
        return retries-- > 0;
    }
    void setProgress(Device d, int v) override { progress.emplace_back(d, v); }
    void lockControls(bool on) override { locks.push_back(on); }
    bool detailsOpen() override { return details; }
    void clearDetails() override { detailText.clear(); }
    void appendDetails(const std::string &lines) override { detailText += lines; }

    std::string lastText() const { return messages.empty() ? std::string() : messages.back().text; }
    bool said(const std::string &part) const
    {
        for (const Message &m : messages)
            if (m.text.find(part) != std::string::npos)
                return true;
        return false;
    }

private:
    std::mutex m_mutex;
};

// sxsim's station on a real pseudo-terminal, pumped by a thread on the real clock. What the
// station sends unasked (a relayed page's second answer) is held back until the program has
// read what waits, so a loaded test machine never sees two answers arrive together.
class SimOnPty
{
public:
    explicit SimOnPty(simulator::Options options = {})
    {
        // Set here whatever the caller passed in.
        options.kind = 5;
        EXPECT_TRUE(m_pty.open()) << m_pty.errorText();
        m_sim = std::make_unique<simulator::Simulator>(options, platform::SystemClock::instance());
        // A second descriptor on the slave side lets the pump ask how much the program has not
        // read yet. It also keeps the slave open while the program has its port closed, so the
        // master side does not report a hang-up. O_NOCTTY prevents the terminal from becoming the
        // test's controlling one.
        m_slaveProbe = ::open(m_pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        // The thread comes last, since it uses the terminal, the simulator and the probe from its
        // first step.
        m_thread = std::thread([this] { pump(); });
    }
    ~SimOnPty()
    {
        m_stop = true;
        // The pump still uses the probe descriptor until the join returns, so closing has to wait
        // for it.
        m_thread.join();
        if (m_slaveProbe >= 0)
            ::close(m_slaveProbe);
    }
    std::string device() const { return m_pty.slavePath(); }
    // Runs f on the simulator between pump steps.
    template <typename F> auto with(F f)
    {
        // The pump stands still while f runs. f must not call with() again, because the mutex is
        // not recursive.
        std::lock_guard<std::mutex> l(m_mutex);
        return f(*m_sim);
    }

private:
    void pump()
    {
        std::vector<uint8_t> buffer(4096);
        while (!m_stop) {
            pollfd p { m_pty.masterFd(), POLLIN, 0 };
            // The timeout of 1 ms keeps tick() running when no input comes.
            int r = ::poll(&p, 1, 1);
            std::vector<uint8_t> out;
            {
                std::lock_guard<std::mutex> l(m_mutex);
                if (r > 0 && (p.revents & POLLIN)) {
                    ssize_t n = ::read(m_pty.masterFd(), buffer.data(), buffer.size());
                    // Direct answers go out in this same pass; what tick() gives is collected in
                    // m_held.
                    if (n > 0)
                        out = m_sim->feed(buffer.data(), size_t(n));
                }
                std::vector<uint8_t> more = m_sim->tick();
                m_held.insert(m_held.end(), more.begin(), more.end());
            }
            int unread = 0;
            // Held bytes leave when this pass has no direct answer and the slave's input queue is
            // empty. If two answers come up together, the second therefore waits for a later pass,
            // after the program has read the first.
            if (!m_held.empty() && out.empty() && ioctl(m_slaveProbe, FIONREAD, &unread) == 0 && unread == 0) {
                out.swap(m_held);
            }
            size_t done = 0;
            // A write may take just a part of the bytes, so it goes on from where it stopped. The
            // lock is free by now, so a slow reader does not block with().
            while (done < out.size()) {
                ssize_t n = ::write(m_pty.masterFd(), out.data() + done, out.size() - done);
                if (n <= 0)
                    break;
                done += size_t(n);
            }
        }
    }

    platform::PtyPair m_pty;
    std::unique_ptr<simulator::Simulator> m_sim;
    std::mutex m_mutex;
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
    int m_slaveProbe = -1;
    std::vector<uint8_t> m_held;
};

// A folder of its own for one test, removed afterwards.
class TempFolder
{
public:
    explicit TempFolder(const std::string &tag = "")
    {
        m_path = kvtest::makeTempFolder("kv_flasher" + tag);
    }
    ~TempFolder() { kvtest::removeTempFolder(m_path); }
    std::string path() const { return m_path.string(); }
    // Joins the names without creating anything, so it also serves for files that should be
    // missing.
    std::string file(const std::string &name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

} // namespace flasher::test
