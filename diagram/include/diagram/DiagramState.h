#pragma once

#include "diagram/Layout.h"

#include <cstdint>
#include <utility>
#include <functional>
#include <vector>

// What the drawing derives from the bus image and the object records, kept apart from
// the painting so that it can be checked without a surface.
namespace diagram {

// Read access to the bus image; lines and addresses outside the image read as 0.
class BusValues {
public:
    virtual ~BusValues() = default;
    virtual int busValue(int line, int address) const = 0;
};

// An image of zeros.
class NoBusValues final : public BusValues {
public:
    int busValue(int, int) const override { return 0; }
};

inline bool testBit(int value, int bit) { return bit >= 0 && bit < 16 && ((value >> bit) & 1) != 0; }

// The block's detector bit (bit 1..8 of its line and address) is set.
bool blockOccupied(const Block &block, const BusValues &bus);

// The aspect the full redraw gives signal s: from its own bits; a signal without bits of its
// own shows what its partner's bits make the partner show, by its own type and inversion;
// else 0.
int signalAspectFromBus(const Layout &layout, int signal, const BusValues &bus);

// The position (0 straight, 1 diverging) a turnout's bus bit gives it: read the other way for
// an inverted turnout, and again for every turnout with drehen.
int turnoutPositionFromBit(const Turnout &turnout, bool set, int drehen);

// Whether the turnout's feedback bit decides the position it shows (it has one and feedback is
// not switched off): a command, its own or a coupled turnout's follow, only commands it then.
inline bool turnoutShownByFeedback(const Turnout &turnout, int rmAus)
{
    return turnout.feedbackAddress > 0 && rmAus == 0;
}

// The turnout's position from the bus (0 straight, 1 diverging), or -1 when its address
// lies outside 1..128 and the position is not taken from the bus.
int turnoutPositionFromBus(const Turnout &turnout, const BusValues &bus, int rmAus, int drehen);

// A push button's state after the full redraw looked at its address byte.
int buttonStateFromBus(const PushButton &button, int value);

// How TakeShownStatesFromBus reads the bus.
struct ShownStateRules {
    int rmAus = 0;                // turnout feedback addresses ignored
    int drehen = 0;               // every turnout bit read the other way
    bool occupiedBlocks = true;   // blocks found occupied advance their state
    bool signalAspects = true;    // signal aspects taken from the bus
};

// What the bus image gives the objects the diagram shows, read and not yet taken: the blocks
// whose detector reports them occupied, each drawn turnout's position, each drawn signal's
// aspect, each push button's state, and the turntables still to be asked for their position.
struct ShownStates {
    std::vector<int> occupiedBlocks;                 // detector set, in use, with an address
    std::vector<std::pair<int, int>> turnouts;       // (turnout, position)
    std::vector<std::pair<int, int>> signalAspects;  // (signal, aspect)
    std::vector<std::pair<int, int>> buttons;        // (button, state)
    std::vector<int> turntableQueries;               // usable and not asked yet
};
ShownStates shownStatesFromBus(const Layout &layout, const BusValues &bus, const ShownStateRules &rules);

// Takes shown states into the layout: the turnouts' positions, the push buttons' states and
// the turntables marked asked directly; a block found occupied advances from free (0) to
// occupied (1) and from requested (2) to requested and occupied (3), and each signal takes its
// aspect (one without bits of its own shows stop over its own occupied block), through the
// setters of whoever owns those records. Numbers outside the tables are skipped. Returns the
// turntables marked asked.
struct ShownStateSetters {
    std::function<void(Block &, int state)> blockState;
    std::function<void(Signal &, int aspect)> signalAspect;
};
std::vector<int> takeShownStates(Layout &layout, const ShownStates &shown, const ShownStateSetters &set);

// Takes what the diagram shows from the bus image into the objects, before a full redraw,
// which only reads them: the turnouts' positions, the signals' aspects and the push
// buttons' states of every object drawn, and (occupiedBlocks) a block with a detector found
// occupied advances from free (0) to occupied (1) and from requested (2) to requested and
// occupied (3). A turntable with an address that was not asked for its position yet is
// marked asked; the numbers of those turntables are returned, for the caller to send the
// query.
std::vector<int> TakeShownStatesFromBus(Layout &layout, const BusValues &bus, const ShownStateRules &rules);

// The lamps of signal drawing.
enum SignalLamp : uint8_t {
    LampRedBit = 1, LampWhiteBit = 2, LampGreenBit = 4, LampThirdBit = 8, // types 1..4
    LampGreenABit = 1, LampGreenBBit = 2, LampYellowABit = 4, LampYellowBBit = 8, // types 6, 7
};

struct LampPlan {
    bool body = true;        // draw the body
    bool lamps = false;      // draw the lamps (every lamp not lit is drawn dark)
    uint8_t lit = 0;         // SignalLamp bits of the lit lamps
    bool thirdWhite = false; // type 4: the third lamp shows white
};

// The aspect the editors draw every signal with: all its lamps lit.
constexpr int SignalAspectPreview = 100;

// Which lamps a part of kind 1..4 shows for the type, inversion and aspect.
LampPlan signalLampPlan(int type, bool inverted, int aspect, int kind);

// Kind 5: the single lamp's colour.
enum class SingleLamp { None, Red, White, Green, Yellow, SmallYellow };
SingleLamp signalSingleLamp(int type, bool inverted, int aspect);

} // namespace diagram
