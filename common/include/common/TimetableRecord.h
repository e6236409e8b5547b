#pragma once

#include "common/ReadProblem.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace common {

// One action line of a ".fp3" timetable as the file holds it: sixteen fields, each closed
// by a comma (sequence, line, a spare field, group, command, three label/value pairs,
// then-line, else-line, comment, command id, column mask). The editor writes the format;
// the desk reads it and saves it back.
struct TimetableRecord {
    int16_t sequence = 0;
    int16_t line = 0;
    std::string groupName;
    std::string commandName;
    std::string label1, value1;
    std::string label2, value2;
    std::string label3, value3;
    int16_t thenLine = 0;
    int16_t elseLine = 0;
    std::string comment;
    int16_t commandId = 0;
    // Read: the field's low eight bits. Written: the number as given (the desk writes its
    // byte signed, the editor the catalogue's mask).
    int32_t columnMask = 0;
};

inline constexpr size_t kTimetableFieldCount = 16;
// The fields the current and the older timetable format share (up to the comment).
inline constexpr size_t kTimetableSharedFieldCount = 14;

// The first `count` fields of a line, each closed by a comma; a field the line lacks is
// empty, and what follows the last counted comma is ignored. closed: how many fields the
// line closed.
std::vector<std::string> closedFields(const std::string &line, size_t count, size_t *closed = nullptr);

// The shared fields as a record; id and mask stay 0. Fewer than the shared fields give an
// empty record. A number that does not fit its 16-bit field reads as 0 and, when problem
// is given, is named there (the line is damaged: a caller skips it).
TimetableRecord timetableRecordFromFields(const std::vector<std::string> &fields, std::string *problem = nullptr);
TimetableRecord timetableRecordFromFields(const std::vector<std::string> &fields, ReadClause *problem);

// One line of the current format. closed: how many of the sixteen fields it closed;
// problem: as above.
TimetableRecord parseTimetableRecord(const std::string &line, size_t *closed = nullptr,
                                     std::string *problem = nullptr);
TimetableRecord parseTimetableRecord(const std::string &line, size_t *closed, ReadClause *problem);

// Why a line of the current format does not hold its sixteen fields, each closed by a
// comma, or empty when it does: a cut line, a comma missing or one too many.
std::string timetableFieldCountProblem(const std::string &line);
ReadClause timetableFieldCountClause(const std::string &line);

// One line of a timetable file as both the editor and the desk take it: the one policy
// for damaged lines.
// - Sixteen closed fields: read as they stand (what follows the sixteenth comma is ignored).
// - Only the comma after the last field missing (fifteen commas and a number after them):
//   the number is the column mask; the line is kept and named.
// - A comma inside the comment (more commas, the then- and else-lines before the comment
//   and the id and mask at the end all numbers): the id and mask are read from the end,
//   the comment keeps its words with a blank for each comma; kept and named.
// - More commas whose end is no id and mask but whose first sixteen fields read as a
//   line: what follows the sixteenth comma is ignored; kept and named.
// - Anything else (a comma lost between two fields, a cut line, a comma inside a name or
//   parameter, a number too wide for its field): the line is not taken and is named, so it
//   never runs or saves as another command or with its texts moved.
// A blank line holds nothing and is not named.
struct TimetableLineRead {
    TimetableRecord record;
    bool blank = false;
    bool taken = false;  // false: the line is skipped (blank or damaged)
    ReadClause what;     // what was wrong; empty when nothing was
    ReadClause done;     // what was done about it
};
TimetableLineRead readTimetableLine(const std::string &line);

// The file line: sequence right-aligned in 2 and line in 5 characters, an empty spare
// field, then the texts (a comma inside one becomes a blank: the format has no quoting).
std::string formatTimetableRecord(const TimetableRecord &record);

} // namespace common
