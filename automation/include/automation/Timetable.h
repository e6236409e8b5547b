#pragma once

#include "common/AtomicFile.h"
#include "common/ReadProblem.h"
#include "common/TimetableRecord.h"

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace diagram {
class Layout;
}

// The desk's timetable: the actions of the ".fp3" file, the index by sequence and line,
// the sequences' run state, and the reader and writer of the file.
namespace automation {

constexpr int kSequenceCount = 2;
constexpr int kLastLine = 1999;

// One line of one sequence. Values stay texts; each executor reads the number it needs.
struct TimetableAction {
    int16_t sequence = 0;
    int16_t line = 0;
    int16_t commandId = 0;
    uint8_t columnMask = 0;   // bit 2..4 parameters 1..3, bit 5 then-line, bit 6 else-line
    int16_t thenLine = 0;
    int16_t elseLine = 0;
    std::string groupName;    // line 0: the sequence's loco name
    std::string commandName;  // line 0: the sequence's title
    std::string p1Label, p1Value, p1Name, p1Written;
    std::string p2Label, p2Value;
    std::string p3Label, p3Value;
    std::string comment;
};

struct TimetableSequence {
    int16_t programCounter = 0;
    uint8_t marking = 0;
    std::string locoName;
    uint8_t slot = 255;   // the command-station slot it drives its loco on, 255 none
    uint8_t registrationPending = 0;
    int64_t stopTime = 0;
    std::string title;
    // A loco whose log-on the command station refused: not asked for again until the
    // sequence's loco name changes or the timetable is switched on again.
    std::string refusedLoco;
    // The loco-name commands: state 0 idle, 1 waiting for the operator's entry, 10 name
    // given, 20 renaming, 30 failed; the new name and the next line to rename.
    uint8_t nameState = 0;
    std::string newLocoName;
    int16_t renameCursor = 0;
};

// The p1 value of a name reference: the number of the object of the command's kind that
// has this name (lowest first; empty when none), or for a command without an object kind
// the name's number plus 1024. layout may be null (no diagram: nothing is found).
// The kind of object a command's first parameter names (a name reference is looked up in its
// table); None for a command whose first parameter is a number or a text of its own.
enum class ObjectKind { None, Block, Turnout, Signal, Button, Led };
ObjectKind objectKindOf(int commandId);

std::string ResolveObjectName(int commandId, const std::string &name, const diagram::Layout *layout);

// Sets p1 written and from it the p1 name and value, as a line read from the file does.
void setFirstParameter(TimetableAction &action, const std::string &written, const diagram::Layout *layout);

// Whether the desk carries out a command id. LN (121) has no executor that stops the loco
// (its line would only look the loco up), and an id outside 1..138 has none at all: the
// editor does not offer such a command, and the desk names such a line when it loads it.
bool deskRunsCommand(int id);

// The line of one action as the file holds it (the mask byte written signed).
std::string timetableFileLine(const TimetableAction &action);

class TimetableModel {
public:
    TimetableModel();
    // The index points into the action list: a model moves, it is never copied.
    TimetableModel(const TimetableModel &) = delete;
    TimetableModel &operator=(const TimetableModel &) = delete;
    TimetableModel(TimetableModel &&) = default;
    TimetableModel &operator=(TimetableModel &&) = default;

    // Appends the action of one record and indexes it when its sequence is 1..2 and its
    // line 0..1999 (a later line with the same numbers replaces the earlier one).
    TimetableAction &addRecord(const common::TimetableRecord &record, const diagram::Layout *layout);
    // The same for one file line, read as the editor reads it (common::readTimetableLine):
    // a blank line gives an empty action; a damaged line that reading does not take gives
    // null and, when read is given, what was wrong there.
    TimetableAction *ParseTimetableLine(const std::string &text, const diagram::Layout *layout,
                                        common::TimetableLineRead *read = nullptr);

    // The indexed action, or null for an empty line or numbers outside the index.
    TimetableAction *at(int sequence, int line);
    const TimetableAction *at(int sequence, int line) const;

    // Removes every action of a sequence from the list and the index (a sequence reload).
    void removeSequence(int sequence);
    bool empty() const { return m_actions.empty(); }
    size_t actionCount() const { return m_actions.size(); }

    // Sequences 0..2; entry 0 never runs.
    std::array<TimetableSequence, kSequenceCount + 1> sequences{};

    // The file's lines: one per indexed action, sequences 1..2, lines 0..1999.
    std::vector<std::string> fileLines() const;

private:
    // A deque keeps the addresses of its elements when it grows at the end.
    std::deque<TimetableAction> m_actions;
    std::vector<TimetableAction *> m_index;   // [sequence 0..2][line 0..1999]
};

// Whether a file name given in a timetable stays inside the timetable's folder: not empty,
// not absolute, no drive and no ".." part.
bool staysInTimetableFolder(const std::string &name);

// Where the desk's language file keeps the read-problem texts (common::ReadText).
inline constexpr int kDeskReadProblemTextBase = 851;

struct TimetableLoadResult {
    bool ok = false;
    std::string error;   // the file could not be opened
    // Lines not read as written (file, line, why), for the operation log in the desk's language.
    std::vector<common::ReadProblem> damagedLines;
};

// Reads a timetable file into a new model; the caller puts it in place only when it opened,
// so a file that cannot be read leaves the old timetable whole. Sequences with a line that
// carries a group name get program counter 1 and slot 255; the first such line 0 of a
// sequence gives its loco name.
TimetableLoadResult readTimetableFile(const std::string &path, const diagram::Layout *layout, TimetableModel &model);

// Writes the model to path through the atomic replace.
common::WriteResult SaveTimetableFile(const std::string &path, const TimetableModel &model);

} // namespace automation
