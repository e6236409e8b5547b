#include "DeskReopening.h"

namespace opsdesk {

void WindowNotBuiltYet::reopen()
{
    if (m_told)
        return;
    m_told = true;
    m_log("Das Fenster von Knopf " + std::to_string(m_button) + " ist noch nicht eingebaut und wird beim Start nicht geöffnet");
}

DeskReopening::DeskReopening(DeskActions &actions, const std::function<void(const std::string &)> &log)
    : m_actions(actions)
{
    for (const ReopenButtonKey &row : kReopenButtonKeys) {
        auto &notBuilt = m_notBuilt[row.button];
        notBuilt = std::make_unique<WindowNotBuiltYet>(row.button, log);
        m_openers[row.button] = notBuilt.get();
    }
}

void DeskReopening::setOpener(int button, DeskWindowOpener *opener)
{
    if (opener)
        m_openers[button] = opener;
}

void DeskReopening::ReopenDeskWindows(const DeskPreferences &prefs)
{
    for (const ReopenButtonKey &row : kReopenButtonKeys) {
        if (!prefs.reopen(row.button))
            continue;
        if (QAction *button = m_actions.action(row.button))
            button->setChecked(true);
        m_openers.at(row.button)->reopen();
    }
}

} // namespace opsdesk
