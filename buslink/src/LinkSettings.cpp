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

std::string comDeviceOf(const common::GeneralPreferences &prefs, int comPort, const std::string &dataFolder)
{
    const auto *info = prefs.comPort(comPort);
    std::string device = info && !info->device.empty() ? info->device : platform::defaultComDevice(comPort);
    if (!device.empty() && device[0] != '/')
        device = dataFolder + "/" + device;
    return device;
}

} // namespace buslink
