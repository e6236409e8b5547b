// The editor's track-section commands.
#include "EditorController.h"

#include "BlockDialog.h"
#include "EditorWindow.h"

namespace trackdraw {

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
                       [this](int n) { return text(n); }, m_window.get());
    dialog.exec();
    const int outcome = dialog.outcome();
    if (outcome != 0) {
        m_document.setModified(true);
        redrawSheet();
    }
    return outcome;
}

} // namespace trackdraw
