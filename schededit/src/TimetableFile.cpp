/*
 * Reads and writes timetables as text, one action per line, along with the sequence names and the
 * last row of each sequence. Loading turns each line into a record, then into an action that is
 * checked, appended and indexed; saving walks the index and formats the actions back. Damaged
 * lines do not stop a load: they are reported to the log and to the result, and counted. The
 * command letters and the column mask are looked up from the command id in the table passed in.
 */
#include "schededit/TimetableFile.h"
#include "schededit/TimetableLimits.h"

#include "common/Bits.h"
#include "common/Cp1252.h"
#include "common/TextLines.h"
#include "common/TimetableRecord.h"
#include "common/Val.h"
#include "platform/DataFolder.h"

#include <algorithm>
#include <filesystem>

namespace schededit {

namespace fs = std::filesystem;

namespace {

// The most that is asked for in one read of a timetable: 64 * 1024 * 1024 = 67108864 bytes.
constexpr size_t kMaxTimetableBytes = 64u * 1024u * 1024u;
// The editor's action and the file's record carry the same fields under their own names.
TimetableAction actionFromRecord(const common::TimetableRecord &r)
{
    TimetableAction a;
    a.sequence = r.sequence;
    a.line = r.line;
    a.groupName = r.groupName;
    a.commandName = r.commandName;
    a.label1 = r.label1;
    a.value1 = r.value1;
    a.label2 = r.label2;
    a.value2 = r.value2;
    a.label3 = r.label3;
    a.value3 = r.value3;
    a.thenLine = r.thenLine;
    a.elseLine = r.elseLine;
    a.comment = r.comment;
    a.commandId = r.commandId;
    // Only the low eight bits are kept. Saving does not use them, as formatActionLine() takes the
    // mask from the id table.
    a.columnMask = uint8_t(r.columnMask);
    return a;
}

} // namespace

std::string loadFailureText(const std::string &fileName)
{
    return "Der Fahrplan   " + fileName + "    kann nicht geladen werden";
}

// The sequence number comes from the caller, not from the action's own field, so the line is
// written under the sequence where the index holds it.
std::string formatActionLine(int sequence, const TimetableAction &a, const CommandCatalogue::IdTable &ids)
{
    common::TimetableRecord r;
    r.sequence = int16_t(sequence);
    r.line = a.line;
    r.groupName = a.groupName;
    r.commandName = a.commandName;
    r.label1 = a.label1;
    r.value1 = a.value1;
    r.label2 = a.label2;
    r.value2 = a.value2;
    r.label3 = a.label3;
    r.value3 = a.value3;
    r.thenLine = a.thenLine;
    r.elseLine = a.elseLine;
    r.comment = a.comment;
    r.commandId = a.commandId;
    r.columnMask = ids.mask(a.commandId);
    return common::formatTimetableRecord(r);
}

// Follows the index, not the list, so the lines come out sorted by sequence and line. An action
// that a later one has replaced in the index is not written.
std::vector<std::string> timetableFileLines(const TimetableDocument &doc, const CommandCatalogue::IdTable &ids)
{
    std::vector<std::string> lines;
    for (int s = 1; s <= kSequenceCount; ++s)
        for (int l = 0; l < kLineCount; ++l)
            if (const TimetableAction *a = doc.at(s, l))
                lines.push_back(formatActionLine(s, *a, ids));
    // The selection line ends the file, for example "; 12, 30" for sequence 12 and row 30.
    // LoadTimetable() recognises it by the semicolon.
    lines.push_back("; " + std::to_string(doc.currentSequence) + ", " + std::to_string(doc.currentLine));
    return lines;
}

common::WriteResult SaveTimetable(const TimetableDocument &doc, const std::string &path,
                                  const CommandCatalogue::IdTable &ids)
{
    return common::writeTextLines(path, timetableFileLines(doc, ids));
}

TimetableAction actionFromFields(const std::vector<std::string> &fields)
{
    return actionFromRecord(common::timetableRecordFromFields(fields));
}

void reportTimetableProblem(common::LogSink &log, const TimetableLinePlace &at, common::ReadClause what,
                            common::ReadClause done)
{
    common::ReadProblem p{at.file, at.line, std::move(what), std::move(done), {}};
    // Built from p, because what and done have already been moved into it.
    p.logLine = at.file + ", line " + std::to_string(at.line) + ": " + common::readProblemEnglish(p.what, p.done);
    log.problem(p);
}

// A blank line is passed over silently. One that cannot be read or lies outside the timetable is
// reported, counted and dropped. One that was read with a remark is reported and still stored.
void ReadTimetableLine(TimetableDocument &doc, const std::string &line, const CommandCatalogue::IdTable &ids,
                       const TimetableLinePlace &at, common::LogSink &log, int *skipped)
{
    auto skip = [&](common::ReadClause why) {
        reportTimetableProblem(log, at, std::move(why), {common::ReadText::LineSkipped, {}});
        if (skipped)
            ++*skipped;
    };
    // One reading of a line for the editor and the desk: a damaged line is either read
    // whole or not taken, never as another command or with its texts moved.
    const common::TimetableLineRead read = common::readTimetableLine(line);
    if (read.blank)
        return;
    if (!read.taken)
        return skip(read.what);
    TimetableAction a = actionFromRecord(read.record);
    // Checked before anything is stored, so the calls to at() and index() below get a place within
    // the limits.
    if (!limits::Sequence.holds(a.sequence) || !limits::Line.holds(a.line))
        return skip({common::ReadText::OutsideTimetable,
                     {a.sequence, a.line, limits::Sequence.lo, limits::Sequence.hi, limits::Line.lo, limits::Line.hi}});
    if (!read.what.empty())
        reportTimetableProblem(log, at, read.what, read.done);
    // The later line wins. The earlier action loses its place in the index but stays in the list,
    // and it is the one counted as skipped.
    if (doc.at(a.sequence, a.line)) {
        reportTimetableProblem(log, at, {common::ReadText::LineAgain, {a.sequence, a.line}},
                               {common::ReadText::ReplacesEarlier, {}});
        if (skipped)
            ++*skipped;
    }
    // The letters are not part of the record, so they are derived from the command id on each
    // load.
    a.letters = ids.letters(a.commandId);
    // Copied out first, because the order in which the arguments below are evaluated is not fixed
    // and the action is moved from in one of them.
    const int seq = a.sequence;
    const int ln = a.line;
    doc.index(seq, ln, doc.append(std::move(a)));
}

// The replacement is made in the file name alone, so a folder with ".fp3" in its name keeps it:
// "x.fp3/day.fp3" becomes "x.fp3/day.sna".
std::string sequenceNameFileName(const std::string &fp3Path)
{
    const fs::path p(fp3Path);
    const std::string name = common::ReplaceText(p.filename().string(), ".fp3", ".sna", 1);
    return (p.parent_path() / name).string();
}

// An empty path returns a result that is not ok and has no message; a file that cannot be read
// also sets the message.
TimetableLoadResult LoadTimetable(TimetableDocument &doc, const std::string &path,
                                  const CommandCatalogue::IdTable &ids, common::LogSink &log)
{
    TimetableLoadResult result;
    if (path.empty())
        return result;
    const common::ReadResult file = common::readFileBytes(path, kMaxTimetableBytes);
    if (!file.ok || fs::is_directory(path)) {
        result.message = loadFailureText(path);
        if (!file.error.empty())
            log.log(file.error);
        return result;
    }
    // Cleared only once the bytes have been read, so a failed load leaves the open timetable as it
    // was. Both calls are needed: the first drops the actions, the second the data kept for each
    // sequence.
    doc.ClearTimetable(false);
    doc.clearSequences();
    const std::string fileName = fs::path(path).filename().string();
    // Every problem goes to the log and to the result, for the operator.
    struct Problems final : common::LogSink {
        explicit Problems(common::LogSink &log, TimetableLoadResult &result) : m_log(log), m_result(result) {}
        void log(const std::string &line) override
        {
            m_log.log(line);
            m_result.problems.push_back(line);
        }
        void problem(const common::ReadProblem &p) override
        {
            m_log.problem(p);
            // The sender must have filled logLine by now, as reportTimetableProblem() does.
            m_result.problems.push_back(p.logLine);
            m_result.problemParts.push_back(p);
        }
        common::LogSink &m_log;
        TimetableLoadResult &m_result;
    } problems(log, result);
    // A byte-order mark (the file was saved as UTF-8 by another program) is no part of
    // the first line.
    std::vector<std::string> lines = common::decodeTextLines(file.bytes, common::TextEncoding::Detect);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string &line = lines[i];
        if (!line.empty() && line[0] == ';') {
            // The selection line: the sequence in characters 2..5 before the first comma,
            // the row after it. Values the editor cannot show are brought into range.
            const size_t comma = line.find(',');
            const std::string before = line.substr(0, comma);
            // For "; 12, 30" the part before the comma is "; 12", and its characters from the
            // second on give 12. A lone semicolon gives an empty text.
            const int64_t seq = common::Val(before.size() > 1 ? before.substr(1, 4) : std::string());
            int64_t row = 0;
            if (comma != std::string::npos) {
                const size_t second = line.find(',', comma + 1);
                row = common::Val(line.substr(comma + 1, second == std::string::npos ? std::string::npos
                                                                                      : second - comma - 1));
            }
            // A sequence out of range goes to the nearest end, so 0 becomes 1; a row out of range
            // falls back to 0.
            doc.currentSequence = int(std::clamp<int64_t>(seq, 1, kSequenceCount));
            doc.currentLine = row >= 0 && row <= kLastRow ? int(row) : 0;
            continue;
        }
        // Lines are counted from 1 in reports, while i starts at 0.
        const TimetableLinePlace at{fileName, int64_t(i + 1)};
        // A file saved as UTF-8 by another program may hold characters the timetable cannot
        // save; they are read as the '?' a save would write, and the operator is told.
        if (!common::firstCharacterOutsideCp1252(line).empty()) {
            reportTimetableProblem(problems, at, {common::ReadText::NotCp1252, {}});
            ReadTimetableLine(doc, common::cp1252ToUtf8(common::utf8ToCp1252(line)), ids, at, problems,
                              &result.linesSkipped);
            continue;
        }
        ReadTimetableLine(doc, line, ids, at, problems, &result.linesSkipped);
    }
    doc.fileLoaded = true;

