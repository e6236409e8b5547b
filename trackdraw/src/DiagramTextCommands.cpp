/*
 * Runs the mouse commands for diagram texts as a small state machine: Idle, Picking while a click
 * on a text is awaited, and Moving while a preview follows the mouse. Most commands enter through
 * begin(), which either takes a given text or waits for picks, and picked() then does what the
 * purpose asks for. Texts are addressed by their index in the layout's list, so m_current has to
 * follow each insert and erase.
 */
#include "trackdraw/DiagramTextCommands.h"

namespace trackdraw {

namespace {
constexpr int kTextTexts = 500;
constexpr int kTextMove = 61;
constexpr int kTextPick = 503;
constexpr int kTextMoveKeys = 508;
constexpr int kTextPickSettings = 511;
constexpr int kTextFont = 509;
constexpr int kTextColour = 510;
} // namespace

// The pointer leads into the text list, so it must not be kept across adding or deleting a text.
const diagram::DiagramText *DiagramTextCommands::movingText() const
{
    return m_step == Step::Moving && valid(m_current) ? &m_layout.texts[size_t(m_current)] : nullptr;
}

// Drops the command without calling the host: unlike end(), it neither restores the status line
// nor changes the tool.
void DiagramTextCommands::reset()
{
    m_step = Step::Idle;
    m_previewShown = false;
}

void DiagramTextCommands::startPick(Purpose purpose, int prompt)
{
    m_purpose = purpose;
    m_prompt = prompt;
    m_step = Step::Picking;
    showPickPrompt(prompt);
}

void DiagramTextCommands::move(int selected) { begin(Purpose::Move, selected); }
void DiagramTextCommands::copy(int selected) { begin(Purpose::Copy, selected); }
void DiagramTextCommands::remove(int selected) { begin(Purpose::Delete, selected); }
void DiagramTextCommands::fontOrColour(int mode, int selected)
{
    // Mode 1 is the font and every other value the colour; picked() passes the host 1 or 2
    // accordingly.
    begin(mode == 1 ? Purpose::Font : Purpose::Colour, selected);
}

void DiagramTextCommands::begin(Purpose purpose, int selected)
{
    if (active())
        return;
    keepStatus();
    m_purpose = purpose;
    // A negative index means that no text was given, so the user picks texts until a right click
    // or escape ends the picking.
    m_repeat = selected < 0;
    if (m_repeat) {
        startPick(purpose, kTextPick);
        return;
    }
    if (valid(selected))
        picked(selected);
    // A move or copy ends when the text is placed; the others are done at once.
    if (purpose != Purpose::Move && purpose != Purpose::Copy)
        end();
}

void DiagramTextCommands::startFromText()
{
    if (active())
        return;
    keepStatus();
    m_repeat = false;
    startPick(Purpose::StartTool, kTextPickSettings);
}

void DiagramTextCommands::picked(int index)
{
    m_current = index;
    switch (m_purpose) {
    case Purpose::Move:
        startMove();
        return;
    case Purpose::Copy: {
        // The copy is a value of its own, because the insert below may move the whole list in
        // memory. It lands right behind the original, so copying text 2 gives text 3 and moves the
        // later ones up by one.
        const diagram::DiagramText copy = m_layout.texts[size_t(index)];
        m_current = index + 1;
        m_layout.texts.insert(m_layout.texts.begin() + m_current, copy);
        m_host.changed();
        startMove();
        return;
    }
    case Purpose::Delete:
        if (m_host.askToDelete(index)) {
            m_layout.texts.erase(m_layout.texts.begin() + index);
            // The later texts have moved down by one, so the old index would now mean another text
            // or none. The step is left alone, which lets repeated picks go on deleting.
            m_current = -1;
            m_host.changed();
            m_host.redraw();
        }
        return;
    case Purpose::Font:
    case Purpose::Colour:
        m_host.showStatus(m_host.text(m_purpose == Purpose::Font ? kTextFont : kTextColour));
        m_host.chooseFontOrColour(m_purpose == Purpose::Font ? 1 : 2, index);
        // Puts the pick prompt back over the font or colour text, as the next click is awaited.
        // For a single given text begin() ends the command instead.
        if (m_repeat)
            showPickPrompt(m_prompt);
        return;
    case Purpose::StartTool:
        m_host.takeToolSettings(index);
        end();
        return;
    }
}

void DiagramTextCommands::startMove()
{
    m_step = Step::Moving;
    m_previewShown = false;
    m_host.showStatus(m_host.text(kTextTexts) + " " + m_host.text(kTextMove) + ". " + m_host.text(kTextMoveKeys));
}

void DiagramTextCommands::endMove()
{
    m_previewShown = false;
    m_host.previewChanged();
    // A move of picked texts goes on with the next pick; a copy of picked texts too.
    next();
}

void DiagramTextCommands::pick() { startPick(m_purpose, kTextPick); }

void DiagramTextCommands::end()
{
    const Purpose purpose = m_purpose;
    // The step is Idle before the host is called, so a call that leads back into this object finds
    // no step in progress.
    m_step = Step::Idle;
    m_previewShown = false;
    switch (purpose) {
    case Purpose::Move:
        m_host.backToSelectTool();
        m_host.showStatus(m_previousStatus);
        return;
    case Purpose::Copy:
        endAtSelectTool();
        return;
    case Purpose::StartTool:
        m_host.showStatus(m_previousStatus);
        m_host.startTextTool();
        return;
    default:
        m_host.showStatus(m_previousStatus);
        return;
    }
}

bool DiagramTextCommands::leftClick(int x, int y)
{
    switch (m_step) {
    case Step::Idle:
    case Step::PickingLabel:
    case Step::MovingLabel: // no label steps here
        return false;
    case Step::Picking: {
        const int index = m_host.textAt(x, y);
        if (valid(index))
            picked(index);
        return true; // a click on no text keeps waiting
    }
    case Step::Moving:
        if (valid(m_current)) {
            m_layout.texts[size_t(m_current)].x = static_cast<int16_t>(x);
            m_layout.texts[size_t(m_current)].y = static_cast<int16_t>(y);
            m_host.changed();
        }
        m_host.redraw();
        endMove();
        return true;
    }
    return false;
}

bool DiagramTextCommands::rightClick()
{
    switch (m_step) {
    case Step::Idle:
    case Step::PickingLabel:
    case Step::MovingLabel: // no label steps here
        return false;
    case Step::Picking:
        end();
        return true;
    case Step::Moving:
        // Turns only the preview: one character a line, or back.
        m_vertical = !m_vertical;
        m_host.previewChanged();
        return true;
    }
    return false;
}

bool DiagramTextCommands::mouseMoved(int x, int y)
{
    if (m_step != Step::Moving)
        return false;
    showPreviewAt(x, y);
    return true;
}

bool DiagramTextCommands::escape()
{
    switch (m_step) {
    case Step::Idle:
    case Step::PickingLabel:
    case Step::MovingLabel: // no label steps here
        return false;
    case Step::Picking:
        end();
        return true;
    case Step::Moving:
        // The text stays where it was.
        m_host.redraw();
        endMove();
        return true;
    }
    return false;
}

} // namespace trackdraw
