#pragma once

#include "trackdraw/SheetCommandHost.h"
#include "trackdraw/SheetPointer.h"

#include "buslink/AddressIndex.h"
#include "diagram/Layout.h"

#include <string>
#include <vector>

// The LED commands that take the sheet's mouse and keys for a while: delete a circle or a
// whole LED, move a circle (its label follows), add, remove and move a label, open the
// dialog of a picked LED and walk through every circle. A state machine driven by the
// sheet's events; the highlight and the preview are read by the painter.
namespace trackdraw {

class LedCommandHost : public SheetCommandHost {
public:
    // The LED whose circle covers sheet pixel (x, y) and the circle's ordinal; 0 for none.
    virtual int ledAt(int x, int y, int &ordinal) = 0;
    // The width of a label text in the label font.
    virtual int labelWidth(const std::string &text) = 0;
    virtual bool askYesNo(int title, const std::string &text) = 0;
    virtual void information(int title, int text) = 0;
    // Centres the view on a sheet point.
    virtual void centreOn(int x, int y) = 0;
    // The property dialog of LED n opened on circle `circle`: true when OK stored it.
    virtual bool openDialog(int n, int circle) = 0;
};

class LedCommands {
public:
    enum class Key { Esc, Enter, A, Other };
    enum Command { Delete = 1, MoveCircle = 2, AddLabel = 5, RemoveLabel = 6 };

    LedCommands(diagram::Layout &layout, buslink::AddressIndex &index, LedCommandHost &host)
        : m_layout(layout), m_index(index), m_host(host)
    {
    }

    // A command on LED n and the circle the context menu named (an ordinal, for
    // RemoveLabel the label's list position); n = 0 picks LEDs one after another until a
    // pick is cancelled.
    void editOrDelete(int command, int n, int picked);
    // Moves the label of circle `circle` (a list position) of LED n; n = 0 picks labels.
    void moveLabel(int n, int circle);
    // The label of a circle just placed: Esc leaves it without a label.
    void placeNewLabel(int circle);
    // The properties of picked LEDs: a Cancel picks again, an OK ends.
    void pickForDialog();
    // Shows every circle of every LED, one after the other.
    void stepThrough();

    bool leftClick(int x, int y);
    bool rightClick();
    bool mouseMoved(int x, int y);
    bool key(Key key);
    void reset();
    bool active() const { return m_step != Step::Idle; }
    // Picks show the pick pointer, moving a circle or label hides it; the walk leaves it.
    SheetPointer pointer() const
    {
        switch (m_step) {
        case Step::Picking:
        case Step::PickingLabel: return SheetPointer::Pick;
        case Step::MovingCircle:
        case Step::MovingLabel: return SheetPointer::Hidden;
        case Step::Idle:
        case Step::Walking: break;
        }
        return SheetPointer::Normal;
    }

    // The highlight: circles (list positions) ringed in red, and whether they are drawn
    // again in their on colour under the rings.
    void highlight(int n, bool whole, bool drawCircle, int circle);
    void clearHighlight();
    const std::vector<int> &highlighted() const { return m_highlighted; }
    bool highlightDrawsCircle() const { return m_drawCircle; }
    // The LED last chosen in the list window (0 = none); a cleared highlight forgets it.
    int listSelected() const { return m_listSelected; }
    void setListSelected(int n) { m_listSelected = n; }

    // What is being moved: a circle at its new place, or a label text.
    enum class PreviewKind { None, Circle, Label };
    PreviewKind previewKind() const { return m_previewShown ? previewKindOfStep() : PreviewKind::None; }
    int previewX() const { return m_previewX; }
    int previewY() const { return m_previewY; }
    bool previewVertical() const { return m_vertical; }
    std::string previewText() const;

private:
    enum class Step { Idle, Picking, PickingLabel, MovingCircle, MovingLabel, Walking };

    PreviewKind previewKindOfStep() const;
    void startPick(bool label, int prompt);
    void picked(int n, int circle);
    void run(int n, int circle);
    void remove(int n, int circle);
    void startMoveLabel(int circle);
    void afterAction();
    void end();
    void showWalkStep();
    void nextWalkStep(bool endAfterLed);

    diagram::Layout &m_layout;
    buslink::AddressIndex &m_index;
    LedCommandHost &m_host;
    Step m_step = Step::Idle;
    int m_command = 0;           // 1, 2, 5, 6, or 0 for the label move and the dialog
    bool m_dialog = false;       // picks open the dialog
    bool m_repeat = false;       // picks follow each other
    int m_circle = -1;           // the current circle (list position)
    bool m_previewShown = false, m_vertical = false;
    int m_previewX = 0, m_previewY = 0;
    std::string m_previousStatus;
    std::vector<int> m_highlighted;
    bool m_drawCircle = false;
    int m_listSelected = 0;
    struct WalkStep {
        int led = 0, circle = 0, ordinal = 0, count = 0;
    };
    std::vector<WalkStep> m_walk;
    size_t m_walkAt = 0;
    int m_walkEndsAfter = 0;     // the LED after whose last circle the walk ends
};

} // namespace trackdraw
