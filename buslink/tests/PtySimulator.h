#pragma once

// A simulator of one kind behind a pseudo-terminal, served by its own thread as sxsim serves
// it: tests open the device with real serial ports.

#include "platform/Clock.h"
#include "platform/PtyPair.h"
#include "simulator/Simulator.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace simulator::test {

class PtySimulator {
public:
    explicit PtySimulator(int kind, int frameSize = 418)
    {
        simulator::Options options;
        options.kind = kind;
        options.frameSize = frameSize;
        m_sim = std::make_unique<simulator::Simulator>(options, m_clock);
        m_ok = m_pty.open();
        if (m_ok)
            m_thread = std::thread([this] { serve(); });
    }
    ~PtySimulator() { stop(); }

    bool ok() const { return m_ok; }
    std::string device() const { return m_pty.slavePath(); }

    // Runs f on the simulator while its thread is held off.
    template <typename F>
    auto with(F f)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return f(*m_sim);
    }
    // Ends the serving thread and closes the terminal: the device is gone.
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        m_pty.close();
    }

private:
    void serve()
    {
        std::vector<uint8_t> buffer(4096);
        std::vector<uint8_t> out;
        while (!m_stop) {
            pollfd fd{m_pty.masterFd(), POLLIN, 0};
            ::poll(&fd, 1, 1);
            std::lock_guard<std::mutex> lock(m_mutex);
            if (fd.revents & POLLIN) {
                ssize_t n = ::read(m_pty.masterFd(), buffer.data(), buffer.size());
                if (n > 0) {
                    auto answer = m_sim->feed(buffer.data(), size_t(n));
                    out.insert(out.end(), answer.begin(), answer.end());
                }
            }
            auto unasked = m_sim->tick();
            out.insert(out.end(), unasked.begin(), unasked.end());
            while (!out.empty()) {
                ssize_t n = ::write(m_pty.masterFd(), out.data(), out.size());
                if (n <= 0)
                    break;
                out.erase(out.begin(), out.begin() + n);
            }
        }
    }

    platform::SystemClock m_clock;
    std::unique_ptr<simulator::Simulator> m_sim;
    platform::PtyPair m_pty;
    bool m_ok = false;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::thread m_thread;
};

} // namespace simulator::test
