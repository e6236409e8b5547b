/*
 * Polls the serial ports and feeds what the PC interfaces deliver into the link. A two-byte
 * interface is asked page by page, and the next request goes out as soon as an answer is in. The
 * other two kinds send messages of fixed length, which framedMessageReady collects in an inbox per
 * port. Both ways end in takeInterfaceByte, which hands each byte to the bus lines' consumers. The
 * handle is tested again after port calls, since a port can be lost during them.
 */
#include "BusLinkInternal.h"

#include <array>
#include <bit>

namespace buslink {

// A request names every address twice: page 8 asks with 8, 8, 9, 9 up to 15, 15, and eight bytes
// come back. Entry 128 stays empty and is returned for any page outside 0 to 120 and 127. The
// reference stays valid, as the table is static.
const std::vector<uint8_t> &sxPollRequest(int page)
{
    // Built once: the poll asks for a page every few milliseconds.
    static const std::array<std::vector<uint8_t>, 129> requests = [] {
        std::array<std::vector<uint8_t>, 129> r;
        for (int p = 0; p <= 120; ++p)
            for (int a = p; a < p + 8; ++a) {
                r[size_t(p)].push_back(uint8_t(a));
                r[size_t(p)].push_back(uint8_t(a));
            }
        r[127] = {0x7F, 0x7F};
        return r;
    }();
    return requests[size_t(page == 127 || (page >= 0 && page <= 120) ? page : 128)];
}

namespace {
// The cycle runs 0, 8, 16 up to 104, then 127 and back to 0, which makes 15 requests. An invalid
// page restarts it.
int nextPage(int page)
{
    if (page == 104)
        return 127;
    if (page == 127 || page < 0 || page > 104)
        return 0;
    return page + 8;
}
} // namespace

void BusLink::PollSerialPorts()
{
    dropHungUpPorts();
    retryVanishedPorts();
    for (int p = 1; p <= kComPorts; ++p) {
        if (!isPolledState(m_portState[p].state) || m_portState[p].handle == 0)
            continue;
        // pollPcPort returns true for every kind, so only a station can end the pass early.
        // Resends are queued even then.
        bool goOn = m_portState[p].kind == InterfaceKind::Station ? pollStation(p) : pollPcPort(p);
        if (!goOn)
            break;
    }
    queueResends();
}

bool BusLink::pollPcPort(int p)
{
    switch (m_portState[p].kind) {
    case InterfaceKind::SxTwoByte:
    case InterfaceKind::SxTwoByteFast:
        return pollSxTwoByte(p);
    case InterfaceKind::Mc2004:
        pollMc2004(p);
        return true;
    case InterfaceKind::Slx852:
        pollSlx852(p);
        return true;
    default:
        return true;
    }
}

// Addresses from 111 up are passed on and evaluated, but kept out of the trace and the bus log.
void BusLink::takeInterfaceByte(int p, int line, int a, int v)
{
    PushBusChange(line, a, v);
    if (a < 111)
        trace(kTraceFromBus, p, line, a, v);
    evaluateReading(line, a, m_image.get(line, a), v);
    if (a < 111)
        m_reporter->appendBusLogLine(p, line, a, v, 0);
    if (m_reporter->addressMonitorWatches(p, a))
        m_reporter->updateAddressMonitor(0, v, nullptr);
}

// Only bit 7 counts: 0x85 means on and is stored as 128. With setImage false the image is left to
// the caller.
void BusLink::showInterfacePower(int p, int a, int v, bool setImage)
{
    bool on = (v & 0x80) != 0;
    m_reporter->setPowerButton(on);
    if (setImage)
        m_image.set(0, kStationPowerAddress, on ? 128 : 0);
    trace(kTraceFromStation, p, 0, a, v, on ? kTracePowerOnSuffix : kTracePowerOffSuffix);
}

bool BusLink::pollSxTwoByte(int p)
{
    SerialPortState &st = m_portState[p];
    int64_t now = m_clock.nowMs();
    // Answers carry no address, so the bytes belong to the page last asked for. Only the exact
    // count is accepted; with three of eight bytes waiting, the port is left alone until the rest
    // arrives.
    int w = waiting(p);
    int n = 0;
    if (st.pollPage == 127)
        n = (w == 1) ? 1 : 0;
    else
        n = (w == 8) ? 8 : 0;

    if (n == 0) {
        // After a request at 1000 ms, the poll starts again with page 0 from 1251 ms on. Old input
        // is dropped first, or late bytes would be counted as part of the new answer.
        if (st.lastRequestTick + 250 < now) {
            dropInput(p);
            st.pollPage = 0;
            m_runtime[size_t(p)]->staleReadings = 0;
            if (!send(p, sxPollRequest(0)))
                return true;
            st.lastRequestTick = now;
            st.state = PortNoAnswer;
        }
        return true;
    }

    int base = st.pollPage;
    uint8_t buf[8] = {};
    int got = readInto(p, buf, n);
    if (st.handle == 0)
        return true;
    if (got > 0)
        st.state = PortAnswering;
    if (got != n)
        return true;
    // The marks belong to the page just read and must be cleared before the next request, whose
    // own marks start from zero.
    const uint8_t stale = m_runtime[size_t(p)]->staleReadings;
    m_runtime[size_t(p)]->staleReadings = 0;
    const int64_t asked = st.lastRequestTick; // the bus as the page shows it
    st.pollPage = int8_t(nextPage(base));
    // Asking before evaluating lets the interface work meanwhile. base and asked keep the old
    // page's data, which this step overwrites.
    if (!send(p, sxPollRequest(st.pollPage)))
        return true;
    st.lastRequestTick = now;

    if (n == 8) {
        // The lines the page is read for: those on this port, or the one the filter names.
        const int only = m_polledLineFilter.load();
        unsigned lines = 0;
        for (int l = 0; l < kBusLines; ++l)
            if (m_lines[l].enabled && m_lines[l].comPort == p && (only < 0 || l == only))
                lines |= 1u << l;
        for (int j = 0; j < 8; ++j) {
            int v = buf[j];
            int a = base + j;
            // Asked for before a write to the byte went out: the old byte, however late the
            // answer comes. The next cycle of pages reads it again.
            if (stale & (1u << j))
                continue;
            for (unsigned rest = lines; rest != 0; rest &= rest - 1) {
                const int l = std::countr_zero(rest);
                const int taken = takeShown(l, a, v, Reading::Read, asked);
                if (m_image.get(l, a) == taken)
                    continue;
                // A byte written less than the echo lock ago, or with a write queued for this
                // line and not yet sent or confirmed: the reading is the old byte, and taking it
                // would undo the write. It is skipped; the other bytes of the page are taken.
                int64_t lock = m_portLocks.get(p, a);
                // With a lock of 1200, a page asked for at 1000 is skipped, while one asked for at
                // 1200 is taken and clears the lock.
                if (lock > 0 && lock > asked)
                    continue;
                if (readingBeforeWriteShows(l, a, asked))
                    continue;
                if (lock > 0)
                    m_portLocks.set(p, a, 0);
                takeInterfaceByte(p, l, a, taken);
            }
        }
        if (base == 0)
            m_firstPagesTaken[size_t(p)].fetch_add(1);
    } else {
        int v = buf[0];
        if (lineUsesPort(0, p) && m_image.get(0, kStationPowerAddress) != v) {
            m_image.set(0, kStationPowerAddress, v);
            showInterfacePower(p, kStationPowerAddress, v, false);
        }
    }
    return true;
}

// Moves what the port holds into its inbox; drops a partial message that has waited too long.
bool BusLink::framedMessageReady(int p, int length)
{
    auto &rt = *m_runtime[p];
    int n = waiting(p);
    if (n > 0) {
        std::vector<uint8_t> buf(static_cast<size_t>(n));
        int got = readInto(p, buf.data(), n);
        if (m_portState[p].handle == 0)
            return false;
        rt.inbox.insert(rt.inbox.end(), buf.begin(), buf.begin() + got);
        while (rt.inbox.size() > kInboxLimit)
            rt.inbox.pop_front();
    }
    // Messages of the other kind have no start byte to search for; there the gap rule below has to
    // restore the alignment.
    if (m_portState[p].kind == InterfaceKind::Mc2004) {
        // Every message starts with 0x80 or 0x81: skip bytes until one does.
        while (!rt.inbox.empty() && rt.inbox.front() != 0x80 && rt.inbox.front() != 0x81)
            rt.inbox.pop_front();
    }
    int64_t now = m_clock.nowMs();
    if (rt.inbox.size() >= size_t(length)) {
        rt.inboxSince = 0;
        rt.inboxSizeSeen = 0;
        return true;
    }
    if (rt.inbox.empty()) {
        rt.inboxSince = 0;
        rt.inboxSizeSeen = 0;
        return false;
    }
    // Each growth of the inbox restarts the gap, so a slow message survives as long as bytes keep
    // coming.
    if (rt.inboxSince == 0 || rt.inbox.size() != rt.inboxSizeSeen) {
        rt.inboxSince = now;
        rt.inboxSizeSeen = rt.inbox.size();
    } else if (now - rt.inboxSince > kPartialMessageGapMs) {
        rt.inbox.clear();
        rt.inboxSince = 0;
        rt.inboxSizeSeen = 0;
    }
    return false;
}

void BusLink::pollMc2004(int p)
{
    SerialPortState &st = m_portState[p];
    bool cts = ctsOf(p);
    if (st.handle == 0)
        return;
    // Only a change of CTS starts the buses, not each poll with CTS on.
    if (int8_t(cts) != m_ctsMemory[p]) {
        if (cts) {
            StartMc2004Bus(0, p);
            for (int l = 0; l < kBusLines; ++l)
                if (lineUsesPort(l, p) && m_lines[l].sxBus == 1)
                    StartMc2004Bus(1, p);
            if (st.handle == 0)
                return;
            st.state = PortAnswering;
        } else {
            st.state = PortNoAnswer;
        }
        m_ctsMemory[p] = int8_t(cts);
    }
    // Every whole message waiting is taken, so none lags behind and a cut one is found by its gap.
    for (int m = 0; m < kMessagesPerPass && st.handle != 0 && framedMessageReady(p, 3); ++m) {
        auto &inbox = m_runtime[p]->inbox;
        // The bytes 0x81, 5, 16 mean bus 1, address 5, value 16.
        uint8_t b0 = inbox[0], a = inbox[1], v = inbox[2];
        inbox.erase(inbox.begin(), inbox.begin() + 3);
        st.state = PortAnswering;
        int bus = b0 == 0x81 ? 1 : 0;
        if (a > 127)
            continue;   // not an SX address: the message is ignored
        for (int l = 0; l < kBusLines; ++l) {
            if (!lineUsesPort(l, p) || m_lines[l].sxBus != bus)
                continue;
            if (a == 109 && lineUsesPort(0, p))
                showInterfacePower(p, a, v, true);
            takeInterfaceByte(p, l, a, takeShown(l, a, v, Reading::Report));
        }
    }
}

void BusLink::pollSlx852(int p)
{
    SerialPortState &st = m_portState[p];
    bool cts = ctsOf(p);
    if (st.handle == 0)
        return;
    int64_t now = m_clock.nowMs();
    if (int8_t(cts) != m_ctsMemory[p]) {
        if (cts) {
            // The start waits a second after CTS comes on: seen at 5000 ms, it happens at the
            // first poll after 6000 ms.
            if (m_slx852StartDue == 0)
                m_slx852StartDue = now + 1000;
        } else {
            st.state = PortNoAnswer;
        }
        m_ctsMemory[p] = int8_t(cts);
    } else if (cts && m_slx852StartDue != 0 && m_slx852StartDue < now) {
        StartSlx852Bus(0, p);
        for (int l = 0; l < kBusLines; ++l)
            if (lineUsesPort(l, p) && m_lines[l].sxBus == 1)
                StartSlx852Bus(1, p);
        if (st.handle == 0)
            return;
        st.state = PortAnswering;
        m_slx852StartDue = 0;
    }
    for (int m = 0; m < kMessagesPerPass && st.handle != 0 && framedMessageReady(p, 2); ++m) {
        auto &inbox = m_runtime[p]->inbox;
        uint8_t b0 = inbox[0], v = inbox[1];
        inbox.erase(inbox.begin(), inbox.begin() + 2);
        // Bus and address share one byte: 0x85 is bus 1, address 5.
        int bus = (b0 & 0x80) ? 1 : 0;
        int a = b0 & 0x7F;
        for (int l = 0; l < kBusLines; ++l) {
            if (!lineUsesPort(l, p) || m_lines[l].sxBus != bus)
                continue;
            if (a == 109 && lineUsesPort(0, p))
                showInterfacePower(p, a, v, false);
            takeInterfaceByte(p, l, a, takeShown(l, a, v, Reading::Report));
        }
    }
}

} // namespace buslink
