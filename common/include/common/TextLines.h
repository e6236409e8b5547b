#pragma once

#include "common/AtomicFile.h"

#include <string>
#include <string_view>
#include <vector>

namespace common {

enum class TextEncoding {
    Cp1252,        // the files' own code page
    Utf8,          // UTF-8, written with a byte-order mark
    Detect,        // reading only: UTF-8 when the file starts with a BOM, else code page 1252
};

// Splits text into lines at CR LF, LF or a lone CR. A final line break adds no empty line.
std::vector<std::string> splitLines(std::string_view text);

struct TextLinesResult {
    bool ok = false;
    bool missing = false;
    bool hadBom = false;
    std::string error;
    std::vector<std::string> lines;   // UTF-8
};

// Reads a text file into UTF-8 lines.
TextLinesResult readTextLines(const std::string &path, TextEncoding encoding = TextEncoding::Cp1252);
// Decodes file bytes into UTF-8 lines (the same rules as readTextLines).
std::vector<std::string> decodeTextLines(std::string_view bytes, TextEncoding encoding, bool *hadBom = nullptr);

// Encodes UTF-8 lines for a file: every line ends with CR LF.
std::string encodeTextLines(const std::vector<std::string> &lines, TextEncoding encoding = TextEncoding::Cp1252);
// Writes the lines whole through the atomic replace.
WriteResult writeTextLines(const std::string &path, const std::vector<std::string> &lines,
                           TextEncoding encoding = TextEncoding::Cp1252);

// Leading and trailing blanks and tabs removed.
std::string trim(std::string_view s);
// Leading and trailing spaces removed (tabs stay).
std::string trimSpaces(std::string_view s);

} // namespace common
