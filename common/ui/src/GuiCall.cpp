/*
 * Runs a function on the thread of a QObject and blocks the calling thread until it has run or
 * `ending` says to give up. The two threads share one PendingCall: the queued lambda claims it
 * under the mutex, and its Done state wakes the waiting side. True means the call has ended, false
 * that the wait was given up.
 */
#include "common/ui/GuiCall.h"

#include <QThread>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace common::ui {

namespace {
// How often the waiting thread looks at ending().
constexpr std::chrono::milliseconds kEndingCheck{10};

struct PendingCall {
    enum class State { Posted, Running, Done, Abandoned };
    std::mutex mutex;
    std::condition_variable changed;
    State state = State::Posted;
};
} // namespace

bool waitForGuiCall(QObject *context, std::function<void()> call, const std::function<bool()> &ending)
{
    // Waiting here would block the very event loop that has to run the call.
    if (QThread::currentThread() == context->thread()) {
        call();
        return true;
    }
    if (ending())
        return false;
    // Shared, because the queued lambda can outlive this function.
    auto pending = std::make_shared<PendingCall>();
    QMetaObject::invokeMethod(
        context,
        [pending, call = std::move(call)] {
            {
                std::lock_guard<std::mutex> lock(pending->mutex);
                if (pending->state == PendingCall::State::Abandoned)
                    return;
                pending->state = PendingCall::State::Running;
            }
            // Marked done however the call ends, so that the waiting thread goes on.
            struct MarkDone {
                PendingCall &p;
                ~MarkDone()
                {
                    {
                        std::lock_guard<std::mutex> lock(p.mutex);
                        p.state = PendingCall::State::Done;
                    }
                    p.changed.notify_all();
                }
            } markDone{*pending};
            call();
        },
        Qt::QueuedConnection);
    std::unique_lock<std::mutex> lock(pending->mutex);
    while (pending->state != PendingCall::State::Done) {
        if (ending()) {
            // A call not yet begun is cancelled; one already running goes on.
            if (pending->state == PendingCall::State::Posted)
                pending->state = PendingCall::State::Abandoned;
            return false;
        }
        pending->changed.wait_for(lock, kEndingCheck);
    }
    return true;
}

} // namespace common::ui
