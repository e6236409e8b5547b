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

    // Logs "<file> line <n>: <what>; <done>" and hands the parts on for the windows.
    void note(common::ReadClause what, common::ReadClause done = {}) const
    {
        common::ReadProblem p{m_file, int64_t(m_line), std::move(what), std::move(done), {}};
        p.logLine = m_file + " line " + std::to_string(m_line) + ": " + common::readProblemEnglish(p.what, p.done);
        m_log.problem(p);
    }

    // True when lo <= v <= hi; otherwise logs "<what> <v> outside lo..hi; <dropped>".
    bool in(int64_t v, int64_t lo, int64_t hi, common::ReadField what, common::ReadClause dropped) const
    {
        if (v >= lo && v <= hi)
            return true;
        note({common::ReadText::OutOfRange, {what, v, lo, hi}}, std::move(dropped));
        return false;
    }

    // A link to another object: its number, or 0 (no link) when outside lo..hi.
    int16_t link(int64_t v, int64_t lo, int64_t hi, common::ReadField what) const
    {
        return in(v, lo, hi, what, {common::ReadText::LinkDropped, {}}) ? static_cast<int16_t>(v) : int16_t(0);
    }

    // A plain value that must fit its field; 0 when it does not.
    template <typename T> T fit(int64_t v, common::ReadField what) const
    {
        return in(v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), what,
                  {common::ReadText::ValueDropped, {}})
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

inline Binding checkBinding(const LineCheck &c, int64_t line, int64_t address, int64_t bit, common::ReadText dropped)
{
    RangeCheck r;
    for (const auto &[value, field] : {std::pair{line, NumberField::BusLine}, std::pair{address, NumberField::Address},
                                       std::pair{bit, NumberField::Bit}}) {
        const NumberLimit limit = numberLimit(field);
        r.in(value, limit.lowest, limit.highest, common::ReadField::named(limit.name));
    }
    if (!r.ok()) {
        c.note(r.problem(), {dropped, {}});
        return {};
    }
    return {line, address, bit};
}

// "part <k>: <problem>" for a range problem of the k-th piece of a parts line.
inline common::ReadClause partProblem(size_t k, const common::ReadClause &problem)
{
    common::ReadClause c{common::ReadText::PartOutOfRange, {k}};
    c.values.insert(c.values.end(), problem.values.begin(), problem.values.end());
    return c;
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
            c.note(partProblem(k, r.problem()), {common::ReadText::PartDropped, {}});
    }
    return out;
}

} // namespace diagram::detail
