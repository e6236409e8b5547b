/*
 * Exercises the command queue and the worker cycle that drains it, partly by stepping cycles by
 * hand on a fake clock and partly with the running thread and the system clock. A recording steps
 * object counts the housekeeping and layout runs and keeps each executed command, so a test posts
 * commands, lets cycles run and compares the record. The tests that start the thread poll with a
 * time limit instead of assuming a speed. The queue tests call executeOne directly and need no
 * worker.
 */
#include "opsdesk/Worker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <mutex>
#include <thread>

using namespace opsdesk;

namespace {

// Records every executed command; a1 = producer, a2 = sequence number.
struct RecordingSteps : WorkerSteps {
    // Guards executed, which the worker thread appends to while the test thread asks for its size;
    // the run counters are atomics and need no lock.
    std::mutex mutex;
    std::vector<std::pair<int, int>> executed;
    std::atomic<int> layoutRuns{0};
    std::atomic<int> housekeepingRuns{0};
    void housekeeping(int64_t) override { ++housekeepingRuns; }
    void layoutSteps(int64_t, const std::atomic<bool> &) override { ++layoutRuns; }
    void execute(const WorkerCommand &c) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        executed.emplace_back(c.a1, c.a2);
    }
    size_t count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return executed.size();
    }
};

// Polls once a millisecond, so a test ends as soon as its condition holds; the long limit costs
// time only when the test fails.
template <typename F>
bool waitFor(F condition, int limitMs = 30000)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // One last look: the condition may have come true during the final sleep, after the loop's
    // last check.
    return condition();
}

WorkerCommand command(int producer, int seq)
{
    WorkerCommand c;
    c.code = cmd::WriteLog;
    c.a1 = producer;
    c.a2 = seq;
    return c;
}

} // namespace

TEST(Worker, OneCommandPerCycle)
{
    CommandQueue queue;
    RecordingSteps steps;
    platform::FakeClock clock;
    Worker worker(queue, steps, clock);
    for (int i = 0; i < 3; ++i)
        queue.post(command(0, i));
    worker.runCycle();
    EXPECT_EQ(steps.count(), 1u);
    worker.runCycle();
    worker.runCycle();
    // The fourth cycle finds the queue empty, so the count must stay at 3.
    worker.runCycle();
    EXPECT_EQ(steps.count(), 3u);
}

TEST(Worker, StoppedRunsOnlyHousekeepingAndKeepsCommands)
{
    CommandQueue queue;
    RecordingSteps steps;
    platform::FakeClock clock;
    Worker worker(queue, steps, clock);
    queue.post(command(0, 1));
    worker.setStopped(true);
    worker.runCycle();
    EXPECT_EQ(steps.housekeepingRuns.load(), 1);
    EXPECT_EQ(steps.layoutRuns.load(), 0);
    EXPECT_EQ(steps.count(), 0u);
    // The command posted before the stop is still queued, so the first cycle after the restart
    // executes it without a new post.
    worker.setStopped(false);
    worker.runCycle();
    EXPECT_EQ(steps.count(), 1u);
}

