#include "buslink/StationAddresses.h"

#include "buslink/BusTables.h"

namespace buslink {

bool stationKeepsAddress(int line, int address, bool commandStation)
{
    if (line != 0)
        return false;
    // The power address is kept whatever commandStation says; the register range is kept only with
    // a command station.
    if (address == kStationPowerAddress)
        return true;
    return commandStation && address >= kFirstStationRegister && address <= kLastStationRegister;
}

bool throttleMayWrite(int line, int address, bool commandStation)
{
    return isValidLine(line) && address >= 0 && address <= 127 && !stationKeepsAddress(line, address, commandStation);
}

bool locoLineOnStation(const common::GeneralPreferences &prefs)
{
    const common::ComPortInfo *port = prefs.comPort(prefs.busLineMap[0].comPort);
    if (!port)
        return false;
    const int row = port->interfaceRow;
    return row >= 0 && row < int(interfaceTypes().size()) && interfaceTypes()[size_t(row)].kind == InterfaceKind::Station;
}

} // namespace buslink
