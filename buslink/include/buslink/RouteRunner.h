#pragma once

#include "buslink/BlockRelease.h"
#include "buslink/EvaluationHosts.h"
#include "buslink/InterlockingGate.h"
#include "buslink/LayoutOutputs.h"
#include "buslink/RouteHosts.h"
#include "buslink/RouteTrace.h"

#include "common/Val.h"
#include "diagram/Layout.h"
#include "platform/Clock.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// The run-time side of the routes: requests, the check that reserves a route's blocks,
// turnouts and signals, the activation and deactivation element by element, the release,
// timed block releases and the route triggers. Worker thread only; the worker calls
// RunRouteStepQueue, EvaluateRouteTriggers and ProcessTimedBlockReleases once per cycle.
namespace buslink
{

namespace route_text
{
// The line break between the parts of a route step's text.
inline constexpr char LF = '\n';
}

// RouteState, the route's state byte. Odd states 1..10 belong to manual requests, even
// states 2..11 to requests made for a loco.
//
//   0 Idle        -> 1 / 2   accepted activation request (a trigger group sets 1)
//   1 / 2         -> 3 / 4   the check passed            1 -> 0, 2 -> 14 when it failed
//   3 / 4         -> 5 / 6   the last activation element was executed
//   3 / 4         -> 7 / 8   the activation found a block held by another requester
//   1, 3, 5       -> 7       manual deactivation request, a deactivation trigger group
//   2, 4, 6       -> 8       deactivation request for a loco
//   2, 4, 6       -> 9       manual deactivation with Ctrl held
//   0..6          -> 9       ResetAllRoutes
//   7 / 8         -> 10 / 11 the last deactivation element was executed
//   9, 10, 11     -> 0       ReleaseRoute (an other-route element may release any route)
//   12            -> 13      the timetable reported the undefined route
//   14            -> 0       the timetable handled the refusal
enum RouteState : int8_t {
    RouteIdle = 0,
    RouteRequestedManual = 1,
    RouteRequestedTimetable = 2,
    RouteActivatingManual = 3,
    RouteActivatingTimetable = 4,
    RouteSetManual = 5,
    RouteSetTimetable = 6,
    RouteDeactivatingManual = 7,
    RouteDeactivatingTimetable = 8,
    RouteReleaseNow = 9,
    RouteReleaseManual = 10,
    RouteReleaseTimetable = 11,
    RouteUndefined = 12,
    RouteUndefinedReported = 13,
    RouteRefused = 14,
};

// Origin tag of the writes a route makes.
constexpr int kOriginRoute = 3;

enum class RouteSet { Activation, Deactivation };

// What the route core is asked from outside: reset every route, release or set a route,
// a request with its requester, and a request by an automatic run for its loco.
enum class RouteCommand { ResetAll, Release, Set, Request, RequestForAutoRun };

// The texts one element step reports.
struct RouteStepTexts {
    TraceText line; // the trace's text for the element (list and file)
    std::string detail; // the desk trace's text (activation set)
    TraceText objectLog; // the object protocol's text (window and file)
};

struct RouteCondition {
    bool holds = false;
    std::string text; // what the condition window's row shows
};

// Everything the route logic works on. The referenced objects outlive the runner.
struct RouteContext {
    Interlocking &interlocking; // the owner of the layout's protected state
    diagram::Layout &layout() const { return interlocking.layout(); }
    platform::Clock &clock;
    BusAccess &bus;
    ObjectDrawer &drawer;
    LayoutOutputs &outputs;
    RouteHost &host;
    RouteTrace &trace;
};

class RouteRunner final : public SwitchingServices
{
public:
    explicit RouteRunner(RouteContext context)
        : m_ctx(context)
    {
    }

