#include "diagram/BlockReservation.h"

namespace diagram {

void reserveBlock(Block &b, int state, const std::string &holder, int route, bool releaseWhenFree)
{
    b.state = int8_t(state);
    b.requestLoco = holder;
    b.route = int16_t(route);
    b.releaseWhenFree = releaseWhenFree ? 1 : 0;
    ++b.reservation;
}

BlockRelease releaseBlock(Block &b)
{
    BlockRelease r;
    r.holder = b.requestLoco;
    r.route = b.route;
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
        b.occupantLoco = b.requestLoco;
        break;
    case 5:
        r.released = true;
        b.state = 1;
        break;
    default:
        break;
    }
    r.occupied = b.state == 1;
    b.requestLoco.clear();
    b.route = 0;
    b.releaseWhenFree = 0;
    b.autoStop = 0;
    ++b.reservation;
    return r;
}

int routeHoldingBlock(const Layout &layout, int block, int exceptRoute)
{
    if (block < 1 || size_t(block) >= layout.blocks.size())
        return 0;
    const Block &b = layout.blocks[size_t(block)];
    if (b.state < 2 || b.state > 5 || b.requestLoco.empty())
        return 0;
    for (size_t r = 1; r < layout.routes.size(); ++r) {
        const Route &route = layout.routes[r];
        if (int(r) == exceptRoute || route.state < 3 || route.state > 11 || route.requester != b.requestLoco
            || route.firstCheckEntry < 1)
            continue;
        for (size_t i = size_t(route.firstCheckEntry) - 1;
             i < layout.checkEntries.size() && layout.checkEntries[i].route == int(r); ++i)
            if (layout.checkEntries[i].kind == KindBlock && layout.checkEntries[i].element == block)
                return int(r);
    }
    return 0;
}

bool blockHeldByRoute(const Layout &layout, int block)
{
    return routeHoldingBlock(layout, block) > 0;
}

} // namespace diagram
