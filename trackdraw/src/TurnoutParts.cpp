/*
 * Keeps the turnouts of a layout and their drawn parts in step. The parts lie in one list sorted
 * by turnout number, and each turnout stores where its run begins and how long it is, so whatever
 * adds, removes or renumbers parts must rebuild these references. Other functions enter or remove
 * a turnout's addresses in the index and couple two turnouts by storing each one's number in the
 * other. Part positions are valid only until the next rebuild.
 */
#include "trackdraw/TurnoutParts.h"

#include <algorithm>

namespace trackdraw {

// Lists the sections with a segment through the cell, in ascending order and each at most once.
std::vector<int> sectionsAtCell(const diagram::Layout &layout, int cx, int cy)
{
    std::vector<int> sections;
    for (int b = 1; b <= diagram::BlockCount; ++b) {
        const diagram::Block &block = layout.blocks[size_t(b)];
        bool covers = false;
        for (int32_t k = 0; k < block.segmentCount && !covers; ++k) {
            // Computed in 64 bits so that a large first segment cannot overflow; a run that leaves
            // the segment list ends the search for that section.
            const int64_t index = int64_t(block.firstSegment) + k;
            if (index < 0 || index >= int64_t(layout.segments.size()))
                break;
            diagram::forEachSegmentCell(layout.segments[size_t(index)],
                                        [&](int x, int y) { covers = covers || (x == cx && y == cy); });
        }
        if (covers)
            sections.push_back(b);
    }
    return sections;
}

using diagram::Layout;
using diagram::Turnout;
using diagram::TurnoutPart;

namespace {

// Entry 0 is never a turnout, so 0 can stand for "none" in couplings and parts.
bool validNumber(const Layout &layout, int n)
{
    return n >= 1 && size_t(n) < layout.turnouts.size();
}

} // namespace

// Kinds 1 to 16 and 20 to 23 are those the pattern table can propose; 30 to 33 are accepted here
// but never proposed by it.
bool isTurnoutSymbol(int kind)
{
    return (kind >= 1 && kind <= 16) || (kind >= 20 && kind <= 23) || (kind >= 30 && kind <= 33);
}

void RebuildTurnoutIndex(Layout &layout)
{
    auto &parts = layout.turnoutParts;
    // Sorting brings the parts of one turnout together, and being stable it keeps their order
    // among themselves, on which addTurnoutPart relies.
    std::stable_sort(parts.begin(), parts.end(),
                     [](const TurnoutPart &a, const TurnoutPart &b) { return a.turnout < b.turnout; });
    // The counts must start at 0, since a count that reaches 1 marks the first part of a run.
    for (Turnout &t : layout.turnouts) {
        t.firstPart = 0;
        t.partCount = 0;
    }
    for (diagram::Block &b : layout.blocks)
        b.firstTurnoutPart = 0;
    for (size_t p = 0; p < parts.size(); ++p) {
        TurnoutPart &part = parts[p];
        if (validNumber(layout, part.turnout)) {
            Turnout &t = layout.turnouts[size_t(part.turnout)];
            // firstPart counts from 1 so that 0 can mean no parts. Parts numbered 2, 2, 5 give
            // turnout 2 first part 1 and count 2, and turnout 5 first part 3 and count 1. A part
            // with an invalid number stays in the list but counts for no turnout.
            if (++t.partCount == 1)
                t.firstPart = int32_t(p + 1);
        }
        part.nextOnBlock = 0;
        if (part.block < 1 || size_t(part.block) >= layout.blocks.size())
            continue;
        diagram::Block &b = layout.blocks[size_t(part.block)];
        if (b.firstTurnoutPart == 0)
            b.firstTurnoutPart = int32_t(p + 1);
        for (size_t q = p + 1; q < parts.size(); ++q)
            if (parts[q].block == part.block) {
                part.nextOnBlock = int32_t(q);
                break;
            }
    }
}

// The number must be valid, as it indexes the turnouts unchecked. The turnout takes over the
// section of its newest part. Returns the part's position counted from 0.
int addTurnoutPart(Layout &layout, int kind, int x, int y, int number, int block)
{
    TurnoutPart part;
    part.kind = int8_t(kind);
    part.x = int16_t(x);
    part.y = int16_t(y);
    part.turnout = int16_t(number);
    part.block = int16_t(block);
    layout.turnoutParts.push_back(part);
    // The rebuild may move the new part away from the end, so its position has to be searched for
    // afterwards.
    RebuildTurnoutIndex(layout);
    layout.turnouts[size_t(number)].block = int16_t(block);
    // The new part is the last of its number at that point (the sort is stable).
    int found = -1;
    for (size_t p = 0; p < layout.turnoutParts.size(); ++p) {
        const TurnoutPart &q = layout.turnoutParts[p];
        if (q.turnout == number && q.x == x && q.y == y)
            found = int(p);
    }
    return found;
}

// Both k and the result count from 0 while firstPart counts from 1: first part 3 with k = 1 gives
// position 3. Returns -1 where there is no such part.
int turnoutPartPosition(const Layout &layout, int number, int k)
{
    if (!validNumber(layout, number))
        return -1;
    const Turnout &t = layout.turnouts[size_t(number)];
    if (t.firstPart < 1 || k < 0 || k >= t.partCount)
        return -1;
    const int64_t p = int64_t(t.firstPart) - 1 + k;
    return p < int64_t(layout.turnoutParts.size()) ? int(p) : -1;
}

std::string turnoutLabelText(const Layout &layout, int number)
{
    if (!validNumber(layout, number))
        return {};
    const std::string &name = layout.turnouts[size_t(number)].name;
    return name.empty() ? std::to_string(number) : name;
}

// Enters the turnout's address and, if set, its feedback address, which shares line and bit. A
// turnout without address or bit has no entries.
void bindTurnout(buslink::AddressIndex &index, const Layout &layout, int number)
{
    const Turnout &t = layout.turnouts[size_t(number)];
    if (t.address < 1 || t.bit < 1)
        return;
    index.AddElementAssignment(buslink::KindTurnout, number, t.busLine, t.address, t.bit - 1);
    if (t.feedbackAddress > 0)
        index.AddElementAssignment(buslink::KindTurnoutFeedback, number, t.busLine, t.feedbackAddress, t.bit - 1);
}

// Removes what bindTurnout entered, found by the stored values, so it must run before line,
// address, bit or feedback change.
void unbindTurnout(buslink::AddressIndex &index, const Layout &layout, int number)
{
    const Turnout &t = layout.turnouts[size_t(number)];
    if (t.address < 1 || t.bit < 1)
        return;
    index.RemoveAddressAssignment(buslink::KindTurnout, number, t.busLine, t.address, t.bit - 1);
    if (t.feedbackAddress > 0)
        index.RemoveAddressAssignment(buslink::KindTurnoutFeedback, number, t.busLine, t.feedbackAddress, t.bit - 1);
}

void deleteWholeTurnout(Layout &layout, buslink::AddressIndex &index, int number)
{
    if (!validNumber(layout, number))
        return;
    // First of all, while the entry still holds its address.
    unbindTurnout(index, layout, number);
    const int partner = layout.turnouts[size_t(number)].coupledTurnout;
    // The partner is released only if it points back; a coupling to some third turnout is left
    // alone.
    if (validNumber(layout, partner) && layout.turnouts[size_t(partner)].coupledTurnout == number)
        layout.turnouts[size_t(partner)].coupledTurnout = 0;
    std::erase_if(layout.turnoutParts, [number](const TurnoutPart &p) { return p.turnout == number; });
    layout.turnouts[size_t(number)] = Turnout{};
    RebuildTurnoutIndex(layout);
}

// Takes away one drawn part. The turnout's own fields and index entries stay, even with its last
// part gone; deleteWholeTurnout drops those too.
void deleteTurnoutPart(Layout &layout, int position)
{
    if (position < 0 || size_t(position) >= layout.turnoutParts.size())
        return;
    layout.turnoutParts.erase(layout.turnoutParts.begin() + position);
    RebuildTurnoutIndex(layout);
}

// Refusals change nothing. The first turnout's coupling is tested before the numbers are compared,
// so a coupled turnout paired with itself reports FirstCoupled. Both numbers must be valid.
CoupleOutcome coupleTurnouts(Layout &layout, int first, int second)
{
    Turnout &a = layout.turnouts[size_t(first)];
    if (a.coupledTurnout != 0)
        return CoupleOutcome::FirstCoupled;
    if (first == second)
        return CoupleOutcome::SameTurnout;
    Turnout &b = layout.turnouts[size_t(second)];
    if (b.coupledTurnout != 0)
        return CoupleOutcome::SecondCoupled;
    a.coupledTurnout = int16_t(second);
    b.coupledTurnout = int16_t(first);
    return CoupleOutcome::Coupled;
}

bool uncoupleTurnout(Layout &layout, int number)
{
    Turnout &t = layout.turnouts[size_t(number)];
    const int partner = t.coupledTurnout;
    if (partner == 0)
        return false;
    t.coupledTurnout = 0;
    if (validNumber(layout, partner) && layout.turnouts[size_t(partner)].coupledTurnout == number)
        layout.turnouts[size_t(partner)].coupledTurnout = 0;
    return true;
}

bool moveTurnoutPart(Layout &layout, const diagram::HitGrid &grid, int position, int x, int y)
{
    if (position < 0 || size_t(position) >= layout.turnoutParts.size())
        return false;
    // Positions are in drawing units and a grid cell is 5 units wide, so (103, 57) lies in cell
    // (20, 11). A part may land only on a section or on a turnout.
    const int kind = grid.kind(x / 5, y / 5);
    if (kind != diagram::HitBlock && kind != diagram::HitTurnout)
        return false;
    TurnoutPart &part = layout.turnoutParts[size_t(position)];
    // A label x of 0 means no label position is stored. Otherwise the label shifts by the same
    // distance, worked out before the part's old position is overwritten: a part going from 100 to
    // 115 takes a label at 110 to 125.
    if (part.labelX != 0) {
        part.labelX = int16_t(part.labelX + (x - part.x));
        part.labelY = int16_t(part.labelY + (y - part.y));
    }
    part.x = int16_t(x);
    part.y = int16_t(y);
    return true;
}

} // namespace trackdraw
