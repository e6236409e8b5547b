/*
 * Turns text into numbers and numbers into padded text, without regard to the locale. The lenient
 * readers skip leading blanks, take the longest numeric prefix, ignore what follows and answer 0
 * when there is no digit. The strict reader checks the whole text first and then lets the lenient
 * integer reader do the conversion. No state is kept between calls.
 */
#include "common/Val.h"

#include <algorithm>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace common {

namespace {
// Returns t.size() when nothing but blanks is left, so callers must check the bound before
// indexing.
size_t skipBlanks(std::string_view t, size_t i)
{
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t'))
        ++i;
    return i;
}
} // namespace

int64_t Val(std::string_view text)
{
    size_t i = skipBlanks(text, 0);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    uint64_t v = 0;
    bool overflow = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        unsigned d = unsigned(text[i] - '0');
        // Tested before multiplying, so v never exceeds INT64_MAX: with d = 8 the limit is
        // 922337203685477579, with d = 7 it is 922337203685477580. The flag stays set whatever
        // digits follow.
        if (v > (uint64_t(std::numeric_limits<int64_t>::max()) - d) / 10)
            overflow = true;
        else
            v = v * 10 + d;
    }
    // The magnitude of INT64_MIN also lands here, and the saturated result is then exactly that
    // value.
    if (overflow)
        return negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    return negative ? -int64_t(v) : int64_t(v);
}

double ValF(std::string_view text)
{
    size_t i = skipBlanks(text, 0);
    size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    bool digits = false;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        ++i;
        digits = true;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            ++i;
            digits = true;
        }
    }
    // A lone sign or point ends here.
    if (!digits)
        return 0.0;
    // An exponent counts only with a digit after it: "3e" is read as 3, "3e2" as 300.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < text.size() && text[j] >= '0' && text[j] <= '9') {
            while (j < text.size() && text[j] >= '0' && text[j] <= '9')
                ++j;
            i = j;
        }
    }
    // from_chars follows the "C" rules whatever the process locale says; it takes no "+".
    std::string_view part = text.substr(start, i - start);
    if (!part.empty() && part[0] == '+')
        part.remove_prefix(1);
    double d = 0.0;
    auto res = std::from_chars(part.data(), part.data() + part.size(), d);
    if (res.ec != std::errc() || !std::isfinite(d))
        return 0.0;
    return d;
}

std::optional<int64_t> parseInteger(std::string_view text, int64_t min, int64_t max)
{
    size_t i = skipBlanks(text, 0);
    size_t e = text.size();
    while (e > i && (text[e - 1] == ' ' || text[e - 1] == '\t'))
        --e;
    std::string_view t = text.substr(i, e - i);
    if (t.empty())
        return std::nullopt;
    size_t k = (t[0] == '-' || t[0] == '+') ? 1 : 0;
    // At most 18 digits, leading zeros included, so Val cannot saturate and hide an overflow.
    if (k == t.size() || t.size() - k > 18)
        return std::nullopt;
    for (size_t j = k; j < t.size(); ++j)
        if (t[j] < '0' || t[j] > '9')
            return std::nullopt;
    int64_t v = Val(t);
    if (v < min || v > max)
        return std::nullopt;
    return v;
}

std::string zeroPadded(int64_t value, int width)
{
    // Negating as unsigned is defined even for INT64_MIN, giving 9223372036854775808.
    const uint64_t magnitude = value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value);
    std::string digits = std::to_string(magnitude);
    // Width counts digits without the sign: -5 at width 3 becomes "-005".
    if (digits.size() < size_t(width > 0 ? width : 0))
        digits.insert(0, size_t(width) - digits.size(), '0');
    return (value < 0 ? "-" : "") + digits;
}

int ValInt(std::string_view text)
{
    // Clamping before the cast turns 3000000000 into 2147483647 instead of wrapping.
    return int(std::clamp<int64_t>(Val(text), INT32_MIN, INT32_MAX));
}

} // namespace common
