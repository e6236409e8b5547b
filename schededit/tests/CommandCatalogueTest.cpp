/*
 * Checks the command catalogue, the overlays that translate it and the captions made from its
 * names and keys. Cells are addressed by group letter, command letter and field, with command 0
 * for the group's own cells. The tests start from the built-in German catalogue, compare it with a
 * golden table, then apply overlay text, either written inline or read from the shipped language
 * files, and look at the cells again. Each test builds its own catalogue, because applyOverlay
 * changes it in place.
 */
#include "schededit/CommandCatalogue.h"
#include "schededit/EditorTexts.h"
#include "TestSupport.h"
#include "common/Cp1252.h"
#include "common/TextLines.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

using namespace schededit;
using CC = CommandCatalogue;

namespace {

CommandCatalogue builtIn()
{
    CommandCatalogue cat;
    cat.BuildCommandCatalogue();
    return cat;
}

// One overlay line in the file's code page: fields separated by "§".
std::string overlay(const std::string &utf8Lines)
{
    return common::utf8ToCp1252(utf8Lines);
}

} // namespace

// Every command of the built-in catalogue against the golden table: code, id, mask, name,
// key, the three parameters (label, limits or value list, prompt), optional and then/else.
TEST(CommandCatalogue, EveryCommandMatchesTheGoldenTable)
{
    const CommandCatalogue cat = builtIn();
    const auto golden = common::readTextLines(std::string(KV_TEST_DATA_DIR) + "/catalogue_commands.txt",
                                              common::TextEncoding::Utf8);
    ASSERT_TRUE(golden.ok);
    ASSERT_EQ(golden.lines.size(), 136u);
    std::set<std::string> codes;
    for (const std::string &line : golden.lines) {
        std::vector<std::string> f;
        std::stringstream ss(line);
        for (std::string part; std::getline(ss, part, '|');)
            f.push_back(part);
        // getline yields nothing for an empty field at the very end of a line, so "a|b|" splits
        // into two parts. Padding keeps the fixed indexes below valid for such lines.
        f.resize(19);
        const int g = f[0][0], c = f[0][1];
        // Collects the codes so that the size check at the end catches a code listed twice: a
        // repeated one would leave fewer than 136.
        codes.insert(f[0]);
        SCOPED_TRACE(f[0]);
        // The entries with an empty text matter too: the built-in catalogue must have no tool tips
        // and nothing in fields 0, 7 and 17.
        const std::vector<std::pair<int, std::string>> expected = {
            {CC::Id, f[1]},       {CC::Mask, f[2]},     {CC::Name, f[3]},      {CC::Key, f[4]},
            {CC::Label1, f[5]},   {CC::Lowest1, f[6]},  {CC::Highest1, f[7]},  {CC::Prompt1, f[8]},
            {CC::Label2, f[9]},   {CC::ValueKind2, f[10]}, {CC::Prompt2, f[11]}, {CC::Label3, f[12]},
            {CC::Lowest3, f[13]}, {CC::Highest3, f[14]}, {CC::Prompt3, f[15]}, {CC::Optional, f[16]},
            {CC::ThenElse, f[17]}, {CC::ToolTip, ""},   {0, ""},               {7, ""},
            {17, ""},
        };
        for (const auto &[field, text] : expected)
            EXPECT_EQ(cat.cell(g, c, field), text) << "field " << field;
    }
    // No command beyond the table.
    int commands = 0;
    for (int g = 'A'; g <= 'Z'; ++g)
        for (int c = '0'; c <= 'Z'; ++c)
            commands += cat.commandExists(char(g), char(c));
    EXPECT_EQ(commands, 136);
    EXPECT_EQ(codes.size(), 136u);
}

