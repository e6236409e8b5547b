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

} // namespace buslink
