/*
 * Gives the peer tests a simulator whose time moves only when a test says so. send feeds desk
 * bytes and returns the answer at once; wait moves the clock and returns what one tick produces.
 */
#pragma once

#include "simulator/Simulator.h"
#include "simulator/StationPeer.h"

#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

namespace simulator::testing {

using Bytes = std::vector<uint8_t>;

// Taking int lets tests write sums such as 0x80 + 20 without narrowing errors. Values are cut to
// their low 8 bits.
inline Bytes bytes(std::initializer_list<int> values)
{
    Bytes b;
    for (int v : values)
        b.push_back(uint8_t(v));
    return b;
}

inline Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes b;
    for (const Bytes &p : parts)
        b.insert(b.end(), p.begin(), p.end());
    return b;
}

// A simulator of one kind on a fake clock, driven byte by byte as the desk would.
struct SimFixture {
    // The simulator is built on this clock, so the clock is declared first and destroyed last.
    platform::FakeClock clock{10000};
    std::unique_ptr<Simulator> sim;

    explicit SimFixture(int kind, int frameSize = kLargeFrame, Options options = {})
    {
        // The kind and frame size arguments replace those in options.
        options.kind = kind;
        options.frameSize = frameSize;
        sim = std::make_unique<Simulator>(options, clock);
    }

    Bytes send(const Bytes &request) { return sim->feed(request); }
    Bytes send(std::initializer_list<int> request) { return sim->feed(bytes(request)); }
    Bytes wait(int64_t ms)
    {
        clock.advance(ms);
        return sim->tick();
    }
    Layout &layout() { return sim->layout(); }
};

} // namespace simulator::testing
