#pragma once

#include "trackdraw/SheetCommand.h"

#include "diagram/Layout.h"

#include <string>

// The turntable commands that take the sheet's mouse and keys for a while: placing a new
// turntable, picking one, moving and sizing its deck, deleting it, and placing, moving and
// deleting its name label. A state machine that the sheet's events drive.
namespace trackdraw {

class TurntableHost : public SheetCommandHost {
public:
    virtual bool askYesNo(const std::string &title, const std::string &text) = 0;
    virtual void information(const std::string &title, const std::string &text) = 0;
    // The property dialog of turntable t (isNew: the one being placed); true after OK.
    virtual bool openDialog(int t, bool isNew) = 0;
    // Deletes turntable t with its address binding.
    virtual void deleteTurntable(int t) = 0;
    virtual void movePointerTo(int x, int y) = 0;
};

class TurntableTool : public SheetCommand {
public:
    enum Key { KeyEsc, KeyUp, KeyDown, KeyOther };

    TurntableTool(diagram::Layout &layout, TurntableHost &host) : SheetCommand(host), m_layout(layout), m_host(host) {}

    // The commands; t 0 picks the turntable first (and repeats where the command does).
    void newTurntable();
    void move(int t);
    void remove(int t);
    void openDialog(int t);
    void moveLabel(int t);
    void removeLabel(int t);
    void placeLabel(int t);
    void reset();

    // The sheet's events; each returns true when a command took it.
    bool leftClick(int x, int y);
    bool rightClick();
    bool mouseMoved(int x, int y);
    bool key(Key key);

    // The deck being moved, drawn at (previewX, previewY) with the turntable's radius.
    bool deckPreviewShown() const { return m_step == Step::Moving && m_previewShown; }
    // The name label being moved, drawn at (previewX, previewY).
    bool labelPreviewShown() const { return m_step == Step::MovingLabel && m_previewShown; }
    int current() const { return m_current; }
    // The text of the name label being moved.
    std::string labelPreviewText() const;

private:
    enum class Purpose { Move, Remove, Dialog, MoveLabel, RemoveLabel, PlaceLabel };

    void begin(Purpose purpose, int t, int status);
    void pick() override;
    void picked(int t);
    void startMove(bool isNew);
    void endMove(bool cancelled);
    void startLabelMove();
    void endLabelMove(bool placed);
    void askToRemove();
    void askToRemoveLabel();
    void placeLabelOf();
    void end() override;

    diagram::Layout &m_layout;
    TurntableHost &m_host;
    Purpose m_purpose = Purpose::Move;
    bool m_isNew = false;
    int m_current = 0;
    int m_oldX = 0, m_oldY = 0, m_oldRadius = 0;
};

} // namespace trackdraw
