/*
 * Keeps the numbered texts for programming decoders and builds from them the tables of SX2
 * parameters and DCC CVs. Such a text carries a second number of its own, the parameter or CV,
 * followed by a column and the wording. storeLanguageLines has to run before buildParameterTables,
 * whose tables then feed the item list; parameterOfItem goes back from a list item to its number.
 */
#include "locobase/ProgTexts.h"

#include "locobase/LocoTexts.h"

#include "common/TextLines.h"
#include "common/Val.h"

namespace locobase {

namespace {

// Characters from position `from` (1-based) on; characters, not bytes.
std::string fromCharacter(const std::string &text, int from)
{
    size_t at = 0;
    for (int skipped = 1; skipped < from && at < text.size(); ++skipped) {
        ++at;
        while (at < text.size() && (uint8_t(text[at]) & 0xC0) == 0x80)
            ++at;
    }
    return text.substr(at);
}

// Cuts by taking the size of what follows off the rest, so multibyte characters stay whole. A text
// that is too short gives what there is.
std::string characters(const std::string &text, int from, int count)
{
    std::string rest = fromCharacter(text, from);
    const std::string after = fromCharacter(rest, count + 1);
    return rest.substr(0, rest.size() - after.size());
}

// The sixth character of an entry is the column, and its text starts at the ninth: "012, 2, Name"
// puts "Name" into column 2. A row or column outside the table is ignored.
void setCell(std::vector<ParameterDef> &table, int64_t row, const std::string &entry)
{
    const int64_t column = common::Val(characters(entry, 6, 1));
    if (row < 0 || row >= int64_t(table.size()) || column < 0 || column > 3)
        return;
    table[size_t(row)][size_t(column)] = fromCharacter(entry, 9);
}

bool blank(const std::string &text)
{
    return common::trim(text).empty();
}

} // namespace

std::string progLanguageFileName(int language)
{
    static const char *const kSuffixes[] = {"DE", "EN", "IT", "FR"};
    const int index = language >= 1 && language <= 4 ? language - 1 : 0;
    return std::string("RorOD_Prog_V4.Lang_") + kSuffixes[index];
}

const std::string &ProgTexts::text(int n) const
{
    static const std::string kEmpty;
    return n >= 0 && n < kProgTextCount ? entries[size_t(n)] : kEmpty;
}

void ProgTexts::storeLanguageLines(const std::vector<std::string> &lines)
{
    for (const std::string &line : lines) {
        if (blank(line))
            continue;
        const int64_t number = common::Val(line.substr(0, line.find(',')));
        // Only the text number is cut off here; the parameter number and column stay in the entry
        // for buildParameterTables.
        if (number >= 0 && number < kProgTextCount)
            entries[size_t(number)] = textFromSixthCharacter(line);
    }
}

ParameterDef *ParameterTables::sx2Row(int parameter)
{
    if (parameter >= 0 && parameter < 900)
        return parameter < int(sx2.size()) ? &sx2[size_t(parameter)] : nullptr;
    // The extension table is indexed by the full parameter number, not counted from 900.
    return parameter < int(sx2Ext.size()) ? &sx2Ext[size_t(parameter)] : nullptr;
}

const ParameterDef *ParameterTables::sx2Row(int parameter) const
{
    return const_cast<ParameterTables *>(this)->sx2Row(parameter);
}

ParameterTables buildParameterTables(const ProgTexts &texts)
{
    ParameterTables tables;
    // SX2 groups: the number comes from a group's first entry, the next two follow it
    // whatever they hold (a group may start as late as 469 or 879).
    for (int i = 300; i <= 1100;) {
        // The number of the text decides the table: 320 to 469 fill sx2, 800 to 879 fill sx2Ext.
        // Where no group starts, the loop moves on by one text, so groups need not lie on a fixed
        // grid.
        const std::string &first = texts.text(i);
        const int64_t n = common::Val(characters(first, 1, 3));
        std::vector<ParameterDef> *table = i >= 320 && i <= 469 ? &tables.sx2
                                           : i >= 800 && i <= 879 ? &tables.sx2Ext
                                                                  : nullptr;
        if (blank(first) || n < 1 || !table) {
            ++i;
            continue;
        }
        for (int k = 0; k < 3; ++k)
            setCell(*table, n, texts.text(i + k));
        i += 3;
    }
    // DCC groups: each entry names its own CV.
    for (int i = 601; i <= 741; i += 3) {
        // These groups do lie on a fixed grid: 601, 604, 607 and so on. A blank first entry skips
        // all three.
        if (blank(texts.text(i)))
            continue;
        for (int k = 0; k < 3; ++k) {
            const std::string &entry = texts.text(i + k);
            setCell(tables.dcc, common::Val(characters(entry, 1, 3)), entry);
        }
    }
    return tables;
}

// SX2 lists only parameters that have a name, while the DCC formats list all 999 CVs and add names
// below 60. Other formats give an empty list. The tables are indexed unchecked, so they need at
// least 106 rows in sx2, 940 in sx2Ext and 60 in dcc.
std::vector<std::string> parameterItems(int format, const ParameterTables &tables)
{
    std::vector<std::string> items;
    if (format == 1) {
        const auto add = [&items](int n, const ParameterDef &row) {
            if (!blank(row[kColumnName]))
                items.push_back("Par " + common::zeroPadded(n, 3) + ":  " + row[kColumnName]);
        };
        for (int n = 1; n <= 105; ++n)
            add(n, tables.sx2[size_t(n)]);
        for (int n = 900; n <= 939; ++n)
            add(n, tables.sx2Ext[size_t(n)]);
    } else if ((format >= 2 && format <= 6) || format == 9) {
        for (int n = 1; n <= 999; ++n) {
            std::string item = "CV " + common::zeroPadded(n, 3) + ":  ";
            if (n < 60 && !blank(tables.dcc[size_t(n)][kColumnName]))
                item += tables.dcc[size_t(n)][kColumnName];
            items.push_back(std::move(item));
        }
    }
    return items;
}

int parameterOfItem(const std::string &item)
{
    // Four characters from the fourth on cover both prefixes: " 012" from "Par 012:" and "012:"
    // from "CV 012:". A prefix of another length in parameterItems would need a change here.
    return int(common::Val(characters(item, 4, 4)));
}

} // namespace locobase
