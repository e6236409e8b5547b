/*
 * Holds the shown bytes of each bus line and highlights a changed one for a limited time.
 * showLine() selects the line, and change() then accepts changes for that line alone. expire()
 * ends highlights and returns the addresses concerned.
 */
#include "opsdesk/BusMonitorCells.h"

namespace opsdesk {

namespace {
bool validCell(int line, int address)
{
    return line >= 0 && line < BusMonitorCells::kLines && address >= 0 && address < BusMonitorCells::kShownAddresses;
}
} // namespace

void BusMonitorCells::showLine(int line, const std::array<uint8_t, kShownAddresses> &values)
{
    if (line < 0 || line >= kLines)
        return;
    m_line = line;
    // Reloading a line also clears its highlights.
    for (int a = 0; a < kShownAddresses; ++a)
        m_cells[size_t(line)][size_t(a)] = Cell{int16_t(values[size_t(a)]), 0};
}

bool BusMonitorCells::change(int line, int address, int value, int64_t now)
{
    if (line != m_line || !validCell(line, address))
        return false;
    Cell &cell = m_cells[size_t(line)][size_t(address)];
    // An equal byte does not extend a running highlight; only the low eight bits count, so 0x1FF
    // compares as 255.
    if (cell.value == int16_t(value & 0xFF))
        return false;
    cell.value = int16_t(value & 0xFF);
    cell.highlightUntil = now + kHighlightMs;
    return true;
}

std::vector<int> BusMonitorCells::expire(int64_t now)
{
    std::vector<int> expired;
    for (int a = 0; a < kShownAddresses; ++a) {
        Cell &cell = m_cells[size_t(m_line)][size_t(a)];
        // Zero means no highlight, so each expiry is reported once.
        if (cell.highlightUntil > 0 && cell.highlightUntil <= now) {
            cell.highlightUntil = 0;
            expired.push_back(a);
        }
    }
    return expired;
}

int BusMonitorCells::value(int address) const
{
    return validCell(m_line, address) ? m_cells[size_t(m_line)][size_t(address)].value : -1;
}

bool BusMonitorCells::highlighted(int address) const
{
    // Stays true past the end time until expire() runs.
    return validCell(m_line, address) && m_cells[size_t(m_line)][size_t(address)].highlightUntil > 0;
}

} // namespace opsdesk
