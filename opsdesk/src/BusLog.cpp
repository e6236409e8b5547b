/*
 * Formats bus log entries as table rows and holds new entries under a mutex until a reader takes
 * them. append() returns true only for the entry that makes the waiting list non-empty, so a
 * caller can announce a batch once; take() then moves the whole batch out.
 */
#include "opsdesk/BusLog.h"

#include "common/Val.h"
#include "opsdesk/OperationLog.h"

#include <cstdio>

namespace opsdesk {

namespace {
std::string hex2(int value)
{
    char text[4];
    std::snprintf(text, sizeof text, "%02X", value & 0xFF);
    return text;
}
} // namespace

BusLogRow busLogRow(const BusLogEntry &e, const std::function<std::string(int)> &uiText)
{
    BusLogRow row;
    if (e.empty())
        return row;
    const bool written = e.flags & BusLogEntry::Written;
    // A write is shown with 128 added: address 5 gives 133, hex 85.
    const int sent = written ? e.address + 128 : e.address;
    size_t c = 0;
    row[c++] = std::to_string(e.port);
    row[c++] = std::to_string(e.line);
    // This column exists only for a two-bus interface; otherwise the later ones move up by one.
    if (e.flags & BusLogEntry::TwoBusInterface)
        row[c++] = std::to_string(e.line) + ((e.flags & BusLogEntry::SecondBus) ? " (SX1)" : " (SX0)");
    row[c++] = uiText(written ? 459 : 460);
    row[c++] = common::zeroPadded(e.address, 3);
    row[c++] = common::zeroPadded(sent, 3);
    row[c++] = common::zeroPadded(e.value, 3);
    row[c++] = binary8(sent);
    row[c++] = binary8(e.value);
    row[c++] = hex2(sent);
    row[c++] = hex2(e.value);
    return row;
}

void BusLogFeed::setOpen(bool open)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_open.store(open);
    if (!open)
        m_waiting.clear();
}

bool BusLogFeed::append(const BusLogEntry &entry)
{
    if (!open())
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Checked again under the lock: setOpen(false) may have cleared the list since the first
    // check.
    if (!m_open.load())
        return false;
    m_waiting.push_back(entry);
    return m_waiting.size() == 1;
}

void BusLogFeed::take(std::vector<BusLogEntry> &out)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    out.insert(out.end(), m_waiting.begin(), m_waiting.end());
    m_waiting.clear();
}

} // namespace opsdesk
