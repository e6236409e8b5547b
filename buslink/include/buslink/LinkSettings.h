#pragma once

#include "buslink/BusLink.h"
#include "common/GeneralPreferences.h"

#include <string>

namespace buslink {

// The general preferences' bus-line map and COM-port set-up into the link's tables.
void applyLinkSettings(BusLink &link, const common::GeneralPreferences &prefs);

} // namespace buslink
