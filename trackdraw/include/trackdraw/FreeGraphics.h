#pragma once

#include "trackdraw/SheetCommand.h"

#include "diagram/Layout.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Free graphics on the diagram: the figures' geometry in the editor, and the graphic tool
// with its pick, move, copy, delete and colour commands as a state machine that the
// sheet's mouse and keys drive.
namespace trackdraw {

// What the editor draws for one figure: lines and outlines with the pen width, filled
// shapes, and the red anchor pixels of a bracket figure.
struct FigureGeometry {
    struct Line { int x1, y1, x2, y2; };
    struct Box { int x, y, width, height; };
    struct Circle { int x, y, radius; };
    int penWidth = 1;
    std::vector<Line> lines;
    std::vector<Box> boxes;
    std::vector<Circle> circles;
    std::optional<Box> filledBox;
    std::optional<Circle> filledCircle;
    std::vector<std::pair<int, int>> marks;
};
FigureGeometry freeGraphicGeometry(const diagram::FreeGraphic &g);

// The add modes (the hit kinds of the figures they add: 24 line, 25 box, 26 filled box,
// 27 circle, 28 filled circle; 30 bracket with legs, 36 without).
constexpr int kAddModes[] = {24, 25, 26, 27, 28, 30, 36};
// A new figure of the mode at the start place in the colour; nothing for other modes.
std::optional<diagram::FreeGraphic> newFreeGraphic(int mode, int32_t colour);

// What the graphic commands ask of the editor.
class FreeGraphicHost : public SheetCommandHost {
public:
    // The sheet's hit test without a menu: the selection kind (24..28 for a figure, else
    // something else) and the list index of the figure hit.
    struct Hit {
        int kind = 0;
        int index = -1;
    };
    virtual Hit hitAt(int x, int y) = 0;
    virtual bool askYesNo(int title, int text) = 0;
    // The colour requester; nothing when cancelled.
    virtual std::optional<int32_t> chooseColour(int32_t preset) = 0;
    // Puts the pointer on a sheet point.
    virtual void movePointerTo(int x, int y) = 0;
    // The graphic tool button is pressed while figures are added.
    virtual void pressGraphicTool() = 0;
};

class FreeGraphicTool : public SheetCommand {
public:
    enum Key { KeyEsc, KeyLeft, KeyRight, KeyUp, KeyDown, KeyD, KeyPlus, KeyMinus, KeyF, KeyOther };

    FreeGraphicTool(diagram::Layout &layout, FreeGraphicHost &host) : SheetCommand(host), m_layout(layout), m_host(host) {}

    // The commands. selected: the current figure (the one the context menu was opened
    // on) instead of a pick.
    void add(int mode);
    void move(bool selected);
    void copy(bool selected);
    void remove(bool selected);
    void changeColour(bool selected, bool redraw);
    void takeColour();

    // The sheet's hit test found figure index (of hit kind 24..28): it becomes current and
    // gives the tool its colour.
    void figureHit(int index, int kind = 0);
    // The document was replaced: nothing is current, nothing runs.
    void reset();

    // The sheet's events; each returns true when a command took it.
    bool leftClick(int x, int y);
    bool rightClick();
    bool mouseMoved(int x, int y);
    bool key(Key key);

    bool moving() const { return m_step == Step::Moving; }
    // While moving: the figure follows the pointer once it moved.
    bool previewShown() const { return m_step == Step::Moving && m_previewShown; }
    int current() const { return m_current; }
    int32_t toolColour() const { return m_toolColour; }
    // The figure being moved, when one is.
    const diagram::FreeGraphic *movingFigure() const;

private:
    enum class Purpose { Move, Copy, Remove, Colour, TakeColour };

    bool hasCurrent() const { return m_current >= 0 && m_current < int(m_layout.graphics.size()); }
    void insertAfterCurrent(const diagram::FreeGraphic &g);
    void startPick(Purpose purpose, int prompt);
    void picked();
    void startMove();
    void endMove(bool cancelled);
    void askToRemove();
    void chooseColourOfCurrent(bool redraw);
    void pick() override;
    void end() override;

    diagram::Layout &m_layout;
    FreeGraphicHost &m_host;
    Purpose m_purpose = Purpose::Move;
    int m_addMode = 0;       // figures of this mode are added one after another
    bool m_colourRedraw = true;
    int m_current = -1;
    int m_hitKind = 0;
    int32_t m_toolColour = 0;
};

} // namespace trackdraw
