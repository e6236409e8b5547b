#include "buslink/BlockRelease.h"

#include "buslink/InterlockingGate.h"

#include "diagram/BlockReservation.h"

namespace buslink {

bool releaseFreedBlock(diagram::Layout &layout, int block, uint32_t reservation, ObjectDrawer &drawer,
                       SwitchingServices &holders)
{
    if (block < 1 || size_t(block) >= layout.blocks.size())
        return false;
    diagram::Block &b = layout.blocks[size_t(block)];
    if (b.state != 2 || !b.releaseWhenFree || b.reservation != reservation)
        return false;
    // Only behind a train: a block its train was never seen in (a reading that was never the
    // train's, such as a bus image copied from another line) stays reserved.
    if (b.seenOccupiedIn != int64_t(b.reservation))
        return false;
    // Another route of the same holder still names the block: it stays that route's.
    if (const int other = InterlockingGate(layout).routeHolding(diagram::KindBlock, block, b.route, b.requestLoco)) {
        diagram::reserveBlock(b, b.state, b.requestLoco, other, layout.routes[size_t(other)].releaseWhenFree != 0);
        return false;
    }
    const diagram::BlockRelease r = diagram::releaseBlock(b);
    if (r.route > 0)
        holders.blockLetGoBehindTrain(block, r.route);
    holders.ClearTurnoutHolders(block, r.holder, r.route);
    holders.ClearSignalHolder(block, r.holder, r.route);
    drawer.drawBlock(block, BlockFrei, 1);
    return true;
}

} // namespace buslink
