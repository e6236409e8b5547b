#pragma once

#include "GuiBridge.h"
#include "ThrottleWindow.h"
#include "opsdesk/DeskCore.h"
#include "opsdesk/DeskThrottles.h"

#include <QMenu>
#include <QObject>
#include <QPointer>

#include <array>
#include <functional>

namespace opsdesk {

// The worker's throttle reports as queued signals (worker thread in, GUI thread out).
class ThrottleBridge : public QObject, public ThrottleSink {
    Q_OBJECT
public:
    void throttleChanged(const ThrottleView &view) override { Q_EMIT changed(view); }
    void throttleRunTimes(int throttle, const std::string &runTime, const std::string &thisRun) override
    {
        Q_EMIT runTimes(throttle, QString::fromStdString(runTime), QString::fromStdString(thisRun));
    }

Q_SIGNALS:
    void changed(const opsdesk::ThrottleView &view);
    void runTimes(int throttle, const QString &runTime, const QString &thisRun);
};

// The desk's two throttle windows: opening (menu, start-up, the reopening routine), arranging,
// closing and keeping them in the desk preferences, the loco list's clicks and the command
// station's answers on a throttle's log-on.
class DeskThrottlesUi : public QObject {
    Q_OBJECT
public:
    DeskThrottlesUi(DeskCore &core, GuiBridge &bridge);

    void setMainWindow(QWidget *window) { m_mainWindow = window; }
    // The block request window's loco field takes a throttle's loco on a left click.
    std::function<void(const QString &)> locoForBlockRequest;
    // Binds the desk's keys to a throttle window as it opens.
    std::function<void(QWidget *)> bindKeys;
    // A throttle took or gave up a loco address (the address lists follow).
    std::function<void()> bindingsChanged;

    // Opens throttle n (0: the first closed one) with the loco the preferences remember.
    void CreateThrottleWindow(int n, bool show);
    // Opens throttle n with this loco (the reopening at start uses it).
    void openThrottle(int n, const std::string &loco);
    // Start-up: every throttle whose bit in "RegMask" is set opens with its loco.
    void OpenThrottlesAtStart();
    // Ctrl+R: side by side from the left (Alt: on the whole virtual screen; Shift: from
    // throttle 1's place).
    void ArrangeThrottleWindows(bool alt, bool shift);
    // The window's close: its place kept, its loco's address freed, its mask bit cleared.
    void CloseThrottleWindow(int n);
    // Shut-down: the open windows' places and settings into the preferences; they close and
    // keep their mask bits, so they open again at the next start.
    void SaveThrottleWindows();
    // A click in the loco list: the first open throttle without a loco takes it. False when
    // none did.
    bool takeLoco(const QString &name);
    // The loco names of the loco list for the loco fields.
    void updateLocoNames();

    ThrottleWindow *window(int n) const;

private:
    void post(const WorkerCommand &command);
    // Message 1166: a refused log-on (code 9) and log-ons the station's format does not carry (3).
    void onDeskMessage(int value, int code);
    // A message of the language file ("@" starts a new line).
    QString text(int number) const;
    void showRunTimes(int n, const QString &runTime, const QString &thisRun);
    QString pictureFile(const std::string &file) const;
    void setMaskBit(int n, bool on);
    // Moves throttle n's window, not shown yet, onto the screen and off every other open throttle.
    void placeClearOfOtherThrottles(int n);

    DeskCore &m_core;
    ThrottleBridge m_bridge;
    QWidget *m_mainWindow = nullptr;
    std::array<QPointer<ThrottleWindow>, 3> m_windows{};
    // The address each throttle held at its last report (0: none).
    std::array<int, 3> m_boundAddress{};
    QPointer<QMenu> m_runTimeMenu;
};

} // namespace opsdesk
