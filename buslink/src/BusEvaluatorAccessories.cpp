// Turnouts and their feedback, signals and partner signals, push buttons, multi buttons,
// LEDs and turntables as their bus bits change.
#include "buslink/Interlocking.h"
#include "buslink/BusEvaluator.h"

#include "diagram/LayoutLinks.h"
#include "buslink/InterlockingGate.h"

#include "diagram/DiagramState.h"
#include "diagram/SignalBits.h"
#include "diagram/TurntableLogic.h"

#include <algorithm>
#include <span>

namespace buslink {

namespace {

bool bitOf(int value, int bit)
{
    return bit >= 0 && bit <= 7 && ((value >> bit) & 1);
}

int withBit(int value, int bit, bool on)
{
    if (bit < 0 || bit > 7)
        return value;
    return on ? value | (1 << bit) : value & ~(1 << bit);
}

std::string place(int line, int address, int bit)
{
    return "  (" + std::to_string(line) + ":" + threeDigits(address) + ":" + std::to_string(bit + 1);
}

// The route holding the turnout whose activation sets it to `position`, 0 when none. A route
// that found the turnout commanded there wrote nothing: it relies on the throw still waiting.
int routeSettingTurnout(const diagram::Layout &l, const InterlockingGate &gate, int turnout, int position)
{
    const auto &list = l.activationElements;
    for (const int n : diagram::layoutLinks(l).routesActivating(diagram::KindTurnout, turnout)) {
        const diagram::Route &r = l.routes[size_t(n)];
        if (r.firstActivationElement < 1 || !gate.routeHolds(n) || gate.routeLetGo(n, diagram::KindTurnout, turnout))
            continue;
        for (size_t i = size_t(r.firstActivationElement) - 1; i < list.size() && list[i].route == n; ++i)
            if (list[i].kind == diagram::KindTurnout && int(int16_t(list[i].element)) == turnout
                && list[i].state == (position ? "1" : "0"))
                return n;
    }
    return 0;
}

} // namespace

// ---------------------------------------------------------------- turnouts

void BusEvaluator::evaluateTurnout(int number, int line, int address, int bit, int value)
{
    diagram::Turnout *t = at(m_layout.turnouts, number);
    if (!t)
        return;
    const bool set = bitOf(value, bit);
    auto head = [&] { return word(object_word::Turnout) + (" " + threeDigits(number) + place(line, address, bit)); };
    auto position = [&](bool diverging) { return word(diverging ? object_word::Diverging : object_word::Straight); };

    if (diagram::turnoutShownByFeedback(*t, m_settings.rmAus)) {
        // The feedback bit decides the position shown; the switching bit is what the turnout was
        // commanded to, whoever wrote it (a route finds it in place only where both agree).
        const bool wd = t->inverted != 0;
        const bool gwd = m_settings.drehen != 0;
        const bool diverging = diagram::turnoutPositionFromBit(*t, set, m_settings.drehen) == 1;
        t->commandedPosition = diverging ? 1 : 0;
        objectLog("Weiche", number, [&] { return
                  head() + "),  " + word(object_word::WasSet) + ", " + word(object_word::PhysicalBit)
                      + (std::string(set ? " 1" : " 0") + (wd ? " (+wd, " : " (-wd, ") + (gwd ? "+gwd)" : "-gwd)")
                          + "  -> ")
                      + position(diverging); });
        return;
    }

    const bool diverging = diagram::turnoutPositionFromBit(*t, set, m_settings.drehen) == 1;
    t->shownPosition = diverging ? 1 : 0;
    objectLog("Weiche", number, [&] {
        // The bit and the inversions are named for a diverging turnout only.
        const std::string state = diverging ? std::string(set ? "1" : "0") + (t->inverted ? ", +dreh" : ", -dreh")
                + (m_settings.drehen ? " +umdrehen" : " -umdrehen")
                                            : std::string();
        return head() + "), " + word(object_word::PhysicalBitLower) + (" " + state + " -> ") + position(diverging);
    });

    if (t->coupledTurnout > 0 && !m_holdCoupled)
        followCoupledTurnout(number, line, address, value, t->shownPosition);

    signalsAfterTurnoutMoved(number);
    m_drawer->drawTurnout(number);
}

void BusEvaluator::followCoupledTurnout(int number, int line, int address, int value, int position)
{
    const diagram::Turnout &t = m_layout.turnouts[size_t(number)];
    diagram::Turnout *c = at(m_layout.turnouts, t.coupledTurnout);
    if (!c || t.coupledTurnout == number)
        return;
    const int target = ((t.inverted != 0) != (c->inverted != 0)) ? 1 - position : position;
    const int cBit = c->bit - 1;
    if ((c->busLine == line && c->address == address && cBit == t.bit - 1)
        || !diagram::turnoutHasBusAddress(*c) || cBit < 0 || cBit > 7) {
        // The same bit, or nothing to write: the coupled turnout only shows the position, and
        // the signals that read it follow as for a turnout of its own bit.
        showFollowedPosition(t.coupledTurnout, target);
        return;
    }
    const int byte = (c->busLine == line && c->address == address) ? value : m_bus.imageValue(c->busLine, c->address);
    // The coupled turnout's bit is written the way its own evaluation reads it back.
    const bool wanted = (target != 0) != turnoutInverted(*c);
    if (bitOf(byte, cBit) == wanted)
        return;
    FollowAsker asker;
    if (!m_switching->coupledMayFollow(number, false, &asker))
        return;
    if (!writeDependent(c->busLine, c->address, withBit(byte, cBit, wanted), 0, KindTurnout, 0, &asker))
        return;
    showFollowedPosition(t.coupledTurnout, target);
}

void BusEvaluator::showFollowedPosition(int turnout, int position)
{
    // A coupled turnout with feedback is commanded there and shows where its feedback reports
    // it, as for a write of its own bit: until that bit changes it may still lie where it was,
    // and the signals that read it stay with that.
    diagram::Turnout &c = m_layout.turnouts[size_t(turnout)];
    if (diagram::turnoutShownByFeedback(c, m_settings.rmAus)) {
        c.commandedPosition = int8_t(position);
    } else {
        c.shownPosition = int8_t(position);
        signalsAfterTurnoutMoved(turnout);
    }
    m_drawer->drawTurnout(turnout);
}

void BusEvaluator::evaluateTurnoutFeedback(int number, int line, int address, int bit, int value)
{
    diagram::Turnout *t = at(m_layout.turnouts, number);
    if (!t || !diagram::turnoutShownByFeedback(*t, m_settings.rmAus))
        return;
    const bool set = bitOf(value, bit);
    const bool inverted = turnoutInverted(*t);
    const bool diverging = set == inverted;
    t->shownPosition = diverging ? 1 : 0;
    objectLog("Weiche", number, [&] {
        const TraceText text = std::string(set ? "1" : "0") + (inverted ? " (+wd)" : " (-wd)") + "  -> "
            + word(diverging ? object_word::Diverging : object_word::Straight);
        return word(object_word::Turnout) + (" " + threeDigits(number) + place(line, address, bit) + "),  ")
            + word(object_word::Feedback) + ", " + word(object_word::PhysicalBit) + " " + text;
    });

    if (m_settings.feedbackChecking) {
        if (t->pendingCheck != 0) {
            m_switching->cancelTurnoutCheck(t->pendingCheck);
            t->pendingCheck = 0;
        } else {
            // Texts 218 "Weiche", 1473 "- wurde von Extern gestellt -".
            m_desk->writeOperationLog(m_desk->uiText(218) + " " + threeDigits(number)
                                      + (t->name.empty() ? "" : "\\" + t->name) + "  " + m_desk->uiText(1473));
        }
    }
    if (t->couplingPending != 0) {
        if (FollowAsker asker; m_switching->coupledMayFollow(number, true, &asker))
            m_switching->followCoupled(t->coupledTurnout, kOriginCoupledTurnout, asker);
        else
            t->couplingPending = 0;
    }
    signalsAfterTurnoutMoved(number);
    m_drawer->drawTurnout(number);
}

void BusEvaluator::feedbackAsShown(int line, int address, int bit, int value)
{
    for (const AddressAssignment &e : m_index.cell(line, address, bit)) {
        if (e.kind != KindTurnoutFeedback)
            continue;
        const diagram::Turnout *t = at(m_layout.turnouts, e.number);
        if (!t || !diagram::turnoutShownByFeedback(*t, m_settings.rmAus))
            continue;
        const bool diverging = bitOf(value, bit) == turnoutInverted(*t);
        if (t->shownPosition != (diverging ? 1 : 0))
            evaluateTurnoutFeedback(e.number, line, address, bit, value);
    }
}

void BusEvaluator::signalsAfterTurnoutMoved(int turnout)
{
    // Each signal that reads the turnout now reads the block in its new direction: an
    // automatic signal follows that block, any other is held at stop when that block is
    // occupied, and a signal at proceed goes to stop where it now leads into a block the holds
    // do not let it into (a turnout moved under it by its feedback or from outside).
    const InterlockingGate gate(m_layout);
    for (int signal : diagram::signalsReadingTurnout(m_layout, turnout)) {
        diagram::Signal &s = m_layout.signals[size_t(signal)];
        if (m_settings.autoSignals)
            SetAutoSignalFromBlock(signal);
        else if (diagram::signalHeldAtStop(m_layout, s, s.aspect))
            showSignal(signal, diagram::signalAspectToShow(m_layout, s, s.aspect));
        if (diagram::signalShowsProceed(s.type, s.inverted != 0, s.aspect) && !gate.mayLeadInto(signal).allowed()) {
            const int stop = diagram::signalAspectFor(s.type, s.inverted != 0, diagram::ShownHp0);
            if (stop >= 0)
                showSignal(signal, stop);
        }
    }
}

// ---------------------------------------------------------------- signals

int BusEvaluator::aspectFromByte(const diagram::Signal &s, int value) const
{
    return diagram::signalAspectFromByte(s, value);
}

void BusEvaluator::evaluateSignal(int number, int line, int address, int bit, int oldValue, int value)
{
    diagram::Signal *s = at(m_layout.signals, number);
    if (!s)
        return;
    const int first = s->bit - 1;

    // How the partner relates to the changed bit.
    int r = 0;
    diagram::Signal *p = at(m_layout.signals, s->partnerSignal);
    const int pFirst = p ? p->bit - 1 : 0;
    const bool twoBit = diagram::SignalUsesTwoBits(s->type);
    if (p) {
        const bool sameByte = p->busLine == line && p->address == address;
        if (!diagram::signalHasBusAddress(*p))
            r = 7;
        else if (twoBit)
            r = sameByte && (bit == pFirst || bit == pFirst + 1) ? 5 : sameByte ? 6 : 4;
        else
            r = sameByte && bit == pFirst ? 2 : sameByte ? 3 : 1;
    }
    const char *text = nullptr;
    int pair = 0;
    if (twoBit) {
        pair = (bitOf(value, first + 1) ? 2 : 0) | (bitOf(value, first) ? 1 : 0);
        static const char *const kTexts[4] = {"00 - > HP0", "01 - > HP1", "10 - > SH1", "11 - > HP2"};
        text = pair == 3 && s->type == 6 ? "11 - > VR2" : kTexts[pair];
        m_interlocking.showBusAspect(*s, diagram::signalAspectFromPattern(s->type, pair));
    } else {
        const bool set = bitOf(value, bit);
        m_interlocking.showBusAspect(*s, set ? 1 : 0);
        text = set ? "1 - > HP1" : "0 - > HP0";
    }
    if (r == 2 || r == 5) {
        // The partner shares the changed bits: it shows what its own bits give it.
        m_interlocking.showBusAspect(*p, aspectFromByte(*p, value));
    } else if (r != 0 && !(twoBit && pair == 2)) {
        // The partner shows what this signal shows, by its own type and inversion, and is held
        // at stop over its own occupied block (SH1 is not repeated). On the same byte its record
        // first takes what its own bits in this byte give it: a held partner keeps that, not
        // the aspect it had before the byte (the walk reaches its own bits only later). Its bits
        // the byte leaves as they were show what its record shows: the byte may carry a waiting
        // write's decision there that write's sending has still to judge.
        if (const int moved = (oldValue ^ value) & diagram::signalBitMask(*p); (r == 6 || r == 3) && moved)
            m_interlocking.showBusAspect(
                *p, aspectFromByte(*p, (diagram::withSignalBits(value, *p, p->aspect) & ~moved) | (value & moved)));
        const InterlockingGate gate(m_layout);
        const int asked = diagram::partnerAspect(*s, s->aspect, *p);
        const int wanted = gate.partnerAspectToShow(s->partnerSignal, asked);
        if (gate.partnerLeftAlone(s->partnerSignal, asked)) {
            // Held: its holder decides it, and its bits stay as they are.
        } else if (r == 7) {
            m_interlocking.partnerFollows(s->partnerSignal, asked);
            m_drawer->drawSignal(s->partnerSignal, 1);
        } else {
            const int byte = r == 6 || r == 3 ? value : m_bus.imageValue(p->busLine, p->address);
            const int w = diagram::withSignalBits(byte, *p, wanted);
            const bool stop = diagram::signalShown(p->type, p->inverted != 0, wanted) == diagram::ShownHp0;
            if (w == byte || writeDependent(p->busLine, p->address, w, 0, KindSignal, stop ? diagram::signalBitMask(*p) : 0)) {
                m_interlocking.showBusAspect(*p, diagram::signalAspectFromByte(*p, w));
                m_drawer->drawSignal(s->partnerSignal, 1);
            }
        }
    }
    objectLog("Signal", number, [&] { return
              word(object_word::Signal) + (" " + threeDigits(number) + place(line, address, bit) + "),  ")
                  + word(object_word::WasSet) + (std::string(".  Bit(s) ") + text); });
    m_drawer->drawSignal(number, 1);
    if (r == 2 || r == 5)
        m_drawer->drawSignal(s->partnerSignal, 1);
}

int BusEvaluator::occupiedTurnoutBits(int line, int address) const
{
    return turnoutBitsWhere(line, address, [this](const diagram::Turnout &t) {
        const diagram::Block *b = at(m_layout.blocks, t.block);
        return b && diagram::blockStateOccupied(b->state);
    });
}

int BusEvaluator::turnoutBits(int line, int address) const
{
    return turnoutBitsWhere(line, address, [](const diagram::Turnout &) { return true; });
}

int BusEvaluator::turnoutBitsWhere(int line, int address, const std::function<bool(const diagram::Turnout &)> &is) const
{
    if (!isValidLine(line) || address < 1 || address > diagram::HighestObjectAddress)
        return 0;
    int bits = 0;
    for (int bit = 0; bit < 8; ++bit)
        for (const AddressAssignment &e : m_index.cell(line, address, bit))
            if (e.kind == KindTurnout)
                if (const diagram::Turnout *t = at(m_layout.turnouts, e.number); t && is(*t))
                    bits |= 1 << bit;
    return bits;
}

int BusEvaluator::signalBitsSharing(int line, int address, int bits) const
{
    if (bits == 0 || !isValidLine(line) || address < 1 || address > diagram::HighestObjectAddress)
        return 0;
    int shared = 0;
    // A signal's second bit has no entry of its own in the address index: the signals are asked.
    for (const diagram::Signal &s : m_layout.signals)
        if (s.type >= 1 && s.busLine == line && s.address == address && (diagram::signalBitMask(s) & bits))
            shared |= diagram::signalBitMask(s);
    return shared & 0xFF;
}

int BusEvaluator::signalBitsAtStop(int line, int address, int value) const
{
    if (!isValidLine(line) || address < 1 || address > diagram::HighestObjectAddress)
        return 0;
    int bits = 0;
    // Every signal has an entry at its first bit.
    for (int bit = 0; bit < 8; ++bit)
        for (const AddressAssignment &e : m_index.cell(line, address, bit))
            if (const diagram::Signal *s = e.kind == KindSignal ? at(m_layout.signals, e.number) : nullptr;
                s && s->type >= 1 && s->busLine == line && s->address == address
                && !diagram::signalShowsProceed(s->type, s->inverted != 0, diagram::signalAspectFromByte(*s, value)))
                bits |= diagram::signalBitMask(*s);
    return bits & 0xFF;
}

BusEvaluator::ThrowJudgement BusEvaluator::judgeThrow(const InterlockingGate &gate, const BusWrite &write, int mask,
                                                     int turnout, int value) const
{
    const BusWrite::EarlierDecision *earlier = write.decisionOf(mask);
    const int occupied = earlier ? earlier->occupiedTurnoutBits : write.occupiedTurnoutBits;
    const std::string &requester = earlier ? earlier->requester : write.requester;
    const GateRequester asked =
        earlier ? sendingRequest(earlier->requester, earlier->route) : sendingRequest(write.requester, write.route);
    GateRequester who = gate.rightsNow(asked);
    // The operator's throw under the train that stood there at the queueing (Shift) keeps
    // that decision; a route's hold since is judged all the same.
    who.shift = requester.empty() && (occupied & mask);
    ThrowJudgement judged{gate.mayThrowTurnout(turnout, who), who.route, 0};
    if (!judged.answer.allowed()) {
        const diagram::Turnout *t = at(m_layout.turnouts, turnout);
        const int position = t ? diagram::turnoutPositionFromBit(*t, (value & mask) != 0, m_settings.drehen) : 0;
        judged.relying = routeSettingTurnout(m_layout, gate, turnout, position);
        if (judged.relying > 0 && judged.relying != who.route)
            judged.answer = gate.mayThrowTurnout(
                turnout, sendingRequest(m_layout.routes[size_t(judged.relying)].requester, judged.relying));
    }
    return judged;
}

int BusEvaluator::refusedThrowBits(const BusWrite &write, int bits) const
{
    if (!isValidLine(write.line) || write.address < 1 || write.address > diagram::HighestObjectAddress)
        return 0;
    const InterlockingGate gate(m_layout);
    int refusedBits = 0;
    for (int bit = 0; bit < 8; ++bit) {
        const int mask = 1 << bit;
        if (!(bits & mask))
            continue;
        for (const AddressAssignment &e : m_index.cell(write.line, write.address, bit))
            if (e.kind == KindTurnout && !judgeThrow(gate, write, mask, e.number, write.value).answer.allowed())
                refusedBits |= mask;
    }
    return refusedBits;
}

int BusEvaluator::valueToSend(const BusWrite &write, std::vector<GateAnswer> &refused)
{
    int value = write.value & 0xFF;
    if (!isValidLine(write.line) || write.address < 1 || write.address > diagram::HighestObjectAddress)
        return value;
    const InterlockingGate gate(m_layout);
    // A turnout the write throws whose block a train entered since it was queued: only under
    // the requester's own train; otherwise its bit stays as the station has it, and a route
    // that asked for it is taken back. (A write put into the queue directly, not by the link,
    // carries no byte from before it: nothing to compare.) Each bit is judged for whoever
    // decided it: a write merged into this one left its requester, route and occupied bits
    // with the bits it changed; a route's rights end with its hold. A throw without a requester
    // under the train that stood there at the queueing (the operator's Shift) keeps that
    // decision; one with a requester is judged again. A route that holds the turnout and sets it
    // where the write throws it relies on the write: refused to whoever decided it, the throw is
    // judged as that route's, and the route is taken back as well when it is refused.
    const int before = write.valueBefore & 0xFF;
    std::vector<std::pair<int, GateAnswer>> routesRefused;
    auto takeBack = [&](int route, const GateAnswer &answer) {
        if (route > 0
            && std::none_of(routesRefused.begin(), routesRefused.end(), [&](const auto &r) { return r.first == route; }))
            routesRefused.emplace_back(route, answer);
    };
    for (int bit = 0; bit < 8 && write.echoLock; ++bit) {
        const int mask = 1 << bit;
        if (!((before ^ value) & mask) || (write.locoStopBits & mask))
            continue;
        for (const AddressAssignment &e : m_index.cell(write.line, write.address, bit)) {
            if (e.kind != KindTurnout)
                continue;
            const ThrowJudgement judged = judgeThrow(gate, write, mask, e.number, value);
            if (judged.answer.allowed())
                continue;
            value = (value & ~mask) | (before & mask);
            // The turnout stays commanded where the station keeps it.
            if (diagram::Turnout *t = at(m_layout.turnouts, e.number))
                t->commandedPosition = int8_t(diagram::turnoutPositionFromBit(*t, (before & mask) != 0, m_settings.drehen));
            refused.push_back(judged.answer);
            takeBack(judged.route, judged.answer);
            takeBack(judged.relying, judged.answer);
            break;
        }
    }
    if (m_switching)
        for (const auto &[route, answer] : routesRefused)
            m_switching->routeWriteRefused(route, answer);
    return signalsAtSending(write, value, &refused);
}

int BusEvaluator::signalsAtSending(const BusWrite &write, int value, std::vector<GateAnswer> *refused) const
{
    const InterlockingGate gate(m_layout);
    const int before = write.valueBefore & 0xFF;
    // A signal at proceed: never over an occupied block, and judged again by the holds
    // wherever the desk's write carries it: a route's check may have reserved its block since
    // the proceed was decided (also one merged into a write that stops another signal), and
    // one another controller set, or whose turnout moved since, goes out only where it may
    // lead.
    for (int bit = 0; bit < 8; ++bit) {
        for (const AddressAssignment &e : m_index.cell(write.line, write.address, bit)) {
            const diagram::Signal *s = e.kind == KindSignal ? at(m_layout.signals, e.number) : nullptr;
            if (!s || !diagram::signalShowsProceed(s->type, s->inverted != 0, aspectFromByte(*s, value)))
                continue;
            GateAnswer answer = gate.maySignalLeaveStop(e.number, sendingRequest());
            const bool clears = !diagram::signalShowsProceed(s->type, s->inverted != 0, aspectFromByte(*s, before));
            if (answer.allowed() && write.echoLock)
                answer = gate.mayLeadInto(e.number);
            const int stop = diagram::signalAspectFor(s->type, s->inverted != 0, diagram::ShownHp0);
            if (stop < 0)
                continue;
            if (answer.allowed()) {
                // A route clears its signal with its own element's write, after the writes of its
                // earlier elements: any other write (one decided before the route held the
                // signal, or merged with such a one) leaves it at stop while the route's
                // activation has yet to reach the signal or the route's own write of it waits,
                // while the signal stands at stop (the route's stop of it waits behind), or
                // would clear it while writes of the route still wait.
                // The route's own write is one in which the route set the signal's bits (not a
                // write of its other elements that another decision for the signal merged into).
                const int route = gate.routeHolding(diagram::KindSignal, e.number);
                const int bits = diagram::signalBitMask(*s);
                const bool routesOwn = write.carriesRoute(route, bits);
                // (A write left to its sending that changes the signal's bits itself is not in
                // its record yet.)
                const bool recordAtStop = !(write.evaluateWhenSent && ((write.replacedValue ^ write.value) & bits))
                    && !diagram::signalShowsProceed(s->type, s->inverted != 0, s->aspect);
                if (route > 0 && !routesOwn
                    && (gate.routeYetToClear(route, e.number) || recordAtStop
                        || m_bus.routeWriteWaiting(route, write.line, write.address, bits)
                        || (clears && m_bus.routeWriteWaiting(route))))
                    value = diagram::withSignalBits(value, *s, stop);
                continue;
            }
            value = diagram::withSignalBits(value, *s, stop);
            // A refusal only where the write (or one merged into it) set the signal's bits: one
            // that carries a proceed from before it, decided by no one here, goes out at stop
            // without a word (the signal's record went to stop when its block filled).
            int decided = (before ^ (write.value & 0xFF));
            for (const BusWrite::EarlierDecision &d : write.earlier)
                decided |= d.bits;
            if (decided & diagram::signalBitMask(*s))
                if (refused)
                    refused->push_back(answer);
        }
    }
    return value;
}

int BusEvaluator::refusedProceedBits(const BusWrite &write, int value, int bits) const
{
    if (!isValidLine(write.line) || write.address < 1 || write.address > diagram::HighestObjectAddress)
        return 0;
    return (value ^ signalsAtSending(write, value & 0xFF, nullptr)) & bits & 0xFF;
}

// ---------------------------------------------------------------- buttons and LEDs

void BusEvaluator::evaluateButton(int number, int line, int address, int bit, int value)
{
    if (number < 1 || number >= int(m_layout.buttons.size()))
        return;
    diagram::PushButton &b = m_layout.buttons[size_t(number)];
    const bool on = bitOf(value, bit);
    const bool momentary = on && b.resetTime > 0;
    b.state = on ? 1 : 0;
    if (momentary)
        b.pendingReset = m_switching->scheduleMomentaryReset(number, m_clock.nowMs() + b.resetTime);
    m_drawer->drawButton(number, 0);
    if (number <= diagram::LastPlainButton)
        objectLog("Taster", number, [&] {
            TraceText text = on ? "1  -> " + word(object_word::On) : "0  -> " + word(object_word::Off);
            if (momentary)
                text += ", " + word(object_word::ResetTime) + (" " + std::to_string(b.resetTime));
            return word(object_word::Button) + (" " + threeDigits(number) + place(line, address, bit) + "),  ")
                + word(object_word::WasSet) + ".  Bit " + text;
        });
}

void BusEvaluator::evaluateMultiButtons(int line, int address, int oldValue, int value)
{
    int m = 0;
    for (int bit = 0; bit < 8 && m == 0; ++bit)
        for (const AddressAssignment &e : m_index.cell(line, address, bit))
            if (e.kind == KindMultiButton) {
                m = e.number;
                break;
            }
    if (m < 1 || m >= int(m_layout.buttons.size()))
        return;
    // The group's members, or the multi button alone.
    const std::vector<int> &group = m_index.buttonGroup(m_layout.buttons[size_t(m)].group);
    const std::span<const int> members = group.empty() ? std::span<const int>(&m, 1) : std::span<const int>(group);

    int lowest = 0;
    while (lowest < 7 && !(((oldValue ^ value) >> lowest) & 1))
        ++lowest;
    for (int n : members) {
        if (n < 1 || n >= int(m_layout.buttons.size()))
            continue;
        diagram::PushButton &b = m_layout.buttons[size_t(n)];
        bool match = true;
        for (int pos = 0; pos < 8 && match; ++pos) {
            const int bit = 7 - pos;
            const char mask = pos < int(b.stateMask.size()) ? b.stateMask[size_t(pos)] : ' ';
            if (mask == 'X' || mask == 'x')
                continue;
            const char want = pos < int(b.onPattern.size()) ? b.onPattern[size_t(pos)] : ' ';
            if (want == '1')
                match = bitOf(value, bit);
            else if (want == '0')
                match = !bitOf(value, bit);
        }
        // The word of the state the member went to; none when it stayed.
        const TraceWord *turned = nullptr;
        if (match && b.state == 0) {
            b.state = 1;
            m_drawer->drawButton(n, 0);
            turned = &object_word::On;
        } else if (!match && b.state == 1) {
            b.state = 0;
            m_drawer->drawButton(n, 0);
            turned = &object_word::Off;
        }
        objectLog("Taster", m, [&] {
            const TraceText text = turned ? "-> " + word(*turned) : TraceText();
            return word(object_word::MultiButton) + (" " + threeDigits(m) + place(line, address, lowest) + "),  ")
                + word(object_word::WasSet) + "   " + text;
        });
    }
}

void BusEvaluator::evaluateLed(int number, int line, int address, int bit, int value)
{
    if (number < 0 || number >= int(m_layout.leds.size()))
        return;
    diagram::Led &led = m_layout.leds[size_t(number)];
    const bool set = bitOf(value, bit);
    led.state = set ? 1 : 0;
    m_drawer->updateLedImage(number);
    objectLog("LED", number, [&] { return
              word(object_word::Led) + (" " + threeDigits(number) + place(line, address, bit) + "),  ")
                  + word(object_word::WasSet) + (set ? ".  Bit: 1   -> " : ".  Bit: 0   -> ")
                  + word(set ? object_word::On : object_word::Off); });
}

// ---------------------------------------------------------------- turntables

void BusEvaluator::evaluateTurntable(int number, int line, int address, int value)
{
    // A turntable without a usable address is not driven: its byte is someone else's.
    if (!diagram::turntableUsable(m_layout, number))
        return;
    // The query is the desk's own command. Read back before the controller has answered it is
    // no answer (it would read as "turning to 0" and reset the target position).
    if (value == kTurntableQuery)
        return;
    const diagram::TurntableUpdate u = diagram::UpdateTurntableFromBus(m_layout, number, value);
    if (u.showValue >= 0)
        m_drawer->drawTurntable(number, u.showValue, u.showColour);
    if (u.releasedButton > 0)
        m_drawer->drawButton(u.releasedButton, 0);
    if (u.sendQuery)
        writeDependent(line, address, kTurntableQuery, kOriginTurntable, KindTurntable);
}

} // namespace buslink
