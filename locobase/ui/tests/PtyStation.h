#pragma once

#include "platform/Clock.h"
#include "platform/PtyPair.h"
#include "simulator/Simulator.h"
#include "simulator/StationPeer.h"

#include <atomic>
#include <mutex>
#include <poll.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace locobase::test {

// sxsim's command station (or PC interface of another kind) on a pseudo-terminal, served by
// a thread of its own in real time; the program opens the terminal's device as its COM port.
class PtyStation {
public:
    explicit PtyStation(int kind = 5)
    {
        simulator::Options options;
        options.kind = kind;
        m_sim = std::make_unique<simulator::Simulator>(options, m_clock);
        m_sim->layout().set(0, 110, 11);   // every slot format allowed
        if (m_pty.open())
            m_thread = std::thread([this] { serve(); });
    }
    ~PtyStation()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    bool ok() const { return m_thread.joinable(); }
    std::string device() const { return m_pty.slavePath(); }
    int value(int bus, int address)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_sim->layout().value(bus, address);
    }
    // A slot's row, read while the serving thread is held off.
    int slotColumn(int slot, int column)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_sim->station()->slotColumn(slot, column);
    }

private:
    void serve()
    {
        std::vector<uint8_t> buffer(4096), out;
        while (!m_stop) {
            pollfd fd{m_pty.masterFd(), POLLIN, 0};
            ::poll(&fd, 1, 1);
            std::lock_guard<std::mutex> lock(m_mutex);
            if (fd.revents & POLLIN) {
                const ssize_t n = ::read(m_pty.masterFd(), buffer.data(), buffer.size());
                if (n > 0) {
                    const auto answer = m_sim->feed(buffer.data(), size_t(n));
                    out.insert(out.end(), answer.begin(), answer.end());
                }
            }
            const auto unasked = m_sim->tick();
            out.insert(out.end(), unasked.begin(), unasked.end());
            while (!out.empty()) {
                const ssize_t n = ::write(m_pty.masterFd(), out.data(), out.size());
                if (n <= 0)
                    break;
                out.erase(out.begin(), out.begin() + n);
            }
        }
    }

    platform::SystemClock m_clock;
    std::unique_ptr<simulator::Simulator> m_sim;
    platform::PtyPair m_pty;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::thread m_thread;
};

} // namespace locobase::test
