/*
 * Holds the timetable in memory and converts it to and from its text file. Loading parses each
 * line into an action, resolves its first parameter against the diagram layout and enters the
 * action in a flat index by sequence and line. A second pass over the file order then prepares the
 * per-sequence state. Saving walks that index, so the output is ordered by sequence and line
 * whatever the order of the input. The index stores plain pointers into the action container, so
 * it must be rebuilt whenever actions are erased.
 */
#include "automation/Timetable.h"

#include "common/TextLines.h"
#include "common/TimetableRecord.h"
#include "common/Val.h"
#include "diagram/Layout.h"

#include <cstdio>

#include <filesystem>

namespace automation {

namespace {

constexpr size_t kLines = kLastLine + 1;

// A single character outside 0 to 9 makes the text a name, so "12" is a number while "-5" and "1a"
// are names. Empty text counts as a number.
bool isNameReference(const std::string &written)
{
    for (char c : written)
        if (c < '0' || c > '9')
            return true;
    return false;
}

// A name of blanks only, or none, names no object: blocks, turnouts and the rest without a
// name of their own would otherwise match it.
bool namesNothing(const std::string &name)
{
    return name.find_first_not_of(' ') == std::string::npos;
}

// Entry 0 of a table is never matched, since numbering starts at 1. The search stops at the
// smaller of the given limit and the table's last index, and the first exact match wins when a
// name occurs twice. No match gives an empty string.
template <typename Table>
std::string lowestNamed(const Table &table, int last, const std::string &name)
{
    const int end = std::min<int>(last, int(table.size()) - 1);
    for (int n = 1; n <= end; ++n)
        if (table[size_t(n)].name == name)
            return std::to_string(n);
    return {};
}

} // namespace

// The kind decides which layout table a command's name parameter is looked up in. Ids outside
// these groups give None, which makes ResolveObjectName treat the name as a number.
ObjectKind objectKindOf(int id)
{
    if ((id >= 5 && id <= 10) || id == 51 || id == 65 || id == 74)
        return ObjectKind::Block;
    if ((id >= 88 && id <= 92) || id == 80)
        return ObjectKind::Turnout;
    if ((id >= 58 && id <= 63) || id == 76)
        return ObjectKind::Signal;
    if (id == 56 || id == 57 || id == 75)
        return ObjectKind::Button;
    if (id == 98 || id == 99)
        return ObjectKind::Led;
    return ObjectKind::None;
}

std::string ResolveObjectName(int id, const std::string &name, const diagram::Layout *layout)
{
    const ObjectKind kind = objectKindOf(id);
    // Commands without an object kind carry a number behind the marker character. Adding 1024
    // keeps it apart from a plainly written number: a name of "80" becomes 1104, which the speed
    // command in TimetableLocos.cpp turns back into 80 km/h.
    if (kind == ObjectKind::None)
        return std::to_string(common::Val(name) + 1024);
    if (!layout || namesNothing(name))
        return {};
    switch (kind) {
    case ObjectKind::Block: {
        // Blocks are matched by shortName, where lowestNamed compares the name field, hence the
        // separate loop with the same numbering from 1.
        const int end = int(layout->blocks.size()) - 1;
        for (int n = 1; n <= end; ++n)
            if (layout->blocks[size_t(n)].shortName == name)
                return std::to_string(n);
        return {};
    }
    case ObjectKind::Turnout: return lowestNamed(layout->turnouts, int(layout->turnouts.size()) - 1, name);
    case ObjectKind::Signal: return lowestNamed(layout->signals, int(layout->signals.size()) - 1, name);
    case ObjectKind::Button: return lowestNamed(layout->buttons, 511, name);
    case ObjectKind::Led:
    case ObjectKind::None: break;
    }
    return lowestNamed(layout->leds, 511, name);
}

// The first character of a name reference is only a marker and is dropped, and at most ten
// characters after it are kept: "#Gate" gives the name "Gate". The command id must be set in the
// action beforehand, because it selects the table to search. The text as written is kept beside
// the resolved value.
void setFirstParameter(TimetableAction &action, const std::string &written, const diagram::Layout *layout)
{
    action.p1Written = written;
    if (isNameReference(written)) {
        action.p1Name = written.size() > 1 ? written.substr(1, 10) : std::string();
        action.p1Value = ResolveObjectName(action.commandId, action.p1Name, layout);
    } else {
        action.p1Name.clear();
        action.p1Value = written;
    }
}

bool deskRunsCommand(int id)
{
    return id >= 1 && id <= 138 && id != 121;
}

std::string timetableFileLine(const TimetableAction &a)
{
    common::TimetableRecord r;
    r.sequence = a.sequence;
    r.line = a.line;
    r.groupName = a.groupName;
    r.commandName = a.commandName;
    r.label1 = a.p1Label;
    // The text as written goes back into the file, not the resolved number, so a name reference
    // survives a save and is resolved afresh against the layout at the next load.
    r.value1 = a.p1Written;
    r.label2 = a.p2Label;
    r.value2 = a.p2Value;
    r.label3 = a.p3Label;
    r.value3 = a.p3Value;
    r.thenLine = a.thenLine;
    r.elseLine = a.elseLine;
    r.comment = a.comment;
    r.commandId = a.commandId;
    // The mask is written as a signed byte: 0xFF becomes -1 and 0x80 becomes -128. The cast to
    // uint8_t in addRecord restores the same bits.
    r.columnMask = int(int8_t(a.columnMask));
    return common::formatTimetableRecord(r);
}

TimetableModel::TimetableModel() : m_index(size_t(kSequenceCount + 1) * kLines, nullptr) {}

TimetableAction *TimetableModel::ParseTimetableLine(const std::string &text, const diagram::Layout *layout,
                                                    common::TimetableLineRead *read)
{
    common::TimetableLineRead taken = common::readTimetableLine(text);
    if (read)
        *read = taken;
    // A blank record is still added to the model; only a line that is neither taken nor blank
    // yields null. The read result has been handed out by then, so the caller can report the
    // reason in both cases.
    if (!taken.taken && !taken.blank)
        return nullptr;
    return &addRecord(taken.record, layout);
}

TimetableAction &TimetableModel::addRecord(const common::TimetableRecord &r, const diagram::Layout *layout)
{
    TimetableAction &a = m_actions.emplace_back();
    a.sequence = r.sequence;
    a.line = r.line;
    a.groupName = r.groupName;
    a.commandName = r.commandName;
    a.p1Label = r.label1;
    a.p2Label = r.label2;
    a.p2Value = r.value2;
    a.p3Label = r.label3;
    a.p3Value = r.value3;
    a.thenLine = r.thenLine;
    a.elseLine = r.elseLine;
    a.comment = r.comment;
    a.commandId = r.commandId;
    a.columnMask = uint8_t(r.columnMask);
    // Must follow the assignment of commandId, which the name lookup depends on.
    setFirstParameter(a, r.value1, layout);
    // An action outside the range stays in the container but is not indexed, so at() does not find
    // it and it is not saved. When two actions share a sequence and line, the later one takes the
    // index entry.
    if (a.sequence >= 1 && a.sequence <= kSequenceCount && a.line >= 0 && a.line <= kLastLine) {
        if (a.line == 0)
            sequences[size_t(a.sequence)].title = a.commandName;
        m_index[size_t(a.sequence) * kLines + size_t(a.line)] = &a;
    }
    return a;
}

TimetableAction *TimetableModel::at(int sequence, int line)
{
    if (sequence < 0 || sequence > kSequenceCount || line < 0 || line > kLastLine)
        return nullptr;
    return m_index[size_t(sequence) * kLines + size_t(line)];
}

const TimetableAction *TimetableModel::at(int sequence, int line) const
{
    return const_cast<TimetableModel *>(this)->at(sequence, line);
}

void TimetableModel::removeSequence(int sequence)
{
    if (sequence < 1 || sequence > kSequenceCount)
        return;
    for (size_t l = 0; l < kLines; ++l)
        m_index[size_t(sequence) * kLines + l] = nullptr;
    // The deque keeps the other actions where they are only when nothing is erased in
    // its middle, so the remaining actions are re-indexed after the removal.
    std::erase_if(m_actions, [sequence](const TimetableAction &a) { return a.sequence == sequence; });
    // Erasing may move the remaining actions, so pointers obtained earlier from at() must not be
    // used after this call. The rebuild runs in insertion order, so the later of two duplicates
    // wins again, as in addRecord.
    std::fill(m_index.begin(), m_index.end(), nullptr);
    for (auto &a : m_actions)
        if (a.sequence >= 1 && a.sequence <= kSequenceCount && a.line >= 0 && a.line <= kLastLine)
            m_index[size_t(a.sequence) * kLines + size_t(a.line)] = &a;
}

std::vector<std::string> TimetableModel::fileLines() const
{
    std::vector<std::string> lines;
    for (int s = 1; s <= kSequenceCount; ++s)
        for (int l = 0; l <= kLastLine; ++l)
            if (const TimetableAction *a = at(s, l))
                lines.push_back(timetableFileLine(*a));
    return lines;
}

// Accepts relative names only: empty names, a leading separator, a drive prefix such as "C:" and
// any path part equal to ".." are refused. "a/../b" fails, while "a..b" passes because its dots
// are not a part of their own.
bool staysInTimetableFolder(const std::string &name)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\' || (name.size() >= 2 && name[1] == ':'))
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        const size_t end = name.find_first_of("/\\", start);
        const std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part == "..")
            return false;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return true;
}

