/*
 * Moves a block between its unreserved states (0 and 1) and its reserved ones (2 to 5), keeping
 * holder, route and flags in step. Each reservation and release raises the block's counter, so a
 * number noted under an earlier one no longer matches.
 */
#include "diagram/BlockReservation.h"

namespace diagram {

void reserveBlock(Block &b, int state, const std::string &holder, int route, bool releaseWhenFree)
{
    // Taken before the fields change: reserving again for the same holder keeps the request mark,
    // another holder loses it.
    const bool sameRequest = b.byRequest != 0 && b.state >= 2 && b.state <= 5 && b.requestLoco == holder;
    b.byRequest = sameRequest ? 1 : 0;
    b.state = int8_t(state);
    b.requestLoco = holder;
    b.route = int16_t(route);
    b.releaseWhenFree = releaseWhenFree ? 1 : 0;
    ++b.reservation;
    // A train standing in the block is seen in it for this reservation.
    b.seenOccupiedIn = state == 3 || state == 5 ? int64_t(b.reservation) : -1;
}

void requestBlock(Block &b, int state, const std::string &holder, bool releaseWhenFree)
{
    reserveBlock(b, state, holder, 0, releaseWhenFree);
    // Must follow the call, which clears the mark on a first request.
    b.byRequest = 1;
}

BlockRelease releaseBlock(Block &b)
{
    BlockRelease r;
    r.holder = b.requestLoco;
    r.route = b.route;
    r.byRequest = b.byRequest != 0 && b.state >= 2 && b.state <= 5;
    switch (b.state) {
    case 2:
    case 4:
        r.released = true;
        b.state = 0;
        b.occupantLoco.clear();
        break;
    case 3:
        r.released = true;
        b.state = 1;
        // The holder becomes the occupant before requestLoco is cleared below; state 5 keeps the
        // occupant already recorded.
        b.occupantLoco = b.requestLoco;
        break;
    case 5:
        r.released = true;
        b.state = 1;
        break;
    default:
        break;
    }
    // Also true for a block that was merely occupied, where released stays as it was.
    r.occupied = b.state == 1;
    b.requestLoco.clear();
    b.route = 0;
    b.releaseWhenFree = 0;
    b.autoStop = 0;
    b.byRequest = 0;
    ++b.reservation;
    b.seenOccupiedIn = -1;
    return r;
}

} // namespace diagram
