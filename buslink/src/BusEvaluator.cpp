#include "buslink/BusEvaluator.h"

#include "buslink/BusLink.h"

#include <algorithm>
#include <cstdio>

namespace buslink {

namespace {

// Stand-ins for neighbours a program does not have.
ObjectDrawer &noDrawer()
{
    static ObjectDrawer d;
    return d;
}
DeskServices &noDesk()
{
    static DeskServices d;
    return d;
}
LocoControl &noLocos()
{
    static LocoControl l;
    return l;
}
SwitchingServices &noSwitching()
{
    static SwitchingServices s;
    return s;
}

} // namespace

std::string threeDigits(int number)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%03d", number);
    return buffer;
}

// ---------------------------------------------------------------- the bus link as BusAccess

int BusLinkAccess::imageValue(int line, int address) const
{
    return m_link.image().get(line, address);
}

int BusLinkAccess::valueToBe(int line, int address) const
{
    return m_link.writeQueue().waitingValue(line, address, m_link.image().get(line, address));
}

bool BusLinkAccess::routeWriteWaiting(int route, int line, int address, int bits) const
{
    return route > 0 && m_link.writeQueue().anyWaiting([=](const BusWrite &w) {
        return bits == 0 ? w.carriesRoute(route) : w.line == line && w.address == address && w.carriesRoute(route, bits);
    });
}

bool BusLinkAccess::writeWaiting(int line, int address) const
{
    return m_link.writeQueue().anyWaiting([=](const BusWrite &w) { return w.line == line && w.address == address; });
}

void BusLinkAccess::setImageValue(int line, int address, int value)
{
    m_link.m_image.set(line, address, value);
}

bool BusLinkAccess::queueWrite(const BusWrite &write)
{
    return m_link.queueWrite(write);
}

void BusLinkAccess::pushBusChange(int line, int address, int value)
{
    m_link.PushBusChange(line, address, value);
}

void BusLinkAccess::writeLocoByte(int address, int value)
{
    m_link.WriteLocoByte(address, value);
}

// ---------------------------------------------------------------- set-up

BusEvaluator::BusEvaluator(Interlocking &interlocking, AddressIndex &index, platform::Clock &clock,
                           const EvaluationSettings &settings, Hosts hosts)
    : m_interlocking(interlocking)
    , m_layout(interlocking.layout())
    , m_index(index)
    , m_clock(clock)
    , m_settings(settings)
    , m_bus(*hosts.bus)
    , m_drawer(hosts.drawer ? hosts.drawer : &noDrawer())
    , m_desk(hosts.desk ? hosts.desk : &noDesk())
    , m_locos(hosts.locos ? hosts.locos : &noLocos())
    , m_switching(hosts.switching ? hosts.switching : &noSwitching())
{
}

void BusEvaluator::setSwitching(SwitchingServices *switching)
{
    m_switching = switching ? switching : &noSwitching();
}

// ---------------------------------------------------------------- entry and dispatch

void BusEvaluator::evaluateBusChange(int line, int address, int oldValue, int newValue)
{
    evaluate(line, address, oldValue, newValue, 1);
}

void BusEvaluator::evaluateClientWrite(int line, int address, int oldValue, int newValue)
{
    evaluate(line, address, oldValue, newValue, 0);
}

void BusEvaluator::EvaluateBusChange(int line, int address, int value, int notify)
{
    evaluate(line, address, m_bus.imageValue(line, address), value, notify);
}

bool BusEvaluator::writeAndEvaluate(const BusWrite &write)
{
    if (!isValidLine(write.line) || write.address < 0 || write.address > 127)
        return false;
    const int value = write.value & 0xFF;
    // Evaluated against what the bus will hold before it, so the objects whose bits a waiting
    // write sets and this one does not follow this byte too.
    const int old = m_bus.valueToBe(write.line, write.address) & 0xFF;
    // A signal with a changed bit is evaluated on all its bits: a bit of it that an earlier
    // waiting write left to its sending is done here too, and that write's sending must not
    // evaluate it again from the byte it replaced.
    BusWrite queued = write;
    queued.shownBits |= signalBitsSharing(write.line, write.address, old ^ value);
    // A refused write changes nothing: the objects on the byte keep showing the bus.
    if (!m_bus.queueWrite(queued))
        return false;
    writtenUnderEvaluation(write.line, write.address, value);
    m_bus.pushBusChange(write.line, write.address, value);
    const bool held = m_holdCoupled;
    m_holdCoupled = held || write.holdCoupled;
    const int ownWrite = m_ownLocoWrite;
    m_ownLocoWrite = write.line == 0 ? write.address : -1;
    evaluate(write.line, write.address, old, value, write.fromClient ? 0 : 1);
    m_ownLocoWrite = ownWrite;
    m_holdCoupled = held;
    // The image holds the byte as the bus will: the producer's value with what the evaluation
    // wrote in between (a partner's stop), which a later write must not take back.
    m_bus.setImageValue(write.line, write.address, m_bus.valueToBe(write.line, write.address));
    return true;
}

