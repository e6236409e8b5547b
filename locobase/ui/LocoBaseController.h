#pragma once

#include <optional>

#include "LocoBaseTools.h"
#include "LocoBaseWindow.h"
#include "LocoBusLink.h"
#include "LocoSettings.h"
#include "ProgrammingPanel.h"
#include "ThrottleWindow.h"
#include "common/GeneralPreferences.h"
#include "common/SoundOutput.h"
#include "locobase/LocoBook.h"
#include "locobase/LocoTexts.h"
#include "locobase/LinkProgrammingStation.h"
#include "locobase/ProgTexts.h"
#include "platform/Clock.h"
#include "platform/DataFolder.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>

namespace locobase::ui {

// The loco database program: start-up, the editor's commands and the exit.
class LocoBaseController : public QObject {
    Q_OBJECT
public:
    // What the program asks the user; tests answer in place of the dialogs.
    struct Prompts {
        std::function<void(const QString &title, const QString &text)> message;
        std::function<bool(const QString &title, const QString &text)> askYesNo;
        // Save, Discard or Cancel.
        std::function<QMessageBox::StandardButton(const QString &title, const QString &text)> askSave;
        std::function<QString(const QString &title, const QString &start, const QString &pattern, int language)> chooseFile;
        std::function<QString(const QString &title, const QString &prompt)> askText;
        // Sets up a print job's printer (the print dialog); empty: the print dialog.
        std::function<bool(QPrinter &printer, const QString &jobName)> choosePrinter;
    };
    struct Options {
        std::string hubMenuPath;   // empty: hubmenu beside our own executable
        bool startHubMenu = true;
        // The serial ports of the link; empty: the system's serial ports.
        buslink::BusLink::PortFactory ports;
        // How a help page is shown; empty: the desktop's browser.
        std::function<bool(const QUrl &)> openUrl;   // false: nothing could open it
        // The sound output of the play button; nullptr: no sound device (the button stays off).
        common::SoundOutput *sound = nullptr;
        // The clock the speed measurement times its laps and pauses on; nullptr: the program's.
        const platform::Clock *measureClock = nullptr;
    };

    LocoBaseController(platform::DataFolder folder, platform::Clock &clock, Options options, Prompts prompts,
                       common::LogSink &log);
    ~LocoBaseController() override;

    // Start-up; parameter is the program's first argument ("KVAMenu" or a loco name).
    void start(const std::string &parameter);
    LocoBaseWindow *window() const { return m_window.get(); }
    const LocoBook &book() const { return m_book; }
    const LocoTexts &texts() const { return m_texts; }
    LocoBusLink &busLink() { return *m_busLink; }
    common::GeneralPreferences &generalPrefs() { return m_general; }
    LocoSettings &settings() { return *m_settings; }
    ThrottleWindow *throttleWindow() const { return m_throttle; }
    LocoBaseTools &tools() { return *m_tools; }
    // The decoder-programming controls of the window.
    ProgrammingPanel *programming() const { return m_programming.get(); }
    // What the programming controls ask the user; empty members use the standard dialogs.
    ProgrammingPanel::Hooks programmingDialogs;

    void save();
    void newLoco();
    void deleteLoco();
    void navigate(NavigateDirection direction);
    void nameEdited(const QString &name);
    void rename();
    void importOlderDatabase();
    void setLanguage(int language);
    // The test throttle for the loco of the form (button 701).
    void openThrottle();
    // The settings window: opened, or closed when it is open.
    void toggleSettings();
    void showHelp();
    // The help page of a language: "Help/locobaseV3.html" and its English, Italian and French
    // siblings.
    static std::string helpFileName(int language);
    // The settings window's help page: "Help/EinstellungenV3.html" and its siblings.
    static std::string settingsHelpFileName(int language);
    // A page of "Help/" opened in the desktop's browser; a missing page is reported.
    void showHelpPage(const std::string &file);
    // The exit the user asks for: unsaved form changes are asked about first.
    void requestExit();
    // The exit without questions (the session ends).
    void endSession();

Q_SIGNALS:
    void finished();

protected:
    // A speed field of the form that gets the focus drives its step while the throttle is open.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadTexts();
    void makeTools();
    void saveCategories();
    void connectLink();
    void showPortState(int port, int state);
    void showClock();
    void showSystemFormat();
    // The open throttle checks the loco the form shows (the one check of its opening).
    void throttleFollowsForm();
    void throttleClosed();
    void buildWindow();
    void buildProgramming();
    void refillNames();
    void showCurrent(bool withName);
    void clearForm(bool keepName);
    void finish();
    // SIGTERM with unsaved changes in the form: they are kept in a copy beside the database.
    void keepUnsavedLoco();
    // At the start: the loco such a copy kept is offered, and taken into the form unsaved.
    void offerKeptLoco();
    bool formChanged() const;
    QString t(int n) const;
    // Why the database was not saved, in the program's language where the write says why.
    QString notSavedReason(const SaveOutcome &outcome) const;
    QString writeFailureText(const common::WriteResult &failed) const;

    platform::DataFolder m_folder;
    platform::Clock &m_clock;
    Options m_options;
    Prompts m_prompts;
    common::GeneralPreferences m_general;
    std::unique_ptr<LocoBusLink> m_busLink;
    std::unique_ptr<LocoSettings> m_settings;
    QPointer<ThrottleWindow> m_throttle;
    std::unique_ptr<LocoBaseTools> m_tools;
    common::LogSink &m_log;
    LocoTexts m_texts;
    int m_language = 1;
    LocoBook m_book;
    std::unique_ptr<LocoBaseWindow> m_window;
    ProgTexts m_progTexts;
    ParameterTables m_parameterTables;   // built once at start-up, in the start-up language
    std::unique_ptr<LinkProgrammingStation> m_programmingStation;
    std::unique_ptr<ProgrammingPanel> m_programming;   // goes before the window it works in
    LocoForm m_shownForm;   // the form as last shown, to see unsaved changes
    std::optional<std::string> m_programmingLoco;   // the loco the programming panel shows
    std::unique_ptr<HandshakeRunner> m_handshake;   // the main window's register handshake
    bool m_ended = false;
};

} // namespace locobase::ui
