#pragma once

#include "trackdraw/EditorAddresses.h"

#include <optional>
#include <string>

// What every element dialog does with the number and bus bit the user typed: the values
// are checked before they are stored in the element's bytes, and a changed bit is moved in
// the address index only when no other element holds it.
namespace trackdraw {

// Language lines of the refusals.
inline constexpr int kTextNumberZero = 137;      // the number 0
inline constexpr int kTextNumberTooHigh = 741;   // a number beyond the table
inline constexpr int kTextBadLine = 990;         // bus line outside 0..8
inline constexpr int kTextBadAddress = 991;      // address outside 0..111
inline constexpr int kTextBadBit = 992;          // bit outside 1..8

// The dialog fields a refusal puts the focus on.
enum class BindingField { None, Number, Line, Address, Bit };

// A bus bit as the elements store it: address 0 = none, bit 1..8.
struct Binding {
    int line = 0;
    int address = 0;
    int bit = 0;
    bool bound() const { return address >= 1 && bit >= 1; }
    bool operator==(const Binding &o) const = default;
};

// The texts of the number and binding fields as typed.
struct TypedBinding {
    std::string number;
    std::string line;
    std::string address;
    std::string bit;
};

struct CheckedBinding {
    BindingField field = BindingField::None;   // None when every value is fine
    int text = 0;                              // language line of the refusal
    int number = 0;
    Binding binding;
    bool ok() const { return field == BindingField::None; }
};

// The value of a field: blanks around it allowed, empty is 0; nothing for any other text
// than a decimal number of at most five digits.
std::optional<int> fieldValue(const std::string &text);

// Checks the typed values: number 1..lastNumber, line 0..8, address 0..111 (0 = none), bit
// 1..8 (0 or empty also allowed with address 0). The first refused field, in that order,
// is named with its message.
CheckedBinding checkTypedBinding(const TypedBinding &typed, int lastNumber);

// Moves element (kind, oldNumber) bound to `from` to (kind, newNumber) bound to `to`. When
// the bit changes, it must be free of every other element (the element's own entry does not
// count): otherwise the address check has told the user and nothing changed (false).
// errorOnly as for CheckAddressInUse.
bool rebindElement(buslink::AddressIndex &index, const diagram::Layout &layout, const TextLookup &text,
                   const AddressCheckPrompts &prompts, int kind, int oldNumber, const Binding &from, int newNumber,
                   const Binding &to, int errorOnly);

} // namespace trackdraw