void BusEvaluator::evaluate(int line, int address, int oldValue, int value, int notify)
{
    // Addresses 112..127 (the station's registers and power byte) are never evaluated.
    if (!isValidLine(line) || address < 0 || address > 111)
        return;
    oldValue &= 0xFF;
    value &= 0xFF;
    const int changed = oldValue ^ value;
    if (changed == 0)
        return;
    m_objectProtocolOn = m_desk->objectProtocolOn();
    m_traceOn = m_desk->traceOn();

    m_evaluating.push_back(Evaluating{line, address, value, 0, value});
    const size_t self = m_evaluating.size() - 1;
    struct Done {
        std::vector<Evaluating> &stack;
        ~Done() { stack.pop_back(); }
    } done{m_evaluating};

    if (!m_index.cell(line, address, 0).empty())
        evaluateMultiButtons(line, address, oldValue, value);

    Flow flow = Flow::Continue;
    for (int bit = 0; bit < 8 && flow == Flow::Continue; ++bit) {
        if (!((changed >> bit) & 1)) {
            feedbackAsShown(line, address, bit, value & ~m_evaluating[self].rewritten);
            continue;
        }
        // A reaction wrote the byte with this bit otherwise (a signal's partner on the same
        // byte): its objects show what that write puts on the bus, not this value; and an
        // object that reads other bits of the byte too (a signal's second bit) reads them as
        // that write leaves them.
        if ((m_evaluating[self].rewritten >> bit) & 1)
            continue;
        // By position, re-reading the size: the cell stays in place if the index changes.
        const AddressIndex::Cell &cell = m_index.cell(line, address, bit);
        for (size_t i = 0; i < cell.size(); ++i) {
            const AddressAssignment e = cell[i];
            const int rewritten = m_evaluating[self].rewritten;
            const int shown = (value & ~rewritten) | (m_evaluating[self].latest & rewritten);
            if (m_traceOn)
                traceEntry(e, line, address, bit, shown);
            Flow f = react(e, line, address, bit, oldValue, shown);
            if (f == Flow::Stop || f == Flow::StopSilently) {
                flow = f;
                break;
            }
            if (f == Flow::LastBit)
                flow = Flow::LastBit;
        }
    }
    if (flow == Flow::StopSilently)
        return;
    // The clients hear the byte as it goes out: with the writes its evaluation queued for it.
    if (notify)
        m_desk->sendNetStateMessage(20 + line, address, m_evaluating[self].latest, 0, 0);
}

BusEvaluator::Flow BusEvaluator::react(const AddressAssignment &e, int line, int address, int bit, int oldValue,
                                       int value)
{
    const bool set = (value >> bit) & 1;
    switch (e.kind) {
    case KindBlock:
        evaluateBlock(e.number, line, address, bit, set);
        return Flow::Continue;
    case KindDetectorFirst:
        return evaluateDetectorFirst(line, address, value);
    case KindDetectorSecond:
        evaluateDetectorSecond(line, address, value);
        return Flow::LastBit;
    case KindTurnout:
        evaluateTurnout(e.number, line, address, bit, value);
        return Flow::Continue;
    case KindTurnoutFeedback:
        evaluateTurnoutFeedback(e.number, line, address, bit, value);
        return Flow::Continue;
    case KindSignal:
        evaluateSignal(e.number, line, address, bit, oldValue, value);
        return Flow::Continue;
    case KindPushButton:
        evaluateButton(e.number, line, address, bit, value);
        return Flow::Continue;
    case KindLed:
        evaluateLed(e.number, line, address, bit, value);
        return Flow::Continue;
    case KindTurntable:
        evaluateTurntable(e.number, line, address, value);
        return Flow::Stop;
    case KindMonitorRow:
        m_desk->setMonitorCheckBox(430 + 8 * e.number + bit, set);
        return Flow::Continue;
    case KindThrottleLoco:
        evaluateThrottleLoco(e, line, address, oldValue, value);
        return Flow::StopSilently;
    case KindThrottleFunction:
        evaluateThrottleFunction(e.number, line, address, value);
        return Flow::Continue;
    case KindDelayedInput:
        if (bit == 7)
            decouplerBit(address, set);
        return Flow::Continue;
    case KindLocoEntry:
        evaluateLocoEntry(e.number, bit, oldValue, value);
        return Flow::Continue;
    default:
        // Multi buttons were evaluated for the whole byte; station power, level crossings and
        // unknown kinds have no reaction.
        return Flow::Continue;
    }
}

// ---------------------------------------------------------------- trace

std::string BusEvaluator::stamp() const
{
    return traceLinePrefix(m_clock.nowMs(), m_desk->timeOfDay());
}

