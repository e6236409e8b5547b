#pragma once

#include "EditorController.h"

#include <QString>

namespace trackdraw {

class EditorWindow;
class PaletteWindows;
class SheetPicker;

// What the element tools may use of the editor: the document, the main window with the
// sheet and its status line, the user's prompts and preferences, and the few shared things
// of the sheet (the select tool's pick, the track being drawn, the symbol palettes, the
// text tool). The editor gives each tool this and nothing more.
class EditorToolHost {
public:
    virtual ~EditorToolHost() = default;

    virtual EditorDocument &document() = 0;
    // The main window; null before the sheet is made.
    virtual EditorWindow *window() = 0;
    virtual const EditorController::Prompts &prompts() = 0;
    virtual common::GeneralPreferences &general() = 0;
    virtual EditorBusLink &busLink() = 0;
    virtual const EditorTexts &texts() = 0;
    virtual QString text(int n) = 0;

    // The message field of the status bar.
    virtual QString statusText() = 0;
    virtual void showStatusMessage(const QString &message) = 0;
    virtual void redrawSheet() = 0;
    // The previews over the sheet are painted anew.
    virtual void updateOverlay() = 0;
    // While a command has the sheet only the sheet's mouse and keys act.
    virtual void takeSheet(bool taken) = 0;
    // Scrolls the sheet so that the point lies in the middle of the view.
    virtual void centreSheetOn(int x, int y) = 0;
    // Puts the mouse pointer on a sheet point (a tool that places there starts under it).
    virtual void putPointerOn(int x, int y) = 0;
    // Shows tool button `tool` pressed.
    virtual void checkTool(int tool) = 0;
    // The select tool is the current tool again and shown pressed.
    virtual void backToSelectTool() = 0;

    // What the select tool hit last, and how the sheet measures labels and texts.
    virtual SheetPicker &picker() = 0;
    virtual const SheetSelection &sheetSelection() = 0;
    virtual PaletteWindows &palettes() = 0;
    // The track being drawn and its pending segments.
    virtual TrackDrawing &track() = 0;
    // The track-section dialog (see EditorController::openBlockDialog).
    virtual int openBlockDialog(int number) = 0;

    // The text tool: its settings, the current text (list position, -1 for none), its font
    // and colour requesters (true when one was chosen), the settings taken from the current
    // text, and the tool started as its button starts it.
    virtual TextToolSettings &textTool() = 0;
    virtual int &currentText() = 0;
    virtual bool chooseTextFont() = 0;
    virtual bool chooseTextColour() = 0;
    virtual void takeCurrentTextSettings() = 0;
    virtual void startTextTool() = 0;
};

} // namespace trackdraw
