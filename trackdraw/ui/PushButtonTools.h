#pragma once

#include "trackdraw/CommandTable.h"
#include "trackdraw/PushButtonDialogApply.h"

#include <Qt>

class QPainter;

namespace trackdraw {

class EditorController;

// The push-button tool and commands: placing a button (dialog first, then its label), the
// dialog for a picked or clicked button, deleting a button or one box, moving a box, and
// placing, moving and deleting a box's label. A command given without a button picks one
// on the sheet first and repeats until a pick is cancelled; the sheet's mouse and keys go
// to the command that runs.
class PushButtonTools {
public:
    enum class Mode { Idle, PickButton, PickLabel, MoveBox, PlaceLabel };

    explicit PushButtonTools(EditorController &editor);

    // Runs the element command when it is a push-button one; false for others.
    bool command(const ElementCommand &command);
    // A click of the push-button tool at the snapped sheet point.
    void placeButton(int x, int y);
    // The dialog for button n (0: a new one) on its box at list position `part`; a barrier
    // button's bar records the box's place. The outcome of OK, result 0 when cancelled.
    PushButtonDialogOutcome openDialog(int opened, int part, int bar = -1);

    bool leftClick(int x, int y);
    bool rightClick();
    bool mouseMoved(int x, int y);
    bool key(int key);
    void paintPreview(QPainter &p) const;
    void reset();
    Mode mode() const { return m_mode; }

private:
    enum Action { Delete = 1, MoveBox = 2, PlaceLabel = 5, DeleteLabel = 6, MoveLabel = 7, Edit = 8 };
    void start(int action, int number, int part);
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

    EditorController &m_e;
    Mode m_mode = Mode::Idle;
    int m_action = 0;
    bool m_repeat = false;    // a picked command picks again after it ran
    int m_part = -1;          // the box being moved or labelled
    int m_pointerX = -1, m_pointerY = -1;
    bool m_vertical = false;  // the label preview's direction
    int m_rememberedLine = 0; // the bus line a new button starts with
};

} // namespace trackdraw
