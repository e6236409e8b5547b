/*
 * Creates one QAction per command id and keeps it in m_actions, so that menus, toolbar and
 * shortcuts share the same object and its checked, hidden and text state. The constructor first
 * gathers the text numbers, then makes the actions and adds icons, groups and keys. Texts are not
 * set there: retranslate must run before the actions can show any, and again after a language
 * change. A triggered action leaves through the command signal with its id.
 */
#include "EditorActions.h"

#include "ToolIcons.h"

#include "common/ui/Pictures.h"
#include "common/ui/WindowHelpers.h"
#include "trackdraw/EditorMenus.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace trackdraw {

namespace {

// Walks the sub-menus as well. The first text found for an id stays, so the menu bar, collected
// before the drop-down menus, decides the text of a command that is in both.
void collectTexts(const std::vector<MenuEntry> &entries, std::map<int, int> &textOf)
{
    for (const MenuEntry &e : entries) {
        if (e.kind == MenuEntry::Item && !textOf.count(e.id))
            textOf[e.id] = e.text;
        collectTexts(e.items, textOf);
    }
}

// The language items 29..32 and their menu texts 941..944.
constexpr int kLanguageText = 941;

} // namespace

EditorActions::EditorActions(QObject *parent) : QObject(parent), m_tools(new QActionGroup(this))
{
    m_tools->setExclusive(true);
    for (const MenuLayout &m : menuBarMenus())
        collectTexts(m.items, m_textOf);
    for (int n : popupMenuNumbers())
        collectTexts(toolbarMenu(n)->items, m_textOf);
    // The recent items exist from the start, hidden while unused.
    for (int id = CmdFirstRecent; id <= CmdLastRecent; ++id) {
        m_recent.push_back(make(id));
        m_recent.back()->setVisible(false);
    }
    // Ids that already have an action are left alone, so this list may overlap the recent items.
    for (int id : allCommandIds())
        make(id);
    for (const ToolButtonSpec &b : toolbarButtons()) {
        // The action is used without a null check, so a toolbar id must have been made by one of
        // the loops above.
        QAction *a = action(b.id);
        m_toolTipOf[b.id] = b.toolTip;
        a->setIcon(toolIcon(b.id));
        // Tools join the exclusive group, where checking one unchecks the other; a toggle is
        // checkable on its own.
        if (b.kind == ToolButtonSpec::Tool || b.kind == ToolButtonSpec::ToolWithMenu) {
            a->setCheckable(true);
            m_tools->addAction(a);
        } else if (b.kind == ToolButtonSpec::Toggle) {
            a->setCheckable(true);
        }
    }
    // Each language with its flag.
    for (int id = CmdGerman; id <= CmdFrench; ++id) {
        QAction *language = make(id);
        language->setCheckable(true);
        language->setIcon(common::ui::languageFlagIcon(1 + id - CmdGerman));
    }
    action(CmdHelp)->setIcon(toolIcon(CmdHelpButton));
    action(CmdSaveAs)->setIcon(toolIcon(CmdSave));
    // The page keys, R and F1 answer in every window of the editor (its palettes, lists and
    // dialogs too), not only in the main window.
    for (const ShortcutSpec &k : mainShortcuts()) {
        // Indexed by the modifier of the shortcut, which must be 0 to 3: none, Ctrl, Alt, Shift.
        static const int modifiers[] = {0, Qt::CTRL, Qt::ALT, Qt::SHIFT};
        // Shift with a digit types the shifted character on most keyboards; the key is
        // the digit's own key all the same.
        common::ui::setApplicationKey(make(k.id), QKeySequence(modifiers[k.modifier] | k.key));
        m_shortcuts.push_back(action(k.id));
    }
    common::ui::setApplicationKey(action(CmdHelpButton), QKeySequence(Qt::Key_F1));
}

