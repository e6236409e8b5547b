#pragma once

#include "buslink/Interlocking.h"
#include "common/AtomicFile.h"
#include "common/Log.h"
#include "diagram/Layout.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

// The operating-state files: the run-time state of a layout saved beside its track diagram
// at the end of a session and restored at the next start. One small text file per group
// (code page 1252, CR LF). Reading parses every file whole before anything is applied; a
// damaged line, or one that no longer matches the layout, is skipped with a log line and
// the rest is restored.
namespace buslink
{

enum class StateGroup : int {
    Blocks = 0, // "_BlS.dat"
    Turnouts, // "_WeS.dat"
    Signals, // "_SiS.dat"
    Buttons, // "_TaS.dat"
    Routes, // "_FsS.dat"
    Timetable, // "_FpS.dat"
    Bus, // "_SxS.dat"
};
constexpr int kStateGroups = 7;

// The file name suffix of a group.
const char *stateFileSuffix(StateGroup group);
// The group's file beside the diagram: the diagram's extension replaced by the suffix, an
// existing file of any letter case found first.
std::string operatingStatePath(const std::string &diagramPath, StateGroup group);

// Which groups are written at exit ([Ende]) or read at start ([Autoload]).
struct StateSwitches {
    std::array<bool, kStateGroups> group {};
    bool blockOccupiedOnly = false; // [Ende] BlockBelegt: only blocks requested and occupied
    bool &operator[](StateGroup g) { return group[size_t(g)]; }
    bool operator[](StateGroup g) const { return group[size_t(g)]; }
};

// The parts of the state that do not live in the layout: the timetable sequences and the
// bus lines.
class OperatingStateHost
{
public:
    virtual ~OperatingStateHost() = default;
    virtual int sequenceCount() const { return 2; }
    // The sequence's current line (1-based), and its restore.
    virtual int sequenceLine(int sequence) const { return 0; }
    virtual void setSequenceLine(int sequence, int line) { }
    // Whether bus line 0..8 is enabled (BusLineMap).
    virtual bool lineEnabled(int line) const { return false; }
    virtual int imageValue(int line, int address) const { return 0; }
    // A restored SX byte for the layout: the desk sends it as its own write.
    virtual void replayBusByte(int line, int address, int value) { }
};

// One line of a state file, its numbers and text as read.
struct StateRecord {
    int lineNumber = 0; // 1-based line in the file
    std::array<int, 3> number {}; // the numeric fields in order
    std::string text; // the text field, trimmed (UTF-8)
    std::string problem; // why the line is not of the group's form; empty for a good line
};

struct StateGroupFile {
    StateGroup group = StateGroup::Blocks;
    std::string path;
    bool present = false; // read
    std::vector<StateRecord> records; // every line of the file, the damaged ones with their problem
};

struct OperatingStateSnapshot {
    std::vector<StateGroupFile> files; // the groups that were switched on and could be read
    std::vector<std::string> messages; // one sentence per unreadable file
};

// The bytes of one group's file for the current state (lines in ascending number).
std::string encodeStateGroup(
    StateGroup group, const diagram::Layout &layout, const OperatingStateHost &host, bool blockOccupiedOnly);

struct StateWriteResult {
    StateGroup group;
    std::string path;
    common::WriteResult result;
};
// Writes the file of every group switched on, in table order, each replaced whole. Groups
// switched off keep their files. Every failure is returned.
std::vector<StateWriteResult> WriteOperatingState(const std::string &diagramPath, const diagram::Layout &layout,
    const OperatingStateHost &host, const StateSwitches &switches);

// Parses a group's file bytes line by line. A line that is not of the group's form (a
// missing, extra or non-numeric field, or a last line cut short) keeps its problem, so that
// applying skips it alone.
void parseStateGroup(StateGroup group, std::string_view bytes, StateGroupFile &out);

// Reads every group switched on whose file exists; any thread. Nothing is applied.
OperatingStateSnapshot ReadOperatingState(const std::string &diagramPath, const StateSwitches &switches);

// Applies a snapshot to the layout in the worker thread (or while it is stopped). A damaged
// line, a line naming an object the layout no longer has, or a value out of range, is
// skipped with a log line naming file and line. Restored objects are not redrawn here.
void applyOperatingState(
    const OperatingStateSnapshot &snapshot, Interlocking &interlocking, OperatingStateHost &host, common::LogSink &log);

} // namespace buslink
