#pragma once

#include <cstdint>

namespace buswatch {

// What the "Format" chain needs of the window: writes to SX bus 0, the station's image,
// the time, and a wait that keeps the window alive.
class FormatChainHost {
public:
    virtual ~FormatChainHost() = default;
    virtual void writeBus0(int address, int value) = 0;
    virtual uint8_t bus0Value(int address) = 0;
    virtual int64_t nowMs() = 0;
    // Waits about ms milliseconds while the window goes on handling its events.
    virtual void pump(int ms) = 0;
    // True when the program is ending: the chain stops at once.
    virtual bool ending() = 0;
};

// The "Format" chain: value writes to the station's registers 104..106, each followed by a
// wait for the value to show in the image for at most 1000 ms. A wait that runs out skips
// the rest, and so does the program's end. Returns true when every step was seen through.
bool RunFormatChain(FormatChainHost &host);

} // namespace buswatch
