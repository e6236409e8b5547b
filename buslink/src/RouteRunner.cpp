// The route step queue, requests, the request check and the release.
#include "buslink/RouteRunner.h"
#include "buslink/LayoutEntries.h"

#include "buslink/Interlocking.h"
#include "diagram/LayoutLinks.h"
#include "diagram/SignalBits.h"

#include <algorithm>
#include <cstdio>

namespace buslink
{

namespace
{

using route_text::LF;
namespace ow = object_word;

// The states that take a step, by the requester the step uses.
bool manualStep(int state) { return state == 1 || state == 3 || state == 7 || state == 10; }
bool locoStep(int state) { return state == 2 || state == 4 || state == 8 || state == 11; }
// States in which a route holds what its check reserved and is not yet being released.
bool holdsReservations(int state) { return state >= RouteActivatingManual && state <= RouteDeactivatingTimetable; }
bool releasing(int state) { return state >= RouteReleaseNow && state <= RouteReleaseTimetable; }


} // namespace

std::string secondsText(int64_t ms, int decimals)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, double(ms) / 1000.0);
    return buffer;
}

// ---------------------------------------------------------------- common parts

diagram::Route *RouteRunner::routeAt(int route)
{
    return route >= 1 && route < diagram::RouteEntries ? &m_ctx.layout().routes[size_t(route)] : nullptr;
}

bool RouteRunner::routeDefined(int route) const
{
    return route >= 1 && route < diagram::RouteEntries
        && m_ctx.layout().routes[size_t(route)].firstActivationElement != 0;
}

namespace {

// A route's run of entries in one of the route lists, from its first (1-based, 0 none), as
// positions [first, end).
template <typename List>
std::pair<size_t, size_t> entriesOfRoute(const List &list, int32_t first, int route)
{
    if (first < 1 || size_t(first) > list.size())
        return { 0, 0 };
    size_t end = size_t(first) - 1;
    while (end < list.size() && list[end].route == route)
        ++end;
    return { size_t(first) - 1, end };
}

} // namespace

std::pair<size_t, size_t> RouteRunner::checkEntries(int route) const
{
    if (route < 1 || route >= diagram::RouteEntries)
        return { 0, 0 };
    return entriesOfRoute(m_ctx.layout().checkEntries, m_ctx.layout().routes[size_t(route)].firstCheckEntry, route);
}

std::pair<size_t, size_t> RouteRunner::activationEntries(int route) const
{
    if (route < 1 || route >= diagram::RouteEntries)
        return { 0, 0 };
    return entriesOfRoute(m_ctx.layout().activationElements,
                          m_ctx.layout().routes[size_t(route)].firstActivationElement, route);
}

std::string RouteRunner::deskStamp() const
{
    return common::zeroPadded(m_ctx.clock.nowMs(), 8) + " - " + now() + "  " + deskWord(ow::Route) + ": ";
}

std::string RouteRunner::deskRun(const std::string &rrr, bool activation, const std::string &requester) const
{
    return rrr + " " + deskWord(activation ? ow::RunActivation : ow::RunDeactivation) + ", " + deskWord(ow::Loco) + "  "
        + requester;
}

void RouteRunner::deskTrace(const std::string &text)
{
    if (m_ctx.host.deskTraceOn())
        m_ctx.host.appendDeskTrace(deskStamp() + text);
}

bool RouteRunner::holdsItsObjects(int route) const
{
    return gate().routeHolds(route);
}

bool RouteRunner::allowed(const GateAnswer &answer)
{
    if (answer.allowed())
        return true;
    m_ctx.host.writeOperationLog(refusalText(answer, [this](int n) { return text(n); }));
    return false;
}

void RouteRunner::reportRefusedCheck(int route, const std::string &requester, const std::string &reason)
{
    if (route >= 1 && route < diagram::RouteEntries && m_tellRefusal[size_t(route)])
        logRefusal(route, requester, m_autoRunRequest[size_t(route)],
                   text(303) + " " + common::zeroPadded(route, 3) + text(785) + reason);
}

void RouteRunner::logRefusal(int route, const std::string &requester, bool autoRun, const std::string &line)
{
    // An automatic run's line asks again each turn while it is refused: the same refusal for the
    // same loco is told once, until the route is set or the reason changes.
    if (route >= 1 && route < diagram::RouteEntries) {
        std::string &told = m_toldAutoRunRefusal[size_t(route)];
        const std::string refusal = requester + "\n" + line;
        if (autoRun && told == refusal)
            return;
        told = autoRun ? refusal : std::string();
    }
    m_ctx.host.writeOperationLog(line);
}

void RouteRunner::blockLetGoBehindTrain(int block, int route)
{
    if (route >= 1 && route < diagram::RouteEntries && holdsItsObjects(route))
        interlocking().letGo(m_ctx.layout().routes[size_t(route)], block);
}

std::vector<int> RouteRunner::guardSignals(int route) const
{
    std::vector<int> guards;
    const auto [first, end] = checkEntries(route);
    for (size_t i = first; i < end; ++i) {
        const diagram::RouteCheckEntry &entry = m_ctx.layout().checkEntries[i];
        if (entry.kind != diagram::KindBlock)
            continue;
        for (const int s : diagram::signalsGuardingBlock(m_ctx.layout(), entry.element))
            if (std::find(guards.begin(), guards.end(), s) == guards.end()
                && !gate().routeNames(route, diagram::KindSignal, s))
                guards.push_back(s);
    }
    return guards;
}

void RouteRunner::holdGuardSignal(int route, int signal, const std::string &requester)
{
    diagram::Signal &s = m_ctx.layout().signals[size_t(signal)];
    // Held at stop for another route's guard already: the hold is shared, it stays its holder's
    // (the release of that route hands it on, holdGuardSignalsAgain).
    if (s.requestLoco.empty() || s.requestLoco == requester || !gate().guardHoldOnly(signal))
        interlocking().holdSignal(s, requester);
    interlocking().addGuard(m_ctx.layout().routes[size_t(route)], signal);
    const int stop = diagram::signalAspectFor(s.type, s.inverted != 0, diagram::ShownHp0);
    std::string line = now() + LF + common::zeroPadded(route, 3) + LF + text(234) + LF + text(205) + "  " + LF
        + common::zeroPadded(signal, 3) + "  " + LF;
    if (stop < 0 || diagram::signalShown(s.type, s.inverted != 0, s.aspect) == diagram::ShownHp0) {
        line += text(341);
    } else {
        line += "-> " + text(338);
        m_ctx.outputs.signals.SetSignalAspectForRoute(signal, stop);
    }
    if (m_ctx.trace.visible(route))
        m_ctx.trace.addLine(line, "   " + deskWord(trace_word::LocoColon) + " " + requester);
}

