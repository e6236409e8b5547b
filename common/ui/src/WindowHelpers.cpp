/*
 * Gives windows and their gadgets shared behaviour: completion while typing in combo boxes, tool
 * tip markup, a startup window, and answers to Esc, Return and close requests. Completion keeps
 * one state for the whole program, while the key handling marks each window or gadget with dynamic
 * properties that are read back when a key arrives. answerKeys() ties the key parts together: it
 * marks the default button, installs an event filter for Return and adds the Esc shortcut.
 * returnPresses() lets a part of the window name its own button, which the filter prefers to the
 * default.
 */
#include "common/ui/WindowHelpers.h"

#include "common/LanguageTexts.h"
#include "common/ProgramVersion.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QToolTip>
#include <QWidget>

namespace common::ui {

namespace {

// The system's upper case on code page 1252 letters: a..z and U+00E0..U+00FF minus 32.
QString upperCase1252(const QString &text)
{
    // One character always becomes one character, so lengths measured on the result also fit the
    // original text; QString::toUpper() would turn a sharp s into two letters. For example U+00E9
    // becomes U+00C9.
    QString out = text;
    for (QChar &c : out) {
        char16_t u = c.unicode();
        if ((u >= u'a' && u <= u'z') || (u >= 0xE0 && u <= 0xFF))
            c = QChar(static_cast<char16_t>(u - 32));
    }
    return out;
}

// The one remembered completion of the program: which box, and the text length then.
struct TypeAheadState {
    // Empties itself when the box is deleted, so a later box at the same address is not mistaken
    // for it.
    QPointer<QComboBox> combo;
    qsizetype length = 0;
    // True while the completion itself changes the box, so that handlers of those changes cannot
    // start another one.
    bool busy = false;
};

TypeAheadState &typeAheadState()
{
    static TypeAheadState state;
    return state;
}

} // namespace

QString BuildMainWindowTitle(const common::LanguageTexts &texts)
{
    return QString::fromStdString(common::BuildMainWindowTitle(texts.uiText(40)));
}

// The window deletes itself when closed, so the returned pointer is good only until then.
QWidget *ShowStartupVersionWindow(const QString &text)
{
    auto *window = new QWidget(nullptr, Qt::Dialog | Qt::WindowTitleHint);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setObjectName(QStringLiteral("startupVersionWindow"));
    window->setWindowTitle(QString::fromStdString(common::startupWindowTitle()));
    window->setFixedSize(300, 40);
    auto *label = new QLabel(text, window);
    label->setObjectName(QStringLiteral("startupText"));
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(10, 10, 280, 20);
    window->setCursor(Qt::WaitCursor);

    QScreen *screen = QGuiApplication::primaryScreen();
    if (screen) {
        QRect area = screen->geometry();
        // Half of the fixed 300 by 40 size, so the window's middle lands on the screen's middle,
        // where the wait cursor is then put as well.
        window->move(area.center() - QPoint(150, 20));
        QCursor::setPos(screen, area.center());
    }
    window->show();
    // Lets the window be drawn now, since the caller may work on for a while before the event loop
    // runs.
    QCoreApplication::processEvents();
    return window;
}

// Selects the first item that begins with the typed text, ignoring case, and marks the added rest
// so that the next key replaces it. With Paris and Prague in the list, "p" gives "Paris" with
// "aris" marked; typing "r" leaves "Pr", which is longer than the remembered 1, so Prague is
// found. Backspace instead leaves "P", no longer than before, and nothing is completed.
void SelectComboItemByTyping(QComboBox *combo)
{
    if (!combo || !combo->lineEdit())
        return;
    TypeAheadState &state = typeAheadState();
    if (state.busy)
        return;
    QLineEdit *edit = combo->lineEdit();
    const QString typed = upperCase1252(edit->text());
    const qsizetype length = typed.size();
    if (state.combo == combo && length <= state.length) {
        state.length = length;   // the user is deleting: complete nothing
        return;
    }
    if (length == 0)
        return;
    // Forgotten until a match is found: after text that fits no item, even a shorter text is
    // searched again.
    state.combo = nullptr;
    for (int i = 0; i < combo->count(); ++i) {
        const QString item = combo->itemText(i);
        if (item.size() < length || upperCase1252(item.left(length)) != typed)
            continue;
        state.busy = true;
        // The index comes first because changing it rewrites the edit text, which would lose the
        // marked part.
        combo->setCurrentIndex(i);
        edit->setText(item);   // also when the item was already the current one
        edit->setSelection(static_cast<int>(length), static_cast<int>(item.size() - length));
        state.busy = false;
        state.combo = combo;
        state.length = length;
        return;
    }
}

void makeValueCombo(QComboBox *combo, ComboTyping typing)
{
    // Must come first: the box has no line edit to connect to until it is editable.
    combo->setEditable(true);
    // Qt's own completer would otherwise change the text alongside SelectComboItemByTyping().
    combo->setCompleter(nullptr);
    combo->setInsertPolicy(QComboBox::NoInsert);
    if (typing == ComboTyping::CompleteTyped)
        QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, combo,
                         [combo](const QString &) { SelectComboItemByTyping(combo); });
}

