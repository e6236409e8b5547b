/*
 * Talks to the command station from a thread of its own, one request at a time. After the port
 * opens, the start sequence learns the frame length; from then on each cycle checks whether the
 * awaited answer is complete, handles it and sends the next request. A queued command goes before
 * a new image request, so the cyclic frames fill the idle time. m_expected and m_lastSent tie an
 * answer to its request, since the answer does not name it. Requests are shared with the window
 * under linkMutex, while m_image is this thread's working copy, published through storeImage.
 */
#include "buswatch/BusMonitorLink.h"

#include "buslink/StationFrame.h"

#include <algorithm>

namespace buswatch {

namespace {
constexpr uint8_t kImageRequest[] = {0x78, 0xC3};
constexpr uint8_t kIdentityRequest = 0x81;
constexpr uint8_t kLocoCommand = 0x79;
constexpr int kIdentityLength = 7;
constexpr int64_t kCycleSleepMs = 2;
constexpr int64_t kPortMissingSleepMs = 300;
constexpr int64_t kDrainQuietMs = 80;
} // namespace

BusMonitorLink::BusMonitorLink(LinkState &state, platform::Clock &clock, std::unique_ptr<platform::SerialPort> port,
                               std::string devicePath, LinkObserver &observer, int64_t answerTimeoutMs)
    : m_state(state), m_clock(clock), m_port(std::move(port)), m_devicePath(std::move(devicePath)), m_observer(observer),
      m_answerTimeoutMs(answerTimeoutMs)
{
}

BusMonitorLink::~BusMonitorLink()
{
    stop();
}

// A second call does nothing while the thread has not been joined. The thread closes the port
// itself when its loop ends.
void BusMonitorLink::start()
{
    if (m_thread.joinable())
        return;
    m_stopRequested = false;
    m_stopDeadline = 0;
    m_thread = std::thread([this] {
        while (!finished())
            runCycle();
        m_port->close();
    });
    m_exitStop.arm([this] { stop(); });
}

void BusMonitorLink::requestStop()
{
    m_stopRequested = true;
}

// The join comes before the close, so the port is not closed here while a cycle still uses it. The
// link thread must not call this, because a thread cannot join itself.
void BusMonitorLink::stop()
{
    requestStop();
    if (m_thread.joinable())
        m_thread.join();
    m_exitStop.disarm();
    m_port->close();
}

// The first call after a stop request starts the grace period. Within it the thread goes on until
// the queued releases are sent and the last one is answered; without an open port or a known frame
// length there is nothing to wait for.
bool BusMonitorLink::finished()
{
    if (!m_stopRequested)
        return false;
    const int64_t now = m_clock.nowMs();
    if (m_stopDeadline == 0)
        m_stopDeadline = now + kReleaseGraceMs;
    if (now >= m_stopDeadline || !m_port->isOpen() || m_state.frameLength == 0)
        return true;
    // Releases still queued go out first, and the answer to the last one is awaited.
    bool queued = false;
    {
        std::lock_guard<std::mutex> lock(m_state.linkMutex);
        queued = !m_state.requests.releases.empty();
    }
    return !queued && m_lastSent != Sent::Release;
}

bool BusMonitorLink::ensurePortOpen()
{
    if (m_port->isOpen())
        return true;
    const int64_t now = m_clock.nowMs();
    if (now < m_nextOpenTry)
        return false;
    // Set before the attempt, so a failed open also waits kOpenRetryMs for the next one.
    m_nextOpenTry = now + kOpenRetryMs;
    platform::SerialSettings settings;
    settings.baud = kBaud;
    settings.rtsOn = true;
    if (m_devicePath.empty() || !m_port->open(m_devicePath, settings))
        return false;
    // A port that opens (again) gets the whole start sequence.
    m_state.frameLength = 0;
    m_expected = 0;
    m_lastSent = Sent::Nothing;
    return true;
}

// One pass of the thread. m_expected is the number of bytes awaited: 1 for a command answer, the
// frame length for an image. Fewer bytes mean wait, more mean the stream is out of step, and just
// the exact count is handled.
void BusMonitorLink::runCycle()
{
    if (!ensurePortOpen()) {
        m_portNotOpen = true;
        post(CodePortNotOpen, m_lastAnswer);
        m_clock.sleepMs(kPortMissingSleepMs);
        return;
    }
    m_portNotOpen = false;
    if (m_state.frameLength == 0) {
        if (!runStartSequence() && m_port->isOpen()) {
            post(CodeNoAnswer, m_lastAnswer);
            m_clock.sleepMs(m_answerTimeoutMs);
        }
        return;
    }
    const int n = waiting();
    if (n < m_expected || m_expected == 0) {
        // An answer that stays out until the deadline is given up, whatever the request was, and
        // an image request takes its place. The command is not repeated.
        if (m_clock.nowMs() >= m_deadline) {
            requestImage();
            post(CodeNoAnswer, m_lastAnswer);
        }
        m_clock.sleepMs(kCycleSleepMs);
        return;
    }
    if (n > m_expected) {
        // A garbled or doubled answer: drop it all and start over with a new frame.
        drainGarbledInput();
        if (m_port->isOpen())
            requestImage();
        m_clock.sleepMs(kCycleSleepMs);
        return;
    }
    if (m_expected == 1) {
        uint8_t byte = 0;
        if (!readExactly(&byte, 1))
            return;
        m_lastAnswer = byte;
        handleCommandAnswer(byte);
    } else {
        if (!handleFrame())
            return;
    }
    m_observer.imageUpdated();
    // The next request goes out only after the answer was read, so that the byte count of one
    // answer does not mix with another.
    sendNextRequest();
    m_clock.sleepMs(kCycleSleepMs);
}

// Asks for the identity, then for an image, and takes the frame length from the number of bytes
// that arrived. Both waits last the full answer time because the length is not known beforehand. A
// missing identity does not fail the sequence; a byte count that is no station frame does.
bool BusMonitorLink::runStartSequence()
{
    discardWaiting();
    send({kIdentityRequest});
    m_clock.sleepMs(m_answerTimeoutMs);
    if (waiting() == kIdentityLength) {
        uint8_t identity[kIdentityLength];
        if (readExactly(identity, kIdentityLength)) {
            std::string text = identityText(identity);
            // Reported on a change only, so reopening the port to the same station stays quiet.
            if (text != m_identity) {
                m_identity = text;
                m_observer.identityChanged(text);
            }
        }
    }
    discardWaiting();
    send({kImageRequest[0], kImageRequest[1]});
    m_deadline = m_clock.nowMs() + m_answerTimeoutMs;
    m_clock.sleepMs(m_answerTimeoutMs);
    if (!m_port->isOpen())
        return false;
    const int n = buslink::stationFrameLength(waiting(), true);
    if (n == 0)
        return false;
    // The frame stays waiting: the first cycle reads it.
    m_state.frameLength = n;
    m_expected = n;
    m_lastSent = Sent::Image;
    m_deadline = m_clock.nowMs() + m_answerTimeoutMs;
    return true;
}

// Reorders a frame into the image: the station sends table 0, then table 1 in a large frame, then
// the SX data, while the image begins with the SX data. After a small frame the table 1 part keeps
// its earlier bytes.
bool BusMonitorLink::handleFrame()
{
    const int length = m_state.frameLength;
    std::vector<uint8_t> frame(static_cast<size_t>(length));
    if (!readExactly(frame.data(), length))
        return false;
    m_previous = m_image;
    const auto table = frame.begin();
    std::copy(table, table + buslink::kSlotTableSize, m_image.begin() + kTable0Offset);
    auto sx = table + buslink::kSlotTableSize;
    if (length == kLargeFrame) {
        std::copy(sx, sx + buslink::kSlotTableSize, m_image.begin() + kTable1Offset);
        sx += buslink::kSlotTableSize;
    }
    std::copy(sx, sx + kSxDataSize, m_image.begin());
    m_state.storeImage(m_image);
    // Only the first change of each table is reported.
    for (int off = kTable0Offset; off < kTable1Offset; ++off)
        if (m_image[size_t(off)] != m_previous[size_t(off)]) {
            post(CodeTable0Changed, off);
            break;
        }
    for (int off = kTable1Offset; off < kImageSize; ++off)
        if (m_image[size_t(off)] != m_previous[size_t(off)]) {
            post(CodeTable1Changed, off);
            break;
        }
    return true;
}

// Reads the single answer byte according to the command sent last: a slot number after a
// registration, 0 for success after a release, and 0xFF as a refusal after other commands.
void BusMonitorLink::handleCommandAnswer(uint8_t byte)
{
    switch (m_lastSent) {
    case Sent::Register: {
        // With 16 slots, answers 0..15 are slots and 16 or more is a refusal.
        if (byte >= slotCount(m_state.frameLength)) {
            post(CodeRegisterRefused, CodeRegisterRefused);
            return;
        }
        const int slot = byte;
        m_state.registrationConfirmed(slot, m_sentRegistration.address, m_sentRegistration.format);
        post(CodeRegistered, slot);
        // The decoder system may want the mode flag set or cleared in the slot.
        const uint8_t flags = m_image[size_t(slotOffset(slot, ColAddressLow))];
        bool wanted = false;
        {
            std::lock_guard<std::mutex> lock(m_state.linkMutex);
            wanted = m_state.requests.modeFlagWanted;
        }
        // -1 stands for no correction. Bit 1 is kept either way: flags 2 with the mode wanted give
        // 3, flags 3 without it give 2.
        int correction = -1;
        if (wanted && !(flags & 1))
            correction = (flags & 3) | 1;
        else if (!wanted && (flags & 1))
            correction = flags & 2;
        if (correction < 0)
            return;
        // The search also makes the found slot the current one. It takes the table mutex, and
        // linkMutex is not held meanwhile.
        if (!m_state.findPanelLoco()) {
            post(CodeLocoNotFound, CodeLocoNotFound);
            return;
        }
        std::lock_guard<std::mutex> lock(m_state.linkMutex);
        // This is only stored: it goes out with the next speed, direction, function or slot flags
        // request, not by itself.
        m_state.requests.modeCorrection = ValueRequest{true, uint8_t(slot), uint8_t(correction)};
        return;
    }
    case Sent::Release:
        if (byte == 0) {
            m_state.releaseConfirmed(m_sentReleaseSlot);
            post(CodeReleased, 0);
        } else {
            post(CodeReleaseFailed, CodeReleaseFailed);
        }
        return;
    default:
        if (byte == 0xFF)
            post(CodeCommandRefused, CodeCommandRefused);
    }
}

// Discards input until nothing has arrived for 80 ms, counted in 2 ms sleeps, and then does the
// same once more to catch a late remainder.
void BusMonitorLink::drainGarbledInput()
{
    for (int pass = 0; pass < 2 && m_port->isOpen(); ++pass) {
        discardWaiting();
        while (m_port->isOpen()) {
            for (int64_t waited = 0; waited < kDrainQuietMs; waited += kCycleSleepMs)
                m_clock.sleepMs(kCycleSleepMs);
            if (waiting() == 0)
                break;
            discardWaiting();
        }
    }
}

// Sends one request per call, in fixed order: registration, releases, speed, direction, slot
// flags, functions, bus request. With nothing queued it asks for an image. linkMutex is held
// throughout, so a request cannot change between being read and being marked as taken.
void BusMonitorLink::sendNextRequest()
{
    std::lock_guard<std::mutex> lock(m_state.linkMutex);
    LinkRequests &r = m_state.requests;
    if (r.registration.set) {
        // The copy is needed later, because the answer brings just the slot and not the address or
        // format.
        m_sentRegistration = r.registration;
        r.registration.set = false;
        send({kLocoCommand, 1, r.registration.address.high, r.registration.address.low, r.registration.format});
        m_lastSent = Sent::Register;
    } else if (!r.releases.empty()) {
        m_sentReleaseSlot = r.releases.front();
        r.releases.pop_front();
        send({kLocoCommand, 2, m_sentReleaseSlot, 0, 0});
        m_lastSent = Sent::Release;
    } else if (sendLocoValue(r, r.speed, 3) || sendLocoValue(r, r.direction, 4)) {
        return;
    } else if (r.slotFlags.set) {
        uint8_t value = r.slotFlags.value;
        // Both use command 5 on the flags, so a waiting correction is joined in: flags 2 with
        // correction 1 go out as 3.
        if (r.modeCorrection.set)
            value = uint8_t(value | r.modeCorrection.value);
        r.modeCorrection.set = false;
        r.slotFlags.set = false;
        send({kLocoCommand, 5, r.slotFlags.slot, value, value});
        m_lastSent = Sent::OtherCommand;
        m_state.panelFreezeUntil = m_clock.nowMs() + kPanelFreezeMs;
    } else if (sendLocoValue(r, r.f1to8, 6) || sendLocoValue(r, r.f9to16, 7)) {
        return;
    } else if (r.bus.set) {
        sendBusRequest(r);
    } else {
        m_state.linkDown = false;
        requestImage();
        return;
    }
    // Reached by the branches that sent a command with a one-byte answer; sendLocoValue and
    // requestImage set these two themselves.
    m_expected = 1;
    m_deadline = m_clock.nowMs() + m_answerTimeoutMs;
}

// Returns true when it used this cycle's turn, even if that went to the mode correction and the
// request itself is still set. The answer fields are filled before either command is sent.
bool BusMonitorLink::sendLocoValue(LinkRequests &r, ValueRequest &request, uint8_t sub)
{
    if (!request.set)
        return false;
    const int64_t now = m_clock.nowMs();
    m_lastSent = Sent::OtherCommand;
    m_expected = 1;
    m_deadline = now + m_answerTimeoutMs;
    if (r.modeCorrection.set) {
        // The pending mode correction goes first; the request waits for a later cycle.
        const ValueRequest c = r.modeCorrection;
        r.modeCorrection.set = false;
        send({kLocoCommand, 5, c.slot, c.value, c.value});
        m_state.panelFreezeUntil = now + kPanelFreezeMs;
        return true;
    }
    request.set = false;
    send({kLocoCommand, sub, request.slot, request.value, request.value});
    if (sub == 3) {
        const uint8_t format = m_image[size_t(slotOffset(request.slot % 32, ColFormat))];
        // Value 1 is the emergency stop except in SX2, where it is an ordinary speed. This path
        // leaves the panel freeze alone, and so does the stop that follows once followUpMark is
        // back at 0.
        if (request.value == 1 && format != FormatSx2) {
            // An emergency stop: the panel sends speed 0 when the follow-up is due.
            m_state.followUpMark = now + kFollowUpMs;
            m_emergency = true;
            return true;
        }
        if (m_emergency && m_state.followUpMark == 0) {
            m_emergency = false;   // the automatic stop that ends the emergency state
            return true;
        }
    }
    m_state.panelFreezeUntil = now + kPanelFreezeMs;
    return true;
}

void BusMonitorLink::sendBusRequest(LinkRequests &r)
{
    const BusRequest b = r.bus;
    r.bus.set = false;
    m_lastSent = Sent::OtherCommand;
    // The address goes out with bit 7 set, so 106 (0x6A) becomes 0xEA.
    const uint8_t bus = b.bus & 1, address = uint8_t((b.address & 0x7F) | 0x80);
    switch (b.kind) {
    case BusRequestKind::TrackPower: send({0x00, 0xFF, uint8_t(b.value ? 1 : 0)}); break;
    case BusRequestKind::WriteValue: send({bus, address, b.value}); break;
    case BusRequestKind::ToggleBit: {
        // The value names a bit from 1 to 8, and the clamp keeps the shift in range. The new byte
        // is built from the last frame read: bit 3 of 0x05 gives 0x05 ^ 0x04 = 0x01.
        const int bit = std::clamp(int(b.value), 1, 8) - 1;
        const uint8_t current = m_image[size_t(sxOffset(bus, b.address & 0x7F))];
        send({bus, address, uint8_t(current ^ (1 << bit))});
        break;
    }
    }
}

void BusMonitorLink::requestImage()
{
    send({kImageRequest[0], kImageRequest[1]});
    // Read after the send, because a failed write sets frameLength to 0 and m_expected has to
    // follow it.
    m_expected = m_state.frameLength;
    m_deadline = m_clock.nowMs() + m_answerTimeoutMs;
    m_lastSent = Sent::Image;
}

void BusMonitorLink::send(std::initializer_list<uint8_t> bytes)
{
    if (!m_port->isOpen())
        return;
    if (!m_port->write(std::data(bytes), int(bytes.size())))
        portFailed();
}

int BusMonitorLink::waiting()
{
    return m_port->isOpen() ? m_port->bytesWaiting() : 0;
}

void BusMonitorLink::discardWaiting()
{
    uint8_t buffer[512];
    while (m_port->isOpen() && m_port->bytesWaiting() > 0) {
        const int n = m_port->readAvailable(buffer, int(sizeof buffer));
        if (n < 0) {
            portFailed();
            return;
        }
        if (n == 0)
            return;
    }
}

// Gives up after more than ten empty reads in total or when a wait brings nothing. Bytes read up
// to then are lost to the caller, so callers check waiting() first.
bool BusMonitorLink::readExactly(uint8_t *buffer, int count)
{
    int done = 0;
    int idle = 0;
    while (done < count) {
        const int n = m_port->readAvailable(buffer + done, count - done);
        if (n < 0) {
            portFailed();
            return false;
        }
        if (n == 0 && (++idle > 10 || !m_port->waitReadable(10)))
            return false;
        done += n;
    }
    return true;
}

void BusMonitorLink::portFailed()
{
    // An adapter that vanished: the port is closed and opened again when it returns.
    m_port->close();
    // A length of 0 sends runCycle back to the start sequence and lets finished() end a stop
    // without waiting.
    m_state.frameLength = 0;
    m_expected = 0;
}

} // namespace buswatch