void RouteRunner::holdOwnSignalsAtStop(int route, const std::string &requester)
{
    // The route's own signals stay at stop until its signal element clears them: a proceed left
    // from before would let a train in while the route's turnouts and bits are still being set.
    // One another set route of the requester clears stays as that route set it.
    const InterlockingGate g = gate();
    const auto [first, end] = checkEntries(route);
    for (size_t i = first; i < end; ++i) {
        const diagram::RouteCheckEntry &entry = m_ctx.layout().checkEntries[i];
        const int s = entry.element;
        if (entry.kind != diagram::KindSignal || s < 1 || s > diagram::SignalCount)
            continue;
        bool named = false;
        for (const int n : g.routesNaming(diagram::KindSignal, s))
            named = named || (n != route && g.routeHolds(n) && !g.routeLetGo(n, diagram::KindSignal, s));
        const diagram::Signal &sg = m_ctx.layout().signals[size_t(s)];
        if (!named && sg.type >= 1 && diagram::signalShown(sg.type, sg.inverted != 0, sg.aspect) != diagram::ShownHp0)
            holdGuardSignal(route, s, requester);
    }
}

void RouteRunner::holdGuardSignalsAgain(const std::vector<int> &signals)
{
    const InterlockingGate g = gate();
    // The routes that may hold one of the signals as a guard: those whose check list names a
    // block the signal guards now (guardSignals), ascending as the routes are numbered.
    std::vector<int> candidates;
    for (const int s : signals) {
        const diagram::GuardedBlocks blocks = diagram::blocksGuardedBySignal(m_ctx.layout(), s);
        for (const int b : {blocks.first, blocks.second})
            for (const int n : diagram::layoutLinks(m_ctx.layout()).routesChecking(diagram::KindBlock, b))
                candidates.push_back(n);
    }
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    for (const int other : candidates) {
        const diagram::Route *r = routeAt(other);
        if (!r || !g.routeHolds(other))
            continue;
        for (const int s : guardSignals(other)) {
            if (std::find(signals.begin(), signals.end(), s) == signals.end() || g.routeLetGo(other, diagram::KindSignal, s))
                continue;
            // Not one held for another requester, nor one another route of the holder names.
            const std::string &holder = m_ctx.layout().signals[size_t(s)].requestLoco;
            if ((!holder.empty() && holder != r->requester)
                || g.namingHolds(diagram::KindSignal, s, other, r->requester))
                continue;
            holdGuardSignal(other, s, r->requester);
        }
    }
}

void RouteRunner::stopSignalsOfHoldingRoutes()
{
    const InterlockingGate g = gate();
    for (int route = 1; route < diagram::RouteEntries; ++route) {
        if (!holdsItsObjects(route))
            continue;
        for (const int s : g.signalsOfRoute(route)) {
            const diagram::Signal &sg = m_ctx.layout().signals[size_t(s)];
            const int stop = diagram::signalAspectFor(sg.type, sg.inverted != 0, diagram::ShownHp0);
            if (stop >= 0 && diagram::signalShowsProceed(sg.type, sg.inverted != 0, sg.aspect))
                m_ctx.outputs.signals.SetSignalAspectForRoute(s, stop);
        }
    }
}

void RouteRunner::routeWriteRefused(int route, const GateAnswer &answer)
{
    diagram::Route *r = routeAt(route);
    if (!r || r->state < RouteActivatingManual || r->state > RouteSetTimetable)
        return;
    // Set or being set, the route does not stand without the turnout: taken back as an
    // activation whose element was refused.
    if (r->state == RouteSetManual)
        interlocking().setRouteState(*r, RouteActivatingManual);
    else if (r->state == RouteSetTimetable)
        interlocking().setRouteState(*r, RouteActivatingTimetable);
    abandonActivation(route, refusalText(answer, [this](int n) { return text(n); }));
}

bool RouteRunner::letGoBehindTrain(int route, int block) const
{
    return gate().routeLetGo(route, diagram::KindBlock, block);
}

