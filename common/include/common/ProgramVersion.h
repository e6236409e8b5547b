#pragma once

#include <string>

// The suite's version and the title texts built from it.
namespace common {

constexpr int kVersionMajor = 4;
constexpr int kVersionMinor = 6;
inline constexpr const char *kVersionBuild = "B3";

// "4.06B3": the major number, ".", the minor number in two digits, the build mark.
std::string versionNumberText();

// " KALVORA Vanto   " + programName + ten blanks + "V4.06B3". programName is the
// program's UI text 40 in the current language.
std::string BuildMainWindowTitle(const std::string &programName);

// "KALVORA  V4.06B3": the title of the start-up window.
std::string startupWindowTitle();

} // namespace common
