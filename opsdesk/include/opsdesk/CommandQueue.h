#pragma once

#include "opsdesk/WorkerCommand.h"

#include <deque>
#include <functional>
#include <mutex>

namespace opsdesk {

// The worker's command queue with the GUI's backlog.
//
// Producers never wait for the worker: post() tries the queue lock and, when the worker
// holds it, keeps the command in the backlog. The backlog has its own short lock (never
// held while a command runs), so producers on other threads than the GUI are safe too.
// The event loop moves the backlog over (moveBacklog), and the worker does so itself
// before it takes a command, so nothing stays behind. While the backlog holds commands a
// new one queues behind them: every producer's commands run in the order it posted them.
class CommandQueue {
public:
    // A hook called after a command reached the queue (the worker's wake-up).
    void setWakeUp(std::function<void()> wake) { m_wake = std::move(wake); }

    // The posting rule. Returns true when the command went straight to the queue.
    bool post(WorkerCommand command);
    // Moves what the backlog holds into the queue when the lock is free.
    // Returns the number still waiting in the backlog.
    size_t moveBacklog();
    size_t backlogSize() const;

    // Worker thread: takes the first command (with a short blocking lock) and runs it.
    // Returns false when the queue was empty.
    bool executeOne(const std::function<void(const WorkerCommand &)> &execute);
    bool empty() const;
    // Any thread that may wait: appends under a blocking lock (tests, the worker itself).
    void append(WorkerCommand command);

private:
    mutable std::mutex m_mutex;
    std::deque<WorkerCommand> m_queue;
    mutable std::mutex m_backlogMutex;
    std::deque<WorkerCommand> m_backlog;
    std::function<void()> m_wake;
};

} // namespace opsdesk
