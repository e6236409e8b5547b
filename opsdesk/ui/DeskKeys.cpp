#include "DeskKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QShortcut>

namespace opsdesk {

DeskKeys::DeskKeys(QObject *parent) : QObject(parent)
{
    qApp->installEventFilter(this);
}

DeskKeys::~DeskKeys()
{
    qApp->removeEventFilter(this);
}

void DeskKeys::add(const QKeySequence &key, std::function<void()> action)
{
    m_keys.push_back({key, std::move(action)});
    for (const QPointer<QWidget> &window : m_windows)
        if (window)
            bind(window, m_keys.size() - 1);
}

void DeskKeys::addEverywhere(const QKeySequence &key, std::function<void()> action)
{
    m_everywhere.push_back({key, action});
    add(key, std::move(action));
}

void DeskKeys::AddMainShortcuts(QWidget *window)
{
    if (!window || binds(window))
        return;
    m_windows.removeAll(nullptr);
    m_windows.append(window);
    for (size_t key = 0; key < m_keys.size(); ++key)
        bind(window, key);
}

bool DeskKeys::binds(const QWidget *window) const
{
    for (const QPointer<QWidget> &w : m_windows)
        if (w && w == window)
            return true;
    return false;
}

void DeskKeys::bind(QWidget *window, size_t key)
{
    auto *shortcut = new QShortcut(m_keys[key].sequence, window);
    // Bound to the window and what it holds, not to the window as a whole: a throttle is a
    // tool window of the main window, whose window-wide keys would be live in it too and
    // make every key of the throttle ambiguous.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, [this, key] { m_keys[key].action(); });
}

bool DeskKeys::eventFilter(QObject *watched, QEvent *event)
{
    // A key press reaches a widget only when no shortcut took it: in a window without the
    // table (a modal box, the file requester) the keys that work everywhere act here.
    if (event->type() == QEvent::KeyPress && !m_everywhere.empty()) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QKeySequence pressed(QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())));
        for (const Key &k : m_everywhere)
            if (k.sequence.matches(pressed) == QKeySequence::ExactMatch) {
                key->accept();
                k.action();
                return true;
            }
    }
    // A text field claims Shift with a key as typing; in the desk's windows the table
    // comes first (Shift+1..5 choose pages), and a Shift key it lacks is typed as before.
    // Capital letters stay typing whatever the table holds.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        auto *widget = qobject_cast<QWidget *>(watched);
        const bool letter = key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z;
        if (widget && key->modifiers() == Qt::ShiftModifier && !letter && binds(widget->window())) {
            key->ignore();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace opsdesk