// The key is the position of a character in the name, counted from 1: key 4 of "SX-Adresse" is the
// A, the group's letter.
TEST(CommandCatalogue, GroupsCarryNameKeyAndDescription)
{
    const CommandCatalogue cat = builtIn();
    for (int g = 'A'; g <= 'Z'; ++g)
        EXPECT_TRUE(cat.groupExists(char(g))) << char(g);
    EXPECT_EQ(cat.cell('A', 0, CC::GroupName), "SX-Adresse");
    EXPECT_EQ(cat.cell('A', 0, CC::GroupKey), "4");
    EXPECT_EQ(cat.cell('X', 0, CC::GroupName), "DrehscheibeX");
    EXPECT_EQ(cat.cell('Z', 0, CC::GroupDescription), "Zähler absetzen, plus/minus");
    // Group K has no commands: its lines are comments.
    for (int c = '0'; c <= 'Z'; ++c)
        EXPECT_FALSE(cat.commandExists('K', char(c)));
}

// The number passed in replaces the default capacity both as the highest value of the parameters
// that depend on it and inside the prompt text, so the two can't disagree. Limits of another kind,
// such as the 999 of EA, must not follow it.
TEST(CommandCatalogue, CapacityGoesIntoLimitsAndPrompts)
{
    CommandCatalogue cat;
    cat.BuildCommandCatalogue(640);
    EXPECT_EQ(cat.cell('B', 'A', CC::Highest1), "640");
    EXPECT_EQ(cat.cell('V', 'B', CC::Highest3), "640");
    EXPECT_NE(cat.cell('S', '0', CC::Prompt1).find("(1 bis 640)"), std::string::npos);
    EXPECT_NE(cat.cell('W', 'G', CC::Prompt1).find("(1 bis 640)"), std::string::npos);
    // Other highest values stay.
    EXPECT_EQ(cat.cell('E', 'A', CC::Highest1), "999");
}

TEST(CommandCatalogue, IdsAreUniqueAndMaskOfIdFollowsTheCatalogue)
{
    const CommandCatalogue cat = builtIn();
    std::set<int64_t> ids;
    for (int g = 'A'; g <= 'Z'; ++g)
        for (int c = '0'; c <= 'Z'; ++c)
            if (cat.commandExists(char(g), char(c)))
                EXPECT_TRUE(ids.insert(cat.number(g, c, CC::Id)).second) << char(g) << char(c);
    const auto table = cat.buildIdTable();
    // These ids lie within the table but carry no mask. Two of them still have letters, as checked
    // below: 31 stands for group K without a command and 95 for XS.
    for (int id : {0, 31, 95, 139})
        EXPECT_EQ(table.mask(id), 0) << id;
    EXPECT_EQ(table.mask(15), 1);   // DP
    EXPECT_EQ(table.mask(17), 7);   // ED
    EXPECT_EQ(table.mask(78), 111); // TU
    // Ids just outside the table, -1 and 140, must give 0 rather than read beyond it.
    EXPECT_EQ(table.mask(-1), 0);
    EXPECT_EQ(table.mask(140), 0);
    EXPECT_EQ(table.letters(41).group, 'L');
    EXPECT_EQ(table.letters(41).command, 'P');
    EXPECT_EQ(table.letters(42).command, 'R');
    EXPECT_EQ(table.letters(31).group, 'K');
    EXPECT_EQ(table.letters(31).command, 0);
    EXPECT_EQ(table.letters(95).group, 'X');
    EXPECT_EQ(table.letters(95).command, 'S');
    EXPECT_EQ(table.letters(139).group, 0);
    // Limits are texts, not only numbers: this parameter runs from A to Z.
    EXPECT_EQ(cat.cell('T', 'T', CC::Lowest1), "A");
    EXPECT_EQ(cat.cell('T', 'T', CC::Highest1), "Z");
}

