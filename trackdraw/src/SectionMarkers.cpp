/*
 * Handles the name labels and direction markers of sections: stepping through their styles,
 * placing and drawing them, and adding or removing them within a limit per section. Both live in
 * lists sorted by section, so each insertion or removal ends with a rebuild from the section
 * cascade. A returned index holds only until the next such change. The file also formats a
 * section's address and converts segment lines from an older notation.
 */
#include "trackdraw/SectionMarkers.h"

#include "trackdraw/SectionCascade.h"

#include <algorithm>

namespace trackdraw {

namespace {

using diagram::validBlockNumber;

// The position of the element just inserted: the last of its section after sorting.
template <typename Item>
int lastOfSection(const std::vector<Item> &items, int n)
{
    // Counting down inside the condition lets the unsigned index reach 0 without wrapping around.
    for (size_t i = items.size(); i-- > 0;)
        if (items[i].block == n)
            return int(i);
    return -1;
}

} // namespace

// The styles form two separate rings, 11 to 14 and 1 to 4. Style 14 goes back to 11 and 4 to 1; a
// style outside both is returned unchanged.
int nextLabelStyle(int style)
{
    if (style >= 11 && style <= 14)
        return style == 14 ? 11 : style + 1;
    if (style >= 1 && style <= 4)
        return style == 4 ? 1 : style + 1;
    return style;
}

// The keys switch between the rings and keep the place within them: K turns 13 into 3, and L turns
// 3 into 13. A key for the ring already in use changes nothing.
int labelStyleForKey(int style, char key)
{
    if ((key == 'K' || key == 'k') && style >= 11 && style <= 14)
        return style - 10;
    if ((key == 'L' || key == 'l') && style >= 1 && style <= 4)
        return style + 10;
    return style;
}

int nextArrowKind(int kind)
{
    // Kinds run from 1 to 12; 12 and anything out of range start again at 1.
    return kind >= 12 || kind < 1 ? 1 : kind + 1;
}

// Snaps a point to the 5-pixel grid and then shifts it by whole cells according to the style.
// Style 13 at (23, 48) starts from cell (4, 9), moves to (5, 7) and gives (25, 35).
SheetPoint nameLabelAnchor(int x, int y, int style)
{
    int cx = x / 5, cy = y / 5;
    switch (style) {
    case 11: cy -= 2; break;
    case 13: cx += 1; cy -= 2; break;
    case 14: cy -= 1; break;
    default: break;
    }
    return {cx * 5, cy * 5};
}

SheetPoint nameLabelCentre(const diagram::BlockCell &label)
{
    // Indexed by the label's kind. Entry 0 and the unused kinds 5 to 10 have no offset, so an
    // unknown kind yields the label's own position. Kind 2 at (100, 100) gives (100, 83).
    static constexpr int offsets[15][2] = {{0, 0},  {4, -9},  {0, -17}, {-22, 20}, {-9, -13},
                                           {0, 0},  {0, 0},   {0, 0},   {0, 0},    {0, 0},
                                           {0, 0},  {4, -9},  {0, -63}, {10, -15}, {-7, -12}};
    const int s = label.kind >= 1 && label.kind <= 14 ? label.kind : 0;
    return {label.x + offsets[s][0], label.y + offsets[s][1]};
}

SheetPoint markerCentre(const diagram::BlockLabel &marker)
{
    static constexpr int offsets[13][2] = {{0, 0},  {-3, -5}, {-5, -5}, {0, -5},  {-5, 0}, {-5, 0}, {-5, 0},
                                           {-2, -2}, {0, -3}, {-3, 0},  {-4, -8}, {-4, -8}, {0, -5}};
    // Kinds outside 1 to 12 fall back to entry 0, which keeps the marker's own position and the
    // table access in range.
    const int k = marker.kind >= 1 && marker.kind <= 12 ? marker.kind : 0;
    return {marker.x + offsets[k][0], marker.y + offsets[k][1]};
}

std::vector<std::array<SheetPoint, 3>> markerTriangles(int kind, int x, int y)
{
    // Corners relative to the point; a second triangle of all zeros is none.
    static constexpr int corners[13][2][3][2] = {
        {},
        {{{-3, -9}, {5, -5}, {-3, -1}}, {{-13, -5}, {-5, -9}, {-5, -1}}},
        {{{-13, -5}, {-5, -9}, {-5, -1}}, {}},
        {{{-4, -9}, {4, -5}, {-4, -1}}, {}},
        {{{-9, -2}, {-5, -10}, {-1, -2}}, {{-9, 0}, {-5, 8}, {-1, 0}}},
        {{{-9, -2}, {-5, -10}, {-1, -2}}, {}},
        {{{-9, 0}, {-5, 8}, {-1, 0}}, {}},
        {{{2, 6}, {8, 11}, {10, 3}}, {{1, 7}, {6, 12}, {-2, 15}}},
        {{{-5, -5}, {1, 0}, {3, -8}}, {}},
        {{{-5, -5}, {0, 0}, {-8, 3}}, {}},
        {{{-2, -3}, {1, 5}, {6, 0}}, {{2, 6}, {7, 1}, {10, 9}}},
        {{{-10, -14}, {-7, -6}, {-2, -11}}, {}},
        {{{-6, -5}, {-1, -10}, {2, -2}}, {}},
    };
    std::vector<std::array<SheetPoint, 3>> out;
    // A position below 1 in either direction counts as not placed and yields no triangles.
    if (kind < 1 || kind > 12 || x < 1 || y < 1)
        return out;
    for (const auto &t : corners[kind]) {
        // Testing two corners is enough, because no real triangle in the table has both at the
        // origin. Kinds 1, 4, 7 and 10 have two triangles, the others one.
        if (t[0][0] == 0 && t[0][1] == 0 && t[1][0] == 0 && t[1][1] == 0)
            continue;
        out.push_back({SheetPoint{x + t[0][0], y + t[0][1]}, SheetPoint{x + t[1][0], y + t[1][1]},
                       SheetPoint{x + t[2][0], y + t[2][1]}});
    }
    return out;
}

bool canAddNameLabel(const diagram::Layout &layout, int n)
{
    // The count comes from the last index rebuild, so the check is only right while that index is
    // up to date. The block number is tested first, as it is used to index the blocks.
    return validBlockNumber(n) && layout.blocks[size_t(n)].cellCount < kMaxPointsPerSection;
}

bool canAddMarker(const diagram::Layout &layout, int n)
{
    return validBlockNumber(n) && layout.blocks[size_t(n)].labelCount < kMaxPointsPerSection;
}

int addNameLabel(diagram::Layout &layout, int n, int style, int x, int y)
{
    if (!canAddNameLabel(layout, n))
        return -1;
    diagram::BlockCell cell;
    cell.kind = int8_t(style);
    cell.block = int16_t(n);
    cell.x = int16_t(x);
    cell.y = int16_t(y);
    layout.cells.push_back(cell);
    rebuildNameLabelIndex(layout);
    // The label was appended and the sort is stable, so it now stands last among those of its
    // section, though seldom at the end of the whole list.
    return lastOfSection(layout.cells, n);
}

int addMarker(diagram::Layout &layout, int n, int kind, int x, int y, int orientation)
{
    if (!canAddMarker(layout, n))
        return -1;
    diagram::BlockLabel marker;
    marker.kind = int8_t(kind);
    marker.x = int16_t(x);
    marker.y = int16_t(y);
    marker.orientation = int8_t(orientation);
    marker.block = int16_t(n);
    layout.labels.push_back(marker);
    rebuildMarkerIndex(layout);
    return lastOfSection(layout.labels, n);
}

void removeNameLabel(diagram::Layout &layout, int index)
{
    if (index < 0 || size_t(index) >= layout.cells.size())
        return;
    // All later labels move up by one, so the runs of the sections behind it must be rebuilt.
    layout.cells.erase(layout.cells.begin() + index);
    rebuildNameLabelIndex(layout);
}

void removeMarker(diagram::Layout &layout, int index)
{
    if (index < 0 || size_t(index) >= layout.labels.size())
        return;
    layout.labels.erase(layout.labels.begin() + index);
    rebuildMarkerIndex(layout);
}

std::string sectionAddressLine(const diagram::Block &block)
{
    return std::to_string(block.busLine) + ":" + std::to_string(block.address) + ":" + std::to_string(block.bit);
}

std::string currentSegmentLine(std::string_view line)
{
    // In the current form a comma comes before the first colon, as in "10,20:30,40;". Such a line,
    // or one without a colon, is returned as it is.
    const size_t colon = line.find(':'), comma = line.find(',');
    if (colon == std::string_view::npos || (comma != std::string_view::npos && comma < colon))
        return std::string(line);
    // The older form: every point "x:y;". Its colons become commas, then the points are
    // joined in pairs into segments.
    std::vector<std::string> points;
    size_t at = 0;
    while (at < line.size()) {
        const size_t end = line.find(';', at);
        if (end == std::string_view::npos)
            break; // a tail without ";" is no point
        std::string point(line.substr(at, end - at));
        std::replace(point.begin(), point.end(), ':', ',');
        points.push_back(point);
        at = end + 1;
    }
    std::string out;
    // Points are taken two at a time: "10:20;30:40;" becomes "10,20:30,40;". A last point without
    // a partner is dropped.
    for (size_t i = 0; i + 1 < points.size(); i += 2)
        out += points[i] + ":" + points[i + 1] + ";";
    return out;
}

} // namespace trackdraw
