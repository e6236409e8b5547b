/*
 * Builds the main window and reports what the user does, without carrying out any command itself.
 * Menu entries and most buttons trigger shared actions, so a listener needs to connect to the
 * action only. Texts are looked up once, during construction, so a change of language needs a new
 * window. Later calls change only the form and the status bar.
 */
#include "LocoBaseWindow.h"

#include "common/ui/Pictures.h"
#include "common/ui/WindowHelpers.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace locobase::ui {

// The actions come first because the menus and buttons below are built from them. The texts are
// kept by reference and must outlive the window.
LocoBaseWindow::LocoBaseWindow(const LocoTexts &texts, int language, QWidget *parent)
    : QMainWindow(parent), m_texts(texts)
{
    setWindowTitle(t(351));
    const auto action = [this](int text, const QKeySequence &key = {}) {
        auto *a = new QAction(t(text), this);
        // A standard key can be unbound on a platform, which gives an empty sequence and leaves
        // the action without a shortcut. A shortcut works only when its action belongs to a
        // widget, which the menus provide here, so an action with a key has to be in a menu.
        if (!key.isEmpty())
            a->setShortcut(key);
        return a;
    };
    saveAction = action(1, QKeySequence::Save);
    deleteAction = action(2);
    newAction = action(3, QKeySequence::New);
    importAction = action(245);
    exitAction = action(6, QKeySequence::Quit);
    nextAction = action(8, Qt::Key_PageDown);
    previousAction = action(9, Qt::Key_PageUp);
    firstAction = action(10, Qt::Key_Home);
    lastAction = action(11, Qt::Key_End);
    renameAction = action(281);
    settingsAction = action(268);
    helpAction = action(13, QKeySequence::HelpContents);
    throttleAction = action(234);
    printAction = action(4, QKeySequence::Print);
    categoryAction = action(278);
    measureAction = action(138);
    auto *languages = new QActionGroup(this);
    const int languageTexts[] = {230, 231, 232, 279};
    // Languages count from 1 and the array from 0: language 3 checks index 2, with text 232. The
    // order of languageTexts must therefore match the language numbers. A number outside 1 to 4
    // leaves no entry checked.
    for (size_t i = 0; i < languageActions.size(); ++i) {
        languageActions[i] = action(languageTexts[i]);
        languageActions[i]->setCheckable(true);
        languageActions[i]->setChecked(int(i) + 1 == language);
        languages->addAction(languageActions[i]);
    }

    QMenu *file = menuBar()->addMenu(t(0));
    file->addAction(saveAction);
    file->addAction(deleteAction);
    file->addAction(newAction);
    file->addAction(printAction);
    file->addSeparator();
    QMenu *languageMenu = file->addMenu(t(5));
    for (QAction *a : languageActions)
        languageMenu->addAction(a);
    file->addSeparator();
    file->addAction(importAction);
    file->addAction(categoryAction);
    file->addSeparator();
    file->addAction(settingsAction);
    file->addSeparator();
    file->addAction(exitAction);
    QMenu *navigate = menuBar()->addMenu(t(7));
    navigate->addAction(firstAction);
    navigate->addAction(previousAction);
    navigate->addAction(nextAction);
    navigate->addAction(lastAction);
    menuBar()->addMenu(t(280))->addAction(renameAction);
    menuBar()->addMenu(t(12))->addAction(helpAction);

    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    m_form = new LocoEditorForm(texts);
    layout->addWidget(m_form);
    auto *buttons = new QHBoxLayout;
    const auto button = [&](int text, QAction *target) {
        // The button shares only the trigger; a later change to the action's text or enabled state
        // does not reach it.
        auto *b = new QPushButton(t(text));
        connect(b, &QPushButton::clicked, target, &QAction::trigger);
        buttons->addWidget(b);
        return b;
    };
    const auto tip = [this](QWidget *gadget, int n) { common::ui::SetGadgetToolTip(this, gadget, t(n)); };
    tip(button(78, saveAction), 79);
    tip(button(80, newAction), 81);
    tip(button(82, deleteAction), 83);
    buttons->addSpacing(20);
    // These buttons take their labels from the actions, so they read the same as the Navigate
    // menu; only previous and next get a tip.
    for (QAction *a : {firstAction, previousAction, nextAction, lastAction}) {
        auto *b = new QPushButton(a->text());
        connect(b, &QPushButton::clicked, a, &QAction::trigger);
        buttons->addWidget(b);
        if (a == previousAction)
            tip(b, 85);
        else if (a == nextAction)
            tip(b, 87);
    }
    buttons->addStretch();
    tip(button(88, printAction), 89);
    // The command station's register handshake: shown once a command station's port is open.
    registerButton = new QPushButton(t(342));
    // An explicit hide() holds when the main window is shown, until the button itself is shown. It
    // has no action, so its click must be connected on the button.
    registerButton->hide();
    buttons->addWidget(registerButton);
    tip(button(138, measureAction), 139);
    tip(button(234, throttleAction), 235);
    tip(button(90, exitAction), 91);
    layout->addLayout(buttons);
    setCentralWidget(central);

    m_status = new QLabel;
    // The stretch of 1 gives the status text the width that the permanent fields to its right
    // leave over.
    statusBar()->addWidget(m_status, 1);
    m_portIcon = new QLabel;
    m_portIcon->setFixedSize(16, 16);
    statusBar()->addPermanentWidget(m_portIcon);
    m_portState = new QLabel;
    m_portState->setMinimumWidth(140);
    statusBar()->addPermanentWidget(m_portState);
    m_clock = new QLabel;
    m_clock->setMinimumWidth(110);
    statusBar()->addPermanentWidget(m_clock);
}

void LocoBaseWindow::showPortState(const QString &text, const QString &pictureName)
{
    m_portState->setText(text);
    // The name is kept because the label's pixmap cannot tell which picture it came from;
    // portStatePicture() returns it.
    m_portPicture = pictureName;
    m_portIcon->setPixmap(common::ui::picture(pictureName, QSize(16, 16)));
}

QString LocoBaseWindow::portStateText() const
{
    return m_portState->text();
}

void LocoBaseWindow::showClock(const QString &text)
{
    m_clock->setText(text);
}

QString LocoBaseWindow::t(int n) const
{
    return QString::fromStdString(m_texts.text(n));
}

void LocoBaseWindow::showStatus(const QString &text)
{
    m_status->setText(text);
}

QString LocoBaseWindow::statusText() const
{
    return m_status->text();
}

void LocoBaseWindow::closeEvent(QCloseEvent *event)
{
    // A close that the helper does not take as the owner's ends in a signal, leaving questions and
    // saving to the receiver. Whether the event is accepted is left to the helper, so it must be
    // called first.
    if (!common::ui::acceptCloseFromOwner(this, event))
        Q_EMIT closeRequested();
}

} // namespace locobase::ui
