/*
 * Runs a worker thread that exchanges data with the serial ports of a bus link, passes changed
 * bytes and port states to a sink, and learns which address and bit moved. The thread alternates
 * runCycle and pause; other threads reach it through atomics, a message queue and an eventfd that
 * ends the wait early. m_busMutex covers the link, m_messageMutex the queue. start and stop
 * bracket the thread, and the ports are closed only after it has been joined.
 */
#include "trackdraw/EditorBusLink.h"

#include "buslink/LinkSettings.h"

#include <algorithm>
#include <climits>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace trackdraw {

namespace {
constexpr int kStationTimeoutMs = 350;
constexpr int64_t kStatePeriodMs = 200;
// Address 111 carries no input of the layout: it is never learned.
constexpr int kUnlearnedAddress = 111;
// Filled into m_reported at every start, so that, as no port state uses this value, the first
// check reports all ports.
constexpr int kNotReported = -1;
} // namespace

EditorBusLink::EditorBusLink(platform::Clock &clock, const common::GeneralPreferences &prefs,
                             buslink::BusLink::PortFactory factory, buslink::BusLink::DeviceMap deviceMap)
    : m_clock(clock), m_prefs(prefs), m_link(clock, std::move(factory), std::move(deviceMap))
{
    // The link reads only: nothing of the editor queues writes; every changed byte comes
    // here before it enters the image.
    m_link.setEvaluator(this);
    m_link.LoadInterfaceTypes();
    m_link.setStationTimeout(kStationTimeoutMs);
    m_reported.fill(kNotReported);
    // Non-blocking, so neither the read in pause nor the write in wake can hang. If creation
    // fails, the descriptor stays negative and the thread relies on its timeouts alone.
    m_wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

EditorBusLink::~EditorBusLink()
{
    // The thread polls m_wakeFd, so it must have ended before the descriptor is closed.
    stop();
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

void EditorBusLink::start()
{
    // Makes start repeatable: assigning to a std::thread that is still joinable would terminate
    // the program.
    stop();
    buslink::applyLinkSettings(m_link, m_prefs);
    {
        std::lock_guard<std::mutex> bus(m_busMutex);
        m_link.OpenAllSerialPorts();
    }
    // Set before the thread exists, because the thread uses m_reported and m_nextStateCheck
    // without a lock.
    m_reported.fill(kNotReported);
    m_nextStateCheck = 0;
    m_stop = false;
    m_thread = std::thread([this] { BusLinkThread(); });
    m_exitStop.arm([this] { stop(); });
}

void EditorBusLink::stop()
{
    if (m_thread.joinable()) {
        // The flag goes before the wake, or the thread could wake, find nothing to do and sleep
        // again. A wake that arrives just before poll is not lost: the eventfd keeps its count.
        m_stop = true;
        wake();
        m_thread.join();
        m_exitStop.disarm();
    }
    m_stop = false;
    std::lock_guard<std::mutex> bus(m_busMutex);
    m_link.CloseSerialPorts(0);
    for (int p = 1; p <= buslink::kComPorts; ++p)
        m_states[size_t(p)] = buslink::PortClosed;
}

std::array<bool, 8> EditorBusLink::probePorts()
{
    // When the bus is busy, the caller gets the result of the last successful probe instead of
    // waiting. Port p is stored at index p - 1, unlike m_states, which is indexed by p.
    std::unique_lock<std::mutex> bus(m_busMutex, std::try_to_lock);
    if (bus.owns_lock()) {
        m_link.ProbeComPorts();
        for (int p = 1; p <= buslink::kComPorts; ++p)
            m_exists[size_t(p - 1)] = m_link.comPortInfo(p).exists != 0;
    }
    return m_exists;
}

void EditorBusLink::BusLinkThread()
{
    while (!m_stop) {
        runCycle();
        if (!m_stop)
            pause();
    }
}

int EditorBusLink::pauseMs(int64_t now) const
{
    {
        std::lock_guard<std::mutex> lock(m_messageMutex);
        if (!m_messages.empty())
            return 0;
    }
    int64_t due = INT64_MAX;
    {
        std::lock_guard<std::mutex> bus(m_busMutex);
        due = m_link.exchangeDueMs(now);
    }
    // A state change not yet reported shortens the wait to the next check: with a check at 1000 ms
    // and a change at 1050, the thread is up again by 1200.
    for (int p = 1; p <= buslink::kComPorts; ++p)
        if (m_states[size_t(p)].load() != m_reported[size_t(p)])
            due = std::min(due, m_nextStateCheck);
    // An overdue step still waits kPeriodMs, which keeps the loop from spinning.
    if (due <= now)
        return kPeriodMs;
    return int(std::min<int64_t>(due - now, kMaxPauseMs));
}

// Port input that makes an answer readable, a learning message and the stop end the
// wait early; otherwise it lasts until the next step is due.
void EditorBusLink::pause()
{
    // The wake descriptor must go in first, as the test after poll looks at fds[0]. The poll
    // itself runs without m_busMutex, so snapshot and probePorts can get in meanwhile.
    std::vector<pollfd> fds;
    if (m_wakeFd >= 0)
        fds.push_back({m_wakeFd, POLLIN, 0});
    {
        std::lock_guard<std::mutex> bus(m_busMutex);
        for (int fd : m_link.portDescriptors())
            fds.push_back({fd, POLLIN, 0});
    }
    const int timeout = pauseMs(m_clock.nowMs());
    if (timeout <= 0)
        return;
    if (::poll(fds.data(), nfds_t(fds.size()), timeout) > 0 && m_wakeFd >= 0 && (fds[0].revents & POLLIN)) {
        // One read resets the count, however many wakes were posted. Left unread, it would make
        // every later poll return at once.
        uint64_t count = 0;
        ssize_t ignored = ::read(m_wakeFd, &count, sizeof count);
        (void)ignored;
    }
}

void EditorBusLink::wake()
{
    if (m_wakeFd >= 0) {
        const uint64_t one = 1;
        ssize_t ignored = ::write(m_wakeFd, &one, sizeof one);
        (void)ignored;
    }
}

// Sending and polling take the mutex separately, which gives other threads a gap between them and
// lets a stop skip the poll. Only one message is taken per cycle; pauseMs returns 0 while more are
// queued.
void EditorBusLink::runCycle()
{
    {
        std::lock_guard<std::mutex> bus(m_busMutex);
        m_link.SendQueuedBusWrite();
    }
    if (m_stop)
        return;
    {
        std::lock_guard<std::mutex> bus(m_busMutex);
        m_link.PollSerialPorts();
    }
    for (int p = 1; p <= buslink::kComPorts; ++p)
        m_states[size_t(p)] = m_link.portState(p).state;
    const int64_t now = m_clock.nowMs();
    if (now >= m_nextStateCheck) {
        m_nextStateCheck = now + kStatePeriodMs;
        reportPortStates();
    }
    takeOneMessage();
}

void EditorBusLink::reportPortStates()
{
    for (int p = 1; p <= buslink::kComPorts; ++p) {
        const int state = m_states[size_t(p)];
        if (state == m_reported[size_t(p)])
            continue;
        // Recorded even without a sink, so a state is not reported later just because a sink has
        // appeared.
        m_reported[size_t(p)] = state;
        if (m_sink)
            m_sink->portStateChanged(p, state);
    }
}

// The oldest message first, so that a start followed by a stop leaves learning off.
void EditorBusLink::takeOneMessage()
{
    int code = 0;
    {
        std::lock_guard<std::mutex> lock(m_messageMutex);
        if (m_messages.empty())
            return;
        code = m_messages.front();
        m_messages.pop_front();
    }
    switch (code) {
    case LearnStart:
        // evaluateBusChange ignores changes while this flag is set, so clearing it is what allows
        // the next one to be learned.
        m_learnedFlag = false;
        m_learning = true;
        break;
    case LearnStop:
        m_learning = false;
        m_learnedFlag = false;
        break;
    case LearnTaken:
        m_learnedFlag = false;
        break;
    default:
        break;
    }
}

// Never blocks the caller. Codes collect in m_waiting, which has no lock of its own, and if the
// queue is busy m_messagesWaiting signals that flushMessages has to be called again.
void EditorBusLink::postLearningMessage(LearningMessage code)
{
    m_waiting.push_back(code);
    if (!flushMessages() && m_messagesWaiting)
        m_messagesWaiting();
}

bool EditorBusLink::flushMessages()
{
    if (m_waiting.empty())
        return true;
    {
        std::unique_lock<std::mutex> lock(m_messageMutex, std::try_to_lock);
        if (!lock.owns_lock())
            return false;
        m_messages.insert(m_messages.end(), m_waiting.begin(), m_waiting.end());
        m_waiting.clear();
    }
    wake();
    return true;
}

void EditorBusLink::setLearnLine(int line)
{
    if (buslink::isValidLine(line))
        m_learnLine = line;
}

std::optional<EditorBusLink::Learned> EditorBusLink::learned() const
{
    // The flag is stored last: address and bit are complete once it reads set.
    if (!m_learnedFlag.load(std::memory_order_acquire))
        return std::nullopt;
    return Learned{m_learnedAddress.load(), m_learnedBit.load()};
}

int EditorBusLink::portState(int port) const
{
    return buslink::isValidComPort(port) ? m_states[size_t(port)].load() : buslink::PortClosed;
}

void EditorBusLink::evaluateBusChange(int line, int address, int oldValue, int newValue)
{
    if (m_learning && !m_learnedFlag && line == m_learnLine && address != kUnlearnedAddress) {
        // Rising and falling bits both count, and the lowest one wins: 0x10 to 0x1C gives 0x0C, so
        // b is 2 and the learned bit is 3, counted from 1.
        const int changed = (oldValue ^ newValue) & 0xFF;
        for (int b = 0; b < 8; ++b) {
            if (changed & (1 << b)) {
                m_learnedAddress = address;
                m_learnedBit = b + 1;
                m_learnedFlag.store(true, std::memory_order_release);
                break;
            }
        }
    }
    if (m_sink)
        m_sink->busByteChanged(line, address, newValue);
}

BusSnapshot EditorBusLink::snapshot() const
{
    BusSnapshot copy;
    // Held for the whole copy, so a poll cannot change the image halfway through.
    std::lock_guard<std::mutex> lock(m_busMutex);
    for (int line = 0; line < std::min(buslink::kBusLines, kSnapshotLines); ++line)
        for (int address = 0; address < kSnapshotAddresses; ++address)
            copy.set(line, address, m_link.image().get(line, address));
    return copy;
}

} // namespace trackdraw
