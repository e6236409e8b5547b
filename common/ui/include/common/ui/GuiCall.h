#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace common::ui {

// Runs call in the thread of context (the GUI thread) and waits for it, as long as ending()
// stays false: a worker thread that asks the window something never waits for a GUI thread
// that is ending, or is itself waiting for the worker to end. Once ending() is true the wait
// gives up and false is returned; a call that had not started yet is then never run, one that
// is running (a box open) finishes by itself later. ending is read by the waiting thread every
// few milliseconds. From context's own thread call runs at once and true is returned.
bool waitForGuiCall(QObject *context, std::function<void()> call, const std::function<bool()> &ending);

// The same with a result: the call's, or safeAnswer when the wait gave up (a question gets
// the answer that lets the worker stop without doing anything more: No, Cancel).
template <typename F, typename R = std::invoke_result_t<F &>>
R callInGuiThread(QObject *context, F call, const std::function<bool()> &ending, R safeAnswer = R())
{
    // Shared with the call: it may finish after the caller has given up.
    auto result = std::make_shared<R>(safeAnswer);
    const bool done =
        waitForGuiCall(context, [call = std::move(call), result]() mutable { *result = call(); }, ending);
    return done ? std::move(*result) : safeAnswer;
}

} // namespace common::ui
