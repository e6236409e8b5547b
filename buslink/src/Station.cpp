#include "BusLinkInternal.h"
#include "buslink/StationFrame.h"
#include "common/ReadProblem.h"

namespace buslink {

void BusLink::requestFrame(int p)
{
    send(p, {0x78, 0xC3});
    m_expectedLength = m_frameSize;
    m_portState[p].lastRequestTick = m_clock.nowMs();
}

void BusLink::startupWait(int ms)
{
    if (m_startupWait)
        m_startupWait(ms);
    else
        m_clock.sleepMs(ms);
}

void BusLink::stationStart(int p)
{
    // Answers awaited from before a reopening never come; left in the list they would be
    // matched with the answers of later commands (a speed value taken for a slot number).
    m_pending.clear();
    m_addressChangePending = false;
    dropInput(p);
    send(p, {0x78, 0xC3});
    m_portState[p].lastRequestTick = m_clock.nowMs();
    m_stationPresent = true;
    m_stationPort = p;

    startupWait(200);
    if (const int frame = stationFrameLength(waiting(p), true); frame != 0)
        m_frameSize = frame;
    else
        startupWait(200);

    dropInput(p);
    send(p, {0x81});
    startupWait(200);
    if (waiting(p) == 7) {
        uint8_t id[7] = {};
        if (readInto(p, id, 7) == 7) {
            std::string minor = std::to_string(id[4]);
            if (minor.size() < 2)
                minor.insert(0, 1, '0');
            m_firmwareVersion = std::to_string(id[5]) + "." + minor;
        }
    } else {
        dropInput(p);
    }

    // The time-out counts from this request: counted from the first one, 600 ms ago, a write
    // sent after the first frame would find the station timed out before its answer came, and
    // every port would be reopened.
    send(p, {0x78, 0xC3});
    m_portState[p].lastRequestTick = m_clock.nowMs();
    startupWait(200);
    m_expectedLength = m_frameSize;
}

bool BusLink::pollStation(int p)
{
    SerialPortState &st = m_portState[p];
    int64_t now = m_clock.nowMs();
    int w = waiting(p);
    int n = (m_expectedLength > 0 && w == m_expectedLength) ? m_expectedLength : 0;

    if (n == 0) {
        if (st.lastRequestTick + m_stationTimeoutMs < now) {
            CloseSerialPorts(p);
            m_runtime[p]->retry = true;   // a station that cannot be reopened is tried again
            OpenAllSerialPorts();
            st.lastRequestTick = m_clock.nowMs();
            if (st.handle != 0)
                st.state = PortNoAnswer;
        }
        return true;
    }

    if (n == kSmallFrame || n == kLargeFrame) {
        std::vector<uint8_t> frame(static_cast<size_t>(n));
        if (readInto(p, frame.data(), n) != n)
            return true;
        SlotTable t1{}, t2{};
        std::copy(frame.begin(), frame.begin() + kSlotTableSize, t1.begin());
        const uint8_t *sx = frame.data() + kSlotTableSize;
        if (n == kLargeFrame) {
            std::copy(frame.begin() + kSlotTableSize, frame.begin() + 2 * kSlotTableSize, t2.begin());
            sx = frame.data() + 2 * kSlotTableSize;
        }
        reportSlotTables(t1, n == kLargeFrame ? &t2 : nullptr);
        const int64_t asked = st.lastRequestTick; // the bus as the frame shows it
        sendAfterFrame(p);
        if (st.handle == 0)
            return true;
        for (int a = 0; a <= 111; ++a) {
            if (!compareFrameBus(p, 0, a, sx, asked) || !compareFrameBus(p, 1, a, sx, asked))
                return false;
        }
        reportFramePower(sx[kPowerStatusByte] != 0);
        m_stationFramesTaken.fetch_add(1);
        if (st.state != PortAnswering) {
            st.state = PortAnswering;
            m_slotHost->refreshThrottles();
        }
        return true;
    }

    if (n == 1) {
        uint8_t b = 0;
        if (readInto(p, &b, 1) != 1)
            return true;
        if (m_addressChangePending) {
            releaseAddressChangeSlot(p, b);
            return true;
        }
        handleAnswer(b);
        requestFrame(p);
    }
    return true;
}

// Every frame's power status sets the flag, and the power button follows it, also when the
// station ignored a power write and keeps reporting what it did before. A report against a
// power write queued less than 200 ms ago leaves the button alone, as the echo lock holds
// back any other byte: the station may not have taken the write yet.
void BusLink::reportFramePower(bool on)
{
    const bool flagChanged = on != m_stationPowerFlag;
    m_stationPowerFlag = on;
    const bool written = (m_image.get(0, kStationPowerAddress) & 0x80) != 0;
    if (on != written && m_lineLocks.held(0, kStationPowerAddress, m_clock.nowMs()))
        return;
    if (flagChanged || on != m_reporter->powerButtonPressed())
        m_reporter->postDeskMessage(0, on ? DeskMsgPowerOn : DeskMsgPowerOff);
}

bool BusLink::compareFrameBus(int p, int bus, int a, const uint8_t *sx, int64_t askedMs)
{
    const int v = takeShown(bus, a, bus == 0 ? sx[a] : sx[kBus1Offset + a], Reading::Read, askedMs);
    int old = m_image.get(bus, a);
    if (v == old)
        return true;
    // A byte whose write still waits or was sent less than the echo lock ago is skipped: the
    // reading is the old value. Ending the frame's pass there would hold back every byte above
    // it for as long as writes keep coming (a flood of writes to low addresses would hide the
    // occupancy of every block above them).
    if (a < 104 && readingBeforeWriteShows(bus, a, askedMs)) {
        trace(kTraceFromBus, p, bus, a, old);
        return true;
    }
    if (a < 111)
        trace(kTraceFromBus, p, bus, a, v);
    if (bus == 0 && a == kSystemFormatAddress) {
        m_image.set(0, a, v);
        m_reporter->postDeskMessage(0, DeskMsgSystemFormat);
    }
    PushBusChange(bus, a, v);
    evaluateReading(bus, a, old, v);
    if (bus == 0)
        reportFramePower(sx[kPowerStatusByte] != 0);
    return true;
}

bool BusLink::sendStationWrite(int p, bool stopOnly)
{
    auto stationLine = [this](const BusWrite &w) {
        const int wp = isValidLine(w.line) ? m_lines[size_t(w.line)].comPort : 0;
        return isValidComPort(wp) && m_portState[size_t(wp)].kind == InterfaceKind::Station;
    };
    BusWrite w;
    while (m_writes.takeFrontIf(
        [&](const BusWrite &x) {
            // A write for a PC interface: SendQueuedBusWrite sends it; ask for the next frame.
            return stationLine(x) && (!stopOnly || BusWriteQueue::isStop(x));
        },
        w, [this](const BusWrite &x) { return waitsForShown(x); })) {
        writeSent(w);
        if (w.line > 1)
            continue;   // the station carries bus lines 0 and 1 only
        if (w.address < 111 && m_reporter->traceOn()) {
            traceText(std::string(74, '-'));
            trace(kTraceToBus, p, w.line, w.address, w.value);
        }
        send(p, {uint8_t(w.line), uint8_t(w.address + 0x80), uint8_t(w.value & 0xFF)});
        m_expectedLength = 1;
        if (w.evaluateWhenSent)
            PushBusChange(w.line, w.address, w.value);
        followSentWrite(w);
        return true;
    }
    return false;
}

bool BusLink::powerOnWaitsForCommand() const
{
    BusWrite next;
    if (!m_writes.front(next) || !BusWriteQueue::isPowerWrite(next) || BusWriteQueue::isStop(next))
        return false;
    std::lock_guard<std::mutex> lock(m_commandMutex);
    return !m_commands.empty() && m_commands.front().queuedOrder < next.queuedOrder;
}

void BusLink::sendAfterFrame(int p)
{
    // The stop goes before everything else waiting, loco commands included.
    if (sendStationWrite(p, true))
        return;
    // Loco commands and bus writes take turns, so neither a flood of commands nor one of
    // writes holds the other back; but power on waits for the loco commands queued before it
    // (a loco's stop reaches the station first).
    if (m_commandSentLast && !powerOnWaitsForCommand() && sendStationWrite(p, false)) {
        m_commandSentLast = false;
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_commandMutex);
        if (!m_addressChanges.empty()) {
            // One thing per frame: the station answers it alone, before any command.
            const AddressChange bytes = m_addressChanges.front();
            m_addressChanges.pop_front();
            m_addressChangePending = true;
            send(p, {bytes.begin(), bytes.end()});
            m_expectedLength = 1;
            return;
        }
        if (!m_commands.empty()) {
            OrbaCommandEntry e = m_commands.front();
            m_commands.pop_front();
            std::vector<uint8_t> bytes;
            if (e.code == 1) {
                bytes = {0x79, 0x01, e.addressHigh, e.addressLow, e.slotFormat};
                e.logOnState = 1;
            } else {
                bytes = {0x79, e.code, e.slot, e.value, e.value};
                e.logOnState = 0;
            }
            OrbaPendingAnswer pa;
            pa.locoAddress = e.locoAddress;
            pa.addressHigh = e.addressHigh;
            pa.addressLow = e.addressLow;
            pa.logOn = e.code == 1 ? 1 : 0;
            pa.owner = e.owner;
            pa.decoderFormat = e.decoderFormat;
            pa.slotFormat = e.slotFormat;
            pa.needsReducedStep = (e.code == 1 && (e.decoderFormat == 2 || e.decoderFormat == 7 || e.decoderFormat == 9)
                                   && e.owner != 1 && e.owner != 2) ? 1 : 0;
            pa.code = e.code;
            pa.sequence = e.sequence;
            pa.locoName = e.locoName;
            m_pending.push_back(pa);
            send(p, bytes);
            m_expectedLength = 1;
            m_commandSentLast = true;
            return;
        }
    }
    if (sendStationWrite(p, false)) {
        m_commandSentLast = false;
        return;
    }
    requestFrame(p);
}

