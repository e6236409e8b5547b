#pragma once

#include "common/AtomicFile.h"

#include <string>
#include <vector>

// The program's own preference file "RorOD_V3.pref": the language (key "Sprache" of group
// [Sprache]). The file is written with the measurement settings (MeasureSettings.h).
namespace locobase {

constexpr const char *kLocoPreferenceFileName = "RorOD_V3.pref";

// The stored language 1..4; 1 when the file, the key or a valid value is missing.
int readLocoLanguage(const std::string &path);

} // namespace locobase