void RouteRunner::restoreHoldingRoute(int route)
{
    diagram::Route &r = m_ctx.layout().routes[size_t(route)];
    auto &layout = m_ctx.layout();
    const auto [first, end] = checkEntries(route);
    // The operating state keeps no requester: a route set by hand is its own ("FS" + number),
    // one set for a loco is held for whoever holds its turnouts and signals and one of its
    // blocks. Not a block alone: a block may be requested by hand for another loco since the
    // route let it go, and one that holds nothing else gives back nothing. Nor a turnout or
    // signal alone: another loco may hold one the route let go with its block behind the train.
    // Nor a turnout that lies otherwise than the route sets it: another loco took it (with its
    // block) after the route let it go, and threw it.
    auto liesAsTheRouteSetsIt = [&](const diagram::Turnout &t, int n) {
        const auto [from, to] = activationEntries(route);
        int position = -1;
        for (size_t i = from; i < to; ++i) {
            const diagram::RouteElement &a = layout.activationElements[i];
            if (a.kind == diagram::KindTurnout && int16_t(a.element) == n && (a.state == "0" || a.state == "1"))
                position = a.state == "1" ? 1 : 0;
        }
        return position < 0 || t.commandedPosition == position;
    };
    if (r.requester.empty()) {
        if (r.state % 2 == 1)
            interlocking().setRequester(r, "FS" + common::zeroPadded(route, 3));
        auto holdsABlock = [&, from = first, to = end](const std::string &name) {
            for (size_t i = from; i < to; ++i) {
                const diagram::RouteCheckEntry &e = layout.checkEntries[i];
                if (e.kind == diagram::KindBlock && gate().holderOf(e.kind, e.element) == name)
                    return true;
            }
            return false;
        };
        for (size_t i = first; i < end && r.requester.empty(); ++i) {
            const diagram::RouteCheckEntry &e = layout.checkEntries[i];
            if (e.kind == diagram::KindBlock)
                continue;
            if (const diagram::Turnout *t = e.kind == diagram::KindTurnout ? entryAt(layout.turnouts, e.element) : nullptr;
                t && !liesAsTheRouteSetsIt(*t, e.element))
                continue;
            const std::string holder = gate().holderOf(e.kind, e.element);
            if (!holder.empty() && holdsABlock(holder))
                interlocking().setRequester(r, holder);
        }
    }
    interlocking().setHoldsObjects(r, true);
    // What it names must be its requester's; anything held by another requester (a damaged or
    // hand-edited state file) makes it give back its own at once.
    bool conflict = r.requester.empty();
    for (size_t i = first; i < end && !conflict; ++i) {
        const diagram::RouteCheckEntry &e = layout.checkEntries[i];
        const GateAnswer answer = gate().mayReserve(e.kind, e.element, r.requester);
        if (!answer.allowed() && answer.route != route) {
            allowed(answer);
            conflict = true;
        }
    }
    if (conflict) {
        releaseRestoredRoute(route);
        interlocking().setRouteState(r, RouteReleaseNow);
        return;
    }
    // A turnout or signal the route names that is not held for its requester was let go with
    // its block behind the train: that block is no longer the route's, even where its loco
    // requested it again by hand since.
    const size_t checksFrom = first, checksEnd = end;
    auto letGoWithItsObjects = [&](int block) {
        for (size_t i = checksFrom; i < checksEnd; ++i) {
            const diagram::RouteCheckEntry &e = layout.checkEntries[i];
            const diagram::Turnout *t = e.kind == diagram::KindTurnout ? entryAt(layout.turnouts, e.element) : nullptr;
            const diagram::Signal *s = e.kind == diagram::KindSignal ? entryAt(layout.signals, e.element) : nullptr;
            if ((t && t->block == block && t->requestLoco != r.requester)
                || (s && s->block == block && s->requestLoco != r.requester))
                return true;
        }
        return false;
    };
    for (size_t i = first; i < end; ++i) {
        const diagram::RouteCheckEntry &e = layout.checkEntries[i];
        if (e.kind != diagram::KindBlock || e.element < 1 || size_t(e.element) >= layout.blocks.size())
            continue;
        diagram::Block &b = layout.blocks[size_t(e.element)];
        if (b.state == 0 || b.state == 1 || letGoWithItsObjects(e.element))
            // A block held by nobody was given back behind its train (its check reserved every
            // block it names, and a train may pass one while the route is still being set): the
            // route holds nothing there (nor the turnouts and signals in it).
            interlocking().letGo(r, e.element);
        else if (b.state >= 2 && b.state <= 5 && b.requestLoco == r.requester)
            interlocking().blockHeldForRoute(b, route);
    }
}

void RouteRunner::releaseRestoredRoute(int route)
{
    diagram::Route &r = m_ctx.layout().routes[size_t(route)];
    // Nothing tells what a route being released still held when the state was kept: it holds
    // nothing now, so no object it names reads as its own. A route asked by hand is its own
    // ("FS" + number); one of a loco whose requester is not known gives back nothing.
    interlocking().setHoldsObjects(r, false);
    if (r.requester.empty() && (r.state == RouteReleaseNow || r.state == RouteReleaseManual))
        interlocking().setRequester(r, "FS" + common::zeroPadded(route, 3));
    interlocking().setDue(r, 0);
    m_releasedAtLoad[size_t(route)] = true;
}

void RouteRunner::layoutLoaded()
{
    m_stepCursor = 0;
    m_triggerCursor = 0;
    m_timed.clear();
    m_feedbackWait = {};
    m_releaseWait = {};
    m_turntableWait = {};
    m_conditionRoute = 0;
    m_conditionTexts = {};
    m_conditionStatus.clear();
    // A train standing in a restored block is seen in it.
    for (diagram::Block &b : m_ctx.layout().blocks)
        if (b.state == 3 || b.state == 5)
            interlocking().trainSeenIn(b);
    // The operating state keeps no requester: a route that a route set by hand called was set
    // for the caller ("FS" + its number), and goes with it when it is taken back.
    for (int n = 1; n < diagram::RouteEntries; ++n) {
        const diagram::Route &caller = m_ctx.layout().routes[size_t(n)];
        if (!routeDefined(n) || !holdsReservations(caller.state) || caller.state % 2 == 0)
            continue;
        const auto [from, to] = activationEntries(n);
        for (size_t c = from; c < to; ++c) {
            const diagram::RouteElement &e = m_ctx.layout().activationElements[c];
            const int other = int16_t(e.element);
            if (e.kind != diagram::KindOtherRoute || e.state != "1" || other == n || !routeAt(other))
                continue;
            diagram::Route &callee = m_ctx.layout().routes[size_t(other)];
            if (holdsReservations(callee.state) && callee.state % 2 == 1 && callee.requester.empty())
                interlocking().setRequester(callee, "FS" + common::zeroPadded(n, 3));
        }
    }
    for (int n = 1; n < diagram::RouteEntries; ++n) {
        diagram::Route &r = m_ctx.layout().routes[size_t(n)];
        interlocking().setHoldsObjects(r, false);
        m_globalReset[size_t(n)] = false;
        m_tellRefusal[size_t(n)] = false;
        m_autoRunRequest[size_t(n)] = false;
        m_toldAutoRunRefusal[size_t(n)].clear();
        m_releasedAtLoad[size_t(n)] = false;
        if (!routeDefined(n)) {
            // Not in the step queue: whatever state it carries, it would never move on.
            if (r.state != RouteUndefinedReported)
                interlocking().setRouteState(r, RouteUndefined);
            continue;
        }
        if (r.state == RouteUndefined || r.state == RouteUndefinedReported || r.state < 0 || r.state > RouteRefused)
            interlocking().setRouteState(r, RouteIdle);
        // A route restored while holding holds what its check list names; one being released
        // is released holding nothing.
        if (holdsReservations(r.state))
            restoreHoldingRoute(n);
        else if (releasing(r.state))
            releaseRestoredRoute(n);
        // The operating state keeps no cursors: start the set again from its first element.
        if (r.state == RouteActivatingManual || r.state == RouteActivatingTimetable) {
            interlocking().setActivationCursor(r, r.firstActivationElement);
            interlocking().setDue(r, 0);
        } else if (r.state == RouteDeactivatingManual || r.state == RouteDeactivatingTimetable) {
            interlocking().setDeactivationCursor(r, r.firstDeactivationElement);
            interlocking().setDue(r, 0);
        }
    }
}

