#pragma once

#include "buslink/AddressIndex.h"
#include "diagram/HitGrid.h"
#include "diagram/Layout.h"

#include <string>
#include <vector>

// The turnouts of the diagram as the editor changes them: the part list kept sorted by
// turnout number with its first-part and next-on-block links, and the changes of a whole
// turnout (deleting, coupling) that keep the address index and the partner's link right.
namespace trackdraw {

// Whether a symbol kind can be placed: 1..16, 20..23 and 30..33.
bool isTurnoutSymbol(int kind);

// Sorts the part list by turnout number (stable) and sets every turnout's first part and
// part count and every section's first turnout part and the parts' next-on-block links.
void RebuildTurnoutIndex(diagram::Layout &layout);

// Every track section whose segments cover the cell (cx, cy), in ascending number: a
// turnout placed there takes one of them, and the others are worth saying.
std::vector<int> sectionsAtCell(const diagram::Layout &layout, int cx, int cy);

// Adds a part of turnout `number` on section `block` at point (x, y) (cell corner + 1, no
// label) and rebuilds the index; the new part's list position, and the turnout's block
// becomes `block`.
int addTurnoutPart(diagram::Layout &layout, int kind, int x, int y, int number, int block);

// The list position of part k (from 0) of turnout n; -1 when there is none.
int turnoutPartPosition(const diagram::Layout &layout, int number, int k);

// The text of a turnout's label: its name, or its number when it has none.
std::string turnoutLabelText(const diagram::Layout &layout, int number);

// Binds turnout n in the index: kind 4 at its address, kind 6 at its feedback address (same
// line and bit); unbindTurnout takes both entries out.
void bindTurnout(buslink::AddressIndex &index, const diagram::Layout &layout, int number);
void unbindTurnout(buslink::AddressIndex &index, const diagram::Layout &layout, int number);

// Deletes turnout n with all its parts: its index entries go, a partner is left uncoupled,
// the record is cleared. deleteTurnoutPart removes the part at list position p only.
void deleteWholeTurnout(diagram::Layout &layout, buslink::AddressIndex &index, int number);
void deleteTurnoutPart(diagram::Layout &layout, int position);

// Coupling two turnouts, always both ways.
enum class CoupleOutcome { Coupled, FirstCoupled, SameTurnout, SecondCoupled };
CoupleOutcome coupleTurnouts(diagram::Layout &layout, int first, int second);
// Uncouples n and its partner; false when n has none.
bool uncoupleTurnout(diagram::Layout &layout, int number);

// Moves the part at list position p to point (x, y) (cell corner + 1) when the grid cell
// there is a track or turnout cell; a label moves along, an unlabelled part stays so. The
// part's section is kept. False (nothing changed) on any other cell.
bool moveTurnoutPart(diagram::Layout &layout, const diagram::HitGrid &grid, int position, int x, int y);

} // namespace trackdraw
