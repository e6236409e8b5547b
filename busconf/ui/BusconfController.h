#pragma once

#include "BusconfWindow.h"
#include "StellerWindow.h"

#include "busconf/BusconfCore.h"
#include "common/LanguageTexts.h"
#include "common/ui/SettingsDialog.h"
#include "platform/DataFolder.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QLineEdit;
class QTimer;

namespace busconf::ui {

// The program busconf: start-up, the main window's commands, the status bar fed by the bus
// worker, the manual SX-address window, the port settings and the exit.
class BusconfController : public QObject, public BusWorkerSink, public common::ui::SettingsHost {
    Q_OBJECT
public:
    struct Options {
        buslink::BusLink::PortFactory portFactory;   // empty: the system's serial ports
        std::string hubMenuPath;                      // empty: hubmenu beside our own executable
        bool startHubMenu = true;
        std::function<void(const QString &title, const QString &text)> message;
        std::function<bool(const QString &title, const QString &text)> askYesNo;
        std::function<void(const QString &path)> showHelp;
        std::function<bool()> ctrlHeld;
    };

    BusconfController(const platform::DataFolder &folder, platform::Clock &clock, Options options,
                      common::LogSink &log);
    ~BusconfController() override;

    // Start-up: preferences, texts, the main window, the ports and the worker; the manual
    // window when it was open at the last exit.
    void start();

    BusconfWindow *window() const { return m_window.get(); }
    StellerWindow *stellerWindow() const { return m_steller; }
    BusconfCore &core() { return *m_core; }
    const common::LanguageTexts &texts() const { return m_texts; }
    int language() const { return m_texts.currentLanguage(); }
    common::ui::SettingsWindow &settingsWindow() { return *m_settings; }

    // The exit after the question; without Yes nothing happens.
    void requestQuit();
    // The exit without question and without starting the main menu (the session ends).
    void endSession();
    void switchLanguage(int language, bool showWait);
    void toggleStellerWindow();
    void toggleSettings(QWidget *owner);
    void switchBusLine(int line);
    void openHelp();
    // F2: busconf's preference file now.
    void savePreferences();

    // The module of the shown page: read into the page, programmed from it, the page emptied.
    void readModule();
    void programModule();
    void clearModulePage();
    void setModuleDefaults();
    // While a module operation runs only the cancel button (the quit button) acts.
    void setModuleBusy(bool busy);
    bool moduleBusy() const { return m_moduleBusy; }

    // An SX address field after a change: a number outside 0..111 is refused with a message,
    // and the field emptied and focused. True when the text passes.
    bool CheckAddressField(QLineEdit *field);
    // Whether the modules are in programming mode; without it a message and false.
    bool CheckProgrammingMode();

    // ---- SettingsHost
    common::ui::SettingsContext settingsContext() override;
    std::vector<common::SettingsProblem> applySettings(const common::SettingsForm &form) override;
    void settingsClosed() override {}
    void colourChanged(int entry, int32_t colour) override;
    void drawTrackLine(QPainter &p, int x1, int y1, int x2, int y2, int width, int32_t colour) override;
    QString chooseLayoutFile(bool diagram, const QString &startPath) override;

    // ---- BusWorkerSink (worker thread): handed to the GUI thread
    void portStateShown(int port, int state) override { Q_EMIT portStateQueued(port, state); }
    void programmingModeShown(bool on) override { Q_EMIT programmingModeQueued(on); }
    void trackPowerShown(bool on) override { Q_EMIT trackPowerQueued(on); }
    void manualRowShown(int row, int value) override { Q_EMIT manualRowQueued(row, value); }
    void turntablePositionShown(int position) override { Q_EMIT turntablePositionQueued(position); }
    void sequenceAnswered(const SequenceAnswer &answer) override
    {
        Q_EMIT sequenceAnsweredQueued(answer.tag, answer.d[0], answer.d[1], answer.d[2], answer.d[3]);
    }
    void sequenceFinished(bool cancelled) override { Q_EMIT sequenceFinishedQueued(cancelled); }

Q_SIGNALS:
    void finished();
    void portStateQueued(int port, int state);
    void programmingModeQueued(bool on);
    void trackPowerQueued(bool on);
    void manualRowQueued(int row, int value);
    void turntablePositionQueued(int position);
    void sequenceAnsweredQueued(int tag, int d0, int d1, int d2, int d3);
    void sequenceFinishedQueued(bool cancelled);

private:
    enum class ModeField { Empty, LinkFailed, LinkNoAnswer, ModeOn, ModeOff };

    QString t(int n) const;
    void loadTexts();
    void buildWindow();
    void showPortState(int port, int state);
    void showModeField(ModeField field);
    void showPower(int power);
    void showClock();
    void refreshBusLines();
    void redrawStatus();
    void finish(bool startHubMenu);

    void stellerAddressChosen(int row);
    void stellerFollowClicked(int row);
    void stellerBitClicked(int row, int bit, bool pressed);
    // Writes value to the row's address; false when nothing was queued.
    bool stellerWrite(int row, int value);
    void stellerClosedByUser(QPoint position);
    void releaseFollowBoxes();
    void showAnswer(const SequenceAnswer &answer);
    void showRangeAnswer(const SequenceAnswer &answer);
    void showTimerAnswer(const SequenceAnswer &answer);
    void showFunctionAnswer(const SequenceAnswer &answer);
    void quitOrCancel();
    void SetBitPatternButtons();

    platform::DataFolder m_folder;
    platform::Clock &m_clock;
    Options m_options;
    common::LogSink &m_log;
    common::LanguageTexts m_texts{"busconf"};
    std::unique_ptr<BusconfCore> m_core;
    std::unique_ptr<BusconfWindow> m_window;
    std::unique_ptr<common::ui::SettingsWindow> m_settings;
    QPointer<StellerWindow> m_steller;
    QTimer *m_clockTimer = nullptr;
    bool m_ended = false;
    bool m_moduleBusy = false;
    ModuleType m_sequenceType = AddressModule;
    int m_rangeVersionX = 0;   // the minor number of the version being read

    // What the status bar shows, kept so a language switch shows it anew.
    int m_shownPort = 0;
    int m_shownPortState = -1;
    ModeField m_modeField = ModeField::Empty;
    int m_shownPower = -1;
};

} // namespace busconf::ui
