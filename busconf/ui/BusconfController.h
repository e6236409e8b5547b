#pragma once

#include "BusconfWindow.h"
#include "StellerWindow.h"

#include "busconf/BusconfCore.h"
#include "busconf/ChannelModule.h"
#include "busconf/SliderModule.h"
#include "busconf/TurntableModule.h"
#include "common/AtomicFile.h"
#include "common/LanguageTexts.h"
#include "common/ui/SettingsDialog.h"
#include "platform/DataFolder.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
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
        std::function<bool(const QString &path)> showHelp;   // false: nothing could show the page
        std::function<bool()> ctrlHeld;
        // A file chosen in the open or save requester; empty when cancelled.
        std::function<QString(bool save, const QString &title, const QString &defaultPath, const QString &filter)>
            chooseFile;
        // The clock of the module sequences' fixed pauses; null: the program's clock.
        platform::Clock *pauseClock = nullptr;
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
    // busconf's own help page (F1 and the Help menu).
    void openProgramHelp();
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
    // The settings dialog's help button: the settings page.
    void openHelp() override;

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
    void fieldMarked(MarkedField field, int index, bool on) override
    {
        Q_EMIT fieldMarkedQueued(int(field), index, on);
    }
    void sequenceFinished(bool cancelled) override { Q_EMIT sequenceFinishedQueued(cancelled); }
    void sequenceStopped(const SequenceStop &stop) override
    {
        Q_EMIT sequenceStoppedQueued(int(stop.job), stop.reg, stop.valueWritten);
    }

Q_SIGNALS:
    void finished();
    void portStateQueued(int port, int state);
    void programmingModeQueued(bool on);
    void trackPowerQueued(bool on);
    void manualRowQueued(int row, int value);
    void turntablePositionQueued(int position);
    void sequenceAnsweredQueued(int tag, int d0, int d1, int d2, int d3);
    void fieldMarkedQueued(int field, int index, bool on);
    void sequenceFinishedQueued(bool cancelled);
    void sequenceStoppedQueued(int job, int reg, bool valueWritten);

private:
    void openHelpPage(const std::string &name);
    enum class ModeField { Empty, LinkFailed, LinkNoAnswer, ModeOn, ModeOff };

    QString t(int n) const;
    // A failed save in the program's language.
    QString saveFailure(const common::WriteResult &failed) const;
    void loadTexts();
    // Names the bus lines of the preferences read that the link cannot serve.
    void reportBusLineClashes();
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
    // The fields a read's answer fills on the pages whose registers are asked without
    // colouring a field (the slider, timer, function, range, address and four-register pages).
    std::vector<QWidget *> unmarkedAnswerFields(int tag) const;
    void showRangeAnswer(const SequenceAnswer &answer);
    void showTimerAnswer(const SequenceAnswer &answer);
    void showFunctionAnswer(const SequenceAnswer &answer);

    // ---- the channel, slider and turntable pages (BusconfPages.cpp)
    // What the running sequence of these pages is for.
    enum class PageOp { None, Read, Program, Drive, TurntableLive, TurntableSettingsSave, ModuleInfoRead, SliderLive,
                        SliderFileSave, SliderFileProgram };
    void connectPages();
    // The read or program sequence of the shown variant; false: nothing to run (refused).
    bool pageReadSequence(ModuleType type, ModuleSequence &sequence);
    bool pageProgramSequence(ModuleType type, ModuleSequence &sequence);
    void showPageAnswer(const SequenceAnswer &answer);
    // Colours the fields of the running sequence's page while their register is busy, and
    // gives them their colour back afterwards.
    void markPageField(MarkedField field, int index, bool on);
    std::vector<QWidget *> markedWidgets(MarkedField field, int index) const;
    // The fields an answer of the running read fills (its register's field and what stands
    // beside it in the same row); none for an answer without a field.
    std::vector<QWidget *> answeredWidgets(int tag) const;
    void pageSequenceFinished(bool cancelled);
    // Starts a sequence of a page command in busy mode; false when another one runs.
    bool startPageSequence(PageOp op, const ModuleSequence &sequence);
    // Every module operation starts here: in busy mode, as the job it is for (what a stop
    // midway reports), with op the page command it serves (None: a read or programming run of
    // the address, range, timer, function, four-register or bit-pattern page).
    bool startModuleSequence(SequenceJob job, PageOp op, ModuleSequence sequence);
    // The message of a sequence the station stopped answering in.
    QString stopMessage(SequenceJob job, int reg, bool valueWritten) const;
    void checkTrackSteps(int lastChanged);
    void turntableButton(int button);
    void driveTurntable(int position);
    void updateTurntableReadout();
    void sliderButton(int button);
    void toggleLiveAdjust();
    void resetLiveAdjust();
    void saveChannelSettings(channel_module::Variant variant);
    void loadChannelSettings(channel_module::Variant variant);
    void showModuleInfoDialog();
    QString chooseFile(bool save, int title, int defaultName, int filter);
    std::vector<turntable_module::SettingsFileNames> turntableFileNames(bool allLanguages);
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
    PageOp m_pageOp = PageOp::None;
    bool m_readRunning = false;
    bool m_readRefused = false;   // the running read stopped at a version the page does not take
    std::map<int, std::pair<MarkedField, int>> m_readAnswerFields;   // of the running read, by tag
    int m_pageVariant = 0;
    channel_module::SplitView m_splitView;
    channel_module::PairedView m_pairedView;
    int m_pairedRowCount = 0;
    int m_sliderVersion = 0;                    // the firmware version of the slider module read last
    int m_register24Flag = -128;                // of the paired channel module read last
    std::vector<std::string> m_sliderFileLines;
    QString m_pendingFile;                      // the file a sequence's end writes
    std::vector<std::pair<QPointer<QWidget>, QString>> m_markedStyles;   // red fields, their own style
    QPointer<QWidget> m_progress;
    QPointer<QWidget> m_infoDialog;

    // What the status bar shows, kept so a language switch shows it anew.
    int m_shownPort = 0;
    int m_shownPortState = -1;
    ModeField m_modeField = ModeField::Empty;
    int m_shownPower = -1;
};

} // namespace busconf::ui