// ---------------------------------------------------------------- the step queue

void RouteRunner::newRequest(int route)
{
    // Nothing of an earlier activation carries over: the routes it called, and a wait it was
    // taken back in (a feedback's or a release's, timed from when it began).
    m_called[size_t(route)].clear();
    m_feedbackWait[size_t(route)] = {};
    m_releaseWait[size_t(route)] = {};
    m_turntableWait[size_t(route)] = {};
    m_releasedAtLoad[size_t(route)] = false;
}

std::string RouteRunner::routeHolder(int route) const
{
    return gate().routeHolderName(route);
}

std::string RouteRunner::stepRequester(int route) const
{
    if (route < 1 || route >= diagram::RouteEntries)
        return {};
    const int state = m_ctx.layout().routes[size_t(route)].state;
    if (manualStep(state) || locoStep(state))
        return routeHolder(route);
    if (state == RouteReleaseNow)
        return "0";
    return {};
}

std::string RouteRunner::heldForOther(int route, const std::string &requester) const
{
    // The operator's routes (asked by hand: "FS" and a number) are all the operator's.
    const auto operatorsOwn = [](const std::string &who) {
        return who.empty() || (who.size() == 5 && who.starts_with("FS"));
    };
    const std::string holder = routeHolder(route);
    return holder == requester || (operatorsOwn(holder) && operatorsOwn(requester)) ? std::string() : holder;
}

void RouteRunner::RunRouteStepQueue()
{
    const auto &steps = m_ctx.layout().routeSteps;
    if (m_stepCursor >= steps.size()) {
        // The cycle after the last element only rewinds the queue.
        m_stepCursor = 0;
        return;
    }
    const int route = steps[m_stepCursor++].route;
    if (route < 1 || route >= diagram::RouteEntries)
        return;
    const int state = m_ctx.layout().routes[size_t(route)].state;
    if (!manualStep(state) && !locoStep(state) && state != RouteReleaseNow)
        return;
    DispatchRouteStep(route, state, stepRequester(route));
}

int RouteRunner::DispatchRouteStep(int route, int state, const std::string &requester)
{
    switch (state) {
    case RouteRequestedManual:
    case RouteRequestedTimetable:
        return CheckRouteRequest(route, requester);
    case RouteActivatingManual:
    case RouteActivatingTimetable:
        RouteActivationStep(route, requester);
        break;
    case RouteDeactivatingManual:
    case RouteDeactivatingTimetable:
        RouteDeactivationStep(route, requester);
        break;
    case RouteReleaseNow:
        ReleaseRoute(route, requester, 1);
        break;
    case RouteReleaseManual:
    case RouteReleaseTimetable:
        ReleaseRoute(route, requester, 0);
        break;
    default:
        break;
    }
    return 0;
}

// ---------------------------------------------------------------- requests

int RouteRunner::RequestRouteActivation(
    int route, int activate, int timetable, const std::string &requester, int wait, bool ctrl)
{
    diagram::Route *r = routeAt(route);
    if (!r)
        return 0;
    const std::string rrr = common::zeroPadded(route, 3);
    TraceText line = now() + LF + rrr + LF;
    TraceText objText;
    int result = 0;
    const int s = r->state;

    if (activate == 1) {
        line += text(timetable == 1 ? 305 : 306) + LF + text(303) + LF + rrr + LF;
        // A route without activation elements is not in the step queue and would never be
        // checked: it counts as undefined whatever its state says.
        const bool defined = routeDefined(route);
        if (s == RouteIdle && defined) {
            line += text(307);
            objText = word(ow::CanActivate) + ((timetable == 1 ? "(FP)  " : "(Man)  ") + requester);
            interlocking().requestRoute(*r, timetable == 1 ? RouteRequestedTimetable : RouteRequestedManual, requester);
            // The timetable sets the flag of its own requests before it asks; a request by
            // hand has it only when it asks to wait.
            if (wait == 1)
                interlocking().setReleaseWhenFree(*r, true);
            else if (timetable != 1)
                interlocking().setReleaseWhenFree(*r, false);
            m_tellRefusal[size_t(route)] = true;
            m_autoRunRequest[size_t(route)] = m_requestingForAutoRun;
            newRequest(route);
            result = 1;
        } else {
            TraceText why;
            if (!defined || s == RouteUndefined || s == RouteUndefinedReported)
                why = word(ow::RouteWithBlank) + word(ow::DoesNotExist);   // "Fahrstrasse gibt es nicht!"
            else if (s == RouteRefused)
                why = word(ow::NotActivatable);
            else if (s >= 1 && s <= 11)
                why = word(kRouteStateWords[s - 1]);
            const std::string reason = why.shown;
            line += text(322) + reason + "    " + word(trace_word::LocoColon) + (" " + requester);
            objText = word(ow::CannotActivate) + " " + why;
            logRefusal(route, requester, m_requestingForAutoRun, text(303) + " " + rrr + text(785) + text(322) + reason);
        }
    } else {
        const std::string tail = LF + text(303) + LF + rrr + LF;
        const bool manualState = s == 1 || s == 3 || s == 5;
        const bool locoState = s == 2 || s == 4 || s == 6;
        enum { Nothing, Deactivate, Break } outcome = Nothing;
        if (manualState && timetable != 1) {
            line += text(323);
            outcome = Deactivate;
        } else if (manualState) {
            line += text(324) + tail + text(325);
            objText = word(ow::TakeBackLoco) + " - " + word(ow::SetByHandLocoRefused);
        } else if (locoState && timetable == 1) {
            line += text(324);
            outcome = Deactivate;
        } else if (locoState && ctrl) {
            line += text(323) + tail + text(326);
            outcome = Break;
        } else if (locoState) {
            line += text(323) + tail + text(327);
            objText = word(ow::TakeBackManual) + " -  " + word(ow::SetForLocoCtrlOnly);
        } else {
            line += text(timetable == 1 ? 324 : 323) + " " + LF + text(303) + LF + rrr + LF + text(329);
        }
        // A release by hand that changes nothing says why in the operation log.
        if (outcome == Nothing && timetable != 1)
            m_ctx.host.writeOperationLog(text(303) + " " + rrr + ": "
                                         + text(locoState ? 327 : s == RouteIdle || s == RouteRefused ? 758 : 329));
        if (outcome == Deactivate) {
            line += tail + text(328);
            if (manualState) {
                interlocking().setRouteState(*r, RouteDeactivatingManual);
                objText = word(ow::ActivateManual);
            } else {
                interlocking().setRouteState(*r, RouteDeactivatingTimetable);
                objText = word(ow::ActivateTimetable);
            }
            interlocking().setReleaseWhenFree(*r, false);
        } else if (outcome == Break) {
            interlocking().setRouteState(*r, RouteReleaseNow);
            interlocking().setReleaseWhenFree(*r, false);
            objText = "Break - OK";
        }
        if (outcome != Nothing) {
            interlocking().startDeactivation(*r, r->state);
            interlocking().setRequestedFlag(*r, 1);
        }
    }

    if (!objText.empty() && m_ctx.host.objectLogOn() && selects("Fahrstrasse", route))
        m_ctx.host.logObjectEvent(word(ow::Route) + (" " + rrr + " ") + word(ow::Activate) + std::string(55, ' ') + objText);
    if (m_ctx.trace.visible(route)) {
        m_ctx.trace.addGap();
        m_ctx.trace.addLine(line);
    }
    return result;
}

