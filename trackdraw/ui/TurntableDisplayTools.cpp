/*
 * Connects the sheet with two state machines, one that places turntables and one that places text
 * displays. Clicks and keys go to the machine that is active, the turntable one being asked first,
 * and the machines call back through their host objects to open dialogs, ask questions or change
 * the document. After a tool choice, click, key or reset, updateMode compares the state with the
 * last one reported and takes or releases the sheet when it changed. The previews are painted from
 * the machines' state and the layout entries they are working on.
 */
#include "TurntableDisplayTools.h"
#include "common/ui/QtStrings.h"

#include "EditorSheetHost.h"
#include "EditorWindow.h"
#include "SheetOverlay.h"
#include "SheetPicker.h"
#include "TextDisplayDialog.h"
#include "TurntableDialog.h"
#include "trackdraw/EditorMenus.h"

#include "diagram/ui/DiagramPainter.h"

#include <QPainter>

namespace trackdraw {

namespace {

// The diagram colours of the general preferences these tools use.
constexpr size_t kBackgroundColour = 0;
constexpr size_t kDisplayBackgroundColour = 11;
constexpr size_t kDisplayTextColour = 12;
constexpr size_t kDisplayLabelColour = 13;
constexpr size_t kTurntableColour = 14;

using common::ui::qs;

} // namespace

// What both state machines ask of the editor.
template <typename Host>
class TurntableDisplayTools::CommonHost : public EditorSheetHost<Host> {
public:
    // The base class depends on the template parameter, so its members are reached through this->
    // here; the two final hosts below derive from a concrete base and can name m_e directly.
    CommonHost(EditorToolHost &e, TurntableDisplayTools &tools) : EditorSheetHost<Host>(e), m_tools(tools) {}
    bool askYesNo(const std::string &title, const std::string &text) override
    {
        // An '@' in a prompt text stands for a line break and is turned into one before the text
        // is shown; the title is passed on as it is.
        return this->m_e.prompts().askYesNo(qs(title), qs(text).replace(QLatin1Char('@'), QLatin1Char('\n')));
    }
    void information(const std::string &title, const std::string &text) override
    {
        this->m_e.prompts().information(qs(title), qs(text).replace(QLatin1Char('@'), QLatin1Char('\n')));
    }
    void movePointerTo(int x, int y) override { this->putPointerOn(x, y); }

protected:
    TurntableDisplayTools &m_tools;
};

class TurntableDisplayTools::TurntableHostImpl final : public CommonHost<TurntableHost> {
public:
    using CommonHost::CommonHost;
    bool openDialog(int t, bool isNew) override { return m_tools.openTurntableDialog(t, isNew); }
    void deleteTurntable(int t) override
    {
        // The qualified name is needed because this method hides the free function of the same
        // name. The address index goes along with the layout, as both belong to the document being
        // changed.
        trackdraw::deleteTurntable(m_e.document().layout(), m_e.document().addressIndex(), t);
    }
};

class TurntableDisplayTools::DisplayHostImpl final : public CommonHost<TextDisplayHost> {
public:
    using CommonHost::CommonHost;
    int openDialog(int box, bool isNew) override { return m_tools.openDisplayDialog(box, isNew); }
    int labelWidth(const std::string &label) override { return m_e.picker().measure().labelWidth(label); }
    DisplayColours newBoxColours() override
    {
        const auto &c = m_e.general().diagramColours;
        // The order is background, label, text, the same as in openDisplayDialog, although the
        // label colour has the highest index of the three. Swapping two would compile and mix up
        // the colours.
        return {c[kDisplayBackgroundColour], c[kDisplayLabelColour], c[kDisplayTextColour]};
    }
};

// The state machines are built on the dereferenced hosts, so the hosts must be initialised first.
// Members are initialised in the order the class declares them, not the order written here, which
// makes that declaration order matter.
TurntableDisplayTools::TurntableDisplayTools(EditorToolHost &editor)
    : m_editor(editor), m_turntableHost(std::make_unique<TurntableHostImpl>(editor, *this)),
      m_displayHost(std::make_unique<DisplayHostImpl>(editor, *this)),
      m_turntables(std::make_unique<TurntableTool>(editor.document().layout(), *m_turntableHost)),
      m_displays(std::make_unique<TextDisplayTool>(editor.document().layout(), *m_displayHost)),
      m_turntableColour(editor.general().diagramColours[kTurntableColour])
{
}

// Defined here because the host classes are complete at this point, as a unique_ptr needs in order
// to delete them.
TurntableDisplayTools::~TurntableDisplayTools() = default;

bool TurntableDisplayTools::toolChosen(int tool)
{
    if (tool == CmdDisplayTool)
        m_displays->newBox();
    else if (tool == CmdTurntableTool)
        m_turntables->newTurntable();
    else
        return false;
    updateMode();
    return true;
}

// The mode is updated after the click was handled, since a click may end the running command, and
// the sheet has to be given back then. With neither machine active the click is reported as not
// taken.
bool TurntableDisplayTools::clickAt(int x, int y, bool left)
{
    bool taken = false;
    if (m_turntables->active())
        taken = left ? m_turntables->leftClick(x, y) : m_turntables->rightClick();
    else if (m_displays->active())
        taken = left ? m_displays->leftClick(x, y) : m_displays->rightClick();
    updateMode();
    return taken;
}

bool TurntableDisplayTools::mouseMoved(int x, int y)
{
    // The displays see the move when the turntables did not take it. The mode is not updated here,
    // unlike after clicks and keys.
    return m_turntables->mouseMoved(x, y) || m_displays->mouseMoved(x, y);
}

bool TurntableDisplayTools::key(int key)
{
    bool taken = false;
    if (m_turntables->active()) {
        // The turntable machine knows Escape, Up and Down; a Left arrow reaches it as KeyOther,
        // whereas the display machine below gets it as KeyLeft.
        const TurntableTool::Key k = key == Qt::Key_Escape ? TurntableTool::KeyEsc
                                     : key == Qt::Key_Up   ? TurntableTool::KeyUp
                                     : key == Qt::Key_Down ? TurntableTool::KeyDown
                                                           : TurntableTool::KeyOther;
        taken = m_turntables->key(k);
    } else if (m_displays->active()) {
        TextDisplayTool::Key k = TextDisplayTool::KeyOther;
        switch (key) {
        case Qt::Key_Escape: k = TextDisplayTool::KeyEsc; break;
        case Qt::Key_Left: k = TextDisplayTool::KeyLeft; break;
        case Qt::Key_Right: k = TextDisplayTool::KeyRight; break;
        case Qt::Key_Up: k = TextDisplayTool::KeyUp; break;
        case Qt::Key_Down: k = TextDisplayTool::KeyDown; break;
        default: break;
        }
        taken = m_displays->key(k);
    }
    updateMode();
    return taken;
}

bool TurntableDisplayTools::active() const
{
    return m_turntables->active() || m_displays->active();
}

void TurntableDisplayTools::reset()
{
    // Both machines are reset before the mode is updated once, so the sheet is released when
    // neither is running any more.
    m_turntables->reset();
    m_displays->reset();
    updateMode();
}

// Acts on changes alone: starting a tool calls takeSheet(true) once, further clicks while it runs
// do nothing here, and the step that ends it calls takeSheet(false). Without a window it returns
// before m_wasActive is set, so the change stays pending and a later call can still report it.
void TurntableDisplayTools::updateMode()
{
    const bool running = active();
    if (running == m_wasActive || !m_editor.window())
        return;
    m_wasActive = running;
    m_editor.takeSheet(running);
    m_editor.updateOverlay();
}

void TurntableDisplayTools::paintPreview(QPainter &p) const
{
    const diagram::Layout &layout = m_editor.document().layout();
    if (m_turntables->deckPreviewShown()) {
        // Size and colour come from the turntable's entry in the layout, while the position is the
        // machine's own preview point.
        const diagram::Turntable &tt = layout.turntables[size_t(m_turntables->current())];
        diagram::ui::fillCircle(p, m_turntables->previewX(), m_turntables->previewY(), tt.boxSize, tt.drawParam1);
    }
    if (m_turntables->labelPreviewShown())
        diagram::ui::textAt(p, m_turntables->previewX(), m_turntables->previewY(),
                            qs(m_turntables->labelPreviewText()), diagram::ui::deskFont(1), 0);
    const int box = m_displays->current();
    // No current box, or an index past the end of the list, ends the painting. The turntable
    // previews must stay above this return, or they would vanish whenever no display is being
    // placed.
    if (box < 0 || size_t(box) >= layout.displayParts.size())
        return;
    const diagram::DisplayPart &part = layout.displayParts[size_t(box)];
    if (m_displays->boxPreviewShown()) {
        const int n = part.display;
        // Display numbers start at 1. A part with number 0 or one at or past TextDisplayEntries is
        // drawn as an empty box instead of reading outside the table.
        const std::string text = n >= 1 && n < diagram::TextDisplayEntries ? layout.displays[size_t(n)].text2 : "";
        diagram::ui::DrawTextDisplayBox(p, part.x, part.y, part.width, part.height, part.boxColour, qs(text),
                                        part.textColour, m_metrics);
    }
    if (m_displays->labelPreviewShown())
        diagram::ui::textAt(p, m_displays->previewX(), m_displays->previewY(),
                            qs(displayLabelText(layout, part.display)), diagram::ui::deskFont(4), part.labelColour);
}

bool TurntableDisplayTools::openTurntableDialog(int t, bool isNew)
{
    EditorToolHost &e = m_editor;
    // The dialog keeps a reference to this context, so it is declared first and outlives the
    // dialog. Its callbacks work with std::string and convert for the prompts, while the dialog
    // itself gets QString texts.
    TurntableDialogContext context{
        e.document().layout(), e.document().addressIndex(), [&e](int n) { return e.texts().text(n); },
        {[&e](const std::string &title, const std::string &message) { e.prompts().message(qs(title), qs(message)); },
         [&e](const std::string &title, const std::string &message) {
             return e.prompts().askYesNo(qs(title), qs(message));
         }}};
    // m_turntableColour is passed by reference: a colour picked in one dialog is the preset of the
    // next, even if the first was cancelled.
    TurntableDialog dialog(context, t, isNew, m_turntableColour, e.general().diagramColours[kBackgroundColour],
                           [&e](int n) { return e.text(n); }, e.prompts().chooseColour, e.prompts().information,
                           e.window());
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // Cancelling leaves the modified mark and the sheet alone; the result tells the state machine
    // which way it went.
    if (accepted) {
        e.document().setModified(true);
        e.redrawSheet();
    }
    return accepted;
}

int TurntableDisplayTools::openDisplayDialog(int box, bool isNew)
{
    EditorToolHost &e = m_editor;
    auto &colours = e.general().diagramColours;
    // The dialog works with a local copy of the preference colours, so they stay as they were
    // unless a box is stored.
    DisplayColours defaults{colours[kDisplayBackgroundColour], colours[kDisplayLabelColour],
                            colours[kDisplayTextColour]};
    TextDisplayDialog dialog(e.document().layout(), box, isNew, defaults, colours[kBackgroundColour], m_metrics,
                             [&e](int n) { return e.text(n); }, e.prompts().chooseColour, e.prompts().information,
                             e.window());
    dialog.exec();
    // The stored number decides, not the result of exec(): 0 means nothing was stored, and then
    // neither the preferences nor the modified mark change.
    const int number = dialog.storedNumber();
    if (number != 0) {
        // The next new box starts with this box's colours; they are saved with the preferences.
        colours[kDisplayBackgroundColour] = defaults.background;
        colours[kDisplayLabelColour] = defaults.label;
        colours[kDisplayTextColour] = defaults.text;
        e.document().setModified(true);
    }
    return number;
}

SheetPointer TurntableDisplayTools::pointer() const
{
    return wantedPointer({m_turntables->pointer(), m_displays->pointer()});
}

// A middle click is refused before clickAt runs, so it reaches neither machine and does not update
// the mode.
bool TurntableDisplayTools::click(int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers)
{
    // The middle button is not theirs; any other but the left one counts as the right one.
    return button != Qt::MiddleButton && clickAt(x, y, button == Qt::LeftButton);
}

} // namespace trackdraw
