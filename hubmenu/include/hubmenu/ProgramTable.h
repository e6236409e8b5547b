#pragma once

#include "platform/ProgramStarter.h"

#include <array>
#include <cstdint>
#include <string>

namespace hubmenu {

// One program the menu starts: its slot, executable, panel button and start key.
struct ProgramSlot {
    int slot;                  // 1..8
    platform::Program program;
    int panelButton;           // the panel button's number
    char key;                  // the start key, 0 for none
    bool needsStation;         // offered only with the command station on the link
    // The program's own preference file that keeps its language ([Sprache] Sprache); null
    // for the programs that are German only.
    const char *languageFile;
};

// The programs the menu starts, by slot 1..8.
const std::array<ProgramSlot, 8> &programTable();
// The row of a slot, or nullptr outside 1..8.
const ProgramSlot *programSlot(int slot);
// The row started by a key (upper or lower case), or nullptr.
const ProgramSlot *programSlotForKey(char key);

// The tick count as the started programs read it: decimal, as a signed 32-bit integer.
std::string startTickText(int64_t tickMs);
// The command-line argument of a slot: "KVAMenu" for the loco database, else the tick.
std::string startArgument(const ProgramSlot &row, int64_t tickMs);

} // namespace hubmenu