TimetableLoadResult readTimetableFile(const std::string &path, const diagram::Layout *layout, TimetableModel &model)
{
    TimetableLoadResult result;
    // A byte-order mark (saved as UTF-8 by another program) is no part of the first line.
    const common::TextLinesResult file = common::readTextLines(path, common::TextEncoding::Detect);
    // An unreadable file returns here, before the model is replaced, so the timetable loaded
    // earlier stays in place.
    if (!file.ok) {
        result.error = file.error;
        return result;
    }
    model = TimetableModel();
    // These pointers stay valid through the loop because actions are only appended to the model
    // meanwhile.
    std::vector<const TimetableAction *> order;
    const std::string fileName = std::filesystem::path(path).filename().string();
    for (size_t i = 0; i < file.lines.size(); ++i) {
        const std::string &line = file.lines[i];
        if (!line.empty() && line[0] == ';')
            continue;
        // A damaged line is named in the operation log; one that cannot be read whole is
        // not run at all (the sequence stands on its empty line).
        const auto name = [&](common::ReadClause what, common::ReadClause done = {}) {
            common::ReadProblem p{fileName, int64_t(i + 1), std::move(what), std::move(done), {}};
            p.logLine = fileName + ", line " + std::to_string(i + 1) + ": " + common::readProblemEnglish(p.what, p.done);
            result.damagedLines.push_back(std::move(p));
        };
        common::TimetableLineRead read;
        const TimetableAction *a = model.ParseTimetableLine(line, layout, &read);
        if (!read.what.empty())
            name(read.what, read.done);
        if (!a)
            continue;
        if (!read.blank && (a->sequence < 1 || a->sequence > kSequenceCount || a->line < 0 || a->line > kLastLine))
            name({common::ReadText::OutsideTimetable, {a->sequence, a->line, 1, kSequenceCount, 0, kLastLine}},
                 {common::ReadText::LineSkipped, {}});
        else if (!read.blank && a->line > 0 && !deskRunsCommand(a->commandId))
            name({common::ReadText::NotRunByDesk, {int(a->commandId)}});
        // Only a command that names an object takes its first parameter as a name; the key
        // of a wait-for-key line or the time of a clock line is a text of its own.
        else if (!read.blank && objectKindOf(a->commandId) != ObjectKind::None && isNameReference(a->p1Written)
                 && namesNothing(a->p1Name))
            name({common::ReadText::NamesNoObject, {a->p1Written}});
        order.push_back(a);
    }
    int previous = -1;
    for (const TimetableAction *a : order) {
        if (a->groupName.empty())
            continue;
        const bool known = a->sequence >= 1 && a->sequence <= kSequenceCount;
        // Only the first header in a run of lines of the same sequence sets the loco name. Lines
        // with an empty group name were skipped above and do not interrupt such a run.
        if (a->sequence != previous && a->line == 0 && known)
            model.sequences[size_t(a->sequence)].locoName = a->groupName;
        if (known) {
            model.sequences[size_t(a->sequence)].programCounter = 1;
            model.sequences[size_t(a->sequence)].slot = 255;
        }
        previous = a->sequence;
    }
    result.ok = true;
    return result;
}

common::WriteResult SaveTimetableFile(const std::string &path, const TimetableModel &model)
{
    // Lines starting with ';' are skipped on loading and never reach the model, so they are absent
    // from the saved file.
    return common::writeTextLines(path, model.fileLines());
}

} // namespace automation
