#pragma once

#include "trackdraw/TrackDrawing.h"

#include "diagram/Layout.h"

#include <array>
#include <string>
#include <vector>
#include <string_view>

// The drawn points of a track section besides its segments: name labels (styles 1..4 with
// one text, 11..14 with two) and loco markers (arrow kinds 1..12, orientation 0 or 1).
namespace trackdraw {

// What the byte counts of a section's record and of its file lines hold.
inline constexpr int kMaxPointsPerSection = 127;

// A right click while placing a name label: the next style of its group (4 -> 1, 14 -> 11).
int nextLabelStyle(int style);
// Key K makes a two-text style its one-text style, key L the other way; other keys and
// styles already in the asked group keep the style.
int labelStyleForKey(int style, char key);
// A right click while placing a loco marker: the next arrow kind (12 -> 1).
int nextArrowKind(int kind);

// Where a name label clicked at sheet pixel (x, y) in `style` is anchored: the clicked
// cell, moved by the style so that the label's text lies where the click was.
SheetPoint nameLabelAnchor(int x, int y, int style);
// The centre of the marking circles around a name label and around a loco marker.
SheetPoint nameLabelCentre(const diagram::BlockCell &label);
SheetPoint markerCentre(const diagram::BlockLabel &marker);

// The white triangles of a loco marker of arrow kind 1..12 at sheet pixel (x, y): one or
// two, none for another kind or a point not right of and below the sheet's corner.
std::vector<std::array<SheetPoint, 3>> markerTriangles(int kind, int x, int y);

// Adds a name label (loco marker) to section n and keeps the list sorted by section; the
// new element's list index, or -1 when the section holds 127 already.
int addNameLabel(diagram::Layout &layout, int n, int style, int x, int y);
int addMarker(diagram::Layout &layout, int n, int kind, int x, int y, int orientation);
// Removes name label (loco marker) `index` and sets the section's first index and count.
void removeNameLabel(diagram::Layout &layout, int index);
void removeMarker(diagram::Layout &layout, int index);

// Whether section n can take one more name label (loco marker).
bool canAddNameLabel(const diagram::Layout &layout, int n);
bool canAddMarker(const diagram::Layout &layout, int n);

// The second line of a section's two-line name labels on the editor's sheet: its
// detector's bus line, address and bit, "line:address:bit".
std::string sectionAddressLine(const diagram::Block &block);

// A segments line of the older diagram format: the older form "x:y;x:y;..." (its first colon
// before its first comma) is turned into the pieces "x1,y1:x2,y2;" of the current one by
// joining its points in pairs; a line of the current form comes back as it is.
std::string currentSegmentLine(std::string_view line);

} // namespace trackdraw
