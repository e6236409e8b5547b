#pragma once

#include "diagram/Layout.h"

#include <cstdint>
#include <string>

// The turntable's bus byte as the controller reports it, and the desk's commands.
namespace diagram {

constexpr int TurntableQuery = 0xF0;
constexpr int TurntableTurnTo = 0xC0; // + position 0..47
constexpr int TurntablePositions = 48;
// The highest SX address a turntable may use: above it lie the command station's registers
// and the power byte (on line 0), so a turntable there could only write into them.
constexpr int TurntableLastAddress = 111;
// Whether a turntable may be driven on this bus line and address: line 0..8, address
// 1..TurntableLastAddress. The one rule of every path (reader, editor, desk, timetable, routes).
constexpr bool turntableAddressUsable(int line, int address)
{
    return line >= 0 && line <= 8 && address >= 1 && address <= TurntableLastAddress;
}
// Values of the position box besides the positions 0..47.
constexpr int TurntableShowManual = 100;
constexpr int TurntableShowManual180 = 101;
constexpr int TurntableShowAddress = 64;

constexpr uint32_t TurntableRed = 0x0000FF;   // COLORREF
constexpr uint32_t TurntableBlue = 0xFF0000;
constexpr uint32_t TurntableBlack = 0x000000;

enum class TurntableReport { Turning, Standing, Manual, Manual180, Busy, NoAnswer, Unknown };

struct TurntableByte {
    TurntableReport report = TurntableReport::Unknown;
    int position = 0; // Turning and Standing: 0..47
};

TurntableByte decodeTurntableByte(int value);

// Whether turntable t (1..4) is on the diagram (x above 0) with a usable bus line and address
// (turntableAddressUsable): only such a turntable is drawn on the desk, clickable, asked for its position
// and driven by a route. One whose address the reader dropped (address 0) is not: its commands
// would go to the loco byte at address 0.
bool turntableUsable(const Layout &layout, int turntable);

// What the evaluation of a changed turntable byte asks the caller to do.
struct TurntableUpdate {
    int showValue = -1;        // value for the position box, -1 = leave it
    uint32_t showColour = 0;
    int releasedButton = 0;    // a pressed position button that popped out (redraw it)
    bool sendQuery = false;    // write TurntableQuery to the turntable's address
};

// Updates position, target and the pressed button from the byte v of turntable t (1..4).
TurntableUpdate UpdateTurntableFromBus(Layout &layout, int turntable, int value);

// What a press of a position button asks the caller to do.
struct TurntablePress {
    int turntable = 0;
    // Busy and Ctrl not held: nothing but the log line, in the caller's language (its
    // values: the turntable and its address).
    bool refused = false;
    int address = 0;
    int command = -1;          // byte to write, -1 = none
    int showValue = -1;        // value for the position box, -1 = leave it
    uint32_t showColour = 0;
    int pressedButton = 0;     // button now shown pressed (redraw it)
};

// Handles a press of position button 512..531 with the turntable's current bus byte.
// Other numbers, and the buttons of a turntable that is not usable, do nothing (turntable 0).
TurntablePress HandleTurntableInput(Layout &layout, int button, int busValue, bool ctrlHeld);

} // namespace diagram
