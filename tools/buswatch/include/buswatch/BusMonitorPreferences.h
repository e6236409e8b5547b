#pragma once

#include "common/AtomicFile.h"
#include "common/Log.h"

#include <string>
#include <string_view>

namespace buswatch {

// buswatch's own preference file: the station's port and the main window's position.
inline constexpr std::string_view kPreferencesFileName = "ZADedAvazivu.pref";
inline constexpr int kHighestPort = 9;

struct BusMonitorPreferences {
    int comPort = 1;   // 1..9; 0 = none chosen
    int xPos = 100;
    int yPos = 100;
};

// Missing file or keys give the defaults; a port above 9 reads as 1, a negative one as none.
BusMonitorPreferences LoadBusMonitorPreferences(const std::string &path, common::LogSink &log = common::NullLog::instance());
// Replaces the file whole; a file that cannot be written is left as it was.
common::WriteResult SaveBusMonitorPreferences(const BusMonitorPreferences &prefs, const std::string &path);

} // namespace buswatch
