/*
 * Moves a simulated loco round a closed lap and shows its passes over two sensors as bits on the
 * layout. parseMeasuringTrack() builds the setup from an option text; runMeasuringTrack() is one
 * tick, which finds the speed step, advances the position and writes the sensor bits that changed.
 * The position is kept in millimetres within one lap. A sensor also counts as occupied when the
 * loco swept over its start since the last tick, so a fast pass is not lost.
 */
#include "simulator/MeasuringTrack.h"

#include "common/Val.h"
#include "simulator/Layout.h"
#include "simulator/StationPeer.h"

#include <cmath>

namespace simulator {

namespace {

std::optional<int64_t> field(std::string_view text, int64_t lo, int64_t hi)
{
    return common::parseInteger(text, lo, hi);
}

} // namespace

// On failure the error text is set and nothing is returned. The items after the sensors may come
// in any order, and a repeated key takes the last value.
std::optional<MeasuringTrackSetup> parseMeasuringTrack(std::string_view text, std::string &error)
{
    MeasuringTrackSetup setup;
    const auto fail = [&] {
        error = "measuring track \"" + std::string(text) +
                "\" is not BUS:ADDR:BIT1:BIT2[,length=MM][,top=MM/S][,loco=ADDR] "
                "(bus 0..1, address 0..127, bits 1..8 and different)";
        return std::nullopt;
    };
    std::string_view rest = text;
    const size_t comma = rest.find(',');
    std::string_view sensors = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    int values[4] = {};
    const int64_t limits[4][2] = {{0, kBusCount - 1}, {0, kAddressCount - 1}, {1, 8}, {1, 8}};
    for (int i = 0; i < 4; ++i) {
        const size_t colon = sensors.find(':');
        // The first three fields must be followed by a colon and the fourth must not, so both
        // "0:12:1" and "0:12:1:2:3" fail.
        if ((i < 3) == (colon == std::string_view::npos))
            return fail();
        const auto v = field(sensors.substr(0, colon), limits[i][0], limits[i][1]);
        if (!v)
            return fail();
        values[i] = int(*v);
        sensors = colon == std::string_view::npos ? std::string_view() : sensors.substr(colon + 1);
    }
    setup.bus = values[0];
    setup.address = values[1];
    setup.bit1 = values[2];
    setup.bit2 = values[3];
    if (setup.bit1 == setup.bit2)
        return fail();
    while (!rest.empty()) {
        const size_t next = rest.find(',');
        const std::string_view item = rest.substr(0, next);
        rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
        const size_t eq = item.find('=');
        if (eq == std::string_view::npos)
            return fail();
        const std::string_view key = item.substr(0, eq);
        std::optional<int64_t> v;
        // The value is read inside the condition, so a known key with a bad value falls through to
        // the same failure as an unknown key.
        if (key == "length" && (v = field(item.substr(eq + 1), 1, 1000000)))
            setup.length = int(*v);
        else if (key == "top" && (v = field(item.substr(eq + 1), 1, 100000)))
            setup.topSpeed = int(*v);
        else if (key == "loco" && (v = field(item.substr(eq + 1), 0, 111)))
            setup.locoAddress = int(*v);
        else
            return fail();
    }
    return setup;
}

namespace {

// Whether the path from `from` to `to` (unwrapped, from < to) reaches the start of a window
// that starts at `start` of every lap: a new pass over that sensor began on the way.
bool pathReaches(double from, double to, double start, double lap)
{
    // The first start of that window beyond `from`.
    const double next = from < start ? start : start + (std::floor((from - start) / lap) + 1.0) * lap;
    // With a lap of 1000, start 600 and from 700, the next start is 1600, so a path to 1650
    // reaches it and one to 1550 does not. Standing exactly on a start does not count as a new
    // pass.
    return next <= to;
}

} // namespace

// The swept flags last for one call only. The first call just records the time, and the time is
// recorded for a standing loco too, so a stop does not turn into a jump when it starts again.
void MeasuringTrack::advance(int64_t nowMs, int step, int topStep)
{
    m_swept1 = m_swept2 = false;
    if (m_lastMs >= 0 && nowMs > m_lastMs && step > 0 && topStep > 0) {
        const double speed = double(m_setup.topSpeed) * step / topStep;
        const double lap = double(m_setup.length + kGapMm);
        const double from = m_position;
        // Left unwrapped because pathReaches() needs from < to; only the stored position is folded
        // back into the lap. At a top speed of 300, step 14 of 28 gives 150 mm/s, or 15 mm in 100
        // ms.
        const double to = from + speed * double(nowMs - m_lastMs) / 1000.0;
        m_position = std::fmod(to, lap);
        m_swept1 = pathReaches(from, to, 0.0, lap);
        m_swept2 = pathReaches(from, to, double(m_setup.length), lap);
    }
    m_lastMs = nowMs;
}

namespace {

// The top step of a slot format: 127 for SX2, 126 for the 126-step formats, 14 for Motorola.
int topStepOfSlotFormat(uint8_t format)
{
    switch (SlotFormat(format)) {
    case SlotFormat::Sx2: return 127;
    case SlotFormat::DccShort126:
    case SlotFormat::DccLong126: return 126;
    case SlotFormat::Motorola: return 14;
    default: return 28;
    }
}

} // namespace

// A configured loco address takes its step from the low five bits of that byte on bus 0, with 31
// as the top. Otherwise the first slot with a nonzero format decides, using the low seven bits of
// column 3. With neither, the step stays 0 and the loco stands.
void runMeasuringTrack(MeasuringTrack &track, Layout &layout, const StationPeer *station, int64_t nowMs)
{
    const MeasuringTrackSetup &setup = track.setup();
    int step = 0, top = 31;
    if (setup.locoAddress >= 0) {
        step = layout.value(0, setup.locoAddress) & 0x1F;
    } else if (station) {
        for (int slot = 0; slot < station->slotCount(); ++slot)
            if (const uint8_t format = station->slotColumn(slot, 0); format != 0) {
                step = station->slotColumn(slot, 3) & 0x7F;
                top = topStepOfSlotFormat(format);
                break;
            }
    }
    // The states are taken before the move so that a bit is written only when its sensor changes;
    // between changes the layout bit is left alone.
    const bool was1 = track.sensor1(), was2 = track.sensor2();
    track.advance(nowMs, step, top);
    if (track.sensor1() != was1)
        layout.setBit(setup.bus, setup.address, setup.bit1, track.sensor1());
    if (track.sensor2() != was2)
        layout.setBit(setup.bus, setup.address, setup.bit2, track.sensor2());
}

bool MeasuringTrack::sensor1() const
{
    return m_swept1 || m_position < kWindowMm;
}

// The window starts at length and excludes its end; the swept flag adds passes that began and
// ended between two ticks.
bool MeasuringTrack::sensor2() const
{
    return m_swept2 || (m_position >= m_setup.length && m_position < m_setup.length + kWindowMm);
}

} // namespace simulator
