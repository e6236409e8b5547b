/*
 * Chooses the colours of a section from its address, occupancy and remembered state, and moves
 * that state forward while the section is occupied. BusSnapshot holds one byte per line and
 * address, so the occupancy can be worked out from stored bus values. The memory must be advanced
 * before the colours are asked for if a new request is to show.
 */
#include "diagram/EditorPreview.h"
#include "trackdraw/SectionColours.h"

namespace trackdraw {

namespace {
// DiagramColours indexes.
constexpr int kFree = 1, kRequested = 2, kOccupied = 3, kNoAddress = 7;

bool inSnapshot(int line, int address)
{
    return line >= 0 && line < kSnapshotLines && address >= 0 && address < kSnapshotAddresses;
}
} // namespace

int BusSnapshot::value(int line, int address) const
{
    // The lines lie one after another in a flat array. Reading outside it gives 0, and set ignores
    // such a write.
    return inSnapshot(line, address) ? m_values[size_t(line) * kSnapshotAddresses + size_t(address)] : 0;
}

void BusSnapshot::set(int line, int address, int value)
{
    // Only the low eight bits are kept: 256 would be stored as 0.
    if (inSnapshot(line, address))
        m_values[size_t(line) * kSnapshotAddresses + size_t(address)] = uint8_t(value);
}

void advanceSectionMemory(diagram::Block &block, bool occupied)
{
    if (block.address == 0 || !occupied)
        return;
    // One call makes one step at most: from state 0 to 2, and on a later occupied call from 2 to
    // 3. Other states are left alone, and a free section never steps back here.
    if (block.state == 0)
        diagram::previewBlockState(block, 2);
    else if (block.state == 2)
        diagram::previewBlockState(block, 3);
}

void advanceSectionMemories(diagram::Layout &layout, const diagram::BusValues &bus)
{
    for (int b = 1; b <= diagram::BlockCount; ++b) {
        diagram::Block &block = layout.blocks[size_t(b)];
        if (block.segmentCount != 0)
            advanceSectionMemory(block, diagram::blockOccupied(block, bus));
    }
}

std::vector<int> sectionColours(const diagram::Block &block, bool occupied)
{
    if (block.address == 0)
        return {kNoAddress};
    // Occupancy is tested before the memory, so an occupied section shows as occupied even in
    // state 2 or 3.
    if (occupied)
        return {kFree, kOccupied};
    if (block.state == 2 || block.state == 3)
        return {kFree, kRequested};
    return {kFree};
}

} // namespace trackdraw
