/*
 * Runs the menu's station link on a thread of its own and holds the preferences that set it up.
 * startLink opens the ports and starts the thread, which sends, polls and notes the state until
 * stopLink ends it and closes the ports. The port states and firmware text are shared under a
 * mutex, the stop, handshake and format values are atomics, and a sink is told of changes.
 * Preferences must be loaded before the link is started, as they determine its settings.
 */
#include "hubmenu/HubMenuCore.h"

#include "buslink/LinkSettings.h"

namespace hubmenu {

std::string systemFormatName(int code)
{
    return buslink::stationSystemFormatName(code);
}

HubMenuCore::HubMenuCore(platform::Clock &clock, std::string dataFolder, buslink::BusLink::PortFactory portFactory,
                         common::ScreenRect screen)
    : m_clock(clock), m_dataFolder(std::move(dataFolder)), m_screen(screen),
      m_link(clock, std::move(portFactory), [this](int port) { return comDevice(port); })
{
    m_link.setReporter(&m_reporter);
}

HubMenuCore::~HubMenuCore()
{
    // Destroying a std::thread that is still joinable ends the process, so the thread is joined
    // here.
    stopLink();
}

bool HubMenuCore::loadPreferences()
{
    readMenuPreferences(filePath(kMenuPrefFileName), m_menu);
    common::LoadGeneralPreferences(m_general, filePath(std::string(common::kGeneralPreferencesFileName)), m_screen);
    // The menu's own language wins over any other file's.
    const bool found = readMenuPreferences(filePath(kMenuPrefFileName), m_menu);
    m_link.LoadInterfaceTypes();
    applyLinkSettings();
    // False means the menu file could not be read; m_menu then keeps the values it had.
    return found;
}

common::WriteResult HubMenuCore::saveMenuPreferences() const
{
    return writeMenuPreferences(filePath(kMenuPrefFileName), m_menu);
}

void HubMenuCore::applyLinkSettings()
{
    buslink::applyLinkSettings(m_link, m_general);
}

std::string HubMenuCore::comDevice(int port) const
{
    return common::comDevicePath(m_general, port, m_dataFolder);
}

// Leaves the link stopped with its ports closed, even if it was running before; the answer stays
// in m_stationOnLink.
void HubMenuCore::probeStation()
{
    stopLink();
    m_link.ProbeComPorts();
    m_link.OpenAllSerialPorts();
    m_stationOnLink = m_link.stationPresent();
    m_link.CloseSerialPorts(0);
}

std::array<bool, common::kComPortCount> HubMenuCore::probePorts()
{
    const bool running = linkRunning();
    stopLink();
    m_link.ProbeComPorts();
    std::array<bool, common::kComPortCount> present{};
    for (int n = 1; n <= common::kComPortCount; ++n)
        present[size_t(n - 1)] = m_link.comPortInfo(n).exists != 0;
    if (running)
        startLink();
    return present;
}

// May be called when no thread runs; it then just closes the ports and notes that.
void HubMenuCore::stopLink()
{
    if (m_thread.joinable()) {
        m_stop.store(true);
        m_thread.join();
        m_exitStop.disarm();
    }
    // Comes after the join, because the link thread uses the ports until it ends.
    m_link.CloseSerialPorts(0);
    noteState();
}

void HubMenuCore::startLink()
{
    if (m_thread.joinable())
        return;
    m_link.OpenAllSerialPorts();
    noteState();
    // Must be cleared before the thread starts: left true by the last stopLink, it would end
    // runLink at once.
    m_stop.store(false);
    m_thread = std::thread([this] { runLink(); });
    m_exitStop.arm([this] { stopLink(); });
}

void HubMenuCore::reloadGeneralPreferences()
{
    common::LoadGeneralPreferences(m_general, filePath(std::string(common::kGeneralPreferencesFileName)), m_screen);
    applyLinkSettings();
}

void HubMenuCore::runLink()
{
    while (!m_stop.load()) {
        m_link.SendQueuedBusWrite();
        m_link.PollSerialPorts();
        noteState();
        // The exchange takes a request exactly once; one that arrives during the handshake waits
        // for the next round. The callback lets stopLink break off a handshake under way.
        if (m_handshakeRequest.exchange(false))
            m_link.RunStationRegisterHandshake([this] { return m_stop.load(); });
        m_link.waitForPortInput(2);
    }
}

// Takes the ports' states and the system format; tells the sink only when something changed.
void HubMenuCore::noteState()
{
    bool changed = false;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        for (int p = 1; p <= common::kComPortCount; ++p) {
            const int8_t s = m_link.portState(p).state;
            changed = changed || s != m_portStates[size_t(p)];
            m_portStates[size_t(p)] = s;
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        m_firmware = m_link.firmwareVersion();
    }
    const int format = m_link.systemFormat();
    // The exchange stands first so that it runs even when changed is already true; the other way
    // round, || would skip it and the old format would stay.
    changed = m_systemFormat.exchange(format) != format || changed;
    // The sink is called with the mutex released, so it may call portStates() or firmwareVersion()
    // without a deadlock.
    if (MenuLinkSink *sink = m_sink.load(); changed && sink)
        sink->linkStateChanged();
}

std::array<int8_t, common::kComPortCount + 1> HubMenuCore::portStates() const
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_portStates;
}

} // namespace hubmenu

namespace hubmenu {

void HubMenuCore::LinkReporter::postDeskMessage(int, int lParam)
{
    if (lParam != buslink::DeskMsgSystemFormat)
        return;
    if (MenuLinkSink *sink = m_core.m_sink.load())
        sink->systemFormatPosted();
}

std::string HubMenuCore::firmwareVersion() const
{
    // Returns a copy made under the lock, since the link thread may replace the text at any
    // moment.
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_firmware;
}

} // namespace hubmenu
