/*
 * Covers a turntable module's settings, its table of steps or patterns, its live commands and its
 * settings file. Table entries stay text while being edited and become numbers when they are
 * summed, checked or turned into writes. stepsProgramSequence refuses an unsuitable table, whereas
 * CheckTrackSteps and FillRemainingSteps change the table they are given. Sequences are only built
 * here; running them and delivering the answers is left to the caller.
 */
#include "busconf/TurntableModule.h"

#include "common/Bits.h"
#include "common/PrefFile.h"
#include "common/Val.h"

#include <algorithm>
#include <cstdio>

namespace busconf::turntable_module {

namespace {
constexpr int64_t kReadPauseMs = 700;

std::string plain(int v)
{
    return std::to_string(v);
}

std::string fiveDecimals(float v)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.5f", double(v));
    return buffer;
}
} // namespace

// ---------------------------------------------------------------- settings

ModuleSequence settingsReadSequence()
{
    ModuleSequence s;
    for (int reg = 1; reg <= 3; ++reg)
        s.askRegister(reg, kReadPauseMs, reg);
    return s;
}

void showSettingsAnswer(const SequenceAnswer &a, SettingsFields &f)
{
    if (a.tag == 1) {
        f.address = plain(a.d[1]);
        f.setting4 = plain(a.d[2]);
        f.setting3 = plain(a.d[3]);
    } else if (a.tag == 2) {
        f.readout1 = plain(a.d[1]);
        f.readout2 = plain(a.d[2]);
    } else if (a.tag == 3) {
        // Register 3 supplies setting2 and the version, while setting3 and setting4 come from
        // register 1; the numbers in the names do not follow the registers.
        // settingsProgramSequence uses the same placement.
        f.setting2 = plain(a.d[1]);
        f.version = plain(a.d[2]) + "." + common::zeroPadded(a.d[3], 2);
    }
}

ModuleSequence settingsProgramSequence(const SettingsFields &f)
{
    ModuleSequence s;
    s.write(0, 1, 650)
        .write(1, numberOfField(f.address), 100)
        .write(2, numberOfField(f.setting4), 100)
        .write(3, numberOfField(f.setting3), 100)
        .write(0, 3, 650)
        .write(1, numberOfField(f.setting2), 100);
    return s;
}

// ---------------------------------------------------------------- step table

StepSums sumSteps(const Table &steps)
{
    StepSums s;
    for (int k = 0; k < kPositions; ++k) {
        const int v = numberOfField(steps[size_t(k)]);
        s.zero[size_t(k)] = v == 0;
        // Overwritten on each pass, so after the loop it describes the last position alone.
        // stepsProgramSequence relies on that.
        s.lastStepSet = v != 0;
        s.angles[size_t(k)] = fiveDecimals(float(v) * kDegreesPerStep);
        s.total += v;
    }
    s.sum = plain(s.total);
    s.angleSum = fiveDecimals(float(s.total) * kDegreesPerStep);
    return s;
}

// Called after an edit: when the total exceeds kFullTurn, the last character of the changed entry
// is removed and the sums are taken again. One character may not be enough, so warned does not
// mean the table now fits. An out-of-range index or empty entry leaves the table as it was.
StepCheck CheckTrackSteps(Table &steps, int lastChanged)
{
    StepCheck c;
    c.sums = sumSteps(steps);
    if (c.sums.total <= kFullTurn)
        return c;
    c.warned = true;
    if (lastChanged >= 0 && lastChanged < kPositions && !steps[size_t(lastChanged)].empty()) {
        steps[size_t(lastChanged)].pop_back();
        c.dropped = true;
        c.sums = sumSteps(steps);
    }
    return c;
}