void RouteRunner::ResetAllRoutes()
{
    for (int n = 1; n < diagram::RouteEntries; ++n) {
        diagram::Route &r = m_ctx.layout().routes[size_t(n)];
        if (r.state >= RouteDeactivatingManual)
            continue;
        if (!routeDefined(n)) {
            // Outside the step queue a release would never run.
            interlocking().setRouteState(r, RouteUndefined);
            continue;
        }
        interlocking().startDeactivation(r, RouteReleaseNow);
        interlocking().setRequestedFlag(r, 1);
        m_globalReset[size_t(n)] = true;
    }
}

int RouteRunner::RequestRouteForAutoRun(int route, const std::string &loco)
{
    diagram::Route *r = routeAt(route);
    if (!r)
        return 0;
    r->autoRunSpeedFlag = 1;
    m_requestingForAutoRun = true;
    const int accepted = RequestRouteActivation(route, 1, 1, loco, 1);
    m_requestingForAutoRun = false;
    return accepted;
}

void RouteRunner::executeRouteCommand(
    RouteCommand command, int route, int activate, int timetable, const std::string &requester, bool ctrl)
{
    switch (command) {
    case RouteCommand::ResetAll:
        ResetAllRoutes();
        break;
    case RouteCommand::Release:
        RequestRouteActivation(route, 0, 0, "", 0, ctrl);
        break;
    case RouteCommand::Set:
        RequestRouteActivation(route, 1, 0, "", 0, ctrl);
        break;
    case RouteCommand::Request:
        RequestRouteActivation(route, activate, timetable, requester, 0, ctrl);
        break;
    case RouteCommand::RequestForAutoRun:
        RequestRouteForAutoRun(route, requester);
        break;
    }
}

// ---------------------------------------------------------------- the request check

