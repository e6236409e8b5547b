#include "automation/AutoDrives.h"

#include "automation/LocoList.h"
#include "automation/Timetable.h"
#include "buslink/RouteRunner.h"
#include "common/ReadProblem.h"
#include "common/Val.h"

#include <algorithm>

namespace automation {

namespace {

// The log lines' pieces in the desk's language.
constexpr int kAutoRunText = 686;        // "Lok-Autofahrt"
constexpr int kAcceleratesText = 687;
constexpr int kWithDelayText = 688;
constexpr int kStartingLocoText = 689;
constexpr int kNotInDatabaseText = 693;
constexpr int kBrakingLocoText = 694;
constexpr int kStopsText = 695;
constexpr int kNotSetWithinText = 696;
constexpr int kSecondsSetText = 697;
constexpr int kRouteWordText = 604;      // "Fahrstrasse "
constexpr int kDoesNotExistText = 608;
constexpr int kNoSpeedTableText = 746;   // steps from the top speed
constexpr int kNoSpeedsText = 747;       // neither table nor top speed: the settings' steps
constexpr int kResumedText = 1293;       // a restored route is its loco's run again

// While the route is on its way to being set for the run's loco.
bool routeOnItsWay(int state)
{
    return state == buslink::RouteRequestedTimetable || state == buslink::RouteActivatingTimetable;
}

int addressOf(const LocoEntry &loco) { return locoBusAddress(loco); }

} // namespace

AutoDrives::AutoDrives(AutoDriveHost &host, LocoList &locos, SpeedRamps &ramps, LocoBus &bus, platform::Clock &clock)
    : m_host(host), m_locos(locos), m_ramps(ramps), m_bus(bus), m_clock(clock)
{
}

void AutoDrives::ExecuteAutoDriveCommand(TimetableModel &model, const TimetableAction &a, int s, int pc, bool &advance)
{
    advance = false;
    const auto it = std::find_if(m_runs.begin(), m_runs.end(),
                                 [&](const AutoDrive &d) { return d.sequence == s && d.programCounter == pc; });
    int16_t &counter = model.sequences[size_t(s)].programCounter;
    if (it != m_runs.end()) {
        const int state = m_host.routeState(it->route);
        const bool set = !it->failed && (it->phase == 1 || state == buslink::RouteSetTimetable);
        if (set) {
            if (a.thenLine >= 0 && a.thenLine <= kLastLine)
                counter = a.thenLine;
        } else if (it->failed || !routeOnItsWay(state)) {
            // The route was not set for the run: the loco never started.
            if (a.elseLine >= 0 && a.elseLine <= kLastLine)
                counter = a.elseLine;
            if (state == buslink::RouteRefused)
                m_host.acknowledgeRefusal(it->route);
            m_runs.erase(it);
        }
        // Otherwise the request is still being checked or the route being set: the line waits.
        return;
    }
    const int route = int(common::Val(a.p1Value));
    if (m_host.routeState(route) < 0) {
        m_host.writeOperationLog(text(kAutoRunText) + ": " + text(kRouteWordText) + std::to_string(route) + " " +
                                 text(kDoesNotExistText));
        advance = true;
        return;
    }
    // The route set, or being set, for this loco already (restored at start): the line's run
    // takes it as its own rather than being refused by it.
    const int state = m_host.routeState(route);
    const bool own = (state == buslink::RouteSetTimetable || routeOnItsWay(state))
        && !a.p2Value.empty() && m_host.routeRequester(route) == a.p2Value;
    if (own) {
        const auto resumed = std::find_if(m_runs.begin(), m_runs.end(),
                                          [&](const AutoDrive &d) { return d.sequence == 0 && d.route == route; });
        if (resumed != m_runs.end()) {
            resumed->sequence = s;
            resumed->programCounter = pc;
            return;
        }
    }
    const bool accepted = own || m_host.requestRoute(route, true, a.p2Value);
    AutoDrive run;
    run.route = route;
    run.targetBlock = m_host.routeTargetBlock(route);
    run.sequence = s;
    run.programCounter = pc;
    run.timeoutTick = m_clock.nowMs() + int64_t(m_host.autoDriveSettings().waitTime) * 1000;
    run.locoName = a.p2Value;
    // A request refused at once (the route was not idle) never becomes this run's route.
    run.failed = !accepted;
    m_runs.push_back(run);
}

void AutoDrives::startFromDesk(int route, int targetBlock, const std::string &loco)
{
    if (m_host.routeState(route) < 0)
        return;
    AutoDrive run;
    run.route = route;
    run.targetBlock = targetBlock;
    run.timeoutTick = m_clock.nowMs() + int64_t(m_host.autoDriveSettings().waitTime) * 1000;
    run.locoName = loco;
    m_runs.push_back(run);
}

void AutoDrives::driveLoco(const LocoEntry &loco, int step, int delay)
{
    const int slot = loco.decoderFormat == 0 ? kNoSlot : m_bus.registeredSlot(loco.decoderAddress, loco.decoderFormat);
    m_ramps.SetLocoSpeedTarget(addressOf(loco), step, delay, slot, loco.decoderFormat);
}

void AutoDrives::startLoco(const AutoDrive &run, LocoEntry &loco, const AutoDriveSettings &set)
{
    // A loco without a speed table: its km/h come from its top speed, and without that the
    // run drives at the steps of the settings. Said once, as the run starts.
    const std::array<double, 32> speeds = buslink::drivingSpeeds(loco);
    const bool kmhKnown = buslink::anySpeed(speeds);
    if (!buslink::anySpeed(loco.speedTable)) {
        const std::string used =
            kmhKnown ? common::fillPlaceholders(text(kNoSpeedTableText), {run.locoName, std::to_string(loco.topSpeed)})
                     : common::fillPlaceholders(text(kNoSpeedsText), {run.locoName, std::to_string(set.startStep),
                                                                      std::to_string(set.blockStep)});
        m_host.writeOperationLog(text(kAutoRunText) + ": " + used);
    }
    const bool bySpeed = set.startSpeed > 0 && kmhKnown;
    const int step = bySpeed ? speedToStep(set.startSpeed, speeds) : set.startStep;
    const int delay = set.startDelay >= 1 ? set.startDelay : loco.ownDelay;
    loco.targetStep = step;
    driveLoco(loco, step, delay);
    // The km/h in brackets are the loco's own on that step, not the setting it was taken for.
    m_host.writeOperationLog(
        text(kAutoRunText) + ": " + run.locoName + "(" + std::to_string(addressOf(loco)) + text(kAcceleratesText) +
        std::to_string(step) +
        (bySpeed ? "(" + buslink::speedText(buslink::speedOfStep(speeds, step), [this](int n) { return text(n); }) + ")"
                 : std::string()) +
        text(kWithDelayText) + std::to_string(delay));
}

void AutoDrives::stopLoco(const AutoDrive &run, const AutoDriveSettings &set)
{
    if (LocoEntry *loco = m_locos.CheckLocoInList(run.locoName) ? m_locos.find(run.locoName) : nullptr) {
        const int delay = set.brakeDelay >= 1 ? set.brakeDelay : loco->ownDelay;
        // Named as the start names it: several runs may stop at once.
        m_host.writeOperationLog(text(kAutoRunText) + ": " + run.locoName + "(" + std::to_string(addressOf(*loco))
                                 + text(kStopsText) + std::to_string(delay));
        driveLoco(*loco, 0, delay);
    } else {
        m_host.writeOperationLog(text(kBrakingLocoText) + run.locoName + text(kNotInDatabaseText));
    }
}

void AutoDrives::stopAll()
{
    const AutoDriveSettings set = m_host.autoDriveSettings();
    for (const AutoDrive &run : m_runs)
        if (run.phase == 1 && !run.failed)
            stopLoco(run, set);
    m_runs.clear();
}

void AutoDrives::RunAutoDrives()
{
    const AutoDriveSettings set = m_host.autoDriveSettings();
    for (size_t i = 0; i < m_runs.size();) {
        AutoDrive &run = m_runs[i];
        bool done = false;
        if (run.failed) {
            // Waits for its LD line to take the else-line.
        } else if (run.phase == 0) {
            const int state = m_host.routeState(run.route);
            if (state == buslink::RouteSetTimetable) {
                run.phase = 1;
                if (LocoEntry *loco = m_locos.CheckLocoInList(run.locoName) ? m_locos.find(run.locoName) : nullptr) {
                    startLoco(run, *loco, set);
                } else {
                    m_host.writeOperationLog(text(kStartingLocoText) + run.locoName + text(kNotInDatabaseText));
                    done = true;
                }
            } else if (run.sequence > 0 && !routeOnItsWay(state)) {
                // Refused or taken back: the LD line learns it on its next turn.
                run.failed = true;
            } else if (m_clock.nowMs() > run.timeoutTick) {
                m_host.writeOperationLog(text(kNotSetWithinText) + std::to_string(set.waitTime) +
                                         text(kSecondsSetText));
                // An LD run stays for its line to take the else-line.
                if (run.sequence > 0)
                    run.failed = true;
                else
                    done = true;
            }
        } else if (m_host.blockOccupied(run.targetBlock)) {
            stopLoco(run, set);
            m_host.requestRoute(run.route, false, run.locoName);
            done = true;
        }
        if (done)
            m_runs.erase(m_runs.begin() + long(i));
        else
            ++i;
    }
}

std::vector<std::string> AutoDrives::resumeRestoredRoutes()
{
    std::vector<std::string> lines;
    for (int route = 1; m_host.routeState(route) >= 0; ++route) {
        if (m_host.routeState(route) != buslink::RouteSetTimetable)
            continue;
        const std::string loco = m_host.routeRequester(route);
        if (loco.empty() || std::any_of(m_runs.begin(), m_runs.end(), [&](const AutoDrive &d) { return d.route == route; }))
            continue;
        AutoDrive run;
        run.route = route;
        run.phase = 1;
        run.targetBlock = m_host.routeTargetBlock(route);
        run.locoName = loco;
        m_runs.push_back(run);
        // "Fahrstraße %1 für %2 wiederhergestellt: ..., wenn der Zug Block %3 erreicht ..."
        lines.push_back(common::fillPlaceholders(
            text(kResumedText), {common::zeroPadded(route, 3), loco, common::zeroPadded(run.targetBlock, 3)}));
    }
    return lines;
}

std::vector<buslink::AutoDriveView> AutoDrives::views() const
{
    std::vector<buslink::AutoDriveView> out;
    out.reserve(m_runs.size());
    for (const AutoDrive &run : m_runs)
        out.push_back({run.route, run.targetBlock, run.locoName});
    return out;
}

} // namespace automation