// Spreads what is left of a full turn over the positions from the first zero or empty entry
// onward. Entries after that one are overwritten even if they hold values.
void FillRemainingSteps(Table &steps)
{
    int rest = kFullTurn;
    int free = kPositions;
    int first = 0;
    while (first < kPositions && numberOfField(steps[size_t(first)]) != 0) {
        rest -= numberOfField(steps[size_t(first)]);
        --free;
        ++first;
    }
    // With every position filled there is nothing to spread, and the division below would be by
    // zero.
    if (free == 0)
        return;
    // Truncated quotient, and the remainder with the sign of rest on the last step.
    const int q = rest / free;
    // Putting the remainder on the last step makes the total exact: a rest of 100 over 3 positions
    // gives 33, 33 and 34.
    const int r = rest % free;
    for (int k = first; k < kPositions - 1; ++k)
        steps[size_t(k)] = plain(q);
    steps[kPositions - 1] = plain(q + r);
}

ModuleSequence tableReadSequence(Variant variant)
{
    ModuleSequence s;
    // Registers start at 10, one per position, and both program sequences use the same offset. The
    // variant only changes which kind of field is marked during reading.
    return s.askRegisters(10, 10 + kPositions - 1, kReadPauseMs,
                          variant == TrackSteps ? MarkedField::StepValue : MarkedField::PositionPattern);
}

std::string stepFromAnswer(const SequenceAnswer &a)
{
    // High byte first: 5 and 220 give 5 * 256 + 220 = 1500, the reverse of the split in
    // stepsProgramSequence.
    return plain(a.d[1] * 256 + a.d[2]);
}

std::string patternFromAnswer(const SequenceAnswer &a)
{
    return common::bitDigits(unsigned(a.d[3]), 8);
}

std::optional<ModuleSequence> stepsProgramSequence(const Table &steps)
{
    const StepSums sums = sumSteps(steps);
    // No sequence is returned if the last position is zero or the total exceeds a full turn, so a
    // caller must test the result before using it.
    if (!sums.lastStepSet || sums.total > kFullTurn)
        return std::nullopt;
    ModuleSequence s;
    for (int k = 0; k < kPositions; ++k) {
        const int v = numberOfField(steps[size_t(k)]);
        // The mark is set before a position's writes and cleared after them, with the cancel point
        // last, so cancelling does not leave a position marked.
        s.mark(MarkedField::StepValue, k, true);
        s.write(0, 10 + k, 500).write(1, v / 256, 100).write(2, v % 256, 100).write(2, v % 256, 0);
        s.mark(MarkedField::StepValue, k, false).cancelPoint();
    }
    return s;
}

int patternByte(const std::string &p)
{
    auto on = [&p](size_t i) { return p.size() > i && p[i] == '1'; };
    // Characters count from the left, the first standing for 128. Only those worth 16, 8, 4 and 1
    // are used: "00011101" gives 29, and a 1 elsewhere is dropped. Missing characters count as 0.
    return (on(3) ? 16 : 0) + (on(4) ? 8 : 0) + (on(5) ? 4 : 0) + (on(7) ? 1 : 0);
}

ModuleSequence patternsProgramSequence(const Table &patterns)
{
    ModuleSequence s;
    for (int k = 0; k < kPositions; ++k) {
        s.mark(MarkedField::PositionPattern, k, true);
        s.write(0, 10 + k, 400).write(3, patternByte(patterns[size_t(k)]), 200);
        s.mark(MarkedField::PositionPattern, k, false).cancelPoint();
    }
    return s;
}

std::vector<std::string> tableFileLines(const Table &table)
{
    return {table.begin(), table.end()};
}

int loadTableLines(const std::vector<std::string> &lines, Table &table, bool patterns)
{
    // At least one entry is handled, so an empty file clears the first one. Otherwise entries
    // beyond the last line keep their contents, and surplus lines are ignored.
    const size_t n = std::max<size_t>(1, std::min(lines.size(), table.size()));
    const std::string allowed = patterns ? "01" : "0123456789";
    const size_t longest = patterns ? 8 : 4;
    int skipped = 0;
    for (size_t k = 0; k < n; ++k) {
        const std::string line = k < lines.size() ? lines[k] : std::string();
        // A line that is too long or has a foreign character is counted and its entry left
        // unchanged. An empty line passes and blanks the entry.
        if (line.size() > longest || line.find_first_not_of(allowed) != std::string::npos) {
            ++skipped;
            continue;
        }
        table[k] = line;
    }
    return skipped;
}

