/*
 * Frees a block behind a train and words the log line for a block request that has ended. The
 * interlocking decides first; only if it released the block are the turnout and signal holders
 * cleared, the block redrawn as free and the log written.
 */
#include "buslink/BlockRelease.h"

#include "buslink/InterlockingGate.h"

#include "common/Val.h"
#include "buslink/Interlocking.h"

namespace buslink {

// Ends in a space so that the reason can be appended directly.
std::string requestEndedHead(const std::function<std::string(int)> &uiText, int block, const std::string &loco)
{
    // Texts 202 "Block", 844 "request of loco".
    return uiText(202) + " " + common::zeroPadded(block, 3) + ": " + uiText(844) + " " + loco + " ";
}

// The detail is used only for a release with route and for a handover; the other two endings
// ignore it.
std::string requestEndedText(const std::function<std::string(int)> &uiText, int block, const std::string &loco,
                             RequestEnd how, const std::string &detail)
{
    // Texts 845 "released behind the train", 846 "released with route", 119 "Reset all
    // routes and block requests", 847 "handed to loco".
    std::string line = requestEndedHead(uiText, block, loco);
    switch (how) {
    case RequestEnd::BehindTrain:
        return line + uiText(845);
    case RequestEnd::WithRoute:
        return line + uiText(846) + " " + detail;
    case RequestEnd::Reset:
        return line + "- " + uiText(119);
    case RequestEnd::HandedOver:
        return line + uiText(847) + " " + detail;
    }
    return line;
}

BlockRelease releaseFreedBlock(Interlocking &interlocking, int block, uint32_t reservation, ObjectDrawer &drawer,
                               SwitchingServices &holders, const std::function<std::string(int)> &uiText,
                                        const std::function<void(const std::string &)> &log)
{
    const diagram::Layout &layout = interlocking.layout();
    if (block < 1 || size_t(block) >= layout.blocks.size())
        return {};
    // The result carries the holder and route that the clean-up below needs.
    const BlockRelease r = interlocking.releaseBehindTrain(block, reservation);
    if (!r.released)
        return r;
    if (r.route > 0)
        holders.blockLetGoBehindTrain(block, r.route);
    holders.ClearTurnoutHolders(block, r.holder, r.route);
    holders.ClearSignalHolder(block, r.holder, r.route);
    drawer.drawBlock(block, BlockFrei, 1);
    // Blocks that were not held by a request are released without a log line.
    if (r.byRequest)
        log(requestEndedText(uiText, block, r.holder, RequestEnd::BehindTrain));
    return r;
}

} // namespace buslink
