// The editor's signal commands.
#include "EditorController.h"

#include "SignalTools.h"

namespace trackdraw {

bool EditorController::runSignalCommand(const ElementCommand &command)
{
    return m_signalTools->command(command);
}

} // namespace trackdraw
