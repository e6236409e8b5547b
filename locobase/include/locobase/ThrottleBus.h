#pragma once

#include "buslink/LinkTypes.h"
#include "locobase/StationSlots.h"

#include <deque>
#include <functional>

namespace locobase {

// What the test throttle and the register handshake use of the bus link, from the GUI thread.
class ThrottleBus {
public:
    virtual ~ThrottleBus() = default;
    virtual int lineZeroValue(int address) const = 0;
    // Whether a write of ours to the address was queued less than 200 ms ago.
    virtual bool lineZeroLocked(int address) const = 0;
    // Queues a write to bus line 0 without waiting for the link thread; replaceSame first drops
    // the writes to the same address that still wait.
    virtual void writeLineZero(int address, int value, bool replaceSame) = 0;
    // Changes the waiting station commands under the station lock.
    virtual void editStationCommands(const std::function<void(std::deque<buslink::OrbaCommandEntry> &)> &edit) = 0;
    virtual int currentSlot() const = 0;
    virtual void setCurrentSlot(int slot) = 0;
    virtual SlotTables slotTables() const = 0;
    // The loco port's interface is the command station.
    virtual bool stationIsOrba() const = 0;
};

} // namespace locobase