// The first two fields are character codes, so 76 and 80 mean LP, and the third is the field
// number. The first character after the third separator is dropped, which is why " SX address" is
// stored without its blank and a lone "x" gives an empty text.
TEST(CommandCatalogueOverlay, LinesSetCellsByGroupCommandAndField)
{
    CommandCatalogue cat = builtIn();
    common::CollectingLog log;
    const auto r = cat.applyOverlay(overlay("; heading\r\n"
                                            "\r\n"
                                            "Text§1§1§ ignored\r\n"
                                            "65§0§0§ SX address\r\n"
                                            "76§80§1§ \r\n"                   // LP's name emptied
                                            "76§82§20§ Reverse the loco§ rest\r\n" // a further § cuts
                                            "68§80§1§x\r\n"                   // one character: empty text
                                            "300§65§1§ too far\r\n"           // no such group
                                            "65§256§1§ too far\r\n"
                                            "65§76§21§ too far\r\n"
                                            "65§76§1\r\n"                    // no fourth field
                                            "66§0§0§ Block, track\r\n"        // reaches the timetable file
                                            "66§65§2§ prompt, with comma\r\n"), // does not
                                    "Kommandos_V4.Lang_EN", log);
    // Six lines set a cell, counting the two that only empty a name. The four skipped ones have a
    // group, command or field out of range or lack the fourth field. The heading, the blank line
    // and the line starting with "Text" count as neither.
    EXPECT_EQ(r.cellsSet, 6);
    EXPECT_EQ(r.linesSkipped, 4);
    EXPECT_EQ(cat.cell('A', 0, CC::GroupName), "SX address");
    // Emptying the name hides the command, but its id and mask stay, so the number still resolves
    // for a line that uses it.
    EXPECT_FALSE(cat.commandExists('L', 'P'));
    EXPECT_EQ(cat.number('L', 'P', CC::Id), 41);
    EXPECT_EQ(cat.buildIdTable().mask(41), 11); // a hidden command keeps its mask
    EXPECT_EQ(cat.cell('L', 'R', CC::ToolTip), "Reverse the loco");
    EXPECT_FALSE(cat.commandExists('D', 'P'));
    // Two of the skipped lines were aimed at AL, so its name has to be the built-in one.
    EXPECT_EQ(cat.cell('A', 'L', CC::Name), "Bit löschen (1 von 8)");
    // The comma becomes a blank, which together with the blank after it makes two. Commas separate
    // the fields of a timetable line, so a name must not contain one; a prompt may keep its comma.
    EXPECT_EQ(cat.cell('B', 0, CC::GroupName), "Block  track");
    EXPECT_EQ(cat.cell('B', 'A', CC::Prompt1), "prompt, with comma");
    EXPECT_TRUE(log.contains("Kommandos_V4.Lang_EN, line 8"));
    EXPECT_TRUE(log.contains("Kommandos_V4.Lang_EN, line 11"));
}

// Of the 400 letters y, 360 remain. The second line ends in a bare newline and checks that such an
// ending is accepted and that ä comes back as UTF-8.
TEST(CommandCatalogueOverlay, TextsAreCutTo360CharactersAndKeepCodePageLetters)
{
    CommandCatalogue cat = builtIn();
    cat.applyOverlay(overlay("65§76§20§ " + std::string(400, 'y') + "\r\n76§0§2§ Lok fahren, Zähler\n"), "x");
    EXPECT_EQ(cat.cell('A', 'L', CC::ToolTip).size(), 360u);
    EXPECT_EQ(cat.cell('L', 0, CC::GroupDescription), "Lok fahren, Zähler");
}

// The key counts characters from 1, not bytes: key 2 of "Zähler" brackets the whole ä, which takes
// two bytes in UTF-8. Key 0 brackets the first character, and a key beyond the end or an empty
// name leaves the text as it is.
TEST(PaletteCaption, BracketsTheKeyCharacter)
{
    const CommandCatalogue cat = builtIn();
    EXPECT_EQ(paletteCaption(cat.cell('L', 'N', CC::Name), cat.number('L', 'N', CC::Key)), "a(n)halten");
    EXPECT_EQ(paletteCaption("SX-Adresse", 4), "SX-(A)dresse");
    EXPECT_EQ(paletteCaption("Block", 0), "(B)lock");
    EXPECT_EQ(paletteCaption("Zähler", 2), "Z(ä)hler");
    EXPECT_EQ(paletteCaption("Uhr", 9), "Uhr");
    EXPECT_EQ(paletteCaption("", 1), "");
}

