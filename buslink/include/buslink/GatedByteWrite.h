#pragma once

#include "buslink/AddressIndex.h"
#include "buslink/InterlockingGate.h"
#include "buslink/Switching.h"

#include "diagram/Layout.h"

// A bus byte written as a whole rather than through the switching of one object: a network
// client's write, the timetable's bus bit and byte commands, a route's SX-bit element, the
// bus monitor, the SX monitor, push buttons and the replay of the saved bus bytes at start.
// All of them go through this one routine, so that no such byte moves a turnout or clears a
// signal the interlocking would not let the same requester move or clear by itself.
namespace buslink {

// Every turnout whose switching or feedback bit the write changes and every signal whose
// bits it changes towards proceed is asked of the interlocking gate for who, from the byte
// the bus will hold before this write (a waiting write's value, else the image). The first
// refusal refuses the whole byte and nothing is written. Otherwise the write is queued and
// evaluated at once, or when it is sent for write.evaluateWhenSent.
// Returns the gate's refusal; WriteRefused (an SX bit kind, the address) when the bus did not take the
// write (the link logs that itself); allowed when queued. The caller logs a refusal of the
// gate where its path reports (refusalText).
GateAnswer writeGatedByte(const diagram::Layout &layout, const AddressIndex &index, SwitchBus &bus,
                          const BusWrite &write, const GateRequester &who);

// Whether a bit of the byte holds a turnout (its switching or feedback bit) or a signal: a
// loco byte written there (line 0 shares its addresses with the locos) is such a raw write.
bool byteHoldsInterlockedObject(const AddressIndex &index, int line, int address);

// How a byte that holds no turnout or signal goes out.
enum class LineByte {
    Evaluated,   // evaluated now (a throttle, the timetable's loco commands)
    Queued,      // queued as it is, evaluated at its sending (from the byte it replaced where
                 // write.evaluateWhenSent says so)
    Announced,   // queued and told to the SX monitor, not evaluated (a speed ramp's step)
    LocoByte,    // a loco byte with the throttle display and running time (a multiple
                 // traction's follower)
};

// A loco byte of line 0 (a throttle, a speed ramp, a decoupling run, the timetable's loco
// commands, a multiple traction's follower, the decoupler's reset) or the worker's raw byte:
// where the byte holds a turnout or signal it goes through writeGatedByte as who (a loco's stop
// on it is never refused: its speed bits go out alone); else as how says. The only way these
// writes reach the bus. Returns allowed when written; the gate's refusal (the caller's to log),
// or WriteRefused when the bus did not take the write.
GateAnswer writeLineByte(const diagram::Layout &layout, const AddressIndex &index, SwitchBus &bus,
                         const BusWrite &write, const GateRequester &who, LineByte how);

// A turntable's command, queued as it is and not evaluated (the byte read back is the
// controller's answer). A byte that also holds a turnout or signal is judged by the gate as
// the operator's raw write.
GateAnswer writeTurntableByte(const diagram::Layout &layout, const AddressIndex &index, SwitchBus &bus,
                              const BusWrite &write);

} // namespace buslink
