// The editor's push-button and level-crossing commands.
#include "EditorController.h"

#include "LevelCrossingTools.h"
#include "PushButtonTools.h"

namespace trackdraw {

bool EditorController::runPushButtonCommand(const ElementCommand &command)
{
    return m_buttonTools->command(command) || m_crossingTools->command(command);
}

} // namespace trackdraw
