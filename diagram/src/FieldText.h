#pragma once

#include "common/ReadProblem.h"

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

// Cutting the lines of the layout files into fields. All of it works on the files' own
// bytes (code page 1252), so columns and character counts mean bytes.
namespace diagram::detail {

// The pieces of s that are each ended by sep; a tail without sep is not a field.
std::vector<std::string_view> terminatedFields(std::string_view s, char sep);
// Every piece of s between separators, the last one included.
std::vector<std::string_view> allPieces(std::string_view s, char sep);
// The entries of a parts line: one per ";", each cut into its numbers at "," or ":".
std::vector<std::vector<int64_t>> partEntries(std::string_view line);

int64_t value(std::string_view field);
std::string_view trimBlanks(std::string_view s);
std::string_view columns(std::string_view line, size_t firstColumn, size_t count);

// Collects the first range problem of a record; later ones are not needed.
class RangeCheck {
public:
    int64_t in(int64_t v, int64_t lo, int64_t hi, common::ReadField what);
    template <typename T> T fit(int64_t v, common::ReadField what)
    {
        return static_cast<T>(in(v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), what));
    }
    bool ok() const { return m_problem.empty(); }
    const common::ReadClause &problem() const { return m_problem; }
    void fail(common::ReadClause problem)
    {
        if (m_problem.empty())
            m_problem = std::move(problem);
    }

private:
    common::ReadClause m_problem;
};

// Lines of file bytes; an empty file has none.
std::vector<std::string> fileLines(std::string_view bytes);

// The file name shown in log lines and messages.
std::string displayName(const std::string &path);

} // namespace diagram::detail
