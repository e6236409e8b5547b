#pragma once

#include "opsdesk/CommandQueue.h"
#include "platform/Clock.h"
#include "platform/ExitStop.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <string>
#include <thread>
#include <vector>

namespace opsdesk {

// The steps of one worker cycle, implemented by the desk (and by fakes in tests).
// Every step runs on the worker thread; the worker owns all layout state they touch.
class WorkerSteps {
public:
    virtual ~WorkerSteps() = default;
    // Model clock, status text and port icons: these run even while the worker is stopped.
    virtual void housekeeping(int64_t nowMs) {}
    // Send one queued bus write and poll the ports; then the timetable, ramps, network,
    // route steps and triggers, timed releases, momentary buttons, delayed aspects,
    // automatic runs, feedback checks and slot time-outs. Each should check `stopped`
    // between its parts: the flag may be set while they run.
    virtual void layoutSteps(int64_t nowMs, const std::atomic<bool> &stopped) {}
    // Execute one command.
    virtual void execute(const WorkerCommand &command) {}
    // The batches that follow a command (all signals, all turnouts, level crossings).
    virtual void batchSteps(int64_t nowMs) {}
    // Draw one deferred drawing; false when none was waiting.
    virtual bool drawOneDeferred() { return false; }
    // True while there is work that must not wait for the pause (a batch, a pending draw).
    virtual bool busy() const { return false; }
    // Descriptors whose input should end the pause early (serial ports, the network).
    virtual std::vector<int> waitDescriptors() const { return {}; }
    // How long the pause may last when no command, input or wake-up ends it: the cycle's
    // 2 ms while a port exchange or a step is pending, else until the next step is due.
    virtual int pauseMs(int64_t /*nowMs*/) const { return 2; }
    // A step failed with an exception: it is abandoned and the cycle goes on with the
    // next step. step names it ("command 3", "layout steps", ...).
    virtual void stepFailed(std::exception_ptr /*error*/, const std::string & /*step*/) {}
};

// The worker thread: a fixed cycle of small steps, one command per cycle.
//
// It stops by a flag and is joined, never killed. `setStopped` is the pause the desk uses
// around a layout switch or new settings: while it is set only housekeeping runs and
// commands stay queued for later.
class Worker {
public:
    Worker(CommandQueue &queue, WorkerSteps &steps, platform::Clock &clock);
    ~Worker();
    Worker(const Worker &) = delete;
    Worker &operator=(const Worker &) = delete;

    void start();
    // Ends the thread after its current step and joins it.
    void stop();
    bool running() const { return m_thread.joinable(); }
    // Whether the caller is the worker thread.
    bool onWorkerThread() const { return std::this_thread::get_id() == m_thread.get_id(); }

    void setStopped(bool stopped);
    bool stopped() const { return m_stopped.load(); }

    // One cycle; the thread calls it in a loop, tests call it directly.
    void runCycle();
    // The steps of one cycle without the pause after them (a test that moves a fake clock).
    void runSteps();
    // Wakes the thread from its pause (a command was posted).
    void wake();

    // How many cycles have run (for tests and the idle benchmark).
    uint64_t cycles() const { return m_cycles.load(); }

    // The longest pause between cycles while something is pending: the cycle's own 2 ms.
    static constexpr int kMaxPauseMs = 2;
    // The longest pause at all, whatever the steps say.
    static constexpr int kMaxIdlePauseMs = 1000;

private:
    void pause();
    // Runs one step; an exception it throws goes to stepFailed.
    template <typename F>
    void guarded(const std::string &step, F &&run);

    CommandQueue &m_queue;
    WorkerSteps &m_steps;
    platform::Clock &m_clock;
    std::thread m_thread;
    platform::ExitStop m_exitStop;   // exit() joins the thread first
    std::atomic<bool> m_quit{false};
    std::atomic<bool> m_stopped{false};
    std::atomic<uint64_t> m_cycles{0};
    int m_wakeFd = -1;
};

} // namespace opsdesk
