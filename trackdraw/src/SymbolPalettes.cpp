/*
 * Translates palette button numbers into symbol states and back, steps from one symbol to the
 * next, and builds the lines and boxes of a signal preview. Turnouts and signals share one range
 * of states, turnouts from 1 to 33 and signals from 35 to 61, so PaletteState needs a single
 * number to know which palette was chosen. Turnouts go through the table in button order, while
 * signal states follow from the button number by subtraction.
 */
#include "trackdraw/SymbolPalettes.h"

#include <array>

namespace trackdraw {

namespace {

// The kinds of buttons 700..723.
constexpr std::array<int, 24> kTurnoutKinds = {4,  3,  2,  1,  8,  7,  6,  5,  9,  13, 16, 12,
                                               15, 10, 14, 11, 20, 21, 23, 22, 30, 31, 33, 32};

} // namespace

// Returns 0 for a button outside the turnout palette, which cannot be mistaken for a kind because
// the table holds no 0. Button 704 is at index 4 and gives kind 8.
int turnoutPaletteKind(int button)
{
    if (button < kFirstTurnoutButton || button > kLastTurnoutButton)
        return 0;
    return kTurnoutKinds[size_t(button - kFirstTurnoutButton)];
}

// Searches the same table backwards, so the two directions cannot drift apart. The kinds in it are
// unique; one that is missing, such as 17, gives 0.
int turnoutPaletteButton(int kind)
{
    for (size_t i = 0; i < kTurnoutKinds.size(); ++i)
        if (kTurnoutKinds[i] == kind)
            return kFirstTurnoutButton + int(i);
    return 0;
}

int signalPaletteState(int button)
{
    // Subtracting 710 turns button 745 into state 35 and 771 into 61, the bounds that
    // signalSymbolForState accepts.
    return button >= kFirstSignalButton && button <= kLastSignalButton ? button - 710 : 0;
}

const std::vector<int> &turnoutPaletteGroupStarts()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Button 700 is not listed, only the starts of the groups after it.
    static const std::vector<int> starts = {704, 708, 712, 716, 720};
    return starts;
}

const std::vector<int> &signalPaletteGroupStarts()
{
    static const std::vector<int> starts = {749, 753, 757, 761, 765, 769};
    return starts;
}

// Returns the number of the tooltip text, or 0 for a button without one. Mostly a group of four
// shares a text; 708 to 715 are two groups with the same one, and 769 to 771 have one each.
int paletteToolTip(int button)
{
    if (button >= 700 && button <= 703) return 200;
    if (button >= 704 && button <= 707) return 201;
    if (button >= 708 && button <= 715) return 202;
    if (button >= 716 && button <= 719) return 203;
    if (button >= 720 && button <= 723) return 204;
    if (button >= 745 && button <= 748) return 213;
    if (button >= 749 && button <= 752) return 214;
    if (button >= 753 && button <= 756) return 215;
    if (button >= 757 && button <= 760) return 216;
    if (button >= 761 && button <= 764) return 217;
    if (button >= 765 && button <= 768) return 290;
    if (button == 769) return 361;
    if (button == 770) return 366;
    if (button == 771) return 367;
    return 0;
}

// Follows the order of the buttons, not of the kind numbers: kind 4 on button 700 is followed by
// 3, and kind 32 on button 723 wraps round to 4. A state without a button comes back unchanged.
int nextTurnoutSymbol(int state)
{
    const int button = turnoutPaletteButton(state);
    if (button == 0)
        return state;
    return turnoutPaletteKind(button == kLastTurnoutButton ? kFirstTurnoutButton : button + 1);
}

int nextSignalSymbol(int state)
{
    if (state >= 35 && state <= 60)
        return state + 1;
    return state == 61 ? 35 : state;
}

std::optional<SignalSymbol> signalSymbolForState(int state)
{
    if (state < 35 || state > 61)
        return std::nullopt;
    // The last three states have a fixed orientation of 5, and returning here keeps the group
    // index below within 0 to 5.
    if (state >= 59) {
        static constexpr int onTrack[] = {9, 8, 10};
        return SignalSymbol{onTrack[state - 59], 5, false, false};
    }
    // Groups of four in the orientations 1, 2, 4, 3.
    static constexpr int types[] = {2, 3, 4, 7, 6, 1};
    static constexpr int orientations[] = {1, 2, 4, 3};
    // State 44 is 9 past the start: group 9 / 4 = 2 gives type 4, and 9 % 4 = 1 gives orientation
    // 2.
    const int group = (state - 35) / 4;
    const int type = types[group];
    return SignalSymbol{type, orientations[(state - 35) % 4], type == 3 || type == 4, type == 6 || type == 7};
}

