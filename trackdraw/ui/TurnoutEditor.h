#pragma once

#include "SheetTool.h"
#include "trackdraw/CommandTable.h"
#include "trackdraw/TurnoutDetection.h"
#include "trackdraw/TurnoutDialogApply.h"
#include "TurnoutListWindow.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class QPainter;

namespace trackdraw {

class EditorToolHost;
class TurnoutDialog;

// The turnouts in the editor: placing parts with the turnout tool, the turnout dialog, the
// commands of the turnout menus (pick form, repeated until a pick is cancelled, and context
// form, run once), the detection walk over the proposals, the walk over all parts and the
// list window. A command that waits for the sheet (a pick, a label or part following the
// pointer, the walk) takes the sheet's clicks, moves and keys until it ends.
class TurnoutEditor : public SheetTool {
public:
    explicit TurnoutEditor(EditorToolHost &editor);
    ~TurnoutEditor();

    // How a dialog is run; tests fill and close it instead.
    using DialogRunner = std::function<void(TurnoutDialog &)>;
    void setDialogRunner(DialogRunner runner) { m_runDialog = std::move(runner); }

    // A left click with the turnout tool at the snapped point (x = cell x + 1, y = cell y):
    // places the palette's symbol, or without one takes the symbol under the pointer.
    void toolClicked(int x, int y, int paletteState);
    // The turnout commands; false for other operations.
    bool command(const ElementCommand &command);
    // The dialog of turnout n, or of a new one (0) on `block`: the number stored, 0 for none.
    int openDialog(int number, int block = 0);
    // Marks the turnout's parts on the sheet (all of them, or the picked one only).
    void highlight(int number, int partPosition, bool allParts);
    void clearHighlight();

    bool click(int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) override;
    bool mouseMoved(int x, int y) override;
    bool key(int key) override;
    bool active() const override { return m_mode != Mode::Idle; }
    // The pointer the running command wants over the sheet.
    SheetPointer pointer() const override;
    // A new or opened document: nothing runs, nothing is marked.
    void reset() override;
    void paintPreview(QPainter &p) const override;

    // The select tool hit something: a turnout's row is selected in the open list.
    void sheetPicked() override;
    TurnoutListWindow *listWindow() const { return m_list; }
    void openListWindow();

private:
    bool leftClick(int x, int y);
    bool rightClick();
    enum class Mode { Idle, Pick, PickLabel, PickSecond, Label, Move, Walk };

    // Placing of one part at (x, y) with the symbol kind; the dialog, the part and the label.
    void place(int x, int y, int kind);
    // Runs operation op of the turnout menus on turnout n and part list position p.
    void runOperation(int op, int number, int position);
    void startPick(int op);
    // A command that waited for the sheet has ended: the pick again, the next proposal.
    void stepDone();
    void endCommand();
    void detectNext();
    void walkShow();
    void walkNext(bool endAfterTurnout);
    void changed();
    QString text(int n) const;
    QString fill(int n, const std::vector<std::string> &values) const;
    void inform(int title, const QString &message) const;
    bool ask(int title, const QString &question) const;
    void centreOn(int x, int y);
    // The label of the part at list position p follows the pointer until it is put down; the
    // status line says what a click does, after the note given.
    void followLabel(int position, int style, const QString &note = {});
    // The label was put down or left: the status line says again what it said before.
    void labelDone();

    EditorToolHost &m_e;
    DialogRunner m_runDialog;
    TurnoutDefaults m_defaults;
    QPointer<TurnoutListWindow> m_list;

    Mode m_mode = Mode::Idle;
    int m_operation = 0;        // the operation a pick runs
    bool m_repeat = false;      // pick form: pick again after the operation
    int m_number = 0;           // the turnout being worked on
    int m_position = -1;        // its current part's list position
    QString m_statusBefore;
    // The placing preview: kind at (x, y), until the dialog ends.
    int m_previewKind = 0, m_previewX = 0, m_previewY = 0;
    // Where the pointer is, for the label and the moving part.
    int m_pointerX = -1, m_pointerY = -1;
    QString m_labelText;
    int m_labelStyle = 0;
    QString m_statusBeforeLabel;
    bool m_labelHintShown = false;
    std::vector<int> m_marked;  // list positions of the highlighted parts

    bool m_detecting = false;
    TurnoutScanPosition m_scan;

    struct WalkStep {
        int number, part, position;
    };
    std::vector<WalkStep> m_walk;
    size_t m_walkAt = 0;
    int m_walkEndAfter = 0;     // end the walk after this turnout's parts
};

} // namespace trackdraw
