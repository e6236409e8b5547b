#pragma once

#include "ModulePanel.h"

#include <QMainWindow>

#include <array>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;

namespace common {
class LanguageTexts;
}

namespace busconf::ui {

// The lamps of the status bar.
enum class Lamp { None, Green, Yellow, Red, Blue };

// busconf's main window: the menus, the page area, the bus-line options, the settings and
// quit buttons and the four status fields (ports, track power, mode, clock). Each command is
// one action made here; the controller connects them.
class BusconfWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 700;
    static constexpr int kClientHeight = 610;

    explicit BusconfWindow(const common::LanguageTexts &texts, QWidget *parent = nullptr);

    // Menus, buttons and captions in the texts' language; the language's item is ticked.
    void retranslate(int language);

    ModulePanel *modulePanel() const { return m_modules; }
    QPushButton *readButton() const { return m_readButton; }
    QPushButton *programButton() const { return m_programButton; }
    QPushButton *clearButton() const { return m_clearButton; }
    QPushButton *defaultsButton() const { return m_defaultsButton; }
    QPushButton *settingsButton() const { return m_settingsButton; }
    QPushButton *quitButton() const { return m_quitButton; }
    QRadioButton *busLineOption(int line) const { return m_lines[size_t(line)]; }
    QLabel *statusField(int field) const { return m_fields[size_t(field)]; }
    QMenu *portPopup() const { return m_portPopup; }

    void setPortStatus(const QString &text, Lamp lamp);
    void setModeStatus(const QString &text, Lamp lamp);
    void setPowerStatus(const QString &text);
    void setClockText(const QString &text);
    // The option of the current line set; the options of lines not in use disabled, each
    // with its COM port in the tooltip.
    void showBusLines(int current, const std::array<bool, 9> &enabled, const std::array<int, 9> &ports);

    QAction *settingsAction = nullptr;
    std::array<QAction *, 4> languageActions{};
    QAction *quitAction = nullptr;
    QAction *manualWindowAction = nullptr;
    QAction *helpAction = nullptr;
    QAction *savePrefsAction = nullptr;   // F2, no menu item

Q_SIGNALS:
    // The user asked to close the window; the controller asks and runs the exit.
    void closeRequested();
    void busLineChosen(int line);
    void powerFieldClicked();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString t(int n) const;

    const common::LanguageTexts &m_texts;
    QMenu *m_programMenu = nullptr;
    QMenu *m_toolsMenu = nullptr;
    QMenu *m_helpMenu = nullptr;
    QMenu *m_portPopup = nullptr;
    ModulePanel *m_modules = nullptr;
    QPushButton *m_readButton = nullptr;
    QPushButton *m_programButton = nullptr;
    QPushButton *m_clearButton = nullptr;
    QPushButton *m_defaultsButton = nullptr;
    QWidget *m_busLineFrame = nullptr;
    std::array<QRadioButton *, 9> m_lines{};
    QPushButton *m_settingsButton = nullptr;
    QPushButton *m_quitButton = nullptr;
    std::array<QLabel *, 4> m_fields{};
    std::array<QLabel *, 2> m_lamps{};
};

} // namespace busconf::ui
