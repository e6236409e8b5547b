#pragma once

#include "common/Cp1252.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace schededit {

// The characters of a UTF-8 text from the 1-based character position `first` on, at most
// maxChars of them. The files' readers count characters, as the code page has one byte each.
inline std::string characters(std::string_view utf8, size_t first, size_t maxChars)
{
    size_t pos = 0;
    for (size_t n = 1; n < first && pos < utf8.size(); ++n)
        pos += common::utf8SequenceLength(static_cast<unsigned char>(utf8[pos]));
    pos = std::min(pos, utf8.size());
    size_t end = pos;
    for (size_t count = 0; end < utf8.size() && count < maxChars; ++count)
        end = std::min(utf8.size(), end + common::utf8SequenceLength(static_cast<unsigned char>(utf8[end])));
    return std::string(utf8.substr(pos, end - pos));
}

} // namespace schededit
