#pragma once

#include "trackdraw/ElementBinding.h"

#include "diagram/Layout.h"

#include <cstdint>
#include <utility>
#include <vector>

// The boxes of the push buttons on the sheet: the part list kept sorted by button number,
// adding, moving and deleting boxes, and the bus bits a button holds in the address index.
namespace trackdraw {

// A box that was placed but whose label never was stands at this point (nothing drawn).
inline constexpr int kUnplacedLabel = -100;

// Sorts the part list by button number (a button's boxes keep their order) and sets every
// button's first part and part count. An empty list changes nothing.
void RebuildPushButtonIndex(diagram::Layout &layout);

bool PushButtonHasParts(const diagram::Layout &layout, int n);

// The list position of box `ordinal` (1 = first) of button n; -1 when it has none such.
int pushButtonPartIndex(const diagram::Layout &layout, int n, int ordinal);

// Appends a box of button n at (x, y) with no label yet, rebuilds the index and returns the
// box's list position.
int appendPushButtonPart(diagram::Layout &layout, int n, int x, int y, int32_t offColour, int32_t onColour);

// Whether the box has a label drawn on the sheet: both coordinates at least 1. A box
// whose label was never placed (-100, -100) or was deleted (0, 0) has none.
bool hasButtonLabel(const diagram::ButtonPart &part);

// Moves the box at list position `part` to (x, y); a label it has moves by the same offset.
void movePushButtonPart(diagram::Layout &layout, int part, int x, int y);

// Removes the box at list position `part` and rebuilds the index; when it was its
// button's last box, the button's record is cleared as well (its bus bits first).
void deletePushButtonPart(diagram::Layout &layout, buslink::AddressIndex &index, int part);

// Removes every box of button n, its bus bits from the index, and clears its record.
void deletePushButton(diagram::Layout &layout, buslink::AddressIndex &index, int n);

// The bus bits a button holds: its bit (kind 9), or every bit its on pattern sets or clears
// (kind 10), as the diagram reader enters them.
struct ButtonBit {
    int kind = 0;
    Binding binding;
    bool operator==(const ButtonBit &o) const = default;
};
std::vector<ButtonBit> pushButtonBits(int line, int address, int bit, const std::string &onPattern);
std::vector<ButtonBit> pushButtonBits(const diagram::PushButton &button);

// Moves the bits of button oldNumber to newNumber's bits `to`. Every bit it does not hold
// yet goes through the address check first (a refusal changes nothing: false).
bool rebindPushButton(buslink::AddressIndex &index, const diagram::Layout &layout, const TextLookup &text,
                      const AddressCheckPrompts &prompts, int oldNumber, const std::vector<ButtonBit> &from,
                      int newNumber, const std::vector<ButtonBit> &to);

} // namespace trackdraw
