#include "opsdesk/ExitSaveNote.h"

#include "common/ReadProblem.h"

#include <vector>

namespace opsdesk {

namespace {

constexpr int kSavedText = 548;          // "Saved at quitting: %1"
constexpr int kNothingChosenText = 549;  // nothing chosen, and where to choose it
constexpr int kGroupNamesText = 554;     // the groups' names, "|" between them
constexpr int kNotReadBackText = 555;    // "; not loaded at the next start: %1"
constexpr int kLocosGoOnText = 1292;     // power stays on, locos go on, where to switch it off

// The groups' names in the order of StateGroup, the occupied blocks last.
std::vector<std::string> groupNames(const std::string &text)
{
    std::vector<std::string> names;
    size_t from = 0;
    for (;;) {
        const size_t bar = text.find('|', from);
        names.push_back(text.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
        if (bar == std::string::npos)
            break;
        from = bar + 1;
    }
    names.resize(buslink::kStateGroups + 1);
    return names;
}

} // namespace

std::string exitSaveNote(const buslink::StateSwitches &atExit, const buslink::StateSwitches &atStart,
                         const std::function<std::string(int)> &uiText)
{
    const std::vector<std::string> names = groupNames(uiText(kGroupNamesText));
    std::string saved, notReadBack;
    for (int g = 0; g < buslink::kStateGroups; ++g) {
        if (!atExit.group[size_t(g)])
            continue;
        const bool occupiedOnly = g == int(buslink::StateGroup::Blocks) && atExit.blockOccupiedOnly;
        const std::string &name = names[size_t(occupiedOnly ? buslink::kStateGroups : g)];
        saved += (saved.empty() ? "" : ", ") + name;
        if (!atStart.group[size_t(g)])
            notReadBack += (notReadBack.empty() ? "" : ", ") + name;
    }
    if (saved.empty())
        return uiText(kNothingChosenText);
    std::string note = common::fillPlaceholders(uiText(kSavedText), {saved});
    if (!notReadBack.empty())
        note += common::fillPlaceholders(uiText(kNotReadBackText), {notReadBack});
    return note;
}

bool locosMayMoveAfterExit(const ExitPowerState &state)
{
    return state.powerOn && !state.powerOffAtExit && (state.locoMoving || state.timetableRunning);
}

std::string exitPowerNote(const ExitPowerState &state, const std::function<std::string(int)> &uiText)
{
    return locosMayMoveAfterExit(state) ? uiText(kLocosGoOnText) : std::string();
}

} // namespace opsdesk
