#pragma once

#include "locobase/ProgTexts.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace locobase {

// The text colour of a value read from the decoder.
enum class ReadColour { Unchanged, Black, Blue, Red };

// One row of the SX2 parameter table window.
struct Sx2TableRow {
    int parameter = 0;
    std::string label;     // "Par 005"
    std::string name;
    std::string stored;
    std::string read;
    std::string defaultValue;
    std::string maximum;
    ReadColour colour = ReadColour::Unchanged;
};

// The function-mapping grid: 14 rows for SX2 parameters 61..74, columns 0..9; column 0 holds
// the row's caption. Which cells carry a bit, and which bit.
constexpr int kFunctionMapRows = 14;
constexpr int kFunctionMapColumns = 10;
constexpr int kFunctionMapFirstParameter = 61;
// The bit a cell stands for, -1 for a cell without one (grey, or the caption column).
int functionMapBit(int row, int column);

// The SX2 parameter table window's rows and the function-mapping buffer. The programming
// thread changes them, the window shows copies; every access takes the lock.
class Sx2ParameterTable {
public:
    // Opens the table with a row for every named parameter 1..105 and 900..939.
    void open(const ParameterTables &tables);
    void close();
    bool isOpen() const;
    std::vector<Sx2TableRow> rows() const;
    int rowCount() const;
    Sx2TableRow row(int index) const;
    void setRead(int index, const std::string &text, ReadColour colour);
    void setStored(int index, const std::string &text);
    // Every row's read value emptied: nothing read in an earlier run or for another loco stays.
    void clearRead();

    struct MapEntry {
        uint8_t value = 0;
        bool changed = false;
    };
    // Reloads the values of parameters 61..74 from their stored values; changed flags stay.
    void loadFunctionMap(const ParameterTables &tables);
    // A click on a cell: toggles its bit and marks the parameter changed. False for a cell
    // without a bit.
    bool toggleCell(int row, int column);
    bool cellSet(int row, int column) const;
    MapEntry mapEntry(int parameter) const;
    void clearChanged(int parameter);

private:
    mutable std::mutex m_mutex;
    bool m_open = false;
    std::vector<Sx2TableRow> m_rows;
    std::array<MapEntry, 100> m_map{};
};

} // namespace locobase