int RouteRunner::CheckRouteRequest(int route, const std::string &requesterIn)
{
    diagram::Route *r = routeAt(route);
    if (!r)
        return 0;
    auto &layout = m_ctx.layout();
    auto &host = m_ctx.host;
    const std::string rrr = common::zeroPadded(route, 3);
    const std::string requester = requesterIn.empty() ? "FS" + rrr : requesterIn;
    const bool visible = m_ctx.trace.visible(route);
    // Built only for the trace file, when it is open.
    const std::string checkStamp
        = m_ctx.host.deskTraceOn() ? rrr + " " + deskWord(ow::RequestByLoco) + "  " + requester : std::string();
    int ok = 1;

    if (visible)
        m_ctx.trace.addLine(now() + LF + rrr + LF + text(347) + LF + text(303) + LF + rrr + LF + text(348));

    // What this check reserved, so that a failure takes back exactly that.
    struct Undo {
        uint8_t kind;
        int number;
        int8_t state; // blocks: the state, route and release flag before
        int16_t route;
        std::string holder; // the holder before
        int8_t releaseWhenFree = 0;
        uint32_t reservation = 0;
        std::string standing; // the block's standing train before
    };
    std::vector<Undo> undo;

    std::string elementLine;
    std::string refusal; // why the check failed, as the operation log tells it
    const auto [first, end] = checkEntries(route);
    for (size_t i = first; i < end; ++i) {
        const diagram::RouteCheckEntry entry = layout.checkEntries[i];
        const int n = entry.element;
        const std::string nnn = common::zeroPadded(n, 3);
        TraceText objText;
        elementLine.clear();
        bool fail = false;
        if (entry.kind == diagram::KindBlock) {
            diagram::Block *b = entryAt(layout.blocks, n);
            if (!b)
                continue;
            const std::string prefix
                = now() + LF + rrr + LF + text(234) + LF + text(202) + "  " + LF + nnn + "  " + LF;
            const bool sel = selects("Fahrstrasse", route) || selects("Block", n);
            const TraceText blockText = word(ow::Block) + (" " + nnn + "  ");
            // Every block the check passes is held for the requester from here on, so that no
            // other request can take it before the activation reaches it.
            // The release-when-free comes with the activation, which knows the route's.
            auto reserve = [&](int8_t state, bool setRoute) {
                undo.push_back({ entry.kind, n, b->state, b->route, b->requestLoco, b->releaseWhenFree,
                                 b->reservation, b->standingLoco });
                interlocking().reserveBlock(*b, state, requester, setRoute ? route : b->route, false);
            };
            // A block the requester holds already (for an earlier route, or by hand) is
            // this route's from now on: the earlier route's release when free must not take
            // it away before this route's activation reaches it.
            auto takeOver = [&] { reserve(b->state, true); };
            // Another requester holds the block: the check fails here.
            auto refuseRequested = [&] {
                fail = true;
                refusal = text(202) + " " + nnn + " " + text(350) + b->requestLoco;
                elementLine = prefix + text(350) + b->requestLoco + text(351);
                if (sel)
                    objText = blockText + phrase(ow::AlreadyRequestedBy, { b->requestLoco }) + "  "
                        + word(ow::RequestNotOk);
            };
            switch (b->state) {
            case 0:
                reserve(4, true);
                elementLine = prefix + text(349);
                if (sel)
                    objText = blockText + word(ow::IsFree) + "   " + word(ow::RequestOk);
                break;
            case 2:
                if (gate().mayReserve(diagram::KindBlock, n, requester).allowed()) {
                    takeOver();
                    elementLine = prefix + text(350) + requester + text(352);
                    if (sel)
                        objText = blockText + word(ow::RequestedByOwnLoco) + "  " + word(ow::RequestOk);
                } else {
                    refuseRequested();
                }
                break;
            case 1:
                if (r->shuntingFlag && r->lastBlock != 0 && n == r->lastBlock) {
                    reserve(3, false);
                    elementLine = prefix + text(382);
                    if (sel)
                        objText = blockText + word(ow::OccupiedShunting) + "  " + word(ow::RequestOk);
                } else if (!b->detectedLoco.empty() && b->detectedLoco == requester) {
                    // The requester's own loco stands in the block: reserved like a free block
                    // (tentatively, and occupied), so that the block stays this route's when
                    // the loco leaves before the activation reaches it.
                    reserve(5, true);
                    interlocking().trainStanding(*b, requester);
                    elementLine = prefix + text(353) + requester + text(352);
                    if (sel)
                        objText = blockText + word(ow::OccupiedBy) + (" " + b->detectedLoco + "  ") + word(ow::RequestOk);
                } else {
                    fail = true;
                    refusal = text(202) + " " + nnn + " " + heldBy(353, 771, b->detectedLoco);
                    elementLine = prefix + heldBy(353, 771, b->detectedLoco) + text(351);
                    if (sel)
                        objText
                            = blockText + word(ow::OccupiedBy) + (" " + b->detectedLoco + "  ") + word(ow::RequestNotOk);
                }
                break;
            case 3:
                // Held by another requester, the block stays theirs even with this requester's
                // loco standing in it.
                if (b->requestLoco == requester
                    || (b->requestLoco.empty() && !b->detectedLoco.empty() && b->detectedLoco == requester)) {
                    takeOver();
                    // The train standing in it now is the requester's (its start block).
                    interlocking().trainStanding(*b, requester);
                    elementLine = prefix + text(354) + requester + text(352);
                    if (sel)
                        objText = blockText + word(ow::OccupiedRequestedBy) + ("  " + b->requestLoco + "  ")
                            + word(ow::RequestOk);
                } else {
                    fail = true;
                    refusal = text(202) + " " + nnn + " " + heldBy(354, 772, b->requestLoco);
                    elementLine = prefix + heldBy(350, 772, b->requestLoco) + text(351);
                    if (sel)
                        objText = blockText + word(ow::OccupiedRequestedBy) + ("  " + b->requestLoco + "  ")
                            + word(ow::RequestNotOk);
                }
                break;
            case 4:
            case 5:
                // Tentatively reserved by a route whose activation has not reached it yet: only
                // the same requester may pass over it.
                if (!gate().mayReserve(diagram::KindBlock, n, requester).allowed())
                    refuseRequested();
                break;
            default:
                fail = true; // a state no evaluation makes: never reserve over it
                break;
            }
        } else if (entry.kind == diagram::KindTurnout || entry.kind == diagram::KindSignal) {
            const bool turnout = entry.kind == diagram::KindTurnout;
            const std::string *holder = holderField(layout, entry.kind, n);
            if (!holder)
                continue;
            const std::string prefix
                = now() + LF + rrr + LF + text(234) + LF + text(turnout ? 203 : 205) + "  " + LF + nnn + "  " + LF;
            const bool sel = selects("Fahrstrasse", route) || selects(turnout ? "Weiche" : "Signal", n);
            const GateAnswer answer = gate().mayReserve(entry.kind, n, requester);
            if (answer.allowed() && holder->empty()) {
                undo.push_back({ entry.kind, n, 0, 0, *holder });
                interlocking().hold(entry.kind, n, requester);
                elementLine = prefix + text(349);
                if (sel)
                    objText = word(turnout ? ow::Turnout : ow::Signal) + (" " + nnn + "  ") + word(ow::IsFree) + "   "
                        + word(ow::RequestOk);
            } else if (answer.allowed()) {
                elementLine = prefix + text(350) + requester + text(352);
                // The file has the turnout's word in lower case here.
                if (sel)
                    objText = (turnout ? TraceText(word(ow::Turnout).shown, "weiche") : word(ow::Signal))
                        + (" " + nnn + "  ") + word(ow::AlreadyHeldBy) + (" " + *holder + "   ") + word(ow::RequestOk);
            } else {
                fail = true;
                refusal = text(turnout ? 203 : 205) + " " + nnn + " " + text(350) + *holder;
                elementLine = prefix + text(350) + *holder + text(351);
            }
        } else {
            continue;
        }

        if (!objText.empty() && host.objectLogOn())
            host.logObjectEvent(word(ow::Route) + (" " + rrr + " ") + word(ow::Request) + ", " + word(ow::Loco)
                + (" " + requester + ", ") + objText);
        if (fail) {
            ok = 0;
            break;
        }
        deskTrace(checkStamp + ", " + objText.shown);
        if (!elementLine.empty() && visible)
            m_ctx.trace.addLine(elementLine, "   " + deskWord(trace_word::LocoColon) + " " + requester);
    }

    // One signal leads into a block of the route: every other signal into one of its blocks
    // is held for it and goes to stop before the route's own signal clears. One held by
    // another requester fails the check.
    const std::vector<int> guards = ok == 1 ? guardSignals(route) : std::vector<int>();
    for (const int s : guards) {
        const std::string &holder = layout.signals[size_t(s)].requestLoco;
        // A hold at stop for another route's guard is shared: this route needs it at stop too.
        if (holder.empty() || holder == requester || gate().guardHoldOnly(s))
            continue;
        const std::string sss = common::zeroPadded(s, 3);
        ok = 0;
        refusal = text(205) + " " + sss + " " + text(350) + holder;
        elementLine = now() + LF + rrr + LF + text(234) + LF + text(205) + "  " + LF + sss + "  " + LF + text(350)
            + holder + text(351);
        break;
    }

    // The failing element's line, in red.
    if (ok == 0 && !elementLine.empty() && visible) {
        m_ctx.trace.addLine(elementLine);
        m_ctx.trace.colourTop(kTraceRed);
    }

    std::string summary = now() + LF + rrr + LF + text(234) + LF + text(303) + LF + rrr + LF;
    TraceText objText;
    if (ok == 1) {
        int state = r->state;
        if (r->state == RouteRequestedManual) {
            state = RouteActivatingManual;
            objText = "(Man)  ";
        } else if (r->state == RouteRequestedTimetable) {
            state = RouteActivatingTimetable;
            objText = "(FP )  ";
        }
        interlocking().startActivation(*r, state, requester);
        // A signal another holding route of this requester names stays as that route set it.
        for (const int s : guards)
            if (!gate().namingHolds(diagram::KindSignal, s, route, requester))
                holdGuardSignal(route, s, requester);
        holdOwnSignalsAtStop(route, requester);
        summary += text(355);
        m_toldAutoRunRefusal[size_t(route)].clear();
        objText += " " + word(ow::CheckOk);
        m_stepCounter = 1;
    } else {
        // Take back this check's own reservations, newest first; nothing that another route or
        // this requester held before is touched.
        for (auto it = undo.rbegin(); it != undo.rend(); ++it) {
            const std::string nnn = common::zeroPadded(it->number, 3);
            if (it->kind == diagram::KindBlock) {
                diagram::Block &b = layout.blocks[size_t(it->number)];
                // The check ran in one step, so the block is still as it left it.
                // Nothing happened: what was queued for its reservation stands.
                interlocking().putBlockBack(
                    b, {it->state, it->route, it->holder, it->reservation, it->standing, it->releaseWhenFree});
                if (b.state == 0 || b.state == 1)
                    deskTrace(checkStamp + ", " + deskWord(ow::Block) + " " + nnn + " " + deskWord(ow::RequestNotOk)
                        + " " + deskWord(kBlockStateWords[b.state]));
            } else if (it->kind == diagram::KindTurnout) {
                interlocking().holdTurnout(layout.turnouts[size_t(it->number)], it->holder);
            } else {
                interlocking().holdSignal(layout.signals[size_t(it->number)], it->holder);
            }
        }
        summary += text(356);
        objText = " " + word(ow::CheckNotOk);
        interlocking().setRouteState(*r, r->state == RouteRequestedManual ? RouteIdle : RouteRefused);
        reportRefusedCheck(route, requester, refusal);
    }

    if (visible)
        m_ctx.trace.addLine(summary);
    if (host.objectLogOn() && selects("Fahrstrasse", route) && !objText.empty())
        host.logObjectEvent(word(ow::Route) + (" " + rrr + " ") + word(ow::Request) + ", " + word(ow::Loco)
            + (" " + requester + "," + std::string(40, ' ')) + objText);
    deskTrace(checkStamp + ", " + objText.shown);
    return ok;
}