// The station took the address change on the slot it answered with: that slot is released
// after 500 ms, with the longer silence limit meanwhile. The release's own answer byte is
// awaited like any command's before the next frame is asked for.
void BusLink::releaseAddressChangeSlot(int p, uint8_t slot)
{
    m_addressChangePending = false;
    const int limit = m_stationTimeoutMs;
    m_stationTimeoutMs = 1000;
    for (int waited = 0; waited < 500; waited += 100)
        m_clock.sleepMs(100);
    send(p, {0x79, 0x02, slot, 0x00, 0x00});
    OrbaPendingAnswer release;
    release.code = 2;
    m_pending.push_back(release);
    m_expectedLength = 1;
    m_portState[p].lastRequestTick = m_clock.nowMs();
    m_stationTimeoutMs = limit;
}

void BusLink::queueAddressChange(const AddressChange &bytes)
{
    std::lock_guard<std::mutex> lock(m_commandMutex);
    m_addressChanges.push_back(bytes);
}

void BusLink::editOrbaCommands(const std::function<void(std::deque<OrbaCommandEntry> &)> &edit)
{
    std::lock_guard<std::mutex> lock(m_commandMutex);
    edit(m_commands);
}

// ---------------------------------------------------------------- loco slots

OrbaSlot &BusLink::orbaSlot(int slot)
{
    if (slot < 0 || slot >= 32) {
        m_dummySlot = {};
        return m_dummySlot;
    }
    return m_slots[size_t(slot)];
}

