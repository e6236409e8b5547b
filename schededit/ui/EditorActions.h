#pragma once

#include <QAction>
#include <QHash>
#include <QObject>

#include <functional>
#include <string>

namespace schededit {

// Command ids of the editor's menus and toolbar.
namespace cmd {
enum : int {
    Open = 0,
    LoadLayout = 1,
    LayoutView = 2,
    Save = 3,
    SaveAs = 4,
    CopyFromFile = 5,
    ImportOld = 6,
    Print = 7,
    LanguageFirst = 8, // 8..11: German, English, Italian, French
    LanguageLast = 11,
    RecentFirst = 12, // 12..19: the recent timetables
    RecentLast = 19,
    Exit = 20,
    CutLine = 21,
    CopyLine = 22,
    PasteLine = 23,
    InsertLine = 24,
    JumpDisplay = 25,
    ReplaceLoco = 26,
    FindCommand = 27,
    MoveCopy = 28,
    MoveMove = 29,
    CopyLines = 30,
    RenameSequence = 31,
    Help = 32,
    NewFromMenu = 33,
    NewFromToolbar = 600,
    PrintDefault = 605,
    Undo = 607,
    GroupFirst = 650, // 650..675: the group buttons A..Z
    GroupLast = 675,
};
} // namespace cmd

// Every command of the menus and the main toolbar as one QAction, made once, by its id. A
// toolbar button that does what a menu item does is that menu item's action.
class EditorActions : public QObject {
    Q_OBJECT
public:
    using TextLookup = std::function<std::string(int)>;

    explicit EditorActions(QObject *parent = nullptr);

    QAction *action(int id) const { return m_actions.value(id); }
    // The main toolbar in its order, kSeparator between the groups of buttons.
    static constexpr int kSeparator = -1;
    static const QList<int> &toolbarOrder();

    // Captions and tool tips in the current language (menu texts by number).
    void retranslate(const TextLookup &menuText);

Q_SIGNALS:
    void command(int id);

private:
    QAction *make(int id, int captionText, int toolTipText, const QIcon &icon = QIcon());

    QHash<int, QAction *> m_actions;
    QHash<int, int> m_captionText;
    QHash<int, int> m_toolTipText;
};

} // namespace schededit
