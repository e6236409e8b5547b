#include "simulator/MeasuringTrack.h"
#include "simulator/Options.h"
#include "simulator/Simulator.h"

#include <gtest/gtest.h>

using namespace simulator;

TEST(MeasuringTrack, SpecIsParsedAndBadOnesAreRefused)
{
    std::string error;
    const auto setup = parseMeasuringTrack("1:20:3:4,length=500,top=250,loco=7", error);
    ASSERT_TRUE(setup) << error;
    EXPECT_EQ(setup->bus, 1);
    EXPECT_EQ(setup->address, 20);
    EXPECT_EQ(setup->bit1, 3);
    EXPECT_EQ(setup->bit2, 4);
    EXPECT_EQ(setup->length, 500);
    EXPECT_EQ(setup->topSpeed, 250);
    EXPECT_EQ(setup->locoAddress, 7);
    for (const char *bad : {"1:20:3", "2:20:1:2", "1:128:1:2", "1:20:0:2", "1:20:2:2", "1:20:1:2:5", "1:20:1:2,speed=3",
                            "1:20:1:2,length=0", "1:20:1:2,loco"}) {
        error.clear();
        EXPECT_FALSE(parseMeasuringTrack(bad, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
    const ParsedOptions o = parseOptions({"--measure-track", "0:5:1:2"});
    ASSERT_TRUE(o.ok) << o.error;
    ASSERT_TRUE(o.options.measuringTrack);
    EXPECT_EQ(o.options.measuringTrack->locoAddress, -1);
    EXPECT_FALSE(parseOptions({"--measure-track", "x"}).ok);
}

TEST(MeasuringTrack, AnSx1LocoPassesSensorOneThenSensorTwoAtItsStepsSpeed)
{
    Options options;
    options.kind = 1;
    std::string error;
    options.measuringTrack = parseMeasuringTrack("1:20:1:2,length=620,top=310,loco=7", error);
    platform::FakeClock clock;
    Simulator sim(options, clock);
    sim.tick();
    EXPECT_EQ(sim.layout().value(1, 20), 0);   // the loco starts between the sensors
    sim.apply({Action::Kind::Write, 0, 7, 0, 10 | 64});   // step 10 with the light: 100 mm/s
    int64_t set1 = -1, set2 = -1;
    for (int i = 0; i < 2000 && set2 < 0; ++i) {
        clock.advance(5);
        sim.tick();
        const int v = sim.layout().value(1, 20);
        if ((v & 1) && set1 < 0)
            set1 = clock.nowMs();
        if ((v & 2) && set1 >= 0 && set2 < 0)
            set2 = clock.nowMs();
    }
    ASSERT_GE(set1, 0);
    ASSERT_GE(set2, 0);
    EXPECT_NEAR(double(set2 - set1), 6200.0, 10.0);
    // Standing still: nothing moves.
    sim.apply({Action::Kind::Write, 0, 7, 0, 0});
    const int before = sim.layout().value(1, 20);
    clock.advance(10000);
    sim.tick();
    EXPECT_EQ(sim.layout().value(1, 20), before);
}

// A late look (the simulator held up for seconds) must not lose a pass over a sensor: a sensor
// the loco went over since the last look shows set for that look, and clears at the next.
TEST(MeasuringTrack, APassBetweenTwoLooksIsShownOnce)
{
    MeasuringTrackSetup setup;
    setup.length = 600;
    setup.topSpeed = 100;   // at the top step, so 100 mm/s
    struct Case {
        const char *what;
        int64_t lateMs;       // the gap from the look at 1000 ms to the late look
        bool sensor1, sensor2;
    };
    // From 400 mm, 10 ms a mm: sensor 2's window is 600..640, the lap 660 long, so sensor 1's
    // window is 660..700 of the first lap.
    const Case cases[] = {
        {"short of sensor 2", 1990, false, false},
        {"into sensor 2", 2100, false, true},
        {"over sensor 2", 2500, false, true},
        {"over sensor 2 into sensor 1", 2700, true, true},
        {"over both", 3100, true, true},
        {"over more than a lap", 9000, true, true},
    };
    for (const Case &c : cases) {
        MeasuringTrack track(setup);
        track.advance(0, 31, 31);
        track.advance(1000, 31, 31);   // at 400 mm, both sensors free
        ASSERT_FALSE(track.sensor1() || track.sensor2()) << c.what;
        track.advance(1000 + c.lateMs, 31, 31);
        EXPECT_EQ(track.sensor1(), c.sensor1) << c.what;
        EXPECT_EQ(track.sensor2(), c.sensor2) << c.what;
        // The next look shows only where the loco is.
        track.advance(1000 + c.lateMs + 1, 31, 31);
        const double p = track.position();
        EXPECT_EQ(track.sensor1(), p < MeasuringTrack::kWindowMm) << c.what;
        EXPECT_EQ(track.sensor2(), p >= 600 && p < 600 + MeasuringTrack::kWindowMm) << c.what;
    }
}