    int previous = -1;
    for (const TimetableAction &a : doc.actions()) {
        // Lines without a group neither mark their sequence as loaded nor end a run of lines of
        // one sequence.
        if (a.groupName.empty())
            continue;
        // The list is in file order, so a change of sequence marks the start of a run. The loco
        // name is taken from the header only if the header opens that run.
        if (a.sequence != previous && a.line == 0 && a.sequence <= kSequenceCount)
            doc.sequence(a.sequence).locoName = a.groupName;
        if (a.sequence <= kSequenceCount) {
            TimetableSequence &s = doc.sequence(a.sequence);
            s.loaded = true;
            s.programCounter = 1;
            s.stationSlot = 255;
        }
        previous = a.sequence;
    }

    // The sequence names: line n of the ".sna" file names sequence n; further lines are passed over.
    const fs::path sna(sequenceNameFileName(path));
    // A bare file name has an empty parent path, so the current folder is searched instead.
    const std::string found = platform::findFileCaseInsensitive(
        sna.parent_path().empty() ? "." : sna.parent_path().string(), sna.filename().string());
    // Without a names file the load still succeeds.
    if (!found.empty()) {
        const common::TextLinesResult names = common::readTextLines(found);
        for (int s = 1; s <= kSequenceCount && size_t(s) <= names.lines.size(); ++s)
            doc.sequence(s).name = names.lines[size_t(s - 1)];
    }
    result.ok = true;
    return result;
}

