#include "buslink/LinkSettings.h"

namespace buslink {

void applyLinkSettings(BusLink &link, const common::GeneralPreferences &prefs)
{
    for (int line = 0; line < common::kBusLineCount; ++line) {
        const auto &src = prefs.busLineMap[size_t(line)];
        auto &dst = link.busLine(line);
        dst.comPort = src.comPort;
        dst.enabled = src.enabled;
        dst.sxBus = src.sxBus;
    }
    for (int port = 1; port <= common::kComPortCount; ++port) {
        const auto *src = prefs.comPort(port);
        auto &dst = link.comPortInfo(port);
        dst.baudChoice = src->baudChoice;
        dst.row = src->interfaceRow;
        dst.used = src->used;
    }
}

} // namespace buslink
