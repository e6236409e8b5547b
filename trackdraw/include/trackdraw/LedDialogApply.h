#pragma once

#include "trackdraw/ElementBinding.h"
#include "diagram/DiagramLimits.h"

#include "diagram/Layout.h"

#include <string>

// What OK of the LED dialog does to the diagram: a new LED, a further circle for an
// existing one, an edit in place or a renumbering. Everything the user must be told or
// asked goes through the prompts.
namespace trackdraw {

// Language lines of the dialog's messages.
inline constexpr int kTextLedDialogTitle = 527;
inline constexpr int kTextLedNumberZero = 530;     // number 0, empty or not a number
inline constexpr int kTextLedNumberInUse = 531;    // renumbering onto an LED with circles
inline constexpr int kTextLedNumberTooHigh = 536;  // above 511
inline constexpr int kTextLedAddCircle = 543;      // LED # exists: add a further circle?
inline constexpr int kTextLedCommaRefused = 994;   // "," cannot be stored in a text

inline constexpr int kLedNameLength = diagram::maxCharacters(diagram::TextField::LedName);

struct LedDialogValues {
    TypedBinding typed;            // LED number, bus line, address, bit
    std::string name;              // at most 6 characters; blanks around it are dropped
    int32_t offColour = 0;         // the current LED colours (the samples)
    int32_t onColour = 0;
};

enum class LedDialogField { None, Number, Name, Line, Address, Bit };

struct LedDialogOutcome {
    int result = 0;                // the LED number stored; 0 when refused or answered No
    int message = 0;               // language line of the refusal or question, 0 for none
    LedDialogField focus = LedDialogField::None;
    bool addCircle = false;        // a new LED's number exists: the caller adds a further circle
    bool renumbered = false;       // the circles moved to the new number
};

struct LedDialogContext {
    diagram::Layout &layout;
    buslink::AddressIndex &index;
    TextLookup text;
    AddressCheckPrompts prompts;
    int &rememberedLine;           // the bus line of the LED stored new last
};

// Applies the dialog of LED `opened` (0 = a new one). circle is the list position of the
// circle the dialog was opened on (an edit in place gives it the sample colours).
LedDialogOutcome applyLedDialog(LedDialogContext &context, int opened, int circle, const LedDialogValues &values);

} // namespace trackdraw
