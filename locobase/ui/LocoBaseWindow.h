#pragma once

#include "LocoEditorForm.h"

#include <QMainWindow>

#include <array>

class QAction;
class QPushButton;
class QLabel;

namespace locobase::ui {

// The main window: the editor form, the command buttons below it, the menus and the
// status bar. Each command is one action made here; the controller connects them.
class LocoBaseWindow : public QMainWindow {
    Q_OBJECT
public:
    LocoBaseWindow(const LocoTexts &texts, int language, QWidget *parent = nullptr);

    LocoEditorForm *form() const { return m_form; }
    void showStatus(const QString &text);
    QString statusText() const;
    // Status-bar fields 1 and 2: the state of the COM ports and the clock.
    // A port's state in the status bar: its text and its picture.
    void showPortState(const QString &text, const QString &pictureName);
    QString portStateText() const;
    QString portStatePicture() const { return m_portPicture; }
    const QLabel *portStateIcon() const { return m_portIcon; }
    void showClock(const QString &text);

    QAction *saveAction = nullptr;
    QPushButton *registerButton = nullptr;   // the register handshake (button 712)
    QAction *deleteAction = nullptr;
    QAction *newAction = nullptr;
    std::array<QAction *, 4> languageActions{};
    QAction *importAction = nullptr;
    QAction *exitAction = nullptr;
    QAction *nextAction = nullptr;
    QAction *previousAction = nullptr;
    QAction *firstAction = nullptr;
    QAction *lastAction = nullptr;
    QAction *renameAction = nullptr;
    QAction *settingsAction = nullptr;
    QAction *helpAction = nullptr;
    QAction *throttleAction = nullptr;
    QAction *printAction = nullptr;
    QAction *categoryAction = nullptr;
    QAction *measureAction = nullptr;

Q_SIGNALS:
    // The user asked to close the window; the controller runs the exit.
    void closeRequested();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QString t(int n) const;

    const LocoTexts &m_texts;
    LocoEditorForm *m_form = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_portState = nullptr;
    QLabel *m_portIcon = nullptr;
    QString m_portPicture;
    QLabel *m_clock = nullptr;
};

} // namespace locobase::ui
