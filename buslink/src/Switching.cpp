/*
 * Throws turnouts by changing one command bit of a bus byte, with the interlocking gate asked
 * first and a coupled partner made to follow. throwTurnout asks the gate, sets m_thrower to the
 * requester and calls SwitchTurnout, which writes the byte, records the commanded position and
 * marks the pair. For the partner, coupledMayFollow asks the gate and followCoupled then switches
 * without asking again. Feedback deadlines wait in m_checks until they are cancelled or logged as
 * switching failures. A batch runs through the layout one turnout per step.
 */
#include "buslink/Interlocking.h"
#include "buslink/Switching.h"

#include "buslink/InterlockingGate.h"

#include "common/Bits.h"
#include "common/ReadProblem.h"
#include "diagram/DiagramState.h"

#include <algorithm>

namespace buslink
{

std::string binary8(int value)
{
    return common::bitDigits(unsigned(value), 8);
}

// Number 0 and numbers past the end give null, so callers can pass an unchecked coupledTurnout.
diagram::Turnout *TurnoutSwitching::turnoutAt(int n)
{
    auto &table = m_ctx.layout().turnouts;
    return n >= 1 && size_t(n) < table.size() ? &table[size_t(n)] : nullptr;
}

// The turnout's own flag and the global drehen setting cancel each other out: one of them set
// gives 1, both or neither give 0. The turnout number plays no part.
int TurnoutSwitching::IsTurnoutInverted(int, int inverted) const
{
    return (inverted != 0) != (m_ctx.settings.drehen != 0) ? 1 : 0;
}

// Finds the position a turnout has in a given bus byte, or -1 for an unknown number or a bit
// outside 1..8. The layout counts bits from 1 and TestBit from 0, hence the minus one: bit 3 is
// tested as bit 2, mask 4.
int TurnoutSwitching::positionInByte(int turnout, int byte) const
{
    if (turnout < 1 || turnout >= int(m_ctx.layout().turnouts.size()))
        return -1;
    const diagram::Turnout &t = m_ctx.layout().turnouts[size_t(turnout)];
    if (t.bit < 1 || t.bit > 8)
        return -1;
    return diagram::turnoutPositionFromBit(t, common::TestBit(byte, t.bit - 1) != 0, m_ctx.settings.drehen);
}

// The settings hold seconds while the checks count in milliseconds, so 3 becomes 3000. An unknown
// turnout gets the zeitSpule time.
int64_t TurnoutSwitching::movingTimeMs(int turnout) const
{
    const diagram::Turnout *t = turnout >= 1 && turnout < int(m_ctx.layout().turnouts.size())
        ? &m_ctx.layout().turnouts[size_t(turnout)] : nullptr;
    const int seconds = t && t->driveKind == 1 ? m_ctx.settings.zeitMotor : m_ctx.settings.zeitSpule;
    return int64_t(seconds) * 1000;
}

// True while the commanded position has not been shown yet. A turnout that is not shown by
// feedback gives false even if its two positions differ.
bool TurnoutSwitching::awaitsFeedback(int turnout) const
{
    if (turnout < 1 || turnout >= int(m_ctx.layout().turnouts.size()))
        return false;
    const diagram::Turnout &t = m_ctx.layout().turnouts[size_t(turnout)];
    return diagram::turnoutShownByFeedback(t, m_ctx.settings.rmAus) && t.shownPosition != t.commandedPosition;
}

// A repeated throw moves the deadline of the check the turnout already has; a second entry would
// let the first deadline report a failure while the later throw is still under way. A pendingCheck
// of 0 means no check, and an id no longer in the list gets a new entry.
void TurnoutSwitching::armCheck(int turnout, diagram::Turnout &t)
{
    const int64_t due = m_ctx.clock.nowMs() + movingTimeMs(turnout);
    for (TurnoutCheck &c : m_checks) {
        if (t.pendingCheck != 0 && c.id == t.pendingCheck) {
            c.turnout = turnout;
            c.dueTick = due;
            return;
        }
    }
    TurnoutCheck c;
    c.id = m_nextCheckId++;
    if (m_nextCheckId <= 0)
        m_nextCheckId = 1;
    c.turnout = turnout;
    c.dueTick = due;
    m_checks.push_back(c);
    t.pendingCheck = c.id;
}

// Switches without asking the gate. Mode 1 is diverging, 0 straight, 2 the other position; any
// other mode writes the byte with its bits unchanged. False means that the bus refused the write,
// while a turnout without a usable command bit is passed over with true.
bool TurnoutSwitching::SwitchTurnout(int turnout, int mode, int origin, bool holdCoupled)
{
    diagram::Turnout *tp = turnoutAt(turnout);
    if (!tp)
        return true;
    diagram::Turnout &t = *tp;
    // Only a complete command bit can be switched; anything else is not written, drawn or logged.
    if (!diagram::turnoutHasBusAddress(t) || !isValidLine(t.busLine) || t.bit < 1 || t.bit > 8)
        return true;
    const int line = t.busLine;
    const int address = t.address;
    const int bit = t.bit - 1;
    // The other bits of this byte may command other turnouts, so the new value starts from the bus
    // image and changes one bit only.
    int value = m_ctx.bus.imageValue(line, address);
    const int inv = IsTurnoutInverted(turnout, t.inverted);
    // The mode switch below sets commandedPosition before the bus has accepted the write, so the
    // old value is kept for a refusal.
    const int8_t commandedBefore = t.commandedPosition;

    if (m_ctx.settings.feedbackChecking && diagram::turnoutShownByFeedback(t, m_ctx.settings.rmAus))
        armCheck(turnout, t);

    const std::string diverging = "-> " + m_ctx.host.uiText(216);
    const std::string straight = "-> " + m_ctx.host.uiText(217);
    std::string text;
    switch (mode) {
    case 1:
        text = diverging;
        // With bit 3 (mask 4) and an image of 1, diverging gives 5. If the turnout counts as
        // inverted the bit is cleared instead, and the value stays 1.
        value = inv ? common::ClearBit(value, bit) : common::SetBit(value, bit);
        t.commandedPosition = 1;
        break;
    case 0:
        text = straight;
        value = inv ? common::SetBit(value, bit) : common::ClearBit(value, bit);
        t.commandedPosition = 0;
        break;
    case 2:
        // Over looks at the turnout's own flag only: the bit is simply toggled.
        if (common::TestBit(value, bit)) {
            value = common::ClearBit(value, bit);
            t.commandedPosition = t.inverted ? 1 : 0;
        } else {
            value = common::SetBit(value, bit);
            t.commandedPosition = t.inverted ? 0 : 1;
        }
        text = t.commandedPosition == 1 ? diverging : straight;
        break;
    default:
        break;
    }
    value &= 0xFF;

    BusWrite w;
    w.line = line;
    w.address = address;
    w.value = value;
    w.originTag = origin;
    w.timetableSequence = m_ctx.host.timetableSequence();
    w.timetableLine = m_ctx.host.timetableLine();
    w.objectKind = KindTurnout;
    w.holdCoupled = holdCoupled;
    // With no thrower set, the write keeps its default requester and route.
    if (m_thrower) {
        w.requester = m_thrower->name;
        w.route = m_thrower->route;
    }
    if (!m_ctx.bus.writeAndEvaluate(w)) {
        // The bus cannot take the write (its refusal is logged there): the turnout is neither
        // commanded nor shown in its new position.
        t.commandedPosition = commandedBefore;
        return false;
    }

    if (t.shownPosition != t.commandedPosition) {
        // With a feedback address the turnout is only drawn as switching, and shownPosition keeps
        // its old value, which is what awaitsFeedback looks for. Without one no report will come,
        // so the commanded position is shown at once.
        if (t.feedbackAddress >= 1) {
            m_ctx.host.drawTurnoutSwitching(turnout);
        } else {
            t.shownPosition = t.commandedPosition;
            m_ctx.drawer.drawTurnout(turnout);
        }
    }

    if (m_ctx.desk.traceOn()) {
        std::string prefix;
        switch (origin) {
        case 2:
            prefix = "FP   ";
            break;
        case 3:
            prefix = "FS   ";
            break;
        case OriginCoupledTurnout:
            prefix = "Pa   ";
            break;
        case OriginTurnoutBatchStraight:
            prefix = "Ar   ";
            break;
        case OriginTurnoutBatchDiverging:
            prefix = "Ag   ";
            break;
        default:
            break;
        }
        m_ctx.desk.appendTrace(traceLinePrefix(m_ctx.clock.nowMs(), m_ctx.desk.timeOfDay()) + "  Weiche "
            + std::to_string(turnout) + ", Adr: " + pad3(address) + ", Bit: " + std::to_string(t.bit) + ": "
            + binary8(value) + "   " + prefix + text);
    }

    // A coupled pair: the first switch marks itself pending, so its feedback makes the partner
    // follow; the partner's follow-up switch clears the mark again, so the pair never oscillates.
    // A coupled turnout held back (Ctrl, or refused by the gate) is not marked to follow, and a
    // follow an earlier throw left pending ends: the feedback would move it as that thrower.
    if (diagram::Turnout *c = turnoutAt(t.coupledTurnout)) {
        // For a pair A and B: throwing A finds B unmarked and marks A. When B follows, its own
        // switch finds A marked and clears that mark without setting one on B, so the exchange
        // ends there.
        if (c->couplingPending != 0) {
            c->couplingPending = 0;
        } else if (!holdCoupled) {
            t.couplingPending = 1;
            // The requester is stored as a copy because m_thrower points to an object that lasts
            // only for the current throw, while the feedback comes later.
            m_pendingFollowAs[turnout] = m_thrower ? *m_thrower : operatorRequest();
        } else {
            t.couplingPending = 0;
            m_pendingFollowAs.erase(turnout);
        }
    }

    ShowTurnoutInfo(turnout, text);
    return true;
}

// Asks the gate for the turnout and its partner before anything is written, so a refusal leaves
// both untouched. The answer returned may be the partner's refusal, or a refused bus write
// reported in the same form.
GateAnswer TurnoutSwitching::throwTurnout(int turnout, int mode, int origin, const GateRequester &who,
                                          bool holdCoupled)
{
    const diagram::Turnout *t = turnoutAt(turnout);
    if (!t)
        return {};
    const InterlockingGate gate(m_ctx.layout());
    GateAnswer answer = gate.mayThrowTurnout(turnout, who);
    if (!answer.allowed())
        return answer;
    const int partner = t->coupledTurnout;
    // A turnout coupled to itself counts as having no partner here.
    const diagram::Turnout *c = partner != turnout ? turnoutAt(partner) : nullptr;
    if (c && !holdCoupled) {
        const GateAnswer follow = gate.mayThrowTurnout(partner, who);
        if (!follow.allowed()) {
            // A partner on the same bit moves with the turnout; one the route needs must move
            // with it: the turnout stays as well.
            const bool sameBit = c->busLine == t->busLine && c->address == t->address && c->bit == t->bit;
            if (sameBit || (who.route > 0 && gate.routeNames(who.route, diagram::KindTurnout, partner)))
                return follow;
            logFollowRefused(turnout, follow);
            // The turnout is still thrown, but alone: with the hold set, SwitchTurnout does not
            // mark it for a follow.
            holdCoupled = true;
        }
    }
    const GateRequester *before = m_thrower;
    // SwitchTurnout reads the requester through this pointer, both for the bus write and for the
    // follow it remembers. The previous value is put back afterwards rather than null, so a throw
    // made inside another one leaves the outer requester in place.
    m_thrower = &who;
    const bool taken = SwitchTurnout(turnout, mode, origin, holdCoupled);
    m_thrower = before;
    return taken ? GateAnswer{} : writeRefused(diagram::KindTurnout, turnout);
}

bool TurnoutSwitching::gatedSwitch(int turnout, int mode, int origin, const GateRequester &who, bool holdCoupled)
{
    // throwTurnout gives an unknown number the same answer as a successful throw, so it must be
    // caught here to return false.
    if (!turnoutAt(turnout))
        return false;
    const GateAnswer answer = throwTurnout(turnout, mode, origin, who, holdCoupled);
    if (answer.allowed())
        return true;
    m_ctx.desk.writeOperationLog(clickRefusalText(answer));
    return false;
}

// Asks the gate whether the leader's partner may move. With pending set, the question is put for
// whoever threw the leader, as remembered by SwitchTurnout, or for the operator if nothing is
// stored; otherwise it is put for the current thrower. A leader without a partner gives true and
// leaves asker unfilled.
bool TurnoutSwitching::coupledMayFollow(int leader, bool pending, FollowAsker *asker)
{
    const diagram::Turnout *t = turnoutAt(leader);
    if (!t || !turnoutAt(t->coupledTurnout))
        return true;
    const InterlockingGate gate(m_ctx.layout());
    GateRequester who = operatorRequest();
    if (pending) {
        if (auto it = m_pendingFollowAs.find(leader); it != m_pendingFollowAs.end()) {
            // A route taken back (or asked for another loco) before the feedback came leaves
            // the operator's. What a timetable sequence had marked counted when it threw the
            // leader; by the time the feedback comes it may have given those back.
            who = gate.rightsNow(it->second);
            who.marks.clear();
            // The stored requester serves one question, whether the answer is yes or no. Left in
            // place, it could lend its rights to a later follow of the same leader.
            m_pendingFollowAs.erase(it);
        }
    } else if (m_thrower) {
        who = *m_thrower;
    }
    const GateAnswer answer = gate.mayThrowTurnout(t->coupledTurnout, who);
    if (answer.allowed()) {
        // The asker is handed out only with a permission, in the form followCoupled takes.
        if (asker)
            *asker = FollowAsker{who.name, who.route};
        return true;
    }
    logFollowRefused(leader, answer);
    return false;
}

// Switches the partner with mode 2, that is, toggles its bit from whatever state the image holds.
// The gate is not asked here, so coupledMayFollow has to be asked beforehand. A route number above
// 0 makes the requester a route, otherwise it is the operator.
void TurnoutSwitching::followCoupled(int turnout, int origin, const FollowAsker &asker)
{
    const GateRequester who{asker.route > 0 ? GateAsker::Route : GateAsker::Operator, asker.requester, asker.route, false, {}};
    const GateRequester *before = m_thrower;
    m_thrower = &who;
    SwitchTurnout(turnout, 2, origin);
    m_thrower = before;
}

void TurnoutSwitching::logFollowRefused(int leader, const GateAnswer &answer)
{
    m_ctx.desk.writeOperationLog(refusalText(answer, [this](int n) { return m_ctx.host.uiText(n); }) + "  ("
                                 + m_ctx.host.uiText(770) + " " + pad3(leader) + ")");
}

// A click refused for the turnout's busy block (%1 the block) or its holder (%1 the turnout,
// %2 the holding loco); Shift overrides both.
constexpr int kTurnoutBlockBusyText = 1189;
constexpr int kTurnoutHeldText = 1190;

std::string TurnoutSwitching::clickRefusalText(const GateAnswer &answer) const
{
    // The refusals Shift overrides keep the lines the operator knows.
    if (answer.reason == GateReason::BlockOccupied || (answer.reason == GateReason::HeldByOther && answer.block > 0))
        return common::fillPlaceholders(m_ctx.host.uiText(kTurnoutBlockBusyText), {pad3(answer.block)});
    // Reached only when the answer names no block, so the text gives the held element's number and
    // its holder.
    if (answer.reason == GateReason::HeldByOther)
        return common::fillPlaceholders(m_ctx.host.uiText(kTurnoutHeldText), {pad3(answer.number), answer.holder});
    return refusalText(answer, [this](int n) { return m_ctx.host.uiText(n); });
}

// Shift goes into the operator's request to the gate, and Ctrl becomes holdCoupled, so the partner
// stays where it is.
bool TurnoutSwitching::SwitchTurnoutManually(int turnout, int mode, int origin, bool shift, bool ctrl)
{
    return gatedSwitch(turnout, mode, origin, operatorRequest(shift), ctrl);
}

// Builds the log line for a turnout, or an empty string for an unknown number, in which case
// ShowTurnoutInfo logs nothing. A given text that is not empty is used as it stands.
std::string TurnoutSwitching::turnoutInfoLine(int turnout, const std::string &given) const
{
    const auto &table = m_ctx.layout().turnouts;
    if (turnout < 1 || size_t(turnout) >= table.size())
        return {};
    const diagram::Turnout &t = table[size_t(turnout)];
    std::string text = given;
    if (text.empty()) {
        const bool diverging = (t.commandedPosition == 1) != (t.inverted != 0);
        text = "-> " + m_ctx.host.uiText(diverging ? 216 : 217);
    }
    std::string line = m_ctx.host.uiText(218) + " " + pad3(turnout);
    if (!t.name.empty())
        line += "/" + t.name;
    line += ", " + m_ctx.host.uiText(219) + " " + std::to_string(t.busLine) + " (Com "
        + std::to_string(m_ctx.host.comPortOfLine(t.busLine)) + "), " + m_ctx.host.uiText(211) + " " + pad3(t.address)
        + ", " + m_ctx.host.uiText(212) + " " + std::to_string(t.bit) + "  " + text;
    if (!t.requestLoco.empty())
        line += "  (" + t.requestLoco + ")";
    return line;
}

void TurnoutSwitching::ShowTurnoutInfo(int turnout, const std::string &text)
{
    std::string line = turnoutInfoLine(turnout, text);
    if (!line.empty())
        m_ctx.desk.writeOperationLog(line);
}

// Logs and removes the checks whose deadline has passed. A check due exactly now stays until a
// later call, and one whose turnout no longer exists is dropped without a log line.
void TurnoutSwitching::CheckTurnoutSwitchFailure()
{
    const int64_t now = m_ctx.clock.nowMs();
    for (size_t i = 0; i < m_checks.size();) {
        const TurnoutCheck c = m_checks[i];
        if (c.dueTick >= now) {
            ++i;
            continue;
        }
        if (diagram::Turnout *t = turnoutAt(c.turnout)) {
            std::string n = pad3(c.turnout);
            if (!t->name.empty())
                n += "\\" + t->name;
            // Texts 218 "Weiche", 1474 "- SCHALTFEHLER -".
            m_ctx.desk.writeOperationLog(m_ctx.host.uiText(218) + " " + n + "  " + m_ctx.host.uiText(1474));
            // The mark is cleared only if it still names this check, so a newer check is not cut
            // off from its turnout.
            if (t->pendingCheck == c.id)
                t->pendingCheck = 0;
        }
        // The next entry moves into position i, so the index is not advanced; advancing it would
        // skip that entry.
        m_checks.erase(m_checks.begin() + std::ptrdiff_t(i));
    }
}

// Ends a check without logging a failure. Id 0 and ids no longer in the list are ignored, so
// cancelling twice does no harm. The turnout's mark is cleared before the erase, which invalidates
// the iterator.
void TurnoutSwitching::cancelTurnoutCheck(int32_t id)
{
    if (id == 0)
        return;
    auto it = std::find_if(m_checks.begin(), m_checks.end(), [id](const TurnoutCheck &c) { return c.id == id; });
    if (it == m_checks.end())
        return;
    if (diagram::Turnout *t = turnoutAt(it->turnout))
        if (t->pendingCheck == id)
            t->pendingCheck = 0;
    m_checks.erase(it);
}

// A batch already running is replaced, and the new one begins again at the first turnout with no
// waiting time.
void TurnoutSwitching::startBatch(int mode)
{
    m_batch = SwitchBatch { true, mode, 0, 0 };
}

// Handles at most one turnout per call, so it has to be called repeatedly until the batch ends.
// Mode 1 moves turnouts shown straight to diverging, mode 0 those shown diverging to straight, and
// mode 2 swaps both kinds.
void TurnoutSwitching::SwitchAllTurnoutsStep()
{
    if (!m_batch.active)
        return;
    const int64_t now = m_ctx.clock.nowMs();
    if (m_batch.dueTick >= now)
        return;
    // Entry 0 of the table is not a turnout, so the last number is the size less one. An empty
    // table gives -1 and the batch ends on its first step.
    const int count = int(m_ctx.layout().turnouts.size()) - 1;
    int n = std::max(m_batch.next, 1);
    // Turnouts with no part in the diagram are skipped within the same step.
    while (n <= count && m_ctx.layout().turnouts[size_t(n)].firstPart <= 0)
        ++n;
    if (n > count) {
        m_batch.active = false;
        // Texts 1152 "... nach ab ... beendet", 1153 "... nach gerade ... beendet".
        m_ctx.desk.writeOperationLog(m_ctx.host.uiText(m_batch.mode == 1 ? 1152 : 1153));
        return;
    }
    const diagram::Turnout &t = m_ctx.layout().turnouts[size_t(n)];
    bool switched = false;
    // The batch is the operator's: a turnout under a route, a train or another's hold is left
    // where it is (and said so).
    if ((m_batch.mode == 1 || m_batch.mode == 2) && t.shownPosition == 0)
        switched = gatedSwitch(n, 1, OriginTurnoutBatchDiverging, operatorRequest());
    else if ((m_batch.mode == 0 || m_batch.mode == 2) && t.shownPosition == 1)
        switched = gatedSwitch(n, 0, OriginTurnoutBatchStraight, operatorRequest());
    // The pause follows only a real throw: 400 ms for drive kind 1, 150 ms for others. A turnout
    // already in position or refused by the gate costs no waiting time.
    if (switched)
        m_batch.dueTick = now + (m_ctx.layout().turnouts[size_t(n)].driveKind == 1 ? 400 : 150);
    // Moving on even after a refusal keeps one blocked turnout from stalling the batch, and in
    // mode 2 it keeps a turnout from being swapped back.
    m_batch.next = n + 1;
}

// Walks the turnout parts of a block and asks the interlocking to release the hold on each turnout
// found, passing on the loco and the releasing route. An unknown block does nothing.
void TurnoutSwitching::ClearTurnoutHolders(int block, const std::string &loco, int releasingRoute)
{
    auto &layout = m_ctx.layout();
    if (block < 1 || size_t(block) >= layout.blocks.size())
        return;
    int32_t pos = layout.blocks[size_t(block)].firstTurnoutPart - 1; // 1-based head
    // The chain links parts by 0-based position, 0 ending it; a damaged chain cannot loop forever.
    for (size_t steps = 0; pos >= 0 && size_t(pos) < layout.turnoutParts.size() && steps <= layout.turnoutParts.size();
         ++steps) {
        const diagram::TurnoutPart &part = layout.turnoutParts[size_t(pos)];
        if (turnoutAt(part.turnout))
            m_ctx.interlocking.releaseHoldBehindTrain(diagram::KindTurnout, part.turnout, loco, releasingRoute);
        if (part.nextOnBlock <= 0)
            break;
        // Unlike the head, this link is used without subtracting 1: a head of 5 starts at position
        // 4, while a link of 7 leads to position 7. A block without parts has head 0, which gives
        // -1 and skips the loop.
        pos = part.nextOnBlock;
    }
}

} // namespace buslink
