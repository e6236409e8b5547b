#pragma once

#include "trackdraw/ElementBinding.h"
#include "trackdraw/TrackDrawing.h"

#include <string>
#include <vector>

// What OK of the track-section dialog does to the diagram: a new section made of the
// pending segments, segments added to an existing section, an edit in place or a
// renumbering. Everything the user must be told or asked goes through the prompts.
namespace trackdraw {

// Language lines of the dialog's messages.
inline constexpr int kTextBlockDialogTitle = 136;
inline constexpr int kTextNumberInUse = 151;        // renumbering onto a used section
inline constexpr int kTextAddToSection = 785;       // add the segments to section #?
inline constexpr int kTextNoAddress = 786;          // section # without an address?
inline constexpr int kTextTooManySegments = 993;    // a section holds at most 127 segments
inline constexpr int kTextCommaRefused = 994;       // "," cannot be stored in a text

inline constexpr int kMaxSegmentsPerBlock = 127;

// The fields of the dialog as typed.
struct BlockDialogValues {
    TypedBinding typed;            // section number, bus line, address, bit
    std::string shortName;         // at most 3 characters
    std::string firstNumber;       // first auxiliary number
    std::string secondNumber;      // second auxiliary number
    std::string description;       // at most 30 characters
    bool firstOption = false;
    bool secondOption = false;
};

enum class BlockDialogField { None, Number, ShortName, Line, Address, Bit, Description };

struct BlockDialogOutcome {
    // The new section's number; -1 after an edit, a renumbering or added segments; 0 when
    // refused (the dialog stays open).
    int result = 0;
    int message = 0;               // language line of the refusal or question, 0 for none
    BlockDialogField focus = BlockDialogField::None;
};

struct BlockDialogContext {
    diagram::Layout &layout;
    buslink::AddressIndex &index;
    TextLookup text;
    AddressCheckPrompts prompts;
    int &rememberedLine;           // the bus line a new section starts with
};

// Applies the dialog of section n (0 = a new one from `pending`, which a successful new
// section or addition empties).
BlockDialogOutcome applyBlockDialog(BlockDialogContext &context, int n, const BlockDialogValues &values,
                                    std::vector<PendingSegment> &pending);

// A message template with "@" as line break and "#" between its fields, the values put
// between the fields in order.
std::string fillTemplate(const std::string &pattern, const std::vector<std::string> &values);

} // namespace trackdraw
