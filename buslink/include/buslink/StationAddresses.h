#pragma once

#include "buslink/LinkTypes.h"
#include "common/GeneralPreferences.h"

// The SX addresses the command station keeps for itself. A throttle or a monitor that writes
// a loco byte or a raw byte asks here first; reading and watching them stays allowed.
namespace buslink {

// The station's registers on its bus 0 (the loco line): programming 104..107, status 109,
// system format 110 and the rest of 104..111.
constexpr int kFirstStationRegister = 104;
constexpr int kLastStationRegister = 111;

// Whether the byte (line, address) is the station's: on the loco line of a command station
// its registers 104..111, and on the loco line of any link the track power at 127 (switched
// by the power switch alone). Addresses 0..103 and every address of the lines 1..8 are the
// layout's; on a PC interface 104..111 of the loco line are plain SX addresses.
bool stationKeepsAddress(int line, int address, bool commandStation);

// Whether a throttle or monitor may write the byte: a valid line and address 0..127 that the
// station does not keep.
bool throttleMayWrite(int line, int address, bool commandStation);

// Whether bus line 0 runs on the command station by the preferences: its COM port's
// interface row is the station's.
bool locoLineOnStation(const common::GeneralPreferences &prefs);

} // namespace buslink
