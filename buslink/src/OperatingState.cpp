/*
 * Saves the operating state of a layout in one text file per group and brings it back at a later
 * start. Writing goes from the layout and the host through encodeStateGroup to the file. Reading
 * is split in two: ReadOperatingState parses the files into a snapshot without looking at a
 * layout, then applyOperatingState checks each record against the layout and restores it. Both
 * directions take the line form from formOf, so a change there affects writing and reading alike.
 * A faulty line costs only itself, not its file.
 */
#include "buslink/OperatingState.h"

#include "buslink/Interlocking.h"
#include "buslink/Switching.h"

#include "common/TextLines.h"
#include "common/Val.h"
#include "diagram/LayoutFiles.h"

#include <climits>
#include <filesystem>

namespace buslink
{

namespace
{

// The form of a group's lines: how many numbers, whether a text follows them, and whether
// the line is closed by a comma.
struct LineForm {
    int numbers;
    bool text;
    bool closed;
};

// The numbers counted here include the object's own number at the start of the line. A block line
// thus has two numbers, block and state, and then the loco text. The field lists in
// encodeStateGroup must match these counts, or the files written could not be read back.
LineForm formOf(StateGroup group)
{
    switch (group) {
    case StateGroup::Blocks:
        return { 2, true, true };
    case StateGroup::Turnouts:
    case StateGroup::Signals:
        return { 1, true, true };
    case StateGroup::Buttons:
    case StateGroup::Timetable:
        return { 2, false, true };
    case StateGroup::Routes:
        return { 3, false, true };
    case StateGroup::Bus:
        return { 3, false, false };
    }
    // Reached only by a value outside the enumeration.
    return { 0, false, false };
}

constexpr int kBlockStates = 5; // BlockState 0..5
constexpr int kRouteStates = 14; // RouteState 0..14
constexpr int kBusAddresses = 104; // 0..103: the objects' addresses, not the station's

// The fields 7, 3 and abc become "7, 3, abc," when closed. An empty last field still leaves its
// separator, so the number of fields stays recognisable.
std::string joined(const std::vector<std::string> &fields, bool closed)
{
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i)
            line += ", ";
        line += fields[i];
    }
    if (closed)
        line += ",";
    return line;
}

std::string displayName(const std::string &path)
{
    return std::filesystem::path(path).filename().string();
}

// The tables can hold slots that describe no real object. One sign of use is enough here: a
// segment, a cell or an address.
bool blockDefined(const diagram::Block &b)
{
    return b.segmentCount > 0 || b.cellCount > 0 || b.address > 0;
}
bool turnoutDefined(const diagram::Turnout &t)
{
    return t.firstPart > 0 || t.address > 0;
}

// Object numbers serve directly as indexes, so slot 0 is skipped by default. The lower bound is
// tested before the conversion to size_t, which would turn a negative number into a huge one. The
// result is null for a number outside the table.
template <typename T> const T *entry(const std::vector<T> &table, int n, int first = 1)
{
    return n >= first && size_t(n) < table.size() ? &table[size_t(n)] : nullptr;
}

// The fields of one line into rec; the problem when the line is not of the group's form
// (a line with fewer fields is one of them: its missing fields are not made up).
std::string parseStateLine(const LineForm &form, std::string_view rest, StateRecord &rec)
{
    if (form.closed) {
        if (rest.empty() || rest.back() != ',')
            return "the line does not end with \",\"";
        rest.remove_suffix(1);
    }
    for (int k = 0; k < form.numbers; ++k) {
        const size_t comma = rest.find(',');
        // The last number has no comma behind it only if no text follows. A comma found there
        // means a surplus field.
        const bool last = k + 1 == form.numbers && !form.text;
        if (last && comma != std::string_view::npos)
            return "the line has more fields than expected";
        if (!last && comma == std::string_view::npos)
            return "the line has fewer fields than expected";
        const std::string_view field = last ? rest : rest.substr(0, comma);
        // Fields after the first still carry the blank that joined puts behind a comma.
        const auto value = common::parseInteger(field, INT_MIN, INT_MAX);
        if (!value)
            return "field " + std::to_string(k + 1) + " is not a number";
        rec.number[size_t(k)] = int(*value);
        rest = last ? std::string_view {} : rest.substr(comma + 1);
    }
    // All that is left counts as text, inner commas included: "7, 3, a,b," gives the text a,b.
    if (form.text)
        rec.text = common::trim(rest);
    return {};
}

} // namespace

