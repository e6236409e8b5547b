#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <deque>
#include <functional>

namespace opsdesk {

// The desk's keyboard keys: one table, bound by one routine to every window that takes
// them (the main window and the throttle windows). A key works wherever the focus is in
// such a window, in a text field too: a Shift key goes to the table first and is typed
// only when the table has no such key.
class DeskKeys final : public QObject {
public:
    explicit DeskKeys(QObject *parent = nullptr);
    ~DeskKeys() override;

    // Adds a key; the windows bound already take it at once, later ones when bound.
    void add(const QKeySequence &key, std::function<void()> action);
    // A key that works in every window of the program, a modal box or the file requester
    // included (the stop): the bound windows take it as any key of the table, every other
    // window through the program's event filter.
    void addEverywhere(const QKeySequence &key, std::function<void()> action);
    // Binds every key of the table to the window, for as long as the window lives.
    void AddMainShortcuts(QWidget *window);
    bool binds(const QWidget *window) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void bind(QWidget *window, size_t key);

    struct Key {
        QKeySequence sequence;
        std::function<void()> action;
    };
    std::deque<Key> m_keys;
    std::deque<Key> m_everywhere;
    QList<QPointer<QWidget>> m_windows;
};

} // namespace opsdesk
