#pragma once

#include "HubMenuSettings.h"
#include "HubMenuWindow.h"
#include "hubmenu/HubMenuCore.h"
#include "hubmenu/ProgramLauncher.h"
#include "platform/InstanceLock.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <memory>

namespace hubmenu {

// The main menu: one instance, its window, the program starts, the settings hand-over and
// the exit.
class HubMenuController : public QObject, public MenuLinkSink {
    Q_OBJECT
public:
    struct Options {
        buslink::BusLink::PortFactory portFactory;
        ProgramLauncher::PathLookup pathOf;   // empty: the programs beside our executable
        // How messages and web pages are shown; tests replace them.
        std::function<void(const QString &title, const QString &text, bool error)> message;
        std::function<bool(const QUrl &url)> openUrl;   // false: nothing could open it
    };

    HubMenuController(const platform::DataFolder &folder, platform::Clock &clock, Options options);
    ~HubMenuController() override;

    // Takes the single-instance lock, reads the preferences and texts, opens the window and
    // the link. False when another menu runs (after its message): nothing was written.
    bool start();
    HubMenuWindow *window() const { return m_window.get(); }
    HubMenuCore &core() { return *m_core; }
    common::ui::SettingsWindow &settingsWindow() { return *m_settingsWindow; }

    // A slot of the program table: started, the menu ends.
    void startSlot(int slot);
    // Stops the link, writes the menu file and ends.
    void exitHubMenu();

    // The help page of a language (French has none).
    static std::string helpFileName(int language);

    // ---- MenuLinkSink (link thread)
    void linkStateChanged() override;
    void systemFormatPosted() override;

Q_SIGNALS:
    void finished();
    void linkChangedQueued();

private:
    void connectActions();
    void chooseLanguage(int language);
    void loadLanguage();
    void showHelp();
    // A page in the desktop's browser, shown in front of the menu.
    bool openOutside(const QUrl &url);
    void showChangeLog();
    void showBackupWindow();
    void runLinkConfig();
    // Names the bus lines of the preferences just read that the link cannot serve.
    void reportBusLineClashes();
    void showPortStates();
    void showPortLegend();
    QString portLine(int port, int state) const;
    QString text(int n) const;

    platform::DataFolder m_folder;
    platform::Clock &m_clock;
    Options m_options;
    platform::InstanceLock m_lock;
    common::LanguageTexts m_texts{"KALVORA"};
    std::unique_ptr<HubMenuCore> m_core;
    std::unique_ptr<ProgramLauncher> m_launcher;
    std::unique_ptr<HubMenuSettings> m_settings;
    std::unique_ptr<common::ui::SettingsWindow> m_settingsWindow;
    std::unique_ptr<HubMenuWindow> m_window;
    QPointer<QWidget> m_changeLog;
    QPointer<QWidget> m_backup;
    std::array<int8_t, common::kComPortCount + 1> m_shownStates{};
    int m_portShown = 0;   // the port whose state the port field shows (0: none yet)
    bool m_ended = false;
};

} // namespace hubmenu
