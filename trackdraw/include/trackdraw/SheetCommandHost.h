#pragma once

#include <string>

namespace trackdraw {

// What every command that picks and moves elements on the sheet asks of the editor.
class SheetCommandHost {
public:
    virtual ~SheetCommandHost() = default;
    virtual std::string text(int number) = 0;
    virtual std::string statusText() = 0;
    virtual void showStatus(const std::string &message) = 0;
    virtual void redraw() = 0;
    // An element was added, changed or deleted.
    virtual void changed() = 0;
    // The preview changed (shown, moved or hidden).
    virtual void previewChanged() = 0;
    // A move ended: the select tool is pressed again.
    virtual void backToSelectTool() = 0;
};

} // namespace trackdraw