// ---------------------------------------------------------------- live commands

ModuleSequence driveSequence(int address, int position)
{
    ModuleSequence s;
    // An address outside 1 to 111 yields an empty sequence, so nothing is sent.
    if (address < 1 || address > 111)
        return s;
    // The position is cut to six bits and the top two bits are set: 5 becomes 197, and 64 would
    // wrap to position 0.
    s.pause(100).write(address, (position & 63) | 192, 500).waitUntil(address, 0, 0x80, 0, 0);
    return s;
}

// Returns either a refusal, as text numbers with no commands, or a sequence for the pressed
// button. The count limits apply only to the button that uses the count: 200 for SetCount and 47
// for Step.
LivePlan livePlan(LiveButton button, const std::string &countField)
{
    LivePlan plan;
    int count = numberOfField(countField);
    // Empty, zero or negative input counts as 1, so Step always has at least one step.
    if (count <= 0)
        count = 1;
    if (button == SetCount && count > 200) {
        plan.refusalTitle = 543;
        plan.refusalText = 544;
        return plan;
    }
    if (button == Step && count > 47) {
        plan.refusalTitle = 545;
        plan.refusalText = 546;
        return plan;
    }
    ModuleSequence &s = plan.sequence;
    s.write(0, 3, 400);
    switch (button) {
    case FunctionA: s.write(2, 16, 0); break;
    case FunctionB: s.write(2, 64, 0); break;
    // The count is written to register 3 before the command goes to register 2, so it is in place
    // when the command arrives.
    case SetCount: s.write(3, count, 100).write(2, 32, 100); break;
    case Step:
        plan.steps = count;
        for (int i = 0; i < count; ++i)
            s.write(2, 128, 0)
                .waitUntil(2, 128, 0xFF, 500, kEchoMissingTag)
                .waitUntil(2, 0, 0xFF, 10000, kStepUnfinishedTag)
                .cancelPoint();
        break;
    }
    return plan;
}

// ---------------------------------------------------------------- settings file

common::WriteResult saveSettingsFile(const std::string &path, const SettingsFileNames &names, const SettingsFields &f)
{
    common::PrefWriter w;
    w.group(names.group);
    // The key order is address, setting2, setting3, setting4; loadSettingsFile unpacks by the same
    // positions, so reordering one side alone would swap settings.
    w.writeInteger(names.keys[0], numberOfField(f.address));
    w.writeInteger(names.keys[1], numberOfField(f.setting2));
    w.writeInteger(names.keys[2], numberOfField(f.setting3));
    w.writeInteger(names.keys[3], numberOfField(f.setting4));
    w.writeInteger(kTrackCountKey, numberOfField(f.readout1));
    w.comment("");
    return w.save(path);
}

bool loadSettingsFile(const std::string &path, const std::vector<SettingsFileNames> &languages, SettingsFields &f)
{
    common::PrefFile file;
    // A failed load returns before any field is touched, so the form keeps its contents.
    if (!file.load(path).ok())
        return false;
    std::array<int64_t, 4> values{};
    int64_t tracks = 48;
    for (const SettingsFileNames &names : languages) {
        if (!file.selectGroup(names.group))
            continue;
        for (size_t k = 0; k < values.size(); ++k)
            if (!values[k])
                values[k] = file.readInteger(names.keys[k], 0);
        // Unlike the settings above, the last group holding this key wins; without any, 48
        // remains.
        tracks = file.readInteger(kTrackCountKey, tracks);
    }
    f.address = plain(int(values[0]));
    f.setting2 = plain(int(values[1]));
    f.setting3 = plain(int(values[2]));
    f.setting4 = plain(int(values[3]));
    f.readout1 = plain(int(tracks));
    return true;
}

} // namespace busconf::turntable_module