void BusLink::setSlotHoldOff(int slot, int64_t tick)
{
    if (slot >= 0 && slot < 32)
        m_slotHoldOff[size_t(slot)] = tick;
}

bool BusLink::queueOrbaCommand(const OrbaCommandEntry &entry)
{
    std::lock_guard<std::mutex> lock(m_commandMutex);
    // A value command (speed, direction, light, functions) whose slot's last waiting command
    // is of the same kind takes its place with the latest value: the station keeps only the
    // last, and the order of different commands to one slot stays as it was.
    if (entry.code >= 3) {
        for (auto it = m_commands.rbegin(); it != m_commands.rend(); ++it) {
            if (it->code == 1 || it->slot != entry.slot)
                continue;
            if (it->code == entry.code) {
                const uint64_t place = it->queuedOrder;
                *it = entry;
                it->queuedOrder = place;
                return true;
            }
            break;
        }
    }
    if (m_commands.size() >= kCommandCapacity) {
        if (m_refusedCommands++ == 0)
            m_reporter->writeOperationLog(common::fillPlaceholders(
                m_reporter->uiText(1155), {std::to_string(kCommandCapacity), std::to_string(entry.code),
                                           std::to_string(entry.slot)}));
        return false;
    }
    if (m_refusedCommands > 0) {
        m_reporter->writeOperationLog(
            common::fillPlaceholders(m_reporter->uiText(1156), {std::to_string(m_refusedCommands)}));
        m_refusedCommands = 0;
    }
    m_commands.push_back(entry);
    m_commands.back().queuedOrder = m_writes.nextOrder();
    return true;
}

