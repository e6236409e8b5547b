/*
 * Removes, moves and copies track sections together with what hangs on them, and keeps the lists
 * of the layout consistent while doing so. Owners refer to their parts by runs (first index and
 * count) and sections refer to their attachments by chains or sorted runs, so an erase in a list
 * means that other owners' indexes have to be shifted or rebuilt. deleteSection drives the
 * cascade: segments first, then the chosen turnouts, signals, push buttons and LEDs, then labels
 * and markers, and the section record last. Address assignments are released along the way.
 */
#include "trackdraw/SectionCascade.h"

#include <algorithm>

namespace trackdraw {

namespace {

using diagram::Layout;

using diagram::validBlockNumber;

// Removes owner `number`'s run of parts (first index with `base` 0 or 1) from the list;
// every run behind it moves down. The owner keeps no parts.
template <typename Part, typename Owner>
void eraseRun(std::vector<Part> &parts, std::vector<Owner> &owners, size_t number, int32_t Owner::*first,
              int32_t Owner::*count, int base)
{
    Owner &owner = owners[number];
    // The base turns the stored index into a list position: with base 1, a first of 4 means
    // position 3. The length is cut at the end of the list, so a count that is too large cannot
    // erase past it.
    const int64_t at = int64_t(owner.*first) - base;
    const int64_t n = std::min<int64_t>(owner.*count, int64_t(parts.size()) - at);
    // Cleared before the early return, so the owner ends without parts even when its run lies
    // outside the list. The zero count also keeps it out of the shift below.
    owner.*first = 0;
    owner.*count = 0;
    if (at < 0 || n <= 0)
        return;
    parts.erase(parts.begin() + at, parts.begin() + at + n);
    // After erasing two parts at position 3, a run that began at position 7 begins at 5. Owners
    // with no parts are passed over, as their first index means nothing.
    for (Owner &other : owners)
        if (other.*count > 0 && int64_t(other.*first) - base > at)
            other.*first -= int32_t(n);
}

// The objects on the chain of a section, in chain order (each walk bounded by the list).
std::vector<int> chainObjects(const std::vector<diagram::BlockObjectLink> &chain, int32_t head)
{
    std::vector<int> out;
    size_t steps = 0;
    // The head is stored as index + 1, but the links behind it are plain indexes, with 0 as the
    // end. The step limit stops a chain that loops back on itself.
    for (int64_t i = int64_t(head) - 1; i >= 0 && i < int64_t(chain.size()) && steps++ < chain.size();) {
        out.push_back(chain[size_t(i)].object);
        if (chain[size_t(i)].next <= 0)
            break;
        i = chain[size_t(i)].next;
    }
    return out;
}

// The list index of the segment that the hit grid numbers `ordinal` in section n (it
// counts only segments whose start lies on the sheet), -1 when there is none.
int64_t segmentAt(const Layout &layout, int n, int ordinal)
{
    // Segments with a negative start are skipped without being counted. If the first of three
    // starts at x = -1, ordinal 1 means the second one. The ordinal is therefore no offset into
    // the run.
    const diagram::Block &b = layout.blocks[size_t(n)];
    int counted = 0;
    for (int32_t k = 0; k < b.segmentCount; ++k) {
        const int64_t i = int64_t(b.firstSegment) + k;
        if (i < 0 || i >= int64_t(layout.segments.size()))
            break;
        const diagram::BlockSegment &s = layout.segments[size_t(i)];
        if (s.x1 < 0 || s.y1 < 0)
            continue;
        if (++counted == ordinal)
            return i;
    }
    return -1;
}

template <typename Item>
void rebuildSortedIndex(std::vector<Item> &items, std::vector<diagram::Block> &blocks, int32_t diagram::Block::*first,
                        int32_t diagram::Block::*count)
{
    // Items of one section must be adjacent for a run to describe them, and the stable sort keeps
    // their order within the section. List positions held elsewhere are out of date after this.
    std::stable_sort(items.begin(), items.end(), [](const Item &a, const Item &b) { return a.block < b.block; });
    // All blocks are reset, so a section that lost its last item ends with a count of 0, also when
    // the list is now empty.
    for (diagram::Block &b : blocks) {
        b.*first = 0;
        b.*count = 0;
    }
    for (size_t i = 0; i < items.size(); ++i) {
        const int n = items[i].block;
        // Items without a valid section keep their place in the list but enter no run.
        if (!validBlockNumber(n))
            continue;
        diagram::Block &b = blocks[size_t(n)];
        if (b.*count == 0)
            b.*first = int32_t(i);
        ++(b.*count);
    }
}

template <typename Item>
void eraseOfSection(std::vector<Item> &items, int n)
{
    // Leaves the runs of all sections out of date; the caller has to rebuild the matching index
    // straight afterwards.
    items.erase(std::remove_if(items.begin(), items.end(), [n](const Item &i) { return i.block == n; }), items.end());
}

} // namespace

// Searches the whole address index instead of trusting the address stored in the element, so
// entries that no longer match the record go too. The inner loop repeats because an element may be
// entered more than once at the same bit; it ends when nothing more is removed.
void removeElementAssignments(buslink::AddressIndex &index, int kind, int number)
{
    for (int line = 0; line < buslink::AddressIndex::Lines; ++line)
        for (int address = 0; address < buslink::AddressIndex::Addresses; ++address)
            for (int bit = 0; bit < buslink::AddressIndex::Bits; ++bit)
                while (index.count(line, address, bit) > 0 &&
                       index.RemoveAddressAssignment(kind, number, line, address, bit)) {
                }
}

// A section counts as in use once it has a segment; an address alone is not enough.
bool sectionInUse(const Layout &layout, int n)
{
    return validBlockNumber(n) && layout.blocks[size_t(n)].segmentCount > 0;
}

void rebuildTurnoutChains(Layout &layout)
{
    // Remembers the latest part seen per section, -1 for none. The extra entry lets block numbers,
    // which start at 1, index it directly.
    std::vector<int32_t> last(size_t(diagram::BlockCount) + 1, -1);
    for (diagram::Block &b : layout.blocks)
        b.firstTurnoutPart = 0;
    for (size_t i = 0; i < layout.turnoutParts.size(); ++i) {
        diagram::TurnoutPart &part = layout.turnoutParts[i];
        part.nextOnBlock = 0;
        if (!validBlockNumber(part.block))
            continue;
        int32_t &previous = last[size_t(part.block)];
        // The head is stored as index + 1 so that 0 can mean no part, while the links are plain
        // indexes. Index 0 is never needed as a link, since a linked part has an earlier one
        // before it. Parts 0 and 3 on one section give head 1, then link 3, then 0.
        if (previous < 0)
            layout.blocks[size_t(part.block)].firstTurnoutPart = int32_t(i) + 1;
        else
            layout.turnoutParts[size_t(previous)].nextOnBlock = int32_t(i);
        // previous is a reference into last, so this makes the current part the one to link from
        // next time.
        previous = int32_t(i);
    }
}

void rebuildNameLabelIndex(Layout &layout)
{
    rebuildSortedIndex(layout.cells, layout.blocks, &diagram::Block::firstCell, &diagram::Block::cellCount);
}

void rebuildMarkerIndex(Layout &layout)
{
    rebuildSortedIndex(layout.labels, layout.blocks, &diagram::Block::firstLabel, &diagram::Block::labelCount);
}

void deleteTurnoutsOnSection(Layout &layout, buslink::AddressIndex &index, int n)
{
    // The numbers are gathered first because the erasing below changes the very list this loop
    // reads. A turnout with several parts on the section is noted once.
    std::vector<int> turnouts;
    for (const diagram::TurnoutPart &part : layout.turnoutParts)
        if (part.block == n && part.turnout >= 1 && part.turnout <= diagram::TurnoutCount &&
            std::find(turnouts.begin(), turnouts.end(), part.turnout) == turnouts.end())
            turnouts.push_back(part.turnout);
    // A cleared turnout cannot be saved or edited, so its parts on other sections go too.
    for (int t : turnouts) {
        removeElementAssignments(index, diagram::AddrTurnout, t);
        removeElementAssignments(index, diagram::AddrTurnoutFeedback, t);
        // Turnouts and signals store their first part counted from 1, push buttons and LEDs from
        // 0; the last argument has to match.
        eraseRun(layout.turnoutParts, layout.turnouts, size_t(t), &diagram::Turnout::firstPart,
                 &diagram::Turnout::partCount, 1);
        // Reset only after eraseRun, which still needs the run stored in the record.
        layout.turnouts[size_t(t)] = diagram::Turnout{};
    }
    // Erasing moved the remaining parts, so the old chain links point at the wrong ones.
    rebuildTurnoutChains(layout);
}

void deleteSignalsOnSection(Layout &layout, buslink::AddressIndex &index, int n)
{
    diagram::Block &b = layout.blocks[size_t(n)];
    // chainObjects returns a list of its own, so changes to the signals do not disturb the walk.
    for (int s : chainObjects(layout.signalLinks, b.firstSignalLink)) {
        if (s < 1 || s > diagram::SignalCount)
            continue;
        diagram::Signal &signal = layout.signals[size_t(s)];
        removeElementAssignments(index, diagram::AddrSignal, s);
        // Both partner numbers are read before the record is reset. A partner's link is cleared
        // only if it points back to this signal; a partner that has since been paired with another
        // keeps that pairing.
        const int partner = signal.partnerSignal, partner2 = signal.partnerSignal2;
        if (partner >= 1 && partner <= diagram::SignalCount && layout.signals[size_t(partner)].partnerSignal == s)
            layout.signals[size_t(partner)].partnerSignal = 0;
        if (partner2 >= 1 && partner2 <= diagram::SignalCount &&
            layout.signals[size_t(partner2)].partnerSignal2 == s)
            layout.signals[size_t(partner2)].partnerSignal2 = 0;
        eraseRun(layout.signalParts, layout.signals, size_t(s), &diagram::Signal::firstPart,
                 &diagram::Signal::partCount, 1);
        signal = diagram::Signal{};
    }
}

void deletePushButtonsOnSection(Layout &layout, buslink::AddressIndex &index, int n)
{
    diagram::Block &b = layout.blocks[size_t(n)];
    for (int button : chainObjects(layout.buttonLinks, b.firstButtonLink)) {
        // Barrier buttons belong to their level crossing, the turntable's to the turntable.
        if (button < 1 || button > diagram::LastPlainButton)
            continue;
        // A push button can be entered as a single bit or as a multi-bit button, so both kinds are
        // searched.
        removeElementAssignments(index, diagram::AddrPushButton, button);
        removeElementAssignments(index, diagram::AddrMultiButton, button);
        eraseRun(layout.buttonParts, layout.buttons, size_t(button), &diagram::PushButton::firstPart,
                 &diagram::PushButton::partCount, 0);
        layout.buttons[size_t(button)] = diagram::PushButton{};
    }
    b.firstButtonLink = 0;
}

void deleteLedsOnSection(Layout &layout, buslink::AddressIndex &index, int n)
{
    diagram::Block &b = layout.blocks[size_t(n)];
    for (int led : chainObjects(layout.ledLinks, b.firstLedLink)) {
        // LED numbers start at 0, but entry 0 is passed over here.
        if (led < 1 || led >= diagram::LedEntries)
            continue;
        removeElementAssignments(index, diagram::AddrLed, led);
        eraseRun(layout.ledParts, layout.leds, size_t(led), &diagram::Led::firstPart, &diagram::Led::partCount, 0);
        layout.leds[size_t(led)] = diagram::Led{};
    }
    b.firstLedLink = 0;
}

void deleteSection(Layout &layout, buslink::AddressIndex &index, int n, const BlockDeleteOptions &options)
{
    if (!validBlockNumber(n))
        return;
    // The segments and the block's own address go regardless of the options; these decide only
    // about the attached elements.
    eraseRun(layout.segments, layout.blocks, size_t(n), &diagram::Block::firstSegment, &diagram::Block::segmentCount,
             0);
    removeElementAssignments(index, diagram::AddrBlock, n);
    if (options.turnouts)
        deleteTurnoutsOnSection(layout, index, n);
    if (options.signals)
        deleteSignalsOnSection(layout, index, n);
    if (options.pushButtons)
        deletePushButtonsOnSection(layout, index, n);
    if (options.leds)
        deleteLedsOnSection(layout, index, n);
    eraseOfSection(layout.cells, n);
    rebuildNameLabelIndex(layout);
    eraseOfSection(layout.labels, n);
    rebuildMarkerIndex(layout);
    // The record is reset last, because the steps above read its chain heads. Loco detection, the
    // marker switch and the head of the signal chain carry over into the cleared record.
    diagram::Block &b = layout.blocks[size_t(n)];
    diagram::Block cleared;
    cleared.locoDetection = b.locoDetection;
    cleared.showLocoMarker = b.showLocoMarker;
    cleared.firstSignalLink = b.firstSignalLink;
    b = cleared;
    // The reset also cleared the head of the turnout chain. Turnout parts that stay on this
    // section, as when the turnouts option is off, are linked to it again here.
    rebuildTurnoutChains(layout);
}

bool removeSectionSegment(Layout &layout, int n, int ordinal)
{
    if (!sectionInUse(layout, n))
        return false;
    diagram::Block &b = layout.blocks[size_t(n)];
    const int64_t at = segmentAt(layout, n, ordinal);
    // The last segment is refused, since a section without one would no longer count as in use;
    // deleteSection is the way to remove it entirely.
    if (at < 0 || b.segmentCount <= 1)
        return false;
    layout.segments.erase(layout.segments.begin() + at);
    // Only runs that begin behind the erased position move up. The section's own run begins at or
    // before it, so its first index stays and only the count drops.
    for (diagram::Block &other : layout.blocks)
        if (other.segmentCount > 0 && other.firstSegment > at)
            --other.firstSegment;
    --b.segmentCount;
    return true;
}

// Returns one segment for an ordinal above 0, otherwise the whole section, shifted by 5 in both
// directions so that the copy does not cover its source. The layout is left unchanged.
std::vector<PendingSegment> copiedSegments(const Layout &layout, int n, int ordinal)
{
    std::vector<PendingSegment> out;
    if (!sectionInUse(layout, n))
        return out;
    const diagram::Block &b = layout.blocks[size_t(n)];
    auto add = [&](const diagram::BlockSegment &s) { out.push_back({true, s.x1 + 5, s.y1 + 5, s.x2 + 5, s.y2 + 5}); };
    if (ordinal > 0) {
        const int64_t at = segmentAt(layout, n, ordinal);
        if (at >= 0)
            add(layout.segments[size_t(at)]);
        return out;
    }
    for (int32_t k = 0; k < b.segmentCount && size_t(b.firstSegment + k) < layout.segments.size(); ++k)
        add(layout.segments[size_t(b.firstSegment + k)]);
    return out;
}

void moveSection(Layout &layout, int n, int ordinal, int dx, int dy)
{
    if (!sectionInUse(layout, n))
        return;
    auto shift = [dx, dy](auto &x, auto &y) {
        // The sum is an int; the cast brings it back to the coordinate's own type, so the same
        // lambda serves fields of different widths.
        x = static_cast<std::remove_reference_t<decltype(x)>>(x + dx);
        y = static_cast<std::remove_reference_t<decltype(y)>>(y + dy);
    };
    const diagram::Block &b = layout.blocks[size_t(n)];
    // Moving a single segment leaves labels, markers and turnouts where they are.
    if (ordinal > 0) {
        const int64_t at = segmentAt(layout, n, ordinal);
        if (at >= 0) {
            diagram::BlockSegment &s = layout.segments[size_t(at)];
            shift(s.x1, s.y1);
            shift(s.x2, s.y2);
        }
        return;
    }
    for (int32_t k = 0; k < b.segmentCount && size_t(b.firstSegment + k) < layout.segments.size(); ++k) {
        diagram::BlockSegment &s = layout.segments[size_t(b.firstSegment + k)];
        shift(s.x1, s.y1);
        shift(s.x2, s.y2);
    }
    // The attachments go along with the whole section.
    for (diagram::BlockCell &c : layout.cells)
        if (c.block == n)
            shift(c.x, c.y);
    for (diagram::BlockLabel &l : layout.labels)
        if (l.block == n)
            shift(l.x, l.y);
    for (diagram::TurnoutPart &part : layout.turnoutParts)
        if (part.block == n) {
            shift(part.x, part.y);
            // A turnout's label has its own sheet position and would stay behind without this.
            shift(part.labelX, part.labelY);
        }
}

} // namespace trackdraw
