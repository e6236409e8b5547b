#pragma once

#include <optional>
#include <vector>

// The two symbol palettes of the turnout and signal tools: which symbol each button
// chooses, the order a right click steps through them, and the outline of a signal
// symbol that follows the pointer.
namespace trackdraw {

constexpr int kFirstTurnoutButton = 700, kLastTurnoutButton = 723;
constexpr int kFirstSignalButton = 745, kLastSignalButton = 771;

// The turnout symbol kind of palette button 700..723; 0 for other ids.
int turnoutPaletteKind(int button);
// The palette button of a turnout symbol kind; 0 when no button has it.
int turnoutPaletteButton(int kind);
// The palette state of signal button 745..771 (35..61); 0 for other ids.
int signalPaletteState(int button);
// Palette buttons in groups: the first button of each group after the first.
const std::vector<int> &turnoutPaletteGroupStarts();
const std::vector<int> &signalPaletteGroupStarts();
// The tooltip text of a palette button.
int paletteToolTip(int button);

// A right click steps to the next symbol: the turnout kinds in button order (723 wraps to
// 700), the signal states 35..60 to the next one and 61 to 35. Other states stay.
int nextTurnoutSymbol(int state);
int nextSignalSymbol(int state);

// The signal symbol of palette state 35..61.
struct SignalSymbol {
    int type = 0;        // 1..4, 6, 7; 8..10 the on-track symbols
    int orientation = 0; // 1 down, 2 left, 3 up, 4 right, 5 on the track
    bool threeLamp = false;
    bool distant = false;
};
std::optional<SignalSymbol> signalSymbolForState(int state);

// The outline of a signal symbol at (x, y): filled boxes and lines.
struct SignalOutline {
    struct Box { int x, y, width, height; };
    struct Line { int x1, y1, x2, y2; };
    std::vector<Box> boxes;
    std::vector<Line> lines;
};
SignalOutline signalPreviewOutline(const SignalSymbol &symbol, int x, int y);

// The chosen symbol (0 none, 1..33 a turnout kind, 35..61 a signal state).
class PaletteState {
public:
    enum class Release { None, TurnoutButtons, SignalButtons };
    int state() const { return m_state; }
    int previous() const { return m_previous; }
    // A palette button was pressed; says which palette's buttons to release.
    Release choose(int button);
    // A right click on the sheet with no track in the way; true when the state changed.
    bool step();
    void clear() { m_state = 0; }
    // The symbol of a signal taken from the sheet.
    void set(int state) { m_state = state; }

private:
    int m_state = 0;
    int m_previous = 0;
};

} // namespace trackdraw
