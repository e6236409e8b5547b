#pragma once

#include "diagram/Layout.h"

#include <vector>

// One rule for what a signal shows and which bus bits make it show that, used by every path
// that sets or reads a signal: the evaluation of its bits, the automatic signals, the
// batches, routes, the timetable, clicks and the drawing.
//
// The aspect value a signal's record holds names a bit pattern (bit 0 goes to the signal's
// bit, bit 1 to the next one, for the two-bit types 3, 4 and 6 only): 0 is 00, 1 is 01, 2 is
// 11, 3 is 10 and 4 is 11 (the value a type-6 signal showing both bits gets). The inversion
// of a signal is carried by that value: an inverted one-bit signal (types 1, 2, 5, 7) shows
// its bit reversed, an inverted two-bit signal both bits reversed. So an inverted signal
// holds 1 (one bit) or 2 (two bits; 4 for type 6) when it shows HP0.
namespace diagram {

enum SignalShown : int {
    ShownHp0 = 0,
    ShownHp1 = 1,
    ShownHp2 = 2, // VR2 on the distant signal of type 6
    ShownSh1 = 3,
};

// Whether a signal of this type has the lamps and bits for `shown`: every type shows HP0 and
// HP1, types 3, 4 and 6 also HP2 and only type 4 also SH1. Dialogs offer only these.
bool signalCanShow(int type, int shown);
// `shown` when the type can show it, else the nearest it can: HP1 for HP2, HP0 for SH1.
int signalShownWithin(int type, int shown);
// The bits of an aspect value; values outside 0..4 are 00.
int signalAspectPattern(int aspect);
// The aspect value that the signal's bits give it (pattern bit 0 is the signal's bit).
int signalAspectFromPattern(int type, int pattern);
// The aspect value that makes a signal of this type and inversion show `shown`; -1 when it
// cannot show it (signalCanShow).
int signalAspectFor(int type, bool inverted, int shown);
// What a signal of this type and inversion shows with this aspect value.
int signalShown(int type, bool inverted, int aspect);
// The bus bits that make the signal show `shown`, -1 when it cannot.
int signalBusPattern(int type, bool inverted, int shown);
// Whether the aspect lets a train pass: HP1 or HP2 (SH1 only allows shunting).
bool signalShowsProceed(int type, bool inverted, int aspect);
// A block state that counts as occupied: 1, 3 and 5.
inline bool blockStateOccupied(int state) { return state == 1 || state == 3 || state == 5; }
// The blocks whose occupancy the signal follows: for a signal of types 1..5 that depends on a
// turnout, its block while the turnout lies straight and its second block while it is
// diverging; otherwise its block and its second block, where it has them. 0 for none.
struct GuardedBlocks {
    int first = 0;
    int second = 0;
    bool contains(int block) const { return block > 0 && (block == first || block == second); }
};
GuardedBlocks signalGuardedBlocks(const Layout &layout, const Signal &signal);
// The same for signal number n; none for a number outside the table.
GuardedBlocks blocksGuardedBySignal(const Layout &layout, int signal);
// Every signal that names the block as its block or second block, whichever way its turnout
// lies, ascending (looked up in the layout's links, LayoutLinks); a block's `signal` names only
// the last of them the reader saw.
std::vector<int> signalsNamingBlock(const Layout &layout, int block);
// Every signal that guards the block now (a block may have several), ascending: those of
// signalsNamingBlock whose signalGuardedBlocks contain it.
std::vector<int> signalsGuardingBlock(const Layout &layout, int block);
// Every signal that reads turnout t to choose its block (types 1..5), ascending.
std::vector<int> signalsReadingTurnout(const Layout &layout, int turnout);
// The rules of the two lists above for one signal.
inline bool signalNamesBlock(const Signal &s, int block) { return block > 0 && (s.block == block || s.secondBlock == block); }
inline bool signalReadsTurnout(const Signal &s, int turnout) { return turnout > 0 && s.turnout == turnout && s.type >= 1 && s.type <= 5; }

// The guarded block that is occupied, else the first guarded block; 0 when none.
int signalGuardedBlock(const Layout &layout, const Signal &signal);
// Whether a guarded block is occupied.
bool signalBlockOccupied(const Layout &layout, const Signal &signal);

// The one rule of what a signal may show: the aspect value asked for, except that a signal
// whose guarded block is occupied never shows HP1 or HP2 and shows HP0 instead.
int signalAspectToShow(const Layout &layout, const Signal &signal, int askedAspect);
// Whether signalAspectToShow turns the asked aspect into HP0.
bool signalHeldAtStop(const Layout &layout, const Signal &signal, int askedAspect);
// The aspect value that makes the partner show what the signal shows with `aspect`, by each
// one's type and inversion (HP2 is aspect 2 on types 3 and 4 and aspect 4 on type 6). A
// partner that cannot show HP2 shows HP1, one that cannot show SH1 shows HP0.
int partnerAspect(const Signal &signal, int aspect, const Signal &partner);

// The byte `value` with the signal's bits set to the pattern of aspect. A two-bit signal on
// bit 8 has no second bit within the byte.
int withSignalBits(int value, const Signal &signal, int aspect);
// The aspect value that the signal's bits in the byte `value` give it.
int signalAspectFromByte(const Signal &signal, int value);
// The bits of its byte the signal uses (one or two; none for a bit outside 1..8).
int signalBitMask(const Signal &signal);

} // namespace diagram
