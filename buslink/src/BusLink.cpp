#include "BusLinkInternal.h"
#include "buslink/LinkSettings.h"
#include "buslink/InterlockingGate.h"
#include "buslink/Switching.h"
#include "common/ReadProblem.h"

#include <algorithm>
#include <climits>
#include <utility>
#include <poll.h>

namespace buslink {

namespace {
// When a frame requested from the command station can be whole at the earliest: its request
// tick, its wire time (10 bits a byte) and a little more; 0 when the port awaits no frame (a
// command's one-byte answer is waited for on the port). Its first bytes need not end the
// worker's wait before then.
int64_t frameWireEnd(const SerialPortState &st, int expectedLength)
{
    if (st.kind != InterfaceKind::Station || expectedLength <= 1 || st.baud <= 0)
        return 0;
    return st.lastRequestTick + (int64_t(expectedLength) * 10000 + st.baud - 1) / st.baud + kAnswerSlackMs;
}

BusLinkReporter &nullReporter()
{
    static BusLinkReporter r;
    return r;
}
LocoSlotHost &nullSlotHost()
{
    static LocoSlotHost h;
    return h;
}
} // namespace

BusLink::BusLink(platform::Clock &clock, PortFactory factory, DeviceMap deviceMap)
    : m_clock(clock),
      m_factory(std::move(factory)),
      m_deviceMap(std::move(deviceMap)),
      m_reporter(&nullReporter()),
      m_slotHost(&nullSlotHost()),
      m_timeOfDay(localTimeOfDay)
{
    for (int p = 0; p <= kComPorts; ++p)
        m_runtime.push_back(std::make_unique<PortRuntime>());
    m_ctsMemory.fill(1);
    m_writes.setLocks(&m_lineLocks);
}

BusLink::~BusLink()
{
    for (auto &rt : m_runtime)
        if (rt->port)
            rt->port->close();
}

void BusLink::setReporter(BusLinkReporter *reporter)
{
    m_reporter = reporter ? reporter : &nullReporter();
}

void BusLink::setSlotHost(LocoSlotHost *host)
{
    m_slotHost = host ? host : &nullSlotHost();
}

BusLineEntry &BusLink::busLine(int line)
{
    if (!isValidLine(line)) {
        m_dummyLine = {};
        return m_dummyLine;
    }
    return m_lines[line];
}

ComPortInfo &BusLink::comPortInfo(int port)
{
    if (!isValidComPort(port)) {
        m_dummyInfo = {};
        return m_dummyInfo;
    }
    return m_comInfo[port];
}

const SerialPortState &BusLink::portState(int port) const
{
    return isValidComPort(port) ? m_portState[port] : m_dummyState;
}

void BusLink::setPortPreviousState(int port, int8_t state)
{
    if (isValidComPort(port))
        m_portState[port].previousState = state;
}

int BusLink::cachedCts(int port) const
{
    return isValidComPort(port) ? m_ctsMemory[port] : 0;
}

// ---------------------------------------------------------------- trace and evaluation

std::string BusLink::traceStamp() const
{
    return traceLinePrefix(m_clock.nowMs(), m_timeOfDay ? m_timeOfDay() : std::string());
}

void BusLink::trace(const char *direction, int port, int line, int address, int value, const std::string &suffix)
{
    if (!m_reporter->traceOn())
        return;
    m_reporter->appendTrace(formatBusTraceLine(m_clock.nowMs(), m_timeOfDay ? m_timeOfDay() : std::string(),
                                               direction, port, line, address, value, suffix));
}

void BusLink::traceText(const std::string &text)
{
    if (m_reporter->traceOn())
        m_reporter->appendTrace(text);
}

void BusLink::evaluate(int line, int address, int value)
{
    if (m_evaluator)
        m_evaluator->evaluateBusChange(line, address, m_image.get(line, address), value & 0xFF);
}

void BusLink::evaluateAndStore(int line, int address, int value)
{
    evaluateReading(line, address, m_image.get(line, address), value);
}

void BusLink::evaluateReading(int line, int address, int old, int value)
{
    const bool waited = m_lineLocks.queued(line, address);
    if (m_evaluator)
        m_evaluator->evaluateBusChange(line, address, old, value & 0xFF);
    // The objects show the reading now: a write of the byte still waiting and left to its
    // sending evaluates what it changes from there.
    if (waited)
        m_writes.objectsShow(line, address, old ^ value, value);
    storeEvaluated(line, address, value, waited);
}

void BusLink::storeEvaluated(int line, int address, int value, bool waited)
{
    // Stored over a write the evaluation queued, the byte would be taken for the one that
    // goes out, and a later write built on it would take that write's stop back.
    m_image.set(line, address, waited ? value : m_writes.waitingValue(line, address, value));
}

void BusLink::PushBusChange(int line, int address, int value)
{
    m_changes.push(line, address, value);
}

// ---------------------------------------------------------------- producers

void BusLink::evaluateSentWrite(const BusWrite &w, bool newerWaits, int held)
{
    if (!m_evaluator)
        return;
    int from = w.replacedValue & 0xFF, to = ((w.value & ~w.sentAgainBits) | w.sentAgainOwn) & 0xFF;
    to = (to & ~held) | (w.value & held);
    if (newerWaits) {
        // Only the bits whose evaluation is still pending are this write's: the others show
        // the newer writes already, and an object that reads several bits of the byte (a
        // signal's two bits) must find theirs there, not this older value's. A bit a newer
        // write left to its sending has still to evaluate shows the byte that write replaced:
        // its sending judges it (a signal's proceed may go out at stop).
        const int pending = from ^ to;
        const int shown = m_writes.objectsShown(w.line, w.address, m_image.get(w.line, w.address)) & 0xFF;
        // A signal with a bit pending here whose other bit shows something else than this write
        // sends (a newer write has it pending) would read an aspect nobody decided, one bit of
        // each: its other bits are read as the station holds them now, and the newer writes
        // evaluate them from there at their own sending.
        const int split = m_evaluator->signalBitsSharing(w.line, w.address, pending) & ~pending & (shown ^ to);
        from = (from & pending) | (shown & ~pending);
        to = (to & pending) | (shown & ~pending & ~split) | (to & split);
        if (split)
            m_writes.objectsShow(w.line, w.address, split, to);
    }
    if (w.fromClient)
        m_evaluator->evaluateClientWrite(w.line, w.address, from, to);
    else
        m_evaluator->evaluateBusChange(w.line, w.address, from, to);
}

void BusLink::followSentWrite(const BusWrite &w)
{
    // A newer write of the byte still waits (a signal's stop keeps its place): the image and
    // the objects show that one already, so this older value, on the bus until the newer one
    // follows, takes neither back.
    const bool newerWaits = m_lineLocks.queued(w.line, w.address);
    const int held = keepSentStops(w);
    // A write left to its sending is evaluated from the byte it replaced. Any other is
    // evaluated from the image (the image holds the value already when its producer evaluated
    // it, or a reaction queued it for a byte under evaluation, which set its objects itself).
    if (w.evaluateWhenSent) {
        evaluateSentWrite(w, newerWaits, held);
    } else if (!newerWaits) {
        evaluate(w.line, w.address, w.value);
    } else if (held && m_evaluator) {
        // Its producer set the records to its own value: the held signals go back to the stop.
        const int own = ((w.value & ~w.sentAgainBits) | w.sentAgainOwn) & 0xFF;
        m_evaluator->evaluateBusChange(w.line, w.address, own, (own & ~held) | (w.value & held));
    }
    if (!newerWaits)
        storeEvaluated(w.line, w.address, w.value & 0xFF, false);
}

int BusLink::keepSentStops(const BusWrite &w)
{
    if (!m_evaluator || w.sentAgainBits == 0)
        return 0;
    const int own = ((w.value & ~w.sentAgainBits) | w.sentAgainOwn) & 0xFF;
    const int bits = m_evaluator->signalBitsSharing(w.line, w.address, w.sentAgainBits);
    const int held = m_evaluator->refusedProceedBits(w, own, bits) & 0xFF;
    if (held)
        m_writes.objectsShow(w.line, w.address, held, w.value);
    return held;
}

InterfaceKind BusLink::configuredKind(int port) const
{
    if (!isValidComPort(port))
        return InterfaceKind::None;
    const int row = m_comInfo[port].row;
    return row >= 0 && row < int(interfaceTypes().size()) ? interfaceTypes()[size_t(row)].kind : InterfaceKind::None;
}

bool BusLink::lineCarried(int line) const
{
    return !(isValidLine(line) && line > 1 && m_lines[line].enabled
             && configuredKind(m_lines[line].comPort) == InterfaceKind::Station);
}

void BusLink::mirrorStationPower()
{
    const int port = stationPort();
    if (!stationPresent() || !isValidComPort(port) || portState(port).state != PortAnswering)
        return;
    if (m_lineLocks.held(0, kStationPowerAddress, m_clock.nowMs()))
        return;
    m_image.set(0, kStationPowerAddress, stationPowerFlag() ? 128 : 0);
}

void BusLink::dropWritesTo(int line, int address, int originTag)
{
    if (originTag >= 0)
        m_writes.removeWritesOf(line, address, originTag);
    else
        m_writes.removeWritesTo(line, address);
}

bool BusLink::queueWrite(const BusWrite &write)
{
    if (!isValidLine(write.line) || write.address < 0 || write.address > 127)
        return false;
    if (!lineCarried(write.line)) {
        // The station carries its buses 0 and 1 only: a write for another line mapped to its
        // port would go nowhere while the desk showed it done.
        if (!m_uncarriedLogged[size_t(write.line)].exchange(true))
            m_reporter->writeOperationLog(common::fillPlaceholders(
                m_reporter->uiText(1158),
                {std::to_string(write.line), std::to_string(m_lines[size_t(write.line)].comPort)}));
        return false;
    }
    BusWrite w = write;
    if (w.source == 0)
        w.source = WriteSourceScope::current();
    w.echoLock = true;
    // Left to its sending, the write is evaluated from the byte the bus holds before it: the
    // value of the latest write of the byte still waiting (its objects show it by then), else
    // the image.
    if (w.evaluateWhenSent)
        w.replacedValue = m_writes.waitingValue(w.line, w.address, m_image.get(w.line, w.address));
    if (!w.resent)
        w.queuedOver(m_image.get(w.line, w.address), m_evaluator ? m_evaluator->occupiedTurnoutBits(w.line, w.address) : 0);
    if (m_writes.append(w) == BusWriteQueue::Result::Full) {
        // Logged once for each run of refusals; the count follows with the next write taken.
        if (m_refusedWrites.fetch_add(1) == 0)
            m_reporter->writeOperationLog(common::fillPlaceholders(
                m_reporter->uiText(1159), {std::to_string(BusWriteQueue::kLaneCapacity), std::to_string(w.line),
                                           std::to_string(w.address)}));
        return false;
    }
    if (const uint64_t refused = m_refusedWrites.exchange(0); refused > 0)
        m_reporter->writeOperationLog(common::fillPlaceholders(m_reporter->uiText(1160), {std::to_string(refused)}));
    m_image.set(w.line, w.address, w.value);
    m_lineLocks.set(w.line, w.address, m_clock.nowMs() + kEchoLockMs);
    if (m_evaluator)
        m_evaluator->ownWriteQueued(w);
    return true;
}

void BusLink::writeSent(BusWrite &w)
{
    // The echo lock counts from the sending: a write that waited longer than the lock would
    // otherwise find the old reading taken as a change.
    if (w.echoLock)
        m_lineLocks.set(w.line, w.address, m_clock.nowMs() + kEchoLockMs);
    // Stops the bus did not show that this write takes back go out again first; its own value
    // for them follows in a write of its own, which waits for the reading that shows the stop.
    // A newer write of the byte that waits already holds the newest value: it waits itself
    // (or, if it stops a signal, is sent the same way in turn), and this write is evaluated
    // with its own value there, which the newer one carries. A write that stops a signal or a
    // loco never waits: where it takes back a stop no reading showed yet, that stop goes out
    // again in it the same way (the stops it carries went out in it: the write of its own
    // value waits).
    int tries = 0;
    const int lost = stopsShownLost(w);
    if (const int again = lost != 0 ? lost : stopsNotYetShown(w)) {
        const ShownCheck &c = m_shownChecks.at(w.line * kAddressSlots + w.address);
        BusWrite own = w;
        if (lost == 0) {
            own.stopsSignal = false;
            own.stopBits = 0;
            own.locoStopBits = 0;
        }
        tries = lost != 0 ? c.tries + 1 : c.tries;
        w.value = (w.value & ~again) | (c.expected & again);
        w.stopBits = (w.stopsSignal ? w.stopBits : 0) | again;
        w.stopsSignal = true;
        if (!m_lineLocks.queued(w.line, w.address)) {
            // Queued over the byte as this write leaves it; a full lane sends the write as it is.
            const int image = m_image.get(w.line, w.address);
            m_image.set(w.line, w.address, w.value);
            if (!queueWrite(own)) {
                w = own;
                m_image.set(w.line, w.address, image);
                tries = 0;
            }
        } else {
            w.sentAgainBits = again;
            w.sentAgainOwn = own.value & again;
        }
    }
    const int decided = w.value & 0xFF;
    judgeAtSending(w);
    awaitShown(w, decided);
    if (tries > 0)
        if (const auto it = m_shownChecks.find(w.line * kAddressSlots + w.address); it != m_shownChecks.end())
            it->second.tries = tries;
}

void BusLink::awaitShown(const BusWrite &w, int decided)
{
    if (!m_evaluator || !isValidLine(w.line) || !isValidAddress(w.address))
        return;
    const int sent = w.value & 0xFF;
    // Its stops: the signals it was queued to stop, those the sending put to stop, and those
    // it takes from proceed to an aspect that is none (a distant signal's "expect stop").
    const int atStop = m_evaluator->signalBitsAtStop(w.line, w.address, sent);
    const int stops = ((w.stopsSignal ? w.stopBits : 0) | ((sent ^ decided) | (sent ^ w.valueBefore)) & atStop) & 0xFF;
    // The other signals it changes: the aspects it clears them to.
    const int aspects =
        m_evaluator->signalBitsSharing(w.line, w.address, (sent ^ w.valueBefore) & 0xFF) & ~atStop & ~stops & 0xFF;
    const int thrown = (sent ^ w.valueBefore) & m_evaluator->turnoutBits(w.line, w.address) & 0xFF;
    const int key = w.line * kAddressSlots + w.address;
    auto it = m_shownChecks.find(key);
    if (it == m_shownChecks.end()) {
        if ((stops | aspects | thrown) == 0)
            return;
        it = m_shownChecks.emplace(key, ShownCheck{}).first;
    }
    ShownCheck &c = it->second;
    const int alike = ~(sent ^ c.expected) & 0xFF;
    c.stopBits = ((c.stopBits & alike) | stops) & ~aspects;
    c.aspectBits = ((c.aspectBits & alike) | aspects) & ~stops;
    c.turnoutBits = (c.turnoutBits & alike) | thrown;
    c.expected = sent;
    // The bits this write decides are its askers'; the others keep theirs.
    int own = stops | aspects | thrown;
    for (BusWrite::EarlierDecision &d : c.deciders)
        d.bits &= (c.stopBits | c.aspectBits | c.turnoutBits) & ~own;
    for (const BusWrite::EarlierDecision &d : w.earlier)
        if (d.bits & own) {
            c.deciders.push_back(d);
            c.deciders.back().bits &= own;
            own &= ~d.bits;
        }
    c.deciders.push_back({own, w.requester, w.route, w.occupiedTurnoutBits, w.originTag == OriginRoute && w.route > 0});
    std::erase_if(c.deciders, [](const BusWrite::EarlierDecision &d) { return d.bits == 0; });
    if (!w.resent) {
        c.tries = 0;
        c.lossLogged = false;
    }
    c.asked = w;
    c.sentMs = m_clock.nowMs();
    c.lastRead = -1;
    const int port = m_lines[size_t(w.line)].comPort;
    const InterfaceKind kind = isValidComPort(port) ? m_portState[size_t(port)].kind : InterfaceKind::None;
    c.reported = kind == InterfaceKind::Mc2004 || kind == InterfaceKind::Slx852;
    if ((c.stopBits | c.aspectBits | c.turnoutBits) == 0)
        m_shownChecks.erase(it);
}

int BusLink::shownValue(int line, int address, int busValue) const
{
    const auto it = m_shownChecks.find(line * kAddressSlots + address);
    if (it == m_shownChecks.end() || it->second.lossLogged)
        return busValue;
    const int bits = it->second.stopBits | it->second.aspectBits | it->second.turnoutBits;
    return (busValue & ~bits) | (it->second.expected & bits);
}

bool BusLink::writesUnshown() const
{
    return std::any_of(m_shownChecks.begin(), m_shownChecks.end(),
                       [](const auto &entry) { return !entry.second.lossLogged; });
}

bool BusLink::readingBeforeWriteShows(int line, int address, int64_t askedMs) const
{
    return m_lineLocks.held(line, address, askedMs);
}

int BusLink::takeShown(int line, int address, int value, Reading reading, int64_t askedMs)
{
    if (askedMs < 0)
        askedMs = m_clock.nowMs();
    if (reading == Reading::Read && isValidLine(line))
        m_lineReadMs[size_t(line)] = m_clock.nowMs();
    if (m_shownChecks.empty())
        return value;
    const int key = line * kAddressSlots + address;
    const auto it = m_shownChecks.find(key);
    if (it == m_shownChecks.end())
        return value;
    ShownCheck &c = it->second;
    if (reading == Reading::Read) {
        c.lastRead = value & 0xFF;
        c.lastReadMs = askedMs;
    }
    // Only the turnouts and signals the layout has now: a layout opened since keeps the stops
    // it is owed.
    c.turnoutBits &= m_evaluator ? m_evaluator->turnoutBits(line, address) : 0;
    c.aspectBits &= m_evaluator ? m_evaluator->signalBitsSharing(line, address, 0xFF) : 0;
    const int differ = (value ^ c.expected) & (c.stopBits | c.aspectBits | c.turnoutBits);
    const bool waiting = m_lineLocks.queued(line, address);
    const bool locked = readingBeforeWriteShows(line, address, reading == Reading::Read ? askedMs : m_clock.nowMs());
    if (differ == 0 || (reading == Reading::Report && !locked)) {
        m_shownChecks.erase(it);
        return value;
    }
    // Before the bus can show the write the reading is the old byte, and a newer write that
    // waits carries the bits again.
    const bool lost = reading == Reading::Read ? !locked : !waiting;
    if (lost) {
        c.read = value;
        if (c.tries < kResendTries) {
            ++c.tries;
            if (std::find(m_resendsDue.begin(), m_resendsDue.end(), key) == m_resendsDue.end())
                m_resendsDue.push_back(key);
        } else {
            if (!c.lossLogged) {
                c.lossLogged = true;
                m_reporter->writeOperationLog(common::fillPlaceholders(
                    m_reporter->uiText(1460), {std::to_string(line), std::to_string(address), binary8(c.expected),
                                               std::to_string(c.tries + 1), binary8(value)}));
            }
            // A turnout and a cleared signal take what the bus shows; a signal stays at stop.
            c.turnoutBits = 0;
            c.aspectBits = 0;
            const int held = c.stopBits;
            if (held == 0) {
                m_shownChecks.erase(it);
                return value;
            }
            return (value & ~held) | (c.expected & held);
        }
    }
    return (value & ~differ) | (c.expected & differ);
}

void BusLink::queueResends()
{
    const int64_t now = m_clock.nowMs();
    std::erase_if(m_shownChecks, [&](const auto &entry) {
        return entry.second.reported && !m_lineLocks.held(entry.first / kAddressSlots, entry.first % kAddressSlots, now);
    });
    for (const int key : std::exchange(m_resendsDue, {})) {
        const auto it = m_shownChecks.find(key);
        if (it == m_shownChecks.end())
            continue;
        const ShownCheck &c = it->second;
        const int line = key / kAddressSlots, address = key % kAddressSlots;
        const int bits = c.stopBits | c.aspectBits | c.turnoutBits;
        // The same bits over the byte as it is to be now, for whoever asked for them.
        BusWrite w;
        w.line = line;
        w.address = address;
        w.value = (m_writes.waitingValue(line, address, m_image.get(line, address)) & ~bits) | (c.expected & bits);
        w.valueBefore = (w.value & ~bits) | (c.read & bits);
        w.originTag = c.asked.originTag;
        w.timetableSequence = c.asked.timetableSequence;
        w.timetableLine = c.asked.timetableLine;
        w.objectKind = c.asked.objectKind;
        w.holdCoupled = c.asked.holdCoupled;
        w.source = c.asked.source;
        w.requester = c.asked.requester;
        w.route = c.asked.route;
        w.occupiedTurnoutBits = c.asked.occupiedTurnoutBits;
        // Each bit is judged again as it was decided: by whom, and with the turnouts that were
        // occupied then (a throw decided over a free block is not the operator's Shift because
        // the latest write of the byte was queued under a train).
        for (const BusWrite::EarlierDecision &d : c.deciders)
            if (d.requester != w.requester || d.route != w.route || d.occupiedTurnoutBits != w.occupiedTurnoutBits
                || d.byRoute != (w.originTag == OriginRoute && w.route > 0))
                w.earlier.push_back(d);
        w.stopsSignal = c.stopBits != 0;
        w.stopBits = c.stopBits;
        w.resent = true;
        queueWrite(w);
    }
}

void BusLink::judgeAtSending(BusWrite &w)
{
    if (!m_evaluator)
        return;
    // A write decided while the blocks its signals guard were free may go out after a train
    // entered one: such a signal goes out at stop. The image and the objects on the byte
    // follow the value sent, or with newer writes of the byte waiting, the latest of them (a
    // write evaluated at its sending is evaluated with it there).
    judgeCarriedThrows(w);
    std::vector<GateAnswer> refused;
    const int value = m_evaluator->valueToSend(w, refused) & 0xFF;
    for (const GateAnswer &answer : refused)
        m_reporter->writeOperationLog(refusalText(answer, [this](int n) { return m_reporter->uiText(n); }));
    const int decided = w.value & 0xFF;
    if (value == decided)
        return;
    w.value = value;
    const int corrected = value ^ decided;
    const int latest = m_writes.followSentCorrection(w.line, w.address, corrected, decided, value);
    if (latest < 0) {
        if (!w.evaluateWhenSent)
            evaluateAndStore(w.line, w.address, value);
        else
            m_image.set(w.line, w.address, value);
        return;
    }
    // Newer writes of the byte wait, built on the decided bits: they carry the sent ones now,
    // and the image and the objects show the latest of them. A write left to its sending still
    // evaluates its own pending bits; the corrected bits it had left to the later writes follow
    // with them.
    if (w.evaluateWhenSent) {
        const int pending = (w.replacedValue ^ decided) & 0xFF;
        w.replacedValue = (w.replacedValue & ~(corrected & ~pending)) | (value & corrected & ~pending);
    }
    // The evaluation may queue a write of the byte itself (a signal its train has reached
    // held at stop): the image then holds that one, not the value it replaced.
    if (latest != (m_image.get(w.line, w.address) & 0xFF)) {
        evaluate(w.line, w.address, latest);
        storeEvaluated(w.line, w.address, latest, false);
    }
}

namespace {

// The decisions a byte's check keeps for `bits` go with a write that carries those bits, ahead
// of its own: each bit is judged for whoever decided it.
void carryDecisions(BusWrite &w, const std::vector<BusWrite::EarlierDecision> &deciders, int bits)
{
    for (const BusWrite::EarlierDecision &d : deciders)
        if (d.bits & bits) {
            w.earlier.insert(w.earlier.begin(), d);
            w.earlier.front().bits &= bits;
            bits &= ~d.bits;
        }
}

} // namespace

void BusLink::judgeCarriedThrows(BusWrite &w) const
{
    if (!w.echoLock || !isValidLine(w.line) || !isValidAddress(w.address))
        return;
    const auto it = m_shownChecks.find(w.line * kAddressSlots + w.address);
    if (it == m_shownChecks.end())
        return;
    const ShownCheck &c = it->second;
    if (c.reported || c.lastRead < 0 || c.lastReadMs < c.sentMs + kEchoLockMs)
        return;
    // The bus, read after the last write's echo lock, shows where the byte's turnouts lie: this
    // write moves one wherever it differs from that reading, and a throw it is refused falls
    // back to that reading, never to an earlier write's value the bus does not show.
    const int carried = (c.lastRead ^ c.expected) & c.turnoutBits & ~(w.value ^ c.expected) & ~(w.value ^ w.valueBefore)
        & 0xFF;
    const int turnouts = m_evaluator ? m_evaluator->turnoutBits(w.line, w.address) & 0xFF : c.turnoutBits;
    w.valueBefore = (w.valueBefore & ~turnouts) | (c.lastRead & turnouts);
    // The earlier write's throws the bus does not show, which this write carries as that write
    // sent them without deciding them itself, are judged for whoever decided them.
    carryDecisions(w, c.deciders, carried);
}

bool BusLink::shownStillOpen(const ShownCheck &c, int line) const
{
    if (c.reported || c.lossLogged || !m_evaluator)
        return false;
    const int64_t lockEnd = c.sentMs + kEchoLockMs;
    return !(c.lastRead >= 0 && c.lastReadMs >= lockEnd) && m_clock.nowMs() < lockEnd + kThrowShownWaitMs
        && m_lineReadMs[size_t(line)] >= c.sentMs;
}

int BusLink::unshownStopsTakenBack(const ShownCheck &c, const BusWrite &w)
{
    // A reading asked for since the sending that shows the stops: the station took them.
    int unshown = c.stopBits & (w.value ^ c.expected) & 0xFF;
    if (c.lastRead >= 0 && c.lastReadMs >= c.sentMs)
        unshown &= c.lastRead ^ c.expected;
    return unshown;
}

bool BusLink::waitsForShown(const BusWrite &w) const
{
    if (!w.echoLock || w.stopsSignal || w.locoStopBits != 0 || !isValidLine(w.line) || !isValidAddress(w.address))
        return false;
    const auto it = m_shownChecks.find(w.line * kAddressSlots + w.address);
    if (it == m_shownChecks.end())
        return false;
    const ShownCheck &c = it->second;
    if (!shownStillOpen(c, w.line))
        return false;
    if (unshownStopsTakenBack(c, w) != 0)
        return true;
    if (c.turnoutBits == 0)
        return false;
    // Only where it matters: a turnout whose bit the write carries as the last write sent it is
    // judged for whoever decided that throw, one it sends back for whoever decided this write's
    // bit; where either would be refused now, the station must first show where it lies.
    BusWrite probe = w;
    const int carried = c.turnoutBits & ~(w.value ^ c.expected) & ~(w.value ^ w.valueBefore) & 0xFF;
    carryDecisions(probe, c.deciders, carried);
    return m_evaluator->refusedThrowBits(probe, c.turnoutBits) != 0;
}

int BusLink::stopsNotYetShown(const BusWrite &w) const
{
    if (!w.echoLock || (!w.stopsSignal && w.locoStopBits == 0) || !isValidLine(w.line) || !isValidAddress(w.address))
        return 0;
    const auto it = m_shownChecks.find(w.line * kAddressSlots + w.address);
    if (it == m_shownChecks.end() || !shownStillOpen(it->second, w.line))
        return 0;
    return unshownStopsTakenBack(it->second, w);
}

int BusLink::stopsShownLost(const BusWrite &w) const
{
    if (!w.echoLock || !isValidLine(w.line) || !isValidAddress(w.address))
        return 0;
    const auto it = m_shownChecks.find(w.line * kAddressSlots + w.address);
    if (it == m_shownChecks.end())
        return 0;
    const ShownCheck &c = it->second;
    if (c.reported || c.lossLogged || c.tries >= kResendTries || c.lastRead < 0 || c.lastReadMs < c.sentMs + kEchoLockMs)
        return 0;
    return c.stopBits & (c.lastRead ^ c.expected) & (w.value ^ c.expected) & 0xFF;
}

void BusLink::WriteLocoByte(int address, int value)
{
    // Never a loco byte at an address no SX1 loco can have (0 reads as "no address").
    if (!sxLocoAddressInRange(address))
        return;
    BusWrite w;
    w.line = 0;
    w.address = address;
    w.value = value;
    w.originTag = OriginLocoByte;
    queueWrite(w);
    m_slotHost->locoByteWritten(address, value);
}

// ---------------------------------------------------------------- port I/O

bool BusLink::send(int port, const std::vector<uint8_t> &bytes)
{
    if (!isValidComPort(port))
        return false;
    auto &rt = *m_runtime[port];
    if (!rt.port || m_portState[port].handle == 0)
        return false;
    if (!rt.port->write(bytes)) {
        portVanished(port);
        return false;
    }
    return true;
}

int BusLink::waiting(int port)
{
    if (!isValidComPort(port))
        return 0;
    auto &rt = *m_runtime[port];
    if (!rt.port || m_portState[port].handle == 0)
        return 0;
    int n = rt.port->bytesWaiting();
    return n < 0 ? 0 : n;
}

int BusLink::readInto(int port, uint8_t *buffer, int count)
{
    if (!isValidComPort(port) || count <= 0)
        return 0;
    auto &rt = *m_runtime[port];
    if (!rt.port || m_portState[port].handle == 0)
        return 0;
    int got = 0;
    while (got < count) {
        int r = rt.port->readAvailable(buffer + got, count - got);
        if (r < 0) {
            portVanished(port);
            return 0;
        }
        if (r == 0)
            break;
        got += r;
    }
    return got;
}

void BusLink::dropInput(int port)
{
    uint8_t scratch[256];
    for (int guard = 0; guard < 64; ++guard) {
        int n = waiting(port);
        if (n <= 0)
            break;
        if (readInto(port, scratch, n < int(sizeof scratch) ? n : int(sizeof scratch)) <= 0)
            break;
    }
    if (isValidComPort(port))
        m_runtime[port]->inbox.clear();
}

bool BusLink::ctsOf(int port)
{
    auto &rt = *m_runtime[port];
    if (!rt.port || m_portState[port].handle == 0)
        return false;
    return rt.port->cts(true);
}

void BusLink::portVanished(int port)
{
    auto &rt = *m_runtime[port];
    if (rt.port)
        rt.port->close();
    rt.port.reset();
    rt.inbox.clear();
    m_portState[port].handle = 0;
    m_portState[port].state = PortOpenFailed;
    rt.retry = true;
    rt.retryDue = m_clock.nowMs() + kReopenRetryMs;
}

void BusLink::retryVanishedPorts()
{
    int64_t now = m_clock.nowMs();
    for (int p = 1; p <= kComPorts; ++p) {
        auto &rt = *m_runtime[p];
        if (!rt.retry || rt.retryDue > now || m_portState[p].handle != 0)
            continue;
        bool first = true;
        bool opened = false;
        for (int l = 0; l < kBusLines; ++l) {
            if (!m_lines[l].enabled || m_lines[l].comPort != p)
                continue;
            if (first) {
                opened = openPortForLine(l, nullptr);
                first = false;
                if (!opened)
                    break;
            } else {
                startSecondLine(p, l);
            }
        }
        if (opened) {
            rt.retry = false;
            noteStationPort();
        } else {
            rt.retry = true;
            rt.retryDue = m_clock.nowMs() + kReopenRetryMs;
        }
    }
}

// Ready: a whole answer or new bytes wait, the next pass has work. Poll: nothing waits, the
// descriptor wakes the worker when bytes come. Skip: a kind-1/4 port or the station holds
// bytes that are not exactly the answer it takes; its descriptor stays readable, so waiting on
// it would return at once, pass after pass, until the time-out drops them.
BusLink::PortWait BusLink::portWait(int p) const
{
    const auto &rt = *m_runtime[p];
    const int w = rt.port->bytesWaiting();
    switch (m_portState[p].kind) {
    case InterfaceKind::SxTwoByte:
    case InterfaceKind::SxTwoByteFast:
    case InterfaceKind::Station: {
        const int complete = m_portState[p].kind == InterfaceKind::Station ? m_expectedLength
                             : m_portState[p].pollPage == 127       ? 1
                                                                    : 8;
        if (w <= 0)
            return m_clock.nowMs() < frameWireEnd(m_portState[p], m_expectedLength) ? PortWait::Skip : PortWait::Poll;
        return w == complete ? PortWait::Ready : PortWait::Skip;
    }
    case InterfaceKind::Mc2004:
    case InterfaceKind::Slx852: {
        const size_t message = m_portState[p].kind == InterfaceKind::Mc2004 ? 3 : 2;
        return w > 0 || rt.inbox.size() >= message ? PortWait::Ready : PortWait::Poll;
    }
    default:
        return w > 0 ? PortWait::Ready : PortWait::Poll;
    }
}

std::vector<int> BusLink::portDescriptors() const
{
    std::vector<int> fds;
    for (int p = 1; p <= kComPorts; ++p) {
        const auto &rt = *m_runtime[p];
        if (!rt.port || m_portState[p].handle == 0 || portWait(p) == PortWait::Skip)
            continue;
        int fd = rt.port->fileDescriptor();
        if (fd >= 0)
            fds.push_back(fd);
    }
    return fds;
}

int64_t BusLink::exchangeDueMs(int64_t now) const
{
    if (!m_writes.empty())
        return now;
    int64_t due = INT64_MAX;
    for (int p = 1; p <= kComPorts; ++p) {
        const auto &rt = *m_runtime[p];
        const SerialPortState &st = m_portState[p];
        if (st.handle == 0 || !rt.port) {
            if (rt.retry)
                due = std::min(due, rt.retryDue);
            continue;
        }
        if (st.kind != InterfaceKind::Station || m_expectedLength <= 0 || st.baud <= 0)
            return now;
        const int w = rt.port->bytesWaiting();
        if (w <= 0) {
            due = std::min(due, st.lastRequestTick + m_stationTimeoutMs + 1);
            const int64_t wireEnd = frameWireEnd(st, m_expectedLength);
            if (now < wireEnd)
                due = std::min(due, wireEnd);
        } else if (w < m_expectedLength) {
            // 10 bits a byte on the line, and a little more: bytes reach the port in bursts
            // (a station's own pace, an adapter's latency), and a wait that ends just before
            // the last burst costs a second one.
            const int64_t restMs = (int64_t(m_expectedLength - w) * 10000 + st.baud - 1) / st.baud;
            due = std::min(due, now + restMs + kAnswerSlackMs);
        } else {
            return now;
        }
    }
    return due;
}

// A device that went away (USB adapter unplugged, pseudo-terminal closed) reports an error or a
// hang-up on its descriptor; such a port is marked failed and retried like a failed write.
void BusLink::dropHungUpPorts()
{
    std::vector<pollfd> fds;
    std::vector<int> ports;
    for (int p = 1; p <= kComPorts; ++p) {
        auto &rt = *m_runtime[p];
        if (!rt.port || m_portState[p].handle == 0)
            continue;
        int fd = rt.port->fileDescriptor();
        if (fd < 0)
            continue;
        fds.push_back(pollfd{fd, POLLIN, 0});
        ports.push_back(p);
    }
    if (fds.empty() || ::poll(fds.data(), fds.size(), 0) <= 0)
        return;
    for (size_t i = 0; i < fds.size(); ++i)
        if (fds[i].revents & (POLLERR | POLLHUP | POLLNVAL))
            portVanished(ports[i]);
}

bool BusLink::waitForPortInput(int maxMs)
{
    if (maxMs > 2)
        maxMs = 2;
    if (maxMs < 0)
        maxMs = 0;
    std::vector<pollfd> fds;
    std::vector<int> ports;
    for (int p = 1; p <= kComPorts; ++p) {
        auto &rt = *m_runtime[p];
        if (!rt.port || m_portState[p].handle == 0)
            continue;
        const PortWait wait = portWait(p);
        if (wait == PortWait::Ready)
            return true;
        if (wait == PortWait::Skip)
            continue;
        int fd = rt.port->fileDescriptor();
        if (fd >= 0) {
            fds.push_back(pollfd{fd, POLLIN, 0});
            ports.push_back(p);
        }
    }
    if (fds.empty()) {
        if (maxMs > 0)
            m_clock.sleepMs(maxMs);
        return false;
    }
    int r = ::poll(fds.data(), fds.size(), maxMs);
    if (r <= 0)
        return false;
    bool input = false;
    for (size_t i = 0; i < fds.size(); ++i) {
        if (fds[i].revents & (POLLERR | POLLHUP | POLLNVAL))
            portVanished(ports[i]);
        else if (fds[i].revents & POLLIN)
            input = true;
    }
    return input;
}

// ---------------------------------------------------------------- opening and closing

void BusLink::LoadInterfaceTypes()
{
    (void)interfaceTypes();
    m_ctsMemory.fill(1);
}

int BusLink::baudFor(int port) const
{
    if (!isValidComPort(port))
        return 0;
    const ComPortInfo &info = m_comInfo[port];
    if (info.row < 0 || info.row >= int(interfaceTypes().size()))
        return 0;
    const auto &bauds = interfaceTypes()[size_t(info.row)].bauds;
    if (info.baudChoice < 0 || info.baudChoice >= int(bauds.size()))
        return 0;
    return bauds[size_t(info.baudChoice)];
}

void BusLink::ProbeComPorts()
{
    for (int p = 1; p <= kComPorts; ++p) {
        if (m_portState[p].state != PortClosed)
            continue;
        auto port = m_factory ? m_factory() : nullptr;
        platform::SerialSettings s;
        s.baud = 57600;
        s.rtsOn = false;
        bool ok = port && port->open(m_deviceMap(p), s);
        m_comInfo[p].exists = ok ? 1 : 0;
        if (port)
            port->close();
    }
}

bool BusLink::lineUsesPort(int line, int port) const
{
    return isValidLine(line) && m_lines[line].enabled && m_lines[line].comPort == port;
}

int BusLink::firstLineOfPort(int port) const
{
    for (int l = 0; l < kBusLines; ++l)
        if (m_lines[l].comPort == port)
            return l;
    return -1;
}

bool BusLink::openPortForLine(int line, bool *newlyOpened)
{
    int p = m_lines[line].comPort;
    SerialPortState &st = m_portState[p];
    auto &rt = *m_runtime[p];
    m_stationPort = p;
    int baud = baudFor(p);
    std::string portString = "COM" + std::to_string(p) + ":" + std::to_string(baud) + ",n,8,1";
    rt.port = m_factory ? m_factory() : nullptr;
    platform::SerialSettings s;
    s.baud = baud;
    s.rtsOn = true;
    if (baud <= 0 || !rt.port || !rt.port->open(m_deviceMap(p), s)) {
        rt.port.reset();
        st.handle = 0;
        st.state = PortOpenFailed;
        return false;
    }
    if (newlyOpened)
        *newlyOpened = true;
    rt.inbox.clear();
    m_comInfo[p].portString = portString;
    st.handle = p;
    st.state = PortOpen;
    st.pollPage = 0;
    rt.staleReadings = 0;
    st.lastRequestTick = m_clock.nowMs();
    st.kind = interfaceTypes()[size_t(m_comInfo[p].row)].kind;
    st.baud = baud;
    m_stationPresent = false;
    startPortKind(p, line);
    if (m_portState[p].handle != 0)
        noteLineOpened(p, line);
    return m_portState[p].handle != 0;
}

void BusLink::startPortKind(int p, int line)
{
    switch (m_portState[p].kind) {
    case InterfaceKind::Station:
        stationStart(p);
        break;
    case InterfaceKind::SxTwoByte:
    case InterfaceKind::SxTwoByteFast:
        send(p, sxPollRequest(0));
        break;
    case InterfaceKind::Mc2004:
        if (ctsOf(p))
            StartMc2004Bus(0, p);
        else
            m_portState[p].state = PortNoAnswer;
        break;
    case InterfaceKind::Slx852:
        StartSlx852Bus(0, p);
        if (m_portState[p].handle != 0)
            m_portState[p].state = PortAnswering;
        break;
    default:
        break;
    }
}

bool BusLink::linesShareOneBus(int p, int l0, int line) const
{
    return buslink::linesShareOneBus(m_portState[p].kind, m_lines[size_t(l0)].sxBus != 0, m_lines[size_t(line)].sxBus != 0);
}

void BusLink::noteLineOpened(int p, int line)
{
    m_lineOpenedOn[size_t(line)] = LineBinding{p, m_portState[p].kind, m_lines[size_t(line)].sxBus != 0};
}

void BusLink::startSecondLine(int p, int line)
{
    // A line that joins a port takes the image of the port's first line only when both are
    // one bus and the line was not read through this port before: another bus's bytes would
    // be evaluated against as this bus's, and a port opened again keeps what its lines read.
    const int l0 = firstLineOfPort(p);
    const LineBinding here{p, m_portState[p].kind, m_lines[size_t(line)].sxBus != 0};
    if (l0 >= 0 && l0 != line && linesShareOneBus(p, l0, line) && m_lineOpenedOn[size_t(line)] != here)
        for (int a = 0; a <= 111; ++a)
            m_image.set(line, a, m_image.get(l0, a));
    if (m_portState[p].handle == 0)
        return;
    noteLineOpened(p, line);
    if (m_portState[p].kind == InterfaceKind::Mc2004) {
        bool cts = ctsOf(p);
        if (cts && m_lines[line].sxBus != 0)
            StartMc2004Bus(1, p);
        if (!cts)
            m_portState[p].state = PortNoAnswer;
    } else if (m_portState[p].kind == InterfaceKind::Slx852) {
        if (m_lines[line].sxBus != 0)
            StartSlx852Bus(1, p);
    }
}

void BusLink::OpenAllSerialPorts()
{
    for (int p = 1; p <= kComPorts; ++p) {
        auto &rt = *m_runtime[p];
        if (m_portState[p].handle > 0 && rt.port)
            rt.port->close();
        rt.port.reset();
        rt.inbox.clear();
        m_portState[p].handle = 0;
        m_portState[p].state = PortClosed;
    }
    for (auto &logged : m_uncarriedLogged)
        logged = false;
    for (int l = 0; l < kBusLines; ++l) {
        if (!m_lines[l].enabled)
            continue;
        int p = m_lines[l].comPort;
        if (!isValidComPort(p))
            continue;
        if (m_portState[p].handle == 0) {
            bool opened = openPortForLine(l, nullptr);
            auto &rt = *m_runtime[p];
            if (opened)
                rt.retry = false;
            else if (rt.retry)
                rt.retryDue = m_clock.nowMs() + kReopenRetryMs;
        } else {
            startSecondLine(p, l);
        }
    }
    noteStationPort();
}

// Every open records its port and clears the station flag; a command station opened before a
// PC interface would so be forgotten. The station flag and port are kept for the open station.
void BusLink::noteStationPort()
{
    for (int p = kComPorts; p >= 1; --p) {
        if (m_portState[p].handle != 0 && m_portState[p].kind == InterfaceKind::Station) {
            m_stationPresent = true;
            m_stationPort = p;
            return;
        }
    }
}

void BusLink::closeOne(int p)
{
    auto &rt = *m_runtime[p];
    if (m_portState[p].handle > 0 && rt.port) {
        if (m_portState[p].kind == InterfaceKind::Mc2004)
            ResetMc2004Interface(p);
        if (rt.port)
            rt.port->close();
    }
    rt.port.reset();
    rt.inbox.clear();
    m_portState[p].handle = 0;
}

void BusLink::CloseSerialPorts(int port)
{
    if (port >= 1) {
        if (!isValidComPort(port))
            return;
        closeOne(port);
        m_portState[port].state = PortClosed;
        m_runtime[port]->retry = false;   // closed on purpose: not retried
        return;
    }
    for (int p = 1; p <= kComPorts; ++p) {
        closeOne(p);
        m_portState[p].state = PortClosed;
        m_runtime[p]->retry = false;
    }
}

// ---------------------------------------------------------------- sending queued writes

void BusLink::SendQueuedBusWrite()
{
    auto portOf = [this](const BusWrite &x) { return isValidLine(x.line) ? int(m_lines[size_t(x.line)].comPort) : 0; };
    auto kindOf = [this](int p) { return isValidComPort(p) ? m_portState[size_t(p)].kind : InterfaceKind::None; };
    // The station pass sends its writes after the next frame. A station whose device is gone
    // sends nothing: its writes go into nothing as writes to any port that is not open do,
    // so the writes for the other ports behind them keep moving.
    BusWrite w;
    if (!m_writes.takeFrontIf([&](const BusWrite &x) {
            const int p = portOf(x);
            return kindOf(p) != InterfaceKind::Station || m_portState[size_t(p)].handle == 0;
        }, w, [this](const BusWrite &x) { return waitsForShown(x); }))
        return;
    writeSent(w);
    int L = w.line;
    int P = portOf(w);
    InterfaceKind K = kindOf(P);
    if (K == InterfaceKind::Station)
        return;
    int S = (isValidLine(L) && m_lines[L].sxBus != 0) ? 1 : 0;
    int A = w.address;
    int V = w.value & 0xFF;

    std::vector<uint8_t> bytes;
    if (K == InterfaceKind::Mc2004)
        bytes.push_back(S ? 0xF1 : 0xF0);
    else if (K == InterfaceKind::Slx852) {
        bytes.push_back(0xFE);
        bytes.push_back(uint8_t(S));
    }
    bytes.push_back(uint8_t(A + 0x80));
    bytes.push_back(uint8_t(V));
    if (isValidComPort(P)) {
        m_portLocks.set(P, A, m_clock.nowMs() + kEchoLockMs);
        const int page = m_portState[size_t(P)].pollPage;
        if ((K == InterfaceKind::SxTwoByte || K == InterfaceKind::SxTwoByteFast) && page != 127 && A >= page &&
            A < page + 8)
            m_runtime[size_t(P)]->staleReadings |= uint8_t(1u << (A - page));
    }
    send(P, bytes);

    m_reporter->appendBusLogLine(P, L, A, V, 1);
    PushBusChange(L, A, V);
    if (m_reporter->addressMonitorWatches(P, A))
        m_reporter->updateAddressMonitor(1, V, &w);
    if (A < 111)
        trace(kTraceToBus, P, L, A, V);

    if (isValidComPort(P)) {
        // A port that is not open carries no bus: its write reaches no other line behind
        // the port (they are other buses, or the same one that nothing now reports).
        const bool open = m_portState[size_t(P)].handle != 0;
        for (int l2 = 0; l2 < kBusLines; ++l2) {
            if (!lineUsesPort(l2, P) || (!open && l2 != L))
                continue;
            if ((K == InterfaceKind::Mc2004 || K == InterfaceKind::Slx852) && m_lines[l2].sxBus != S)
                continue;
            if (l2 == L) {
                followSentWrite(w);
                continue;
            }
            evaluateAndStore(l2, A, V);
        }
    }
}

// ---------------------------------------------------------------- PC-interface messages

void BusLink::ResetMc2004Interface(int port)
{
    send(port, {0x71, 0x00, 0x71, 0x07, 0xF0, 0x71, 0x05, 0x00, 0x70, 0xF1, 0x71, 0x05, 0x00, 0x70});
    startupWait(200);
    dropInput(port);
}

void BusLink::StartMc2004Bus(int bus, int port)
{
    if (bus == 0)
        ResetMc2004Interface(port);
    send(port, {uint8_t(bus == 0 ? 0xF0 : 0xF1), 0x71, 0x04, 0x00, 0x6F, 0x71, 0x01});
}

void BusLink::ResetSlx852Interface(int port)
{
    send(port, {0xFE, 0x50, 0xFE, 0x51});
    startupWait(1000);
    dropInput(port);
}

void BusLink::StartSlx852Bus(int bus, int port)
{
    if (bus == 0)
        ResetSlx852Interface(port);
    send(port, {0xFE, uint8_t(bus == 0 ? 0xA0 : 0xA1)});
}

void BusLink::SwitchMc2004PowerAll(bool on)
{
    for (int p = 1; p <= kComPorts; ++p)
        if (m_portState[p].handle > 0 && m_portState[p].kind == InterfaceKind::Mc2004)
            send(p, {0xF0, 0x71, uint8_t(on ? 0x02 : 0x03), 0x6F});
}

} // namespace buslink