std::vector<OrbaCommandEntry> BusLink::orbaCommands() const
{
    std::lock_guard<std::mutex> lock(m_commandMutex);
    return {m_commands.begin(), m_commands.end()};
}

std::vector<LogOnFailure> BusLink::takeLogOnFailures()
{
    std::lock_guard<std::mutex> lock(m_failureMutex);
    std::vector<LogOnFailure> out;
    out.swap(m_logOnFailures);
    return out;
}

int BusLink::RegisterOrbaLoco(int A, int D, int owner, const std::string &name, int sequence)
{
    int F = systemFormat();
    auto refuse = [&] {
        {
            std::lock_guard<std::mutex> lock(m_failureMutex);
            m_logOnFailures.push_back(LogOnFailure{uint8_t(owner), uint8_t(F), uint8_t(D)});
        }
        m_reporter->postDeskMessage(0, DeskMsgLogOnFailed);
        if (sequence != 0)
            m_slotHost->sequenceLogOnRefused(sequence);
        return -1;
    };
    if (highestDecoderAddress(D) > 0 && !decoderAddressInRange(D, A)) {
        // Address 0 is DCC's broadcast address; an address past the format's range would be
        // cut to another loco's. Such a loco is never logged on, whatever the station.
        m_reporter->writeOperationLog(common::fillPlaceholders(
            m_reporter->uiText(1157), {name, std::to_string(A), std::to_string(highestDecoderAddress(D))}));
        return refuse();
    }
    if (!isValidComPort(m_stationPort) || m_portState[m_stationPort].state != PortAnswering)
        return -1;
    bool allowed = false;
    int high = 0, low = 0, kept = A;
    auto fIn = [F](std::initializer_list<int> set) {
        for (int x : set)
            if (x == F)
                return true;
        return false;
    };
    switch (D) {
    case 1:
        allowed = fIn({2, 4, 5, 11}) && A >= 0 && A <= 9999;
        if (allowed) {
            int aa = A / 100, bb = A % 100;
            high = aa * 2 + ((bb >> 6) & 1);
            low = (bb * 4) & 0xFF;
        }
        break;
    case 2: case 3: case 4:
        allowed = fIn({4, 6, 11}) && A >= 0 && A < 128;
        break;
    case 5: case 6:
        allowed = fIn({4, 6, 11}) && A >= 0 && A < 10000;
        break;
    case 7: case 8:
        allowed = fIn({5, 7, 11}) && A >= 0 && A < 256;
        break;
    default:
        allowed = false;
    }
    if (allowed && D >= 2 && D <= 8) {
        int W = (A * 4) & 0xFFFF;
        low = W & 0xFF;
        high = W >> 8;
        kept = W;
    }
    if (!allowed)
        return refuse();
    int limit = slotCount();
    if (limit == 0 || (sequence != 0 && m_slotHost->sequenceLogOnPending(sequence)))
        return -1;
    OrbaCommandEntry e;
    e.locoAddress = kept;
    e.addressHigh = uint8_t(high);
    e.addressLow = uint8_t(low);
    e.slotFormat = MapDecoderFormatToSlotFormat(uint8_t(D));
    e.decoderFormat = uint8_t(D);
    e.code = 1;
    e.value = 0;
    e.logOnState = 2;
    e.owner = uint8_t(owner);
    e.sequence = sequence;
    e.locoName = name;
    queueOrbaCommand(e);
    return limit;
}

