#pragma once

#include <QMainWindow>

#include <functional>
#include <string>
#include <vector>

class QMenu;
class QToolBar;

namespace schededit {

class EditorActions;

// The editor's main window: the menu bar, the main toolbar, the group toolbar and the
// grid's area. Closing it asks the controller, which decides.
class EditorMainWindow : public QMainWindow {
    Q_OBJECT
public:
    using TextLookup = std::function<std::string(int)>;

    explicit EditorMainWindow(EditorActions &actions, QWidget *parent = nullptr);

    // Builds the menu bar in the current language; recent names are shown numbered, at most
    // eight, blank entries left out.
    void BuildEditorMenu(const TextLookup &menuText, const std::vector<std::string> &recentFiles);
    // One button per group of the catalogue: (command id, caption, tool tip).
    struct GroupButton {
        int id;
        QString caption;
        QString toolTip;
    };
    void setGroupButtons(const std::vector<GroupButton> &buttons);

    QToolBar *mainToolBar() const { return m_mainToolBar; }
    QToolBar *fieldToolBar() const { return m_fieldToolBar; }
    // The group buttons (A to M in the first row, N to Z in the second) and their panel.
    const QList<QAction *> &groupActions() const { return m_groupActions; }
    QWidget *groupPanel() const { return m_groupPanel; }
    // The recent-file actions of the file menu, in menu order.
    const QList<QAction *> &recentActions() const { return m_recentActions; }

    // Lets the window close without asking (set by the controller when it quits).
    void allowClose() { m_closeAllowed = true; }

Q_SIGNALS:
    void closeRequested();
    void groupPicked(int id);
    void recentPicked(int index);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    EditorActions &m_actions;
    QToolBar *m_mainToolBar = nullptr;
    QToolBar *m_fieldToolBar = nullptr;
    QWidget *m_groupPanel = nullptr;
    QToolBar *m_groupRows[2] = {};
    QList<QAction *> m_groupActions;
    QList<QAction *> m_recentActions;
    bool m_closeAllowed = false;
};

} // namespace schededit
