#pragma once

#include "SheetTool.h"
#include "trackdraw/CommandTable.h"
#include "trackdraw/PushButtonDialogApply.h"

#include <Qt>

#include <utility>
#include <vector>

class QPainter;

namespace trackdraw {

class EditorToolHost;
class PushButtonListWindow;

// The push-button tool and commands: placing a button (dialog first, then its label), the
// dialog for a picked or clicked button, deleting a button or one box, moving a box, and
// placing, moving and deleting a box's label. A command given without a button picks one
// on the sheet first and repeats until a pick is cancelled; the sheet's mouse and keys go
// to the command that runs.
class PushButtonTools : public SheetTool {
public:
    enum class Mode { Idle, PickButton, PickLabel, MoveBox, PlaceLabel, Walk };

    explicit PushButtonTools(EditorToolHost &editor);

    // Runs the element command when it is a push-button one; false for others.
    bool command(const ElementCommand &command);
    // A click of the push-button tool at the snapped sheet point.
    void placeButton(int x, int y);
    // The dialog for button n (0: a new one) on its box at list position `part`; a barrier
    // button's bar records the box's place. The outcome of OK, result 0 when cancelled.
    PushButtonDialogOutcome openDialog(int opened, int part, int bar = -1);

    bool click(int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) override;
    bool mouseMoved(int x, int y) override;
    bool key(int key) override;
    void paintPreview(QPainter &p) const override;
    void reset() override;
    Mode mode() const { return m_mode; }
    bool active() const override { return m_mode != Mode::Idle; }
    // The pointer the running command wants over the sheet.
    SheetPointer pointer() const override;

    // Marks button n's box at list position `part`, or every box (part -1), with red rings;
    // drawOn shows the boxes switched on under them. One button is marked at a time.
    void highlight(int n, int part, bool drawOn);
    void clearHighlight();
    // A pick on the sheet: the picked element's row is selected in the open list.
    void sheetPicked() override;
    int highlighted() const { return m_highlight; }
    // The list window (opened on first use) and the walk over every box of buttons 1..511.
    void openList();
    PushButtonListWindow *listWindow() const { return m_list; }
    void walk();
    // The walk's box now: its button and list position; 0 when no walk runs.
    std::pair<int, int> walkPosition() const;

private:
    bool leftClick(int x, int y);
    bool rightClick();
    enum Action { Delete = 1, MoveBox = 2, PlaceLabel = 5, DeleteLabel = 6, MoveLabel = 7, Edit = 8 };
    // A command without a button: the user picks one (a label for the label commands).
    void start(int action);
    void run(int action, int number, int part);
    void deleteButton(int number, int part);
    void placeLabel(int part);
    void deleteLabel(int part);
    void finish();
    void changed();
    // The button under a sheet point, with the box's list position; 0 when none.
    int buttonAt(int x, int y, int &part) const;
    int labelAt(int x, int y, int &part) const;
    QString labelText(int n) const;
    void showWalkStep();
    void walkOn(bool endAfterThisButton);
    void centreOn(int x, int y);

    EditorToolHost &m_e;
    Mode m_mode = Mode::Idle;
    int m_action = 0;
    bool m_repeat = false;    // a picked command picks again after it ran
    int m_part = -1;          // the box being moved or labelled
    int m_pointerX = -1, m_pointerY = -1;
    bool m_vertical = false;  // the label preview's direction
    int m_rememberedLine = 0; // the bus line a new button starts with
    int m_highlight = 0;      // the button marked, 0 = none
    int m_highlightPart = -1;
    bool m_highlightOn = false;
    PushButtonListWindow *m_list = nullptr;
    std::vector<std::pair<int, int>> m_walk;   // button and box list position
    size_t m_walkAt = 0;
    int m_walkEndsAfter = 0;   // a right click: the walk ends after this button's boxes
};

} // namespace trackdraw
