#include "DeskTractionUi.h"
#include "common/ui/InputModifiers.h"

#include "common/ui/WindowPlacement.h"

#include <QGuiApplication>

namespace opsdesk {

namespace {
constexpr int kTractionButton = 66;
} // namespace

DeskTractionUi::DeskTractionUi(DeskCore &core, DeskActions &actions) : m_core(core), m_actions(actions) {}

void DeskTractionUi::ToggleTractionWindow()
{
    QAction *button = m_actions.action(kTractionButton);
    if (m_window) {
        m_window->close();
        return;
    }
    m_window = new TractionWindow(m_core.texts(), m_core.locos().names(), m_core.deskPrefs().traction, m_mainWindow);
    // With Ctrl held the window comes up centred, else at its remembered place; in its own size.
    const QSize size = m_window->size();
    if (common::ui::ctrlWithInput())
        common::ui::centreOnScreen(m_window);
    else
        common::ui::restoreWindowGeometry(m_window, m_core.generalPrefs().windows, TractionWindow::kWindowNumber);
    m_window->resize(size);
    connect(m_window, &TractionWindow::applied, this, [this](const TractionRecords &applied) {
        // A loco the sets cannot drive stays out of its set, and the window says which and why.
        TractionRecords records = applied;
        const std::vector<TractionLeftOut> leftOut = leaveOutLocosWithoutSxByte(records, m_core.locos());
        std::vector<std::string> lines;
        for (const TractionLeftOut &l : leftOut)
            lines.push_back(tractionLeftOutText(l, [this](int n) { return m_core.texts().uiText(n); }));
        m_window->showLeftOut(leftOut, lines);
        m_core.setTractionSets(records);
    });
    connect(m_window, &TractionWindow::closed, this, [this] {
        if (m_window)
            common::ui::StoreWindowGeometry(m_window, m_core.generalPrefs().windows, TractionWindow::kWindowNumber);
        m_actions.action(kTractionButton)->setChecked(false);
    });
    m_window->show();
    button->setChecked(true);
}

} // namespace opsdesk
