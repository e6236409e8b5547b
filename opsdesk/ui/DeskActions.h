#pragma once

#include <QAction>
#include <QHash>
#include <QIcon>
#include <QObject>

#include <functional>
#include <string>

namespace opsdesk {

// Every command of the desk's menus and toolbar as one QAction, made once, by its command
// id. A toolbar button and a menu item with the same id are the same action; shortcuts
// and tests use it too.
class DeskActions : public QObject {
    Q_OBJECT
public:
    using TextLookup = std::function<std::string(int)>;

    explicit DeskActions(QObject *parent = nullptr);

    QAction *action(int id) const { return m_actions.value(id); }
    const QHash<int, QAction *> &all() const { return m_actions; }

    // Captions and tool tips in the current language (menu captions are UI texts 801..843,
    // tool tips UI texts 101..132).
    void retranslate(const TextLookup &uiText);

Q_SIGNALS:
    // A menu item, toolbar button or shortcut was used.
    void command(int id);

private:
    QAction *make(int id, int captionText, int toolTipText, bool toggle, const QIcon &icon);

    QHash<int, QAction *> m_actions;
    QHash<int, int> m_captionText;
    QHash<int, int> m_toolTipText;
};

} // namespace opsdesk
