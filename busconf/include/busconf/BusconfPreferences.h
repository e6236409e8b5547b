#pragma once

#include "common/AtomicFile.h"
#include "common/Log.h"
#include "common/PrefFile.h"

#include <array>
#include <cstdint>
#include <string>

namespace busconf {

inline constexpr const char *kBusconfPrefFileName = "QX_PREF_busconf_V3.pref";

// busconf's own preference file: the language, the bus line it works on and the manual
// SX-address window (open at the last save, its position and the address of each row).
struct BusconfPreferences {
    static constexpr int kDefaultStellerX = 200;
    static constexpr int kDefaultStellerY = 5;

    int8_t language = 1;   // 1..4
    int8_t busLine = 0;    // 0..8
    bool stellerOpen = false;
    int32_t stellerX = kDefaultStellerX;
    int32_t stellerY = kDefaultStellerY;
    std::array<int16_t, 4> stellerAddresses{};   // rows 1..4
};

// Reads the file into prefs. A missing or unreadable file sets the language to 1 and leaves
// everything else. A language outside 1..4 reads as 1 and a bus line outside 0..8 as 0, each
// with a log line. Returns whether the file was read.
bool loadBusconfPreferences(const std::string &path, BusconfPreferences &prefs,
                            common::LogSink &log = common::NullLog::instance());
// The file's lines in their order.
common::PrefWriter busconfPreferencesWriter(const BusconfPreferences &prefs);
common::WriteResult saveBusconfPreferences(const std::string &path, const BusconfPreferences &prefs);

} // namespace busconf
