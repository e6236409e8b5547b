/*
 * Walks the key table twice at start, first to check that each flagged row has an opener, then to
 * press the buttons and run the openers.
 */
#include "DeskReopening.h"

#include <stdexcept>

namespace opsdesk {

DeskReopening::DeskReopening(DeskActions &actions) : m_actions(actions) {}

void DeskReopening::setOpener(int button, DeskWindowOpener *opener)
{
    // A null opener is ignored: the row keeps its earlier one or still counts as missing.
    if (opener)
        m_openers[button] = opener;
}

std::vector<int> DeskReopening::rowsWithoutOpener() const
{
    std::vector<int> missing;
    for (const ReopenButtonKey &row : kReopenButtonKeys)
        if (!m_openers.count(row.button))
            missing.push_back(row.button);
    return missing;
}

void DeskReopening::ReopenDeskWindows(const DeskPreferences &prefs)
{
    for (const ReopenButtonKey &row : kReopenButtonKeys)
        if (prefs.reopen(row.button) && !m_openers.count(row.button))
            throw std::logic_error("no opener for toolbar button " + std::to_string(row.button));
    for (const ReopenButtonKey &row : kReopenButtonKeys) {
        if (!prefs.reopen(row.button))
            continue;
        // setChecked does not emit triggered, so the opener below does the actual opening.
        if (QAction *button = m_actions.action(row.button))
            button->setChecked(true);
        m_openers.at(row.button)->reopen();
    }
}

} // namespace opsdesk