// The shipped English, Italian and French files translate every command: its name (which
// holds its key letter), each parameter's label and prompt.
TEST(CommandCatalogueOverlay, TheShippedLanguagesTranslateEveryCommandText)
{
    const CommandCatalogue german = builtIn();
    for (int language : {2, 3, 4}) {
        const std::string file = EditorTexts::overlayFileName(language);
        const std::string bytes = test::readBytes(std::string(KV_RESOURCE_DIR) + "/" + file);
        CommandCatalogue cat = builtIn();
        common::CollectingLog log;
        EXPECT_EQ(cat.applyOverlay(bytes, file, log).linesSkipped, 0) << file;
        CommandCatalogue overlayOnly; // the cells the file itself sets
        // Applied to an empty catalogue, so a command the file forgets shows up as missing instead
        // of being covered by the German text.
        overlayOnly.applyOverlay(bytes, file, log);
        int commands = 0;
        for (int g = 'A'; g <= 'Z'; ++g)
            for (int c = '0'; c <= 'Z'; ++c) {
                if (!german.commandExists(char(g), char(c)))
                    continue;
                ++commands;
                const std::string where = file + " " + char(g) + char(c);
                ASSERT_TRUE(overlayOnly.commandExists(char(g), char(c))) << where;
                const std::string caption = paletteCaption(cat.cell(g, c, CC::Name), cat.number(g, c, CC::Key));
                // The bracketed character has to be the command's own letter. For LN a caption
                // like "a(n)halten" becomes "A(N)HALTEN" and contains "(N)"; the upper casing
                // makes the case of the letter in the name irrelevant.
                EXPECT_NE(common::upperCase(caption).find(std::string("(") + char(c) + ")"), std::string::npos)
                    << where << ": " << caption;
                for (int field : {int(CC::Label1), int(CC::Label2), int(CC::Label3), int(CC::Prompt1),
                                  int(CC::Prompt2), int(CC::Prompt3)}) {
                    // Works in both directions: a text the language lacks fails, and so does one
                    // for a parameter that German leaves empty.
                    EXPECT_EQ(german.cell(g, c, field).empty(), overlayOnly.cell(g, c, field).empty())
                        << where << " field " << field;
                    // Only the labels have to be free of commas; the prompts are exempt.
                    if (field != CC::Prompt1 && field != CC::Prompt2 && field != CC::Prompt3)
                        EXPECT_EQ(cat.cell(g, c, field).find(','), std::string::npos) << where;
                }
                // A prompt copied over from German unchanged counts as not translated.
                if (!german.cell(g, c, CC::Prompt1).empty())
                    EXPECT_NE(cat.cell(g, c, CC::Prompt1), german.cell(g, c, CC::Prompt1)) << where;
                // Limits, ids and masks are the program's own, not the language's.
                for (int field : {int(CC::Lowest1), int(CC::Highest1), int(CC::Id), int(CC::Mask)})
                    EXPECT_EQ(cat.cell(g, c, field), german.cell(g, c, field)) << where;
            }
        EXPECT_EQ(commands, 136);
    }
}

// LD starts an automatic run of a loco over a route ("direkt Autofahrt"); each language names it
// so, with its key letter D marked.
TEST(CommandCatalogueOverlay, LdIsNamedTheAutomaticRunInEveryLanguage)
{
    const std::pair<int, const char *> names[] = {{2, "(d)irect automatic run"},
                                                  {3, "corsa automatica (d)iretta"},
                                                  {4, "marche automatique (d)irecte"}};
    EXPECT_EQ(builtIn().cell('L', 'D', CC::Name), "direkt Autofahrt");
    for (const auto &[language, caption] : names) {
        const std::string file = EditorTexts::overlayFileName(language);
        CommandCatalogue cat = builtIn();
        common::CollectingLog log;
        cat.applyOverlay(test::readBytes(std::string(KV_RESOURCE_DIR) + "/" + file), file, log);
        // Comparing the caption checks the name and the key position together. The position has to
        // move with the wording: the d is character 18 in the Italian name and 20 in the French
        // one, so a key left at the German value would bracket the wrong letter.
        EXPECT_EQ(paletteCaption(cat.cell('L', 'D', CC::Name), cat.number('L', 'D', CC::Key)), caption) << file;
    }
}
