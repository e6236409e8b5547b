#pragma once

#include "routeedit/RouteEditTexts.h"

#include "diagram/Layout.h"

#include <optional>
#include <cstdint>
#include <string>
#include <vector>

// What the element dialog makes of the user's input: an element to append (element
// mode) or a trigger condition for a row (trigger mode). The dialog only collects the
// fields; every rule lives here.
namespace routeedit {

// The dialog's fields as typed: field 1 (number, seconds, a loco's or sound's name),
// field 2 (name, text, position, bus, a loco's number), the option chosen (0..3), and an
// SX bit's bit and value.
struct EntryInput {
    int kind = 0;
    std::string field1;
    std::string field2;
    int option = 0;
    std::string bit = "1";
    std::string value = "0";

    bool operator==(const EntryInput &) const = default;
};

// The element dialog's result, or the number of the message text that tells why the
// input was refused (the dialog then stays open).
struct ElementEntry {
    std::optional<diagram::RouteElement> element;
    int errorText = 0;
    std::vector<int64_t> errorArgs; // the limits the message names, in its "#" places
};
// route: the current route; number: the element number the dialog was opened with
// (the clicked element, 0 for the menu kinds).
ElementEntry elementFromEntry(const EntryInput &input, int route, int number);

// Whether the dialog offers option `option` (0..3: Hp0, Hp1, Hp2, Sh1) for signal `signal`:
// only the aspects the signal's type can show, the rule the desk switches signals by. A
// signal the diagram does not define is offered every aspect.
bool signalOptionOffered(const diagram::Layout &layout, int64_t signal, int option);
// A signal element of a route whose aspect the signal's type cannot show (the dialog would
// not offer it): its route, set (true: activation), signal and option, and the line of the
// route file that holds it (1-based; 0 when the text given holds no such line).
struct UnshownAspect {
    int route = 0;
    bool activation = true;
    int signal = 0;
    int option = 0;
    int64_t line = 0;
};
// Every such element of the layout's routes, in the file's order; routeFileText is the route
// file as read, to find the lines in.
std::vector<UnshownAspect> unshownAspects(const diagram::Layout &layout, const std::string &routeFileText);
// The options the dialog offers for the input: the signal typed into field 1 decides for a
// signal, every option is offered for every other kind.
bool entryOptionOffered(const diagram::Layout &layout, const EntryInput &input, int option);

// A trigger row's result: a condition for the row's key with the row's new text, or an
// emptied row (nothing entered, or a refusal with its message text).
struct TriggerEntry {
    std::optional<diagram::RouteTrigger> trigger;
    std::string rowText;
    int errorText = 0;
    std::vector<int64_t> errorArgs;
};

// The message of a refusal: its text with the limits in its "#" places.
std::string refusalText(const RouteEditTexts &texts, int errorText, const std::vector<int64_t> &args);
TriggerEntry triggerFromEntry(const diagram::Layout &layout, const RouteEditTexts &texts, const EntryInput &input,
                              int route, int key);

// What the dialog shows when it opens on a row's stored condition for the same kind: an SX
// bit's address, bus, bit and value. Nothing (the kind's presets) for a new condition, a line
// the reader could not take, or another kind.
std::optional<EntryInput> storedTriggerInput(const diagram::RouteTrigger &stored, int kind);

// The kind a trigger row's entry stands for (by its text number), 0 for "no condition".
int triggerKindOfEntry(int kindText);
constexpr int kNoConditionText = 96;

// Message texts of refused input.
enum EntryMessage : int {
    MsgRouteRange = 350,   // other route outside 1..999
    MsgNumberRange = 351,  // element number outside its kind's range (# #: the range)
    MsgTextTooLong = 352,  // more than 15 characters
    MsgPauseRange = 353,   // pause not 0..2147483.6 seconds
    MsgLocoNameLong = 354, // loco trigger name longer than its key allows (#: the limit)
    MsgNoElement = 355,    // trigger element not found or out of range
    MsgSxDigits = 356,     // SX bit, bus or value outside its range (# # three times)
    MsgOutsideCodePage = 358, // a typed character the file cannot hold (%1: the character)
    MsgSignalAspect = 597, // a signal aspect the signal's type cannot show
};

} // namespace routeedit
