#pragma once

#include "trackdraw/ElementBinding.h"
#include "diagram/DiagramLimits.h"

#include <string>

// What OK of the turnout dialog does to the diagram: a new turnout (or a further part of one
// on the same section), an edit under the same number, or a renumbering. Refusals and
// questions go through the prompts; the number is the result, 0 keeps the dialog open.
namespace trackdraw {

// Language lines of the dialog's messages.
inline constexpr int kTextTurnoutTitle = 221;
inline constexpr int kTextTurnoutNumberZero = 246;
inline constexpr int kTextTurnoutRenumberUsed = 247;
inline constexpr int kTextTurnoutUsedElsewhere1 = 256;
inline constexpr int kTextTurnoutUsedElsewhere2 = 257;
inline constexpr int kTextTurnoutUsedElsewhere3 = 259;
inline constexpr int kTextTurnoutNumberTooHigh = 292;
inline constexpr int kTextTurnoutJoinPart = 293;   // add a part to turnout #?
inline constexpr int kTextTurnoutBadFeedback = 1035;

inline constexpr int kTurnoutNameLength = diagram::maxCharacters(diagram::TextField::TurnoutName);

struct TurnoutDialogValues {
    TypedBinding typed;            // turnout number, bus line, address, bit
    std::string feedback;          // feedback address, 0 or empty = none
    std::string name;              // at most 6 characters
    bool motor = false;            // motor drive, else coil
    bool inverted = false;
};

enum class TurnoutDialogField { None, Number, Name, Line, Address, Bit, Feedback };

struct TurnoutDialogOutcome {
    int result = 0;                // the turnout number stored; 0 when refused
    int message = 0;               // language line of the refusal or question, 0 for none
    TurnoutDialogField focus = TurnoutDialogField::None;
};

// What a new turnout starts with: the bus line, drive and inversion of the last new one.
struct TurnoutDefaults {
    int line = 0;
    bool motor = false;
    bool inverted = false;
};

struct TurnoutDialogContext {
    diagram::Layout &layout;
    buslink::AddressIndex &index;
    TextLookup text;
    AddressCheckPrompts prompts;
    TurnoutDefaults &defaults;
    int clickedBlock = 0;          // the section under a new part
};

// Applies the dialog of turnout `oldNumber` (0 = a new part being placed).
TurnoutDialogOutcome applyTurnoutDialog(TurnoutDialogContext &context, int oldNumber, const TurnoutDialogValues &values);

} // namespace trackdraw
