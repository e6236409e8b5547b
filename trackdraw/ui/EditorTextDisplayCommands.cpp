// The editor's text-display commands.
#include "EditorController.h"

#include "TurntableDisplayTools.h"

namespace trackdraw {

bool EditorController::runTextDisplayCommand(const ElementCommand &command)
{
    // The command table's names for these ids are older than the commands: 585/586 delete
    // a box, 593/594 remove a label, 595/596 place one.
    using Op = ElementOperation;
    const Op op = command.operation;
    if (op != Op::MoveTextDisplay && op != Op::RenumberTextDisplay && op != Op::OpenTextDisplayDialog &&
        op != Op::CopyTextDisplay && op != Op::MoveTextDisplayLabel && op != Op::DeleteTextDisplayPart &&
        op != Op::DeleteTextDisplay)
        return false;
    const bool selected = command.args[0] == kSelected;
    const int box = selected ? sheetSelection().textDisplayPart : -1;
    // The context form runs on the box it was opened on, and only on one.
    if (selected && (box < 0 || size_t(box) >= m_document.layout().displayParts.size()))
        return true;
    TextDisplayTool &tool = m_turntableDisplayTools->displays();
    switch (op) {
    case Op::MoveTextDisplay: tool.move(box); break;
    case Op::RenumberTextDisplay: tool.remove(box); break;
    case Op::OpenTextDisplayDialog: tool.openDialog(box); break;
    case Op::CopyTextDisplay: tool.copy(box); break;
    case Op::MoveTextDisplayLabel: tool.moveLabel(box); break;
    case Op::DeleteTextDisplayPart: tool.removeLabel(box); break;
    case Op::DeleteTextDisplay: tool.placeLabel(box); break;
    default: break;
    }
    m_turntableDisplayTools->updateMode();
    return true;
}

} // namespace trackdraw