const char *stateFileSuffix(StateGroup group)
{
    switch (group) {
    case StateGroup::Blocks:
        return "_BlS.dat";
    case StateGroup::Turnouts:
        return "_WeS.dat";
    case StateGroup::Signals:
        return "_SiS.dat";
    case StateGroup::Buttons:
        return "_TaS.dat";
    case StateGroup::Routes:
        return "_FsS.dat";
    case StateGroup::Timetable:
        return "_FpS.dat";
    case StateGroup::Bus:
        return "_SxS.dat";
    }
    return "";
}

// The files belong to one diagram: their paths are derived from its path, and the suffix keeps the
// groups apart.
std::string operatingStatePath(const std::string &diagramPath, StateGroup group)
{
    return diagram::companionPath(diagramPath, stateFileSuffix(group));
}

// Mostly writes only what differs from the resting state, while routes and the bus bytes of
// enabled lines are written in full. An object without a line is not reset by applyOperatingState;
// it keeps the state it has then.
std::string encodeStateGroup(
    StateGroup group, const diagram::Layout &layout, const OperatingStateHost &host, bool blockOccupiedOnly)
{
    std::vector<std::string> lines;
    auto add = [&](std::vector<std::string> fields) { lines.push_back(joined(fields, formOf(group).closed)); };
    switch (group) {
    case StateGroup::Blocks:
        for (int n = 1; n < int(layout.blocks.size()); ++n) {
            const diagram::Block &b = layout.blocks[size_t(n)];
            // With blocks in states 1, 2 and 3, the switch on writes only the third block; with it
            // off, the second and third are written.
            if (blockOccupiedOnly ? b.state == 3 : b.state > 1)
                add({ pad3(n), std::to_string(b.state), b.requestLoco });
        }
        break;
    case StateGroup::Turnouts:
        for (int n = 1; n < int(layout.turnouts.size()); ++n)
            if (!layout.turnouts[size_t(n)].requestLoco.empty())
                add({ pad3(n), layout.turnouts[size_t(n)].requestLoco });
        break;
    case StateGroup::Signals:
        for (int n = 1; n < int(layout.signals.size()); ++n)
            if (!layout.signals[size_t(n)].requestLoco.empty())
                add({ pad3(n), layout.signals[size_t(n)].requestLoco });
        break;
    case StateGroup::Buttons:
        for (int n = 1; n <= diagram::LastPlainButton && n < int(layout.buttons.size()); ++n) {
            const diagram::PushButton &b = layout.buttons[size_t(n)];
            // applyOperatingState refuses buttons with an address, so such lines would be of no
            // use.
            if (b.address == 0 && b.state != 0)
                add({ pad3(n), std::to_string(b.state) });
        }
        break;
    case StateGroup::Routes:
        for (int n = 1; n < int(layout.routes.size()); ++n) {
            const diagram::Route &r = layout.routes[size_t(n)];
            add({ pad3(n), std::to_string(r.state), std::to_string(r.requestedFlag) });
        }
        break;
    case StateGroup::Timetable:
        for (int n = 1; n <= host.sequenceCount(); ++n)
            if (host.sequenceLine(n) > 1)
                add({ pad3(n), std::to_string(host.sequenceLine(n)) });
        break;
    case StateGroup::Bus:
        for (int l = 0; l < diagram::BusLines; ++l)
            if (host.lineEnabled(l))
                for (int a = 0; a < kBusAddresses; ++a)
                    add({ std::to_string(l), pad3(a), pad3(host.imageValue(l, a) & 0xFF) });
        break;
    }
    // The encoding must stay the same as in parseStateGroup, or umlauts in loco names would change
    // between writing and reading.
    return common::encodeTextLines(lines, common::TextEncoding::Cp1252);
}

