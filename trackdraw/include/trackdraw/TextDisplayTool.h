#pragma once

#include "trackdraw/SheetCommandHost.h"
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

class TextDisplayTool {
public:
    enum Key { KeyEsc, KeyLeft, KeyRight, KeyUp, KeyDown, KeyOther };

    TextDisplayTool(diagram::Layout &layout, TextDisplayHost &host) : m_layout(layout), m_host(host) {}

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

    bool active() const { return m_step != Step::Idle; }
    // The box being moved or sized (drawn over the sheet at its current place).
    bool boxPreviewShown() const { return m_step == Step::Moving; }
    // The label being moved, drawn at (labelX, labelY).
    bool labelPreviewShown() const { return m_step == Step::MovingLabel && m_labelShown; }
    int labelX() const { return m_labelX; }
    int labelY() const { return m_labelY; }
    int current() const { return m_current; }

private:
    enum class Step { Idle, Picking, PickingLabel, Moving, MovingLabel };
    enum class Purpose { New, Move, Remove, Dialog, Copy, MoveLabel, RemoveLabel, PlaceLabel };

    void begin(Purpose purpose, int box, const std::string &status);
    void pick();
    void picked(int box);
    void startMove();
    void endMove(bool cancelled);
    void startLabelMove();
    void endLabelMove(bool placed);
    void next();
    void end();
    diagram::DisplayPart &box() { return m_layout.displayParts[size_t(m_current)]; }
    std::string numberOf() const;

    diagram::Layout &m_layout;
    TextDisplayHost &m_host;
    Step m_step = Step::Idle;
    Purpose m_purpose = Purpose::Move;
    bool m_repeat = false;
    int m_current = -1;
    int m_oldX = 0, m_oldY = 0, m_oldWidth = 0, m_oldHeight = 0;
    bool m_labelShown = false;
    int m_labelX = 0, m_labelY = 0;
    std::string m_previousStatus;
};

} // namespace trackdraw
