#pragma once

#include "diagram/DiagramState.h"
#include "diagram/Layout.h"

#include <array>
#include <cstdint>
#include <vector>

// The colours of the track sections on the editor's sheet, from the bus image that the
// editor's read-only bus link keeps.
namespace trackdraw {

constexpr int kSnapshotLines = 16;
constexpr int kSnapshotAddresses = 128;

// A copy of the bus image, taken at one moment.
class BusSnapshot {
public:
    BusSnapshot() { m_values.fill(0); }
    int value(int line, int address) const;
    void set(int line, int address, int value);

private:
    std::array<uint8_t, size_t(kSnapshotLines) * kSnapshotAddresses> m_values;
};

// The bus image of the editor's bus link. The link's thread writes it; the sheet reads
// it only as a snapshot copied under the link's lock.
class BusImageReader {
public:
    virtual ~BusImageReader() = default;
    virtual BusSnapshot snapshot() const = 0;
};

// The drawing's view of the last snapshot.
class SnapshotBusValues final : public diagram::BusValues {
public:
    void take(const BusImageReader &reader) { m_snapshot = reader.snapshot(); }
    int busValue(int line, int address) const override { return m_snapshot.value(line, address); }

private:
    BusSnapshot m_snapshot;
};

// A section's occupancy memory, advanced before the sheet is drawn: a section with an
// address found occupied goes from state 0 to 2 and from 2 to 3.
void advanceSectionMemory(diagram::Block &block, bool occupied);

// The same for every section drawn on the sheet (those with segments).
void advanceSectionMemories(diagram::Layout &layout, const diagram::BusValues &bus);

// The colours (DiagramColours indexes) a section is drawn in, one after the other: a
// section without an address in BlockOAdr; an occupied one in BlockFrei then BlockBel; one
// seen occupied before (state 2 or 3) in BlockFrei then BlockAngef; else BlockFrei.
// Drawing only reads the section.
std::vector<int> sectionColours(const diagram::Block &block, bool occupied);

} // namespace trackdraw
