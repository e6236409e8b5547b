/*
 * Connects the LED commands to the editor. Menu commands, clicks, moves and keys enter through
 * LedEditor and go on to m_commands, which asks for redraws, prompts and dialogs through Host;
 * Host passes these to the editor or back to LedEditor. When the commands become active or idle,
 * updateMode takes or releases the sheet. Changes to the layout end in a redraw and a refresh of
 * the list window, if there is one, and paintPreview draws the highlight and the preview from the
 * state of m_commands.
 */
#include "LedEditor.h"

#include "EditorActions.h"
#include "EditorSheetHost.h"
#include "EditorWindow.h"
#include "FigurePainter.h"
#include "LedDialog.h"
#include "LedListWindow.h"
#include "SheetPicker.h"
#include "trackdraw/BlockDialogApply.h"
#include "trackdraw/EditorMenus.h"
#include "trackdraw/LedCircles.h"

#include "diagram/ui/DiagramPainter.h"

#include <QPainter>
#include <QScrollBar>

namespace trackdraw {

// What the LED commands ask of the editor.
class LedEditor::Host final : public EditorSheetHost<LedCommandHost> {
public:
    // Keeps leds only as a reference, because LedEditor passes itself in while its own members are
    // still being built.
    Host(EditorToolHost &e, LedEditor &leds) : EditorSheetHost(e), m_leds(leds) {}
    void redraw() override
    {
        m_e.redrawSheet();
        m_leds.refreshList();
    }
    void previewChanged() override
    {
        // The sheet is taken or released first, then the overlay is painted for the new state.
        m_leds.updateMode();
        m_e.updateOverlay();
    }
    void backToSelectTool() override {}
    int ledAt(int x, int y, int &ordinal) override { return ledAtCell(m_e.window()->hitGrid(), x, y, ordinal); }
    int labelWidth(const std::string &label) override
    {
        // The measuring function may be unset; the label then counts as 0 wide.
        return m_e.picker().measure().labelWidth ? m_e.picker().measure().labelWidth(label) : 0;
    }
    bool askYesNo(int title, const std::string &question) override
    {
        return m_e.prompts().askYesNo(m_e.text(title), QString::fromStdString(question));
    }
    void information(int title, int message) override { m_e.prompts().information(m_e.text(title), m_e.text(message)); }
    void centreOn(int x, int y) override { m_e.centreSheetOn(x, y - 1); }
    // openDialog returns an LED number, or 0 when nothing was applied; the commands only need to
    // know which of the two it was.
    bool openDialog(int n, int circle) override { return m_leds.openDialog(n, circle) != 0; }

private:
    LedEditor &m_leds;
};

// m_commands receives *m_host, so the host has to be built before it.
LedEditor::LedEditor(EditorToolHost &editor)
    : m_editor(editor), m_host(std::make_unique<Host>(editor, *this)),
      m_commands(editor.document().layout(), editor.document().addressIndex(), *m_host)
{
}

// Defined here because the unique_ptr can delete Host only where the class is complete.
LedEditor::~LedEditor() = default;

bool LedEditor::run(const ElementCommand &command)
{
    const SheetSelection &selection = m_editor.sheetSelection();
    // The LED of the context menu and the circle it was opened on: an ordinal on a circle,
    // a list position on a label.
    const bool selected = command.args[0] == kSelected || command.args[1] == kSelected;
    // kSelected in either argument aims the command at the selected LED; otherwise n is 0, meaning
    // none.
    const int n = selected ? selection.led : 0;
    switch (command.operation) {
    case ElementOperation::EditOrDeleteLed:
        // The LED number is passed only if the second argument asks for the selection; the first
        // argument goes on unchanged.
        m_commands.editOrDelete(command.args[0], command.args[1] == kSelected ? n : 0, selection.partIndex);
        return true;
    case ElementOperation::MoveLedCircle:
        // Commands 528 and 529 move a label.
        if (command.args[0] == kSelected)
            m_commands.moveLabel(n, selection.partIndex);
        else
            m_commands.moveLabel(0, -1);
        return true;
    case ElementOperation::StepThroughLeds:
        m_commands.stepThrough();
        return true;
    case ElementOperation::OpenLedDialog:
        if (command.args[0] == kSelected) {
            // Turns the selection's part index into a position in the circle list. A negative
            // result opens no dialog, but the command still counts as handled.
            const int circle = ledCircleIndex(m_editor.document().layout(), n, selection.partIndex);
            if (circle >= 0)
                openDialog(n, circle);
        } else {
            m_commands.pickForDialog();
        }
        return true;
    case ElementOperation::OpenLedListWindow:
        openListWindow();
        return true;
    default:
        // False means that the operation is not one of the LED commands; the cases above return
        // true even if they changed nothing.
        return false;
    }
}

void LedEditor::place(int x, int y)
{
    // Clicks at or above the top edge, or during a running command, place nothing.
    if (y <= 0 || active())
        return;
    diagram::Layout &layout = m_editor.document().layout();
    // The dialog comes before the circle: 0 and -1 stand for a new LED without a circle, and a
    // result of 0 leaves the layout untouched.
    const int n = openDialog(0, -1);
    if (n == 0)
        return;
    m_editor.document().setModified(true);
    // Read only after the dialog, which may have changed both colours through its references.
    const int32_t off = m_editor.general().ledAus, on = m_editor.general().ledEin;
    // Integer division rounds down to a multiple of 5: a click at (23, 19) puts the circle at (20,
    // 15).
    const int circle = addLedCircle(layout, n, x / 5 * 5, y / 5 * 5, off, on);
    m_editor.redrawSheet();
    refreshList();
    // The label comes last, since it belongs to the circle just added.
    m_commands.placeNewLabel(circle);
}

int LedEditor::openDialog(int n, int circle)
{
    diagram::Layout &layout = m_editor.document().layout();
    EditorToolHost &e = m_editor;
    // The context works with std::string, so its prompts convert to QString. The lambdas refer to
    // e and the context to local data, which is enough because the modal dialog ends within this
    // call.
    LedDialogContext context{layout, e.document().addressIndex(), [&e](int t) { return e.texts().text(t); },
                             {[&e](const std::string &title, const std::string &message) {
                                  e.prompts().message(QString::fromStdString(title), QString::fromStdString(message));
                              },
                              [&e](const std::string &title, const std::string &message) {
                                  return e.prompts().askYesNo(QString::fromStdString(title),
                                                              QString::fromStdString(message));
                              }},
                             m_rememberedLine};
    // Marks the LED on the sheet while its dialog is open; a new one has nothing to mark yet. The
    // highlight is cleared after exec() however the dialog ended.
    if (n > 0)
        m_commands.highlight(n, false, false, circle);
    // The two colours are passed as references into the general settings, so a colour picked in
    // the dialog stays even after Cancel.
    LedDialog dialog(context, n, circle, e.general().ledAus, e.general().ledEin, &e.busLink(), e.general(),
                     [&e](int t) { return e.text(t); }, e.prompts().information, e.prompts().chooseColour,
                     e.window());
    dialog.exec();
    m_commands.clearHighlight();
    const LedDialogOutcome &out = dialog.outcome();
    if (dialog.result() != QDialog::Accepted || out.result == 0)
        return 0;
    // When a circle is still to be added, these steps are skipped: place() does them itself once
    // the circle exists.
    if (!out.addCircle) {
        e.document().setModified(true);
        e.redrawSheet();
        refreshList();
    }
    return out.result;
}

void LedEditor::openListWindow()
{
    if (!m_editor.window())
        return;
    // The window is built and connected once; while m_list is set, later calls open the same one,
    // so the signals are not connected twice.
    if (!m_list) {
        m_list = new LedListWindow(m_editor.document(), [this](int n) { return m_editor.text(n); },
                                   m_editor.general().windows, m_editor.prompts().choosePrinter,
                                   m_editor.window());
        QObject::connect(m_list, &LedListWindow::elementClicked, m_list, [this](int n) {
            // The old highlight goes first, because showLed returns without setting one when the
            // LED has no circles.
            clearHighlight();
            showLed(n);
            m_commands.setListSelected(n);
        });
        QObject::connect(m_list, &LedListWindow::closed, m_list, [this] { clearHighlight(); });
    }
    m_list->open();
}

void LedEditor::refreshList()
{
    if (m_list)
        m_list->refresh();
}

void LedEditor::showLed(int n)
{
    const diagram::Layout &layout = m_editor.document().layout();
    // An LED without circles has no first part to look up, so this test has to come before the
    // indexing below.
    if (!ledHasCircles(layout, n))
        return;
    const diagram::LedPart &first = layout.ledParts[size_t(layout.leds[size_t(n)].firstPart)];
    m_host->centreOn(first.x, first.y);
    // The sheet is centred on the first circle, but the -1 singles out no circle for the
    // highlight.
    m_commands.highlight(n, true, true, -1);
}

void LedEditor::clearHighlight()
{
    m_commands.clearHighlight();
}

bool LedEditor::leftClick(int x, int y)
{
    return m_commands.leftClick(x, y);
}

bool LedEditor::rightClick()
{
    return m_commands.rightClick();
}

bool LedEditor::mouseMoved(int x, int y)
{
    return m_commands.mouseMoved(x, y);
}

bool LedEditor::key(int key)
{
    // While no LED command is running, keys are left to the caller.
    if (!active())
        return false;
    // Keys without a case go on as Other instead of being dropped, so m_commands decides about
    // them too. Return and the keypad's Enter arrive as the same key.
    LedCommands::Key k = LedCommands::Key::Other;
    switch (key) {
    case Qt::Key_Escape: k = LedCommands::Key::Esc; break;
    case Qt::Key_Return:
    case Qt::Key_Enter: k = LedCommands::Key::Enter; break;
    case Qt::Key_A: k = LedCommands::Key::A; break;
    default: break;
    }
    return m_commands.key(k);
}

void LedEditor::reset()
{
    // The commands are reset first, so that updateMode compares the state after the reset.
    m_commands.reset();
    updateMode();
    refreshList();
}

void LedEditor::updateMode()
{
    const bool running = active();
    // Reports only a change of state, so the sheet is not taken or released twice in a row.
    // Without a window m_wasActive keeps its old value, and a later call can still report the
    // change.
    if (running == m_wasActive || !m_editor.window())
        return;
    m_wasActive = running;
    m_editor.takeSheet(running);
}

void LedEditor::paintPreview(QPainter &p) const
{
    const diagram::Layout &layout = m_editor.document().layout();
    for (int index : m_commands.highlighted()) {
        // The highlight holds positions in the circle list; one that lies outside the present list
        // is skipped instead of being read.
        if (index < 0 || index >= int(layout.ledParts.size()))
            continue;
        const diagram::LedPart &c = layout.ledParts[size_t(index)];
        // The circle, where wanted, is drawn before its rings and in its own colours, unlike the
        // preview below, which uses the current ones.
        if (m_commands.highlightDrawsCircle())
            diagram::ui::DrawLedCircle(p, c.x, c.y, 1, c.offColour, c.onColour);
        DrawMarkRings(p, c.x, c.y);
    }
    switch (m_commands.previewKind()) {
    case LedCommands::PreviewKind::Circle:
        diagram::ui::DrawLedCircle(p, m_commands.previewX(), m_commands.previewY(), 1, m_editor.general().ledAus,
                                   m_editor.general().ledEin);
        break;
    case LedCommands::PreviewKind::Label: {
        const QString text = QString::fromStdString(m_commands.previewText());
        if (!m_commands.previewVertical()) {
            diagram::ui::DrawObjectLabel(p, m_commands.previewX(), m_commands.previewY(), text,
                                         diagram::ui::LabelPlain, kLedKind, false);
        } else {
            // A vertical label is drawn one letter per call, 9 pixels apart: with the first letter
            // at y 100, the third stands at 118.
            for (int i = 0; i < text.size(); ++i)
                diagram::ui::DrawObjectLabel(p, m_commands.previewX(), m_commands.previewY() + 9 * i, text.mid(i, 1),
                                             diagram::ui::LabelPlain, kLedKind, false);
        }
        break;
    }
    case LedCommands::PreviewKind::None:
        break;
    }
}

void LedEditor::sheetPicked()
{
    const SheetSelection &selection = m_editor.sheetSelection();
    // A selection of another kind is passed as 0, which showPicked ignores, so the list and its
    // highlight stay as they are.
    ElementListWindow::showPicked(m_list, selection.kind == SelLed ? selection.led : 0,
                                  [this] { clearHighlight(); });
}

bool LedEditor::click(int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers)
{
    // The right button is tested before rightClick() is called, so other buttons return false and
    // do nothing.
    return button == Qt::LeftButton ? leftClick(x, y) : button == Qt::RightButton && rightClick();
}

} // namespace trackdraw
