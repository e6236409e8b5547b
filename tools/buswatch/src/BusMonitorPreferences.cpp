/*
 * Loads and saves the port number and window position in a preference file. Loading starts from
 * the defaults and returns them when the file cannot be loaded, logging a reason if there is one.
 */
#include "buswatch/BusMonitorPreferences.h"

#include "common/PrefFile.h"

#include <algorithm>

namespace buswatch {

BusMonitorPreferences LoadBusMonitorPreferences(const std::string &path, common::LogSink &log)
{
    BusMonitorPreferences prefs;
    common::PrefFile file;
    auto loaded = file.load(path, log);
    if (!loaded.ok()) {
        if (!loaded.error.empty())
            log.log(loaded.error);
        return prefs;
    }
    file.selectGroup("Interface");
    const int64_t port = file.readInteger("ComPort", 1);
    // Compared as 64-bit before narrowing, so a huge number cannot wrap into a valid port: above
    // kHighestPort becomes 1, below 0 becomes 0.
    prefs.comPort = port > kHighestPort ? 1 : port < 0 ? 0 : int(port);
    file.selectGroup("Position");
    // Positions far off any screen are cut to a range an int holds; the window placement
    // moves them onto the screen.
    prefs.xPos = int(std::clamp<int64_t>(file.readInteger("XPos", 100), -100000, 100000));
    prefs.yPos = int(std::clamp<int64_t>(file.readInteger("YPos", 100), -100000, 100000));
    return prefs;
}

common::WriteResult SaveBusMonitorPreferences(const BusMonitorPreferences &prefs, const std::string &path)
{
    common::PrefWriter w;
    w.group("Interface");
    w.writeInteger("ComPort", prefs.comPort);
    w.group("Position");
    w.writeInteger("XPos", prefs.xPos);
    w.writeInteger("YPos", prefs.yPos);
    return w.save(path);
}

} // namespace buswatch