void BusLink::handleAnswer(uint8_t b)
{
    if (m_pending.empty())
        return;
    OrbaPendingAnswer p = m_pending.front();
    m_pending.pop_front();
    if (!p.logOn)
        return;
    m_slotHost->logOnAnswered(p.owner, b);
    // An answer at or above the station's slot count is a refusal (a 16-slot station has no
    // slot 16).
    if (b < slotCount()) {
        int s = b;
        const SlotTable &tab = m_slotCurrent[size_t(s / 16)];
        int i = s % 16;
        if (p.needsReducedStep) {
            OrbaCommandEntry e;
            e.code = 5;
            e.slot = uint8_t(s);
            e.value = uint8_t((tab[size_t(slotByte(2, i))] & 2) | 1);
            e.logOnState = 2;
            queueOrbaCommand(e);
        }
        int t = p.owner;
        // The slot record of the loco logged on, with its owner.
        auto record = [&](int owner) {
            OrbaSlot &slot = m_slots[size_t(s)];
            slot.locoAddress = int16_t(p.locoAddress);
            slot.addressHigh = p.addressHigh;
            slot.addressLow = p.addressLow;
            slot.inUse = 1;
            slot.slotFormat = p.slotFormat;
            slot.decoderFormat = p.decoderFormat;
            slot.owner = uint8_t(owner);
        };
        if ((t == 1 || t == 2) && m_slotHost->throttleWindowExists(t)) {
            record(t);
            m_slotHost->assignThrottleSlot(t, s, p.locoName);
            uint8_t speed = tab[size_t(slotByte(3, i))];
            ShowSlotInThrottle(s, 1, speed & 0x7F);
            ShowSlotInThrottle(s, 2, tab[size_t(slotByte(2, i))] & 3);
            ShowSlotInThrottle(s, 3, (speed >> 7) & 1);
            ShowSlotInThrottle(s, 4, tab[size_t(slotByte(4, i))]);
            ShowSlotInThrottle(s, 5, tab[size_t(slotByte(5, i))]);
            ShowSlotInThrottle(s, 6, 0);
            m_slotHost->showLocoPicture(t);
        }
        if (p.sequence == 1 || p.sequence == 2) {
            if (t != 1 && t != 2) {
                // The slot record of a sequence's loco, so its ramps find the slot by address
                // and the slot is released at exit.
                record(255);
                m_slots[size_t(s)].sequence = p.sequence;
            }
            m_slotHost->sequenceLoggedOn(p.sequence, s);
            int ti = m_slotHost->throttleOfCurrentRamp();
            if (ti == 1 || ti == 2) {
                m_slotHost->setThrottleSlot(ti, s);
                m_slots[size_t(s)].sequence = p.sequence;
            }
        }
    } else {
        int t = p.owner;
        if (t == 1 || t == 2) {
            m_reporter->postDeskMessage(t, DeskMsgLogOnRefused);
            m_slotHost->clearThrottleSlot(t);
        }
        if (p.sequence == 1 || p.sequence == 2)
            m_slotHost->sequenceLogOnRefused(p.sequence);
    }
}

