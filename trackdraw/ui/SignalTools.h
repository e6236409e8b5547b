#pragma once

#include "SheetTool.h"
#include "trackdraw/CommandTable.h"

#include <QPointer>
#include <QString>

#include <vector>

class QPainter;

namespace trackdraw {

class EditorToolHost;
class SignalListWindow;

// The signal editor: placing parts with the signal tool, the signal dialog, the commands
// that pick a signal (repeating pick after pick from the menu bar) or work on the one under
// the pointer, moving parts and name labels, the highlight and the walk through all
// signals. The sheet's clicks, moves and keys come here first while one of these runs.
class SignalTools : public SheetTool {
public:
    explicit SignalTools(EditorToolHost &editor);
    ~SignalTools();

    // A left click on the sheet with the signal tool.
    void place(int x, int y);
    // Runs the signal operations; false for other operations.
    bool command(const ElementCommand &command);
    // The dialog of signal n (part `ordinal` shown), or of a new part with the palette's
    // type code (n = 0): the signal stored or joined, 0 when nothing was.
    int openDialog(int n, int ordinal, int typeCode = 0);

    bool click(int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) override;
    bool mouseMoved(int x, int y) override;
    bool key(int key) override;
    bool active() const override { return m_mode != Mode::Idle; }
    // The pointer the running command wants over the sheet.
    SheetPointer pointer() const override;
    // Nothing runs, nothing is highlighted (a new or opened document).
    void reset() override;
    void paintPreview(QPainter &p) const override;

    // The highlighted signal (0: none) and the list positions of its marked parts.
    int highlighted() const { return m_highlighted; }
    const std::vector<int> &highlightedParts() const { return m_highlightParts; }
    // Marks part `position` of signal n, or all its parts.
    void highlight(int n, int position, bool allParts);
    void clearHighlight();
    // A pick on the sheet: the picked element's row is selected in the open list.
    void sheetPicked() override;
    SignalListWindow *listWindow() const;
    // Scrolls the sheet so that (x, y) lies in the middle of the view.
    void centreOn(int x, int y);
    // The list rows anew when the list is open.
    void refreshList();

private:
    bool leftClick(int x, int y);
    bool rightClick();
    enum class Mode { Idle, Pick, PickPartner, Move, Label, Walk };
    enum Action { Delete = 1, MovePart = 2, Couple = 3, Uncouple = 4, LabelAgain = 5, RemoveLabel = 6, Dialog, PlaceLabel };

    QString text(int n) const;
    QString signalTitle(int n) const;
    void status(const QString &message);
    void startPick(int action);
    // The action on the signal under the pointer, once.
    void runOnce(int action, int n, int position);
    void act(int action, int n, int position);
    // The command is done: the next pick when it came from the menu bar, else the end.
    void finish();
    void endPicking();
    void changed();
    void deleteSignal(int n, int position);
    void coupleWith(int r);
    void startMove(int n, int position);
    void startLabel(int position);
    void startWalk();
    void showWalkStep();
    void walkOn(bool endAfterSignal);
    void endWalk();
    int signalCellAt(int x, int y, int &ordinal) const;
    int labelAt(int x, int y, int &position) const;
    void takeSymbolFromSheet(int x, int y);

    EditorToolHost &m_e;
    Mode m_mode = Mode::Idle;
    int m_action = 0;
    bool m_repeat = false;
    QString m_statusBefore;
    int m_signal = 0;        // the signal the command works on
    int m_position = -1;     // the list position of its current part
    int m_highlighted = 0;
    std::vector<int> m_highlightParts;
    // The pointer's snapped point while a part or label moves, and the label's direction.
    int m_pointerX = -1, m_pointerY = -1;
    int m_labelDirection = 0;
    // The new part's symbol drawn at its place while its dialog is open.
    struct PlacingPreview {
        bool shown = false;
        int type = 0, x = 0, y = 0, orientation = 0;
    } m_placing;
    // The walk: every part of every signal with parts, in number order.
    struct WalkStep {
        int signal = 0, position = 0, index = 0, count = 0;
    };
    std::vector<WalkStep> m_walk;
    size_t m_walkAt = 0;
    bool m_walkEndAfterSignal = false;
    QPointer<SignalListWindow> m_list;
};

} // namespace trackdraw
