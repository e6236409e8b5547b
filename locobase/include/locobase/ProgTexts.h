#pragma once

#include <array>
#include <string>
#include <vector>

// The decoder-programming texts of the loco database program ("RorOD_Prog_V4.Lang_XX") and
// the parameter tables built from them: names, maxima and defaults of the SX2 parameters,
// the extended SX2 parameters and the DCC configuration variables.
namespace locobase {

constexpr int kProgTextCount = 1101;   // entries 0..1100

// "RorOD_Prog_V4.Lang_DE" and its siblings; a language outside 1..4 counts as German.
std::string progLanguageFileName(int language);

struct ProgTexts {
    std::array<std::string, kProgTextCount> entries;

    // Empty for a number outside 0..1100.
    const std::string &text(int n) const;
    // A language file's lines (UTF-8): the number before the first ",", the text from the
    // sixth character on, not trimmed. Numbers outside 0..1100 are skipped.
    void storeLanguageLines(const std::vector<std::string> &lines);
};

// One parameter's four texts by column: name, maximum, default, stored value.
enum ParameterColumn { kColumnName = 0, kColumnMaximum = 1, kColumnDefault = 2, kColumnStored = 3 };
using ParameterDef = std::array<std::string, 4>;

struct ParameterTables {
    std::vector<ParameterDef> sx2 = std::vector<ParameterDef>(129);       // parameters 0..128
    std::vector<ParameterDef> sx2Ext = std::vector<ParameterDef>(1025);   // parameters 900..939 live here
    std::vector<ParameterDef> dcc = std::vector<ParameterDef>(129);       // CV 0..128

    // The row of an SX2 parameter: below 900 in sx2, from 900 on in sx2Ext; nullptr outside.
    ParameterDef *sx2Row(int parameter);
    const ParameterDef *sx2Row(int parameter) const;
};

// The tables from the definition entries: SX2 groups of three entries from 320..469,
// extended SX2 groups from 800..879 (the parameter number read from the group's first
// entry), DCC groups at 601, 604, ..., 739 (every entry with its own number). Character 6
// of an entry is its column, the text starts at character 9. A row or column outside the
// table is ignored.
ParameterTables buildParameterTables(const ProgTexts &texts);

// The parameter combo's items for a decoder format: "Par 005:  name" for SX2 (named
// parameters 1..105, then 900..939), "CV 005:  name" for the DCC formats (1..999, named up to
// CV 59), none for the others.
std::vector<std::string> parameterItems(int format, const ParameterTables &tables);

// The number an item or a list row names: Val of its characters 4 to 7.
int parameterOfItem(const std::string &item);

} // namespace locobase
