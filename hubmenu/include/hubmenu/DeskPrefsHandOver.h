#pragma once

#include "common/AtomicFile.h"
#include "opsdesk/DeskPreferences.h"

#include <string>
#include <string_view>

namespace hubmenu {

// The desk's preference file as the menu rewrites it after the settings dialog: every group
// from the menu's copy of the values, except the groups the menu does not edit (the recent
// diagrams and timetables and the runnable sequences), which keep the existing file's lines.
std::string deskPreferencesBytes(const opsdesk::DeskPreferences &prefs, std::string_view existingBytes);
// Reads the existing file, writes the new one whole; a failure comes back with its error text.
common::WriteResult rewriteDeskPreferences(const std::string &path, const opsdesk::DeskPreferences &prefs);

} // namespace hubmenu
