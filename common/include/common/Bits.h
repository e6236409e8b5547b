#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Bit and text-field routines shared by every program.
namespace common {

// Bit numbers count from 0 (least significant); the shift count is taken modulo 32.
// TestBit returns 1 for a set bit 0..30 and the masked value (negative) for bit 31;
// callers treat any non-zero result as set.
int32_t TestBit(int32_t value, int32_t n);
int32_t SetBit(int32_t value, int32_t n);
int32_t ClearBit(int32_t value, int32_t n);
// Remainder with the sign of the dividend (truncating division). Divisor 0 gives 0.
int32_t Modulo(int32_t a, int32_t b);
// The low 16 bits as 0..65535.
int32_t LowWord(int32_t value);

// The lowest count bits of value as digits "0" and "1", the highest bit first:
// bitDigits(5, 4) = "0101".
std::string bitDigits(unsigned value, int count);

// Number of characters that are not one of "1234567890" (0 for the empty text).
int CountNonDigits(const std::string &text);

// Every non-overlapping occurrence of find replaced by replacement. With ignoreCase the
// search runs on upper-cased copies (a-z and U+00E0..U+00FF minus 32) while the copied
// stretches keep their own case. An empty find returns the text unchanged.
std::string ReplaceText(const std::string &text, const std::string &find, const std::string &replacement,
                        uint8_t ignoreCase);

// The field of text that begins at offset start (0-based) and that separator ends, and the
// offset just past that separator; nothing when no separator follows at or after start.
struct CutField {
    std::string_view field;
    size_t next = 0;
};
std::optional<CutField> cutField(std::string_view text, size_t start, std::string_view separator);
// The fields of text that a separator ends, at most limit of them; a tail without a
// separator is no field.
std::vector<std::string_view> terminatedFields(std::string_view text, std::string_view separator,
                                               size_t limit = SIZE_MAX);

// The field cursor of the three cutters: after each call the 1-based position of the
// separator that ended the field (of its last byte, for the two-byte "§" in UTF-8), or 0
// when none followed. Kept per thread: every caller reads it right after its own call.
extern thread_local int32_t FieldCursor;

// The characters from start (1-based) up to the next separator at or after start.
// No separator: empty text and FieldCursor = 0, even when characters follow start.
std::string NextCommaField(const std::string &text, int32_t start);
std::string NextSemicolonField(const std::string &text, int32_t start);
std::string NextSectionSignField(const std::string &text, int32_t start);

} // namespace common
