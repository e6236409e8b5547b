/*
 * Adds, finds, resizes, copies and deletes the display boxes of a layout, and writes the values of
 * the text display dialog into a box and its display. A box names its display by number, and
 * several boxes may share one. The displays hold a count of their boxes and the place of the
 * first, which go stale when boxes are inserted, erased or renumbered, so those functions finish
 * with recountDisplays. Box indexes count from 0, with -1 for none.
 */
#include "trackdraw/TextDisplayEditing.h"
#include "common/Cp1252.h"
#include "common/TextLines.h"
#include "diagram/DiagramLimits.h"

#include <algorithm>
#include <cctype>

namespace trackdraw {

namespace {

using diagram::DisplayPart;
using diagram::Layout;
using diagram::TextDisplayEntries;

bool validBox(const Layout &layout, int i) { return i >= 0 && size_t(i) < layout.displayParts.size(); }

using common::trimSpaces;

// The digits at the start of the text (blanks skipped), kept in 16 bits: a stored timer
// of more digits than can be typed stays as it was.
int16_t leadingTimer(const std::string &text)
{
    const std::string t = trimSpaces(text);
    // The loop stops once the value reaches 100000, so it cannot grow past 999999 and overflow,
    // and the result is then capped at 32767. "12ab" gives 12, and a text without leading digits
    // gives 0.
    int value = 0;
    for (size_t k = 0; k < t.size() && value < 100000 && std::isdigit(static_cast<unsigned char>(t[k])); ++k)
        value = value * 10 + (t[k] - '0');
    return static_cast<int16_t>(std::min(value, 32767));
}

} // namespace

// Appends the box, so existing indexes stay valid, and returns its index. The counts are not
// touched here; they are brought up to date when applyTextDisplayDialog gives the box its number.
int addDisplayBox(Layout &layout, const DisplayColours &colours)
{
    DisplayPart box;
    box.x = kDisplayStartX;
    box.y = kDisplayStartY;
    box.width = kDisplayStartWidth;
    box.height = kDisplayStartHeight;
    box.boxColour = colours.background;
    box.labelColour = colours.label;
    box.textColour = colours.text;
    layout.displayParts.push_back(box);
    return int(layout.displayParts.size()) - 1;
}

int displayBoxAt(const Layout &layout, int x, int y)
{
    for (size_t i = 0; i < layout.displayParts.size(); ++i) {
        const DisplayPart &p = layout.displayParts[i];
        // The edges count as hits, and the area sits one lower than the stored box: y 100 with
        // height 20 is hit from 101 to 121. Where boxes overlap, the first in the list wins.
        if (x >= p.x && x <= p.x + p.width && y >= p.y + 1 && y <= p.y + p.height + 1)
            return int(i);
    }
    return -1;
}

std::string displayLabelText(const Layout &layout, int display)
{
    // Numbers outside 1 to TextDisplayEntries - 1 must not be used as an index, so they are shown
    // as plain numbers.
    if (display < 1 || display >= TextDisplayEntries)
        return std::to_string(display);
    const std::string &name = layout.displays[size_t(display)].text1;
    return name.empty() ? std::to_string(display) : name;
}

int displayLabelAt(const Layout &layout, int x, int y, const std::function<int(const std::string &)> &labelWidth)
{
    for (size_t i = 0; i < layout.displayParts.size(); ++i) {
        const DisplayPart &p = layout.displayParts[i];
        if (!displayHasLabel(p))
            continue;
        // The width depends on how the caller draws the text, so it is asked for. A label at textX
        // 50 that is 30 wide is hit from 49 to 80; the height of the hit area is fixed.
        const int w = labelWidth ? labelWidth(displayLabelText(layout, p.display)) : 0;
        if (x >= p.textX - 1 && x <= p.textX + w && y >= p.textY + 3 && y <= p.textY + 10)
            return int(i);
    }
    return -1;
}

bool displayHasLabel(const DisplayPart &box)
{
    // There is no separate flag: a label exists when both coordinates are above 0, so setting them
    // to 0 removes it.
    return box.textX > 0 && box.textY > 0;
}

void resizeDisplayBox(DisplayPart &box, int dw, int dh)
{
    // The sum is formed as an int and clamped before it is narrowed to 16 bits. At a limit, a
    // further step changes nothing.
    box.width = static_cast<int16_t>(std::clamp(box.width + dw, kDisplayMinWidth, kDisplayMaxWidth));
    box.height = static_cast<int16_t>(std::clamp(box.height + dh, kDisplayMinHeight, kDisplayMaxHeight));
}

// The copy goes directly behind its source and keeps the display number, so that display gains a
// box. Indexes above i move up by one.
int copyDisplayBox(Layout &layout, int i)
{
    if (!validBox(layout, i))
        return -1;
    const DisplayPart copy = layout.displayParts[size_t(i)];
    layout.displayParts.insert(layout.displayParts.begin() + i + 1, copy);
    recountDisplays(layout);
    return i + 1;
}

// An invalid index is ignored. Indexes above i move down by one, so a caller must not go on using
// the ones it held.
void deleteDisplayBox(Layout &layout, int i)
{
    if (!validBox(layout, i))
        return;
    layout.displayParts.erase(layout.displayParts.begin() + i);
    recountDisplays(layout);
}

void recountDisplays(Layout &layout)
{
    for (diagram::TextDisplay &d : layout.displays) {
        d.partCount = 0;
        d.firstPart = 0;
    }
    // firstPart counts from 1, so that 0 can mean no box: the box at index 0 is stored as 1. Boxes
    // whose number is 0 or beyond the table are left out.
    for (size_t i = 0; i < layout.displayParts.size(); ++i) {
        const int n = layout.displayParts[i].display;
        if (n < 1 || n >= TextDisplayEntries)
            continue;
        diagram::TextDisplay &d = layout.displays[size_t(n)];
        if (d.partCount == 0)
            d.firstPart = int32_t(i) + 1;
        ++d.partCount;
    }
}

// Relies on the counts being current. Returns 0 when each number from 1 up is in use.
int lowestFreeDisplay(const Layout &layout)
{
    for (int n = 1; n < TextDisplayEntries; ++n)
        if (layout.displays[size_t(n)].partCount <= 0)
            return n;
    return 0;
}

TextDisplayDialogOutcome applyTextDisplayDialog(Layout &layout, int i, const TextDisplayDialogValues &values,
                                                DisplayColours &defaults)
{
    if (!validBox(layout, i))
        return {};
    // The checks come before the first write, so a refused input leaves the layout and the default
    // colours untouched. The outcome then has number 0, the message to show and the field at
    // fault.
    const std::optional<int> number = fieldValue(values.number);
    if (!number || *number == 0)
        return {0, kTextDisplayNumberMissing, TextDisplayField::Number};
    if (*number >= TextDisplayEntries)
        return {0, kTextNumberTooHigh, TextDisplayField::Number};
    const std::string name = trimSpaces(values.name), text = trimSpaces(values.text);
    // A comma would end the field in the diagram file.
    if (name.find(',') != std::string::npos)
        return {0, 994, TextDisplayField::Name};
    if (text.find(',') != std::string::npos)
        return {0, 994, TextDisplayField::Text};

    DisplayPart &box = layout.displayParts[size_t(i)];
    box.labelColour = values.colours.label;
    box.textColour = values.colours.text;
    box.boxColour = values.colours.background;
    // The colours just accepted become the caller's defaults.
    defaults = values.colours;
    box.display = static_cast<uint8_t>(*number);
    diagram::TextDisplay &d = layout.displays[size_t(*number)];
    // Name, text and timer belong to the display, not to the box, so other boxes with the same
    // number change with it.
    d.text1 = name;
    d.text2 = text;
    d.timer = leadingTimer(values.timer);
    // The box may have had another number before, so the old display loses it and the new one
    // gains it.
    recountDisplays(layout);
    return {*number, 0, TextDisplayField::None};
}

} // namespace trackdraw
