#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace simulator {

// A closed test track with two occupancy sensors that report as two bits of one feedback
// address. One loco laps it at a speed that follows its speed step. Along the direction of
// travel sensor 1 comes first; the loco covers `length` mm from reaching sensor 1 to reaching
// sensor 2, then a short gap back to sensor 1. A sensor's bit is set while the loco is within
// its window.
struct MeasuringTrackSetup {
    int bus = 0;
    int address = 0;
    int bit1 = 1;          // 1..8
    int bit2 = 2;
    int length = 628;      // mm from sensor 1 to sensor 2
    int topSpeed = 300;    // mm/s at the top step
    int locoAddress = -1;  // the SX1 loco at this address of bus 0; -1: the loco of the first used slot
};

// "BUS:ADDR:BIT1:BIT2[,length=MM][,top=MM/S][,loco=ADDR]".
std::optional<MeasuringTrackSetup> parseMeasuringTrack(std::string_view text, std::string &error);

class MeasuringTrack {
public:
    static constexpr int kGapMm = 60;      // from sensor 2 on to sensor 1
    static constexpr int kWindowMm = 40;   // how long a sensor stays set under the loco

    // The loco starts halfway between the sensors, so both are free.
    explicit MeasuringTrack(const MeasuringTrackSetup &setup) : m_setup(setup), m_position(setup.length / 2.0) {}

    const MeasuringTrackSetup &setup() const { return m_setup; }
    // Moves the loco at the speed of step / topStep for the time since the last call.
    void advance(int64_t nowMs, int step, int topStep);
    // The loco's distance past sensor 1, 0 .. length + gap.
    double position() const { return m_position; }
    // A sensor is set while the loco is within its window, and until the next move when the
    // last move carried the loco over the whole window: a late call must not lose a pass.
    bool sensor1() const;
    bool sensor2() const;

private:
    MeasuringTrackSetup m_setup;
    double m_position;
    int64_t m_lastMs = -1;
    bool m_swept1 = false;
    bool m_swept2 = false;
};

class Layout;
class StationPeer;

// Moves the track's loco by its present step (the SX1 loco's byte on bus 0, or the speed of the
// first used slot of the station) and shows both sensors in the layout when they change.
void runMeasuringTrack(MeasuringTrack &track, Layout &layout, const StationPeer *station, int64_t nowMs);

} // namespace simulator
