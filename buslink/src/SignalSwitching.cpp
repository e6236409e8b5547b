#include "buslink/Interlocking.h"
#include "buslink/SignalSwitching.h"

#include "buslink/InterlockingGate.h"
#include "diagram/LayoutLinks.h"

#include "common/TextLines.h"
#include "common/Val.h"
#include "common/ReadProblem.h"

#include <cmath>

namespace buslink
{

diagram::Signal *SignalSwitching::signalAt(int n)
{
    auto &table = m_ctx.layout().signals;
    return n >= 1 && size_t(n) < table.size() ? &table[size_t(n)] : nullptr;
}

const diagram::Signal *SignalSwitching::signalAt(int n) const
{
    const auto &table = m_ctx.layout().signals;
    return n >= 1 && size_t(n) < table.size() ? &table[size_t(n)] : nullptr;
}

void SignalSwitching::holdOverOccupiedBlock(int signal)
{
    if (m_ctx.interlocking.holdAtStopOverItsBlock(signal))
        logHeldAtStop(signal);
}

void SignalSwitching::logHeldAtStop(int signal)
{
    const diagram::Signal *s = signalAt(signal);
    if (!s)
        return;
    // Texts 205 "Signal", 202 "Block", 1475 "ist belegt  -> Signal bleibt auf Halt".
    m_ctx.desk.writeOperationLog(m_ctx.host.uiText(205) + " " + pad3(signal) + "  " + m_ctx.host.uiText(202) + " "
        + pad3(diagram::signalGuardedBlock(m_ctx.layout(), *s)) + " " + m_ctx.host.uiText(1475));
}

bool SignalSwitching::SetSignalAspect(int signal, int origin)
{
    diagram::Signal *s = signalAt(signal);
    if (!s)
        return true;
    holdOverOccupiedBlock(signal);
    LogSignalSwitch(signal);
    if (diagram::signalHasBusAddress(*s))
        return WriteSignalBits(signal, s->address, origin);
    // Without a bus address the signal is only shown, and its partner repeats it.
    m_ctx.drawer.drawSignal(signal, 1);
    diagram::Signal *p = signalAt(s->partnerSignal);
    if (!p || p == s)
        return true;
    // The partner shows what this signal shows, by its own type and inversion, and is held
    // at stop over its own occupied block.
    const int asked = diagram::partnerAspect(*s, s->aspect, *p);
    const InterlockingGate gate(m_ctx.layout());
    // A held partner is not this signal's to take to proceed: its bits stay as they are.
    if (gate.partnerLeftAlone(s->partnerSignal, asked)) {
        m_ctx.drawer.drawSignal(s->partnerSignal, 1);
        return true;
    }
    if (gate.partnerAspectToShow(s->partnerSignal, asked) != p->aspect) {
        m_ctx.interlocking.partnerFollows(s->partnerSignal, asked);
        if (diagram::signalHeldAtStop(m_ctx.layout(), *p, asked))
            logHeldAtStop(s->partnerSignal);
    }
    if (diagram::signalHasBusAddress(*p))
        return WriteSignalBits(s->partnerSignal, p->address, origin);
    m_ctx.drawer.drawSignal(s->partnerSignal, 1);
    return true;
}

bool SignalSwitching::WriteSignalBits(int signal, int address, int origin)
{
    diagram::Signal *s = signalAt(signal);
    if (!s || !isValidLine(s->busLine) || address < 1 || address > 127 || s->bit < 1 || s->bit > 8)
        return true;
    int value = diagram::withSignalBits(m_ctx.bus.imageValue(s->busLine, address), *s, s->aspect);
    const auto bits = diagram::signalBitMask;
    // A partner on other bits of the same byte goes out in the same write: a write of its own
    // would be overtaken by this one.
    if (const diagram::Signal *p = signalAt(s->partnerSignal); p && p != s && p->busLine == s->busLine
        && p->address == address) {
        const InterlockingGate gate(m_ctx.layout());
        if ((bits(*s) & bits(*p)) == 0) {
            // A held partner is not this write's to take to proceed: its bits go out as the byte
            // is going to show them (a waiting write may have sent it to stop since its record
            // went to proceed). A stop it follows whoever holds it.
            const int asked = diagram::partnerAspect(*s, s->aspect, *p);
            if (gate.partnerLeftAlone(s->partnerSignal, asked))
                value = (value & ~bits(*p)) | (m_ctx.bus.valueToBe(s->busLine, address) & bits(*p));
            else
                value = diagram::withSignalBits(value, *p, gate.partnerAspectToShow(s->partnerSignal, asked));
        }
    }

    BusWrite w;
    w.line = s->busLine;
    w.address = address;
    w.value = value & 0xFF;
    w.originTag = origin;
    w.timetableSequence = m_ctx.host.timetableSequence();
    w.timetableLine = m_ctx.host.timetableLine();
    w.objectKind = KindSignal;
    w.shownBits = bits(*s);   // the signal's record shows the value already
    w.route = m_writingRoute;
    if (m_writingRoute > 0)
        w.ownBits = bits(*s);
    w.stopsSignal = diagram::signalShown(s->type, s->inverted != 0, s->aspect) == diagram::ShownHp0;
    if (w.stopsSignal)
        w.stopBits = bits(*s);
    if (!m_ctx.bus.writeAndEvaluate(w)) {
        // The write was refused (a line its port cannot carry): the signal keeps showing
        // what its bits on the bus give.
        m_ctx.interlocking.showBusAspect(*s, diagram::signalAspectFromByte(*s, m_ctx.bus.imageValue(s->busLine, address)));
        m_ctx.drawer.drawSignal(signal, 1);
        return false;
    }
    return true;
}

GateAnswer SignalSwitching::SetSignalAspectForRoute(int signal, int aspect, int route, const std::string &requester)
{
    if (!signalAt(signal))
        return {};
    const GateAnswer answer = m_ctx.interlocking.switchSignal(signal, aspect, routeRequest(route, requester));
    // Refused, the signal shows what it showed; held at stop over its occupied block, the stop
    // goes out (and the element is refused all the same).
    if (!answer.allowed() && !answer.heldAtStopByItsBlock())
        return answer;
    if (answer.heldAtStopByItsBlock())
        logHeldAtStop(signal);
    m_writingRoute = route;
    const bool taken = SetSignalAspect(signal, 3);
    m_writingRoute = 0;
    m_ctx.drawer.drawSignal(signal, 1);
    if (!taken)
        return writeRefused(diagram::KindSignal, signal);
    return answer;
}

GateAnswer SignalSwitching::askAsOperator(int signal, int aspect, bool shift)
{
    const GateAnswer answer = m_ctx.interlocking.switchSignal(signal, aspect, operatorRequest(shift));
    if (answer.heldAtStopByItsBlock())
        logHeldAtStop(signal);
    if (answer.allowed() || answer.heldAtStopByItsBlock())
        return answer;
    // The signal's holder refused it, or the gate: each has its text.
    if (!refusedByHolder(signal, shift, aspect))
        m_ctx.desk.writeOperationLog(refusalText(answer, [this](int n) { return m_ctx.host.uiText(n); }));
    return answer;
}

std::string SignalSwitching::signalLogLine(int signal) const
{
    const diagram::Signal *s = signalAt(signal);
    if (!s)
        return {};
    const auto &ui = m_ctx.host;
    std::string n = pad3(signal);
    if (!common::trim(s->name).empty())
        n += "/" + s->name;
    std::string line = ui.uiText(380) + n + ", " + ui.uiText(219) + " " + std::to_string(s->busLine) + " (Com "
        + std::to_string(ui.comPortOfLine(s->busLine)) + "), " + ui.uiText(211) + " " + pad3(s->address) + ", "
        + ui.uiText(212) + " " + std::to_string(s->bit);
    // The log names what the signal shows, inversion included.
    static constexpr int kShownTexts[4] = { 338, 339, 340, 381 };
    std::string aspect;
    if (s->aspect >= 0 && s->aspect <= 3)
        aspect = " -> " + ui.uiText(kShownTexts[diagram::signalShown(s->type, s->inverted != 0, s->aspect)]);
    if (!s->requestLoco.empty())
        aspect += "  (" + s->requestLoco + ")";
    return line + aspect;
}

void SignalSwitching::LogSignalSwitch(int signal)
{
    std::string line = signalLogLine(signal);
    if (!line.empty())
        m_ctx.desk.writeOperationLog(line);
}

bool SignalSwitching::refusedByHolder(int signal, bool shift, int aspect)
{
    const diagram::Signal *s = signalAt(signal);
    if (!s || InterlockingGate(m_ctx.layout()).mayOperatorSwitchSignal(signal, shift, aspect).allowed())
        return false;
    m_ctx.desk.writeOperationLog(
        common::fillPlaceholders(m_ctx.host.uiText(1154), {common::zeroPadded(signal, 3), s->requestLoco}));
    return true;
}

void SignalSwitching::SetSignalAspectManually(int signal, int origin, bool shift)
{
    diagram::Signal *s = signalAt(signal);
    if (!s)
        return;
    const bool heldByItsHolder = !InterlockingGate(m_ctx.layout()).mayOperatorSwitchSignal(signal, shift, s->aspect).allowed();
    const GateAnswer answer = askAsOperator(signal, s->aspect, shift);
    if (!answer.allowed() && !answer.heldAtStopByItsBlock()) {
        // Refused by the gate, the record keeps showing what the bus shows.
        if (!heldByItsHolder && diagram::signalHasBusAddress(*s) && isValidLine(s->busLine))
            m_ctx.interlocking.showBusAspect(*s, diagram::signalAspectFromByte(*s, m_ctx.bus.imageValue(s->busLine, s->address)));
        return;
    }
    SetSignalAspect(signal, origin);
}

SignalClickResult SignalSwitching::HandleSignalClick(int signal, int part, bool ctrl, bool shift)
{
    using namespace diagram;
    SignalClickResult r;
    diagram::Signal *s = signalAt(signal);
    if (!s)
        return r;
    const int type = s->type;
    const bool inv = s->inverted != 0;
    const int shown = signalShown(type, inv, s->aspect);
    // What the click asks the signal to show; -1 leaves it as it is.
    int wanted = -1;
    std::string text;
    if (part == 5) {
        // The foot steps through what the type can show.
        switch (type) {
        case 1:
        case 7:
            wanted = shown == ShownHp0 ? ShownHp1 : ShownHp0;
            break;
        case 2:
        case 5:
            wanted = shown == ShownHp1 ? ShownHp0 : ShownHp1;
            break;
        case 3:
            wanted = shown == ShownHp0 ? ShownHp1 : shown == ShownHp1 ? ShownHp2 : shown == ShownHp2 ? ShownHp0 : -1;
            break;
        case 4:
            wanted = shown == ShownSh1 ? ShownHp0 : shown + 1;
            break;
        default:
            break;
        }
    } else if (type == 1) {
        wanted = part == 0 ? ShownHp0 : ShownHp1;
        text = part == 0 ? " -> HP0" : " -> HP1";
    } else if (type >= 2 && type <= 5) {
        if (part == 0) {
            wanted = ShownHp0;
            text = " -> HP0";
        } else if (part == 1) {
            wanted = ShownHp1;
            text = " -> HP1";
        } else if (part == 2 && ctrl && type == 4) {
            wanted = ShownSh1;
            text = " -> Sh1";
        } else if (part == 2) {
            wanted = ShownHp2;
            text = " -> HP2";
        }
    } else if (type == 6 || type == 7) {
        // Distant signals: lamp 1 expects proceed, lamp 2 expects stop, with Ctrl on type 6
        // expects proceed slowly (both bits).
        if (part == 1)
            wanted = ShownHp1;
        else if (part == 2 && ctrl && type == 6)
            wanted = ShownHp2;
        else if (part == 2)
            wanted = ShownHp0;
    }
    const int aspect = wanted < 0 ? -1 : signalAspectFor(type, inv, wanted);
    r.aspect = aspect < 0 ? s->aspect : aspect;
    r.text = text;
    // A held signal keeps its aspect: the record must keep showing what the bus shows.
    if (const GateAnswer answer = askAsOperator(signal, r.aspect, shift);
        !answer.allowed() && !answer.heldAtStopByItsBlock()) {
        r.aspect = s->aspect;
        return r;
    }
    SetSignalAspect(signal, OriginClick);
    r.aspect = s->aspect;
    r.switched = true;
    return r;
}

void SignalSwitching::UpdateAutomaticSignals(int announce)
{
    if (!m_ctx.settings.autoSignals) {
        if (announce)
            m_ctx.desk.sendNetStateMessage('S', 0, 0, 0, 0);
        return;
    }
    if (m_ctx.settings.sigSchalten == 1) {
        const int64_t step = std::llround(m_ctx.settings.sigZeit * 1000.0);
        int64_t due = m_ctx.clock.nowMs();
        const int count = int(m_ctx.layout().signals.size()) - 1;
        for (int n = 1; n <= count; ++n) {
            const diagram::Signal &s = m_ctx.layout().signals[size_t(n)];
            if (s.type <= 0 || s.block <= 0)
                continue;
            const int target = InterlockingGate::automaticTarget(m_ctx.layout(), s);
            if (target < 0 || target == s.aspect)
                continue;
            due += step;
            m_delayed.push_back(DelayedAspect { n, target, due });
        }
    }
    if (announce)
        m_ctx.desk.sendNetStateMessage('S', 1, 1, 0, 0);
}

void SignalSwitching::ProcessDelayedSignalAspects()
{
    if (!m_ctx.settings.autoSignals) {
        m_delayed.clear();
        return;
    }
    if (m_delayed.empty())
        return;
    const DelayedAspect d = m_delayed.front();
    if (d.dueTick > m_ctx.clock.nowMs())
        return;
    m_delayed.pop_front();
    // The block may have changed since the aspect was scheduled: the signal follows it as it
    // is now, so a stale proceed never reaches a signal whose block was entered meanwhile.
    diagram::Signal *s = signalAt(d.signal);
    if (!s)
        return;
    const int target = InterlockingGate(m_ctx.layout()).automaticAspect(d.signal);
    if (target < 0 || target == s->aspect || !m_ctx.interlocking.showAutomaticAspect(d.signal, target))
        return;
    SetSignalAspect(d.signal, OriginDelayedSignal);
}

void SignalSwitching::holdEnded(int signal, bool stopProceed)
{
    diagram::Signal *s = signalAt(signal);
    if (!s)
        return;
    const InterlockingGate gate(m_ctx.layout());
    // Another route that holds what it names and names the signal explains its aspect.
    if (gate.namingHolds(diagram::KindSignal, signal))
        return;
    // A stop is never refused by a hold: a proceed the ended hold leaves goes to stop also where
    // another holder has taken the signal since (it holds the signal, not the blocks behind it).
    if (stopProceed && diagram::signalShowsProceed(s->type, s->inverted != 0, s->aspect)
        && m_ctx.interlocking.stopSignal(signal))
        SetSignalAspect(signal, OriginRoute);
    // A held signal's holder decides what it shows next.
    if (!s->requestLoco.empty() || !m_ctx.settings.autoSignals)
        return;
    if (const int target = gate.automaticAspect(signal);
        target >= 0 && target != s->aspect && m_ctx.interlocking.showAutomaticAspect(signal, target))
        SetSignalAspect(signal, OriginDelayedSignal);
}

void SignalSwitching::stopProceedsIntoChangedBlocks()
{
    const auto &blocks = m_ctx.layout().blocks;
    if (m_seenReservation.size() != blocks.size()) {
        // A new layout: every block counts as changed once.
        m_seenReservation.assign(blocks.size(), 0);
        for (size_t n = 0; n < blocks.size(); ++n)
            m_seenReservation[n] = blocks[n].reservation + 1;
        m_seenOccupied.assign(blocks.size(), 0);
    }
    // Only a block some signal names, or a route's last block, has signals a change of it
    // concerns. (Copies of the links' lists: a switch below must not leave a stale one.)
    const diagram::LayoutLinks &links = diagram::layoutLinks(m_ctx.layout());
    const auto &withSignals = links.blocksWithSignals();
    m_blocksWithSignals.assign(withSignals.begin(), withSignals.end());
    m_lastBlocks.clear();
    for (const int r : links.routesWithEntries())
        m_lastBlocks.push_back(m_ctx.layout().routes[size_t(r)].lastBlock);
    // A train entering a block has passed the signals that let it in: those guarding the block
    // and those of a route whose last block it is go to stop behind it.
    auto entered = [&](int block) {
        if (block < 1 || size_t(block) >= blocks.size())
            return;
        const size_t n = size_t(block);
        const bool occupied = diagram::blockStateOccupied(blocks[n].state);
        if (occupied == (m_seenOccupied[n] != 0))
            return;
        m_seenOccupied[n] = occupied ? 1 : 0;
        if (!occupied)
            return;
        for (const int signal : diagram::signalsNamingBlock(m_ctx.layout(), block))
            stopWhereItMayNotLead(signal);
        for (const int r : diagram::layoutLinks(m_ctx.layout()).routesWithEntries())
            if (m_ctx.layout().routes[size_t(r)].lastBlock == block)
                for (const int signal : InterlockingGate(m_ctx.layout()).signalsOfRoute(r))
                    stopWhereItMayNotLead(signal);
    };
    for (const int block : m_blocksWithSignals)
        entered(block);
    for (size_t i = 0; i < m_lastBlocks.size(); ++i)
        entered(m_lastBlocks[i]);
    for (const int block : m_blocksWithSignals) {
        const size_t n = size_t(block);
        if (n >= blocks.size() || blocks[n].reservation == m_seenReservation[n])
            continue;
        m_seenReservation[n] = blocks[n].reservation;
        for (const int signal : diagram::signalsNamingBlock(m_ctx.layout(), block))
            stopWhereItMayNotLead(signal);
    }
}

void SignalSwitching::stopUnexplainedProceeds()
{
    const int count = int(m_ctx.layout().signals.size()) - 1;
    for (int n = 1; n <= count; ++n) {
        diagram::Signal &s = m_ctx.layout().signals[size_t(n)];
        if (!diagram::signalShowsProceed(s.type, s.inverted != 0, s.aspect)
            || InterlockingGate(m_ctx.layout()).proceedExplained(n, m_ctx.settings.autoSignals))
            continue;
        if (m_ctx.interlocking.stopSignal(n))
            SetSignalAspect(n, OriginRoute);
    }
}

void SignalSwitching::holdBegan(int signal)
{
    stopWhereItMayNotLead(signal);
}

void SignalSwitching::stopWhereItMayNotLead(int signal)
{
    diagram::Signal *s = signalAt(signal);
    // A stop is never refused; a proceed stands only where the holds let it lead.
    if (s && diagram::signalShowsProceed(s->type, s->inverted != 0, s->aspect)
        && !InterlockingGate(m_ctx.layout()).mayLeadInto(signal).allowed() && m_ctx.interlocking.stopSignal(signal))
        SetSignalAspect(signal, OriginRoute);
}

void SignalSwitching::startBatch(int mode)
{
    m_batch = SwitchBatch { true, mode, 0, 0 };
}

void SignalSwitching::SwitchAllSignalsStep()
{
    if (!m_batch.active)
        return;
    const int64_t now = m_ctx.clock.nowMs();
    if (m_batch.dueTick >= now)
        return;
    const int count = int(m_ctx.layout().signals.size()) - 1;
    int n = m_batch.next < 1 ? 1 : m_batch.next;
    while (n <= count && m_ctx.layout().signals[size_t(n)].firstPart <= 0)
        ++n;
    if (n > count) {
        m_batch.active = false;
        // Texts 1150 "... HP0 ... beendet", 1151 "... HP1 ... beendet".
        m_ctx.desk.writeOperationLog(m_ctx.host.uiText(m_batch.mode == 0 ? 1150 : 1151));
        return;
    }
    diagram::Signal &s = m_ctx.layout().signals[size_t(n)];
    bool switched = false;
    const int shown = diagram::signalShown(s.type, s.inverted != 0, s.aspect);
    // A write still waiting for the signal's byte (the bus monitor's, a client's) sets what the
    // station will show, and the record follows it only when it is sent: the stop is judged by
    // both.
    const bool stopped = shown == diagram::ShownHp0
        && (!diagram::signalHasBusAddress(s)
            || diagram::signalShown(s.type, s.inverted != 0,
                                    diagram::signalAspectFromByte(s, m_ctx.bus.valueToBe(s.busLine, s.address)))
                == diagram::ShownHp0);
    // A stop is never refused: every signal goes to stop, held or not. A signal held for a loco
    // or a route is not cleared by the batch, as it is not by a click.
    const bool held = !InterlockingGate(m_ctx.layout()).mayOperatorSwitchSignal(n, false).allowed();
    if ((m_batch.mode == 0 || m_batch.mode == 2) && !stopped) {
        if (m_ctx.interlocking.stopSignal(n)) {
            SetSignalAspect(n, OriginSignalBatchHp0);
            switched = true;
        }
    } else if (!held
               && ((m_batch.mode == 1 && shown != diagram::ShownHp1) || (m_batch.mode == 2 && stopped))) {
        const int proceed = diagram::signalAspectFor(s.type, s.inverted != 0, diagram::ShownHp1);
        if (const GateAnswer answer = proceed < 0 ? GateAnswer {} : askAsOperator(n, proceed, false);
            proceed >= 0 && (answer.allowed() || answer.heldAtStopByItsBlock())) {
            SetSignalAspect(n, OriginSignalBatchHp1);
            switched = true;
        }
    }
    if (switched)
        m_batch.dueTick = now + 250;
    m_batch.next = n + 1;
}

void SignalSwitching::ClearSignalHolder(int block, const std::string &loco, int releasingRoute)
{
    // Every signal of the block, whichever way its turnout lies (a block may have several),
    // except one another route of the same loco still holds.
    for (int n : diagram::signalsNamingBlock(m_ctx.layout(), block))
        if (m_ctx.interlocking.releaseHoldBehindTrain(diagram::KindSignal, n, loco, releasingRoute)) {
            // The block is free behind the train: a proceed its holder gave it is used up.
            holdEnded(n, true);
        }
}

} // namespace buslink