void BusLink::reportSlotTables(const SlotTable &t1, const SlotTable *t2)
{
    bool changed1 = t1 != m_slotCurrent[0];
    if (changed1) {
        m_slotPrevious[0] = m_slotCurrent[0];
        m_slotCurrent[0] = t1;
    }
    bool changed2 = t2 && *t2 != m_slotCurrent[1];
    if (changed2) {
        m_slotPrevious[1] = m_slotCurrent[1];
        m_slotCurrent[1] = *t2;
    }
    // Both tables are reported, also in a frame where both changed, so no change of slots
    // 16..31 is lost.
    if (changed1)
        reportSlotChanges(0);
    if (changed2)
        reportSlotChanges(1);
    if (changed1 || changed2)
        m_slotHost->slotTablesChanged();
}

void BusLink::reportSlotChanges(int table)
{
    const SlotTable &cur = m_slotCurrent[size_t(table)];
    const SlotTable &prev = m_slotPrevious[size_t(table)];
    for (int i = 0; i < 16; ++i) {
        int s = 16 * table + i;
        auto c = [&](int col) { return int(cur[size_t(slotByte(col, i))]); };
        auto q = [&](int col) { return int(prev[size_t(slotByte(col, i))]); };
        if ((c(2) & 3) != (q(2) & 3))
            ShowSlotInThrottle(s, 2, c(2) & 3);
        if ((c(3) & 0x7F) != (q(3) & 0x7F)) {
            ShowSlotInThrottle(s, 1, c(3) & 0x7F);
            m_slotHost->accountRunningTime(c(3) & 0x7F);
        }
        if ((c(3) & 0x80) != (q(3) & 0x80))
            ShowSlotInThrottle(s, 3, (c(3) >> 7) & 1);
        if (c(4) != q(4))
            ShowSlotInThrottle(s, 4, c(4));
        if (c(5) != q(5))
            ShowSlotInThrottle(s, 5, c(5));
    }
}

void BusLink::ShowSlotInThrottle(int s, int code, int v)
{
    if (s < 0 || s >= 32)
        return;
    OrbaSlot &slot = m_slots[size_t(s)];
    int t = slot.owner;
    if (t == 255) {
        for (int i = 1; i <= 2; ++i) {
            if (m_slotHost->throttleActive(i) && m_slotHost->throttleSlot(i) == s) {
                slot.owner = uint8_t(i);
                t = i;
                break;
            }
        }
    }
    if (t != 1 && t != 2)
        return;
    int64_t &hold = m_slotHoldOff[size_t(s)];
    if (hold > 0) {
        if (hold > m_clock.nowMs())
            return;
        hold = 0;
    }
    bool halt = false;
    if (code == 1) {
        const int f = m_slotCurrent[size_t(s / 16)][size_t(slotByte(0, s % 16))];
        if (f > 0) {
            const LocoSpeed speed = locoSpeedOfByte(v, f);
            halt = speed.halt;
            if (!halt)
                v = speed.step;
        }
    }
    m_slotHost->showSlotValue(t, s, code, v, halt);
}

void BusLink::ReleaseOrbaSlots()
{
    int p = m_stationPort;
    if (!m_stationPresent || !isValidComPort(p) || m_portState[p].handle == 0)
        return;
    // One message per answer: what is on its way (the power write's answer, a frame) is
    // awaited first, and each release's answer before the next one.
    auto awaitAnswer = [&](int length) {
        const int64_t until = m_clock.nowMs() + m_stationTimeoutMs;
        while (length > 0 && waiting(p) < length && m_clock.nowMs() < until && m_portState[p].handle != 0)
            m_clock.sleepMs(1);
        dropInput(p);
    };
    awaitAnswer(m_expectedLength);
    for (int s = 0; s < 32; ++s) {
        if (m_slots[size_t(s)].slotFormat == 0)
            continue;
        send(p, {0x79, 0x02, uint8_t(s), 0x00, 0x00});
        awaitAnswer(1);
    }
    m_expectedLength = 0;
}

