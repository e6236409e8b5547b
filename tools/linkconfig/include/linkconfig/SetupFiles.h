#pragma once

#include "buswatch/BusMonitorPreferences.h"
#include "flasher/FlasherPreferences.h"

#include "common/AtomicFile.h"
#include "common/GeneralPreferences.h"

#include <string>
#include <string_view>
#include <vector>

namespace linkconfig
{

// The interface-type row of the command station.
constexpr int kStationInterfaceRow = 6;
// The ports the general preferences describe; the search covers these.
constexpr int kSearchPorts = common::kComPortCount;

// The three files the set-up rewrites, as read from the data folder.
struct SetupFiles {
    common::GeneralPreferences general;
    buswatch::BusMonitorPreferences busMonitor;   // the bus monitor's "ZADedAvazivu.pref"
    flasher::FlasherPreferences flasher;
    bool generalFound = false; // the data folder holds a set-up system's general preferences
};

// Reads the three files (the general one with its "WPos"..."M" keys, window positions
// checked against the screen, their defaults from the default-positions file when present).
SetupFiles readSetupFiles(const std::string &dataFolder, const std::string &defaultPositionsPath,
    const common::ScreenRect &screen, common::LogSink &log = common::NullLog::instance());

// Points every program at the station on COM port: the bus monitor and the firmware
// updater, bus lines 0 and 1 (SX buses 0 and 1), and the port itself as used, of the
// station's interface type at its first baud rate. A port of the station's type other than
// this one (where the station was before) is no longer used, and lines 2..8 on it go off; the
// other lines and ports stay as they were (a port above 8 is in no table of the general
// preferences).
void applyStationPort(SetupFiles &files, int port);

// Writes the general preferences, the bus monitor's and the updater's file, in this order.
// Returns the error texts of the files that could not be written.
std::vector<std::string> writeSetupFiles(
    SetupFiles &files, const std::string &dataFolder, const common::ScreenRect &screen);

} // namespace linkconfig