// The offsets are relative to x and y, which anchor the symbol. A box takes an offset and a size,
// a line takes two offsets. The distant shape is tested before the three-lamp one, so it wins if
// both flags are set.
SignalOutline signalPreviewOutline(const SignalSymbol &s, int x, int y)
{
    SignalOutline o;
    auto box = [&](int dx, int dy, int w, int h) { o.boxes.push_back({x + dx, y + dy, w, h}); };
    auto line = [&](int x1, int y1, int x2, int y2) { o.lines.push_back({x + x1, y + y1, x + x2, y + y2}); };
    // Types from 8 up ignore their orientation and reach the default case, a 9 by 9 box around the
    // anchor.
    const int orientation = s.type >= 8 ? 5 : s.orientation;
    switch (orientation) {
    case 1:
        if (s.distant) {
            box(-16, 0, 6, 17); line(-16, 0, -10, -3); line(-15, 0, -9, -3); line(-11, 16, -5, 13);
            box(-10, -3, 6, 17); line(-10, 16, -10, 18); line(-11, 16, -11, 18); box(-13, 19, 6, 2);
        } else if (s.threeLamp) {
            box(1, -1, 9, 31); line(5, 31, 5, 34); box(3, 34, 5, 2);
        } else {
            box(1, 0, 9, 21); line(5, 21, 5, 24); box(3, 24, 5, 2);
        }
        break;
    case 2:
        if (s.distant) {
            box(-26, -1, 17, 6); line(-25, 5, -23, 9); line(-9, 0, -7, 4); box(-23, 5, 17, 6);
            line(-26, 4, -28, 4); line(-26, 5, -28, 5); box(-30, 2, 2, 6);
        } else {
            box(0, 1, s.threeLamp ? 31 : 21, 9); line(0, 5, -5, 5); box(-5, 3, 2, 5);
        }
        break;
    // Same upright body as orientation 1, but the stem and foot are at the upper end; orientations
    // 2 and 4 are paired in the same way, left and right.
    case 3:
        if (s.distant) {
            box(-16, 2, 6, 17); line(-16, 2, -10, -1); line(-15, 2, -9, -1); line(-11, 18, -5, 15);
            box(-10, -1, 6, 17); line(-10, -1, -10, -3); line(-11, -1, -11, -3); box(-13, -5, 6, 2);
        } else if (s.threeLamp) {
            box(1, -1, 9, 31); line(5, 0, 5, -4); box(3, -5, 5, 2);
        } else {
            box(1, 0, 9, 21); line(5, 0, 5, -4); box(3, -5, 5, 2);
        }
        break;
    case 4:
        if (s.distant) {
            box(-28, -1, 17, 6); line(-27, 5, -25, 9); line(-11, 0, -9, 4); box(-25, 5, 17, 6);
            line(-8, 5, -7, 5); line(-8, 4, -7, 4); box(-6, 2, 2, 6);
        } else if (s.threeLamp) {
            box(0, 1, 31, 9); line(31, 5, 36, 5); box(34, 3, 2, 5);
        } else {
            box(0, 1, 21, 9); line(21, 5, 26, 5); box(24, 3, 2, 5);
        }
        break;
    default:
        box(-4, -4, 9, 9);
        break;
    }
    return o;
}

// Returns which palette's buttons the caller has to release. A button of neither palette leaves
// both the current and the previous state as they were.
PaletteState::Release PaletteState::choose(int button)
{
    const int kind = turnoutPaletteKind(button);
    const int signal = signalPaletteState(button);
    if (kind == 0 && signal == 0)
        return Release::None;
    // Saved before the comparison, so choosing the same symbol again makes the previous state
    // equal to the current one.
    m_previous = m_state;
    m_state = kind != 0 ? kind : signal;
    if (m_previous == m_state)
        return Release::None;
    // Choosing in one palette releases the other's buttons; the on-track signals do not.
    if (m_state >= 1 && m_state <= 33)
        return Release::SignalButtons;
    if (m_state >= 35 && m_state <= 54)
        return Release::TurnoutButtons;
    return Release::None;
}

bool PaletteState::step()
{
    // Compared at the end because a state may have no successor: 0 lies outside both ranges, and a
    // turnout state without a button is handed back unchanged.
    const int before = m_state;
    if (m_state >= 1 && m_state <= 33)
        m_state = nextTurnoutSymbol(m_state);
    else if (m_state >= 35 && m_state <= 59)
        m_state = nextSignalSymbol(m_state);
    return m_state != before;
}

} // namespace trackdraw