// ---------------------------------------------------------------- the release

void RouteRunner::releaseLine(int route, const std::string &head, const TraceText &tail)
{
    if (m_ctx.trace.visible(route))
        m_ctx.trace.addSplitLine(head + tail.shown, head, tail.shown);
}

void RouteRunner::ReleaseRoute(int route, const std::string &requester, int force)
{
    diagram::Route *r = routeAt(route);
    if (!r)
        return;
    auto &layout = m_ctx.layout();
    auto &host = m_ctx.host;
    const std::string rrr = common::zeroPadded(route, 3);
    const std::string head = now() + LF + rrr + LF + text(235) + LF;
    const std::string stamp
        = m_ctx.host.deskTraceOn() ? rrr + " " + deskWord(ow::ReleaseByLoco) + "  " + requester + ", " : std::string();
    // What the release gives back: what the owner holds through this route. A forced release
    // (a break, another route's element) gives back what the route reserved for its requester,
    // nothing when its check never passed; only the global reset frees whoever holds it.
    // A route released since the layout was loaded gives back what is held for it by name.
    const bool everyone = m_globalReset[size_t(route)];
    const bool atLoad = m_releasedAtLoad[size_t(route)];
    const std::string owner = force == 1 || atLoad ? r->requester : requester;
    const bool mayFree = atLoad ? !owner.empty() : force != 1 || everyone || (holdsItsObjects(route) && !owner.empty());
    // A route whose check passed may have cleared its signals: what it leaves at proceed, with
    // nothing holding the blocks behind them any more, goes to stop.
    const bool cleared = holdsItsObjects(route) || atLoad;
    const InterlockingGate g = gate();
    // Signals whose hold for another holder this release ended (the reset of every route frees
    // whoever holds them): a proceed another route gave them has lost its hold.
    std::vector<int> takenFromOthers;

    const auto [first, end] = checkEntries(route);
    for (size_t i = first; i < end; ++i) {
        const diagram::RouteCheckEntry entry = layout.checkEntries[i];
        const int n = entry.element;
        const std::string nnn = common::zeroPadded(n, 3);
        TraceText objText;
        TraceText tail;
        if (entry.kind == diagram::KindBlock) {
            diagram::Block *b = entryAt(layout.blocks, n);
            if (!b)
                continue;
            const bool sel = selects("Fahrstrasse", route) || selects("Block", n);
            const int other = b->requestLoco.empty() ? 0 : g.routeHolding(entry.kind, n, route, b->requestLoco);
            const bool mine = mayFree && g.releaseFrees(entry.kind, n, route, owner, everyone);
            // Another route of the same requester keeps the block: the reservation is that
            // route's now, with its release-when-free (what was queued for this one dies).
            if (other > 0 && b->route == route)
                interlocking().reserveBlock(*b, b->state, b->requestLoco, other,
                                      m_ctx.layout().routes[size_t(other)].releaseWhenFree != 0);
            // The requester's loco standing in a block nobody requested frees it too.
            const bool take = b->state == 3
                ? mine || (mayFree && b->requestLoco.empty() && !owner.empty() && b->detectedLoco == owner)
                : mine && b->state >= 2 && b->state <= 5;
            // Blocks in states 4 and 5 were reserved by a check for this requester but never
            // reached by an activation: the reservation goes with the route.
            const bool wasFree = b->state == 2 || b->state == 4;
            if (take) {
                const BlockRelease released = interlocking().releaseBlock(*b);
                m_ctx.drawer.drawBlock(n, released.occupied ? BlockBel : BlockFrei, 1);
                // A request by hand or by the timetable the route had taken over ends with it.
                if (released.byRequest)
                    host.writeOperationLog(requestEndedText([this](int t) { return text(t); }, n, released.holder,
                                                            everyone ? RequestEnd::Reset : RequestEnd::WithRoute, rrr));
                tail = text(202) + " " + LF + nnn + " " + LF
                    + text(330) + (released.occupied ? " -> " + word(trace_word::Occupied) : TraceText());
                if (sel)
                    objText = word(ow::Block) + " " + word(wasFree ? ow::PhysicallyFree : ow::PhysicallyOccupied)
                        + "   -> " + word(ow::Released);
            } else if (sel && b->state == 2) {
                objText = word(ow::Block) + " " + word(ow::PhysicallyFree) + "   -> "
                    + phrase(ow::RequestedByLoco, { ">" + b->requestLoco + "<" });
            } else if (sel && b->state == 3) {
                objText = word(ow::Block) + " " + word(ow::PhysicallyOccupied) + "   -> "
                    + phrase(ow::RequestedByLoco, { b->requestLoco });
            }
            host.sendNetTextMessage(n, b->state, b->requestLoco);
        } else if (entry.kind == diagram::KindTurnout || entry.kind == diagram::KindSignal) {
            const bool turnout = entry.kind == diagram::KindTurnout;
            const std::string *holder = holderField(layout, entry.kind, n);
            if (!holder)
                continue;
            const int label = turnout ? 203 : 205;
            const TraceText kind = word(turnout ? ow::ReleasedTurnout : ow::ReleasedSignal);
            const bool sel = selects("Fahrstrasse", route) || selects(turnout ? "Weiche" : "Signal", n);
            if (!holder->empty() && mayFree && g.releaseFrees(entry.kind, n, route, owner, everyone)) {
                if (!turnout && *holder != owner)
                    takenFromOthers.push_back(n);
                interlocking().endHold(entry.kind, n);
                tail = text(label) + " " + LF + nnn + " " + LF + text(330);
                if (sel)
                    objText = kind + (" " + nnn + "   -> ") + word(ow::Released);
            } else if (sel) {
                objText = kind + (" " + nnn + "   -> ") + word(ow::NotReleased) + ("    (" + *holder + ")");
            }
        } else {
            continue;
        }
        if (host.objectLogOn() && !objText.empty())
            host.logObjectEvent(word(ow::Route) + (" " + rrr + " ") + word(ow::Release) + ", " + word(ow::Loco)
                + (" " + requester + ", ") + objText);
        deskTrace(stamp + objText.shown);
        if (!tail.empty())
            releaseLine(route, head, tail);
    }

    // The signals held at stop into its blocks are free again, but one another route of the
    // holder names: those that lead into them now and those held for it when they did.
    std::vector<int> guards = guardSignals(route);
    for (const int s : r->guarded)
        if (s >= 1 && size_t(s) < layout.signals.size() && std::find(guards.begin(), guards.end(), s) == guards.end())
            guards.push_back(s);
    if (mayFree)
        for (const int s : guards)
            if (!layout.signals[size_t(s)].requestLoco.empty()
                && g.releaseFrees(diagram::KindSignal, s, route, owner, everyone)) {
                if (layout.signals[size_t(s)].requestLoco != owner)
                    takenFromOthers.push_back(s);
                interlocking().endHold(diagram::KindSignal, s);
            }

    // What this route named or held at stop may lead into a block another route still holds
    // without naming it: that route's signal to keep at stop again.
    std::vector<int> released = guards;
    const std::vector<int> own = g.signalsOfRoute(route);
    for (const int s : own)
        released.push_back(s);

    const std::string holder = r->requester;
    interlocking().endRoute(*r, routeDefined(route) ? RouteIdle : RouteUndefined);
    interlocking().setReleaseWhenFree(*r, false);
    takeBackCalledRoutes(route, holder);
    m_globalReset[size_t(route)] = false;
    m_releasedAtLoad[size_t(route)] = false;
    holdGuardSignalsAgain(released);
    // Each signal whose hold this release ended: its own go to stop where it cleared them, and
    // so does one taken from another holder; the automatic signals take them back.
    auto listed = [](const std::vector<int> &list, int s) { return std::find(list.begin(), list.end(), s) != list.end(); };
    for (const int s : released)
        m_ctx.outputs.signals.holdEnded(s, (cleared && listed(own, s)) || listed(takenFromOthers, s));
    for (const int s : takenFromOthers)
        if (!listed(released, s))
            m_ctx.outputs.signals.holdEnded(s, true);
    releaseLine(route, head, text(303) + LF + rrr + LF + text(331));
    if (host.objectLogOn() && selects("Fahrstrasse", route))
        host.logObjectEvent(word(ow::Route) + (" " + rrr + " ") + word(ow::Release) + ", " + word(ow::Loco)
            + (" " + requester + "," + std::string(50, ' ') + " ") + word(ow::RouteReleased));
    deskTrace(rrr + "   " + deskWord(ow::Released) + " " + deskWord(ow::ByLoco) + "  " + requester);
}

