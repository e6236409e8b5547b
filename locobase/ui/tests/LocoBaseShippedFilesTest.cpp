// Each loco of every shipped loco database, shown in the window and saved with the Save
// command as it is shown, leaves the file byte for byte as it was, in each of the
// program's languages (the form shows its choices in the language's words).
#include "LocoBaseStartFixture.h"
#include "ShippedLocoDatabases.h"

#include "LocoBaseWindow.h"
#include "LocoEditorForm.h"
#include "locobase/LocoBook.h"

#include <QAction>

namespace {

// Locos with every field of the record set, to the limits the form takes, beside the
// demo's, whose locos leave most fields empty.
std::vector<LocoRecord> everyFieldLocos()
{
    LocoRecord full;
    full.name = "Ä-Lok 1234";
    full.sxAddressText = "103";
    full.defaultDelay = 127;
    full.text14 = "Kurz 12345";
    full.maintenanceInterval = 32000;
    full.timerAdjustment = -16383;
    full.markerFlag = true;
    full.runTimeSinceMaintenance = 12345;   // not whole minutes
    full.text32 = "Güterzug € 1234 5";
    full.text49 = "Bemerkung mit achtundvierzig Zeichen, lang 12345";
    full.text99 = "Hersteller Ä 1234567";
    full.text119 = "Eine Beschreibung von genau fünfzig Zeichen 123456";
    full.value169 = 127;
    full.topSpeed = 250;
    full.text172 = "Decoder Typ 12345678";
    full.text192 = "Baujahr 1999";
    full.value204 = 123456;                  // more decimals than the form shows
    full.soundFile = "Sound/Pfiff.wav";
    full.pictureFile = "Bilder/Lok Ä.jpg";
    full.texts380 = {"Licht", "Horn lang 1234", "Pfeife", "Rauch", "Kupplung", "Fahrt ÖÜ"};
    full.options = 0x01 | 0x02 | 0x04 | (3 << 4);
    full.inUse = 1;
    full.extendedSx1Bits = 0x05 | (1u << 6);
    full.sx1Settings = {1, 2, 3, 4};
    for (int s = 0; s < kSpeedSteps; ++s)
        full.speeds[size_t(s)] = 2.25f * float(s + 1);
    full.flags598 = 0x02 | 0x04 | 0x08;
    full.category = 20;
    full.totalRunTime = 99999;
    for (int i = 0; i < kDecoderValueCount; ++i)
        full.decoderValues[size_t(i)] = uint8_t(i * 2 + 1);

    LocoRecord longAddress;
    longAddress.name = "DCC 9999";
    longAddress.sxAddressText = "0";
    longAddress.defaultDelay = 2;
    longAddress.decoderFormat = 6;
    longAddress.decoderAddress = 9999;
    longAddress.flags598 = 0x01;
    longAddress.inUse = 1;
    longAddress.topSpeed = 32767;
    longAddress.timerAdjustment = 1000;
    longAddress.value204 = -25000;
    longAddress.category = 1;
    for (int s = 0; s < 28; ++s)
        longAddress.speeds[size_t(s)] = 9999.9f - float(s);

    LocoRecord motorola;
    motorola.name = "MM 255";
    motorola.sxAddressText = "0";
    motorola.defaultDelay = 9;
    motorola.decoderFormat = 8;
    motorola.decoderAddress = 255;
    motorola.flags598 = 0x01;
    motorola.inUse = 1;
    motorola.speeds[0] = 0.1f;
    motorola.speeds[13] = 150.0f;

    LocoRecord bare;
    bare.name = "Zz";
    bare.sxAddressText = "0";
    bare.defaultDelay = 5;
    bare.inUse = 1;

    std::vector<LocoRecord> locos{full, longAddress, motorola, bare};
    sortLocos(locos);
    return locos;
}

// The start fixture under a suite name of this file's own (the fixture is file-local).
class LocoBaseFiles : public LocoBaseStart {};

} // namespace

TEST_F(LocoBaseFiles, SavingEveryShippedLocoAsShownIsByteIdentical)
{
    const fs::path root = kvtest::sourceRoot(KV_DEMO_DIR);
    std::vector<std::pair<std::string, std::string>> databases;   // name, bytes
    for (const std::string &file : locobase::test::shippedLocoDatabases(root))
        databases.emplace_back(file, bytesOf(root / file));
    ASSERT_FALSE(databases.empty());
    databases.emplace_back("every field", encodeDatabase(everyFieldLocos()));

    const fs::path database = m_dir / kLocoDatabaseFileName;
    for (const auto &[file, original] : databases) {
        ASSERT_TRUE(common::writeFileAtomic(database.string(), original).ok);
        startWith("KVAMenu");
        ASSERT_GT(program->book().count(), 0);
        for (QAction *language : program->window()->languageActions) {
            SCOPED_TRACE(file + " " + language->text().toStdString());
            language->trigger();
            program->window()->firstAction->trigger();
            for (int i = 0; i < program->book().count(); ++i) {
                const std::string name = program->book().locos()[size_t(i)].name;
                SCOPED_TRACE(name);
                ASSERT_EQ(form().nameText().toStdString(), name);
                program->window()->saveAction->trigger();
                EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
                messages.clear();
                EXPECT_EQ(locobase::test::firstDifference(bytesOf(database), original), "");
                program->window()->nextAction->trigger();
            }
        }
    }
}

// Started on the demo and ended without a change, the program leaves every file of the data
// folder as it was; started again, the files it wrote at its first end stay too.
TEST_F(LocoBaseFiles, StartAndExitWithoutAChangeKeepEveryFileOfTheDataFolder)
{
    fs::copy(KV_DEMO_DIR, m_dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        // (The main-menu stand-in's note of its arguments is the test's own.)
        const kvtest::FolderSnapshot before = kvtest::snapshotFolder(m_dir, "hubmenu");
        startWith("KVAMenu");
        bool finished = false;
        QObject::connect(program.get(), &LocoBaseController::finished, [&] { finished = true; });
        program->window()->exitAction->trigger();
        ASSERT_TRUE(finished);
        EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
        EXPECT_EQ(kvtest::changedSince(before), std::vector<std::string>{});
    }
    EXPECT_TRUE(fs::exists(m_dir / kCategoryFileName));
}
