#include "opsdesk/CommandQueue.h"

namespace opsdesk {

namespace {
// Moves every backlog entry to the queue; both locks are held by the caller.
void drain(std::deque<WorkerCommand> &backlog, std::deque<WorkerCommand> &queue)
{
    while (!backlog.empty()) {
        queue.push_back(std::move(backlog.front()));
        backlog.pop_front();
    }
}
} // namespace

bool CommandQueue::post(WorkerCommand command)
{
    bool queued = false;
    {
        std::lock_guard<std::mutex> backlogLock(m_backlogMutex);
        std::unique_lock<std::mutex> lock(m_mutex, std::try_to_lock);
        if (lock.owns_lock()) {
            drain(m_backlog, m_queue);
            m_queue.push_back(std::move(command));
            queued = true;
        } else {
            m_backlog.push_back(std::move(command));
        }
    }
    // A command left in the backlog wakes the worker too: it moves the backlog itself.
    if (m_wake)
        m_wake();
    return queued;
}

size_t CommandQueue::moveBacklog()
{
    size_t left = 0;
    bool moved = false;
    {
        std::lock_guard<std::mutex> backlogLock(m_backlogMutex);
        if (m_backlog.empty())
            return 0;
        std::unique_lock<std::mutex> lock(m_mutex, std::try_to_lock);
        if (lock.owns_lock()) {
            drain(m_backlog, m_queue);
            moved = true;
        }
        left = m_backlog.size();
    }
    if (moved && m_wake)
        m_wake();
    return left;
}

size_t CommandQueue::backlogSize() const
{
    std::lock_guard<std::mutex> backlogLock(m_backlogMutex);
    return m_backlog.size();
}

bool CommandQueue::executeOne(const std::function<void(const WorkerCommand &)> &execute)
{
    WorkerCommand command;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Queue lock first, then the short backlog lock: producers only ever try the
        // queue lock while they hold the backlog lock, so this order cannot deadlock.
        std::lock_guard<std::mutex> backlogLock(m_backlogMutex);
        drain(m_backlog, m_queue);
        if (m_queue.empty())
            return false;
        command = std::move(m_queue.front());
        m_queue.pop_front();
    }
    // Run without the lock, so a command may itself post further commands.
    execute(command);
    return true;
}

bool CommandQueue::empty() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::lock_guard<std::mutex> backlogLock(m_backlogMutex);
    return m_queue.empty() && m_backlog.empty();
}

void CommandQueue::append(WorkerCommand command)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::lock_guard<std::mutex> backlogLock(m_backlogMutex);
        drain(m_backlog, m_queue);
        m_queue.push_back(std::move(command));
    }
    if (m_wake)
        m_wake();
}

} // namespace opsdesk
