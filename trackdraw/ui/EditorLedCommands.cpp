// The editor's LED commands.
#include "EditorController.h"

#include "LedEditor.h"

namespace trackdraw {

bool EditorController::runLedCommand(const ElementCommand &command)
{
    return m_leds && m_leds->run(command);
}

} // namespace trackdraw
