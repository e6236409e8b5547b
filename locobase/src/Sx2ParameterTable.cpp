/*
 * Keeps the rows of the SX2 parameter table and the function map being edited, both behind one
 * mutex. open() builds the rows, readers receive copies, and the setters change single cells by
 * row index. The map is held apart from the rows, as one byte per parameter: loadFunctionMap()
 * fills it, toggleCell() flips a bit and marks the entry changed, and mapEntry() with
 * clearChanged() lets a writer collect the changes.
 */
#include "locobase/Sx2ParameterTable.h"

#include "common/TextLines.h"
#include "common/Val.h"

namespace locobase {

// Bits count down from left to right within three blocks of rows: row 0, column 2 is bit 7, row 5,
// column 1 is bit 5, and row 10, column 3 is bit 0. A position without a cell gives -1.
int functionMapBit(int row, int column)
{
    if (row >= 0 && row <= 4 && column >= 2 && column <= 9)
        return 9 - column;
    if (row >= 5 && row <= 9 && column >= 1 && column <= 6)
        return 6 - column;
    if (row >= 10 && row <= 13 && column >= 1 && column <= 3)
        return 3 - column;
    return -1;
}

void Sx2ParameterTable::open(const ParameterTables &tables)
{
    std::vector<Sx2TableRow> rows;
    const auto add = [&rows](int n, const ParameterDef &def) {
        // Unnamed parameters get no row, so a row index is not a parameter number; use the row's
        // parameter field.
        if (common::trim(def[kColumnName]).empty())
            return;
        Sx2TableRow r;
        r.parameter = n;
        r.label = "Par " + common::zeroPadded(n, 3);
        r.name = def[kColumnName];
        r.stored = common::zeroPadded(common::Val(def[kColumnStored]), 3);
        r.defaultValue = def[kColumnDefault];
        r.maximum = def[kColumnMaximum];
        rows.push_back(std::move(r));
    };
    for (int n = 1; n <= 105; ++n)
        add(n, tables.sx2[size_t(n)]);
    // sx2Ext is indexed by the full parameter number, not from 0.
    for (int n = 900; n <= 939; ++n)
        add(n, tables.sx2Ext[size_t(n)]);
    // The rows are built before locking and moved in whole, so a reader sees either the old table
    // or the complete new one.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_rows = std::move(rows);
    m_open = true;
}

void Sx2ParameterTable::close()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_open = false;
    m_rows.clear();
}

bool Sx2ParameterTable::isOpen() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_open;
}

std::vector<Sx2TableRow> Sx2ParameterTable::rows() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_rows;
}

int Sx2ParameterTable::rowCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(m_rows.size());
}

Sx2TableRow Sx2ParameterTable::row(int index) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // An index that is out of range, for instance after close(), yields an empty row with no text.
    return index >= 0 && index < int(m_rows.size()) ? m_rows[size_t(index)] : Sx2TableRow{};
}

void Sx2ParameterTable::setRead(int index, const std::string &text, ReadColour colour)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (index < 0 || index >= int(m_rows.size()))
        return;
    m_rows[size_t(index)].read = text;
    // Unchanged lets a caller replace the text, or blank it, without losing the row's colour.
    if (colour != ReadColour::Unchanged)
        m_rows[size_t(index)].colour = colour;
}

void Sx2ParameterTable::clearRead()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (Sx2TableRow &row : m_rows) {
        row.read.clear();
        row.colour = ReadColour::Unchanged;
    }
}

void Sx2ParameterTable::setStored(int index, const std::string &text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (index >= 0 && index < int(m_rows.size()))
        m_rows[size_t(index)].stored = text;
}

void Sx2ParameterTable::loadFunctionMap(const ParameterTables &tables)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (int r = 0; r < kFunctionMapRows; ++r) {
        const int n = kFunctionMapFirstParameter + r;
        m_map[size_t(n)].value = uint8_t(common::Val(tables.sx2[size_t(n)][kColumnStored]));
    }
}

bool Sx2ParameterTable::toggleCell(int row, int column)
{
    const int bit = functionMapBit(row, column);
    // This test also bounds the row, so the index into m_map below stays within the map's
    // parameters.
    if (bit < 0)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    MapEntry &e = m_map[size_t(kFunctionMapFirstParameter + row)];
    e.value = uint8_t(e.value ^ (1u << bit));
    e.changed = true;
    return true;
}

bool Sx2ParameterTable::cellSet(int row, int column) const
{
    const int bit = functionMapBit(row, column);
    std::lock_guard<std::mutex> lock(m_mutex);
    // bit >= 0 is tested first, so a position without a cell never reaches the array.
    return bit >= 0 && (m_map[size_t(kFunctionMapFirstParameter + row)].value >> bit) & 1;
}

Sx2ParameterTable::MapEntry Sx2ParameterTable::mapEntry(int parameter) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return parameter >= 0 && parameter < int(m_map.size()) ? m_map[size_t(parameter)] : MapEntry{};
}

void Sx2ParameterTable::clearChanged(int parameter)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (parameter >= 0 && parameter < int(m_map.size()))
        m_map[size_t(parameter)].changed = false;
}

} // namespace locobase
