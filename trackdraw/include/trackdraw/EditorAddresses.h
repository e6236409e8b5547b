#pragma once

#include "buslink/AddressIndex.h"
#include "diagram/Layout.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The editor's view of the address index: the check the element dialogs run before they
// take a bus bit, and the rows of the address-usage list.
namespace trackdraw {

using TextLookup = std::function<std::string(int)>;

// Enters the detector reservations of flag table 1 (the two addresses after each marked
// one, every bit), builds the index from the diagram's bindings and the push-button groups.
void RebuildEditorAddressIndex(buslink::AddressIndex &index, diagram::Layout &layout);

// How the check tells the user: an error (OK only) or a Yes/No question.
struct AddressCheckPrompts {
    std::function<void(const std::string &title, const std::string &text)> error;
    std::function<bool(const std::string &title, const std::string &text)> askYesNo;
};

// Whether bit 1..8 of (line, address) may be taken: true when it is free or the address is
// 0; false after an error when a track section holds it or errorOnly is set; otherwise the
// user's Yes.
bool CheckAddressInUse(const buslink::AddressIndex &index, const diagram::Layout &layout, const TextLookup &text,
                       int line, int address, int bit, int errorOnly, const AddressCheckPrompts &prompts);

// An element as messages name it: its kind word, its number and "/" + its name when it has one.
std::string describeAddressHolder(const diagram::Layout &layout, const TextLookup &text, int kind, int number);

// One row of the address-usage list.
struct AddressUsageEntry {
    int line = 0;
    int address = 0;
    std::string bitText;         // "1".."8"
    std::string secondBitText;   // a multi button's pattern, or the all-bits word of a turntable
    int kind = 0;                // AddressKind of the index entry
    std::string kindText;
    int element = 0;             // the element's own number (a barrier button: 533 and up)
    int number = 0;              // the number shown (a barrier button: its crossing)
    std::string name;

    // The bit column: the second bit text when it holds more than blanks.
    std::string shownBit() const;
};

// The rows for bus line 0..8, or 10 for all lines, in line, address and bit order.
std::vector<AddressUsageEntry> BuildAddressUsageTable(const buslink::AddressIndex &index,
                                                      const diagram::Layout &layout, const TextLookup &text,
                                                      int lineFilter);

// The line filter a filter text chooses: 10 for the all-lines text, 0..8 for "0".."8";
// nothing for any other text.
std::optional<int> addressUsageFilter(const std::string &filterText, const std::string &allLinesText);

// The block numbers of every address 0..111 of every line whose bits a track section holds
// first, for the detector-flag list.
struct DetectorCandidate {
    int line = 0;
    int address = 0;
    std::vector<int> blocks;
};
std::vector<DetectorCandidate> detectorCandidates(const buslink::AddressIndex &index);

} // namespace trackdraw
