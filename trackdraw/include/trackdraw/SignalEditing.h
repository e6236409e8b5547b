#pragma once

#include "trackdraw/EditorAddresses.h"
#include "trackdraw/ElementBinding.h"
#include "trackdraw/TrackDrawing.h"

#include "buslink/AddressIndex.h"
#include "diagram/Layout.h"

#include <optional>

// The signal parts on the sheet: where a placed or moved symbol lands, the index from each
// signal to its parts, deleting, coupling partners and the bus bits a signal takes.
namespace trackdraw {

// The on-track symbols of the palette (codes 8, 9, 10) are stored as types 1, 2 and 7.
int storedSignalType(int typeCode);

// Where a symbol clicked at the snapped point (x, y) is placed: shifted by type code and
// orientation so the first lamp lies on the clicked cell; on-track symbols stay put.
SheetPoint signalPlacingPoint(int typeCode, int orientation, int x, int y);

// The palette state that shows a signal of this type and orientation; nothing for a type
// or orientation no button shows (the state stays as it was).
std::optional<int> paletteStateForSignal(int type, int orientation);

// Sorts the part list by signal number (parts of one signal keep their order) and sets
// every signal's first part and part count.
void RebuildSignalPartIndex(diagram::Layout &layout);

// The list position of part `ordinal` (0-based) of signal n; -1 when it has none such.
int signalPartPosition(const diagram::Layout &layout, int n, int ordinal);

// Inserts a part after list position `after` (-1: at the start), rebuilds the index and
// returns the new part's position.
int addSignalPart(diagram::Layout &layout, int after, const diagram::SignalPart &part);

// Moves the part at `position` to the snapped pointer point (x, y), shifted as in placing;
// its label moves by the same travel.
void moveSignalPart(diagram::Layout &layout, int position, int x, int y);

// Deletes one part; the signal's record keeps its fields.
void deleteSignalPart(diagram::Layout &layout, int position);
// Deletes signal n whole: its bus bits leave the index, both partners drop their link to
// it, every field but the type is cleared and all its parts go.
void deleteWholeSignal(diagram::Layout &layout, buslink::AddressIndex &index, int n);

// The bus bits of a signal of this type on `bus`: the bit and, for a two-bit type, the
// next one (none beyond bit 8).
struct SignalBits {
    Binding first;
    Binding second;
};
SignalBits signalBits(int type, const Binding &bus);

// Moves signal (oldNumber, from, fromType) to (newNumber, to, toType) in the address index:
// each changed bit must be free of every other element, otherwise the check has told the
// user and nothing changed (false).
bool rebindSignal(buslink::AddressIndex &index, const diagram::Layout &layout, const TextLookup &text,
                  const AddressCheckPrompts &prompts, int oldNumber, const Binding &from, int fromType,
                  int newNumber, const Binding &to, int toType, int errorOnly);

// Partner links are held in both signals; `second` chooses partner 2 over partner 1.
int16_t &partnerOf(diagram::Signal &signal, bool second);
// Links a and b both ways; a link either of them held to a third signal is dropped there.
void linkPartners(diagram::Layout &layout, int a, int b, bool second);
// Drops n's link and its partner's link back to n.
void unlinkPartner(diagram::Layout &layout, int n, bool second);

// Why coupling signal s with r (partner 1) is refused.
enum class CoupleRefusal { None, AlreadyCoupled, PartnerCoupled, Self, BitUsage };
CoupleRefusal checkCouple(const diagram::Layout &layout, int s, int r);

bool signalHasParts(const diagram::Layout &layout, int n);

} // namespace trackdraw
