/*
 * Ties the preferences, the bus link and the worker thread together behind the calls the windows
 * make. The worker uses the link from its own thread, so the methods that probe, open or close
 * ports stop it first and start it again afterwards. Manual writes and the power-off do not touch
 * the link: they are queued, and the worker passes on one request per cycle while no sequence
 * runs. Changed preferences stay in memory until one of the save methods writes them.
 */
#include "busconf/BusconfCore.h"

#include "common/Val.h"

namespace busconf {

bool sxAddressFieldAccepted(const std::string &text)
{
    const int64_t v = common::Val(text);
    return v >= 0 && v <= 111;
}

BusconfCore::BusconfCore(platform::Clock &clock, std::string dataFolder, buslink::BusLink::PortFactory portFactory,
                         common::ScreenRect screen, common::LogSink &log)
    : m_clock(clock), m_dataFolder(std::move(dataFolder)), m_screen(screen), m_log(log),
      m_link(clock, std::move(portFactory), [this](int port) { return comDevice(port); }),
      m_worker(m_link, m_writes, clock, m_sinkProxy)
{
}

BusconfCore::~BusconfCore()
{
    stopLink();
}

std::string BusconfCore::comDevice(int port) const
{
    return common::comDevicePath(m_general, port, m_dataFolder);
}

// The position from window entry 16 is a fallback. A successful load of the program's own file
// sets both coordinates again, from its keys or from the defaults, so the entry counts just when
// that load fails.
void BusconfCore::loadPreferences()
{
    common::LoadGeneralPreferences(m_general, filePath(std::string(common::kGeneralPreferencesFileName)), m_screen,
                                   m_log);
    if (const common::WindowGeometry *g = m_general.windows.entry(16)) {
        m_prefs.stellerX = g->x;
        m_prefs.stellerY = g->y;
    }
    loadBusconfPreferences(filePath(kBusconfPrefFileName), m_prefs, m_log);
    m_link.setCurrentLine(m_prefs.busLine);
}

common::WriteResult BusconfCore::saveBusconfPreferences() const
{
    return busconf::saveBusconfPreferences(filePath(kBusconfPrefFileName), m_prefs);
}

common::WriteResult BusconfCore::saveGeneralPreferences()
{
    return common::SaveGeneralPreferences(m_general, filePath(std::string(common::kGeneralPreferencesFileName)),
                                          m_screen);
}

std::array<bool, common::kComPortCount> BusconfCore::probePorts()
{
    const bool running = m_worker.running();
    // The probe works on the link the worker's thread is using, so the thread is joined first. It
    // is started again only if it ran before.
    if (running)
        m_worker.stop();
    m_link.link().ProbeComPorts();
    std::array<bool, common::kComPortCount> present{};
    for (int n = 1; n <= common::kComPortCount; ++n)
        present[size_t(n - 1)] = m_link.link().comPortInfo(n).exists != 0;
    if (running)
        m_worker.start();
    return present;
}

void BusconfCore::startLink()
{
    if (m_worker.running())
        return;
    // The settings must be in the link before the ports open, and the worker comes last because
    // its first cycle already uses them.
    m_link.applySettings(m_general);
    m_link.openPorts();
    m_worker.start();
}

void BusconfCore::stopLink()
{
    // The worker is joined before the ports close, so no cycle is left working on a closed port.
    m_worker.stop();
    m_link.closePorts();
}

common::WriteResult BusconfCore::applyPortSettings()
{
    stopLink();
    // The link comes back up even when saving fails; the caller learns of the failure from the
    // result.
    const common::WriteResult saved = saveGeneralPreferences();
    startLink();
    return saved;
}

bool BusconfCore::switchBusLine(int line)
{
    if (line == m_link.currentLine() || !buslink::isValidLine(line))
        return false;
    stopLink();
    m_link.setCurrentLine(line);
    m_prefs.busLine = int8_t(line);
    startLink();
    return true;
}

bool BusconfCore::lineEnabled(int line) const
{
    return line >= 0 && line < common::kBusLineCount && m_general.busLineMap[size_t(line)].enabled != 0;
}

int BusconfCore::currentLineBaud()
{
    const int line = currentLine();
    if (line < 0 || line >= common::kBusLineCount)
        return 0;
    const int com = m_general.busLineMap[size_t(line)].comPort;
    return com >= 1 ? m_link.link().baudFor(com) : 0;
}

bool BusconfCore::switchTrackPowerOff()
{
    // This is the state the worker showed last. False means that nothing was queued.
    if (!m_worker.trackPowerOn())
        return false;
    queueModuleWrite(ModuleWriteAddress, buslink::kStationPowerAddress, 0);
    return true;
}

ManualWrite BusconfCore::writeManualRow(bool following, int address, int value)
{
    if (!following)
        return ManualWrite::NotFollowing;
    if (address < 0 || address > 111)
        return ManualWrite::NoAddress;
    if (m_worker.programmingMode())
        return ManualWrite::ProgrammingMode;
    // Only the low eight bits go out: 256 is written as 0.
    queueModuleWrite(ModuleWriteAddress, address, value & 0xFF);
    return ManualWrite::Queued;
}

int BusconfCore::manualBitValue(int address, int bit, bool on) const
{
    // The other bits come from the value now on the bus. With 5 there, bit 1 switched on gives 7
    // and bit 0 switched off gives 4.
    const int v = m_link.currentValue(address);
    const int mask = 1 << (bit & 7);
    return on ? (v | mask) : (v & ~mask);
}

} // namespace busconf
