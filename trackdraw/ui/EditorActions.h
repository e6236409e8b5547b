#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <string>
#include <vector>

class QAction;
class QActionGroup;
class QMenu;
class QWidget;

namespace trackdraw {

struct MenuEntry;

// Every command of the editor as one QAction, made here once with its text number and
// icon; the menu bar, the toolbar, the drop-down menus and the tests use these actions.
// Triggering one emits command with its id.
class EditorActions : public QObject {
    Q_OBJECT
public:
    explicit EditorActions(QObject *parent = nullptr);

    QAction *action(int id) const;
    // The tool buttons 15..26 form one group: one of them is checked at a time.
    QActionGroup *toolGroup() const { return m_tools; }
    // The checked tool, 0 when none is.
    int checkedTool() const;
    void checkTool(int id);

    // The recent diagrams as items 846.. (at most eight of the non-blank entries); each
    // item keeps its whole path.
    void setRecentFiles(const std::vector<std::string> &paths);
    const std::vector<QAction *> &recentActions() const { return m_recent; }
    // The actions of the shortcut keys without a menu item (added to the main window).
    const std::vector<QAction *> &shortcutActions() const { return m_shortcuts; }
    // The path of a recent item's action.
    static QString recentPath(const QAction *action);

    // Texts, tooltips and the language ticks anew.
    void retranslate(const std::function<QString(int)> &text, int language);

    // Fills a menu from its entries (items, separators, sub-menus, the language items and
    // the recent items).
    void fillMenu(QMenu *menu, const std::vector<MenuEntry> &entries, const std::function<QString(int)> &text);

Q_SIGNALS:
    void command(int id);

private:
    QAction *make(int id);

    std::map<int, QAction *> m_actions;
    std::map<int, int> m_textOf;        // menu text of each command
    std::map<int, int> m_toolTipOf;     // toolbar tooltip of each command
    QActionGroup *m_tools;
    std::vector<QAction *> m_recent;
    std::vector<QAction *> m_shortcuts;
    std::vector<std::string> m_recentPaths;
};

} // namespace trackdraw
