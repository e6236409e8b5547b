#include "common/AtomicFile.h"
#include "common/Cp1252.h"
#include "common/ReadProblem.h"
#include "common/SaveFailure.h"
#include "common/TextLines.h"
#include "common/Val.h"

#include "kvtest/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>

using namespace common;

namespace {

const std::string kResources = std::string(KV_TEST_DATA_DIR) + "/../../../resources/";

// A program's texts as a test gives them: "<number>" for each.
std::string numbered(int offset)
{
    return "[" + std::to_string(offset) + "]" + (offset < int(SaveText::NoPermission) ? " %1" : "");
}

} // namespace

// A failed save is told from the program's texts: which step failed on which file, and
// why by the system's error number, never in the system's own (English) words.
TEST(SaveFailure, WhatAndWhyComeFromTheProgramsTexts)
{
    const std::filesystem::path dir = kvtest::makeTempFolder("save-failure");
    std::filesystem::create_directory(dir / "taken");
    const std::string taken = (dir / "taken").string();
    const std::string nowhere = (dir / "missing" / "a.txt").string();

    const WriteResult replaced = writeFileAtomic(taken, "x");
    ASSERT_FALSE(replaced.ok);
    EXPECT_EQ(replaced.failure, WriteFailure::Replace);
    EXPECT_EQ(saveFailureText(replaced, numbered), "[1] " + taken + ": [7]");
    EXPECT_EQ(saveFailureText(replaced, {}), taken + " cannot replace the old file: a folder of that name is in the way");

    const WriteResult notWritten = writeFileAtomic(nowhere, "x");
    ASSERT_FALSE(notWritten.ok);
    EXPECT_EQ(notWritten.failure, WriteFailure::Write);
    EXPECT_EQ(saveFailureText(notWritten, numbered), "[0] " + nowhere + ": [8]");

    // A set of files: the first that fails is named.
    const WriteResult set = writeFilesAtomic({{(dir / "b.txt").string(), "b"}, {nowhere, "a"}});
    ASSERT_FALSE(set.ok);
    EXPECT_EQ(saveFailureText(set, numbered), "[0] " + nowhere + ": [8]");
    EXPECT_FALSE(std::filesystem::exists(dir / "b.txt"));

    // A failure without a step or number names the file given.
    WriteResult refused;
    refused.error = "refused";
    EXPECT_EQ(saveFailureText(refused, numbered, "x.dat"), "[3] x.dat");
    WriteResult odd;
    odd.failure = WriteFailure::Write;
    odd.path = "y.dat";
    odd.errorNumber = EBADF;
    EXPECT_EQ(saveFailureText(odd, {}), "y.dat cannot be written: system error " + std::to_string(EBADF));
    kvtest::removeTempFolder(dir);
}

// Every program that saves holds the texts at its base in its four language files; the
// English ones are the routine's own wording, and each language keeps the placeholders.
TEST(SaveFailure, EveryProgramsLanguageFilesHoldTheTexts)
{
    struct Program {
        const char *file; // without the language suffix
        int base;
    };
    const Program programs[] = {
        {"opsdesk_V4.Lang_", kSaveTextBaseDesk},       {"trackdraw_V4.Lang_", kSaveTextBaseTrackdraw},
        {"routeedit_V4.Lang_", kSaveTextBaseRouteedit}, {"Fahrplan_V4.Lang_", kSaveTextBaseSchededit},
        {"RorOD_V4.Lang_", kSaveTextBaseLocobase},     {"busconf_V4.Lang_", kSaveTextBaseBusconf},
        {"KALVORA_V4.Lang_", kSaveTextBaseHubmenu},
    };
    for (const Program &p : programs) {
        for (const char *language : {"DE", "EN", "IT", "FR"}) {
            const std::string name = std::string(p.file) + language;
            SCOPED_TRACE(name);
            const TextLinesResult lines = readTextLines(kResources + name);
            ASSERT_TRUE(lines.ok);
            std::map<int64_t, std::string> texts;
            for (const std::string &line : lines.lines) {
                const size_t comma = line.find(',');
                if (comma == std::string::npos || comma == 0)
                    continue;
                std::string text = line.substr(comma + 1);
                // Two of the formats put one blank after the comma.
                if (!text.empty() && text[0] == ' ' && (name.rfind("Fahrplan", 0) == 0 || name.rfind("RorOD", 0) == 0))
                    text.erase(0, 1);
                texts[Val(line.substr(0, comma))] = text;
            }
            for (int i = 0; i < kSaveTextCount; ++i) {
                const std::string english = saveTextEnglish(SaveText(i));
                const std::string &shipped = texts[p.base + i];
                ASSERT_FALSE(shipped.empty()) << p.base + i;
                if (std::string(language) == "EN")
                    EXPECT_EQ(shipped, english) << p.base + i;
                EXPECT_EQ(placeholderCount(shipped), placeholderCount(english)) << p.base + i;
            }
        }
    }
}
