// The editor's turntable commands.
#include "EditorController.h"

#include "TurntableDisplayTools.h"

namespace trackdraw {

bool EditorController::runTurntableCommand(const ElementCommand &command)
{
    // The command table's names for these ids are older than the commands: 607/608 delete
    // the name label, 609/610 place a missing one.
    using Op = ElementOperation;
    const Op op = command.operation;
    if (op != Op::MoveTurntable && op != Op::DeleteTurntable && op != Op::OpenTurntableDialog &&
        op != Op::MoveTurntableLabel && op != Op::PickTurntableToEdit && op != Op::PickTurntableToMove)
        return false;
    const int arg = command.args[0];
    const int t = arg == kSelected ? sheetSelection().turntable : arg == kSelectedLabel ? sheetSelection().turntableLabel : arg;
    // The context form runs on the turntable it was opened on, and only on one.
    if ((arg == kSelected || arg == kSelectedLabel) && t <= 0)
        return true;
    TurntableTool &tool = m_turntableDisplayTools->turntables();
    switch (op) {
    case Op::MoveTurntable: tool.move(t); break;
    case Op::DeleteTurntable: tool.remove(t); break;
    case Op::OpenTurntableDialog: tool.openDialog(t); break;
    case Op::MoveTurntableLabel: tool.moveLabel(t); break;
    case Op::PickTurntableToEdit: tool.removeLabel(t); break;
    case Op::PickTurntableToMove: tool.placeLabel(t); break;
    default: break;
    }
    m_turntableDisplayTools->updateMode();
    return true;
}

} // namespace trackdraw