TEST(CommandQueue, CommandPostedByACommandRunsAfterIt)
{
    CommandQueue queue;
    RecordingSteps steps;
    // While a command executes on another thread the queue lock is only briefly held,
    // so simulate a busy lock by holding it from a command that posts.
    std::vector<int> order;
    queue.post(command(0, 0));
    bool postedInside = false;
    queue.executeOne([&](const WorkerCommand &c) {
        order.push_back(c.a2);
        postedInside = true;
        // This post comes from inside executeOne, so it must neither block on the queue's lock nor
        // run at once: command 1 has to follow command 0 and still come before command 2, which is
        // posted later.
        queue.post(command(0, 1));   // a command may post further commands
    });
    EXPECT_TRUE(postedInside);
    queue.post(command(0, 2));
    // executeOne returns false once there is nothing left to run, which ends the draining loop.
    while (queue.executeOne([&](const WorkerCommand &c) { order.push_back(c.a2); })) {
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST(CommandQueue, PostsWhileACommandRunsKeepOrder)
{
    CommandQueue queue;
    std::vector<int> order;
    // Hold the queue lock from another thread so posts go to the backlog.
    std::mutex gate;
    // Set from inside command 0, after its number is recorded; the posts below wait for it so that
    // they come after command 0 has been taken from the queue.
    std::atomic<bool> holding{false};
    std::thread holder([&] {
        queue.append(command(0, 0));
        queue.executeOne([&](const WorkerCommand &c) {
            order.push_back(c.a2);
            holding = true;
            std::lock_guard<std::mutex> wait(gate);
        });
    });
    {
        std::lock_guard<std::mutex> block(gate);
        ASSERT_TRUE(waitFor([&] { return holding.load(); }));
        // The worker's lock is not held while a command runs, so these reach the queue
        // directly; either way nothing is lost and the order stays.
        queue.post(command(0, 1));
        queue.post(command(0, 2));
    }
    // The gate is released by the end of the scope above before this join; joining while still
    // holding it would deadlock with a command waiting for it. After the join, order belongs to
    // this thread alone.
    holder.join();
    while (queue.executeOne([&](const WorkerCommand &c) { order.push_back(c.a2); })) {
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(queue.backlogSize(), 0u);
}

TEST(Worker, ManyProducersEachCommandOnceInProducerOrder)
{
    CommandQueue queue;
    RecordingSteps steps;
    platform::SystemClock clock;
    Worker worker(queue, steps, clock);
    // Set before the worker and the producers start, so no thread posts while the callback is
    // being exchanged.
    queue.setWakeUp([&] { worker.wake(); });
    worker.start();

    constexpr int kProducers = 4;
    constexpr int kEach = 500;
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back([&, p] {
            for (int i = 0; i < kEach; ++i)
                queue.post(command(p, i));
        });
    for (auto &t : producers)
        t.join();
    // Whatever stayed in the backlog is moved over by the worker itself.
    ASSERT_TRUE(waitFor([&] { return steps.count() == size_t(kProducers * kEach); }))
        << "executed " << steps.count();
    // The record is read below without its mutex, so the worker has to be stopped first.
    worker.stop();

    // Holds the next sequence number expected from each producer, starting at 0. Producers may
    // interleave freely: 0/0, 2/0, 0/1 passes, but a second 0/1 fails because 2 is expected by
    // then, and a skipped number fails in the same way.
    std::map<int, int> next;
    for (auto [producer, seq] : steps.executed) {
        EXPECT_EQ(seq, next[producer]) << "producer " << producer;
        next[producer] = seq + 1;
    }
    for (int p = 0; p < kProducers; ++p)
        EXPECT_EQ(next[p], kEach);
}

TEST(Worker, StopJoinsPromptly)
{
    CommandQueue queue;
    RecordingSteps steps;
    platform::SystemClock clock;
    Worker worker(queue, steps, clock);
    worker.start();
    // More than ten cycles prove that the thread is really running before it is told to stop.
    ASSERT_TRUE(waitFor([&] { return worker.cycles() > 10; }));
    worker.stop();
    EXPECT_FALSE(worker.running());
    uint64_t after = worker.cycles();
    // A thread still alive would have time to count further cycles here; the counter must stand
    // still.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(worker.cycles(), after);
}

// A step that throws is abandoned and reported; the cycle and the following commands go on.
TEST(Worker, FailedStepIsReportedAndTheCycleGoesOn)
{
    struct ThrowingSteps : RecordingSteps {
        std::vector<std::string> failed;
        void execute(const WorkerCommand &c) override
        {
            // Only code 99 throws; other commands reach the recording base class, so count()
            // covers just the successful ones.
            if (c.code == 99)
                throw std::out_of_range("table");
            RecordingSteps::execute(c);
        }
        void batchSteps(int64_t) override { ++batches; }
        void stepFailed(std::exception_ptr error, const std::string &step) override
        {
            // An exception_ptr cannot be read directly; rethrowing it here is the way to get at
            // its message.
            try {
                std::rethrow_exception(error);
            } catch (const std::exception &e) {
                failed.push_back(step + ": " + e.what());
            }
        }
        int batches = 0;
    } steps;
    CommandQueue queue;
    platform::FakeClock clock;
    Worker worker(queue, steps, clock);
    WorkerCommand bad;
    bad.code = 99;
    queue.post(bad);
    queue.post(command(1, 1));
    worker.runCycle();
    ASSERT_EQ(steps.failed.size(), 1u);
    // The worker supplies the step name "command 99"; the colon and the exception's text "table"
    // are added by stepFailed above.
    EXPECT_EQ(steps.failed[0], "command 99: table");
    EXPECT_EQ(steps.batches, 1);   // the steps after the failed one still ran
    // The failed command must not be retried: this cycle already takes the one behind it.
    worker.runCycle();
    EXPECT_EQ(steps.count(), 1u);
}
