#pragma once

#include "automation/LocoList.h"
#include "buslink/AddressIndex.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// What the desk does with its loco list besides the lookups: the coupling check at
// start, the rows of the loco list window, and the run times written back at exit.
namespace automation {

// The title of the coupling check's messages (%1 the address, %2 the object, in the text).
constexpr int kCouplingConflictTitleText = 1195;

// For every loco with an electric coupling: bit 7 of its byte on the loco line is its
// decoupler, which the bus evaluation switches off again 8 s after it was set (a delayed
// input, kind 33). When an object of the diagram already uses that bit, nothing is bound
// and a message text in the language of uiText names the object; the texts are returned in
// list order.
std::vector<std::string> CheckLocoAddressConflicts(const LocoList &locos, buslink::AddressIndex &index,
                                                   const std::function<std::string(int)> &uiText);

// For every loco whose SX1 byte on the loco line also holds a turnout or signal: a line that
// says so, in list order. Such a loco's stop is always written (a stop is never refused), even
// where it moves the object on the byte; its other writes are the interlocking's to allow.
std::vector<std::string> LocoBytesSharedWithInterlocking(const LocoList &locos, const buslink::AddressIndex &index,
                                                         const std::function<std::string(int)> &uiText);

// One row of the loco list window: name, SX1 address, default delay, run time since
// maintenance in minutes, maintenance interval, and whether the speed table is filled.
struct LocoListRow {
    std::array<std::string, 6> columns;
    bool due = false;   // maintenance is due: the row is shown in red
};
std::vector<LocoListRow> LocoListRows(const LocoList &locos, const std::function<std::string(int)> &uiText);

// A loco whose maintenance is due at exit.
struct MaintenanceNote {
    std::string name;
    int sxAddress = 0;
    int interval = 0;          // minutes
    int64_t runTime = 0;       // seconds since the last maintenance
};

struct RunTimeUpdate {
    bool written = false;                 // the database could be opened and patched
    std::vector<MaintenanceNote> due;     // empty when nothing was written
};

// At exit, after the worker has stopped (and before the list is read anew): the time of
// every running loco is added to both of its counters, and the counters that changed are
// written into the loco's record of the file it was read from. A record is written only
// when the file still has the size it had when read and the record still carries the
// loco's name; skipped records are logged. The time since maintenance stops at
// 16,777,215 s.
RunTimeUpdate UpdateLocoRunTimes(LocoList &locos, int64_t nowMs, common::LogSink &log);

// The columns of the maintenance list: name, SX1 address, run time in minutes, interval.
std::array<std::string, 4> maintenanceColumns(const MaintenanceNote &note);

} // namespace automation
