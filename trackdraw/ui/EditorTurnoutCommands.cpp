// The editor's turnout commands.
#include "EditorController.h"

#include "TurnoutEditor.h"

namespace trackdraw {

bool EditorController::runTurnoutCommand(const ElementCommand &command)
{
    return m_turnouts->command(command);
}

} // namespace trackdraw
