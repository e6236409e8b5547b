/*
 * Keeps the bus port and address being monitored and formats the header, read and write rows. set
 * stores the two values separately; headerRow and readRow use what is stored when they run, while
 * writtenRow takes line and address from the write itself.
 */
#include "opsdesk/AddressMonitor.h"

#include "common/Val.h"
#include "opsdesk/OperationLog.h"

#include <algorithm>
#include <cctype>

namespace opsdesk {

namespace {
std::string trimmed(std::string s)
{
    auto blank = [](unsigned char c) { return c == ' '; };
    s.erase(s.begin(), std::find_if_not(s.begin(), s.end(), blank));
    while (!s.empty() && blank(static_cast<unsigned char>(s.back())))
        s.pop_back();
    return s;
}
} // namespace

bool AddressMonitor::set(int portIndex, const std::string &addressText)
{
    // The port is taken over before the address is checked: a false return keeps the old address,
    // but the port may already be the new one. A port outside 0..7 is ignored and does not affect
    // the result.
    if (portIndex >= 0 && portIndex <= 7)
        m_portIndex.store(portIndex);
    const std::string text = trimmed(addressText);
    if (text.empty() || text.size() > 3 ||
        !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return false;
    // One to three digits are certain here, so stoi can neither fail to parse nor overflow.
    const int address = std::stoi(text);
    if (address > kHighestAddress)
        return false;
    m_address.store(address);
    return true;
}

std::string AddressMonitor::headerRow(const TextLookup &uiText) const
{
    return uiText(466) + common::zeroPadded(address(), 3) + uiText(467) + std::to_string(portIndex() + 1);
}

std::string AddressMonitor::readRow(int value, const TextLookup &uiText) const
{
    return uiText(480) + std::to_string(portIndex() + 1) + ", " + uiText(229) + "  " + common::zeroPadded(address(), 3) +
           "  " + uiText(465) + ":" + uiText(481) + binary8(value);
}

std::string AddressMonitor::writtenRow(const buslink::BusWrite &w, const TextLookup &uiText)
{
    return uiText(480) + std::to_string(w.line) + ", " + uiText(229) + "  " + common::zeroPadded(w.address, 3) + "  " +
           uiText(465) + ": " + originText(w, uiText) + ", -> " + binary8(w.value);
}

std::string AddressMonitor::originText(const buslink::BusWrite &w, const TextLookup &uiText)
{
    switch (w.originTag) {
    case 1:
        return uiText(474);
    case 2:
        return uiText(470) + common::zeroPadded(w.timetableSequence, 2) + ", " + uiText(409) + ": " +
               common::zeroPadded(w.timetableLine, 3);
    case 3:
        return uiText(303);
    case 4:
        return uiText(201);
    case 5:
        return trimmed(uiText(461));
    case 6: case 7: case 8:
        // Consecutive tags map to consecutive texts: 6..8 give 471..473, and below 9..13 give
        // 475..479, so tag 11 gives 477.
        return uiText(471 + w.originTag - 6);
    case 9: case 10: case 11: case 12: case 13:
        return uiText(475 + w.originTag - 9);
    default:
        return {};
    }
}

} // namespace opsdesk
