#pragma once

#include "trackdraw/RectangleSelection.h"
#include "trackdraw/TrackDrawing.h"

#include "buslink/AddressIndex.h"
#include "diagram/Layout.h"

#include <vector>

// Removing a track section, one of its segments, and what stands on it; copying and
// moving its segments. Plain functions over the layout and the address index: the caller
// redraws the sheet, which rebuilds the hit grid and the link chains.
namespace trackdraw {

// Every entry of element (kind, number) in the address index, whatever bit it holds.
void removeElementAssignments(buslink::AddressIndex &index, int kind, int number);

// Deletes section n: its segments, its address entry, the turnouts, signals,
// push buttons 1..511 and LEDs standing on it as `options` choose (barrier buttons stay),
// its name labels and loco markers, and its record (the option flags and the signal link
// head stay). The objects on the section are found through the link chains of the last
// hit-grid build.
void deleteSection(diagram::Layout &layout, buslink::AddressIndex &index, int n, const BlockDeleteOptions &options);

// The per-kind parts of the cascade: each clears the records of its kind on section n,
// frees their address entries and removes their drawn parts.
void deleteTurnoutsOnSection(diagram::Layout &layout, buslink::AddressIndex &index, int n);
void deleteSignalsOnSection(diagram::Layout &layout, buslink::AddressIndex &index, int n);
void deletePushButtonsOnSection(diagram::Layout &layout, buslink::AddressIndex &index, int n);
void deleteLedsOnSection(diagram::Layout &layout, buslink::AddressIndex &index, int n);

// Removes segment `ordinal` (1-based within the section) of section n; false when the
// section has no such segment or only this one (the whole section goes then).
bool removeSectionSegment(diagram::Layout &layout, int n, int ordinal);

// The turnout parts' chains per section, anew from the part list.
void rebuildTurnoutChains(diagram::Layout &layout);
// Sorts the name labels (markers) by section and sets every section's first index and count.
void rebuildNameLabelIndex(diagram::Layout &layout);
void rebuildMarkerIndex(diagram::Layout &layout);

// Copies of section n's segments (ordinal 0: all, else that one) moved 5 px right and down,
// as pending segments to be placed.
std::vector<PendingSegment> copiedSegments(const diagram::Layout &layout, int n, int ordinal);

// Moves section n's segments (ordinal 0: all, else that one) by (dx, dy). A whole section
// takes its name labels, loco markers and the turnout parts on it along.
void moveSection(diagram::Layout &layout, int n, int ordinal, int dx, int dy);

// Whether section n is in use (has segments).
bool sectionInUse(const diagram::Layout &layout, int n);

} // namespace trackdraw

namespace trackdraw {

// The deleter of the rectangle selection: the cascade over the document's layout and index.
class SectionDeleter final : public BlockDeleter {
public:
    SectionDeleter(diagram::Layout &layout, buslink::AddressIndex &index) : m_layout(layout), m_index(index) {}
    void DeleteBlock(int block, const BlockDeleteOptions &options) override
    {
        deleteSection(m_layout, m_index, block, options);
    }

private:
    diagram::Layout &m_layout;
    buslink::AddressIndex &m_index;
};

} // namespace trackdraw