    // After a layout (with its route file) was loaded, and again after the operating state
    // was restored: forgets the queue positions and timed releases, marks every route without
    // activation elements undefined, and lets a route restored while activating or
    // deactivating start again from the first element of its set. A route restored while
    // being released holds nothing: its release gives back only what is held in its name.
    void layoutLoaded();

    // ---- once per worker cycle, in this order
    void RunRouteStepQueue();
    void EvaluateRouteTriggers();
    void ProcessTimedBlockReleases();

    // ---- requests (the desk's commands, the timetable, automatic runs, network, elements)
    // Returns 1 when an activation request was accepted. ctrl: Ctrl was held when the
    // request was made (breaks a route set for a loco).
    int RequestRouteActivation(int route, int activate, int timetable, const std::string &requester, int wait,
        bool ctrl = false);
    void ResetAllRoutes();
    // A request by an automatic run for loco.
    int RequestRouteForAutoRun(int route, const std::string &loco);
    // A command from outside the route core: route, whether to activate, the timetable flag,
    // the requester (the loco for RequestForAutoRun) and Ctrl as held at the request.
    // ResetAll resets the routes only: the desk resets the block requests.
    void executeRouteCommand(RouteCommand command, int route, int activate, int timetable,
        const std::string &requester, bool ctrl);

    // The automatic-route switch (toolbar button 81); written by the GUI thread.
    void StoreAutoRouteSwitch(bool on) { m_autoRoutes.store(on); }
    bool autoRouteSwitch() const { return m_autoRoutes.load(); }

    // ---- the stages, as the queue dispatches them
    int DispatchRouteStep(int route, int state, const std::string &requester);
    int CheckRouteRequest(int route, const std::string &requester);
    void RouteActivationStep(int route, const std::string &requester);
    void RouteDeactivationStep(int route, const std::string &requester);
    void ReleaseRoute(int route, const std::string &requester, int force);
    void RunRouteElement(RouteSet set, int route, int kind, int number, const std::string &state,
        const std::string &requester, RouteStepTexts &texts);

    // A condition as the triggers and the condition window read it.
    RouteCondition evaluateCondition(const diagram::RouteTrigger &condition) const;

    // Timed releases, appended by the evaluation of a freed block.
    void appendTimedBlockRelease(const TimedBlockRelease &release) override { m_timed.push_back(release); }
    // A block of a route given back behind its train (with the turnouts and signal in it).
    void blockLetGoBehindTrain(int block, int route) override;
    // The signals that lead into a block of the route's check list and that it does not name.
    std::vector<int> guardSignals(int route) const;
    // Holds such a signal for the route's requester at stop (with a trace line).
    void holdGuardSignal(int route, int signal, const std::string &requester);
    // After a release: each of these signals that leads into a block another route still
    // holds, which neither names it nor lets it go, is held at stop for that route again.
    void holdGuardSignalsAgain(const std::vector<int> &signals);
    // A route whose check passed: its own signals that show more than stop go to stop.
    void holdOwnSignalsAtStop(int route, const std::string &requester);
    // Every route that holds what it names lets its signals go to stop (the layout is replaced:
    // its routes end without their deactivation, and nothing holds the blocks behind a proceed).
    void stopSignalsOfHoldingRoutes();
    // A turnout of the route's element not sent: a route being set or set is taken back.
    void routeWriteRefused(int route, const GateAnswer &answer) override;
    // Whether the route has given the block back behind its train since its check passed.
    bool letGoBehindTrain(int route, int block) const;
    const std::vector<TimedBlockRelease> &timedReleases() const { return m_timed; }

