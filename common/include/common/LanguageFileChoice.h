#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Which copy of a program's language file a program reads: the data folder's own copy when
// it reads whole, else the shipped one. A damaged copy (a line that is not "<number>,<text>",
// a number outside the program's table, a text the shipped file has and the copy lacks, a
// file that cannot be read) would leave menus and dialogs without their texts; the shipped
// copy is read instead and the program tells the user which file was damaged and where.
namespace common {

enum class LanguageFileDamage : uint8_t {
    None,
    Unreadable,  // the data folder's copy could not be read
    BadLine,     // `where` is the 1-based line
    MissingText, // `where` is the text number the copy lacks
};

struct LanguageFileChoice {
    std::string path;  // the file read; empty when neither copy could be read
    std::string bytes; // its contents
    bool ok() const { return !path.empty(); }
    // Set when the data folder's copy was damaged and the shipped one was read instead.
    LanguageFileDamage damage = LanguageFileDamage::None;
    std::string damagedPath;
    int64_t where = 0;
};

// The first damage of a "<number>,<text>" language file's bytes, with numbers 0..highest;
// with shipped set, a text the shipped bytes have and these lack is damage too.
LanguageFileDamage languageFileDamage(std::string_view bytes, int highest, int64_t &where,
                                      const std::string *shipped = nullptr);

// Reads the data folder's copy (dataCopy, empty when it has none) unless it is damaged,
// then the shipped copy (shippedCopy). A damaged data copy is still read when there is no
// shipped copy to read.
LanguageFileChoice chooseLanguageFile(const std::string &dataCopy, const std::string &shippedCopy, int highest);

} // namespace common
