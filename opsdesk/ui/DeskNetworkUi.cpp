/*
 * Passes client lists and button states from the worker thread to the desk's window and toolbar,
 * and the window's ticks back as worker commands. The NetGui overrides only emit signals, and the
 * constructor's queued connections run the receiving code in this object's own thread. The latest
 * list stays in m_rows, so it may arrive before the window exists.
 */
#include "DeskNetworkUi.h"

#include "common/ui/WindowHelpers.h"
#include "common/ui/WindowPlacement.h"

#include <QAction>

#include <algorithm>

namespace opsdesk {

DeskNetworkUi::DeskNetworkUi(DeskCore &core, DeskActions &actions, QObject *parent)
    : QObject(parent), m_core(core), m_actions(actions)
{
    // A queued connection copies its arguments into an event, for which Qt must know the vector
    // type.
    qRegisterMetaType<std::vector<NetClientRow>>();
    connect(this, &DeskNetworkUi::clientsChanged, this,
            [this](const std::vector<NetClientRow> &rows) {
                m_rows = rows;
                if (m_window)
                    m_window->FillClientList(rows);
            },
            Qt::QueuedConnection);
    connect(this, &DeskNetworkUi::toolbarButton, this,
            [this](int id, bool pressed) {
                if (QAction *a = m_actions.action(id))
                    a->setChecked(pressed);
            },
            Qt::QueuedConnection);
}

QString DeskNetworkUi::start()
{
    // Set before the server starts, so that a report during the start already has its receiver.
    m_core.network().setGui(this);
    return QString::fromStdString(m_core.network().StartNetServer());
}

void DeskNetworkUi::createWindow(QWidget *mainWindow)
{
    m_window = new NetClientWindow(m_core.texts(), m_core.generalPrefs().windows, mainWindow);
    common::ui::closeOnEscape(m_window);
    // Shows a list that came before the window; later ones arrive through the clientsChanged
    // connection.
    m_window->FillClientList(m_rows);
    connect(m_window, &NetClientWindow::openChanged, this, &DeskNetworkUi::windowOpenChanged);
    connect(m_window, &NetClientWindow::ticksTaken, this, &DeskNetworkUi::postTicks);
}

void DeskNetworkUi::OpenClientWindow(bool ctrl)
{
    if (m_window)
        m_window->OpenClientWindow(ctrl);
}

void DeskNetworkUi::atExit()
{
    if (m_window && m_window->isOpen())
        common::ui::StoreWindowGeometry(m_window, m_core.generalPrefs().windows, NetClientWindow::kWindowNumber);
}

void DeskNetworkUi::windowOpenChanged(bool open)
{
    if (QAction *a = m_actions.action(kToolbarButton))
        a->setChecked(open);
    DeskPreferences &prefs = m_core.deskPrefs();
    prefs.windowFlags[kWindowFlag] = open ? 1 : 0;
    // The window reopens at the next start when it is open at exit.
    auto &reopen = prefs.reopenButtons;
    // Erasing first keeps the button in the list at most once: with 18 and 62 stored, opening
    // leaves 18, 62 and closing leaves 18.
    reopen.erase(std::remove(reopen.begin(), reopen.end(), kToolbarButton), reopen.end());
    if (open)
        reopen.push_back(kToolbarButton);
}

void DeskNetworkUi::postTicks(const std::vector<std::pair<std::string, bool>> &ticks)
{
    for (const auto &[name, active] : ticks) {
        WorkerCommand c{cmd::SetNetClientActive, active ? 1 : 0};
        c.s2 = name;
        m_core.post(c);
    }
}

void DeskNetworkUi::netClientsChanged(const std::vector<NetClientRow> &rows)
{
    Q_EMIT clientsChanged(rows);
}

void DeskNetworkUi::netToolbarButton(int id, bool pressed)
{
    Q_EMIT toolbarButton(id, pressed);
}

} // namespace opsdesk