// Returns the existing action when there is one, so calling it twice for an id does not connect
// the signal twice. The object name carries the id, and checkedTool reads it back from there.
QAction *EditorActions::make(int id)
{
    if (QAction *a = action(id))
        return a;
    auto *a = new QAction(this);
    a->setObjectName(QStringLiteral("cmd%1").arg(id));
    connect(a, &QAction::triggered, this, [this, id] { Q_EMIT command(id); });
    m_actions[id] = a;
    return a;
}

QAction *EditorActions::action(int id) const
{
    auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

int EditorActions::checkedTool() const
{
    QAction *a = m_tools->checkedAction();
    // Skips the three letters of "cmd": "cmd15" gives 15.
    return a ? a->objectName().mid(3).toInt() : 0;
}

void EditorActions::checkTool(int id)
{
    // An id outside the tool group is ignored. setChecked does not emit triggered, so no command
    // goes out.
    if (QAction *a = action(id); a && a->actionGroup() == m_tools)
        a->setChecked(true);
}

void EditorActions::setRecentFiles(const std::vector<std::string> &paths)
{
    m_recentPaths.clear();
    for (const std::string &p : paths) {
        if (m_recentPaths.size() == size_t(kRecentShown))
            break;
        // Blank entries take up no place: "a", " ", "b" become items 1 and 2.
        if (QString::fromStdString(p).trimmed().isEmpty())
            continue;
        m_recentPaths.push_back(p);
    }
    for (size_t i = 0; i < m_recent.size(); ++i) {
        const bool used = i < m_recentPaths.size();
        m_recent[i]->setVisible(used);
        const QString path = used ? QString::fromStdString(m_recentPaths[i]) : QString();
        m_recent[i]->setData(path);
        // The path is inserted last, so a "%1" inside it is not taken for a placeholder.
        m_recent[i]->setText(used ? QStringLiteral("%1   %2").arg(i + 1).arg(path) : QString());
    }
}

QString EditorActions::recentPath(const QAction *action)
{
    return action ? action->data().toString() : QString();
}

void EditorActions::retranslate(const std::function<QString(int)> &text, int language)
{
    for (auto &[id, a] : m_actions) {
        // The text of a recent item is its path, which has no language line and would be lost
        // here.
        if (id >= CmdFirstRecent && id <= CmdLastRecent)
            continue;
        if (id >= CmdGerman && id <= CmdFrench) {
            a->setText(text(kLanguageText + id - CmdGerman));
            // The language items are in no group, so the tick is set or removed on each one;
            // language 1 is the first item.
            a->setChecked(id - CmdGerman + 1 == language);
            continue;
        }
        auto t = m_textOf.find(id);
        auto tip = m_toolTipOf.find(id);
        const QString tipText = tip != m_toolTipOf.end() ? text(tip->second) : QString();
        // A command without a menu text takes its tooltip as text, and one without a tooltip takes
        // its text as tooltip.
        a->setText(t != m_textOf.end() ? text(t->second) : tipText);
        a->setToolTip(tipText.isEmpty() ? a->text() : tipText);
    }
}

// Sub-menu titles are looked up while filling and are not in m_actions, so retranslate does not
// reach them; a new language needs the menu filled again.
void EditorActions::fillMenu(QMenu *menu, const std::vector<MenuEntry> &entries,
                             const std::function<QString(int)> &text)
{
    for (const MenuEntry &e : entries) {
        switch (e.kind) {
        case MenuEntry::Item:
            menu->addAction(action(e.id));
            break;
        case MenuEntry::Separator:
            menu->addSeparator();
            break;
        case MenuEntry::Submenu:
            fillMenu(menu->addMenu(text(e.text)), e.items, text);
            break;
        case MenuEntry::LanguageItems:
            for (int id = CmdGerman; id <= CmdFrench; ++id)
                menu->addAction(action(id));
            break;
        case MenuEntry::RecentItems:
            // Hidden items are added too, so a later setRecentFiles shows up in menus that are
            // already filled.
            for (QAction *a : m_recent)
                menu->addAction(a);
            break;
        }
    }
}

} // namespace trackdraw
