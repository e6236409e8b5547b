/*
 * Carries out the menu commands for free figures and diagram texts and feeds them the sheet's
 * clicks, moves and keys. The work is done by m_graphics and m_texts, which reach the editor
 * through the two host classes here for hit tests, prompts and tool settings. command() hands an
 * id to one of them, later clicks and moves are offered to the figures first and then to the
 * texts, and paintPreview() draws what is being moved without changing the document. updateMode()
 * runs after commands, clicks, keys and reset() and tells the editor when the sheet is taken or
 * given back.
 */
#include "SheetTools.h"

#include "EditorActions.h"
#include "EditorSheetHost.h"
#include "EditorWindow.h"
#include "FigurePainter.h"
#include "SheetOverlay.h"
#include "SheetPicker.h"
#include "trackdraw/DiagramTexts.h"
#include "trackdraw/EditorMenus.h"

#include "diagram/ui/DiagramFonts.h"
#include "diagram/ui/DiagramPainter.h"

#include <QPainter>

#include <cmath>

namespace trackdraw {

namespace {

constexpr int kDiagramTextDeleteTitle = 504;
constexpr int kDiagramTextDeleteQuestion = 512;

} // namespace

// What the graphic commands ask of the editor.
class SheetTools::GraphicHost final : public EditorSheetHost<FreeGraphicHost> {
public:
    using EditorSheetHost::EditorSheetHost;
    Hit hitAt(int x, int y) override
    {
        // Measures with the picker's own SheetMeasure, so that a command and the select tool agree
        // on how far labels and texts reach.
        const SheetHit hit = HitTestSheet(m_e.document().layout(), m_e.window()->hitGrid(),
                                          m_e.window()->blockCellMap(), x, y, false, m_e.picker().measure());
        return {hit.selection.kind, hit.selection.listIndex};
    }
    bool askYesNo(int title, int text) override { return m_e.prompts().askYesNo(m_e.text(title), m_e.text(text)); }
    std::optional<int32_t> chooseColour(int32_t preset) override
    {
        // The prompt works with QColor and the figures with an int32_t colour, so the value is
        // converted both ways. An invalid QColor means that no colour was chosen and becomes an
        // empty optional.
        const QColor chosen = m_e.prompts().chooseColour(diagram::ui::colourRef(preset));
        return chosen.isValid() ? std::optional<int32_t>(diagram::ui::toColourRef(chosen)) : std::nullopt;
    }
    void movePointerTo(int x, int y) override { putPointerOn(x, y); }
    void pressGraphicTool() override { m_e.checkTool(CmdGraphicTool); }
};

// What the text commands ask of the editor.
class SheetTools::TextHost final : public EditorSheetHost<DiagramTextHost> {
public:
    using EditorSheetHost::EditorSheetHost;
    int textAt(int x, int y) override { return diagramTextAt(m_e.document().layout(), x, y, m_e.picker().measure()); }
    bool askToDelete(int index) override
    {
        // Two fields around the text; "@" is a line break.
        QString question = m_e.text(kDiagramTextDeleteQuestion);
        // The line breaks go in before the diagram text is inserted, so an "@" inside the text
        // itself stays as it is.
        question.replace(QLatin1Char('@'), QLatin1Char('\n'));
        const QString first = question.section(QLatin1Char('#'), 0, 0);
        // Takes all that follows the first "#", later "#" signs included. "Delete #?@Sure?" with
        // the text "A1" becomes "Delete A1?", a line break and "Sure?". Without a "#" this part is
        // empty and the text lands at the end of the question.
        const QString second = question.section(QLatin1Char('#'), 1);
        // The index is not checked here, so it must be that of an existing text.
        const QString text = QString::fromStdString(m_e.document().layout().texts[size_t(index)].text);
        return m_e.prompts().askYesNo(m_e.text(kDiagramTextDeleteTitle), first + text + second);
    }
    void chooseFontOrColour(int mode, int index) override
    {
        // The choosers get no index of their own, so the current text is set before they open.
        // Mode 1 is the font, any other value the colour.
        m_e.currentText() = index;
        const bool chosen = mode == 1 ? m_e.chooseTextFont() : m_e.chooseTextColour();
        if (!chosen || index < 0 || index >= int(m_e.document().layout().texts.size()))
            return;
        // Reached only with an existing text and a confirmed choice. With index -1 the method has
        // returned by now, and it neither changes the layout nor marks the document modified. A
        // font goes through AddDiagramText with the tool's settings, a colour is written straight
        // into the text.
        if (mode == 1)
            AddDiagramText(m_e.document().layout(), index, 0, 0, false, m_e.textTool());
        else
            m_e.document().layout().texts[size_t(index)].colour = m_e.textTool().colour;
        m_e.document().setModified(true);
        m_e.redrawSheet();
    }
    void takeToolSettings(int index) override
    {
        // takeCurrentTextSettings() has no parameter, so the current text must be set first. The
        // wording is copied separately below, and index must be that of an existing text.
        m_e.currentText() = index;
        m_e.takeCurrentTextSettings();
        m_e.textTool().text = m_e.document().layout().texts[size_t(index)].text;
    }
    void startTextTool() override { m_e.startTextTool(); }
};

// Members are built in the order the header declares them, so both hosts exist before the tools
// that are given references to them, and on destruction the tools go first. Keep that order when
// adding members.
SheetTools::SheetTools(EditorToolHost &editor)
    : m_editor(editor), m_graphicHost(std::make_unique<GraphicHost>(editor)),
      m_textHost(std::make_unique<TextHost>(editor)), m_graphics(editor.document().layout(), *m_graphicHost),
      m_texts(editor.document().layout(), editor.currentText(), *m_textHost)
{
}

// Defined here because the unique_ptr members can delete GraphicHost and TextHost only where both
// classes are complete.
SheetTools::~SheetTools() = default;

// Returns true for an id listed here even when nothing was selected and nothing ran; false means
// that the id belongs to someone else. Many commands come in two forms: one works without a given
// element, the other, for the context menu, acts on the selected one.
bool SheetTools::command(int id)
{
    const SheetSelection &selection = m_editor.picker().selection();
    // The figure or text under the context menu, for the commands that act on it.
    auto selectedFigure = [&] {
        // Makes the selected figure the current one, because the calls with true carry no index.
        // Without a selected figure the result is false and the command is skipped.
        if (selection.graphicSelected)
            m_graphics.figureHit(selection.listIndex, selection.kind);
        return selection.graphicSelected;
    };
    // The context menu cases check for >= 0 because -1 is also what the other form of each command
    // passes. Unchecked, command 540 without a selected text would run as command 539.
    const int selectedText = selection.kind == SelDiagramText ? selection.diagramText : -1;
    switch (id) {
    case 553: case 554: m_graphics.add(24); break;
    case 555: case 556: m_graphics.add(25); break;
    case 557: case 558: m_graphics.add(26); break;
    case 559: case 560: m_graphics.add(27); break;
    case 561: case 562: m_graphics.add(28); break;
    case 577: m_graphics.add(30); break;
    case 579: m_graphics.add(36); break;
    case 567: m_graphics.move(false); break;
    case 568: if (selectedFigure()) m_graphics.move(true); break;
    case 569: case 640: m_graphics.remove(false); break;
    case 570: if (selectedFigure()) m_graphics.remove(true); break;
    case 571: m_graphics.copy(false); break;
    case 572: if (selectedFigure()) m_graphics.copy(true); break;
    case 573: m_graphics.changeColour(false, true); break;
    case 574: if (selectedFigure()) m_graphics.changeColour(true, true); break;
    case 575: m_graphics.takeColour(); break;
    case 537: m_texts.move(-1); break;
    case 538: if (selectedText >= 0) m_texts.move(selectedText); break;
    case 539: case 639: m_texts.remove(-1); break;
    case 540: if (selectedText >= 0) m_texts.remove(selectedText); break;
    case 541: m_texts.copy(-1); break;
    case 542: if (selectedText >= 0) m_texts.copy(selectedText); break;
    case 545: m_texts.fontOrColour(1, -1); break;
    case 546: if (selectedText >= 0) m_texts.fontOrColour(1, selectedText); break;
    case 549: m_texts.fontOrColour(2, -1); break;
    case 550: if (selectedText >= 0) m_texts.fontOrColour(2, selectedText); break;
    case 551: case 552: m_texts.startFromText(); break;
    // Leaves before updateMode(), as a foreign id has changed nothing here.
    default: return false;
    }
    updateMode();
    return true;
}

// Starts the same figure kind, 24, as commands 553 and 554.
void SheetTools::startGraphicTool()
{
    m_graphics.add(24);
    updateMode();
}

void SheetTools::sheetPicked()
{
    const SheetSelection &selection = m_editor.picker().selection();
    if (selection.graphicSelected)
        m_graphics.figureHit(selection.listIndex, selection.kind);
}

bool SheetTools::active() const
{
    return m_graphics.active() || m_texts.active();
}

void SheetTools::reset()
{
    m_graphics.reset();
    m_texts.reset();
    // Comes after both resets, so that a sheet still held by a command is given back.
    updateMode();
}

bool SheetTools::leftClick(int x, int y)
{
    // The texts see the click only when the figures did not take it.
    const bool taken = m_graphics.leftClick(x, y) || m_texts.leftClick(x, y);
    // A click can end the running command, so the mode is compared again whether or not the click
    // was taken.
    updateMode();
    return taken;
}

bool SheetTools::rightClick()
{
    const bool taken = m_graphics.rightClick() || m_texts.rightClick();
    updateMode();
    return taken;
}

bool SheetTools::mouseMoved(int x, int y)
{
    // Unlike clicks and keys, a move does not call updateMode(), so a command that began or ended
    // during a move would be noticed only at a later call.
    return m_graphics.mouseMoved(x, y) || m_texts.mouseMoved(x, y);
}

bool SheetTools::key(int key)
{
    // With no command running the key is left to the other tools. Otherwise it is taken even if it
    // has no effect, so it cannot trigger something else in the middle of a command.
    if (!active())
        return false;
    bool taken = true;
    if (m_graphics.active()) {
        // The figures are told about each key, with those not listed passed as KeyOther; the texts
        // react to Escape alone.
        FreeGraphicTool::Key k = FreeGraphicTool::KeyOther;
        switch (key) {
        case Qt::Key_Escape: k = FreeGraphicTool::KeyEsc; break;
        case Qt::Key_Left: k = FreeGraphicTool::KeyLeft; break;
        case Qt::Key_Right: k = FreeGraphicTool::KeyRight; break;
        case Qt::Key_Up: k = FreeGraphicTool::KeyUp; break;
        case Qt::Key_Down: k = FreeGraphicTool::KeyDown; break;
        case Qt::Key_D: k = FreeGraphicTool::KeyD; break;
        case Qt::Key_Plus: k = FreeGraphicTool::KeyPlus; break;
        case Qt::Key_Minus: k = FreeGraphicTool::KeyMinus; break;
        case Qt::Key_F: k = FreeGraphicTool::KeyF; break;
        default: break;
        }
        m_graphics.key(k);
    } else if (key == Qt::Key_Escape) {
        m_texts.escape();
    }
    // Other keys do nothing while a command has the sheet.
    updateMode();
    return taken;
}

// Acts only when the running state has changed, so callers may call it as often as they like. A
// click that ends a command finds m_wasActive true and running false, and calls takeSheet(false)
// once.
void SheetTools::updateMode()
{
    const bool running = active();
    // Without a window m_wasActive stays as it was, so the change is still pending for a later
    // call.
    if (running == m_wasActive || !m_editor.window())
        return;
    // Stored before the editor is called, so a nested call finds the state unchanged and returns.
    m_wasActive = running;
    m_editor.takeSheet(running);
    m_editor.updateOverlay();
}

void SheetTools::paintPreview(QPainter &p) const
{
    if (m_graphics.previewShown()) {
        if (const diagram::FreeGraphic *g = m_graphics.movingFigure()) {
            // Draws a copy at the preview position; the figure in the layout keeps its place. The
            // position is narrowed to 16 bits to fit the figure's coordinates.
            diagram::FreeGraphic at = *g;
            at.x = static_cast<int16_t>(m_graphics.previewX());
            at.y = static_cast<int16_t>(m_graphics.previewY());
            drawFreeGraphicInEditor(p, at);
        }
    }
    if (m_texts.previewShown()) {
        if (const diagram::DiagramText *t = m_texts.movingText()) {
            // The size is rounded to a whole number, halves away from zero: 9.5 gives 10.
            const QFont font = diagram::ui::freeTextFont(QString::fromStdString(t->font),
                                                         float(std::lround(t->size)), t->style);
            const QString s = QString::fromStdString(t->text);
            const int x = m_texts.previewX(), y = m_texts.previewY();
            if (!m_texts.previewVertical()) {
                diagram::ui::textAt(p, x, y, s, font, t->colour);
            } else {
                // A vertical text is drawn one character at a time, 9 pixels apart whatever the
                // font size: "ABC" at y = 100 has its letters at 100, 109 and 118.
                for (int i = 0; i < s.size(); ++i)
                    diagram::ui::textAt(p, x, y + 9 * i, s.mid(i, 1), font, t->colour);
            }
        }
    }
}

SheetPointer SheetTools::pointer() const
{
    return wantedPointer({m_graphics.pointer(), m_texts.pointer()});
}

bool SheetTools::click(int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers)
{
    // A right click is passed on without its position. Buttons other than left and right are not
    // taken, and the modifiers are ignored.
    return button == Qt::LeftButton ? leftClick(x, y) : button == Qt::RightButton && rightClick();
}

} // namespace trackdraw
