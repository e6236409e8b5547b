#pragma once

#include "FieldText.h"

#include "common/Log.h"
#include "diagram/DiagramLimits.h"

#include <utility>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

// Range checks for the track-diagram reader. A record is kept whenever its own number is
// valid; a value outside its range drops only what it carries (a link, an address binding,
// one drawn piece, or the value itself), each with a log line naming file, line and field.
namespace diagram::detail {

class LineCheck {
public:
    LineCheck(common::LogSink &log, const std::string &file, size_t lineNumber)
        : m_log(log), m_file(file), m_line(lineNumber)
    {
    }

    void note(const std::string &problem) const
    {
        m_log.log(m_file + " line " + std::to_string(m_line) + ": " + problem);
    }

    // True when lo <= v <= hi; otherwise logs "<what> <v> outside lo..hi; <dropped>".
    bool in(int64_t v, int64_t lo, int64_t hi, const char *what, const char *dropped) const
    {
        if (v >= lo && v <= hi)
            return true;
        note(std::string(what) + " " + std::to_string(v) + " outside " + std::to_string(lo) + ".." +
             std::to_string(hi) + "; " + dropped);
        return false;
    }

    // A link to another object: its number, or 0 (no link) when outside lo..hi.
    int16_t link(int64_t v, int64_t lo, int64_t hi, const char *what) const
    {
        return in(v, lo, hi, what, "link dropped") ? static_cast<int16_t>(v) : int16_t(0);
    }

    // A plain value that must fit its field; 0 when it does not.
    template <typename T> T fit(int64_t v, const char *what) const
    {
        return in(v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), what, "value dropped")
                   ? static_cast<T>(v)
                   : T(0);
    }

private:
    common::LogSink &m_log;
    const std::string &m_file;
    size_t m_line;
};

// An object's bus binding; all 0 (no binding) when one of its numbers is out of range.
struct Binding {
    int64_t line = 0;
    int64_t address = 0;
    int64_t bit = 0;
};

inline Binding checkBinding(const LineCheck &c, int64_t line, int64_t address, int64_t bit, const char *dropped)
{
    RangeCheck r;
    for (const auto &[value, field] : {std::pair{line, NumberField::BusLine}, std::pair{address, NumberField::Address},
                                       std::pair{bit, NumberField::Bit}}) {
        const NumberLimit limit = numberLimit(field);
        r.in(value, limit.lowest, limit.highest, limit.name);
    }
    if (!r.ok()) {
        c.note(r.problem() + "; " + dropped);
        return {};
    }
    return {line, address, bit};
}

// The pieces of a parts line. make(at, check) builds one piece from its numbers (at(i) is
// the i-th, 0 when missing); a piece with a value out of range is dropped with a log line,
// the others are kept in order.
template <typename Part, typename Make>
std::vector<Part> checkedParts(std::string_view line, const LineCheck &c, Make make)
{
    std::vector<Part> out;
    size_t k = 0;
    for (const std::vector<int64_t> &e : partEntries(line)) {
        ++k;
        auto at = [&e](size_t i) { return i < e.size() ? e[i] : int64_t(0); };
        RangeCheck r;
        Part p = make(at, r);
        if (r.ok())
            out.push_back(p);
        else
            c.note("part " + std::to_string(k) + ": " + r.problem() + "; part dropped");
    }
    return out;
}

} // namespace diagram::detail