    int8_t activationStepCounter() const { return m_stepCounter; }
    void setActivationStepCounter(int8_t value) { m_stepCounter = value; }
    int triggerCursor() const { return m_triggerCursor; }
    // The requester text the queue passes for a route in this state (empty: no step).
    std::string stepRequester(int route) const;
    // Who the route is requested, being set, set or taken back for: its loco, or "FS" and the
    // number of the route asked by hand (its own, or the one that called it). Empty when idle.
    std::string routeHolder(int route) const;
    // The route's holder where it is held for another than requester, else empty: such a
    // route is not requester's to release. Routes asked by hand are all the operator's.
    std::string heldForOther(int route, const std::string &requester) const;
    // Whether the route has activation elements (is in the step queue).
    bool routeDefined(int route) const;
    // The route's entries in the check list, as positions [first, end).
    std::pair<size_t, size_t> checkEntries(int route) const;
    // The route's activation elements, as positions [first, end).
    std::pair<size_t, size_t> activationEntries(int route) const;
    // Whether the route's check passed and it has not been released since: it holds what its
    // check list names.
    bool holdsItsObjects(int route) const;
    int routeState(int route) const
    {
        return route >= 1 && route < diagram::RouteEntries ? m_ctx.layout().routes[size_t(route)].state : 0;
    }
    InterlockingGate gate() const { return InterlockingGate(m_ctx.layout()); }
    // Every change of a route, block, hold or aspect is asked of the interlocking.
    Interlocking &interlocking() const { return m_ctx.interlocking; }

private:
    diagram::Route *routeAt(int route);
    std::string text(int number) const { return m_ctx.host.uiText(number); }
    // A fixed word of the route trace: the desk's language for the window, German for the file.
    TraceText word(const TraceWord &fixed) const
    {
        return traceWord(fixed, [this](int n) { return text(n); });
    }
    // A fixed phrase with placeholders, filled in both forms.
    TraceText phrase(const TraceWord &fixed, const std::vector<std::string> &values) const
    {
        return filledWord(fixed, [this](int n) { return text(n); }, values);
    }
    // A text that names who holds a block ("belegt von " + name), or, when no name is known,
    // the text without it ("belegt"): no sentence ends in a dangling "von".
    std::string heldBy(int withName, int withoutName, const std::string &name) const
    {
        return name.empty() ? text(withoutName) : text(withName) + name;
    }
    std::string now() const { return m_ctx.host.timeOfDay(); }
    // The trace file's lines are in the desk's language throughout, as their details are.
    std::string deskWord(const TraceWord &fixed) const { return text(fixed.number); }
    std::string deskStamp() const;
    // "nnn run (activation), Loco  name" (or deactivation), the head of a step's trace line.
    std::string deskRun(const std::string &rrr, bool activation, const std::string &requester) const;
    void deskTrace(const std::string &text);
    bool selects(const std::string &kindWord, int number) const { return m_ctx.host.objectLogSelects(kindWord, number); }
    // A refused turnout or signal element: logged, added to the element's texts and noted for
    // the step. False when the answer allows.
    bool refuseElement(const GateAnswer &answer, bool activation, TraceText &line, TraceText &objectLog);
    // Writes the gate's refusal to the operation log; false when it refused.
    bool allowed(const GateAnswer &answer);
    // A refused check, told in the operation log when the operator or the timetable asked.
    void reportRefusedCheck(int route, const std::string &requester, const std::string &reason);
    // Writes a refusal of the route; autoRun: an automatic run's request, whose repeats of the
    // same refusal are told once.
    void logRefusal(int route, const std::string &requester, bool autoRun, const std::string &line);
    // Gives a route restored as holding its requester, its blocks' route, and gives it back
    // when what it names is held by another.
    void restoreHoldingRoute(int route);
    // A route restored while being released (or given back at its restore): it holds nothing,
    // and its release frees what is held for its requester ("FS" + number when asked by hand)
    // and lets its signals at proceed go to stop.
    void releaseRestoredRoute(int route);
    void releaseLine(int route, const std::string &head, const TraceText &tail);
    // A request accepted from idle: forgets what an earlier activation of the route left.
    void newRequest(int route);
    void completeActivation(int route, const std::string &requester);
    // The activation's elements are used up: the route is set once every route it called is
    // set, and taken back whole (with the called routes it did set) when one of them is not.
    void finishActivation(int route, const std::string &requester);
    void completeDeactivation(int route, const std::string &requester);
    // False when the block may not be taken (held by another, or entered by another loco).
    bool activationBlock(int route, int number, RouteStepTexts &texts, const std::string &requester);
    // Taken back like a deactivation request; why: the operation log's line.
    // The routes the route's elements call that are still held for holder are taken back.
    void takeBackCalledRoutes(int route, const std::string &holder);
    void abandonActivation(int route, const std::string &why);
    void deactivationBlock(int route, int number, RouteStepTexts &texts, const std::string &requester);
    void waitRouteTime(diagram::Route &route, RouteSet set, TraceText &line);
    void updateConditionRow(int row, const RouteCondition &c, bool activationPart, int route, int &shown);