std::string timetableFileNameFor(const std::string &chosen)
{
    // The name as the user typed it: file names differ by letter case here.
    const fs::path p(chosen);
    std::string name = p.filename().string();
    // Only the last five characters are examined, in upper case: "day.FP3" stays as typed, while
    // "day" becomes "day.fp3".
    const std::string tail = common::upperCase(name.size() > 5 ? name.substr(name.size() - 5) : name);
    if (tail.find(".FP3") == std::string::npos)
        name += ".fp3";
    return p.has_parent_path() ? (p.parent_path() / name).string() : name;
}

void LoadLastLines(TimetableDocument &doc, const std::string &path, common::LogSink &log)
{
    const common::ReadResult file = common::readFileBytes(path, 4096);
    if (!file.ok)
        return;
    // Four bytes for each sequence, beginning with sequence 1. A short file is accepted: 10 bytes
    // fill sequences 1 and 2, and the others keep their values.
    for (int s = 1; s <= kSequenceCount && size_t(s) * 4 <= file.bytes.size(); ++s) {
        const auto *b = reinterpret_cast<const unsigned char *>(file.bytes.data()) + (s - 1) * 4;
        // Lowest byte first, whatever the byte order of the machine: 2C 01 00 00 gives 44 + 256 =
        // 300.
        const int32_t value = static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
                                                   uint32_t(b[3]) << 24);
        if (value < 0 || value > kLastRow) {
            log.log(std::string(kLastLinesFileName) + ": row " + std::to_string(value) + " of sequence " +
                    std::to_string(s) + " is no grid row; read as 0");
            doc.lastLines[size_t(s)] = 0;
        } else {
            doc.lastLines[size_t(s)] = value;
        }
    }
}

// Writes the layout LoadLastLines() reads, lowest byte first. Entry 0 of lastLines is left out.
common::WriteResult SaveLastLines(const TimetableDocument &doc, const std::string &path)
{
    std::string bytes;
    for (int s = 1; s <= kSequenceCount; ++s) {
        const uint32_t v = static_cast<uint32_t>(doc.lastLines[size_t(s)]);
        for (int k = 0; k < 4; ++k)
            bytes += static_cast<char>((v >> (8 * k)) & 0xFFu);
    }
    return common::writeFileAtomic(path, bytes);
}

} // namespace schededit
