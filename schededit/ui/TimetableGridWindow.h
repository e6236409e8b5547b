#pragma once

#include "EditGridView.h"
#include "schededit/TimetableGrid.h"

#include "common/Log.h"

#include <QObject>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;
class QStackedWidget;

namespace schededit {

class EditorDialogs;
class JumpReportWindow;
class EditorMainWindow;

// The grid window's content: the timetable grid, the fields and check boxes of the main
// toolbar, the group, command and prompt panels below the grid and the status bar. It shows
// what the grid's guidance asks for.
class TimetableGridWindow final : public QObject, public TimetableGridView {
    Q_OBJECT
public:
    struct Sources {
        TimetableDocument &doc;
        const CommandCatalogue &catalogue;
        const EditorTexts &texts;
        const ValueLists &lists;
        EditorDialogs &dialogs;
        common::LogSink &log;
    };
    TimetableGridWindow(EditorMainWindow &window, Sources sources);

    // Captions, labels and command panels in the current language.
    void retranslate();
    // Shows the current sequence of the document, the cursor on its last line.
    void showSequence();

    TimetableGrid &callback() { return m_callback; }
    GridController &grid() { return m_grid; }
    EditGridView &view() { return *m_view; }
    bool skipComment() const;
    bool routeList() const;
    void setCheckBoxes(bool skipComment, bool routeList);

    // TimetableGridView
    void showMessage(const std::string &title, const std::string &text, bool error) override;
    bool askYesNo(const std::string &title, const std::string &text) override;
    void showStatus(const std::string &text) override;
    void showGroupPanel() override;
    void showCommandPanel(char group) override;
    void showPromptLines(const std::array<std::string, 4> &lines) override;
    void showLineNumber(int line) override;
    void showLocoName(const std::string &name) override;
    void showCell(int row, int column) override;
    int popupMenu(const std::vector<std::pair<int, std::string>> &entries) override;
    void moveOnLater() override;
    bool skipCommentTicked() const override { return skipComment(); }
    bool routeListTicked() const override { return routeList(); }
    void reportJumps(int place, const std::vector<std::string> &entries) override;
    void askReplaceLoco() override { Q_EMIT replaceLocoAsked(); }
    void askFindCommand() override { Q_EMIT findCommandAsked(); }
    // The cursor to column 3 of the line.
    void goToLine(int line);
    void goToCell(int line, int column);
    // Shows another sequence in the grid (the number field and the sequence list); the
    // cell being edited is committed first; toLastLine: the sequence's last line is
    // selected again, else its first.
    void switchSequence(int sequence, bool toLastLine = true);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

public:
    // The sequence choice: each sequence's number and title.
    void FillSequenceList();

Q_SIGNALS:
    // The loco field lost the input focus with this text.
    void locoFieldLeft(const QString &text);
    // The jump report was closed with its "do not show again" box ticked.
    void jumpReportStopped();
    void replaceLocoAsked();
    void findCommandAsked();

private:
    QString text(int n) const { return QString::fromStdString(m_sources.texts.text(n)); }
    void buildToolBarFields();
    void buildCommandPanels();

    EditorMainWindow &m_window;
    Sources m_sources;
    GridController m_grid {col::Count};
    TimetableGrid m_callback;
    EditGridView *m_view = nullptr;
    QStackedWidget *m_panels = nullptr;
    QStackedWidget *m_commandPanels = nullptr;
    std::array<int, 26> m_commandPanelOf {};
    std::array<QLabel *, 4> m_prompt {};
    std::array<QLabel *, 4> m_status {};
    QSpinBox *m_sequence = nullptr;
    QComboBox *m_titles = nullptr;
    QLabel *m_line = nullptr;
    QComboBox *m_loco = nullptr;
    QCheckBox *m_skipComment = nullptr;
    QCheckBox *m_routeList = nullptr;
    std::array<QLabel *, 4> m_labels {};
    JumpReportWindow *m_jumpReport = nullptr;
};

} // namespace schededit
