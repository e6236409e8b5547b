#pragma once

#include "trackdraw/EditorAddresses.h"
#include "trackdraw/ElementBinding.h"

#include "diagram/Layout.h"
#include "diagram/TurntableLogic.h"

#include <cstdint>
#include <string>

// Turntables in the editor: where a new one starts, what a click on the sheet hits, the
// position buttons that follow the deck, deleting, and what OK of the dialog stores.
namespace trackdraw {

inline constexpr int kTurntableStartX = 560;
inline constexpr int kTurntableStartY = 100;
inline constexpr int kTurntableStartRadius = 50;
inline constexpr int32_t kTurntableStartColour = 0x909090;
inline constexpr int kTurntableMinRadius = 40;
inline constexpr int kTurntableMaxRadius = 100;
inline constexpr int kTurntablePositions = 48;
inline constexpr int kTurntableLastAddress = diagram::TurntableLastAddress;

// The first free entry 1..4 (x 0), 0 when all four are placed.
int freeTurntable(const diagram::Layout &layout);
// The first turntable whose deck holds the point, 0 for none.
int turntableAt(const diagram::Layout &layout, int x, int y);
// The first turntable whose name label holds the point, 0 for none.
int turntableLabelAt(const diagram::Layout &layout, int x, int y);
bool hasTurntableLabel(const diagram::Turntable &t);

// Puts turntable t at its start place with the start radius and colour and the label of
// a turntable being placed; it has no buttons yet.
void startNewTurntable(diagram::Layout &layout, int t);
// Frees entry t again (a new turntable that was not confirmed).
void discardTurntable(diagram::Layout &layout, int t);
// Lays the five position buttons of turntable t out again around its deck.
void layOutTurntableButtons(diagram::Layout &layout, int t);
// Takes the position buttons of turntable t out of the part list; the other buttons'
// first-part references follow.
void removeTurntableButtons(diagram::Layout &layout, int t);
// Deletes turntable t: its place, label, address binding and position buttons.
void deleteTurntable(diagram::Layout &layout, buslink::AddressIndex &index, int t);

// The dialog's fields as typed.
struct TurntableDialogValues {
    std::string line;
    std::string address;
    bool colourChosen = false;
    int32_t colour = 0;          // the current turntable colour
};

struct TurntableDialogOutcome {
    bool accepted = false;
    int message = 0;             // language line of a refusal, 0 for none
    BindingField focus = BindingField::None;
};

struct TurntableDialogContext {
    diagram::Layout &layout;
    buslink::AddressIndex &index;
    TextLookup text;
    AddressCheckPrompts prompts;
};

// OK of the dialog of turntable t (isNew: the one being placed, which gets its buttons
// and its label). Without an address nothing happens; a used address asks first.
TurntableDialogOutcome applyTurntableDialog(TurntableDialogContext &context, int t, bool isNew,
                                            const TurntableDialogValues &values);

} // namespace trackdraw
