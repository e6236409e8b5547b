/*
 * Checks the loaded locos against the other users of the SX bus, prepares their list for display
 * and writes their run times back to the database. CheckLocoAddressConflicts may add assignments
 * to the address index, while LocoBytesSharedWithInterlocking only reads it. UpdateLocoRunTimes
 * relies on what loading left in the list: the path, the file size, each loco's row and the run
 * times last known to be on file. Run times are held in seconds throughout and turned into minutes
 * only for display.
 */
#include "automation/LocoListServices.h"

#include "common/ReadProblem.h"
#include "locobase/LocoDatabase.h"

#include <algorithm>
#include <limits>

namespace automation {

namespace {

// The desk's text of the kind word of the coupling message; 0 for a kind it has none for.
int kindWordText(int kind)
{
    switch (kind) {
    case buslink::KindBlock: return 1208;
    case buslink::KindTurnout: return 1209;
    case buslink::KindTurnoutFeedback: return 1210;
    case buslink::KindSignal: return 1211;
    case buslink::KindPushButton: return 1212;
    case buslink::KindMultiButton: return 1213;
    case buslink::KindLed: return 1214;
    case buslink::KindThrottleFunction: return 1215;
    case buslink::KindTurntable: return 1216;
    case buslink::KindMonitorRow: return 1217;
    default: return 0;
    }
}

// Kinds that may share the decoupler bit: a throttle's loco, the delayed input itself
// and the loco's own entry.
bool sharesDecouplerBit(int kind)
{
    return kind == buslink::KindThrottleLoco || kind == buslink::KindDelayedInput || kind == buslink::KindLocoEntry;
}

constexpr int kDecouplerBit = 7;
// A speed table counts as filled when these steps have a speed.
constexpr int kCheckedSteps[] = {1, 2, 3, 30, 31};

} // namespace

// Claims the decoupler bit for each loco with electric coupling and an SX address, unless an
// object of another kind sits on it; then a message is returned and nothing is claimed. Calling it
// again is harmless, as an existing claim is recognised.
std::vector<std::string> CheckLocoAddressConflicts(const LocoList &locos, buslink::AddressIndex &index,
                                                   const std::function<std::string(int)> &uiText)
{
    constexpr int kCouplingConflictText = 1196;   // "Lokadresse: %1 ist schon belegt!   (%2)"
    std::vector<std::string> messages;
    for (const LocoEntry &loco : locos.entries()) {
        if (!loco.electricCoupling || loco.sxAddress < 1)
            continue;
        const buslink::AddressIndex::Cell &cell = index.cell(0, loco.sxAddress, kDecouplerBit);
        // Only the first foreign object is named, even if several share the bit.
        const auto other = std::find_if(cell.begin(), cell.end(),
                                        [](const buslink::AddressAssignment &e) { return !sharesDecouplerBit(e.kind); });
        if (other != cell.end()) {
            const int word = kindWordText(other->kind);
            // A kind without a word of its own is shown by its number, so the conflict is still
            // reported.
            const std::string object = word != 0 ? uiText(word) + " " + std::to_string(other->number)
                                                 : "? " + std::to_string(other->kind) + "  " + std::to_string(other->number);
            messages.push_back(
                common::fillPlaceholders(uiText(kCouplingConflictText), {std::to_string(loco.sxAddress), object}));
            continue;
        }
        // The index may already hold the claim from an earlier call or from another loco with the
        // same address; a second one would be a duplicate.
        const bool bound = std::any_of(cell.begin(), cell.end(), [](const buslink::AddressAssignment &e) {
            return e.kind == buslink::KindDelayedInput;
        });
        if (!bound)
            index.AddAddressAssignment(buslink::KindDelayedInput, 1, 0, loco.sxAddress, kDecouplerBit);
    }
    return messages;
}

// Looks at all bits of the loco's byte, not just the decoupler bit, because driving rewrites the
// byte as a whole. It gives one line per affected loco.
std::vector<std::string> LocoBytesSharedWithInterlocking(const LocoList &locos, const buslink::AddressIndex &index,
                                                         const std::function<std::string(int)> &uiText)
{
    std::vector<std::string> lines;
    for (const LocoEntry &loco : locos.entries()) {
        if (loco.sxAddress < 1)
            continue;
        std::string objects;
        for (int bit = 0; bit < buslink::AddressIndex::Bits; ++bit)
            for (const buslink::AddressAssignment &e : index.cell(0, loco.sxAddress, bit)) {
                // A turnout and its feedback get the same word, so both bits of one turnout lead
                // to the same text. Kinds other than these and signals give 0 and are passed over.
                const int word = e.kind == buslink::KindSignal ? 205
                    : e.kind == buslink::KindTurnout || e.kind == buslink::KindTurnoutFeedback ? 203 : 0;
                if (word == 0)
                    continue;
                const std::string object = uiText(word) + " " + std::to_string(e.number);
                if (objects.find(object) == std::string::npos)
                    objects += (objects.empty() ? "" : ", ") + object;
            }
        if (objects.empty())
            continue;
        std::string line = uiText(1102);
        for (const auto &[mark, value] : {std::pair<std::string, std::string>{"%1", loco.name},
                                          {"%2", std::to_string(loco.sxAddress)}, {"%3", objects}})
            if (const size_t at = line.find(mark); at != std::string::npos)
                line.replace(at, mark.size(), value);
        lines.push_back(line);
    }
    return lines;
}

std::vector<LocoListRow> LocoListRows(const LocoList &locos, const std::function<std::string(int)> &uiText)
{
    std::vector<LocoListRow> rows;
    for (const LocoEntry &loco : locos.entries()) {
        // One checked step without a speed is enough to show the table as not filled; a gap at
        // step 15, say, is not noticed.
        const bool filled = std::all_of(std::begin(kCheckedSteps), std::end(kCheckedSteps),
                                        [&](int s) { return loco.speedTable[size_t(s)] > 0.0; });
        LocoListRow row;
        row.columns = {loco.name,
                       std::to_string(loco.sxAddress),
                       std::to_string(loco.ownDelay),
                       std::to_string(loco.runTime1 / 60),
                       std::to_string(loco.maintenanceInterval),
                       uiText(filled ? 647 : 648)};
        row.due = maintenanceDue(loco);
        rows.push_back(std::move(row));
    }
    return rows;
}

// Works in three stages: bring the times in memory up to date, write the changed ones, then
// collect the locos due for maintenance. If the file cannot be opened, the new times stay in
// memory and still differ from the stored ones, so the next call tries them again.
RunTimeUpdate UpdateLocoRunTimes(LocoList &locos, int64_t nowMs, common::LogSink &log)
{
    RunTimeUpdate update;
    if (!locos.fileLoaded())
        return update;
    std::vector<locobase::RunTimePatch> patches;
    std::vector<LocoEntry *> patched;
    for (LocoEntry &loco : locos.entries()) {
        // Closes the running interval and resets its start, so the same time is not added twice. A
        // start at 10000 ms and a call at 75400 ms add 65 seconds; the odd 400 ms are dropped.
        if (loco.runningSince > 0) {
            // If the clock has gone backwards, the difference is negative; it counts as 0 rather
            // than shortening the run time.
            const int64_t seconds = std::max<int64_t>(0, (nowMs - loco.runningSince) / 1000);
            loco.runTime1 += seconds;
            loco.runTime2 += seconds;
            loco.runningSince = 0;
        }
        // Both values must be in range before the casts to uint32_t below, where a negative one
        // would turn into a huge number. A stored value out of range is altered here, so it is
        // also written back.
        loco.runTime1 = std::clamp<int64_t>(loco.runTime1, 0, locobase::kMaxRunTimeSinceMaintenance);
        loco.runTime2 = std::clamp<int64_t>(loco.runTime2, 0, std::numeric_limits<int32_t>::max());
        if (loco.runTime1 == loco.storedRunTime1 && loco.runTime2 == loco.storedRunTime2)
            continue;
        patches.push_back({loco.row, loco.name, uint32_t(loco.runTime1), uint32_t(loco.runTime2)});
        // Runs parallel to patches and to the outcomes: the same index means the same loco. The
        // pointers hold because the list is not changed in this function.
        patched.push_back(&loco);
    }
    const locobase::PatchResult result = locobase::patchRunTimes(locos.path(), locos.loadedSize(), patches);
    if (!result.opened) {
        log.log(result.error + "; run times not written");
        return update;
    }
    // Says that the file could be opened, not that each record was written; single failures are
    // only logged.
    update.written = true;
    for (size_t i = 0; i < result.outcomes.size(); ++i) {
        if (result.outcomes[i] == locobase::PatchOutcome::Written) {
            // Only a written record moves its baseline, so a failed one is offered again on the
            // next call.
            patched[i]->storedRunTime1 = patched[i]->runTime1;
            patched[i]->storedRunTime2 = patched[i]->runTime2;
            continue;
        }
        const char *why = result.outcomes[i] == locobase::PatchOutcome::WriteFailed ? "it could not be written"
                                                                                    : "the file was changed since it was read";
        log.log(locos.path() + " record " + std::to_string(patches[i].record + 1) + " (" + patches[i].name +
                "): run times not written, " + why);
    }
    // Goes over the whole list, since a loco may be due without its times having changed in this
    // call.
    for (const LocoEntry &loco : locos.entries())
        if (maintenanceDue(loco))
            update.due.push_back({loco.name, loco.sxAddress, loco.maintenanceInterval, loco.runTime1});
    return update;
}

// The note's run time is in seconds and its interval already in minutes: 5400 is shown as 90.
std::array<std::string, 4> maintenanceColumns(const MaintenanceNote &note)
{
    return {note.name, std::to_string(note.sxAddress), std::to_string(note.runTime / 60), std::to_string(note.interval)};
}

} // namespace automation
