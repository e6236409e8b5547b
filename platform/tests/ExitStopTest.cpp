#include "platform/ExitStop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {
std::atomic<bool> g_destroyed{false};
std::atomic<bool> g_threadRunning{false};

// A static object the worker thread uses, as the programs' threads use the system clock. Its
// destruction gives a thread still running the time to notice.
struct UsedByTheThread {
    ~UsedByTheThread()
    {
        g_destroyed = true;
        for (int i = 0; i < 2000 && g_threadRunning; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

UsedByTheThread &usedByTheThread()
{
    static UsedByTheThread used;
    return used;
}

struct Worker {
    std::atomic<bool> stop{false};
    std::thread thread;
    platform::ExitStop exitStop;

    void start(bool armed)
    {
        usedByTheThread();
        g_threadRunning = true;
        thread = std::thread([this] {
            while (!stop) {
                if (g_destroyed) {
                    std::fputs("the thread ran on a destroyed object\n", stderr);
                    std::_Exit(9);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            g_threadRunning = false;
        });
        if (armed)
            exitStop.arm([this] {
                stop = true;
                thread.join();
                exitStop.disarm();
            });
    }
};

// exit() from the main thread while the worker runs, as Qt ends the program when its X
// connection breaks: the owner's objects are never destroyed, the static ones are.
[[noreturn]] void exitWhileTheWorkerRuns(bool armed)
{
    static Worker *worker = new Worker;
    worker->start(armed);
    std::exit(3);
}
} // namespace

// An armed thread is joined before the static objects it uses are destroyed; one that is not
// armed runs on into the destroyed object (which shows that the check sees the fault).
TEST(ExitStopDeathTest, ExitJoinsAnArmedThreadBeforeTheStaticObjectsGo)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exitWhileTheWorkerRuns(true), ::testing::ExitedWithCode(3), "");
    EXPECT_EXIT(exitWhileTheWorkerRuns(false), ::testing::ExitedWithCode(9), "destroyed object");
}

// A stop disarmed by its owner (the thread joined in the normal way) is not run by exit().
TEST(ExitStopDeathTest, ADisarmedStopIsNotRunAtExit)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static platform::ExitStop *stop = new platform::ExitStop;
            stop->arm([] {
                std::fputs("stop ran\n", stderr);
                std::_Exit(7);
            });
            stop->disarm();
            std::exit(3);
        },
        ::testing::ExitedWithCode(3), "");
}
