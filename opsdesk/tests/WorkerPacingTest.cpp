// How long the desk's worker may sleep after a cycle: until its next due event and no
// longer, and never longer than a cycle while a step looks at the layout every cycle.
#include "opsdesk/DeskCore.h"

#include "buslink/BlockRelease.h"
#include "buslink/LinkSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <unistd.h>

namespace opsdesk {
namespace {

namespace fs = std::filesystem;

class WorkerPacingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("kv_pacing_" + std::to_string(::getpid()) + "_" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        core = std::make_unique<DeskCore>(clock, folder.string());
        // The status tick and the port icons were just served: the next are 500 and 200 ms away.
        core->housekeeping(clock.nowMs());
    }
    void TearDown() override
    {
        core.reset();
        fs::remove_all(folder);
    }
    int64_t now() const { return clock.nowMs(); }

    platform::FakeClock clock{50000};
    fs::path folder;
    std::unique_ptr<DeskCore> core;
};

// Nothing connected and nothing pending: only the status tick (500 ms) wakes it; the port
// icons' look every 200 ms finds nothing to show and does not.
TEST_F(WorkerPacingTest, IdleWorkerSleepsUntilTheStatusTick)
{
    EXPECT_EQ(core->pauseMs(now()), 500);
    clock.advance(450);
    EXPECT_EQ(core->pauseMs(now()), 50);
}

// A port whose state is not shown yet is shown at the next look.
TEST_F(WorkerPacingTest, ChangedPortStateWakesForTheNextLook)
{
    auto &prefs = core->generalPrefs();
    prefs.busLineMap[0] = {1, 1, 0};
    prefs.comPort(1)->interfaceRow = 1;
    buslink::applyLinkSettings(core->link(), prefs);
    core->link().OpenAllSerialPorts();   // no such device: the port failed to open
    ASSERT_EQ(core->link().portState(1).state, buslink::PortOpenFailed);
    EXPECT_EQ(core->pauseMs(now()), 201);
    clock.advance(201);
    core->housekeeping(now());
    EXPECT_EQ(core->pauseMs(now()), 500 - 201);
}

TEST_F(WorkerPacingTest, TimedStepEndsThePauseWhenItIsDue)
{
    struct Case {
        const char *what;
        std::function<void(DeskCore &, int64_t now)> arm;
        int expected;
    };
    const Case cases[] = {
        {"timed block release in 50 ms",
         [](DeskCore &c, int64_t t) { c.routes().appendTimedBlockRelease({t + 50, 5, 0}); }, 50},
        // The reset acts once the clock has passed its tick.
        {"momentary button reset in 40 ms",
         [](DeskCore &c, int64_t t) { c.outputs().buttons.scheduleMomentaryReset(3, t + 40); }, 41},
        {"timed release after the status tick",
         [](DeskCore &c, int64_t t) { c.routes().appendTimedBlockRelease({t + 5000, 5, 0}); }, 500},
        // A new ramp acts at once: the pause is the cycle's own.
        {"speed ramp", [](DeskCore &c, int64_t) { c.deskLocos().ramps().SetLocoSpeedTarget(20, 10, 2, 99, 0); },
         Worker::kMaxPauseMs},
    };
    for (const Case &c : cases) {
        TearDown();
        SetUp();
        c.arm(*core, now());
        EXPECT_EQ(core->pauseMs(now()), c.expected) << c.what;
    }
}

// A step that looks at the layout in every cycle keeps the cycle's own pace.
TEST_F(WorkerPacingTest, StepsOfEveryCycleKeepTheCyclePace)
{
    core->routes().StoreAutoRouteSwitch(true);
    EXPECT_EQ(core->pauseMs(now()), Worker::kMaxPauseMs);
}

// While the worker is stopped only the status tick and the port icons wake it.
TEST_F(WorkerPacingTest, StoppedWorkerIgnoresTheLayoutSteps)
{
    core->routes().appendTimedBlockRelease({now() + 10, 5, 0});
    core->worker().setStopped(true);
    EXPECT_EQ(core->pauseMs(now()), 500);
}

} // namespace
} // namespace opsdesk
