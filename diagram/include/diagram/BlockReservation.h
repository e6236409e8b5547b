#pragma once

#include "diagram/Layout.h"

#include <string>

// A block's reservation: who holds it (requestLoco), for which route, and whether it is given
// back once the train has left it (releaseWhenFree). Every reservation made or ended counts up
// the block's reservation number, so that what was queued for one reservation (a timed
// release) can tell that its reservation has ended. Every path that reserves or releases a
// block goes through these two routines.
namespace diagram {

// Reserves the block for holder in one of the requested states (2..5). route 0: no route.
// A request by hand or by the timetable that the block held for the same holder goes on
// inside the new reservation (byRequest stays); for another holder it is gone.
void reserveBlock(Block &block, int state, const std::string &holder, int route, bool releaseWhenFree);

// A request by hand, over the network or by the timetable (2 or 3, no route): reserveBlock
// marking the reservation as made by request.
void requestBlock(Block &block, int state, const std::string &holder, bool releaseWhenFree);

struct BlockRelease {
    bool released = false; // false: the block held no reservation (states 0 and 1)
    std::string holder;    // who held it
    int route = 0;         // the route it was held for
    bool occupied = false; // the block is occupied (state 1 now)
    bool byRequest = false; // the reservation held a request by hand or by the timetable
};

// Ends the block's reservation: 2 and 4 become free (0), 3 and 5 occupied (1). The holder,
// the route and the release-when-free go with it; a block left occupied from state 3 names
// its holder as the loco standing in it, a freed block names nobody. A block in state 0 or 1
// only loses a holder name left over.
BlockRelease releaseBlock(Block &block);

} // namespace diagram
