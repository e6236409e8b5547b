#pragma once

#include "routeedit/RouteEditTexts.h"

#include "diagram/Layout.h"

#include <array>
#include <string>
#include <vector>

// The texts the route editor shows for a route: element list rows, trigger rows,
// questions and the lines of the printout.
namespace routeedit {

// A language text used as a template: every "@" becomes a line break, and the values
// go between its "#"-separated fields (field 1, value 1, field 2, value 2, field 3).
std::string fillTemplate(const std::string &text, const std::vector<std::string> &values);

// The icon of an element list row: by kind and, for the kinds with two or four looks,
// by state (0..3); none for a two-state element with an unknown state.
struct RowIcon {
    int kind = 0;
    int state = 0;
    bool shown = false;
};

struct ElementRow {
    std::array<std::string, 4> columns; // kind; number and name; state; route and position
    RowIcon icon;
};

// The name an element shows beside its number (short name, name, button text), or "".
std::string elementName(const diagram::Layout &layout, const diagram::RouteElement &e);

// Row p (1-based position in the run) of an element of `route`.
ElementRow elementRow(const diagram::Layout &layout, const RouteEditTexts &texts, const diagram::RouteElement &e,
                      int route, int position);

// The text a trigger row shows for a condition; empty when its state has no text.
std::string triggerRowText(const RouteEditTexts &texts, const diagram::RouteTrigger &c, int set);

// The row text of one condition of every kind whose text has a fixed length (all but the
// loco's, which holds its name), with their widest numbers: what a trigger row must show.
std::vector<std::string> fixedTriggerRowTexts(const RouteEditTexts &texts);

// The SX element's bit, bus and value as the row and the printout show them: the target
// the text names (a bus that is not a digit is line 1, as the desk carries it out); a text
// that names none shows its 1st, 3rd and 5th characters as they stand.
struct SxParts {
    std::string bit, bus, value;
};
SxParts sxParts(const std::string &state);

// Seconds with one decimal, as the file writes them ("2.5").
std::string secondsText(int64_t milliseconds);

// The removal and adding questions of a click (texts 332..344): the element number and
// the route number in three digits.
std::string clickQuestion(const RouteEditTexts &texts, int questionText, int element, int route);

// The question before deleting one element of a route's set.
std::string deleteElementQuestion(const RouteEditTexts &texts, const diagram::RouteElement &e, int set, int route);

} // namespace routeedit
