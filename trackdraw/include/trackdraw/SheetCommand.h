#pragma once

#include "trackdraw/SheetCommandHost.h"
#include "trackdraw/SheetPointer.h"

#include <string>

namespace trackdraw {

// What every command that takes the sheet's mouse and keys for a while keeps: its step, whether
// it picks again after each element, the preview that follows the pointer and the status line
// it gives back when it ends.
class SheetCommand {
public:
    bool active() const { return m_step != Step::Idle; }
    // Picks show the pick pointer, moves hide it.
    SheetPointer pointer() const
    {
        switch (m_step) {
        case Step::Picking:
        case Step::PickingLabel: return SheetPointer::Pick;
        case Step::Moving:
        case Step::MovingLabel: return SheetPointer::Hidden;
        case Step::Idle: break;
        }
        return SheetPointer::Normal;
    }
    int previewX() const { return m_previewX; }
    int previewY() const { return m_previewY; }

protected:
    enum class Step { Idle, Picking, PickingLabel, Moving, MovingLabel };

    explicit SheetCommand(SheetCommandHost &host) : m_commandHost(host) {}
    virtual ~SheetCommand() = default;

    // Waits for the next element to pick.
    virtual void pick() = 0;
    // Ends the command.
    virtual void end() = 0;
    // After an element: the next pick where the command repeats, else the end.
    void next();

    // Remembers the status line that the command gives back when it ends.
    void keepStatus() { m_previousStatus = m_commandHost.statusText(); }
    // The pick prompt with the hint that a right click or Esc ends the command.
    void showPickPrompt(int prompt);
    // The preview goes to the pointer.
    void showPreviewAt(int x, int y);
    // Ends where a move ends: the select tool pressed again and named in the status line.
    void endAtSelectTool();

    Step m_step = Step::Idle;
    bool m_repeat = false;   // pick the next element after each one
    bool m_previewShown = false;
    int m_previewX = 0, m_previewY = 0;
    std::string m_previousStatus;

private:
    SheetCommandHost &m_commandHost;
};

} // namespace trackdraw
