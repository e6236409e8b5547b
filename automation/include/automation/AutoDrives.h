#pragma once

#include "automation/SpeedRamps.h"
#include "buslink/EvaluationHosts.h"
#include "platform/Clock.h"

#include <cstdint>
#include <string>
#include <vector>

// Automatic runs: a loco driven over one route. The run waits for its route, starts the loco,
// and brakes it and releases the route when the target block reports occupancy. Worker
// thread only.
namespace automation {

class LocoList;
class TimetableModel;
struct TimetableAction;

struct AutoDrive {
    int route = 0;
    int phase = 0;          // 0 waiting for the route, 1 driving
    int targetBlock = 0;
    int sequence = 0;       // the LD line that started it; 0 from the desk
    int programCounter = 0;
    int64_t timeoutTick = 0;
    std::string locoName;
    // The route was not set for the run (refused, taken back, or not in time): an LD run
    // waits in this state for its line to take the else-line.
    bool failed = false;
};

// [Autofahrt] of the desk preferences, each a signed byte.
struct AutoDriveSettings {
    int waitTime = 20;     // WarteZeit, seconds
    int startSpeed = 50;   // AnfahrSpeed, km/h
    int startStep = 12;    // AnfahrFS, when AnfahrSpeed is 0
    int startDelay = 10;   // AnfahrDel
    int brakeDelay = 10;   // AbbremsDel
    int blockStep = 26;    // BlockFs, for a block on the way that gives no km/h
};

// What the runs need of the routes, blocks and logs.
class AutoDriveHost {
public:
    virtual ~AutoDriveHost() = default;
    // -1 for a route that does not exist.
    virtual int routeState(int route) const = 0;
    // The run's refused route is acknowledged: it is at rest again.
    virtual void acknowledgeRefusal(int route) = 0;
    // The route's target block (its last block, else its first), 0 when none.
    virtual int routeTargetBlock(int route) const = 0;
    // The route set for the loco with the automatic-run flag, or its release. True when an
    // activation request was accepted (the route was idle).
    virtual bool requestRoute(int route, bool activate, const std::string &loco) = 0;
    // Whether the block's detector bit is set.
    virtual bool blockOccupied(int block) const = 0;
    // Who the route is held for (a loco's name for a route set for a loco); empty when none.
    virtual std::string routeRequester(int route) const { return {}; }
    virtual void writeOperationLog(const std::string &text) = 0;
    virtual AutoDriveSettings autoDriveSettings() const = 0;
    // The desk's text of that number in the current language.
    virtual std::string uiText(int number) const = 0;
};

class AutoDrives {
public:
    AutoDrives(AutoDriveHost &host, LocoList &locos, SpeedRamps &ramps, LocoBus &bus, platform::Clock &clock);

    // LD of sequence s at line pc: the first turn starts the run; later turns wait on the line
    // while the route is being checked and set, go to the then-line once it was set for the
    // run, and to the else-line once it was not (refused, taken back, not in time).
    void ExecuteAutoDriveCommand(TimetableModel &model, const TimetableAction &action, int s, int pc, bool &advance);
    // A run started from the desk (its route is requested for the run's loco).
    void startFromDesk(int route, int targetBlock, const std::string &loco);
    void RunAutoDrives();
    // After the operating state was restored: every route set for a loco is the loco's run
    // again, which stops the loco and releases the route when its train reaches the target
    // block (as the run that set it would have). Nothing else holds such a route after a
    // restart. Returns the log line for each, which says so.
    std::vector<std::string> resumeRestoredRoutes();

    const std::vector<AutoDrive> &runs() const { return m_runs; }
    // The runs as the bus evaluation reads them.
    std::vector<buslink::AutoDriveView> views() const;
    // A layout switch: the runs name routes and blocks of the old layout, whose routes are
    // dropped. Each run whose loco drives stops it, as at its target (it would run on past its
    // signals with no route), and every run ends.
    void stopAll();
    // Every run forgotten, its loco left as it is.
    void clear() { m_runs.clear(); }

private:
    // The loco's address and the slot it is logged on.
    void driveLoco(const struct LocoEntry &loco, int step, int delay);
    // The run's loco starts: towards the step for the start speed, else the start step.
    void startLoco(const AutoDrive &run, struct LocoEntry &loco, const AutoDriveSettings &set);
    void stopLoco(const AutoDrive &run, const AutoDriveSettings &set);
    std::string text(int number) const { return m_host.uiText(number); }

    AutoDriveHost &m_host;
    LocoList &m_locos;
    SpeedRamps &m_ramps;
    LocoBus &m_bus;
    platform::Clock &m_clock;
    std::vector<AutoDrive> m_runs;
};

} // namespace automation
