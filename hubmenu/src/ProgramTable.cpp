/*
 * Keeps one fixed table of eight program rows, finds a row by slot number or key, and builds the
 * first start argument for a row. Both lookups give nullptr when nothing matches, so a caller has
 * to test the result. The pointers lead into a static table that lives until the program ends, so
 * they may be kept and must not be freed.
 */
#include "hubmenu/ProgramTable.h"

#include <cctype>

namespace hubmenu {

using platform::Program;

const std::array<ProgramSlot, 8> &programTable()
{
    static const std::array<ProgramSlot, 8> table{{
        {1, Program::OpsDesk, 2, 'S', false, "QX_PREF_opsdesk_V3.pref"},
        {2, Program::SchedEdit, 3, 'F', false, "QX_PREF_schededit_V3.pref"},
        {3, Program::RouteEdit, 4, 'E', false, "QX_PREF_routeedit_V3.pref"},
        {4, Program::TrackDraw, 5, 'G', false, "QX_PREF_trackdraw_V3.pref"},
        {5, Program::LocoBase, 6, 'L', false, "RorOD_V3.pref"},
        {6, Program::BusConf, 7, 'M', false, "QX_PREF_busconf_V3.pref"},
        {7, Program::BusWatch, 9, 0, true, nullptr},
        {8, Program::Flasher, 10, 0, true, nullptr},
    }};
    return table;
}

const ProgramSlot *programSlot(int slot)
{
    if (slot < 1 || slot > int(programTable().size()))
        return nullptr;
    // Needs row n to stand at index n - 1: slot 8 reads index 7.
    return &programTable()[size_t(slot - 1)];
}

const ProgramSlot *programSlotForKey(char key)
{
    const char upper = char(std::toupper(static_cast<unsigned char>(key)));
    // Key 0 marks a row without a key, so a search for 0 finds nothing.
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
