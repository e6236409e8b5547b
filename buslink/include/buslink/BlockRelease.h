#pragma once

#include "buslink/EvaluationHosts.h"

#include "buslink/Interlocking.h"
#include "diagram/Layout.h"

#include <cstdint>
#include <functional>
#include <string>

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

// How a block's request by hand or by the timetable ended other than by its requester's own
// release. Every such end is told in the operation log.
enum class RequestEnd {
    BehindTrain, // released when free, behind the train
    WithRoute,   // released with a route of the requester that took the block over
    Reset,       // every route and block request reset
    HandedOver,  // the block named for another loco
};

// The operation-log line of such an end: "Block 005: request of loco V200 " + how it ended
// (detail: the route's number for WithRoute, the new loco for HandedOver).
std::string requestEndedText(const std::function<std::string(int)> &uiText, int block, const std::string &loco,
                             RequestEnd how, const std::string &detail = {});
// Its beginning, the same for every end: what a reader of the log looks for.
std::string requestEndedHead(const std::function<std::string(int)> &uiText, int block, const std::string &loco);

// released when the block was released: it is still requested and free (state 2), its
// reservation is the one given, that reservation asked to be released when free, and its
// train was seen in the block during it. A request by hand or by the timetable that ended so
// is logged through log (with uiText).
BlockRelease releaseFreedBlock(Interlocking &interlocking, int block, uint32_t reservation, ObjectDrawer &drawer,
                               SwitchingServices &holders, const std::function<std::string(int)> &uiText,
                               const std::function<void(const std::string &)> &log);

} // namespace buslink
