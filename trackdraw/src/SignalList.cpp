/*
 * Turns the signals of a layout into text: rows for a list, cells for the screen and for print,
 * and a single line for one signal. signalListRows copies what it needs out of the layout, so the
 * two cell functions work from a row alone. Wording comes by number from the caller's TextLookup,
 * and an unset lookup leaves those texts empty.
 */
#include "trackdraw/SignalList.h"

#include "common/Val.h"

namespace trackdraw {

namespace {

std::string say(const TextLookup &text, int n)
{
    return text ? text(n) : std::string();
}

} // namespace

std::vector<SignalListRow> signalListRows(const diagram::Layout &layout)
{
    std::vector<SignalListRow> rows;
    // Entry 0 is passed over and so are signals without parts. The row keeps the index as its
    // number, so with parts on signals 1 and 3 the rows are numbered 1 and 3.
    for (size_t n = 1; n < layout.signals.size(); ++n) {
        const diagram::Signal &s = layout.signals[n];
        if (s.partCount <= 0)
            continue;
        rows.push_back({int(n), s.name, s.address, s.bit, s.busLine, s.type, s.inverted != 0, s.partnerSignal,
                        int(s.partCount), s.partnerSignal2});
    }
    return rows;
}

std::string signalBitText(const SignalListRow &row, const std::string &joiner)
{
    std::string out = std::to_string(row.bit);
    // The second bit is the next one up: bit 4 with the joiner " + " gives "4 + 5".
    if (diagram::SignalUsesTwoBits(row.type))
        out += joiner + std::to_string(row.bit + 1);
    return out;
}

// Types 6 and 7 share a text. A result of 0 means there is no text, and the callers then leave the
// cell empty.
int signalListTypeText(int type)
{
    switch (type) {
    case 1: return 336;
    case 2: return 337;
    case 3: return 338;
    case 4: return 339;
    case 5: return 340;
    case 6:
    case 7: return 341;
    default: return 0;
    }
}

std::vector<std::string> signalListCells(const SignalListRow &r, const TextLookup &text)
{
    // Without an address the line cell carries the text for that instead, and the address and bit
    // cells stay empty.
    const bool bound = r.address > 0;
    const int typeText = signalListTypeText(r.type);
    return {std::to_string(r.number),
            r.name,
            bound ? std::to_string(r.line) : say(text, kTextSignalWithoutAddress),
            bound ? std::to_string(r.address) : std::string(),
            bound ? signalBitText(r, " + ") : std::string(),
            typeText ? say(text, typeText) : std::string(),
            say(text, r.inverted ? kTextInverted : kTextNormal),
            std::to_string(r.parts),
            r.partner1 > 0 ? std::to_string(r.partner1) : std::string(" "),
            r.partner2 > 0 ? std::to_string(r.partner2) : std::string()};
}

// Unlike the list, print puts address and bits together in one cell and leaves the line cell empty
// when there is no address.
std::vector<std::string> signalPrintCells(const SignalListRow &r, const TextLookup &text)
{
    const bool bound = r.address > 0;
    const int typeText = signalListTypeText(r.type);
    return {common::zeroPadded(r.number, 3),
            r.name.empty() ? std::string() : " / " + r.name,
            bound ? common::zeroPadded(r.address, 3) + " / " + signalBitText(r, "+") : std::string(),
            bound ? std::to_string(r.line) : std::string(),
            typeText ? say(text, typeText) : std::string(),
            say(text, r.inverted ? kTextInverted : kTextNormal)};
}

// The number n must be a valid index into layout.signals, as it is used directly.
std::string signalWalkText(const diagram::Layout &layout, int n, const TextLookup &text)
{
    const diagram::Signal &s = layout.signals[size_t(n)];
    std::string out = say(text, 219) + "  " + common::zeroPadded(n, 3);
    if (!s.name.empty())
        out += " / " + s.name;
    out += ",  " + say(text, 188) + std::to_string(s.busLine) + ",  " + say(text, 186) +
           common::zeroPadded(s.address, 3) + ",  " + say(text, 187) + std::to_string(s.bit);
    out += ", " + say(text, s.inverted ? kTextInverted : kTextNormal);
    if (s.partnerSignal != 0)
        out += ", " + say(text, 364) + std::to_string(s.partnerSignal);
    return out;
}

} // namespace trackdraw
