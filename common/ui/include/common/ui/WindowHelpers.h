#pragma once

#include <QString>

class QAbstractButton;
class QAction;
class QCloseEvent;
class QComboBox;
class QKeySequence;
class QWidget;

namespace common {
class LanguageTexts;
}

// Small helpers that many windows share: titles, the start-up window, type-ahead in
// editable combo boxes and gadget tooltips.
namespace common::ui {

// The main window's title from the program's UI text 40 and the version.
QString BuildMainWindowTitle(const common::LanguageTexts &texts);

// The small start-up window (300 x 40, centred, "KALVORA  V" + version) showing text,
// with the wait cursor and the mouse pointer moved to the screen's centre. Pending
// events are processed before it returns. The caller closes the window at the end of
// its start-up; it deletes itself when closed.
QWidget *ShowStartupVersionWindow(const QString &text);

// Completes the text typed into an editable combo box to the first item that begins
// with it (letter case ignored), selecting the item and marking the completed tail.
// Deleting (a text no longer than at the last completion in the same box) completes
// nothing. Call it each time the user edits the text.
void SelectComboItemByTyping(QComboBox *combo);
// How an editable combo box takes what the user types.
enum class ComboTyping {
    KeepTyped,      // what is typed stays as typed
    CompleteTyped,  // SelectComboItemByTyping completes it from the items on every edit
};
// Makes a combo box editable for a value a dialog or form shows and takes: what the field shows
// is what closing with OK takes, however the user closes it (the button, Return in any field,
// Tab through to Return). Qt's own completer is left out, since on Return it puts its current
// completion (the first item when nothing was typed) over a field whose text is selected, as
// it is after Tab; typed texts are never inserted as items. The editors' dialogs and forms
// make their value combos so.
void makeValueCombo(QComboBox *combo, ComboTyping typing);

// Tooltip icons.
enum ToolTipIcon { ToolTipNoIcon = 0, ToolTipInfo = 1, ToolTipWarning = 2, ToolTipError = 3 };
constexpr int kToolTipMaxWidth = 180;

// The tooltip markup: the text, wrapped at 180 pixels; above it, when title is not
// empty, the title in bold with its icon.
QString toolTipMarkup(const QString &text, const QString &title, int icon);
// Gives gadget that tooltip; it lives as long as the gadget. window is the gadget's
// owner window (kept for the callers' signature; the tooltip follows the gadget).
void SetGadgetToolTip(QWidget *window, QWidget *gadget, const QString &text, const QString &title = QString(),
                      int icon = ToolTipNoIcon);

// For a main window whose owner runs the shut-down: true (the event accepted) once the
// owner marked the window with the property "kvClosing"; otherwise the event is ignored
// and the caller tells its owner that the user asked to close.
bool acceptCloseFromOwner(QWidget *window, QCloseEvent *event);

// Esc closes the tool window (as its close button does) while it or one of its widgets has
// the keyboard; an open drop-down list takes its Esc first.
void closeOnEscape(QWidget *window);

// The keys every window and dialog answers alike. Return or Enter that the focused gadget
// leaves alone (a line edit, a spin box, a list, a push button after Tab) presses the
// default button, so the value typed is taken as its click takes it; nothing happens when
// there is none or it is disabled. No push button of the window takes Return for itself
// (so Return never runs a "Browse..." that merely has the focus). Esc closes the window as
// its close button does. Call it once the window's buttons exist.
void answerKeys(QWidget *window, QAbstractButton *defaultButton);

// In a window of answerKeys() with more than one part: Return in this gadget (or a gadget
// inside it) presses this button instead of the window's default.
void returnPresses(QWidget *gadget, QAbstractButton *button);

// Gives a command its key in every window of the program: the main window, its tool windows,
// lists and dialogs, with the focus in a field or a drop-down open there (a modal dialog keeps
// the keys for itself; a field takes the letters typed into it). The action must belong to a
// shown widget, as those of the menus and the main window do.
void setApplicationKey(QAction *action, const QKeySequence &key);

} // namespace common::ui
