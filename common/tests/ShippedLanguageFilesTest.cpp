/*
 * Checks the language files in the resources folder in two ways. The raw bytes are read and split
 * here, independently of the loader, to compare line ends and text numbers across the languages.
 * The files are then loaded through LanguageTexts, with a locator that points it at the same
 * folder, to see that no line is skipped and that texts which other code depends on have the
 * expected words or fields.
 */
#include "common/AtomicFile.h"
#include "common/LanguageTexts.h"
#include "common/TextLines.h"
#include "common/Val.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace common;

namespace {

const std::string kResources = std::string(KV_TEST_DATA_DIR) + "/../../../resources/";

struct ShippedFile {
    std::string bytes;
    std::set<int64_t> numbers;
};

// Reads one shipped file and checks its form: CR LF line ends only, one entry per
// number, no empty text.
ShippedFile readShipped(const std::string &name, bool setupFormat)
{
    ShippedFile f;
    auto r = readFileBytes(kResources + name);
    // The helper returns a value, so it has to use EXPECT: GoogleTest's ASSERT macros work only in
    // functions returning void. Reading goes on after a failure.
    EXPECT_TRUE(r.ok) << name << ": " << r.error;
    f.bytes = r.bytes;
    for (size_t i = 0; i < f.bytes.size(); ++i) {
        if (f.bytes[i] == '\n') {
            EXPECT_TRUE(i > 0 && f.bytes[i - 1] == '\r') << name << ": bare LF at byte " << i;
        }
    }
    for (const std::string &line : decodeTextLines(f.bytes, TextEncoding::Cp1252)) {
        // The setup format has the number in the first three characters and the text from index 4.
        // In the other one the text follows the first comma: in "702,Block" the comma is at 3, so
        // the text starts at 4. Without a comma, npos + 1 wraps to 0, which the next check
        // reports.
        size_t textStart = setupFormat ? 4 : line.find(',') + 1;
        EXPECT_TRUE(setupFormat ? line.size() > 4 : textStart > 0) << name << ": " << line;
        int64_t number = Val(setupFormat ? line.substr(0, 3) : line.substr(0, textStart - 1));
        // The set refuses a number it already holds, which is how a duplicate shows.
        EXPECT_TRUE(f.numbers.insert(number).second) << name << ": number " << number << " twice";
        EXPECT_LT(textStart, line.size()) << name << ": empty text " << number;
    }
    return f;
}

// Loads the desk's shipped program language file of one language.
LanguageTexts shippedDeskTexts(int language)
{
    LanguageTexts texts("opsdesk");
    texts.setCurrentLanguage(language);
    texts.setFileLocator([](const std::string &name) { return kResources + name; });
    CollectingLog log;
    EXPECT_TRUE(texts.LoadLanguageFile(log).loaded);
    return texts;
}

} // namespace

// German is the reference. Comparing whole sets finds a number missing from a translation as well
// as one that exists only there.
TEST(ShippedLanguageFiles, EveryLanguageDefinesTheSameNumbers)
{
    struct Program {
        std::string stem;   // file name without the language suffix
        bool setupFormat;
    };
    const Program programs[] = {{"opsdesk_V4.Lang_", false}, {"Setup_V4.Lang_", true}};
    for (const auto &p : programs) {
        const ShippedFile german = readShipped(p.stem + "DE", p.setupFormat);
        EXPECT_FALSE(german.numbers.empty()) << p.stem;
        for (const char *suffix : {"EN", "IT", "FR"})
            EXPECT_EQ(readShipped(p.stem + suffix, p.setupFormat).numbers, german.numbers) << p.stem << suffix;
    }
}

TEST(ShippedLanguageFiles, LoadWithoutSkippedLinesInEveryLanguage)
{
    // Counts through the language constants from German to French, so they have to be consecutive.
    for (int language = LanguageGerman; language <= LanguageFrench; ++language) {
        LanguageTexts texts("opsdesk");
        texts.setCurrentLanguage(language);
        texts.setFileLocator([](const std::string &name) { return kResources + name; });
        CollectingLog log;
        EXPECT_TRUE(texts.LoadLanguageFile(log).loaded);
        EXPECT_TRUE(texts.LoadSetupLanguageFile(log).loaded);
        // One log collects the messages of both loads. Its first line is fetched only when the
        // check fails, so front() is not called on an empty log.
        EXPECT_TRUE(log.lines().empty()) << log.lines().front();
        EXPECT_EQ(texts.currentLanguage(), language);
        EXPECT_FALSE(texts.uiText(40).empty());
        EXPECT_FALSE(texts.setupText(1).empty());
    }
}

// The object protocol and the timetable window recognise their choices by the German
// words, so the German file must carry exactly these words at these numbers.
TEST(ShippedLanguageFiles, GermanFileCarriesTheWordsTheDeskCompares)
{
    // The words are compared exactly, case included. Rewording one of these entries in the German
    // file therefore needs the comparing code changed with it.
    const LanguageTexts texts = shippedDeskTexts(LanguageGerman);
    const std::pair<int, const char *> words[] = {
        {702, "Block"}, {703, "Drehscheibe"}, {704, "Fahrstrasse"}, {705, "LED"},   {706, "Lok"},
        {707, "Schranke"}, {708, "Signal"}, {709, "Taster"},        {710, "Weiche"}, {411, "Nummer 1"},
        {233, "Lok"},   {412, "Nummer 2"},  {413, "Ja"},            {414, "Nein"},
    };
    for (const auto &[number, word] : words)
        EXPECT_EQ(texts.uiText(number), word) << "UI text " << number;
}

// The object protocol file's first and last line are built from three "#" fields.
TEST(ShippedLanguageFiles, ProtocolFileLinesHaveThreeFieldsInEveryLanguage)
{
    for (int language = LanguageGerman; language <= LanguageFrench; ++language) {
        const LanguageTexts texts = shippedDeskTexts(language);
        // Three fields are parted by two "#" characters, so the count expected is 2.
        for (int number : {717, 718})
            EXPECT_EQ(std::count(texts.uiText(number).begin(), texts.uiText(number).end(), '#'), 2)
                << "UI text " << number << " in language " << language;
    }
}
