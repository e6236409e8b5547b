// The editor's track-section commands.
#include "EditorController.h"

#include "BlockDialog.h"
#include "EditorActions.h"
#include "EditorWindow.h"
#include "SectionTools.h"

namespace trackdraw {

namespace {
constexpr int kTrackToolStatusText = 112; // the track tool's prompt for its next track
}

int EditorController::openBlockDialog(int number)
{
    BlockDialogContext context{m_document.layout(), m_document.addressIndex(),
                               [this](int n) { return m_texts.text(n); },
                               {[this](const std::string &title, const std::string &message) {
                                    m_prompts.message(QString::fromStdString(title), QString::fromStdString(message));
                                },
                                [this](const std::string &title, const std::string &message) {
                                    return m_prompts.askYesNo(QString::fromStdString(title),
                                                              QString::fromStdString(message));
                                }},
                               m_sectionLine};
    BlockDialog dialog(context, number, m_track.pendingSegments(), &m_busLink, m_general,
                       [this](int n) { return text(n); }, m_prompts.information, m_window.get());
    dialog.exec();
    const int outcome = dialog.outcome();
    if (outcome != 0) {
        m_document.setModified(true);
        redrawSheet();
    }
    // A new section gets its name label placed next; the status line it gives back when the
    // label is down is the track tool's, whose track the new section took.
    if (outcome > 0 && m_sectionTools) {
        if (number == 0 && m_actions->checkedTool() == CmdTrackTool && !m_sectionTools->active())
            showStatusText(kTrackToolStatusText);
        m_sectionTools->newSectionMade(outcome);
    }
    return outcome;
}

bool EditorController::runBlockCommand(const ElementCommand &command)
{
    if (command.operation != ElementOperation::OpenBlockDialog)
        return false;
    const int number = command.args[0] == kSelected ? sheetSelection().block : command.args[0];
    const auto &blocks = m_document.layout().blocks;
    if (number >= 1 && size_t(number) < blocks.size() && blocks[size_t(number)].segmentCount > 0)
        openBlockDialog(number);
    return true;
}

} // namespace trackdraw
