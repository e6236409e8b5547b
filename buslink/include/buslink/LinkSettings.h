#pragma once

#include "buslink/BusLink.h"
#include "common/GeneralPreferences.h"

#include <string>

namespace buslink {

// The general preferences' bus-line map and COM-port set-up into the link's tables.
void applyLinkSettings(BusLink &link, const common::GeneralPreferences &prefs);
// The device a COM port opens: the preferences' device, else the default; a relative path
// is taken in the data folder.
std::string comDeviceOf(const common::GeneralPreferences &prefs, int comPort, const std::string &dataFolder);

} // namespace buslink
