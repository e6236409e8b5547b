#pragma once

#include "common/Log.h"
#include "schededit/CommandCatalogue.h"
#include "schededit/TimetableDocument.h"

#include <string>
#include <string_view>

namespace schededit {

// The ".fp3" name of an older timetable: every ".fpw" of the path (any letter case)
// replaced by ".fp3".
std::string importedFileName(const std::string &fpwPath);

// Gives a line read from an older timetable its group letter, command character and id
// from its older German group and command names, and the parameter defaults the current
// commands expect. defaultBus: the bus written into SX address lines; busNote is set for
// lines of group "SX-A". An unknown group leaves letters and id 0; an unknown command of a
// known group leaves the command and id 0.
void MapOldCommandName(TimetableAction &action, const CommandCatalogue &catalogue, int defaultBus, bool &busNote);

struct ImportResult {
    bool busNote = false; // SX address lines were given the default bus
    int linesSkipped = 0; // lines outside sequences 0..2 or lines 0..1999, or with a number wider than its field
};

// Replaces the whole document with the lines of an older timetable file (code page 1252
// bytes; fourteen fields, each ended by ","; a missing field is empty). Sequence names
// are not read; each sequence's loco name comes from its header line. A skipped line goes
// to log as a read problem naming name, its line and why.
ImportResult importOldTimetable(TimetableDocument &doc, std::string_view bytes, const CommandCatalogue &catalogue,
                                int defaultBus, const std::string &name,
                                common::LogSink &log = common::NullLog::instance());

} // namespace schededit
