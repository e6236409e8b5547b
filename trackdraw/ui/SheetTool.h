#pragma once

#include "trackdraw/SheetPointer.h"

#include <Qt>

#include <vector>

class QPainter;

namespace trackdraw {

// The one way in from the editor to a tool whose commands take the sheet's mouse and keys
// while they run. The editor offers each event of the sheet to its tools in turn, each tool
// once, until one takes it.
class SheetTool {
public:
    virtual ~SheetTool() = default;

    // Each returns true when the tool took the event (sheet pixels; key codes of Qt).
    virtual bool click(int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) = 0;
    virtual bool mouseMoved(int /*x*/, int /*y*/) { return false; }
    virtual bool key(int key) = 0;
    // A command of the tool runs.
    virtual bool active() const = 0;
    // The pointer the running command wants over the sheet.
    virtual SheetPointer pointer() const { return SheetPointer::Normal; }
    // A new or opened document: nothing runs.
    virtual void reset() {}
    // What follows the pointer or marks elements, over the sheet.
    virtual void paintPreview(QPainter & /*p*/) const {}
    // The select tool hit something on the sheet.
    virtual void sheetPicked() {}
};

// The kinds of sheet event, each offered to the tools in an order of its own: clicks with
// the left button, clicks with any other, pointer moves and keys.
enum class SheetEvent { LeftClick, OtherClick, MouseMove, Key };

using SheetToolRoute = std::vector<SheetTool *>;

// Offers an event to the tools of a route in turn until one takes it; true when one did.
template <typename Offer>
bool offerInTurn(const SheetToolRoute &route, Offer offer)
{
    for (SheetTool *tool : route)
        if (offer(*tool))
            return true;
    return false;
}

} // namespace trackdraw
