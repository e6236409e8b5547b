#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The Windows code page 1252 at the file boundary; UTF-8 inside the programs.
namespace common {

// Bytes of code page 1252 to UTF-8. The five bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the control characters of the same number,
// as Windows does, so they survive a round trip.
std::string cp1252ToUtf8(std::string_view bytes);
// UTF-8 to code page 1252. A character the code page cannot hold, and a malformed
// UTF-8 sequence, become "?".
std::string utf8ToCp1252(std::string_view utf8);

// The code point of one code page 1252 byte, and the byte of a code point (-1 if none).
char32_t cp1252CodePoint(unsigned char byte);
int cp1252Byte(char32_t codePoint);

// Length of the UTF-8 sequence that starts with this byte (1 for a stray byte).
size_t utf8SequenceLength(unsigned char lead);
// True when the text is well-formed UTF-8.
bool isValidUtf8(std::string_view text);

// Upper-casing as the system does it on code page 1252 text: a-z and U+00E0..U+00FF
// move down by 32; everything else stays. Keeps each character's byte length.
std::string upperCase(std::string_view utf8);

// Number of characters (code points) in a UTF-8 text.
size_t characterCount(std::string_view utf8);

// The first character of a UTF-8 text that code page 1252 cannot hold (as UTF-8), or an
// empty string when every character fits. A malformed sequence counts as such a character.
std::string firstCharacterOutsideCp1252(std::string_view utf8);
// The first maxCharacters characters of a UTF-8 text, cut at a character boundary.
std::string cutToCharacters(std::string_view utf8, size_t maxCharacters);

} // namespace common