    RouteContext m_ctx;
    size_t m_stepCursor = 0; // 1-based position of the current RouteStep, 0 = none
    int m_triggerCursor = 0;
    int8_t m_stepCounter = 0;
    std::vector<TimedBlockRelease> m_timed;
    // Per route: released by the global reset (frees whatever it names, whoever holds it).
    std::array<bool, diagram::RouteEntries> m_globalReset {};
    // Per route: being released since the layout was loaded (releaseRestoredRoute).
    std::array<bool, diagram::RouteEntries> m_releasedAtLoad {};
    // Per route: its request came from the operator, the timetable or a network client, who
    // are told when its check fails (not the route triggers).
    std::array<bool, diagram::RouteEntries> m_tellRefusal {};
    // Per route: its request came from an automatic run, and the refusal last told for such a
    // request (requester and line; empty once the route passed its check).
    std::array<bool, diagram::RouteEntries> m_autoRunRequest {};
    std::array<std::string, diagram::RouteEntries> m_toldAutoRunRefusal {};
    bool m_requestingForAutoRun = false;
    // Per route: the routes its activation's other-route elements requested, and whether each
    // request was accepted. Emptied when the route is requested again.
    struct CalledRoute {
        int route = 0;
        bool accepted = false;
    };
    std::array<std::vector<CalledRoute>, diagram::RouteEntries> m_called {};
    // A route whose signal element waits for a turnout's feedback: the element (the route's
    // activation cursor) and since when, per route.
    struct FeedbackWait {
        int32_t cursor = 0;
        int64_t since = 0;
    };
    std::array<FeedbackWait, diagram::RouteEntries> m_feedbackWait {};
    bool waitsForTurnoutFeedback(int route, const diagram::RouteElement &element);
    // A route that sent a turntable to a position: its next element (and its being set) waits
    // until the turntable reports standing there, at most kTurntableWaitMs, per route. A deck
    // still turning when the element ran gets the command once it stands.
    struct TurntableWait {
        int turntable = 0;
        int position = 0;
        int64_t since = 0;
        bool sent = false; // false: the deck was still turning, the command goes once it stands
    };
    std::array<TurntableWait, diagram::RouteEntries> m_turntableWait {};
    bool waitsForTurntable(int route);
    // The element a step ran was refused (set by RunRouteElement), and why.
    bool m_elementRefused = false;
    // The element waits for a route of the same requester whose release frees what it needs:
    // it runs again in a moment, at most kReleaseWaitMs after it first waited (m_releaseWait).
    bool m_elementWaits = false;
    GateAnswer m_waitedFor;
    std::array<FeedbackWait, diagram::RouteEntries> m_releaseWait {};
    std::string m_refusal;
    std::atomic<bool> m_autoRoutes { false };
    // The condition window as last written.
    int m_conditionRoute = 0;
    std::array<std::string, kConditionRows> m_conditionTexts {};
    std::string m_conditionStatus;
};

// Milliseconds as seconds with the given number of decimals ("2.50").
std::string secondsText(int64_t ms, int decimals);

} // namespace buslink
