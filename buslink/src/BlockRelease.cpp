#include "buslink/BlockRelease.h"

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
    // Another route of the same holder still names the block: it stays that route's.
    if (const int other = diagram::routeHoldingBlock(layout, block, b.route)) {
        diagram::reserveBlock(b, b.state, b.requestLoco, other, layout.routes[size_t(other)].releaseWhenFree != 0);
        return false;
    }
    const diagram::BlockRelease r = diagram::releaseBlock(b);
    holders.ClearTurnoutHolders(block, r.holder);
    holders.ClearSignalHolder(block, r.holder);
    drawer.drawBlock(block, BlockFrei, 1);
    return true;
}

} // namespace buslink
