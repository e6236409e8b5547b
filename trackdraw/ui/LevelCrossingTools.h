#pragma once

#include "SheetTool.h"
#include "trackdraw/CommandTable.h"
#include "trackdraw/LevelCrossings.h"

#include <Qt>

class QPainter;

namespace trackdraw {

class EditorToolHost;
class PushButtonTools;

// The level-crossing tool and commands: a new crossing with its first bar (placed and
// shaped with the keys, then the dialog, then its barrier button), moving a bar (with Ctrl
// its barrier button goes along), editing and deleting a crossing or one bar, and placing,
// editing, moving and deleting a crossing's barrier button. A command given without a
// crossing picks one on the sheet first.
class LevelCrossingTools : public SheetTool {
public:
    enum class Mode { Idle, PickCrossing, PlaceBar, PlaceButton, MoveButton };

    LevelCrossingTools(EditorToolHost &editor, PushButtonTools &buttons);

    // Runs the element command when it is a level-crossing one; false for others.
    bool command(const ElementCommand &command);
    // Tool 26: a new crossing, its bar following the pointer from (580, 50).
    void newLevelCrossing();

    bool click(int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) override;
    bool mouseMoved(int x, int y) override;
    bool key(int key) override;
    bool active() const override { return m_mode != Mode::Idle; }
    void paintPreview(QPainter &p) const override;
    void reset() override;
    Mode mode() const { return m_mode; }
    // The pointer the running command wants over the sheet.
    SheetPointer pointer() const override;

private:
    bool leftClick(int x, int y, Qt::KeyboardModifiers modifiers);
    bool rightClick();
    void run(ElementOperation operation, int n, int bar);
    void deleteCrossing(int n, int bar);
    void crossingDialog(int n);
    // The pointer and the preview go to this sheet point.
    void pointTo(int x, int y);
    void leaveTool();
    void finish();
    void changed();

    EditorToolHost &m_e;
    PushButtonTools &m_buttons;
    Mode m_mode = Mode::Idle;
    ElementOperation m_operation{};
    int m_crossing = 0;
    int m_bar = -1;            // the bar being placed or moved
    bool m_newBar = false;     // it was appended for a new crossing
    diagram::CrossingPart m_working;
    int m_pointerX = -1, m_pointerY = -1;
};

} // namespace trackdraw
