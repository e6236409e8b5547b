#pragma once

#include "trackdraw/SheetCommand.h"

#include "diagram/Layout.h"

#include <string>

// The diagram-text commands that pick a text with the mouse (move, copy, delete, font or
// colour of a text, the text tool started from a text), as a state machine that the
// sheet's mouse and keys drive.
namespace trackdraw {

class DiagramTextHost : public SheetCommandHost {
public:
    // The first text whose box holds the sheet point, -1 when none does.
    virtual int textAt(int x, int y) = 0;
    // Asks whether text index goes.
    virtual bool askToDelete(int index) = 0;
    // The font (mode 1) or colour (mode 2) requester for the tool, and for text index
    // when it is not -1.
    virtual void chooseFontOrColour(int mode, int index) = 0;
    // Text index gives the text tool its text, font, size, colour and style.
    virtual void takeToolSettings(int index) = 0;
    // Starts the text tool as its tool button does.
    virtual void startTextTool() = 0;
};

class DiagramTextCommands : public SheetCommand {
public:
    // current: the editor's current text (list position, -1 for none).
    DiagramTextCommands(diagram::Layout &layout, int &current, DiagramTextHost &host)
        : SheetCommand(host), m_layout(layout), m_current(current), m_host(host)
    {
    }

    // selected: a text position (the one under the context menu), or -1 to pick texts
    // one after another until a pick is cancelled.
    void move(int selected);
    void copy(int selected);
    void remove(int selected);
    // Font (mode 1) or colour (mode 2) for picked texts or the selected one.
    void fontOrColour(int mode, int selected);
    // The text tool with the settings of a picked text.
    void startFromText();

    bool leftClick(int x, int y);
    bool rightClick();
    bool mouseMoved(int x, int y);
    // Esc: true when a command took it.
    bool escape();
    void reset();

    bool moving() const { return m_step == Step::Moving; }
    bool previewShown() const { return m_step == Step::Moving && m_previewShown; }
    // The preview shows one character a line.
    bool previewVertical() const { return m_vertical; }
    const diagram::DiagramText *movingText() const;

private:
    enum class Purpose { Move, Copy, Delete, Font, Colour, StartTool };

    bool valid(int index) const { return index >= 0 && index < int(m_layout.texts.size()); }
    void begin(Purpose purpose, int selected);
    void startPick(Purpose purpose, int prompt);
    void picked(int index);
    void startMove();
    void endMove();
    void pick() override;
    void end() override;

    diagram::Layout &m_layout;
    int &m_current;
    DiagramTextHost &m_host;
    Purpose m_purpose = Purpose::Move;
    int m_prompt = 0;
    bool m_vertical = false;
};

} // namespace trackdraw
