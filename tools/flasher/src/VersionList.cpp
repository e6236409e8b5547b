/*
 * Turns the server's version list into one entry per device, matched by line position and not by
 * name. A line that can't be used keeps its slot and carries the reason as text, so the lines
 * after it still belong to their devices. File names pass a check that they hold no path parts
 * before an entry becomes valid.
 */
#include "flasher/VersionList.h"

#include <cctype>

namespace flasher
{

const char *defaultFirmwareName(Device device)
{
    switch (device) {
    case Device::Station:
        return "orbaze.hex";
    case Device::Tobrin:
        return "tobrin.hex";
    case Device::Kirab:
        return "kirab.hex";
    }
    return "";
}

bool isPlainFileName(std::string_view name)
{
    if (name.empty() || name.size() > 255 || name.find("..") != std::string_view::npos || name == ".")
        return false;
    // The unsigned type matters: as a signed char, bytes from 0x80 up would be negative and be
    // refused as control characters.
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F)
            return false;
    return true;
}

namespace
{

VersionEntry parseLine(std::string_view line)
{
    VersionEntry e;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.remove_suffix(1);
    // Two characters of major number, two of minor, two that are not looked at, then at least one
    // of name: "0503  a.hex" gives "5.03" and "a.hex". The minor part stays text, which keeps its
    // leading zero.
    if (line.size() < 7) {
        e.error = "zu kurz";
        return e;
    }
    std::string_view major = line.substr(0, 2), minor = line.substr(2, 2);
    for (char c : major)
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            e.error = "Hauptversion ist keine Zahl";
            return e;
        }
    for (unsigned char c : minor)
        if (c < 0x20 || c == 0x7F) {
            e.error = "Unterversion ist nicht lesbar";
            return e;
        }
    std::string_view name = line.substr(6);
    if (!isPlainFileName(name)) {
        e.error = "Dateiname \"" + std::string(name) + "\" ist nicht erlaubt";
        return e;
    }
    e.valid = true;
    e.version = std::to_string((major[0] - '0') * 10 + (major[1] - '0')) + "." + std::string(minor);
    e.fileName = std::string(name);
    return e;
}

} // namespace

std::array<VersionEntry, kDeviceCount> parseVersionList(std::string_view text)
{
    std::array<VersionEntry, kDeviceCount> out;
    for (auto &e : out)
        e.error = "fehlt";
    size_t pos = 0;
    // An empty line uses up a slot too, as "zu kurz"; slots without a line keep "fehlt".
    for (int i = 0; i < kDeviceCount && pos < text.size(); ++i) {
        size_t eol = text.find('\n', pos);
        std::string_view line = text.substr(pos, eol == std::string_view::npos ? std::string_view::npos : eol - pos);
        pos = eol == std::string_view::npos ? text.size() : eol + 1;
        out[size_t(i)] = parseLine(line);
    }
    return out;
}

} // namespace flasher
