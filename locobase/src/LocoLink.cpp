/*
 * Runs the bus link on a thread of its own, while the GUI reads states and leaves writes without
 * waiting for it. Each cycle hands waiting writes to the link, sends, polls the ports, publishes
 * their states and tells the sink what changed. The bus mutex covers the sending and polling; a
 * GUI write that can't get it goes into a backlog for the next cycle. Where both are held, the bus
 * mutex is taken before the backlog mutex.
 */
#include "locobase/LocoLink.h"

#include "buslink/LinkSettings.h"

#include <chrono>

namespace locobase {

namespace {
constexpr int64_t kCyclePauseMs = 4;
constexpr int64_t kClockPeriodMs = 500;
constexpr int64_t kStatePeriodMs = 200;
// Must differ from every port state, so that the first comparison in showPortStates reports each
// port.
constexpr int kShowAnew = 255;
} // namespace

LocoLink::LocoLink(platform::Clock &clock, buslink::BusLink::PortFactory factory,
                   buslink::BusLink::DeviceMap deviceMap)
    : m_clock(clock), m_link(clock, std::move(factory), std::move(deviceMap))
{
    m_link.setSlotHost(this);
    m_link.setReporter(this);
    m_link.LoadInterfaceTypes();
    m_shown.fill(kShowAnew);
}

LocoLink::~LocoLink()
{
    // The thread has to end before the callbacks are taken away, since it works with the link
    // until then.
    stop();
    m_link.setSlotHost(nullptr);
    m_link.setReporter(nullptr);
}

// Holds no bus lock while it changes the link and m_orba, which the thread also uses, so call it
// while the thread is stopped.
void LocoLink::applySettings(const common::GeneralPreferences &prefs)
{
    buslink::applyLinkSettings(m_link, prefs);
    // The loco port is the port of the first bus line in use.
    m_locoPort = 0;
    for (int line = 0; line < buslink::kBusLines && m_locoPort == 0; ++line)
        if (m_link.busLine(line).enabled && buslink::isValidComPort(m_link.busLine(line).comPort))
            m_locoPort = m_link.busLine(line).comPort;
    // Without a loco port the row is -1, which fails the range test below and leaves m_orba false.
    const int row = m_locoPort ? m_link.comPortInfo(m_locoPort).row : -1;
    const auto &types = buslink::interfaceTypes();
    m_orba = row >= 0 && row < int(types.size()) && types[size_t(row)].kind == buslink::InterfaceKind::Station;
}

// Does nothing while a thread is running. The members reset here are used by the thread without a
// lock, so this has to happen before it starts.
void LocoLink::start()
{
    if (m_thread.joinable())
        return;
    m_link.ProbeComPorts();
    for (int p = 1; p <= buslink::kComPorts; ++p)
        m_exists[size_t(p - 1)] = m_link.comPortInfo(p).exists != 0;
    m_link.OpenAllSerialPorts();
    // Every state is shown anew, and the clock at once.
    m_shown.fill(kShowAnew);
    m_nextClock = 0;
    m_nextStateShow = 0;
    m_stopRequest = false;
    m_thread = std::thread([this] { run(); });
    m_exitStop.arm([this] { stop(); });
}

// Waits until the thread reaches its next check of the stop request. Sink callbacks made from the
// cycle run on that thread and must not call this, as a thread can't join itself.
void LocoLink::stop()
{
    if (m_thread.joinable()) {
        m_stopRequest = true;
        m_thread.join();
        m_exitStop.disarm();
    }
    // After the join nothing else in this class works on the link, so no bus lock is needed.
    m_link.CloseSerialPorts(0);
    for (auto &s : m_states)
        s = buslink::PortClosed;
}

// Never waits: if the thread holds the bus, the result of the last probe is returned.
std::array<bool, buslink::kComPorts> LocoLink::probePorts()
{
    std::unique_lock<std::mutex> bus(m_busMutex, std::try_to_lock);
    if (bus.owns_lock()) {
        m_link.ProbeComPorts();
        for (int p = 1; p <= buslink::kComPorts; ++p)
            m_exists[size_t(p - 1)] = m_link.comPortInfo(p).exists != 0;
    }
    return m_exists;
}

int LocoLink::portState(int port) const
{
    return buslink::isValidComPort(port) ? m_states[size_t(port)].load() : buslink::PortClosed;
}

bool LocoLink::linkAnswering() const
{
    return portState(m_locoPort) == buslink::PortAnswering;
}

// Sends nothing by itself; showPortStates queues the entry when a port starts to answer.
void LocoLink::setThrottleRegistration(std::optional<buslink::OrbaCommandEntry> entry)
{
    std::lock_guard<std::mutex> lock(m_registrationMutex);
    m_registration = std::move(entry);
}

// ---------------------------------------------------------------- the thread

void LocoLink::run()
{
    while (!m_stopRequest) {
        runCycle();
        // Checked again so that stopping does not have to sit out the pause.
        if (m_stopRequest)
            break;
        // Real time, whatever clock the link counts with.
        std::this_thread::sleep_for(std::chrono::milliseconds(kCyclePauseMs));
    }
}

// Sending and polling lock the bus separately, which gives a GUI write a chance in between. The
// backlog goes first, so its writes are in the link's queue before the next one is sent.
void LocoLink::runCycle()
{
    {
        std::lock_guard<std::mutex> bus(m_busMutex);
        takeBacklog();
        m_link.SendQueuedBusWrite();
    }
    if (m_stopRequest)
        return;
    {
        std::lock_guard<std::mutex> bus(m_busMutex);
        m_link.PollSerialPorts();
        m_link.mirrorStationPower();
    }
    for (int p = 1; p <= buslink::kComPorts; ++p)
        m_states[size_t(p)] = m_link.portState(p).state;
    const int64_t now = m_clock.nowMs();
    if (now >= m_nextClock) {
        // Counted from now and not from the last due time, so a slow cycle is not followed by a
        // burst of reports.
        m_nextClock = now + kClockPeriodMs;
        if (m_sink)
            m_sink->reportClock();
    }
    if (m_stopRequest)
        return;
    if (now >= m_nextStateShow) {
        m_nextStateShow = now + kStatePeriodMs;
        showPortStates();
    }
}

// Writes the GUI left while the thread held the bus lock, in the order they were made.
void LocoLink::takeBacklog()
{
    std::lock_guard<std::mutex> lock(m_backlogMutex);
    for (const BacklogWrite &b : m_backlog) {
        // The replacement also has to remove writes to this address that already wait in the link.
        if (b.replaceSame)
            m_link.dropWritesTo(b.write.line, b.write.address);
        m_link.queueWrite(b.write);
    }
    m_backlog.clear();
}

void LocoLink::showPortStates()
{
    for (int p = 1; p <= buslink::kComPorts; ++p) {
        const int state = m_link.portState(p).state;
        if (state == m_shown[size_t(p)])
            continue;
        // A port that is being opened again allows a new registration. While it only drops in and
        // out of answering, the registration is not repeated.
        if (state >= buslink::PortOpenFailed && state <= buslink::PortOpen)
            m_autoRegisterDone = false;
        if (state == buslink::PortAnswering) {
            if (!m_autoRegisterDone && m_orba) {
                std::lock_guard<std::mutex> lock(m_registrationMutex);
                if (m_registration)
                    m_link.queueOrbaCommand(*m_registration);
            }
            // Set even if there was no entry to queue, so an entry given later waits for the next
            // opening.
            m_autoRegisterDone = true;
        }
        m_shown[size_t(p)] = state;
        if (m_sink)
            m_sink->reportPortState(p, state);
    }
}

void LocoLink::slotTablesChanged()
{
    {
        std::lock_guard<std::mutex> lock(m_snapshotMutex);
        m_slots.previous = m_slots.current;
        const auto &t1 = m_link.currentSlotTable(0);
        const auto &t2 = m_link.currentSlotTable(1);
        std::copy(t1.begin(), t1.end(), m_slots.current.begin());
        // The two tables lie one after the other, the second from index 96.
        std::copy(t2.begin(), t2.end(), m_slots.current.begin() + 96);
        m_slots.slotCount = m_link.frameSize() == buslink::kLargeFrame ? 32 : 16;
    }
    // Called after the lock is released, so the sink may call slotTables() from here without a
    // deadlock.
    if (m_sink)
        m_sink->reportSlotTables();
}

void LocoLink::logOnAnswered(int owner, int answer)
{
    // Answers for other owners and slots outside 0 to 31 are ignored.
    if (owner != kThrottleOwner || answer < 0 || answer >= 32)
        return;
    m_currentSlot = answer;
    if (m_sink)
        m_sink->reportSlotRegistered(answer);
}

void LocoLink::postDeskMessage(int, int code)
{
    if (code == buslink::DeskMsgSystemFormat && m_sink)
        m_sink->reportSystemFormat();
    else if (code == buslink::DeskMsgPowerOn || code == buslink::DeskMsgPowerOff)
        m_powerShown = code == buslink::DeskMsgPowerOn;
}

// ---------------------------------------------------------------- GUI side

const LocoLink::BacklogWrite *LocoLink::newestBacklogWrite(int address) const
{
    // Searched from the back, where the newest write is. The caller must hold the backlog mutex
    // for as long as it uses the pointer.
    for (auto it = m_backlog.rbegin(); it != m_backlog.rend(); ++it)
        if (it->write.address == address)
            return &*it;
    return nullptr;
}

// A write still in the backlog counts before the link's image, so the GUI reads back what it has
// just written.
int LocoLink::lineZeroValue(int address) const
{
    {
        std::lock_guard<std::mutex> lock(m_backlogMutex);
        if (const BacklogWrite *b = newestBacklogWrite(address))
            return b->write.value & 0xFF;
    }
    return m_link.image().get(0, address);
}

// A waiting write counts as a lock, since the link does not know about it yet.
bool LocoLink::lineZeroLocked(int address) const
{
    {
        std::lock_guard<std::mutex> lock(m_backlogMutex);
        if (newestBacklogWrite(address))
            return true;
    }
    return const_cast<buslink::BusLink &>(m_link).lineLocks().held(0, address, m_clock.nowMs());
}

void LocoLink::writeLineZero(int address, int value, bool replaceSame)
{
    buslink::BusWrite w;
    w.line = 0;
    w.address = address;
    w.value = value;
    w.originTag = buslink::OriginLocoByte;
    std::unique_lock<std::mutex> bus(m_busMutex, std::try_to_lock);
    std::lock_guard<std::mutex> lock(m_backlogMutex);
    // With older writes still waiting, a new one must queue behind them even if the bus is free,
    // or it would overtake them.
    if (bus.owns_lock() && m_backlog.empty()) {
        if (replaceSame)
            m_link.dropWritesTo(0, address);
        m_link.queueWrite(w);
        return;
    }
    // The thread holds the bus: the write waits in the backlog (a newer one replacing it).
    if (replaceSame)
        std::erase_if(m_backlog, [address](const BacklogWrite &b) { return b.write.address == address; });
    m_backlog.push_back({w, replaceSame});
}

void LocoLink::editStationCommands(const std::function<void(std::deque<buslink::OrbaCommandEntry> &)> &edit)
{
    m_link.editOrbaCommands(edit);
}

SlotTables LocoLink::slotTables() const
{
    std::lock_guard<std::mutex> lock(m_snapshotMutex);
    return m_slots;
}

} // namespace locobase
