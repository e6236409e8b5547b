/*
 * Gives the loco list tests a real database file to work on. A test builds records, has them
 * encoded to the database path inside a fresh folder, loads them through the list and then
 * compares entries, log lines, prompts or file bytes. Writing and loading are separate calls, so a
 * test can change or remove the file between them.
 */
#pragma once

// A temporary data folder with a loco database written by the record encoder, a loco
// list on it, and prompts that answer as told and remember what they were asked.
#include "automation/LocoList.h"
#include "common/AtomicFile.h"
#include "locobase/LocoDatabase.h"
#include "kvtest/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace automation::test {

struct FakePrompts final : LocoDatabasePrompts {
    bool answer = true;
    std::vector<std::string> questions;   // title + ": " + text
    std::vector<std::string> messages;
    bool askYesNo(const std::string &title, const std::string &text) override
    {
        questions.push_back(title + ": " + text);
        return answer;
    }
    void showMessage(const std::string &title, const std::string &text) override
    {
        messages.push_back(title + ": " + text);
    }
};

// Numbers without a case come back as "T" plus the number, so an expected string still shows which
// text was asked for.
inline std::string testText(int number)
{
    switch (number) {
    case 226: return "ist nicht in der Lokliste";
    case 233: return "Lok";
    case 630: return "Die Lok-Datenbank ";
    case 649: return " passt zu keinem Datensatz-Format.";
    case 647: return "ja";
    case 648: return "nein";
    case 1179: return "Sequenz: %1, Aktion: %2.";
    case 1196: return "Lokadresse: %1 ist schon belegt!   (%2)";
    default: return "T" + std::to_string(number);
    }
}

// An in-use loco record with a linear speed table.
inline locobase::LocoRecord record(const std::string &name, int sxAddress, float kmhPerStep = 10)
{
    locobase::LocoRecord r;
    r.name = name;
    r.sxAddressText = std::to_string(sxAddress);
    r.inUse = 1;
    // There is no slot for standing still: speeds[0] is step 1, so the default of 10 puts 30 into
    // speeds[2].
    for (int s = 1; s <= locobase::kSpeedSteps; ++s)
        r.speeds[size_t(s - 1)] = kmhPerStep * float(s);
    return r;
}

class LocoFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = kvtest::makeTempFolder("kv_locos");
        path = (folder / locobase::kLocoDatabaseFileName).string();
    }
    void TearDown() override { kvtest::removeTempFolder(folder); }

    // A failed ASSERT leaves only this helper, not the calling test, which runs on and reports its
    // own failures as well.
    void writeBytes(const std::string &bytes) { ASSERT_TRUE(common::writeFileAtomic(path, bytes).ok); }
    void writeRecords(const std::vector<locobase::LocoRecord> &records) { writeBytes(locobase::encodeDatabase(records)); }
    std::string fileBytes() const { return common::readFileBytes(path).bytes; }
    void load(const std::string &message = {}) { locos.LoadLocoDatabase(path, message, prompts); }

    std::filesystem::path folder;
    std::string path;
    common::CollectingLog log;
    FakePrompts prompts;
    // Built from log, so it has to stay declared after it: members are initialised in declaration
    // order.
    LocoList locos{testText, log};
};

} // namespace automation::test
