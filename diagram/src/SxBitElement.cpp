/*
 * Reads and writes the state text of an SX bit element, three single digits in the form
 * bit%bus%value, and words what is wrong with a text. readSxBitText returns a target together with
 * a fault, and the clause functions turn that fault into a message, so they must be given the same
 * text that was read.
 */
#include "diagram/SxBitElement.h"

#include "diagram/RouteFileLimits.h"

namespace diagram::routefile {

namespace {

int digit(char c)
{
    return c >= '0' && c <= '9' ? c - '0' : -1;
}

std::string range(const Range &r)
{
    return std::to_string(r.lo) + ".." + std::to_string(r.hi);
}

} // namespace

SxBitReading readSxBitText(std::string_view text)
{
    SxBitReading r;
    if (text.size() != 5 || text[1] != '%' || text[3] != '%') {
        r.fault = SxBitTextFault::NotBitBusValue;
        return r;
    }
    const int bit = digit(text[0]), bus = digit(text[2]), value = digit(text[4]);
    if (bit < 0 || value < 0) {
        r.fault = SxBitTextFault::NotBitBusValue;
        return r;
    }
    r.target = {bit, bus < 0 ? 1 : bus, value};
    if (!SxBit.holds(bit) || !SxValue.holds(value) || (bus >= 0 && !SxBusLine.holds(bus)))
        r.fault = SxBitTextFault::OutOfRange;
    else if (bus < 0)
        r.fault = SxBitTextFault::BusNotDigit;
    return r;
}

std::string sxBitText(const SxBitTarget &target)
{
    return std::to_string(target.bit) + "%" + std::to_string(target.busLine) + "%" + std::to_string(target.value);
}

common::ReadClause sxBitTextClause(std::string_view text, const SxBitReading &reading)
{
    switch (reading.fault) {
    case SxBitTextFault::None: return {};
    case SxBitTextFault::BusNotDigit:
        // Indexing text[2] relies on the length test in readSxBitText, since this fault is set
        // only after it.
        return {common::ReadText::SxBitBusNotDigit, {std::string(text), std::string(1, text[2])}};
    case SxBitTextFault::NotBitBusValue:
    case SxBitTextFault::OutOfRange: break;
    }
    return {common::ReadText::SxBitNotPattern, {std::string(text), range(SxBit), range(SxBusLine), range(SxValue)}};
}

std::string sxBitTextProblem(std::string_view text, const SxBitReading &reading)
{
    const common::ReadClause clause = sxBitTextClause(text, reading);
    return clause.empty() ? std::string() : common::readClauseEnglish(clause);
}

} // namespace diagram::routefile
