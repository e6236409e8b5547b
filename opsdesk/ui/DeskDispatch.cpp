// The desk's menu and toolbar commands and the messages the worker hands to the GUI.
#include "DeskController.h"
#include "common/ui/InputModifiers.h"
#include "common/ui/QtStrings.h"

#include <QGuiApplication>
#include <QMessageBox>


namespace opsdesk {

namespace {
using common::ui::qs;
} // namespace

void DeskController::HandleMenuCommand(int id)
{
    DeskCore &core = *m_core;
    if (m_timetable->handleCommand(id) || m_monitors->handleCommand(id))
        return;
    switch (id) {
    case 3:
        SwitchLayout(QString());
        break;
    case 5:
        core.setPowerButtonState(m_actions.action(5)->isChecked());
        core.switchStationPowerNow(buslink::BusLink::PowerRequest::Toggle);
        break;
    case 6:
        m_throttles->CreateThrottleWindow(0, true);
        break;
    case 27:
        OpenSettingsDialog();
        break;
    case 393: case 394:
        OpenSettingsDialog(common::ui::SettingsDialog::NetworkPage);
        break;
    case 397: case 398: case 399: case 400: case 401: case 402: case 403:
        OpenSettingsDialog(common::ui::SettingsDialog::ComPortPage);
        break;
    case 29: case 30: case 31: case 32:
        // The worker reads the texts for its log lines and messages: it pauses while
        // they are loaded anew.
        if (id - 28 != core.texts().currentLanguage())
            showLanguageMessages(messagesWithWorkerStopped([&] { return loadLanguage(id - 28, true); }));
        else
            m_actions.action(id)->setChecked(true);
        break;
    case 18:
        core.post(WorkerCommand{cmd::AutomaticSignals, m_actions.action(18)->isChecked() ? 1 : 0});
        break;
    case 59:
        if (m_addressUsage) {
            m_addressUsage->toggle(common::ui::ctrlWithInput());
            m_actions.action(59)->setChecked(m_addressUsage->isOpen());
        }
        break;
    case 60:
        if (m_routeTrace)
            m_routeTrace->OpenRouteTraceWindow(common::ui::ctrlWithInput());
        break;
    case 62:
        m_network->OpenClientWindow(common::ui::ctrlWithInput());
        break;
    case 63:
        toggleLogWindow();
        break;
    case 78:
        core.post(WorkerCommand{cmd::SetRoute, routeOfField()});
        break;
    case 80: {
        // Ctrl held with the click releases a route set for a loco, as Ctrl+F6 and Ctrl+Return do;
        // Ctrl as the click's event had it.
        WorkerCommand c{cmd::ReleaseRoute, routeOfField()};
        c.ctrl = common::ui::ctrlWithInput();
        core.post(c);
        break;
    }
    case 81:
        core.routes().StoreAutoRouteSwitch(m_actions.action(81)->isChecked());
        break;
    case 67: case 68: case 69: case 70: case 71: case 72: {
        // The batches: all turnouts straight / diverging / the other way, all signals
        // to stop / go / the other aspect; each asks first.
        const int question = 522 + (id - 67);
        const int title = 826 + (id - 67);
        // While the timetable runs, the user confirms first that the batch may run at all.
        if (m_timetable->running() &&
            QMessageBox::question(m_window.get(), qs(core.texts().uiText(521)), qs(core.texts().uiText(528)),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
            break;
        if (QMessageBox::question(m_window.get(), qs(core.texts().uiText(title)), qs(core.texts().uiText(question)),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes)
            core.post(WorkerCommand{cmd::AllTurnoutsStraight + (id - 67)});
        break;
    }
    case 75:
        if (m_blockRequest) {
            m_blockRequest->toggle(1, common::ui::ctrlWithInput());
            m_actions.action(75)->setChecked(m_blockRequest->isOpen());
        }
        break;
    case 76:
        if (QMessageBox::question(m_window.get(), qs(core.texts().uiText(238)), qs(core.texts().uiText(239)),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes)
            core.post(WorkerCommand{cmd::ResetRoutes});
        break;
    case 77:
        core.post(WorkerCommand{cmd::FeedbackChecking, m_actions.action(77)->isChecked() ? 1 : 0});
        break;
    case 86:
        if (m_blockList)
            m_blockList->OpenBlockListWindow();
        break;
    case 83:
        m_settingsHost->openDeskHelp();
        break;
    case 84:
        ExitDesk(1);
        break;
    case 87: {
        // The entry shows the trace's state until the worker says how the try went (a menu
        // click has ticked it already).
        const bool open = core.log().traceOpen();
        showTraceState(open);
        core.post(WorkerCommand{open ? cmd::CloseTrace : cmd::OpenTrace});
        break;
    }
    case 619:
        core.post(WorkerCommand{cmd::RegisterHandshake});
        break;
    case 630:
        m_locoList->toggleWindow();
        break;
    case 66:
        m_traction->ToggleTractionWindow();
        break;
    default:
        if (int page = pageOfMenuItem(id)) {
            SelectZoomLevel(page);
            break;
        }
        if (id >= 594 && id <= 601 && m_window) {
            QString path = m_window->recentPath(id);
            if (!path.isEmpty())
                SwitchLayout(path);
        }
        break;
    }
}

void DeskController::applyDeskMessage(int value, int code)
{
    if (!m_window)
        return;
    switch (code) {
    case 8:   // the station's system format arrived: the title of menu 6 follows
        rebuildMenu();
        break;
    case 11:
        m_window->statusField(4)->setText(qs(m_core->statusText()));
        break;
    case 12:
    case 13:
        m_window->setStatusIcon(statusIcon(value));
        break;
    case 16:   // the ports were opened anew (settings applied): the station menu follows
        withWorkerStopped([&] {
            m_stationMenu = m_core->link().stationIdentified();
            m_stationVersion = qs(m_core->link().firmwareVersion());
        });
        rebuildMenu();
        break;
    case 14:   // the station reports its power off, 15 on: toolbar button 5 follows
        m_actions.action(5)->setChecked(false);
        m_core->setPowerButtonState(false);
        break;
    case 15:
        m_actions.action(5)->setChecked(true);
        m_core->setPowerButtonState(true);
        break;
    default:
        break;
    }
}

} // namespace opsdesk
