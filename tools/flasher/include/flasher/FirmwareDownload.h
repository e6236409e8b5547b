#pragma once

#include "flasher/Downloader.h"
#include "flasher/FlasherHost.h"

#include <optional>
#include <string>

namespace flasher
{

// The largest version list and firmware file taken from the server.
constexpr size_t kMaxVersionListBytes = 64 * 1024;

// Downloads a device's newest firmware into the data folder's "Update" folder: the version
// list first ("Update/Ver.dat"), the operator's Yes to its version, then the file it names
// (a plain base name only); without a list, the device's default file name. Returns the
// local path of the downloaded file, or nothing when nothing was downloaded. The caller
// reads (and so checks) the file before anything uses it; nothing downloaded is run.
std::optional<std::string> downloadFirmware(Device device, const std::string &serverAddress,
    const std::string &dataFolder, Downloader &downloader, FlasherHost &host);

} // namespace flasher
