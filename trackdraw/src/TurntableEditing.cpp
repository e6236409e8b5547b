/*
 * Finds, creates, changes and deletes the turntables of a layout, together with their five
 * buttons, their label and their entries in the address index. A new turntable first gets a
 * provisional entry, which the dialog's OK completes with address, buttons and label position, or
 * which is discarded. The entry's x tells whether it is in use, and the label's corner is held in
 * drawParam2 and drawParam3.
 */
#include "trackdraw/TurntableEditing.h"

#include <algorithm>
#include <cmath>

namespace trackdraw {

namespace {

using diagram::Layout;
using diagram::Turntable;
using diagram::TurntableEntries;

// Entry 0 is not a turntable; the numbers run from 1 to TurntableEntries - 1.
bool valid(int t) { return t >= 1 && t < TurntableEntries; }

// A turntable holds every bit of its address.
void bindAllBits(buslink::AddressIndex &index, int t, int line, int address, bool add)
{
    if (address < 1)
        return;
    for (int bit = 0; bit < 8; ++bit) {
        if (add)
            index.AddElementAssignment(buslink::KindTurntable, t, line, address, bit);
        else
            index.RemoveAddressAssignment(buslink::KindTurntable, t, line, address, bit);
    }
}

// The first bit 1..8 of (line, address) that another element holds, 0 when all are free.
int firstUsedBit(const buslink::AddressIndex &index, int t, int line, int address)
{
    for (int bit = 0; bit < 8; ++bit)
        for (const buslink::AddressAssignment &a : index.cell(line, address, bit))
            if (a.kind != buslink::KindTurntable || a.number != t)
                return bit + 1;
    return 0;
}

} // namespace

// An x of 0 marks a free entry; the result 0 means that every entry is taken.
int freeTurntable(const Layout &layout)
{
    for (int t = 1; t < TurntableEntries; ++t)
        if (layout.turntables[size_t(t)].x == 0)
            return t;
    return 0;
}

int turntableAt(const Layout &layout, int x, int y)
{
    for (int t = 1; t < TurntableEntries; ++t) {
        const Turntable &tt = layout.turntables[size_t(t)];
        if (tt.x <= 0)
            continue;
        const double dx = x - tt.x, dy = y - tt.y;
        // A deck is hit within its radius, rim included: with centre (100, 100) and radius 30, the
        // point (118, 124) is exactly 30 away and counts. Where decks overlap, the lowest number
        // wins.
        if (std::sqrt(dx * dx + dy * dy) <= tt.boxSize)
            return t;
    }
    return 0;
}

int turntableLabelAt(const Layout &layout, int x, int y)
{
    for (int t = 1; t < TurntableEntries; ++t) {
        const Turntable &tt = layout.turntables[size_t(t)];
        // The label is a box 22 wide and 12 high, measured from its upper left corner, with the
        // edges included.
        if (tt.drawParam2 > 0 && x >= tt.drawParam2 && x <= tt.drawParam2 + 22 && y >= tt.drawParam3 &&
            y <= tt.drawParam3 + 12)
            return t;
    }
    return 0;
}

bool hasTurntableLabel(const Turntable &t)
{
    return t.drawParam2 >= 1 && t.drawParam3 >= 1;
}

// Fills the entry with start values before any address is known, so that it can be shown and
// moved. It must later be confirmed through the dialog or given back with discardTurntable.
void startNewTurntable(Layout &layout, int t)
{
    if (!valid(t))
        return;
    Turntable &tt = layout.turntables[size_t(t)];
    tt = Turntable{};
    tt.x = kTurntableStartX;
    tt.y = kTurntableStartY;
    tt.drawParam2 = 491;
    tt.drawParam3 = 154;
    tt.boxSize = kTurntableStartRadius;
    tt.drawParam1 = kTurntableStartColour;
    tt.extraValue = kTurntablePositions;
}

void discardTurntable(Layout &layout, int t)
{
    if (valid(t))
        layout.turntables[size_t(t)] = Turntable{};
}

void layOutTurntableButtons(Layout &layout, int t)
{
    if (!valid(t))
        return;
    const Turntable &tt = layout.turntables[size_t(t)];
    // Offsets of the five buttons from the centre: with the centre at (200, 150), button 0 goes to
    // (180, 160) and button 3 to (220, 130).
    static constexpr int dx[5] = {-20, 0, 20, 20, 20};
    static constexpr int dy[5] = {10, 10, 10, -20, -5};
    for (int k = 0; k < 5; ++k) {
        const diagram::PushButton &b = layout.buttons[size_t(diagram::turntableButton(t, k))];
        // A button's firstPart counts from 0, unlike a turnout's, so it is partCount that tells
        // whether there is a part.
        if (b.partCount <= 0 || b.firstPart < 0 || size_t(b.firstPart) >= layout.buttonParts.size())
            continue;
        diagram::ButtonPart &part = layout.buttonParts[size_t(b.firstPart)];
        part.x = tt.x + dx[k];
        part.y = tt.y + dy[k];
    }
}

void removeTurntableButtons(Layout &layout, int t)
{
    if (!valid(t))
        return;
    for (int k = 0; k < 5; ++k) {
        diagram::PushButton &b = layout.buttons[size_t(diagram::turntableButton(t, k))];
        if (b.partCount > 0 && b.firstPart >= 0 && size_t(b.firstPart) < layout.buttonParts.size()) {
            const int32_t at = b.firstPart;
            // The count is cut to what the list still holds, so the erase cannot run past the end.
            const int32_t count = std::min<int32_t>(b.partCount, int32_t(layout.buttonParts.size()) - at);
            layout.buttonParts.erase(layout.buttonParts.begin() + at, layout.buttonParts.begin() + at + count);
            // The parts behind move up: so do the references of their buttons.
            for (diagram::PushButton &other : layout.buttons)
                if (other.partCount > 0 && other.firstPart > at)
                    other.firstPart -= count;
        }
        b.firstPart = 0;
        b.partCount = 0;
        b.turntableNumber = 0;
    }
}

void deleteTurntable(Layout &layout, buslink::AddressIndex &index, int t)
{
    if (!valid(t))
        return;
    const Turntable &tt = layout.turntables[size_t(t)];
    // The index entries are found by line and address, so they go before the entry is cleared.
    bindAllBits(index, t, tt.busLine, tt.address, false);
    removeTurntableButtons(layout, t);
    layout.turntables[size_t(t)] = Turntable{};
}

TurntableDialogOutcome applyTurntableDialog(TurntableDialogContext &context, int t, bool isNew,
                                            const TurntableDialogValues &values)
{
    if (!valid(t))
        return {};
    // The element dialogs' one check of line and address; the bit is the whole byte here.
    const CheckedBinding checked = checkTypedBinding({std::to_string(t), values.line, values.address, "1"},
                                                     TurntableEntries - 1);
    if (!checked.ok())
        return {false, checked.text, checked.field};
    // The address is what the dialog needs: without one OK does nothing.
    if (checked.binding.address < 1)
        return {false, 0, BindingField::Address};
    const int line = checked.binding.line, address = checked.binding.address;

    Layout &layout = context.layout;
    Turntable &tt = layout.turntables[size_t(t)];
    // An unchanged address skips both the conflict check and the index update.
    const bool moved = isNew || tt.busLine != line || tt.address != address;
    if (moved) {
        // The conflict is put to the user before anything is changed, so a refusal leaves the
        // index and the turntable untouched. The question is asked for the first bit in use.
        if (const int bit = firstUsedBit(context.index, t, line, address);
            bit != 0 && !CheckAddressInUse(context.index, layout, context.text, line, address, bit, 0, context.prompts))
            return {false, 787, BindingField::Address};
        // A new turntable holds no bits yet. An existing one gives up its old address before
        // taking the new one.
        if (!isNew)
            bindAllBits(context.index, t, tt.busLine, tt.address, false);
        bindAllBits(context.index, t, line, address, true);
    }
    tt.busLine = static_cast<int8_t>(line);
    tt.address = static_cast<int8_t>(address);
    // A new turntable gets its number of positions; a stored value stays as it was.
    if (isNew)
        tt.extraValue = kTurntablePositions;
    if (values.colourChosen)
        tt.drawParam1 = values.colour;
    if (isNew) {
        diagram::AddTurntableButtons(layout, t);
        // Half of the label's width of 22 centres it on the deck, and 6 puts it just inside the
        // upper rim: with centre (200, 150) and radius 40 the corner is (189, 116).
        tt.drawParam2 = tt.x - 11;
        tt.drawParam3 = tt.y - tt.boxSize + 6;
    }
    return {true, 0, BindingField::None};
}

} // namespace trackdraw
