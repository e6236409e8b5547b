/*
 * Joins the version constants into one text and puts it into the window titles.
 */
#include "common/ProgramVersion.h"

namespace common {

std::string versionNumberText()
{
    std::string minor = std::to_string(kVersionMinor);
    // Pads the minor number to two digits: 5 becomes "05".
    if (minor.size() < 2)
        minor.insert(0, 2 - minor.size(), '0');
    return std::to_string(kVersionMajor) + "." + minor + kVersionBuild;
}

std::string BuildMainWindowTitle(const std::string &programName)
{
    return " KALVORA Vanto   " + programName + std::string(10, ' ') + "V" + versionNumberText();
}

std::string startupWindowTitle()
{
    return "KALVORA  V" + versionNumberText();
}

} // namespace common
