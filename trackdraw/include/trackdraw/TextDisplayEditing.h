#pragma once

#include "trackdraw/ElementBinding.h"
#include "diagram/DiagramLimits.h"

#include "diagram/Layout.h"

#include <cstdint>
#include <functional>
#include <string>

// Text displays in the editor: the boxes in creation order, what a click hits, copying,
// deleting, sizing, the box count of every display, and what OK of the dialog stores.
namespace trackdraw {

inline constexpr int kDisplayStartX = 500;
inline constexpr int kDisplayStartY = 60;
inline constexpr int kDisplayStartWidth = 66;
inline constexpr int kDisplayStartHeight = 12;
inline constexpr int kDisplayMinWidth = 40;
inline constexpr int kDisplayMaxWidth = 200;
inline constexpr int kDisplayMinHeight = 10;
inline constexpr int kDisplayMaxHeight = 40;
inline constexpr int kDisplayNameChars = diagram::maxCharacters(diagram::TextField::DisplayName);
inline constexpr int kDisplayTextChars = diagram::maxCharacters(diagram::TextField::DisplayText);
inline constexpr int kDisplayTimerDigits = 3;

// The colours a new box starts with.
struct DisplayColours {
    int32_t background = 0;
    int32_t label = 0;
    int32_t text = 0;
};

// Appends a new box (number 0, no label) at the start place; its list index.
int addDisplayBox(diagram::Layout &layout, const DisplayColours &colours);
// The first box in list order that a click at (x, y) hits, -1 for none.
int displayBoxAt(const diagram::Layout &layout, int x, int y);
// What a display's label shows: its name, or its number without one.
std::string displayLabelText(const diagram::Layout &layout, int display);
// The first box whose label a click hits, -1 for none; labelWidth measures a label.
int displayLabelAt(const diagram::Layout &layout, int x, int y, const std::function<int(const std::string &)> &labelWidth);
bool displayHasLabel(const diagram::DisplayPart &box);
// Changes the size by (dw, dh) within the limits.
void resizeDisplayBox(diagram::DisplayPart &box, int dw, int dh);
// Copies box i right behind it with every field; the copy's index.
int copyDisplayBox(diagram::Layout &layout, int i);
void deleteDisplayBox(diagram::Layout &layout, int i);
// Every display's box count and first box follow the box list: a display without boxes
// is free and is not written.
void recountDisplays(diagram::Layout &layout);
// The lowest display number without boxes, 0 when all are used.
int lowestFreeDisplay(const diagram::Layout &layout);

// The dialog's fields as typed, and the box colours it shows.
struct TextDisplayDialogValues {
    std::string number;
    std::string name;
    std::string text;
    std::string timer;
    DisplayColours colours;
};

enum class TextDisplayField { None, Number, Name, Text };

struct TextDisplayDialogOutcome {
    int number = 0;              // the display number stored, 0 when refused
    int message = 0;             // language line of the refusal
    TextDisplayField focus = TextDisplayField::None;
};

inline constexpr int kTextDisplayNumberMissing = 678;

// OK of the dialog for box i: the box joins display n with the dialog's colours, the
// display takes the texts and timer, the defaults take the box's colours.
TextDisplayDialogOutcome applyTextDisplayDialog(diagram::Layout &layout, int i, const TextDisplayDialogValues &values,
                                                DisplayColours &defaults);

} // namespace trackdraw
