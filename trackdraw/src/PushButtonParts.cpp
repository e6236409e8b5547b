/*
 * Keeps the boxes of push buttons in one shared list, sorted by button, and the bus addresses of
 * the buttons in an address index. Each button record names its run in the list by first index and
 * count, so code that adds or removes boxes has to rebuild these runs. Positions in the list are
 * therefore valid only until the next insertion or removal. Deleting a button, or its last box,
 * also releases its addresses, and rebinding exchanges one set of bits for another.
 */
#include "trackdraw/PushButtonParts.h"

#include <algorithm>

namespace trackdraw {

using diagram::ButtonPart;
using diagram::Layout;
using diagram::PushButton;

void RebuildPushButtonIndex(Layout &layout)
{
    auto &parts = layout.buttonParts;
    if (parts.empty())
        return;
    // Sorting brings the boxes of a button together, which a run of first index and count needs.
    // It must be stable, since the order within a button is what ordinals refer to.
    std::stable_sort(parts.begin(), parts.end(),
                     [](const ButtonPart &a, const ButtonPart &b) { return a.button < b.button; });
    for (size_t n = 1; n < layout.buttons.size(); ++n) {
        layout.buttons[n].firstPart = 0;
        layout.buttons[n].partCount = 0;
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        const int n = parts[i].button;
        // A box with a button number outside the array stays in the list but belongs to no run.
        if (n < 1 || size_t(n) >= layout.buttons.size())
            continue;
        PushButton &b = layout.buttons[size_t(n)];
        // For boxes of buttons 2, 2, 5, button 2 gets first 0 and count 2, button 5 gets first 2
        // and count 1.
        if (b.partCount == 0)
            b.firstPart = int32_t(i);
        ++b.partCount;
    }
}

// Looks at the boxes themselves and not at partCount, because RebuildPushButtonIndex returns early
// on an empty list and leaves the counts as they were.
bool PushButtonHasParts(const Layout &layout, int n)
{
    return std::any_of(layout.buttonParts.begin(), layout.buttonParts.end(),
                       [n](const ButtonPart &p) { return p.button == n; });
}

// Turns the 1-based ordinal of a box within its button into a list index, or -1. With firstPart 4,
// ordinal 2 gives 4 + 2 - 1 = 5.
int pushButtonPartIndex(const Layout &layout, int n, int ordinal)
{
    if (n < 1 || size_t(n) >= layout.buttons.size())
        return -1;
    const PushButton &b = layout.buttons[size_t(n)];
    if (ordinal < 1 || ordinal > b.partCount)
        return -1;
    const int64_t at = int64_t(b.firstPart) + ordinal - 1;
    return at >= 0 && at < int64_t(layout.buttonParts.size()) ? int(at) : -1;
}

// n must be a valid button number, as it indexes the buttons at the end. The sort may move other
// boxes, so indexes the caller holds have to be looked up again.
int appendPushButtonPart(Layout &layout, int n, int x, int y, int32_t offColour, int32_t onColour)
{
    ButtonPart part;
    part.x = x;
    part.y = y;
    part.labelDx = kUnplacedLabel;
    part.labelDy = kUnplacedLabel;
    part.offColour = offColour;
    part.onColour = onColour;
    part.button = int16_t(n);
    layout.buttonParts.push_back(part);
    RebuildPushButtonIndex(layout);
    // The sort keeps a button's boxes in order, so the new one is its last.
    return pushButtonPartIndex(layout, n, layout.buttons[size_t(n)].partCount);
}

bool hasButtonLabel(const ButtonPart &part)
{
    return part.labelDx >= 1 && part.labelDy >= 1;
}

void movePushButtonPart(Layout &layout, int part, int x, int y)
{
    if (part < 0 || size_t(part) >= layout.buttonParts.size())
        return;
    ButtonPart &p = layout.buttonParts[size_t(part)];
    if (hasButtonLabel(p)) {
        // The label position is a sheet coordinate, not an offset from the box, so it has to be
        // moved by the same distance. This must happen before p.x and p.y are overwritten; an
        // unplaced label keeps its marker values.
        p.labelDx += x - p.x;
        p.labelDy += y - p.y;
    }
    p.x = x;
    p.y = y;
}

namespace {

void clearButton(Layout &layout, buslink::AddressIndex &index, int n)
{
    PushButton &b = layout.buttons[size_t(n)];
    // The bits are derived from the record, so they must be released before it is reset. Bindings
    // count bits from 1, the index from 0, hence the - 1.
    for (const ButtonBit &bit : pushButtonBits(b))
        index.RemoveAddressAssignment(bit.kind, n, bit.binding.line, bit.binding.address, bit.binding.bit - 1);
    b = PushButton{};
}

} // namespace

void deletePushButtonPart(Layout &layout, buslink::AddressIndex &index, int part)
{
    if (part < 0 || size_t(part) >= layout.buttonParts.size())
        return;
    // The number has to be read before the erase, after which this position holds another box or
    // none.
    const int n = layout.buttonParts[size_t(part)].button;
    layout.buttonParts.erase(layout.buttonParts.begin() + part);
    RebuildPushButtonIndex(layout);
    if (n >= 1 && size_t(n) < layout.buttons.size() && !PushButtonHasParts(layout, n))
        clearButton(layout, index, n);
}

void deletePushButton(Layout &layout, buslink::AddressIndex &index, int n)
{
    if (n < 1 || size_t(n) >= layout.buttons.size())
        return;
    std::erase_if(layout.buttonParts, [n](const ButtonPart &p) { return p.button == n; });
    clearButton(layout, index, n);
    RebuildPushButtonIndex(layout);
}

// Gives the bus bits a button occupies: none without an address, one for a set bit, otherwise one
// per '0' or '1' in the first eight pattern characters. Other characters leave their bit free, so
// "1x0" yields bits 8 and 6.
std::vector<ButtonBit> pushButtonBits(int line, int address, int bit, const std::string &onPattern)
{
    std::vector<ButtonBit> out;
    if (address < 1)
        return out;
    if (bit >= 1) {
        out.push_back({buslink::KindPushButton, {line, address, bit}});
        return out;
    }
    // The first character stands for bit 8.
    for (size_t i = 0; i < 8 && i < onPattern.size(); ++i)
        if (onPattern[i] == '0' || onPattern[i] == '1')
            out.push_back({buslink::KindMultiButton, {line, address, int(8 - i)}});
    return out;
}

std::vector<ButtonBit> pushButtonBits(const PushButton &button)
{
    return pushButtonBits(button.busLine, button.address, button.bit, button.onPattern);
}

bool rebindPushButton(buslink::AddressIndex &index, const Layout &layout, const TextLookup &text,
                      const AddressCheckPrompts &prompts, int oldNumber, const std::vector<ButtonBit> &from,
                      int newNumber, const std::vector<ButtonBit> &to)
{
    auto held = [&](const Binding &b) {
        return std::any_of(from.begin(), from.end(), [&](const ButtonBit &f) { return f.binding == b; });
    };
    // All new bits are checked before the index is touched, so a refusal leaves the old
    // assignments whole. Bits the button already holds are skipped, or it would collide with
    // itself.
    for (const ButtonBit &bit : to)
        if (!held(bit.binding) &&
            !CheckAddressInUse(index, layout, text, bit.binding.line, bit.binding.address, bit.binding.bit, 0, prompts))
            return false;
    // Old entries go under the old number before new ones are added under the new number; a bit in
    // both sets is thus removed and entered again.
    for (const ButtonBit &bit : from)
        index.RemoveAddressAssignment(bit.kind, oldNumber, bit.binding.line, bit.binding.address, bit.binding.bit - 1);
    for (const ButtonBit &bit : to)
        index.AddElementAssignment(bit.kind, newNumber, bit.binding.line, bit.binding.address, bit.binding.bit - 1);
    return true;
}

} // namespace trackdraw
