#pragma once

#include "trackdraw/ElementBinding.h"

#include "diagram/Layout.h"

#include <optional>
#include <string>

// What OK of the push-button dialog does to the diagram: a new button, a further box for
// an existing one, an edit in place or a renumbering. The checks come first; everything the
// user must be told or asked goes through the prompts.
namespace trackdraw {

// Language lines of the dialog's messages.
inline constexpr int kTextButtonDialogTitle = 420;
inline constexpr int kTextBarrierDialogTitle = 421;
inline constexpr int kTextButtonNumberZero = 406;
inline constexpr int kTextButtonNumberRange = 473;
inline constexpr int kTextBitWithPattern = 460;
inline constexpr int kTextButtonNumberUsed = 461;
inline constexpr int kTextAddBox = 479;
inline constexpr int kTextButtonTimeRange = 1085;
inline constexpr int kTextButtonGroupRange = 1086;

inline constexpr int kLastButtonGroup = 99;
inline constexpr int kLongestButtonTime = 32767;   // ms

// The fields of the dialog as typed. A barrier button's number field holds its crossing.
struct PushButtonDialogValues {
    std::string number;
    std::string text;
    std::string line;
    std::string address;
    std::string bit;
    std::string onPattern, offPattern, statePattern;
    std::string time;              // seconds, "1.5"
    std::string group;
};

enum class PushButtonField { None, Number, Text, Line, Address, Bit, OnPattern, OffPattern, StatePattern, Time, Group };

struct PushButtonDialogOutcome {
    int result = 0;                // the number stored (or to add a box to); 0 when refused
    int message = 0;               // language line of the refusal or question
    PushButtonField focus = PushButtonField::None;
    bool addBox = false;           // a new button's number exists: the caller adds a box to it
    bool renumbered = false;       // the boxes changed their number: the grid is rebuilt
};

struct PushButtonDialogContext {
    diagram::Layout &layout;
    buslink::AddressIndex &index;
    TextLookup text;
    AddressCheckPrompts prompts;
    int &rememberedLine;           // the bus line a new button starts with
    int32_t offColour = 0;         // the current colours, given to the current box
    int32_t onColour = 0;
    int currentPart = -1;          // list position of the box the dialog was opened on
    int currentBar = -1;           // a barrier button's bar, which records the box's place
};

// The message line of a bad pattern k (1 on, 2 off, 3 state): its length, or a character
// other than 0, 1 and X (either case); 0 when it is a valid pattern.
int CheckBitPattern(const std::string &text, int k);

// The time field in milliseconds: seconds with an optional decimal point, rounded to the
// millisecond; empty is 0. Nothing for other text or more than 32.767 s.
std::optional<int> buttonTimeMs(const std::string &text);

// Applies the dialog opened for button `opened` (0: a new button; 533..566: a barrier
// button, whose number field holds the crossing).
PushButtonDialogOutcome applyPushButtonDialog(PushButtonDialogContext &context, int opened,
                                              const PushButtonDialogValues &values);

} // namespace trackdraw
