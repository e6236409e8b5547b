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
    const diagram::BlockRelease r = diagram::releaseBlock(b);
    holders.ClearTurnoutHolders(block, r.holder);
    holders.ClearSignalHolder(block, r.holder);
    drawer.drawBlock(block, BlockFrei, 1);
    return true;
}

} // namespace buslink