// Returns one result for each group switched on. A failed file does not stop the others, so the
// caller has to look at each result.
std::vector<StateWriteResult> WriteOperatingState(const std::string &diagramPath, const diagram::Layout &layout,
    const OperatingStateHost &host, const StateSwitches &switches)
{
    std::vector<StateWriteResult> results;
    for (int g = 0; g < kStateGroups; ++g) {
        const auto group = StateGroup(g);
        if (!switches[group])
            continue;
        StateWriteResult r { group, operatingStatePath(diagramPath, group), {} };
        // A group without any lines is written too; otherwise its file would keep the records of
        // an earlier run and restore them.
        r.result = common::writeFileAtomic(r.path, encodeStateGroup(group, layout, host, switches.blockOccupiedOnly));
        results.push_back(std::move(r));
    }
    return results;
}

// Turns every line into a record, faulty ones included, so that the log can later name them by
// line number. Earlier records in out are dropped; its path is left for the caller to set.
void parseStateGroup(StateGroup group, std::string_view bytes, StateGroupFile &out)
{
    out.group = group;
    out.records.clear();
    out.present = true;
    const std::vector<std::string> lines = common::decodeTextLines(bytes, common::TextEncoding::Cp1252);
    // A last line without its line end was cut short: its last field may be cut too.
    const bool lastCut = !bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r';
    const LineForm form = formOf(group);
    for (size_t i = 0; i < lines.size(); ++i) {
        StateRecord rec;
        rec.lineNumber = int(i + 1);
        // A cut line is not parsed at all, so its numbers must not be used.
        rec.problem = lastCut && i + 1 == lines.size() ? "the line is cut short" : parseStateLine(form, lines[i], rec);
        out.records.push_back(std::move(rec));
    }
}

// A missing file is passed over silently, an unreadable one leaves a message, and either way the
// other groups are still read.
OperatingStateSnapshot ReadOperatingState(const std::string &diagramPath, const StateSwitches &switches)
{
    OperatingStateSnapshot snapshot;
    for (int g = 0; g < kStateGroups; ++g) {
        const auto group = StateGroup(g);
        if (!switches[group])
            continue;
        StateGroupFile file;
        file.group = group;
        file.path = operatingStatePath(diagramPath, group);
        common::ReadResult bytes = common::readFileBytes(file.path, 16u * 1024u * 1024u);
        if (bytes.missing)
            continue; // never written: nothing to restore
        if (!bytes.ok) {
            snapshot.messages.push_back(bytes.error);
            continue;
        }
        parseStateGroup(group, bytes.bytes, file);
        snapshot.files.push_back(std::move(file));
    }
    return snapshot;
}

