// The activation and deactivation of a route, one element per step, and the element actions.
#include "buslink/RouteRunner.h"

#include "buslink/Interlocking.h"
#include "diagram/SignalBits.h"
#include "diagram/SxBitElement.h"
#include "diagram/TurntableLogic.h"

#include "common/Cp1252.h"
#include "common/Val.h"
#include "common/ReadProblem.h"

namespace buslink
{

namespace
{

using route_text::LF;
namespace ow = object_word;
// How often a route's signal element that waits for a turnout's feedback looks again.
constexpr int64_t kFeedbackPollMs = 50;
// How long a route element waits for a release of its own requester before it is refused.
constexpr int64_t kReleaseWaitMs = 5000;
// How long a route waits for its turntable to report standing at the position it was sent to
// (a half turn of a slow deck), and how often it looks.
constexpr int64_t kTurntableWaitMs = 120000;
constexpr int64_t kTurntablePollMs = 100;

bool runsElement(int kind)
{
    switch (kind) {
    case diagram::KindTurnout:
    case diagram::KindSignal:
    case diagram::KindPushButton:
    case diagram::KindLed:
    case diagram::KindOtherRoute:
    case diagram::KindTextDisplay:
    case diagram::KindSxBit:
    case diagram::KindPause:
    case diagram::KindLoco:
    case diagram::KindTurntable:
    case diagram::KindSound:
    case diagram::KindLevelCrossing:
        return true;
    default:
        return false;
    }
}

bool occupiedState(int state) { return state == 1 || state == 3 || state == 5; }

// What a signal element asks the signal to show, or -1 for none. An aspect its type cannot
// show (a file written by hand or before the editor knew the type) gives the nearest one it
// can: HP1 for HP2, HP0 for SH1, as for a partner signal.
int signalShownFor(const diagram::Signal &s, const std::string &state)
{
    const int wanted = state == "0" ? 0 : state == "1" ? 1 : state == "2" ? 2 : state == "3" ? 3 : -1;
    return wanted < 0 ? -1 : diagram::signalShownWithin(s.type, wanted);
}

} // namespace

// ---------------------------------------------------------------- activation

void RouteRunner::RouteActivationStep(int route, const std::string &requester)
{
    diagram::Route *r = routeAt(route);
    if (!r || r->dueTick >= m_ctx.clock.nowMs())
        return;
    auto &list = m_ctx.layout().activationElements;
    if (const int32_t c = r->activationCursor; c >= 1 && size_t(c) <= list.size() && list[size_t(c) - 1].route == route
        && waitsForTurnoutFeedback(route, list[size_t(c) - 1]))
        return;
    if (waitsForTurntable(route))
        return;
    const std::string rrr = common::zeroPadded(route, 3);
    // The step counter shows in two characters (it runs on past 99 and wraps).
    const std::string prefix
        = now() + LF + rrr + "/" + common::zeroPadded(int(m_stepCounter), 2).substr(0, 2) + LF + text(357) + LF;
    m_stepCounter = int8_t(m_stepCounter + 1);

    const int32_t cursor = r->activationCursor;
    if (cursor < 1 || size_t(cursor) > list.size() || list[size_t(cursor) - 1].route != route) {
        finishActivation(route, requester);
        return;
    }
    const diagram::RouteElement element = list[size_t(cursor) - 1];
    const int number = int16_t(element.element);
    RouteStepTexts texts;
    bool refused = false;
    std::string why;
    m_elementRefused = false;
    m_elementWaits = false;
    if (element.kind == diagram::KindBlock) {
        refused = !activationBlock(route, number, texts, requester);
        why = text(202) + " " + common::zeroPadded(number, 3) + text(360);   // "Block nnn nicht frei"
    } else if (runsElement(element.kind)) {
        RunRouteElement(RouteSet::Activation, route, element.kind, number, element.state, requester, texts);
        // A turnout or signal the gate or the bus refused: the route is not set without it.
        refused = m_elementRefused;
        why = m_refusal;
        // What it needs is being freed by a release of the same requester: the element runs
        // again shortly, and is refused only if the release has not come by then.
        FeedbackWait &wait = m_releaseWait[size_t(route)];
        if (m_elementWaits) {
            const int64_t nowMs = m_ctx.clock.nowMs();
            if (wait.cursor != cursor || wait.since <= 0)
                wait = {cursor, nowMs};
            if (nowMs - wait.since < kReleaseWaitMs) {
                interlocking().setDue(*r, nowMs + kFeedbackPollMs);
                return;
            }
            refused = true;
            why = refusalText(m_waitedFor, [this](int t) { return text(t); });
            m_ctx.host.writeOperationLog(why);
        }
        wait = {};
    }

    auto &host = m_ctx.host;
    if (host.deskTraceOn())
        host.appendDeskTrace(deskStamp() + deskRun(rrr, true, requester) + ", " + texts.detail);
    if (host.objectLogOn() && !texts.objectLog.empty())
        host.logObjectEvent(word(ow::Route) + (" " + rrr + " ") + word(ow::RunActivation) + ", " + word(ow::Loco)
            + (" " + requester + ", ") + texts.objectLog);
    if (!texts.line.empty() && m_ctx.trace.visible(route)) {
        // The block whose number equals the element's number names who requested it.
        std::string requested;
        if (number >= 1 && number <= diagram::BlockCount)
            requested = m_ctx.layout().blocks[size_t(number)].requestLoco;
        m_ctx.trace.addSplitLine(
            prefix + texts.line.shown, prefix, texts.line.shown + ",  " + deskWord(trace_word::Loco) + " " + requester
                + ",   " + deskWord(ow::Requested) + ": " + requested);
        if (refused)
            m_ctx.trace.colourTop(kTraceRed);
    }
    if (refused) {
        abandonActivation(route, why);
        return;
    }

    // An other-route element may have released this very route; the cursor still moves on.
    diagram::Route &after = m_ctx.layout().routes[size_t(route)];
    interlocking().setActivationCursor(after, cursor + 1);
    if (size_t(cursor) >= list.size())
        finishActivation(route, requester);
}

bool RouteRunner::waitsForTurnoutFeedback(int route, const diagram::RouteElement &element)
{
    // A signal the route clears leads where its turnout lies: while that turnout's feedback
    // does not yet show the position it was commanded to, the element waits (at most the
    // turnout's moving time); then the gate judges the signal by what the feedback shows.
    diagram::Route &r = m_ctx.layout().routes[size_t(route)];
    FeedbackWait &wait = m_feedbackWait[size_t(route)];
    const int number = int16_t(element.element);
    const diagram::Signal *s = element.kind == diagram::KindSignal && number >= 1
            && size_t(number) < m_ctx.layout().signals.size() ? &m_ctx.layout().signals[size_t(number)] : nullptr;
    const int turnout = s && s->type >= 1 && s->type <= 5 && element.state != "0" ? s->turnout : 0;
    if (turnout < 1 || !m_ctx.outputs.turnouts.awaitsFeedback(turnout)) {
        wait = {};
        return false;
    }
    const int64_t now = m_ctx.clock.nowMs();
    if (wait.cursor != r.activationCursor || wait.since <= 0)
        wait = {r.activationCursor, now};
    if (now - wait.since >= m_ctx.outputs.turnouts.movingTimeMs(turnout)) {
        wait = {};
        return false;
    }
    interlocking().setDue(r, now + kFeedbackPollMs);
    return true;
}

bool RouteRunner::waitsForTurntable(int route)
{
    // Nothing after a turntable element (a loco told to drive, the route set for an automatic
    // run) starts before the deck stands where the route sent it.
    TurntableWait &wait = m_turntableWait[size_t(route)];
    if (wait.turntable == 0)
        return false;
    diagram::Turntable &t = m_ctx.layout().turntables[size_t(wait.turntable)];
    const diagram::TurntableByte shown = diagram::decodeTurntableByte(m_ctx.bus.imageValue(t.busLine, t.address));
    if (!wait.sent && shown.report != diagram::TurntableReport::Turning && shown.report != diagram::TurntableReport::Busy) {
        // The deck has come to rest: now it takes the route's command.
        t.targetPosition = int16_t(wait.position);
        m_ctx.host.handleTurntableInput(diagram::turntableButton(wait.turntable, 1));
        wait.sent = true;
    } else if (wait.sent && shown.report == diagram::TurntableReport::Standing && shown.position == wait.position) {
        wait = {};
        return false;
    }
    diagram::Route &r = m_ctx.layout().routes[size_t(route)];
    const int64_t nowMs = m_ctx.clock.nowMs();
    if (nowMs - wait.since < kTurntableWaitMs) {
        interlocking().setDue(r, nowMs + kTurntablePollMs);
        return true;
    }
    // "Drehscheibe %1 steht nicht auf Position %2": the route is not set without it.
    const std::string why = common::fillPlaceholders(text(1291), {std::to_string(wait.turntable),
                                                                  std::to_string(wait.position)});
    wait = {};
    if (m_ctx.trace.visible(route)) {
        const std::string rrr = common::zeroPadded(route, 3);
        m_ctx.trace.addLine(now() + LF + rrr + LF + text(357) + LF + why);
        m_ctx.trace.colourTop(kTraceRed);
    }
    abandonActivation(route, why);
    return true;
}

void RouteRunner::finishActivation(int route, const std::string &requester)
{
    diagram::Route &r = m_ctx.layout().routes[size_t(route)];
    if (r.state != RouteActivatingManual && r.state != RouteActivatingTimetable) {
        completeActivation(route, requester);
        return;
    }
    // A called route, requested for this route's requester as this route was (by hand or for a
    // loco), is on its way while requested or activating, and set when set; any other state,
    // another requester, or a request that was not accepted means it was not set for this route.
    const bool byLoco = r.state == RouteActivatingTimetable;
    const int requested = byLoco ? RouteRequestedTimetable : RouteRequestedManual;
    const int activating = byLoco ? RouteActivatingTimetable : RouteActivatingManual;
    const int set = byLoco ? RouteSetTimetable : RouteSetManual;
    std::vector<CalledRoute> &called = m_called[size_t(route)];
    int notSet = 0;
    for (const CalledRoute &c : called) {
        const int state = routeState(c.route);
        if (!c.accepted || m_ctx.layout().routes[size_t(c.route)].requester != requester
            || (state != requested && state != activating && state != set)) {
            notSet = c.route;
            break;
        }
    }
    if (notSet == 0) {
        for (const CalledRoute &c : called)
            if (routeState(c.route) != set)
                return; // the step comes back until every called route is set
        called.clear();
        completeActivation(route, requester);
        return;
    }
    // Taken back whole: the called routes this route's requests set or are setting go too; one
    // whose check failed (14) is idle again, as nobody else waits on it.
    for (const CalledRoute &c : called) {
        if (!c.accepted)
            continue;
        diagram::Route &callee = m_ctx.layout().routes[size_t(c.route)];
        if (callee.state == RouteRefused && callee.requester == requester) {
            interlocking().endRoute(callee, RouteIdle);
        }
        else if (c.route != notSet && callee.requester == requester)
            RequestRouteActivation(c.route, 0, byLoco ? 1 : 0, requester, 0);
    }
    called.clear();
    abandonActivation(route, text(574) + common::zeroPadded(notSet, 3));
}

bool RouteRunner::activationBlock(int route, int number, RouteStepTexts &texts, const std::string &requester)
{
    const std::string nnn = common::zeroPadded(number, 3);
    texts.line = text(202) + "  " + LF + nnn + "  " + LF + text(333);
    texts.detail = texts.line.shown;
    if (number < 1 || number > diagram::BlockCount)
        return true;
    diagram::Block &b = m_ctx.layout().blocks[size_t(number)];
    const diagram::Route &r = m_ctx.layout().routes[size_t(route)];
    // The check reserved the block for the requester. Should it have been released since and
    // requested by another, or entered by another loco, it is not taken: two routes never
    // hold one block.
    const std::string holder = gate().holderOf(diagram::KindBlock, number);
    const bool mayTake = holder.empty()
        ? !occupiedState(b.state) || gate().ownTrain(number, requester)
        : gate().mayReserve(diagram::KindBlock, number, requester).allowed();
    if (!mayTake) {
        const std::string who = holder.empty() ? b.detectedLoco : holder;
        texts.line = text(202) + "  " + LF + nnn + "  " + LF + text(holder.empty() ? 353 : 350) + who + text(351);
        texts.detail = texts.line.shown;
        return false;
    }
    // A block freed since the check is requested again for this route (a name left from an
    // earlier request is replaced), so that the route's release can free it. The block's
    // release-when-free is this route's, never one left from an earlier reservation.
    const bool occupied = occupiedState(b.state);
    // The same reservation goes on when the check's tentative one becomes firm, so a train
    // seen in the block since the check counts.
    const int64_t seen = b.seenOccupiedIn;
    const uint32_t before = b.reservation;
    interlocking().reserveBlock(b, occupied ? 3 : 2, requester, route, r.releaseWhenFree != 0);
    if (seen == int64_t(before) || occupied)
        interlocking().trainSeenIn(b);
    if (occupied) {
        texts.detail += ", " + deskWord(ow::Occupied) + ", ";
        m_ctx.drawer.drawBlock(number, BlockBel, 1);
    } else {
        texts.detail += ", " + deskWord(ow::Requested) + ", ";
        m_ctx.drawer.drawBlock(number, BlockAngef, 1);
    }
    if (r.autoRunSpeedFlag)
        b.autoRunSpeedFlag = 1;
    if (selects("Fahrstrasse", route) || selects("Block", number))
        texts.objectLog = word(ow::Block) + (" " + nnn + " ") + word(ow::WasRequested) + " ";
    texts.detail += deskWord(kBlockStateWords[b.state]);
    if (!texts.objectLog.empty())
        texts.objectLog += word(kBlockStateWords[b.state]);
    m_ctx.host.sendNetTextMessage(number, b.state, b.requestLoco);
    return true;
}

void RouteRunner::abandonActivation(int route, const std::string &why)
{
    // Taken back like a deactivation request: the deactivation set puts what was switched
    // back, and the release then gives back what the requester holds.
    diagram::Route &r = m_ctx.layout().routes[size_t(route)];
    interlocking().startDeactivation(r, r.state == RouteActivatingTimetable ? RouteDeactivatingTimetable : RouteDeactivatingManual);
    interlocking().setReleaseWhenFree(r, false);
    // "Fahrstrasse nnn, Lok name: why  -> Fahrstrasse wird aufgelöst"
    m_ctx.host.writeOperationLog(text(604) + common::zeroPadded(route, 3) + ", " + text(233) + " " + r.requester + ": "
        + why + text(605));
}

void RouteRunner::completeActivation(int route, const std::string &requester)
{
    diagram::Route &r = m_ctx.layout().routes[size_t(route)];
    if (r.state == RouteActivatingManual) {
        interlocking().setRouteState(r, RouteSetManual);
    } else if (r.state == RouteActivatingTimetable) {
        interlocking().setRouteState(r, RouteSetTimetable);
        r.autoRunSpeedFlag = 0;
    }
    const std::string rrr = common::zeroPadded(route, 3);
    if (m_ctx.trace.visible(route))
        m_ctx.trace.addLine(now() + LF + rrr + LF + text(358) + LF + text(303) + LF + rrr + LF + text(346));
    auto &host = m_ctx.host;
    if (host.objectLogOn() && selects("Fahrstrasse", route))
        host.logObjectEvent(word(ow::Route) + (" " + rrr + " ") + word(ow::RunActivation) + ", " + word(ow::Loco)
            + (" " + requester + "," + std::string(30, ' ')) + word(ow::RouteIsSet));
    if (host.deskTraceOn())
        host.appendDeskTrace(deskStamp() + deskRun(rrr, true, requester) + ", " + deskWord(ow::RouteIsSet));
}

// ---------------------------------------------------------------- deactivation

void RouteRunner::RouteDeactivationStep(int route, const std::string &requester)
{
    diagram::Route *r = routeAt(route);
    if (!r || r->dueTick >= m_ctx.clock.nowMs())
        return;
    auto &list = m_ctx.layout().deactivationElements;
    const std::string rrr = common::zeroPadded(route, 3);
    const std::string prefix = now() + LF + rrr + LF + text(332) + LF;

    const int32_t cursor = r->deactivationCursor;
    if (cursor < 1 || size_t(cursor) > list.size() || list[size_t(cursor) - 1].route != route) {
        completeDeactivation(route, requester);
        return;
    }
    const diagram::RouteElement element = list[size_t(cursor) - 1];
    const int number = int16_t(element.element);
    RouteStepTexts texts;
    if (element.kind == diagram::KindBlock)
        deactivationBlock(route, number, texts, requester);
    else if (runsElement(element.kind))
        RunRouteElement(RouteSet::Deactivation, route, element.kind, number, element.state, requester, texts);

    auto &host = m_ctx.host;
    if (host.deskTraceOn())
        host.appendDeskTrace(deskStamp() + deskRun(rrr, false, requester) + ", " + texts.objectLog.shown);
    if (host.objectLogOn() && !texts.objectLog.empty())
        host.logObjectEvent(word(ow::Route) + (" " + rrr + " ") + word(ow::RunDeactivation) + ", " + word(ow::Loco)
            + (" " + requester + ", ") + texts.objectLog);
    if (!texts.line.empty() && m_ctx.trace.visible(route))
        m_ctx.trace.addSplitLine(prefix + texts.line.shown, prefix, texts.line.shown);

    diagram::Route &after = m_ctx.layout().routes[size_t(route)];
    if (size_t(cursor) < list.size())
        interlocking().setDeactivationCursor(after, cursor + 1);
    else
        completeDeactivation(route, requester);
}

void RouteRunner::deactivationBlock(int route, int number, RouteStepTexts &texts, const std::string &requester)
{
    const std::string nnn = common::zeroPadded(number, 3);
    texts.line = text(202) + LF + nnn + LF + text(333);
    if (number < 1 || number > diagram::BlockCount)
        return;
    diagram::Block &b = m_ctx.layout().blocks[size_t(number)];
    // A block another requester holds (or a route's check reserved) is left as it is.
    if (const GateAnswer answer = gate().mayBlockChangeHands(number, requester, true);
        !answer.allowed() && answer.route != route) {
        allowed(answer);
        texts.line += std::string(" ") + LF + text(350) + answer.holder;
        return;
    }
    interlocking().markBlockRequested(b, requester);
    m_ctx.drawer.drawBlock(number, occupiedState(b.state) ? BlockBel : BlockAngef, 1);
    texts.objectLog = word(ow::Block) + (" " + nnn + " -> ") + word(ow::Request) + "    " + word(ow::LocoColon)
        + (" " + requester);
}

void RouteRunner::completeDeactivation(int route, const std::string &requester)
{
    diagram::Route &r = m_ctx.layout().routes[size_t(route)];
    if (r.state == RouteDeactivatingManual)
        interlocking().setRouteState(r, RouteReleaseManual);
    else if (r.state == RouteDeactivatingTimetable)
        interlocking().setRouteState(r, RouteReleaseTimetable);
    const std::string rrr = common::zeroPadded(route, 3);
    if (m_ctx.trace.visible(route)) {
        const std::string line = now() + LF + rrr + LF + text(345) + LF + text(303) + LF + rrr + LF + text(346);
        m_ctx.trace.addSplitLine(line, line, {}, -1);
    }
    auto &host = m_ctx.host;
    if (host.objectLogOn() && selects("Fahrstrasse", route))
        host.logObjectEvent(word(ow::Route) + (" " + rrr + " ") + word(ow::RunAtDeactivation) + ", " + word(ow::Loco)
            + (" " + requester + "," + std::string(25, ' ') + " ") + word(ow::RouteTakenBack));
    if (host.deskTraceOn())
        host.appendDeskTrace(deskStamp() + deskRun(rrr, false, requester) + ", " + deskWord(ow::RouteTakenBack));
}

// ---------------------------------------------------------------- element actions

void RouteRunner::waitRouteTime(diagram::Route &route, RouteSet set, TraceText &line)
{
    interlocking().setDue(route, m_ctx.clock.nowMs() + route.time);
    line += " : " + text(336) + (set == RouteSet::Activation ? " " : "") + secondsText(route.time, 2) + text(337);
}

bool RouteRunner::refuseElement(const GateAnswer &answer, bool activation, TraceText &line, TraceText &objectLog)
{
    if (answer.allowed())
        return false;
    // Only an activation waits; the deactivation goes on without the element, as for a refusal.
    if (answer.waits() && activation) {
        m_elementWaits = true;
        m_waitedFor = answer;
        return true;
    }
    m_refusal = refusalText(answer, [this](int n) { return text(n); });
    m_ctx.host.writeOperationLog(m_refusal);
    line += " : " + m_refusal;
    if (!objectLog.empty())
        objectLog += "  " + m_refusal;
    m_elementRefused = true;
    return true;
}

void RouteRunner::RunRouteElement(RouteSet set, int route, int kind, int number, const std::string &state,
    const std::string &requester, RouteStepTexts &texts)
{
    diagram::Route *r = routeAt(route);
    if (!r)
        return;
    auto &layout = m_ctx.layout();
    auto &host = m_ctx.host;
    const bool activation = set == RouteSet::Activation;
    const std::string sep = activation ? std::string("  ") + LF : std::string(1, LF);
    const std::string n = common::zeroPadded(number, 3);
    const bool routeSelected = selects("Fahrstrasse", route);
    auto selected = [&](const char *kindWord) { return routeSelected || selects(kindWord, number); };
    TraceText &line = texts.line;
    TraceText &obj = texts.objectLog;

    switch (kind) {
    case diagram::KindTurnout: {
        line = text(203) + sep + n + sep;
        if (number >= 1 && number <= diagram::TurnoutCount) {
            const diagram::Turnout &t = layout.turnouts[size_t(number)];
            // In place only when it shows the position and was commanded to it, and its command
            // bit as the bus will hold it says so: a turnout whose bit says otherwise (a write
            // waiting to be evaluated at its sending) would move there.
            auto inPlace = [&](int position) {
                return t.shownPosition == position && t.commandedPosition == position
                    && m_ctx.outputs.turnouts.positionInByte(number, m_ctx.bus.valueToBe(t.busLine, t.address)) == position;
            };
            int target = -1;
            if (state == "0") {
                if (inPlace(0)) {
                    line += text(334);
                    if (selected("Weiche"))
                        obj = word(ow::Turnout) + (" " + n + "   ") + word(ow::AlreadyIs) + " " + word(ow::Straight);
                } else {
                    line += "-> " + text(217);
                    target = 0;
                    if (selected("Weiche"))
                        obj = word(ow::Turnout) + (" " + n + "   ") + word(ow::Switch) + "  -> " + word(ow::Straight);
                }
            } else if (state == "1") {
                if (inPlace(1)) {
                    line += text(335);
                    if (selected("Weiche"))
                        obj = word(ow::Turnout) + (" " + n + "   ") + word(ow::AlreadyIs) + " " + word(ow::Diverging);
                } else {
                    line += "-> " + text(216);
                    target = 1;
                    if (selected("Weiche"))
                        obj = word(ow::Turnout) + (" " + n + "   ") + word(ow::Switch) + "  -> " + word(ow::Diverging);
                }
            }
            if (target >= 0) {
                // The gate first: a turnout under another's route or train is not thrown, nor
                // is one whose write the bus refused; the activation is then taken back.
                const GateAnswer answer =
                    m_ctx.outputs.turnouts.throwTurnout(number, target, kOriginRoute, routeRequest(route, requester));
                if (refuseElement(answer, activation, line, obj))
                    break;
                waitRouteTime(*r, set, line);
            }
        }
        if (activation)
            texts.detail = line.shown;
        break;
    }
    case diagram::KindSignal: {
        line = text(205) + sep + n + sep;
        if (number >= 1 && number <= diagram::SignalCount) {
            const diagram::Signal &s = layout.signals[size_t(number)];
            const int wanted = signalShownFor(s, state);
            const int value = wanted < 0 ? -1 : diagram::signalAspectFor(s.type, s.inverted != 0, wanted);
            if (value >= 0) {
                static constexpr int kAlready[4] = { 341, 342, 343, 383 };
                static constexpr int kSwitch[4] = { 338, 339, 340, 369 };
                static constexpr const char *kNames[4] = { "HP0", "HP1", "HP2", "SH1" };
                // In place where the station shows it or the route's own write of it waits: a
                // value another write carries goes out at stop while this route's elements wait,
                // so the route writes its signal itself, behind its earlier elements.
                const int bits = diagram::signalBitMask(s);
                if (s.aspect == value
                    && (!m_ctx.bus.writeWaiting(s.busLine, s.address)
                        || m_ctx.bus.routeWriteWaiting(route, s.busLine, s.address, bits))) {
                    line += text(kAlready[wanted]);
                    if (selected("Signal"))
                        obj = word(ow::Signal) + (" " + n + "   ") + word(ow::AlreadyIs) + (" " + std::string(kNames[wanted]));
                } else {
                    line += "-> " + text(kSwitch[wanted]);
                    if (selected("Signal"))
                        obj = word(ow::Signal) + (" " + n + "   ") + word(ow::Switch) + ("  -> " + std::string(kNames[wanted]));
                    // A signal leaves stop only over blocks free and reserved for this route:
                    // the interlocking asks, and its answer refuses the element.
                    const GateAnswer answer = m_ctx.outputs.signals.SetSignalAspectForRoute(number, value, route, requester);
                    if (refuseElement(answer, activation, line, obj))
                        break;
                    waitRouteTime(*r, set, line);
                }
            }
        }
        if (activation)
            texts.detail = line.shown;
        break;
    }
    case diagram::KindPushButton: {
        line = text(206) + sep + n + sep;
        const bool valid = number >= 1 && number < diagram::ButtonEntries;
        if (state == "0") {
            if (valid)
                m_ctx.outputs.buttons.SwitchButtonOutput(number, ButtonOff, kOriginRoute, 1);
            line += text(221);
            if (selected("Taster"))
                obj = word(ow::Button) + (" " + n + "   -> ") + word(ow::Off);
        } else if (state == "1") {
            if (valid)
                m_ctx.outputs.buttons.SwitchButtonOutput(number, ButtonOn, kOriginRoute, 1);
            line += text(220);
            if (selected("Taster"))
                obj = word(ow::Button) + (" " + n + "   -> ") + word(ow::On);
        }
        break;
    }
    case diagram::KindLed: {
        line = text(208) + sep + n + sep;
        const bool valid = number >= 0 && number < diagram::LedEntries;
        if (state == "0" || state == "1") {
            const bool on = state == "1";
            if (valid)
                layout.leds[size_t(number)].state = on ? 1 : 0;
            line += text(on ? 220 : 221);
            if (selected("LED"))
                obj = word(ow::Led) + (" " + n + "   -> ") + word(on ? ow::On : ow::Off);
        }
        if (valid)
            m_ctx.drawer.updateLedImage(number);
        break;
    }
    case diagram::KindLevelCrossing: {
        line = text(225) + sep + n + sep;
        const bool valid = number >= 1 && number < diagram::LevelCrossingEntries;
        if (state == "0" || state == "1") {
            const bool close = state == "0";
            if (valid)
                m_ctx.outputs.buttons.SwitchButtonOutput(
                    diagram::barrierButton(number), close ? ButtonOn : ButtonOff, kOriginRoute, 1);
            line += word(close ? trace_word::BarriersClosed : trace_word::BarriersOpen);
            if (selected("Schranke"))
                obj = word(ow::Crossing) + (" " + n + "   -> ") + word(close ? ow::BarriersClosed : ow::BarriersOpen);
        }
        break;
    }
    case diagram::KindTextDisplay: {
        line = text(255) + sep + n + sep + state;
        for (const diagram::DisplayPart &p : diagram::displayPlaces(layout, number))
            host.drawFittedText(p.x, p.y, state, p.textColour, p.boxColour);
        if (routeSelected)
            obj = word(ow::TextDisplay) + (" " + n + " -> " + state);
        break;
    }
    case diagram::KindSxBit: {
        const diagram::routefile::SxBitReading sx = diagram::routefile::readSxBitText(state);
        if (!sx.usable()) {
            // A text that names no bit (logged when the route file was read) sets nothing.
            line = text(229) + sep + n + sep + state;
            break;
        }
        const int bit = sx.target.bit;
        const int busLine = sx.target.busLine;
        const int value = sx.target.value;
        line = text(229) + sep + n + sep + text(344) + std::to_string(busLine) + ",  " + text(211) + ": "
            + std::to_string(number) + ",  " + text(244) + ": " + std::to_string(bit) + " -> " + std::to_string(value);
        if (routeSelected)
            // The file has the word in lower case in the activation's lines.
            obj = (activation ? TraceText(word(ow::SxAddress).shown, "sx-Adresse") : word(ow::SxAddress))
                + (" " + std::to_string(busLine) + ":" + n + ":" + std::to_string(bit));
        if (busLine > 8 || number < 0 || number > 127 || bit < 1 || bit > 8)
            break;
        const int old = m_ctx.bus.imageValue(busLine, number);
        const int mask = 1 << (bit - 1);
        const int updated = value != 0 ? (old | mask) : (old & ~mask);
        if (!obj.empty())
            obj += "  " + word(value != 0 ? ow::SetBits : ow::ClearBits) + (value != 0 ? "    " : "   ") + binary8(updated);
        BusWrite write;
        write.line = busLine;
        write.address = number;
        write.value = updated;
        write.originTag = kOriginRoute;
        write.timetableSequence = route;
        write.evaluateWhenSent = true;
        // The bit is the route's element also where a waiting write set it already: the write
        // keeps its place before the route's later elements whatever merges into it.
        write.ownBits = mask;
        // A bit of a turnout or signal is the gate's to allow, as the element of that kind.
        if (refuseElement(m_ctx.outputs.writeGatedByte(write, routeRequest(route, requester)), activation, line, obj))
            break;
        break;
    }
    case diagram::KindPause: {
        const int ms = number; // the low 16 bits, signed
        if (activation)
            line = text(131) + LF + " " + LF + text(336) + secondsText(ms, 1) + text(337);
        else
            line = text(131) + LF + LF + " " + text(336) + secondsText(ms, 2) + text(337);
        interlocking().setDue(*r, m_ctx.clock.nowMs() + ms);
        if (routeSelected)
            obj = word(ow::Pause) + (" " + secondsText(ms, 1) + text(337));
        break;
    }
    case diagram::KindLoco: {
        const std::string &name = state;
        line = word(trace_word::Loco) + (std::string(1, LF) + name + LF);
        RouteLoco loco;
        const bool locoSelected = routeSelected || host.objectLogSelectsLoco(name);
        if (!host.findRouteLoco(name, loco)) {
            host.writeOperationLog(common::fillPlaceholders(text(1161), {name, std::to_string(route)}));
            line += word(trace_word::NotFound);
            if (locoSelected)
                obj = word(ow::Loco) + ("  " + name + " ") + word(ow::LocoNotFound);
            loco.address = 0;
        }
        if (loco.address >= 1) {
            const int delay = loco.timetableDelay > 0 ? loco.timetableDelay : loco.storedDelay + host.locoDelaySetting();
            host.driveRouteLoco(loco, number, delay);
            const std::string step = common::zeroPadded(number, 2);
            line += word(trace_word::RunAtStep) + (" " + step);
            if (locoSelected)
                obj = word(ow::Loco) + ("  " + name + "  ") + word(ow::RunAtStep) + (" " + step);
        }
        break;
    }
    case diagram::KindTurntable: {
        line = word(trace_word::Turntable) + (sep + n + sep) + word(trace_word::TurnToPosition) + (" " + state);
        if (diagram::turntableUsable(layout, number)) {
            diagram::Turntable &t = layout.turntables[size_t(number)];
            const int position = int(int16_t(common::Val(state)));
            // A deck still turning (its last command, or the query at start, not yet answered)
            // takes no command: the activation waits for it to stand and then sends it.
            const bool busy = (m_ctx.bus.imageValue(t.busLine, t.address) & 0x80) != 0;
            if (!(activation && busy)) {
                t.targetPosition = int16_t(position);
                host.handleTurntableInput(diagram::turntableButton(number, 1));
            }
            // The train waits for the deck: the activation goes on once it stands there.
            if (activation && route >= 1 && route < diagram::RouteEntries)
                m_turntableWait[size_t(route)] = {number, position, m_ctx.clock.nowMs(), !busy};
        }
        if (selected("Drehscheibe"))
            obj = word(ow::Turntable) + (" " + n + "   -> ") + word(ow::Position) + (" " + state);
        break;
    }
    case diagram::KindSound: {
        std::string file = state;
        const std::string upper = common::upperCase(file);
        const size_t at = upper.rfind(".WAV");
        if (at == std::string::npos || at + 4 < upper.size())
            file += ".wav";
        line = word(trace_word::Sound) + (sep + LF + file + " ");
        switch (host.playRouteSound(file)) {
        case RouteSound::Played:
            line += word(trace_word::Play);
            if (routeSelected)
                obj = word(ow::Sound) + ("\\" + file + "    ") + word(ow::Play);
            break;
        case RouteSound::NotLoaded:
            break;
        case RouteSound::Missing:
            host.writeOperationLog(text(492) + file + text(493));
            line += word(trace_word::NotFound);
            if (routeSelected)
                obj = word(ow::Sound) + ("\\" + file + "    ") + word(ow::NotFound);
            break;
        }
        break;
    }
    case diagram::KindOtherRoute: {
        const int other = number;
        if (!activation && other == route) {
            line = word(trace_word::OwnRouteNotPossible);
            if (routeSelected)
                obj = word(ow::Route) + (" " + n + "   -> ") + word(ow::NotPossible);
        } else if (state == "0") {
            line = word(trace_word::Release);
            if (routeSelected)
                obj = word(ow::Route) + (" " + n + "   -> ") + word(ow::Release);
            // A release is by the holder: a route held for another requester (a loco's own
            // route, another route's call) is not this route's to end.
            if (const std::string holder = heldForOther(other, requester); !holder.empty()) {
                auto filled = [](std::string t, const std::vector<std::string> &values) {
                    for (size_t i = 0; i < values.size(); ++i)
                        if (const size_t at = t.find("%" + std::to_string(i + 1)); at != std::string::npos)
                            t.replace(at, 2, values[i]);
                    return t;
                };
                line += " -> " + filled(text(1100), {holder});
                m_ctx.host.writeOperationLog(
                    filled(text(1101), {common::zeroPadded(other, 3), common::zeroPadded(route, 3), holder}));
            } else {
                ReleaseRoute(other, "", 1);
            }
        } else if (state == "1") {
            line = word(trace_word::Request);
            if (other == route) {
                line += word(trace_word::OwnRouteRequestNotPossible);
                if (routeSelected)
                    obj = word(ow::Route) + (" " + n + "   -> ") + word(ow::NotPossible);
            } else {
                if (routeSelected)
                    obj = word(ow::Route) + (" " + n + "   -> ") + word(ow::Request);
                // For this route's requester, as this route was asked (by hand or for a loco):
                // the called routes may share a block with it and with each other, and the
                // whole is set or taken back as one.
                const bool byLoco = r->state == RouteActivatingTimetable;
                const bool accepted = RequestRouteActivation(other, 1, byLoco ? 1 : 0, requester, 0) == 1;
                // The activation is set only when every route it calls is (finishActivation).
                if (activation && other >= 1 && other < diagram::RouteEntries)
                    m_called[size_t(route)].push_back({other, accepted});
            }
        }
        break;
    }
    default:
        break;
    }
}

} // namespace buslink
