#pragma once

#include "buslink/AddressIndex.h"
#include "buslink/InterlockingGate.h"
#include "buslink/Switching.h"

#include "diagram/Layout.h"

#include <optional>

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

// A loco byte of line 0 (a throttle, a speed ramp, a decoupling run, the timetable's loco
// commands, a multiple traction's follower): where the byte holds a turnout or signal it goes
// through writeGatedByte as who; the answer then says whether it was written (a refusal is
// the caller's to log). nullopt: the byte holds neither, and the caller writes it as a loco
// byte.
std::optional<GateAnswer> writeLocoByteThroughGate(const diagram::Layout &layout, const AddressIndex &index,
                                                   SwitchBus &bus, const BusWrite &write, const GateRequester &who);

} // namespace buslink
