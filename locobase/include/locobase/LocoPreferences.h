#pragma once

#include "common/AtomicFile.h"

#include <string>
#include <vector>

// The program's own preference file "RorOD_V3.pref": the language (key "Sprache" of group
// [Sprache]); the other groups of the file are kept as they are.
namespace locobase {

constexpr const char *kLocoPreferenceFileName = "RorOD_V3.pref";

// The stored language 1..4; 1 when the file, the key or a valid value is missing.
int readLocoLanguage(const std::string &path);
// The file's lines with the language set (the group and key added when missing).
std::vector<std::string> withLocoLanguage(std::vector<std::string> lines, int language);
common::WriteResult writeLocoLanguage(const std::string &path, int language);

} // namespace locobase
