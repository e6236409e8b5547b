/*
 * Moves the flasher's settings between the preference file and a FlasherPreferences value, with
 * the same groups and keys in both directions. A group is chosen first and applies to the keys
 * that follow it.
 */
#include "flasher/FlasherPreferences.h"

#include "common/PrefFile.h"

#include <climits>

namespace flasher
{

namespace
{
// Indexed by device, so the order must stay that of FlasherPreferences::paths.
const char *const kPathKeys[kDeviceCount] = { "Datei", "Datei1", "Datei2" };
} // namespace

bool loadFlasherPreferences(const std::string &path, FlasherPreferences &prefs, common::LogSink &log)
{
    common::PrefFile file;
    common::PrefFile::LoadResult r = file.load(path, log);
    if (!r.ok()) {
        if (r.status == common::PrefFile::Status::Unreadable)
            log.log(r.error);
        // prefs is untouched on this path and keeps what the caller put into it.
        return false;
    }
    file.selectGroup("ComPort");
    int64_t port = file.readInteger("Port", 1);
    // A number outside the int range, such as 3000000000, becomes port 1 instead of being cut to a
    // wrong value.
    prefs.port = port >= INT_MIN && port <= INT_MAX ? int(port) : 1;
    file.selectGroup("HexDatei");
    for (int d = 0; d < kDeviceCount; ++d)
        prefs.paths[size_t(d)] = file.readText(kPathKeys[d], "");
    file.selectGroup("Leer");
    prefs.skipEmptyPages = file.readInteger("Pages", 0) != 0 ? 1 : 0;
    file.selectGroup("Server");
    prefs.serverAddress = file.readText("Adresse", "");
    return true;
}

common::WriteResult saveFlasherPreferences(const std::string &path, const FlasherPreferences &prefs)
{
    common::PrefWriter w;
    w.group("ComPort");
    w.writeInteger("Port", prefs.port);
    w.group("HexDatei");
    for (int d = 0; d < kDeviceCount; ++d)
        w.writeText(kPathKeys[d], prefs.paths[size_t(d)]);
    w.group("Leer");
    w.writeInteger("Pages", prefs.skipEmptyPages);
    w.group("Server");
    w.writeText("Adresse", prefs.serverAddress);
    return w.save(path);
}

} // namespace flasher
