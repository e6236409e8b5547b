#pragma once

#include "flasher/DeviceImage.h"

#include <array>
#include <string>
#include <string_view>

namespace flasher
{

inline constexpr std::string_view kVersionListName = "DownLoad_Version.dat";
inline constexpr std::string_view kVersionListLocalName = "Ver.dat";
// Downloads land in this folder of the data folder.
inline constexpr std::string_view kUpdateFolderName = "Update";

// The local file name a device's firmware is downloaded to when the server has no list.
const char *defaultFirmwareName(Device device);

// One line of the version list: "0503  orbaze.hex" is version "5.03", file "orbaze.hex".
struct VersionEntry {
    bool valid = false;
    std::string version;
    std::string fileName;
    std::string error; // why the line is not usable
};

// The three lines of the list: station, hand-held, add-on box. A line is usable when its
// version digits are decimal and its file name is a plain base name.
std::array<VersionEntry, kDeviceCount> parseVersionList(std::string_view text);

// True for a file name that stays in the folder it is put into: not empty, no "/" or "\",
// not "." or "..", no ".." inside, no control characters.
bool isPlainFileName(std::string_view name);

} // namespace flasher
