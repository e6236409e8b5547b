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
    files.general.keepWindowM = true;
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
    for (int line = 0; line < common::kBusLineCount; ++line) {
        common::BusLineMapEntry &e = files.general.busLineMap[size_t(line)];
        const bool stationLine = line <= 1;
        e.comPort = int8_t(stationLine ? port : 0);
        e.enabled = stationLine ? 1 : 0;
        e.sxBus = int8_t(line == 1 ? 1 : 0);
    }
    for (int n = 1; n <= common::kComPortCount; ++n) {
        common::ComPortInfo &p = *files.general.comPort(n);
        p.used = n == port ? 1 : 0;
        p.interfaceRow = kStationInterfaceRow;
        p.baudChoice = 0;
    }
    files.general.locoLinePort = int8_t(port);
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
