// Route triggers: the activation and deactivation conditions of one route per worker cycle,
// and the route condition window's rows.
#include "buslink/RouteRunner.h"
#include "diagram/RouteFileLimits.h"

namespace buslink
{

namespace
{

using route_text::LF;

// Sixteen condition keys share one mask, four bits to a group: key k is bit k - 1, and group (0 to
// 3) selects its nibble. With keyMask 0x35, group 0 gives 5 (keys 1 and 3) and group 1 gives 3
// (keys 5 and 6).
int groupMask(int32_t keyMask, int group) { return (keyMask >> (4 * group)) & 0xF; }

// Whether route's conditions in the list (from its first, 1-based) hold one the route file's
// reader could not take and whose row it could not read either: it keeps every group of the
// set from firing, since its own group is not known.
bool unreadWithoutRow(const std::vector<diagram::RouteTrigger> &list, int32_t first, int route)
{
    // The rows of one route must lie together in the list: the scan stops at the first row of
    // another route, so a row further on would not be found.
    for (size_t i = size_t(first) - 1; i < list.size() && list[i].route == route; ++i)
        if (!list[i].unreadLine.empty() && (list[i].key < 1 || list[i].key > 16))
            return true;
    return false;
}

} // namespace

RouteCondition RouteRunner::evaluateCondition(const diagram::RouteTrigger &c) const
{
    const auto &layout = m_ctx.layout();
    const int n = c.element;
    const std::string number = std::to_string(n);
    RouteCondition result;
    // A line of the route file the reader could not take never holds.
    if (!c.unreadLine.empty()) {
        result.text = text(573) + c.unreadLine;
        return result;
    }
    // The row's text: label + " " + n + the text of the outcome.
    auto labelled = [&](int label, int yes, int no, bool holds) {
        result.holds = holds;
        result.text = text(label) + " " + number + text(holds ? yes : no);
    };
    switch (c.kind) {
    case diagram::KindBlock: {
        // An element number outside the table reads as -1, which matches none of the states asked
        // for below: the condition fails, but its row still gets the text of the "no" outcome.
        const int state = n >= 1 && n <= diagram::BlockCount ? layout.blocks[size_t(n)].state : -1;
        if (c.state == 1)
            labelled(202, 359, 360, state == 0);
        else if (c.state == 2)
            labelled(202, 361, 362, state == 1 || state == 3);
        break;
    }
    case diagram::KindTurnout: {
        const int shown = n >= 1 && n <= diagram::TurnoutCount ? layout.turnouts[size_t(n)].shownPosition : -1;
        if (c.state == 1)
            labelled(203, 216, 363, shown == 1);
        else if (c.state == 2)
            labelled(203, 217, 364, shown == 0);
        break;
    }
    case diagram::KindSignal: {
        // The three tables are indexed by c.state, and slot 0 is only a filler. Asked state 4
        // stands for aspect 4, not 3, so the aspect cannot be computed as c.state - 1 throughout.
        // The range check before labelled also keeps the filler -1 from matching the -1 of an
        // unknown signal.
        static constexpr int kAspect[5] = { -1, 0, 1, 2, 4 };
        static constexpr int kYes[5] = { 0, 338, 339, 340, 369 };
        static constexpr int kNo[5] = { 0, 365, 366, 367, 368 };
        const int aspect = n >= 1 && n <= diagram::SignalCount ? layout.signals[size_t(n)].aspect : -1;
        if (c.state >= 1 && c.state <= 4)
            labelled(205, kYes[c.state], kNo[c.state], aspect == kAspect[c.state]);
        break;
    }
    case diagram::KindPushButton: {
        const int state = n >= 1 && n < diagram::ButtonEntries ? layout.buttons[size_t(n)].state : -1;
        if (c.state == 1)
            labelled(206, 221, 370, state == 0);
        else if (c.state == 2)
            labelled(206, 220, 371, state == 1);
        break;
    }
    case diagram::KindLed: {
        // Unlike the other tables, this one accepts element 0.
        const int state = n >= 0 && n < diagram::LedEntries ? layout.leds[size_t(n)].state : -1;
        if (c.state == 1)
            labelled(208, 221, 370, state == 0);
        else if (c.state == 2)
            labelled(208, 220, 371, state == 1);
        break;
    }
    case diagram::KindLevelCrossing: {
        // A level crossing has no state of its own here: it is read from the button that
        // barrierButton gives. The range check is on the crossing number n, and the table is
        // indexed only when that passes.
        const int button = diagram::barrierButton(n);
        const int state = n >= 1 && n < diagram::LevelCrossingEntries ? layout.buttons[size_t(button)].state : -1;
        if (c.state == 1)
            labelled(225, 384, 385, state == 0);
        else if (c.state == 2)
            labelled(225, 386, 387, state == 1);
        break;
    }
    case diagram::KindSxBit: {
        const std::string where
            = text(245) + " " + std::to_string(c.busLine) + ":" + number + ":" + std::to_string(c.bit);
        namespace limits = diagram::routefile;
        // All three parts are checked before the bus image is read, because c.bit - 1 is used as a
        // shift count. Bits count from 1: in a byte of 0x14, bit 3 is (0x14 >> 2) & 1 = 1.
        const bool valid = limits::SxBusLine.holds(c.busLine) && limits::SxAddress.holds(n) && limits::SxBit.holds(c.bit);
        const int bit = valid ? (m_ctx.bus.imageValue(c.busLine, n) >> (c.bit - 1)) & 1 : -1;
        if (limits::SxValue.holds(c.state)) {
            result.holds = bit == c.state;
            result.text = where + (result.holds ? " = " : " <> ") + std::to_string(c.state);
        }
        break;
    }
    case diagram::KindLoco: {
        if (c.locoAddress <= 0 || c.locoAddress > 127) {
            result.text = c.text + text(474);
            break;
        }
        result.holds = (m_ctx.bus.imageValue(0, c.locoAddress) & 0x1F) == n;
        result.text = c.text + text(result.holds ? 246 : 247) + number;
        break;
    }
    case diagram::KindTurntable: {
        const int position = n >= 1 && n < diagram::TurntableEntries ? layout.turntables[size_t(n)].position : -1;
        result.holds = position == c.state;
        result.text = text(209) + " " + number + (result.holds ? "  = " : "  <> ") + std::to_string(c.state);
        break;
    }
    default:
        break;
    }
    return result;
}

// The parameter shown carries state between calls: an activation row reads the displayed route
// into it, and the deactivation rows of the same pass reuse that value, so both halves are judged
// against the same route.
void RouteRunner::updateConditionRow(int row, const RouteCondition &c, bool activationPart, int route, int &shown)
{
    RouteTrace &trace = m_ctx.trace;
    RouteTraceSink *sink = trace.sink();
    if (!trace.conditionWindowOpen() || row < 0 || row >= kConditionRows)
        return;
    if (activationPart) {
        shown = trace.conditionShownRoute();
        // The remembered texts belong to the route shown before. Without emptying them, a row
        // whose text happens to be the same for the new route would be taken as unchanged and stay
        // blank after the clearing.
        if (shown != m_conditionRoute) {
            m_conditionRoute = shown;
            m_conditionTexts = {};
            if (sink)
                sink->clearConditionRows();
        }
    }
    // The sink hears of a row only when its text changes, and the colour goes out with the text. A
    // condition kind must therefore word its two outcomes differently, or a change of colour alone
    // would not be sent.
    if (shown == route && shown != 0 && m_conditionTexts[size_t(row)] != c.text) {
        m_conditionTexts[size_t(row)] = c.text;
        if (sink)
            sink->setConditionRow(row, c.text, c.holds ? kConditionGreen : kConditionRed);
    }
    if (activationPart) {
        const std::string status = shown > 0 ? text(376) + std::to_string(shown) : text(377);
        if (status != m_conditionStatus) {
            m_conditionStatus = status;
            if (sink)
                sink->setConditionStatus(status);
        }
    }
}

void RouteRunner::EvaluateRouteTriggers()
{
    // While automatic routes are off the cursor stands still, so checking resumes with the route
    // that was due next. The status text is compared first and thus sent once, not on every cycle.
    if (!m_autoRoutes.load()) {
        const std::string off = text(388);
        if (m_ctx.trace.conditionWindowOpen() && m_conditionStatus != off) {
            m_conditionStatus = off;
            if (RouteTraceSink *sink = m_ctx.trace.sink())
                sink->setConditionStatus(off);
        }
        return;
    }
    const int route = m_triggerCursor;
    // The cursor moves on before the route is looked up, so a number without a route costs one
    // cycle and cannot stall the round. After 999 comes 1.
    m_triggerCursor = route + 1 > 999 ? 1 : route + 1;
    diagram::Route *r = routeAt(route);
    if (!r)
        return;
    const std::string rrr = common::zeroPadded(route, 3);
    int shown = 0; // the route the condition window shows, as read for the activation rows

    if (r->firstActivationTrigger != 0) {
        const auto &list = m_ctx.layout().activationTriggers;
        const bool blocked = unreadWithoutRow(list, r->firstActivationTrigger, route);
        // Each entry holds the keys of a group still unfulfilled, and a group is complete at 0.
        // With keys 1 and 2 in group 0 it starts at 3, drops to 2 when key 1 holds and to 0 when
        // key 2 holds.
        int pending[4];
        for (int g = 0; g < 4; ++g)
            pending[g] = groupMask(r->activationKeyMask, g);
        for (size_t i = size_t(r->firstActivationTrigger) - 1; i < list.size() && list[i].route == route; ++i) {
            const diagram::RouteTrigger &c = list[i];
            if (c.key < 1 || c.key > 16)
                continue;
            // Key 7 gives group 1 and position 2, so it clears bit value 4 of pending[1].
            const int g = (c.key - 1) / 4;
            const int p = (c.key - 1) % 4;
            const RouteCondition result = evaluateCondition(c);
            if (result.holds)
                pending[g] &= ~(1 << p);
            updateConditionRow(c.key - 1, result, true, route, shown);
            // The row is displayed before this test, so the window follows the conditions of a
            // route that cannot be requested now as well.
            if (!result.holds || blocked || r->state != RouteIdle || !routeDefined(route))
                continue;
            for (int group = 0; group < 4; ++group) {
                // Conditions within a group must all hold, while one complete group is enough for
                // the route. A group without keys has nothing pending from the start and would
                // fire at once if its mask were not tested too.
                if (pending[group] != 0 || groupMask(r->activationKeyMask, group) == 0)
                    continue;
                interlocking().setRouteState(*r, RouteRequestedManual);
                newRequest(route);
                if (m_ctx.trace.visible(route)) {
                    m_ctx.trace.addGap();
                    const std::string line
                        = now() + LF + rrr + LF + text(378) + LF + text(303) + LF + rrr + LF + text(307);
                    m_ctx.trace.addSplitLine(line, line, {}, 60);
                }
                break;
            }
        }
    }

    if (r->firstDeactivationTrigger != 0) {
        const auto &list = m_ctx.layout().deactivationTriggers;
        const bool blocked = unreadWithoutRow(list, r->firstDeactivationTrigger, route);
        int pending[4];
        for (int g = 0; g < 4; ++g)
            pending[g] = groupMask(r->deactivationKeyMask, g);
        for (size_t i = size_t(r->firstDeactivationTrigger) - 1; i < list.size() && list[i].route == route; ++i) {
            const diagram::RouteTrigger &c = list[i];
            if (c.key < 1 || c.key > 16)
                continue;
            const int g = (c.key - 1) / 4;
            const int p = (c.key - 1) % 4;
            const RouteCondition result = evaluateCondition(c);
            // Groups 1 and 2 of the kinds block, turnout, signal, push button and SX bit release.
            const bool counts = g <= 1
                && (c.kind == diagram::KindBlock || c.kind == diagram::KindTurnout || c.kind == diagram::KindSignal
                    || c.kind == diagram::KindPushButton || c.kind == diagram::KindSxBit);
            // A row that holds but does not count is still displayed, yet its bit stays pending,
            // so a group containing such a key cannot complete.
            if (result.holds && counts)
                pending[g] &= ~(1 << p);
            // Deactivation rows follow the sixteen activation rows: key 1 goes to row 16, key 16
            // to row 31.
            updateConditionRow(16 + c.key - 1, result, false, route, shown);
            if (!result.holds || !counts || blocked)
                continue;
            // Only a route requested, activating or set in the manual states can be released here.
            if (r->state != RouteRequestedManual && r->state != RouteActivatingManual && r->state != RouteSetManual)
                continue;
            const bool fires = (pending[0] == 0 && groupMask(r->deactivationKeyMask, 0) != 0)
                || (pending[1] == 0 && groupMask(r->deactivationKeyMask, 1) != 0);
            if (!fires)
                continue;
            interlocking().setRouteState(*r, RouteDeactivatingManual);
            // The release has to begin at the route's first deactivation element, so the cursor is
            // set together with the new state.
            interlocking().setDeactivationCursor(*r, r->firstDeactivationElement);
            if (m_ctx.trace.visible(route)) {
                m_ctx.trace.addGap();
                m_ctx.trace.addLine(now() + LF + rrr + LF + text(379) + LF + text(303) + LF + rrr + LF + text(328));
            }
        }
    }
}

} // namespace buslink
