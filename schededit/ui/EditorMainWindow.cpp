/*
 * Lays out the editor's main window and turns what the user does there into signals. Menus and
 * main toolbar share the actions held by EditorActions, so a change to such an action shows in
 * both places. Recent files and group buttons get actions made here, replaced each time their list
 * is set and reported through recentPicked and groupPicked. Closing is only requested from here:
 * the window stays open until allowClose has been called.
 */
#include "EditorMainWindow.h"

#include "EditorActions.h"

#include <QCloseEvent>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace schededit {

EditorMainWindow::EditorMainWindow(EditorActions &actions, QWidget *parent) : QMainWindow(parent), m_actions(actions)
{
    setObjectName(QStringLiteral("schededitMainWindow"));
    setProperty("kvMainWindow", true);
    // The grid's area.
    auto *area = new QWidget(this);
    area->setObjectName(QStringLiteral("gridArea"));
    setCentralWidget(area);

    m_mainToolBar = addToolBar(QStringLiteral("main"));
    m_mainToolBar->setObjectName(QStringLiteral("mainToolBar"));
    m_mainToolBar->setMovable(false);
    for (int id : EditorActions::toolbarOrder()) {
        if (id == EditorActions::kSeparator)
            m_mainToolBar->addSeparator();
        else
            m_mainToolBar->addAction(actions.action(id));
    }
    // The sequence, line and loco fields and the two check boxes in a row of their own,
    // so that none of them ends in a toolbar's overflow at the window's default width.
    addToolBarBreak();
    m_fieldToolBar = addToolBar(QStringLiteral("fields"));
    m_fieldToolBar->setObjectName(QStringLiteral("fieldToolBar"));
    m_fieldToolBar->setMovable(false);

    // The group buttons in two rows, A to M and N to Z; the grid window shows the panel.
    m_groupPanel = new QWidget(this);
    m_groupPanel->setObjectName(QStringLiteral("groupPanel"));
    auto *rows = new QVBoxLayout(m_groupPanel);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // The loop variable is a reference to the pointer, so the assignment fills m_groupRows itself;
    // a copy would leave both entries null.
    for (QToolBar *&row : m_groupRows) {
        row = new QToolBar(m_groupPanel);
        row->setToolButtonStyle(Qt::ToolButtonTextOnly);
        rows->addWidget(row);
    }
    // Takes up the spare height, so both rows stay together at the top of the panel.
    rows->addStretch();
}

void EditorMainWindow::BuildEditorMenu(const TextLookup &menuText, const std::vector<std::string> &recentFiles)
{
    auto text = [&](int n) { return QString::fromStdString(menuText(n)); };
    auto add = [this](QMenu *menu, int id) { menu->addAction(m_actions.action(id)); };
    QMenuBar *bar = menuBar();
    // The menus can be built again, for another language or a new recent list, so the old ones go
    // first. The recent actions belong to this window and not to a menu; without being deleted
    // here they would pile up.
    bar->clear();
    qDeleteAll(m_recentActions);
    m_recentActions.clear();

    QMenu *file = bar->addMenu(text(1));
    add(file, cmd::NewFromMenu);
    file->addSeparator();
    for (int id : {cmd::Open, cmd::LoadLayout, cmd::LayoutView, cmd::Save, cmd::SaveAs})
        add(file, id);
    file->addSeparator();
    add(file, cmd::CopyFromFile);
    add(file, cmd::ImportOld);
    file->addSeparator();
    add(file, cmd::Print);
    file->addSeparator();
    QMenu *language = file->addMenu(text(27));
    // Relies on the language ids being consecutive, with an action for each.
    for (int id = cmd::LanguageFirst; id <= cmd::LanguageLast; ++id)
        add(language, id);
    file->addSeparator();
    int shown = 0;
    for (const std::string &name : recentFiles) {
        // Blank names use up neither a number nor an index: for "a", "", "b" the last is shown as
        // 2 and reported as index 1, its place among the shown names and not in recentFiles.
        if (name.find_first_not_of(" \t") == std::string::npos)
            continue;
        // The limit comes from the id range, so the id stored below never passes RecentLast.
        if (shown == cmd::RecentLast - cmd::RecentFirst + 1)
            break;
        auto *a = new QAction(QString::number(shown + 1) + QStringLiteral("   ") + QString::fromStdString(name), this);
        a->setData(cmd::RecentFirst + shown);
        const int index = shown;
        connect(a, &QAction::triggered, this, [this, index] { Q_EMIT recentPicked(index); });
        file->addAction(a);
        m_recentActions.append(a);
        ++shown;
    }
    // Without recent files the separator above already stands before Exit, and a second would
    // follow it directly.
    if (shown)
        file->addSeparator();
    add(file, cmd::Exit);

    QMenu *edit = bar->addMenu(text(11));
    for (int id : {cmd::CutLine, cmd::CopyLine, cmd::PasteLine, cmd::InsertLine})
        add(edit, id);
    edit->addSeparator();
    add(edit, cmd::ReplaceLoco);
    edit->addSeparator();
    add(edit, cmd::JumpDisplay);
    edit->addSeparator();
    add(edit, cmd::FindCommand);

    QMenu *copy = bar->addMenu(text(19));
    add(copy, cmd::MoveCopy);
    add(copy, cmd::MoveMove);
    copy->addSeparator();
    add(copy, cmd::CopyLines);

    QMenu *sequence = bar->addMenu(text(23));
    add(sequence, cmd::RenameSequence);

    QMenu *help = bar->addMenu(text(25));
    add(help, cmd::Help);
}

void EditorMainWindow::setGroupButtons(const std::vector<GroupButton> &buttons)
{
    // The list holds plain pointers to the actions of the previous buttons, so it is emptied
    // together with the rows.
    m_groupActions.clear();
    for (QToolBar *row : m_groupRows)
        row->clear();
    for (const GroupButton &b : buttons) {
        // Ids count up from GroupFirst in letter order: M has offset 12 and stays in the first
        // row, N has 13 and starts the second.
        QToolBar *row = m_groupRows[b.id - cmd::GroupFirst <= 'M' - 'A' ? 0 : 1];
        if (!row->actions().isEmpty())
            row->addSeparator();
        QAction *a = row->addAction(b.caption);
        m_groupActions.append(a);
        a->setData(b.id);
        a->setToolTip(b.toolTip);
        a->setObjectName(QStringLiteral("command%1").arg(b.id));
        const int id = b.id;
        connect(a, &QAction::triggered, this, [this, id] { Q_EMIT groupPicked(id); });
    }
}

void EditorMainWindow::closeEvent(QCloseEvent *event)
{
    // The controller asks and, when the editor ends, allows the close while it handles this.
    if (!m_closeAllowed)
        Q_EMIT closeRequested();
    // Tested again because allowClose may have been called during closeRequested. That takes a
    // direct connection: a queued slot would run only after the event had been ignored.
    if (m_closeAllowed)
        event->accept();
    else
        event->ignore();
}

} // namespace schededit
