#include "linkconfig/SetupFiles.h"

#include "common/PrefFile.h"

namespace linkconfig
{

namespace
{

std::string inFolder(const std::string &folder, std::string_view name)
{
    return folder + "/" + std::string(name);
}

} // namespace

SetupFiles readSetupFiles(const std::string &dataFolder, const std::string &defaultPositionsPath,
    const common::ScreenRect &screen, common::LogSink &log)
{
    SetupFiles files;
    if (!defaultPositionsPath.empty())
        common::LoadDefaultWindowPositions(files.general.windows, defaultPositionsPath, log);
    files.generalFound = common::LoadGeneralPreferences(
        files.general, inFolder(dataFolder, common::kGeneralPreferencesFileName), screen, log);
    files.busMonitor = buswatch::LoadBusMonitorPreferences(inFolder(dataFolder, buswatch::kPreferencesFileName), log);
    flasher::loadFlasherPreferences(inFolder(dataFolder, flasher::kFlasherPreferencesFileName), files.flasher, log);
    return files;
}

void applyStationPort(SetupFiles &files, int port)
{
    files.busMonitor.comPort = port;
    files.flasher.port = port;
    common::GeneralPreferences &g = files.general;
    // A port set up as a command station other than the one found is where the station was
    // before: a line left on it would still be opened as a station that no longer answers there.
    // Such lines go off and the port is no longer in use. The station found carries its two SX
    // buses only, which lines 0 and 1 take: a line 2..8 left on its port would never be served
    // (the desk refuses such a setting), so it goes off as well. Lines on other interfaces, and
    // their ports, stay as the operator set them.
    auto isOldStationPort = [&](int p) {
        const common::ComPortInfo *info = g.comPort(p);
        return p != port && info && info->interfaceRow == kStationInterfaceRow;
    };
    for (int line = 2; line < common::kBusLineCount; ++line) {
        const int linePort = g.busLineMap[size_t(line)].comPort;
        if (linePort == port || isOldStationPort(linePort))
            g.busLineMap[size_t(line)] = {};
    }
    for (int p = 1; p <= common::kComPortCount; ++p)
        if (isOldStationPort(p))
            g.comPort(p)->used = 0;
    // Bus lines 0 and 1 are the station's two SX buses.
    for (int line = 0; line <= 1; ++line) {
        common::BusLineMapEntry &e = g.busLineMap[size_t(line)];
        e.comPort = int8_t(port);
        e.enabled = 1;
        e.sxBus = int8_t(line);
    }
    if (common::ComPortInfo *p = g.comPort(port)) {
        p->used = 1;
        p->interfaceRow = kStationInterfaceRow;
        p->baudChoice = 0;
    }
    g.locoLinePort = int8_t(port);
}

std::vector<std::string> writeSetupFiles(
    SetupFiles &files, const std::string &dataFolder, const common::ScreenRect &screen)
{
    std::vector<std::string> errors;
    for (const common::WriteResult &r : { common::SaveGeneralPreferences(files.general,
                                              inFolder(dataFolder, common::kGeneralPreferencesFileName), screen),
             buswatch::SaveBusMonitorPreferences(files.busMonitor, inFolder(dataFolder, buswatch::kPreferencesFileName)),
             flasher::saveFlasherPreferences(
                 inFolder(dataFolder, flasher::kFlasherPreferencesFileName), files.flasher) })
        if (!r.ok)
            errors.push_back(r.error);
    return errors;
}

} // namespace linkconfig
