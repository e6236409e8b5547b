#include "hubmenu/ProgramTable.h"

#include <cctype>

namespace hubmenu {

using platform::Program;

const std::array<ProgramSlot, 8> &programTable()
{
    static const std::array<ProgramSlot, 8> table{{
        {1, Program::OpsDesk, 2, 'S', false},
        {2, Program::SchedEdit, 3, 'F', false},
        {3, Program::RouteEdit, 4, 'E', false},
        {4, Program::TrackDraw, 5, 'G', false},
        {5, Program::LocoBase, 6, 'L', false},
        {6, Program::BusConf, 7, 'M', false},
        {7, Program::BusWatch, 9, 0, true},
        {8, Program::Flasher, 10, 0, true},
    }};
    return table;
}

const ProgramSlot *programSlot(int slot)
{
    if (slot < 1 || slot > int(programTable().size()))
        return nullptr;
    return &programTable()[size_t(slot - 1)];
}

const ProgramSlot *programSlotForKey(char key)
{
    const char upper = char(std::toupper(static_cast<unsigned char>(key)));
    for (const auto &row : programTable())
        if (row.key != 0 && row.key == upper)
            return &row;
    return nullptr;
}

std::string startTickText(int64_t tickMs)
{
    // The 32-bit tick wraps to negative after about 24.8 days, as the programs expect.
    return std::to_string(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(tickMs))));
}

std::string startArgument(const ProgramSlot &row, int64_t tickMs)
{
    return row.program == Program::LocoBase ? std::string("KVAMenu") : startTickText(tickMs);
}

} // namespace hubmenu
