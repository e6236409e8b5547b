/*
 * Turns the typed number, line, address and bit of an element into a checked binding and moves the
 * element's entry in the address index to it. Checking reports the first bad field with its text
 * number; rebinding asks about conflicts before it changes the index.
 */
#include "trackdraw/ElementBinding.h"

#include <cctype>

namespace trackdraw {

std::optional<int> fieldValue(const std::string &text)
{
    // Empty text or plain blanks count as 0. Tabs, signs and inner blanks are refused.
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return 0;
    const size_t last = text.find_last_not_of(' ');
    const std::string digits = text.substr(first, last - first + 1);
    // Five digits keep the value at 99999 or less, so the sum below cannot overflow an int.
    if (digits.size() > 5)
        return std::nullopt;
    int value = 0;
    for (char c : digits) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

CheckedBinding checkTypedBinding(const TypedBinding &typed, int lastNumber)
{
    CheckedBinding out;
    auto refuse = [&out](BindingField field, int text) {
        out.field = field;
        out.text = text;
        return out;
    };
    const auto number = fieldValue(typed.number);
    if (!number || *number == 0)
        return refuse(BindingField::Number, kTextNumberZero);
    if (*number > lastNumber)
        return refuse(BindingField::Number, kTextNumberTooHigh);
    const auto line = fieldValue(typed.line);
    if (!line || *line > 8)
        return refuse(BindingField::Line, kTextBadLine);
    const auto address = fieldValue(typed.address);
    if (!address || *address > 111)
        return refuse(BindingField::Address, kTextBadAddress);
    const auto bit = fieldValue(typed.bit);
    // Bit 0 goes only with address 0: address 5 with bit 0 is refused, address 0 with bit 0
    // passes.
    if (!bit || *bit > 8 || (*bit == 0 && *address != 0))
        return refuse(BindingField::Bit, kTextBadBit);
    out.number = *number;
    out.binding = {*line, *address, *bit};
    return out;
}

bool rebindElement(buslink::AddressIndex &index, const diagram::Layout &layout, const TextLookup &text,
                   const AddressCheckPrompts &prompts, int kind, int oldNumber, const Binding &from, int newNumber,
                   const Binding &to, int errorOnly)
{
    // A changed bit lies in another cell than the element's own entry, so the check sees
    // only other elements; a refusal leaves the index as it was.
    if (!(from == to) && to.bound() &&
        !CheckAddressInUse(index, layout, text, to.line, to.address, to.bit, errorOnly, prompts))
        return false;
    // Typed bits run from 1 to 8 while the index counts from 0, so bit 3 is passed as 2.
    if (from.bound())
        index.RemoveAddressAssignment(kind, oldNumber, from.line, from.address, from.bit - 1);
    if (to.bound())
        index.AddElementAssignment(kind, newNumber, to.line, to.address, to.bit - 1);
    return true;
}

} // namespace trackdraw
