// The desk's exit: the question, the preferences and operating state saved, the session's end.
#include "DeskController.h"
#include "DeskTimetableUi.h"
#include "common/ui/QtStrings.h"

#include <algorithm>

#include "common/GeneralPreferences.h"
#include "common/SaveFailure.h"
#include "opsdesk/ExitSaveNote.h"
#include "common/ui/ProgramRunner.h"
#include "common/ui/WindowPlacement.h"
#include "platform/ProgramStarter.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

#include <utility>


namespace opsdesk {

namespace {
// Desk window flags and the toolbar buttons that mirror their windows or switches.
constexpr std::pair<int, int> kWindowFlagButtons[] = {{1, 58}, {2, 59}, {3, 60}, {4, 61}, {5, 62},
                                                      {6, 63}, {7, 64}, {8, 65}, {12, 81}, {13, 82}};
// The title of an error box ("Fehler").
constexpr int kErrorTitleText = 1193;

using common::ui::qs;
} // namespace

void DeskController::refreshExitNote()
{
    if (!m_exitNote)
        return;
    DeskCore &core = *m_core;
    const std::string note = exitSaveNote(core.endStateSwitches(), core.autoloadStateSwitches(),
                                          [&core](int n) { return core.texts().uiText(n); });
    m_exitNote->setText(qs(note));
    // A long note takes the lines it needs; the buttons and the box's bottom move with it.
    const int height = std::max(36, m_exitNote->heightForWidth(m_exitNote->width()));
    m_exitNote->resize(m_exitNote->width(), height);
    int buttonsTop = m_exitNote->y() + height + 7;
    // Under it, in red, that the locos go on moving when the exit leaves the track power on.
    if (QWidget *box = m_exitNote->parentWidget())
        if (auto *power = box->findChild<QLabel *>(QStringLiteral("exitPowerNote"))) {
            const QAction *powerButton = m_actions.action(5);
            ExitPowerState state;
            state.powerOn = powerButton && powerButton->isChecked();
            state.powerOffAtExit = core.generalPrefs().autoEndeZE != 0;
            state.locoMoving = m_exitLocosMoving;
            state.timetableRunning = m_timetable->running();
            const std::string text = exitPowerNote(state, [&core](int n) { return core.texts().uiText(n); });
            power->setText(qs(text));
            power->setVisible(!text.empty());
            if (!text.empty()) {
                power->setGeometry(m_exitNote->x(), buttonsTop - 3, m_exitNote->width(),
                                   power->heightForWidth(m_exitNote->width()));
                buttonsTop = power->geometry().bottom() + 8;
            }
        }
    if (QWidget *box = m_exitNote->parentWidget()) {
        for (QPushButton *b : box->findChildren<QPushButton *>(QStringLiteral("exitButton")))
            b->move(b->x(), buttonsTop);
        box->setFixedSize(box->width(), buttonsTop + 45);
    }
}

void DeskController::ExitDesk(int mode)
{
    auto &texts = m_core->texts();
    if (mode == 1) {
        if (m_exitDialog)
            return;
        auto *dlg = new QDialog(m_window.get());
        dlg->setAttribute(Qt::WA_DeleteOnClose);
        dlg->setWindowTitle(QStringLiteral("   ") + qs(texts.uiText(540)));
        dlg->setFixedSize(489, 140);
        auto *info = new QLabel(dlg);
        info->setGeometry(10, 10, 470, 20);
        info->setAlignment(Qt::AlignCenter);
        QFont f5(QStringLiteral("Arial"), 10);
        info->setFont(f5);
        if (m_timetable->running()) {
            info->setText(qs(texts.uiText(545)));
            info->setStyleSheet(QStringLiteral("color: rgb(255,0,0);"));
        } else {
            info->setText(qs(texts.uiText(546)));
        }
        m_writeStateBox = new QCheckBox(qs(texts.uiText(541)), dlg);
        m_writeStateBox->setGeometry(15, 30, 350, 30);
        m_writeStateBox->setChecked(true);
        auto *settings = new QPushButton(qs(texts.uiText(542)), dlg);
        settings->setGeometry(380, 30, 95, 25);
        settings->setObjectName(QStringLiteral("exitSettings"));
        connect(settings, &QPushButton::clicked, this,
                [this] { OpenSettingsDialog(common::ui::SettingsDialog::ExitPage); });
        // The settings are not changed under a running timetable.
        settings->setEnabled(!m_timetable->running());
        m_writeTimetableBox = new QCheckBox(qs(texts.uiText(547)), dlg);
        m_writeTimetableBox->setGeometry(15, 55, 350, 30);
        m_writeTimetableBox->setEnabled(m_timetable->changed());
        // Texts longer than their places in another language or font: the check boxes take
        // their whole text, the settings button moves right of them and the dialog widens.
        const int boxWidth =
            std::max({350, m_writeStateBox->sizeHint().width(), m_writeTimetableBox->sizeHint().width()});
        m_writeStateBox->resize(boxWidth, 25);
        m_writeTimetableBox->resize(boxWidth, 25);
        settings->setGeometry(std::max(380, 15 + boxWidth + 10), 30, std::max(95, settings->sizeHint().width()), 25);
        const int width = std::max({489, settings->geometry().right() + 15, info->sizeHint().width() + 20});
        // What the box saves, or that nothing is chosen and where to choose it: under the
        // boxes, above the buttons, which move down for it.
        m_exitNote = new QLabel(dlg);
        m_exitNote->setObjectName(QStringLiteral("exitSaveNote"));
        m_exitNote->setWordWrap(true);
        m_exitNote->setGeometry(15, 82, width - 30, 36);
        connect(m_writeStateBox, &QCheckBox::toggled, m_exitNote, &QWidget::setEnabled);
        auto *powerNote = new QLabel(dlg);
        powerNote->setObjectName(QStringLiteral("exitPowerNote"));
        powerNote->setWordWrap(true);
        powerNote->setStyleSheet(QStringLiteral("color: rgb(255,0,0);"));
        powerNote->hide();
        dlg->setFixedSize(width, 170);
        info->setGeometry(10, 10, width - 20, 20);
        auto *ok = new QPushButton(qs(texts.uiText(543)), dlg);
        ok->setObjectName(QStringLiteral("exitButton"));
        ok->setGeometry(130, 125, 130, 30);
        ok->setDefault(true);
        auto *cancel = new QPushButton(qs(texts.uiText(544)), dlg);
        cancel->setObjectName(QStringLiteral("exitButton"));
        cancel->setGeometry(260, 125, 120, 30);
        m_exitLocosMoving = false;
        refreshExitNote();
        // The power switched or the timetable stopped while the box is open: the note follows,
        // once the switch has been acted on.
        if (QAction *a = m_actions.action(5))
            connect(a, &QAction::toggled, dlg, [this] { refreshExitNote(); }, Qt::QueuedConnection);
        connect(m_timetable.get(), &DeskTimetableUi::buttonArrived, dlg, [this] { refreshExitNote(); },
                Qt::QueuedConnection);
        // So does a loco that starts or the last one that stops: the worker says so while the
        // box is open, the first time at once.
        connect(&m_bridge, &GuiBridge::locosMoving, dlg, [this](bool moving) {
            m_exitLocosMoving = moving;
            refreshExitNote();
        });
        connect(dlg, &QObject::destroyed, this, [this] {
            if (!m_shutDown)
                m_core->post(WorkerCommand{cmd::WatchLocosMoving, 0});
        });
        m_core->post(WorkerCommand{cmd::WatchLocosMoving, 1});
        connect(ok, &QPushButton::clicked, this, [this] { ExitDesk(3); });
        connect(cancel, &QPushButton::clicked, this, [this] { ExitDesk(2); });
        m_exitDialog = dlg;
        dlg->show();
        // The box takes the keys at once: Enter is its default button, without a click first.
        dlg->raise();
        dlg->activateWindow();
        ok->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (mode == 2) {
        if (m_exitDialog)
            m_exitDialog->close();
        return;
    }
    if (mode != 3 || m_shutDown)
        return;
    m_shutDown = true;
    DeskCore &core = *m_core;
    auto &gp = core.generalPrefs();
    // The buttons as they are now, before the shut-down closes their windows.
    if (m_layoutOpen) {
        auto &reopen = core.deskPrefs().reopenButtons;
        reopen.clear();
        for (const auto &key : kReopenButtonKeys)
            if (QAction *a = m_actions.action(key.button); a && a->isCheckable() && a->isChecked())
                reopen.push_back(key.button);
        // The window flags follow their toolbar buttons; flags of no window keep their value.
        for (const auto &[flag, button] : kWindowFlagButtons)
            if (QAction *a = m_actions.action(button))
                core.deskPrefs().windowFlags[size_t(flag)] = a->isChecked() ? 1 : 0;
    }
    // Station power off when so configured: into the power lane first, before anything else
    // of the shut-down (a running worker may send it at once).
    const bool powerOff = gp.autoEndeZE && m_layoutOpen;
    int powerByte = 0;
    if (powerOff) {
        m_actions.action(5)->setChecked(false);
        core.setPowerButtonState(false);
        powerByte = core.link().queueStationPower(buslink::BusLink::PowerRequest::Off);
    }
    m_monitors->shutDown();

    // The worker stops and is joined: from here on this thread alone uses the link.
    core.worker().setStopped(true);
    core.worker().stop();
    m_backlogTimer.stop();
    if (powerOff) {
        core.link().reportStationPower(powerByte, true);
        // The worker is joined: the GUI thread runs the link for up to 200 ms, so that a
        // command station, which takes writes with its frame exchange, gets it as well.
        const int64_t until = core.clock().nowMs() + 200;
        do {
            core.link().SendQueuedBusWrite();
            core.link().PollSerialPorts();
            if (core.link().writeQueue().empty())
                break;
            QThread::msleep(2);
        } while (core.clock().nowMs() < until);
    }
    // 4. The command station's slots back, 100 ms after the power write; each release after
    // the answer to what went before.
    if (core.link().stationPresent()) {
        core.clock().sleepMs(100);
        core.link().ReleaseOrbaSlots();
    }
    // 6. The operating state, as the exit dialog's box says (a session that ends without
    // the dialog keeps it too).
    if (m_layoutOpen && (!m_exitDialog || (m_writeStateBox && m_writeStateBox->isChecked()))) {
        for (const auto &failure : core.writeOperatingState()) {
            core.log().WriteOperationLog(failure);
            if (m_options.startHubMenu)
                QMessageBox::warning(m_window.get(), QStringLiteral("KALVORA"), qs(failure));
        }
    }
    // The timetable, when the exit dialog's box asks for it.
    if (m_exitDialog && m_writeTimetableBox && m_writeTimetableBox->isChecked()) {
        const std::string failure = m_timetable->save();
        if (!failure.empty()) {
            core.log().WriteOperationLog(failure);
            QMessageBox::warning(m_window.get(), QStringLiteral("KALVORA"), qs(failure));
        }
    }
    if (m_exitDialog)
        m_exitDialog->close();
    // 8. Ports closed; an open settings dialog closes without applying.
    core.link().CloseSerialPorts(0);
    m_settings->close();
    closeLogWindow();
    m_network->atExit();
    if (m_routeTrace && m_routeTrace->isOpen())
        m_routeTrace->CloseRouteTraceFile();
    if (m_addressUsage && m_addressUsage->isOpen())
        m_addressUsage->close();
    // The throttle windows' places and locos go into the preferences.
    m_throttles->SaveThrottleWindows();
    // 11-12. Window geometry and both preference files.
    if (m_window)
        common::ui::StoreWindowGeometry(m_window.get(), gp.windows, kMainWindow);
    auto general = common::SaveGeneralPreferences(
        gp, m_folder.filePath(std::string(common::kGeneralPreferencesFileName)), screen());
    auto desk = core.deskPrefs().save(m_folder.filePath(DeskPreferences::kFileName));
    for (const auto *r : {&general, &desk})
        if (!r->ok)
            QMessageBox::warning(m_window.get(), qs(core.texts().uiText(kErrorTitleText)),
                                 qs(common::saveFailureText(*r, core.texts(), common::kSaveTextBaseDesk)));
    // 14. The locos' run times into the loco database; from the maintenance list the
    // operator may ask for the loco database program.
    const std::optional<std::string> locoBase = m_locoList->atExit(core.deskPrefs().end.maintenance != 0);
    core.log().closeTrace(m_folder.path());
    // 15. The main window closes.
    if (m_window) {
        m_window->setProperty("kvClosing", true);
        m_window->close();
    }
    // 16. The loco database program with the chosen loco, or the main menu program, unless
    // the session itself is ending.
    if (m_options.startHubMenu && !common::ui::sessionEnding()) {
        if (locoBase) {
            std::vector<std::string> args;
            if (!locoBase->empty())
                args.push_back(*locoBase);
            args.insert(args.end(), {"--data", m_folder.path()});
            platform::startProgram(platform::Program::LocoBase, args);
        } else {
            // This desk no longer runs; another one that does keeps the menu away.
            m_running.release();
            platform::startMainMenu({}, core.clock().nowMs(), m_folder.path(), common::NullLog::instance());
        }
    }
    Q_EMIT finished();
}

void DeskController::HandleRuntimeError(const QString &text)
{
    if (m_runtimeErrorShown)
        return;
    m_runtimeErrorShown = true;
    const bool retry = askRuntimeError(text);
    m_runtimeErrorShown = false;
    if (!retry)
        endProcess();
}

void DeskController::endSession()
{
    m_options.startHubMenu = false;
    m_locoList->setQuiet(true);
    if (m_starting) {
        // The start-up may be waiting in a message box or the file requester: close it,
        // and the start-up ends in the orderly shut-down.
        m_quitRequested = true;
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
        return;
    }
    ExitDesk(3);
}

} // namespace opsdesk
