#pragma once

#include "trackdraw/ElementBinding.h"
#include "trackdraw/SignalEditing.h"

#include <string>

// What OK of the signal dialog does to the diagram: a new signal, one more part of an
// existing one, an edit in place or a renumbering. Everything the user must be told or
// asked goes through the prompts.
namespace trackdraw {

// Language lines of the dialog's messages.
inline constexpr int kTextSignalDialogTitle = 313;
inline constexpr int kTextSignalNumberZero = 321;     // the number 0
inline constexpr int kTextSignalNumberTooHigh = 365;  // beyond the signal table
inline constexpr int kTextSignalNumberUsed = 322;     // renumbering onto a signal with parts
inline constexpr int kTextSignalNoAddress = 368;      // store without an address?
inline constexpr int kTextSignalAddPart = 369;        // one more part for signal #?
inline constexpr int kTextSecondBitBeyond8 = 1070;    // a two-bit signal needs bit 1..7
inline constexpr int kTextPartnerOutOfRange = 1071;   // partner outside 1..800
inline constexpr int kTextPartnerItself = 1072;       // a signal is not its own partner
inline constexpr int kTextPartnerWithoutParts = 1073; // the partner is not on the sheet
inline constexpr int kTextPartnerBitUsage = 1074;     // one- and two-bit signals do not pair
inline constexpr int kTextSectionOutOfRange = 1075;   // section or turnout outside 0..800

// The fields of the dialog as typed.
struct SignalDialogValues {
    TypedBinding typed;          // signal number, bus line, address, bit
    std::string name;            // at most 6 characters
    std::string section1, turnout, section2;
    std::string partner1, partner2;
    bool inverted = false;
};

enum class SignalDialogField { None, Number, Name, Line, Address, Bit, Section1, Turnout, Section2, Partner1, Partner2 };

struct SignalDialogOutcome {
    int result = 0;              // the signal stored or joined; 0 when refused (the dialog stays open)
    int message = 0;             // language line of the refusal or question, 0 for none
    SignalDialogField focus = SignalDialogField::None;
    bool joined = false;         // a new part joins the existing signal `result`
};

struct SignalDialogContext {
    diagram::Layout &layout;
    buslink::AddressIndex &index;
    TextLookup text;
    AddressCheckPrompts prompts;
};

// Applies the dialog opened for signal n (0 = a new part with the palette's type code).
SignalDialogOutcome applySignalDialog(SignalDialogContext &context, int n, int typeCode,
                                      const SignalDialogValues &values);

// Whether the partner fields apply to a type code (distant signals and on-track symbols).
bool signalTakesPartners(int typeCode);

} // namespace trackdraw
