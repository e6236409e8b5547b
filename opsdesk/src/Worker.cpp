/*
 * Runs the worker's steps on one thread, cycle after cycle, and sleeps in poll while nothing is
 * waiting. A cycle does the housekeeping and then, unless stopped, the layout steps, one call to
 * the command queue, the batch steps and the deferred drawing. Other threads steer it through two
 * flags and an eventfd that ends the sleep: the stopped flag holds the work back while the thread
 * lives on, the quit flag ends the loop.
 */
#include "opsdesk/Worker.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace opsdesk {

Worker::Worker(CommandQueue &queue, WorkerSteps &steps, platform::Clock &clock)
    : m_queue(queue), m_steps(steps), m_clock(clock)
{
    m_wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

Worker::~Worker()
{
    // The thread must be joined before the descriptor is closed, since pause polls and reads it.
    stop();
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

void Worker::start()
{
    if (m_thread.joinable())
        return;
    m_quit.store(false);
    m_thread = std::thread([this] {
        while (!m_quit.load())
            runCycle();
    });
    m_exitStop.arm([this] { stop(); });
}

void Worker::stop()
{
    if (!m_thread.joinable())
        return;
    // The flag is set before the wake, so that the woken thread sees it and leaves its loop.
    m_quit.store(true);
    wake();
    m_thread.join();
    m_exitStop.disarm();
}

void Worker::setStopped(bool stopped)
{
    m_stopped.store(stopped);
    wake();
}

void Worker::wake()
{
    if (m_wakeFd >= 0) {
        uint64_t one = 1;
        ssize_t ignored = ::write(m_wakeFd, &one, sizeof one);
        (void)ignored;
    }
}

// An exception from one step is reported and the cycle goes on; uncaught, it would leave the
// thread function and end the program.
template <typename F>
void Worker::guarded(const std::string &step, F &&run)
{
    try {
        run();
    } catch (...) {
        m_steps.stepFailed(std::current_exception(), step);
    }
}

void Worker::runCycle()
{
    runSteps();
    if (!m_quit.load())
        pause();
}

void Worker::runSteps()
{
    const int64_t now = m_clock.nowMs();
    guarded("housekeeping", [&] { m_steps.housekeeping(now); });
    if (!m_stopped.load()) {
        guarded("layout steps", [&] { m_steps.layoutSteps(now, m_stopped); });
        // The flag is read again before each further step, because setStopped can raise it in
        // mid-cycle.
        if (!m_stopped.load())
            m_queue.executeOne([this](const WorkerCommand &c) {
                guarded("command " + std::to_string(c.code), [&] { m_steps.execute(c); });
            });
        if (!m_stopped.load())
            guarded("batch steps", [&] { m_steps.batchSteps(now); });
        if (!m_stopped.load())
            guarded("deferred drawing", [&] { m_steps.drawOneDeferred(); });
    }
    m_cycles.fetch_add(1);
}

void Worker::pause()
{
    // Go on at once while work is waiting; otherwise wait for a command, port input or the
    // network, whichever comes first, at most until the steps have something due.
    if (!m_stopped.load() && (m_steps.busy() || !m_queue.empty()))
        return;
    std::vector<pollfd> fds;
    // The wake descriptor goes in first, because fds[0] is tested for it after the poll.
    if (m_wakeFd >= 0)
        fds.push_back({m_wakeFd, POLLIN, 0});
    if (!m_stopped.load())
        for (int fd : m_steps.waitDescriptors())
            if (fd >= 0)
                fds.push_back({fd, POLLIN, 0});
    const int timeout = std::clamp(m_steps.pauseMs(m_clock.nowMs()), 0, kMaxIdlePauseMs);
    int r = ::poll(fds.data(), nfds_t(fds.size()), timeout);
    if (r > 0 && m_wakeFd >= 0 && (fds[0].revents & POLLIN)) {
        uint64_t count = 0;
        // Reading sets the eventfd counter back to zero; otherwise every later poll would return
        // at once.
        ssize_t ignored = ::read(m_wakeFd, &count, sizeof count);
        (void)ignored;
    }
}

} // namespace opsdesk