void RouteRunner::takeBackCalledRoutes(int route, const std::string &holder)
{
    // A route's calls set the called routes for its requester as parts of it: they go with it.
    // Found by the route's own elements, so that routes restored at start go as well.
    if (holder.empty())
        return;
    const auto [from, to] = activationEntries(route);
    for (size_t c = from; c < to; ++c) {
        const diagram::RouteElement &e = m_ctx.layout().activationElements[c];
        const int other = int16_t(e.element);
        if (e.kind != diagram::KindOtherRoute || e.state != "1" || other == route || !routeAt(other))
            continue;
        const diagram::Route &callee = m_ctx.layout().routes[size_t(other)];
        if (callee.requester != holder || callee.state < RouteRequestedManual || callee.state > RouteSetTimetable)
            continue;
        // Manual states are taken back by hand, a loco's by its requester.
        RequestRouteActivation(other, 0, callee.state % 2 == 0 ? 1 : 0, holder, 0);
    }
}

void RouteRunner::ProcessTimedBlockReleases()
{
    const int64_t nowMs = m_ctx.clock.nowMs();
    for (size_t i = 0; i < m_timed.size();) {
        if (m_timed[i].dueTick > nowMs) {
            ++i;
            continue;
        }
        const TimedBlockRelease due = m_timed[i];
        m_timed.erase(m_timed.begin() + std::ptrdiff_t(i));
        releaseFreedBlock(m_ctx.interlocking, due.block, due.reservation, m_ctx.drawer, m_ctx.outputs,
                          [this](int n) { return text(n); },
                          [this](const std::string &line) { m_ctx.host.writeOperationLog(line); });
    }
}

} // namespace buslink
