#pragma once

#include "trackdraw/EditorAddresses.h"

#include "buslink/AddressIndex.h"
#include "diagram/Layout.h"

#include <string>
#include <vector>

// Moving the elements of one kind from one bus line to another over a range of numbers,
// with their entries in the address index.
namespace trackdraw {

enum class BusLineChangeKind { Blocks = 1, Turnouts, Signals, PushButtons, Leds };

// The texts of a kind: its name in the title and messages, and the label of its numbers.
struct BusLineChangeWords {
    int name = 0;
    int label = 0;
};
BusLineChangeWords busLineChangeWords(BusLineChangeKind kind);

// The last number the dialog offers: the highest number in use for sections, turnouts and
// signals, 511 for push buttons and LEDs.
int busLineChangeCount(const diagram::Layout &layout, BusLineChangeKind kind);

// The bus line the dialog preselects: the line of the highest-numbered element of the kind,
// 0 when there is none.
int lastBusLine(const diagram::Layout &layout, BusLineChangeKind kind);

// What the user typed: source line, target line, first and last number.
struct BusLineChangeRequest {
    int source = 0;
    int target = 0;
    int first = 0;
    int last = 0;
};

// Whether the request may be asked about: target 0..8, first >= 1, last >= first, source 0..8
// and not the target.
bool busLineChangeAccepted(const BusLineChangeRequest &request);

// An entry of a changed element that meets entries of other elements on the target line.
struct BusLineConflict {
    int kind = 0;       // AddressKind of the moved entry
    int number = 0;
    int address = 0;
    int bit = 0;        // 1..8
    int otherKind = 0;  // the first entry already on the target bit
    int otherNumber = 0;
};

struct BusLineChangePlan {
    std::vector<int> numbers;              // the elements that change, ascending
    std::vector<BusLineConflict> conflicts;
};

// The elements of the range that exist and sit on the source line, and where their bits meet
// other elements on the target line. A range beyond the kind's count changes nothing.
BusLineChangePlan planBusLineChange(const diagram::Layout &layout, const buslink::AddressIndex &index,
                                    BusLineChangeKind kind, const BusLineChangeRequest &request);

// Sets the bus line of every planned element to the target and moves its entries (every
// bit the element holds: a turnout's feedback, a signal's second bit, a multi button's
// pattern) to the target line. Returns the number of elements changed.
int applyBusLineChange(diagram::Layout &layout, buslink::AddressIndex &index, BusLineChangeKind kind,
                       const BusLineChangeRequest &request, const BusLineChangePlan &plan);

// The conflict lines for the question, at most `limit` of them and then how many more.
std::string busLineConflictText(const diagram::Layout &layout, const TextLookup &text, int target,
                                const std::vector<BusLineConflict> &conflicts, size_t limit);

} // namespace trackdraw
