#pragma once

#include "common/AtomicFile.h"
#include "common/Log.h"

#include <string>

namespace hubmenu {

inline constexpr const char *kMenuPrefFileName = "QX_PREF_Menue_V3.pref";

// What the menu keeps of its own between runs.
struct MenuPreferences {
    int language = 1;           // 1 German, 2 English, 3 Italian, 4 French
    std::string backupFolder;   // the folder of the last backup or restore
};

// Reads the menu file into prefs. A missing or unreadable file changes nothing (false).
// A language of 0 reads as 1.
bool readMenuPreferences(const std::string &path, MenuPreferences &prefs, common::LogSink &log = common::NullLog::instance());
// The file's bytes as written.
std::string menuPreferencesBytes(const MenuPreferences &prefs);
// Replaces the file whole; a failure comes back with its error text.
common::WriteResult writeMenuPreferences(const std::string &path, const MenuPreferences &prefs);

} // namespace hubmenu
