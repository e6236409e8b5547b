#pragma once

#include "trackdraw/SheetCommand.h"
#include "trackdraw/TextDisplayEditing.h"

#include "diagram/Layout.h"

#include <string>

// The text-display commands that take the sheet's mouse and keys for a while: placing a
// new box, moving and sizing a box, copying and deleting it, and placing, moving and
// removing its label. A state machine that the sheet's events drive.
namespace trackdraw {

class TextDisplayHost : public SheetCommandHost {
public:
    virtual bool askYesNo(const std::string &title, const std::string &text) = 0;
    virtual void information(const std::string &title, const std::string &text) = 0;
    // The property dialog of box i (isNew: the box being placed): the display number
    // stored, 0 when cancelled.
    virtual int openDialog(int i, bool isNew) = 0;
    virtual void movePointerTo(int x, int y) = 0;
    // The pixel width of a label in the display label font.
    virtual int labelWidth(const std::string &label) = 0;
    // The colours a new box starts with.
    virtual DisplayColours newBoxColours() = 0;
};

class TextDisplayTool : public SheetCommand {
public:
    enum Key { KeyEsc, KeyLeft, KeyRight, KeyUp, KeyDown, KeyOther };

    TextDisplayTool(diagram::Layout &layout, TextDisplayHost &host) : SheetCommand(host), m_layout(layout), m_host(host) {}

    // The commands; box -1 picks a box first and repeats until a pick is cancelled.
    void newBox();
    void move(int box);
    void remove(int box);
    void openDialog(int box);
    void copy(int box);
    void moveLabel(int box);
    void removeLabel(int box);
    void placeLabel(int box);
    void reset();

    // The sheet's events; each returns true when a command took it.
    bool leftClick(int x, int y);
    bool rightClick();
    bool mouseMoved(int x, int y);
    bool key(Key key);

    // The box being moved or sized (drawn over the sheet at its current place).
    bool boxPreviewShown() const { return m_step == Step::Moving; }
    // The label being moved, drawn at (previewX, previewY).
    bool labelPreviewShown() const { return m_step == Step::MovingLabel && m_previewShown; }
    int current() const { return m_current; }

private:
    enum class Purpose { New, Move, Remove, Dialog, Copy, MoveLabel, RemoveLabel, PlaceLabel };

    void begin(Purpose purpose, int box, const std::string &status);
    void pick() override;
    void picked(int box);
    void startMove();
    void endMove(bool cancelled);
    void startLabelMove();
    void endLabelMove(bool placed);
    void end() override;
    diagram::DisplayPart &box() { return m_layout.displayParts[size_t(m_current)]; }
    std::string numberOf() const;

    diagram::Layout &m_layout;
    TextDisplayHost &m_host;
    Purpose m_purpose = Purpose::Move;
    int m_current = -1;
    int m_oldX = 0, m_oldY = 0, m_oldWidth = 0, m_oldHeight = 0;
};

} // namespace trackdraw
