// The editor's commands on track sections that take the sheet for a while.
#include "EditorController.h"

#include "SectionTools.h"

namespace trackdraw {

bool EditorController::runSectionCommand(const ElementCommand &command)
{
    return m_sectionTools && m_sectionTools->command(command);
}

} // namespace trackdraw
