#pragma once

#include "common/AtomicFile.h"
#include "common/Log.h"
#include "schededit/CommandCatalogue.h"
#include "schededit/TimetableDocument.h"

#include <string>
#include <vector>

namespace schededit {

// The binary file of the last selected line per sequence, in the data folder.
inline constexpr const char *kLastLinesFileName = "schededit.dat";
// The message when a timetable cannot be read.
inline constexpr const char *kLoadFailureTitle = "Fahrplan laden";
std::string loadFailureText(const std::string &fileName);

// One action line of the timetable file for sequence `sequence`: sixteen fields, each
// closed by a comma; the mask field is the catalogue's mask of the command id.
std::string formatActionLine(int sequence, const TimetableAction &action, const CommandCatalogue::IdTable &ids);
// Every line of the file: the indexed actions of sequences 1 and 2 by line number, then
// the selection line "; <sequence>, <row>".
std::vector<std::string> timetableFileLines(const TimetableDocument &doc, const CommandCatalogue::IdTable &ids);
// Replaces the file whole (code page 1252, CR LF). A failure leaves the old file intact.
common::WriteResult SaveTimetable(const TimetableDocument &doc, const std::string &path,
                                  const CommandCatalogue::IdTable &ids);

struct TimetableLoadResult {
    bool ok = false;
    std::string message; // for the operator when the file cannot be read (title kLoadFailureTitle)
    int linesSkipped = 0;
    // What was not read as written, one line each (file, line, why), for the log; and the
    // same in parts, for the operator's window.
    std::vector<std::string> problems;
    std::vector<common::ReadProblem> problemParts;
};

// The fields the current and the older timetable format share (sequence, line, a spare
// field, names, parameters, then, else, comment; see common::closedFields) as an action.
// Fewer fields give an empty action.
TimetableAction actionFromFields(const std::vector<std::string> &fields);

// Files one action line in the document (appended, then indexed by its sequence and line).
// The line is read by common::readTimetableLine, the desk's reading too: what that does not
// take, and a sequence outside 1..2 or a line outside 0..1999, is skipped with a log line
// (at names the file and line in it). Logged and kept: what that reading keeps but names,
// and a line that replaces an earlier one of the same number. Blank lines are passed over.
struct TimetableLinePlace {
    std::string file;
    int64_t line = 0; // 1-based
};
void ReadTimetableLine(TimetableDocument &doc, const std::string &line, const CommandCatalogue::IdTable &ids,
                       const TimetableLinePlace &at, common::LogSink &log, int *skipped = nullptr);
// Logs "<file>, line <n>: <what>; <done>" and hands the problem on in parts.
void reportTimetableProblem(common::LogSink &log, const TimetableLinePlace &at, common::ReadClause what,
                            common::ReadClause done = {});

// Reads a timetable file into the document, replacing what it held, and the sequence
// names from its ".sna" file. Unreadable: the document stays as it was.
TimetableLoadResult LoadTimetable(TimetableDocument &doc, const std::string &path,
                                  const CommandCatalogue::IdTable &ids,
                                  common::LogSink &log = common::NullLog::instance());

// The path of the sequence-name file: every ".fp3" of the file name (any letter case)
// replaced by ".sna". A name without ".fp3" gives the timetable file itself.
std::string sequenceNameFileName(const std::string &fp3Path);

// The timetable file name for a name chosen in the save requester: the name as chosen,
// with ".fp3" appended unless its last five characters hold it in any letter case.
std::string timetableFileNameFor(const std::string &chosen);

// "schededit.dat": one 32-bit little-endian integer per sequence 1..2. Values that are no
// grid row are read as 0 (logged). A missing file leaves the table as it is.
void LoadLastLines(TimetableDocument &doc, const std::string &path, common::LogSink &log = common::NullLog::instance());
common::WriteResult SaveLastLines(const TimetableDocument &doc, const std::string &path);

} // namespace schededit
