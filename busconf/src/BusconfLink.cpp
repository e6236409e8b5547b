/*
 * Narrows the general bus link to the one line the program works on: writes, answer checks and
 * reading counts refer to the current line and the port it is mapped to. The worker calls these
 * methods in each cycle and while it runs a sequence, and relies on them to tell whether a value
 * is fresh and whether a write has left.
 */
#include "busconf/BusconfLink.h"

#include "buslink/LinkSettings.h"

namespace busconf {

BusconfLink::BusconfLink(platform::Clock &clock, buslink::BusLink::PortFactory factory,
                         buslink::BusLink::DeviceMap deviceMap)
    : m_link(clock, std::move(factory), std::move(deviceMap))
{
    m_link.LoadInterfaceTypes();
    m_link.setStationTimeout(kStationFrameTimeoutMs);
    m_link.setPolledLineFilter(0);
}

void BusconfLink::applySettings(const common::GeneralPreferences &prefs)
{
    buslink::applyLinkSettings(m_link, prefs);
}

bool BusconfLink::setCurrentLine(int line)
{
    if (!buslink::isValidLine(line))
        return false;
    m_currentLine.store(line);
    m_link.setPolledLineFilter(line);
    return true;
}

void BusconfLink::appendWrite(int address, int value)
{
    buslink::BusWrite w;
    // The line is fixed when the write is queued, so a later change of line does not redirect it.
    w.line = currentLine();
    w.address = address;
    w.value = value & 0xFF;
    m_link.queueConfigurationWrite(w);
}

bool BusconfLink::currentLineAnswers()
{
    const int port = m_link.busLine(currentLine()).comPort;
    if (!buslink::isValidComPort(port))
        return false;
    const auto &st = m_link.portState(port);
    if (st.handle == 0 || st.state == buslink::PortClosed || st.state == buslink::PortOpenFailed)
        return false;
    // Every kind says when it falls silent: the station's frames stop, a polled interface
    // leaves a poll unanswered, and the interfaces with a link signal drop CTS.
    return st.state != buslink::PortNoAnswer;
}

bool BusconfLink::writeWaiting(int address)
{
    const int line = currentLine();
    // Line and address decide, not the value. The worker ends a write step once this turns false.
    for (const buslink::BusWrite &w : m_link.writeQueue().snapshot())
        if (w.line == line && w.address == address)
            return true;
    return false;
}

// A count that grows with each reading of the line's port. The worker takes an answer after the
// count has grown by two; without a count it takes the answer at once.
std::optional<uint64_t> BusconfLink::currentLineReadings()
{
    const int port = m_link.busLine(currentLine()).comPort;
    if (!buslink::isValidComPort(port))
        return std::nullopt;
    switch (m_link.portState(port).kind) {
    case buslink::InterfaceKind::Station:
        return m_link.stationFramesTaken();
    case buslink::InterfaceKind::SxTwoByte:
    case buslink::InterfaceKind::SxTwoByteFast:
        return m_link.firstPagesTaken(port);
    default:
        return std::nullopt;
    }
}

void BusconfLink::dropQueuedWrites()
{
    m_link.dropAllWrites();
}

int BusconfLink::trackPowerValue() const
{
    const int port = m_link.stationPort();
    // With an open station the flag becomes 255 or 0, so the worker's test of bit 7 fits both this
    // result and the value from the image.
    if (m_link.stationPresent() && m_link.portState(port).handle != 0)
        return m_link.stationPowerFlag() ? 255 : 0;
    return m_link.image().get(0, buslink::kStationPowerAddress);
}

} // namespace busconf
