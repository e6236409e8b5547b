#pragma once

#include "buslink/EvaluationHosts.h"

#include "diagram/Layout.h"

#include <cstdint>

// The release of a block behind the train: a block requested with release-when-free that the
// train has left is given back, with the turnouts and the signal its holder held in it. Called
// by the evaluation at once (F-Timer 0) and by the timed release when due. Worker thread.
namespace buslink {

// A release queued for one reservation of a block; it does nothing once that reservation has
// ended (the block was released, or reserved anew).
struct TimedBlockRelease {
    int64_t dueTick = 0;
    int block = 0;
    uint32_t reservation = 0;
};

// True when the block was released: it is still requested and free (state 2), its reservation
// is the one given, that reservation asked to be released when free, and its train was seen
// in the block during it.
bool releaseFreedBlock(diagram::Layout &layout, int block, uint32_t reservation, ObjectDrawer &drawer,
                       SwitchingServices &holders);

} // namespace buslink
