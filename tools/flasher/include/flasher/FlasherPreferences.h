#pragma once

#include "flasher/DeviceImage.h"

#include "common/AtomicFile.h"
#include "common/Log.h"

#include <array>
#include <string>
#include <string_view>

namespace flasher
{

inline constexpr std::string_view kFlasherPreferencesFileName = "flasher.pref";

// "flasher.pref": the port, the three firmware files, the skip-empty option and the update
// server's base address. A missing file leaves the defaults.
struct FlasherPreferences {
    int port = 1; // [ComPort] Port, kept as written
    std::array<std::string, kDeviceCount> paths; // [HexDatei] Datei, Datei1, Datei2
    int skipEmptyPages = 0; // [Leer] Pages, 0 or 1
    std::string serverAddress; // [Server] Adresse, empty = no server set
};

// Loads the file; a missing file gives the defaults and false. An unreadable one is logged.
bool loadFlasherPreferences(
    const std::string &path, FlasherPreferences &prefs, common::LogSink &log = common::NullLog::instance());
// Writes the file anew in the order of its keys.
common::WriteResult saveFlasherPreferences(const std::string &path, const FlasherPreferences &prefs);

} // namespace flasher
