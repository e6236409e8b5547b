#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace common {

// Number parsing as the files and typed fields need it: leading blanks are skipped,
// an optional sign and the digits that follow are taken, the rest is ignored; a text
// without digits gives 0. Values beyond the 64-bit range saturate.
int64_t Val(std::string_view text);
// The same for decimals: digits, one "." and an optional exponent ("1.5", "-2e3").
double ValF(std::string_view text);
// Val held to the range of an int.
int ValInt(std::string_view text);

// Strict forms for input that must be a whole number and nothing else (blanks around
// allowed); nullopt when the text is not one or lies outside [min, max].
std::optional<int64_t> parseInteger(std::string_view text, int64_t min, int64_t max);

// The decimal text of a number with leading zeros up to width digits; a longer number is
// never cut ("007", and 1234 stays "1234"); a negative one keeps its sign in front.
std::string zeroPadded(int64_t value, int width);

} // namespace common
