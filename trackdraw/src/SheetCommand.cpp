/*
 * Shared steps of commands on the sheet: after one round a command either starts picking again or
 * ends, depending on its repeat flag, and prompts, preview position and the return to the select
 * tool go through the command host.
 */
#include "trackdraw/SheetCommand.h"

namespace trackdraw {

namespace {
constexpr int kTextSelectTool = 31;
constexpr int kTextEnds = 63;
} // namespace

void SheetCommand::next()
{
    if (m_repeat)
        pick();
    else
        end();
}

void SheetCommand::showPickPrompt(int prompt)
{
    m_commandHost.showStatus(m_commandHost.text(prompt) + ". " + m_commandHost.text(kTextEnds));
}

void SheetCommand::showPreviewAt(int x, int y)
{
    m_previewX = x;
    m_previewY = y;
    m_previewShown = true;
    m_commandHost.previewChanged();
}

void SheetCommand::endAtSelectTool()
{
    m_commandHost.backToSelectTool();
    m_commandHost.showStatus(m_commandHost.text(kTextSelectTool));
}

} // namespace trackdraw