// ---------------------------------------------------------------- power and registers

void BusLink::SwitchStationPower(bool notify, PowerRequest request)
{
    reportStationPower(queueStationPower(request), notify);
}

int BusLink::powerByteFor(PowerRequest request) const
{
    if (request == PowerRequest::On)
        return 128;
    if (request == PowerRequest::Off)
        return 0;
    if (m_stationPresent)
        return m_stationPowerFlag ? 0 : 128;
    return m_reporter->powerButtonPressed() ? 128 : 0;
}

int BusLink::queueStationPower(PowerRequest request)
{
    const int v = powerByteFor(request);
    BusWrite w;
    w.line = 0;
    w.address = kStationPowerAddress;
    w.value = v;
    w.originTag = OriginStationPower;
    queueWrite(w);
    return v;
}

void BusLink::reportStationPower(int v, bool notify)
{
    std::string text;
    if (v == 128) {
        m_reporter->setPowerButton(true);
        text = m_reporter->uiText(220);
        traceText(traceStamp() + " -  Klick --> ZE ein");
    } else {
        m_reporter->setPowerButton(false);
        text = m_reporter->uiText(221);
        traceText(traceStamp() + " -  Klick --> ZE aus");
    }
    m_reporter->writeOperationLog(m_reporter->uiText(130) + text);
    if (notify)
        m_reporter->sendNetStateMessage('Z', v, v, 0, 0);
}

BusLink::HandshakeResult BusLink::RunStationRegisterHandshake(const std::function<bool()> &stopRequested)
{
    // Only the command station has these registers: through a PC interface the writes to
    // 104..106 would reach whatever modules sit on those addresses.
    if (!m_stationPresent || !isValidComPort(m_stationPort) || m_lines[0].comPort != m_stationPort)
        return HandshakeResult::NotOnStation;
    auto queue = [this](int address, int value) {
        BusWrite w;
        w.line = 0;
        w.address = address;
        w.value = value;
        w.originTag = OriginRegisterHandshake;
        m_writes.append(w);
    };
    // Polls first, then tests; true when the condition held before the time ran out.
    auto pollUntil = [this, &stopRequested](int64_t ms, const std::function<bool()> &done) {
        int64_t start = m_clock.nowMs();
        for (;;) {
            if (stopRequested && stopRequested())
                return false;
            PollSerialPorts();
            if (done && done())
                return true;
            if (m_clock.nowMs() - start >= ms)
                return !done;
            waitForPortInput(2);
        }
    };
    auto img = [this](int a) { return m_image.get(0, a); };
    auto run = [&] {
        queue(106, 32);
        queue(104, 1);
        queue(105, 1);
        if (!pollUntil(1000, [&] { return (img(106) & 32) && (img(104) & 1) && (img(105) & 1); }))
            return false;
        queue(106, 160);
        if (!pollUntil(1000, nullptr))
            return false;
        if (!pollUntil(1000, [&] { return (img(106) & 128) == 0; }))
            return false;
        queue(104, 0);
        queue(105, 0);
        if (!pollUntil(3000, [&] { return img(104) == 0 && img(105) == 0; }))
            return false;
        queue(106, 0);
        return pollUntil(3000, [&] { return img(106) == 0; });
    };
    if (run()) {
        m_clock.sleepMs(10);
        return HandshakeResult::Done;
    }
    // A step that ran out (or a stop) leaves no register half set: all three go back to 0,
    // and the shell shows the system format the station reports again.
    queue(104, 0);
    queue(105, 0);
    queue(106, 0);
    m_reporter->postDeskMessage(0, DeskMsgSystemFormat);
    return HandshakeResult::GaveUp;
}

} // namespace buslink