std::string BusEvaluator::objectText(const AddressAssignment &e, int line, int address, int value) const
{
    const std::string nnn = threeDigits(e.number);
    auto named = [&](const char *word, const std::string &name) { return word + nnn + " (" + name + ")"; };
    auto &L = m_layout;
    auto valid = [](int n, size_t size) { return n >= 0 && size_t(n) < size; };
    switch (e.kind) {
    case KindBlock:
        return named("Block ", valid(e.number, L.blocks.size()) ? L.blocks[size_t(e.number)].shortName : "");
    case KindTurnout:
        return named("Weiche ", valid(e.number, L.turnouts.size()) ? L.turnouts[size_t(e.number)].name : "");
    case KindTurnoutFeedback:
        return named("Weiche-RM ", valid(e.number, L.turnouts.size()) ? L.turnouts[size_t(e.number)].name : "");
    case KindSignal:
        return named("Signal ", valid(e.number, L.signals.size()) ? L.signals[size_t(e.number)].name : "");
    case KindPushButton:
        return named("Taster ", valid(e.number, L.buttons.size()) ? L.buttons[size_t(e.number)].name : "");
    case KindMultiButton:
        return named("Taster-Multi ", valid(e.number, L.buttons.size()) ? L.buttons[size_t(e.number)].name : "");
    case KindLed:
        return named("LED ", valid(e.number, L.leds.size()) ? L.leds[size_t(e.number)].name : "");
    case KindThrottleLoco: {
        char step[8];
        std::snprintf(step, sizeof step, "%02d", value & 0x1F);
        return "Lok-Adr " + threeDigits(address) + ": " + m_locos->LocoNameByAddress(address) + ", FS: " + step
            + ((value & 0x20) ? ", rück." : ", vorw.") + ((value & 0x40) ? ", L-ein" : ", L-aus")
            + ((value & 0x80) ? ", H-ein" : ", H-aus");
    }
    case KindThrottleFunction:
        return "Lok-Funktion " + nnn;
    case KindMonitorRow:
        return "Steller " + nnn;
    case KindLevelCrossing:
        return "Schranke " + nnn;
    default:
        return "unbekannt! " + nnn + "Bus: " + std::to_string(line) + ", Adr: " + threeDigits(address) + ")";
    }
}

void BusEvaluator::traceEntry(const AddressAssignment &e, int line, int address, int bit, int value)
{
    const bool set = (value >> bit) & 1;
    m_desk->appendTrace(stamp() + " -  Auswertung:  " + "Bit " + std::to_string(bit)
                        + (set ? " = 1.   Objekt:  " : " = 0.   Objekt:  ") + objectText(e, line, address, value));
}

// ---------------------------------------------------------------- shared helpers

bool BusEvaluator::writeDependent(int line, int address, int value, int origin, int kind, int stopBits,
                                  const FollowAsker *asker)
{
    if (!isValidLine(line) || address < 0 || address > 127)
        return false;
    // A reaction decides the bits it changes in the byte under evaluation (and a stop's bits);
    // the others stay as the newest writes still waiting leave them. An older write evaluated
    // at its sending carries bits a newer waiting write has decided again since (a route's SX
    // bit set anew): this write goes out after that one and must not take them back.
    for (const Evaluating &e : m_evaluating)
        if (e.line == line && e.address == address && m_bus.writeWaiting(line, address)) {
            const int meant = ((value ^ e.value) | stopBits) & 0xFF;
            value = (m_bus.valueToBe(line, address) & ~meant) | (value & meant);
            break;
        }
    BusWrite w;
    w.line = line;
    w.address = address;
    w.value = value & 0xFF;
    w.originTag = origin;
    w.objectKind = kind;
    w.stopsSignal = stopBits != 0;
    w.stopBits = stopBits;
    if (asker) {
        w.requester = asker->requester;
        w.route = asker->route;
    }
    if (!m_bus.queueWrite(w))
        return false;
    // Not evaluated again: the reaction has set the object it meant. The network clients still
    // learn the byte, as they would have from its evaluation; of a byte under evaluation, the
    // evaluation tells them the byte with this write when it ends.
    const bool underEvaluation = writtenUnderEvaluation(line, address, value);
    if (address <= 111 && !underEvaluation)
        m_desk->sendNetStateMessage(20 + line, address, value & 0xFF, 0, 0);
    return true;
}

bool BusEvaluator::writtenUnderEvaluation(int line, int address, int value)
{
    bool found = false;
    for (Evaluating &e : m_evaluating)
        if (e.line == line && e.address == address) {
            e.rewritten |= (e.value ^ value) & 0xFF;
            e.latest = value & 0xFF;
            found = true;
        }
    return found;
}

bool BusEvaluator::turnoutInverted(const diagram::Turnout &t) const
{
    return (t.inverted != 0) != (m_settings.drehen != 0);
}

bool BusEvaluator::throttleFollowsBus(int n) const
{
    if (n < 0)
        return false;
    if (n <= 31)
        return (m_settings.regMask >> n) & 1;
    int k = n - 31;
    return k <= 31 && ((m_settings.regMask1 >> k) & 1);
}

} // namespace buslink
