#pragma once

#include <QAction>
#include <QHash>
#include <QObject>

#include <functional>
#include <string>

namespace routeedit {

// Command ids of the menus, the toolbar and the buttons.
enum Command : int {
    CmdOpenDiagram = 3,
    CmdOtherRoute = 79,
    CmdHelp = 83,
    CmdQuit = 84,
    CmdSave = 248,
    CmdDeleteAllRoutes = 251,
    CmdLanguageGerman = 258, // 258..261: languages 1..4
    CmdLanguageFrench = 261,
    CmdSxBit = 412,
    CmdPause = 413,
    CmdLoco = 414,
    CmdSound = 415,
};

// Every command of routeedit's menus and toolbar as one QAction, made once, by its id.
class RouteEditActions : public QObject {
    Q_OBJECT
public:
    using TextLookup = std::function<std::string(int)>;

    explicit RouteEditActions(QObject *parent = nullptr);

    QAction *action(int id) const { return m_actions.value(id); }

    // Captions and tool tips in the current language; the check mark on the language.
    void retranslate(const TextLookup &text, int language);

Q_SIGNALS:
    void command(int id);

private:
    QAction *make(int id, int captionText, int toolTipText, const QIcon &icon);

    QHash<int, QAction *> m_actions;
    QHash<int, int> m_captionText;
    QHash<int, int> m_toolTipText;
};

} // namespace routeedit
