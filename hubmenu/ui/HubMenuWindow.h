#pragma once

#include "common/LanguageTexts.h"

#include <QMainWindow>

#include <map>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;

namespace hubmenu {

// The menu's commands, each one QAction made in one place.
enum class Command {
    StartDesk = 1, StartSchedule, StartRoutes, StartTrackDraw, StartLocoBase, StartBusConf, StartBusWatch,
    StartFlasher,   // 1..8: the program table's slots
    Settings, Backup, Exit, Help, LanguageGerman, LanguageEnglish, LanguageItalian, LanguageFrench, MakerPage, UpgradePage,
    ChangeLog, LinkConfig, ChangeFormat, StationVersion,
};

// The main window: menu bar, the button panel that starts the programs and the status bar
// with the ports' states, the computer's name and the clock.
class HubMenuWindow : public QMainWindow {
    Q_OBJECT
public:
    HubMenuWindow(const common::LanguageTexts &texts, bool stationOnLink);

    QAction *action(Command c) const { return m_actions.at(c); }
    QPushButton *panelButton(int number) const;
    QLabel *statusField(int n) const { return m_status[size_t(n)]; }
    QFrame *panel() const { return m_panel; }
    QFrame *panelShadow() const { return m_shadow; }
    QLabel *background() const { return m_background; }
    QLabel *portIcon() const { return m_portIcon; }
    QMenu *portMenu() const { return m_portMenu; }
    // The icon of status field 0 for a port state 1..4 (none for others).
    void setPortStateIcon(int state);
    // The legend of the port states in the pop-up of status field 0 (texts of the first
    // language, whichever language the window speaks).
    void setPortLegend(const QStringList &items);
    // The start and command keys take effect only while the settings dialog is closed.
    void setKeysEnabled(bool on) { m_keysEnabled = on; }

    // The station's system format as menu title 3 shows it, and its firmware version.
    void setStationFormat(const QString &name, const QString &firmware);
    QMenu *formatMenu() const { return m_formatMenu; }
    // A command station found on the link (or gone) after the settings were applied: the
    // panel's monitors and the format menu come and go with it.
    void setStationOnLink(bool on);

    // Menu bar, panel and status texts in the current language.
    void retranslate();
    // UI text n of the current language.
    QString text(int n) const;

    // The window stays above the desktop's other windows while the menu waits for the user.
    bool staysOnTop() const { return windowFlags().testFlag(Qt::WindowStaysOnTopHint); }
    void setStaysOnTop(bool on);
    // A page handed to the browser comes up in front: the window steps back until the user
    // has left it and comes back to it.
    void stepBackForOutsideWindow();

Q_SIGNALS:
    void closeRequested();

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    QAction *makeAction(Command c, int key = 0);
    void buildPanel();
    void layoutPanel();
    void buildStatusBar();
    void fitStatusFields();
    // The status fields as the window is made: port states, program and computer, clock.
    static constexpr int kStatusWidths[3] = {150, 470, 130};

    const common::LanguageTexts &m_texts;
    bool m_stationOnLink;
    std::map<Command, QAction *> m_actions;
    std::map<int, Command> m_keys;   // key -> command
    bool m_keysEnabled = true;
    std::map<int, QPushButton *> m_buttons;
    QFrame *m_panel = nullptr;
    QFrame *m_shadow = nullptr;
    QLabel *m_background = nullptr;
    QLabel *m_portIcon = nullptr;
    QLabel *m_header = nullptr;
    QMenu *m_portMenu = nullptr;
    QMenu *m_formatMenu = nullptr;
    QString m_formatName;
    std::array<QLabel *, 3> m_status{};
    bool m_allowClose = false;
    bool m_topOnReturn = false;   // stepped back for an outside window
    bool m_leftSinceStepBack = false;

public:
    // The exit closes the window for good.
    void allowClose() { m_allowClose = true; }
};

} // namespace hubmenu