// Needs the layout already loaded in the interlocking, because numbers are checked against its
// tables. Files are applied in the order of the snapshot. The snapshot's messages about unreadable
// files are left to the caller.
void applyOperatingState(
    const OperatingStateSnapshot &snapshot, Interlocking &interlocking, OperatingStateHost &host, common::LogSink &log)
{
    diagram::Layout &layout = interlocking.layout();
    for (const StateGroupFile &file : snapshot.files) {
        if (!file.present)
            continue;
        const std::string name = displayName(file.path);
        const auto skip = [&](const StateRecord &r, const std::string &problem) {
            log.log(name + " line " + std::to_string(r.lineNumber) + ": " + problem + "; line skipped");
        };
        for (const StateRecord &r : file.records) {
            if (!r.problem.empty()) {
                skip(r, r.problem);
                continue;
            }
            // The first number is the object's number, except in the bus group, where it is the
            // line and may be 0.
            const int n = r.number[0];
            switch (file.group) {
            case StateGroup::Blocks: {
                // The pointer serves the checks only; once it is not null, n is a valid index for
                // the changes below.
                const diagram::Block *b = entry(layout.blocks, n);
                if (!b || !blockDefined(*b))
                    skip(r, "block " + std::to_string(n) + " is not in this layout");
                else if (r.number[1] < 0 || r.number[1] > kBlockStates)
                    skip(r, "block state " + std::to_string(r.number[1]) + " is out of range");
                else if ((r.number[1] == 2 || r.number[1] == 3) && !r.text.empty()) {
                    // No route holds anything at a start: a block requested for a loco holds
                    // that loco's request.
                    interlocking.restoreRequest(layout.blocks[size_t(n)], r.number[1], r.text);
                } else {
                    // Takes the other states, and also states 2 and 3 without a loco: "7, 3, ,"
                    // ends here, "7, 3, abc," in restoreRequest.
                    interlocking.restoreBlock(layout.blocks[size_t(n)], r.number[1], r.text);
                }
                break;
            }
            case StateGroup::Turnouts: {
                const diagram::Turnout *t = entry(layout.turnouts, n);
                if (!t || !turnoutDefined(*t))
                    skip(r, "turnout " + std::to_string(n) + " is not in this layout");
                else
                    interlocking.restoreHold(diagram::KindTurnout, n, r.text);
                break;
            }
            case StateGroup::Signals: {
                const diagram::Signal *s = entry(layout.signals, n);
                if (!s || s->type <= 0)
                    skip(r, "signal " + std::to_string(n) + " is not in this layout");
                else
                    interlocking.restoreHold(diagram::KindSignal, n, r.text);
                break;
            }
            case StateGroup::Buttons: {
                // The upper limit is tested here because the table may go on beyond the plain
                // buttons; entry rejects 0 and negative numbers.
                const diagram::PushButton *b = n <= diagram::LastPlainButton ? entry(layout.buttons, n) : nullptr;
                // Only buttons without a bus output keep their state here; the bus holds the others'.
                if (!b || b->partCount <= 0 || b->address > 0)
                    skip(r, "push button " + std::to_string(n) + " is not an internal button of this layout");
                else if (r.number[1] != 0 && r.number[1] != 1)
                    skip(r, "button state " + std::to_string(r.number[1]) + " is out of range");
                else
                    layout.buttons[size_t(n)].state = int8_t(r.number[1]);
                break;
            }
            case StateGroup::Routes: {
                // The third number has to fit a signed byte, so 128 is refused just like an
                // unknown state.
                const diagram::Route *route = entry(layout.routes, n);
                if (!route)
                    skip(r, "route " + std::to_string(n) + " is out of range");
                else if (r.number[1] < 0 || r.number[1] > kRouteStates || r.number[2] < INT8_MIN
                    || r.number[2] > INT8_MAX)
                    skip(r, "route state " + std::to_string(r.number[1]) + " is out of range");
                else if (route->state != diagram::RouteNotDefined && r.number[1] != diagram::RouteNotDefined) {
                    // Routes not defined then or now carry nothing over.
                    interlocking.restoreRoute(layout.routes[size_t(n)], r.number[1], r.number[2]);
                }
                break;
            }
            case StateGroup::Timetable:
                if (n < 1 || n > host.sequenceCount())
                    skip(r, "sequence " + std::to_string(n) + " is out of range");
                else if (r.number[1] < 1 || r.number[1] > INT16_MAX)
                    skip(r, "sequence line " + std::to_string(r.number[1]) + " is out of range");
                else
                    host.setSequenceLine(n, r.number[1]);
                break;
            case StateGroup::Bus: {
                // The line's range is checked before the host is asked about it, so lineEnabled
                // sees only valid line numbers.
                const int line = n, address = r.number[1], value = r.number[2];
                if (line < 0 || line >= diagram::BusLines || address < 0 || address >= kBusAddresses || value < 0
                    || value > 255)
                    skip(r, "bus line, address or value out of range");
                else if (host.lineEnabled(line)) // a line switched off since is left alone
                    host.replayBusByte(line, address, value);
                break;
            }
            }
        }
    }
}

} // namespace buslink