QString toolTipMarkup(const QString &text, const QString &title, int icon)
{
    // Escaping comes before the line breaks are put in, or the <br/> tags would be escaped too and
    // shown as text.
    QString body = text.toHtmlEscaped();
    body.replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
    QString html;
    if (!title.isEmpty()) {
        QString sign;
        switch (icon) {
        case ToolTipInfo:
            sign = QStringLiteral("\u2139 ");
            break;
        case ToolTipWarning:
            sign = QStringLiteral("\u26A0 ");
            break;
        case ToolTipError:
            sign = QStringLiteral("\u2716 ");
            break;
        default:
            break;
        }
        html = QStringLiteral("<b>%1%2</b><br/>").arg(sign, title.toHtmlEscaped());
    }
    html += body;
    // Wider tips wrap at the maximum width; shorter ones keep their own width.
    QFontMetrics metrics(QToolTip::font());
    if (metrics.horizontalAdvance(text) > kToolTipMaxWidth || metrics.horizontalAdvance(title) > kToolTipMaxWidth)
        return QStringLiteral("<table width=\"%1\"><tr><td>%2</td></tr></table>").arg(kToolTipMaxWidth).arg(html);
    return QStringLiteral("<qt>%1</qt>").arg(html);
}

void SetGadgetToolTip(QWidget *window, QWidget *gadget, const QString &text, const QString &title, int icon)
{
    (void)window;
    if (!gadget)
        return;
    gadget->setToolTip(toolTipMarkup(text, title, icon));
}

// For a window's close event: the close goes through only once "kvClosing" is set to true on the
// window. Until then the event is ignored and the window stays open, also when Esc asked for it;
// the result tells the caller which case it was.
bool acceptCloseFromOwner(QWidget *window, QCloseEvent *event)
{
    if (window->property("kvClosing").toBool()) {
        event->accept();
        return true;
    }
    event->ignore();
    return false;
}

void closeOnEscape(QWidget *window)
{
    // A second Esc shortcut on the window would make both ambiguous, and neither would fire.
    if (window->property("kvClosesOnEscape").toBool())
        return;
    window->setProperty("kvClosesOnEscape", true);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    escape->setContext(Qt::WindowShortcut);
    // close() sends a close event, so Esc passes the same checks as the window's close button.
    QObject::connect(escape, &QShortcut::activated, window, [window] { window->close(); });
}

namespace {
// No push button of the window takes Return for itself; the default button is the one marked.
void markDefaultButton(QWidget *window, QAbstractButton *defaultButton)
{
    for (QPushButton *button : window->findChildren<QPushButton *>()) {
        // In a dialog, an auto-default button would take Return whenever it has the focus.
        button->setAutoDefault(false);
        button->setDefault(button == defaultButton);
    }
}

// Sees the Return that reached the window because no gadget inside took it. At each show it
// marks the buttons again, so buttons made after answerKeys() take no Return either.
class ReturnPressesDefault final : public QObject {
public:
    // The window is the parent, so the filter lives as long as the window it watches.
    ReturnPressesDefault(QWidget *window, QAbstractButton *button) : QObject(window), m_button(button) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != parent())
            return false;
        if (event->type() == QEvent::Show) {
            markDefaultButton(static_cast<QWidget *>(watched), m_button);
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        // Enter on the number pad carries the keypad modifier and still counts as plain;
        // Shift+Return, for one, is passed on.
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        QAbstractButton *button = buttonFor(QApplication::focusWidget(), static_cast<QWidget *>(watched));
        if (button && button->isEnabled() && button->isVisible())
            button->click();
        // Taken even when the button is disabled, hidden or gone, so Return does not go on to the
        // window's own handling.
        key->accept();
        return true;
    }

private:
    // The button of the focused gadget's own part of the window, else the window's default.
    QAbstractButton *buttonFor(QWidget *focus, QWidget *window) const
    {
        // Climbs from the focused gadget towards the window and the nearest mark wins, so marking
        // a panel serves the gadgets inside it.
        for (QWidget *w = focus; w && w != window; w = w->parentWidget())
            if (auto *own = qobject_cast<QAbstractButton *>(w->property("kvReturnButton").value<QObject *>()))
                return own;
        return m_button;
    }

    QPointer<QAbstractButton> m_button;
};
} // namespace

// The mark covers the gadget and what it contains. A null button counts as no mark, and the search
// goes on to the parent.
void returnPresses(QWidget *gadget, QAbstractButton *button)
{
    gadget->setProperty("kvReturnButton", QVariant::fromValue(static_cast<QObject *>(button)));
}

void answerKeys(QWidget *window, QAbstractButton *defaultButton)
{
    markDefaultButton(window, defaultButton);
    if (!window->property("kvAnswersReturn").toBool()) {
        window->setProperty("kvAnswersReturn", true);
        window->installEventFilter(new ReturnPressesDefault(window, defaultButton));
    }
    closeOnEscape(window);
}

void setApplicationKey(QAction *action, const QKeySequence &key)
{
    action->setShortcut(key);
    // The key works in whichever window of the application is active, so two enabled actions must
    // not share one.
    action->setShortcutContext(Qt::ApplicationShortcut);
}

} // namespace common::ui
