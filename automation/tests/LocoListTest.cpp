#include "LocoListFixture.h"

#include "automation/DecoderFormats.h"
#include "kvtest/ShippedDeskTexts.h"

#include <cmath>
#include <limits>

using namespace automation;
using namespace automation::test;

TEST_F(LocoFolder, RecordsBecomeEntriesInFileOrder)
{
    locobase::LocoRecord a = record("Alpha", 37, 5);
    a.defaultDelay = 9;
    a.maintenanceInterval = 100;
    a.timerAdjustment = -5;
    a.markerFlag = true;
    a.runTimeSinceMaintenance = 6030;
    a.totalRunTime = 9000;
    // An address of 0 is a plain "none", here and in the SX address of Beta. Neither may leave a
    // log line, unlike a number out of range.
    a.decoderAddress = 0;
    a.soundFile = "pfiff.wav";
    a.pictureFile = "alpha.png";
    a.category = 4;
    a.topSpeed = 120;
    a.setElectricCoupling(true);
    a.setWhistle(true);
    locobase::LocoRecord b = record("Beta", 0);
    b.decoderFormat = 5;
    b.decoderAddress = 3210;
    writeRecords({a, b});
    load();
    ASSERT_EQ(locos.locoCount(), 2);
    EXPECT_EQ(locos.names(), (std::vector<std::string>{"Alpha", "Beta"}));
    const LocoEntry &e = locos.entries()[0];
    EXPECT_EQ(e.sxAddress, 37);
    EXPECT_EQ(e.ownDelay, 9);
    EXPECT_EQ(e.row, 0);
    EXPECT_EQ(e.maintenanceInterval, 100);
    EXPECT_EQ(e.timerAdjustment, -5);
    EXPECT_TRUE(e.markerFlag);
    // runTime1 takes the time since maintenance and runTime2 the total, both in seconds as in the
    // record.
    EXPECT_EQ(e.runTime1, 6030);
    EXPECT_EQ(e.runTime2, 9000);
    EXPECT_EQ(e.hornSound, "pfiff.wav");
    EXPECT_TRUE(e.hasHorn);
    EXPECT_TRUE(e.electricCoupling);
    EXPECT_EQ(e.pictureFile, "alpha.png");
    EXPECT_EQ(e.category, 4);
    EXPECT_EQ(e.topSpeed, 120);
    // The entry's table is indexed by the step itself, one place further than the record's:
    // speeds[2] = 5 * 3 becomes speedTable[3] = 15. Slot 0 stands for standing still and stays 0.
    EXPECT_EQ(e.speedTable[3], 15.0);
    EXPECT_EQ(locos.entries()[1].decoderFormat, 5);
    EXPECT_EQ(locos.entries()[1].decoderAddress, 3210);
    EXPECT_EQ(locos.entries()[1].row, 1);
    EXPECT_EQ(e.speedTable[0], 0.0);
    EXPECT_EQ(e.speedTable[31], 155.0);
    EXPECT_TRUE(log.lines().empty());
}

// 4025 is 5 * 805, the current record length, and 3025 is 5 * 605, the old one. 4027 shows that
// two surplus bytes are tolerated and left in the file, and 1000 fits neither length.
TEST_F(LocoFolder, SizesDecideHowTheFileIsRead)
{
    struct Case {
        std::string name;
        size_t size;
        int records;         // in-use records written
        bool answer;         // to the conversion question
        int locos;           // in the list afterwards
        size_t sizeAfter;
        size_t questions, messages;
    };
    const Case cases[] = {
        {"empty", 0, 0, true, 0, 0, 0, 0},
        {"five current records", 4025, 5, true, 5, 4025, 0, 0},
        {"two bytes more", 4027, 5, true, 5, 4027, 0, 0},
        {"old layout, converted", 3025, 5, true, 5, 4025, 1, 0},
        {"old layout, declined", 3025, 5, false, 0, 3025, 1, 0},
        {"no layout", 1000, 1, true, 0, 1000, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is shared by all cases. A backup left by the converted case would make the
        // declined case fail its check that none was made.
        std::filesystem::remove(folder / locobase::kVersion17BackupName);
        std::string bytes;
        // 0 is a multiple of both lengths, so the second condition keeps the empty file with the
        // current layout.
        const size_t recordSize = c.size % 605 == 0 && c.size % 805 != 0 ? 605 : 805;
        for (int k = 0; k < c.records; ++k) {
            const locobase::RecordBytes r = locobase::encodeLocoRecord(record("L" + std::to_string(k), 10 + k));
            // An old record is made by cutting a current one after 605 bytes, which works because
            // the old layout equals the start of the new one.
            bytes.append(reinterpret_cast<const char *>(r.data()), recordSize);
        }
        // Brings the file to the exact size of the case: two zero bytes are added for 4027, and
        // 195 after the single record for 1000.
        bytes.resize(c.size, '\0');
        writeBytes(bytes);
        prompts = FakePrompts{};
        prompts.answer = c.answer;
        // The desk's shipped German texts: its boxes read as they always did.
        LocoList fresh([](int n) { return kvtest::shippedDeskTexts().uiText(n); }, log);
        // The file exists in each case, even with 0 bytes, so the start message is not shown; the
        // empty file expects no message at all.
        fresh.LoadLocoDatabase(path, "start", prompts);
        EXPECT_EQ(fresh.locoCount(), c.locos);
        EXPECT_EQ(fileBytes().size(), c.sizeAfter);
        EXPECT_EQ(prompts.questions.size(), c.questions);
        EXPECT_EQ(prompts.messages.size(), c.messages);
        if (c.questions > 0) {
            EXPECT_EQ(prompts.questions[0],
                      "RorOD der V1.7: Alte Lok-Datenbank der Version 1.7 oder früher.\nSollen die 5 Loks der alten "
                      "RorOD in die neue RorOD übertragen werden?   \nSicherung der alten RorOD -> "
                      "'RorOD_V3_SAVE_317.DAT'");
        }
        if (c.messages > 0) {
            EXPECT_EQ(prompts.messages[0], "KALVORA: Die Lok-Datenbank " + path +
                                               " passt zu keinem Datensatz-Format. Die Lokliste bleibt leer.");
        }
        if (c.name == "old layout, converted") {
            // The backup has to be the old file byte for byte, not a rewritten form of it.
            EXPECT_EQ(common::readFileBytes((folder / locobase::kVersion17BackupName).string()).bytes, bytes);
            EXPECT_EQ(fresh.names()[4], "L4");
        }
        if (c.name == "old layout, declined") {
            EXPECT_EQ(fileBytes(), bytes);
            EXPECT_FALSE(std::filesystem::exists(folder / locobase::kVersion17BackupName));
            // The reload after a layout switch does not ask again.
            fresh.LoadLocoDatabase(path, "", prompts);
            // The question is held back because this list was already refused, not because the
            // message is empty: the conversion box test below loads a new list with an empty
            // message and is asked.
            EXPECT_EQ(prompts.questions.size(), 1u);
            EXPECT_EQ(fileBytes(), bytes);
        }
    }
}

// The boxes of the version-1.7 conversion speak the desk's language: the question, and the
// message when the old file cannot be kept (its backup's name is taken by a folder).
struct ConversionBoxRow {
    int language;
    // Both strings are title and text joined by a colon and a space, as FakePrompts records them.
    const char *question, *notCreated;
};

class ConversionBoxLanguageTest : public LocoFolder, public ::testing::WithParamInterface<ConversionBoxRow> {};

TEST_P(ConversionBoxLanguageTest, QuestionAndFailureInTheDesksLanguage)
{
    const common::LanguageTexts &texts = kvtest::shippedDeskTexts(GetParam().language);
    std::string bytes;
    for (int k = 0; k < 2; ++k) {
        const locobase::RecordBytes r = locobase::encodeLocoRecord(record("L" + std::to_string(k), 10 + k));
        // Two records of 605 bytes make 1210, which is no multiple of 805, so the file is taken
        // for the old layout and the question names 2 locos.
        bytes.append(reinterpret_cast<const char *>(r.data()), 605);
    }
    writeBytes(bytes);
    // A folder under the backup's name cannot be replaced by a file, so keeping the old database
    // fails after the operator has said yes.
    std::filesystem::create_directory(folder / locobase::kVersion17BackupName);
    LocoList list([&texts](int n) { return texts.uiText(n); }, log);
    list.LoadLocoDatabase(path, "", prompts);
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(prompts.questions[0], GetParam().question);
    EXPECT_EQ(prompts.messages, std::vector<std::string>{GetParam().notCreated});
    // Without a backup the conversion must not touch the original: the bytes stay as they were and
    // the list stays empty.
    EXPECT_EQ(fileBytes(), bytes);
    EXPECT_EQ(list.locoCount(), 0);
}

// The German question is split after \xBC because the b that follows is a hex digit and would be
// drawn into the escape.
INSTANTIATE_TEST_SUITE_P(
    Languages, ConversionBoxLanguageTest,
    ::testing::Values(
        ConversionBoxRow{1,
                         "RorOD der V1.7: Alte Lok-Datenbank der Version 1.7 oder fr\xC3\xBCher.\nSollen die 2 Loks der "
                         "alten RorOD in die neue RorOD \xC3\xBC" "bertragen werden?   \nSicherung der alten RorOD -> "
                         "'RorOD_V3_SAVE_317.DAT'",
                         "RorOD der V1.7: Die RorOD-Datei kann nicht angelegt werden!    "},
        ConversionBoxRow{2,
                         "Loco database V1.7: Old loco database of version 1.7 or earlier.\nShall the 2 locos of the old "
                         "database be copied into the new database?   \nBackup of the old database -> "
                         "'RorOD_V3_SAVE_317.DAT'",
                         "Loco database V1.7: The loco database file cannot be created!    "},
        ConversionBoxRow{4,
                         "Base des locomotives V1.7: Ancienne base des locomotives de la version 1.7 ou ant\xC3\xA9rieure."
                         "\nFaut-il transf\xC3\xA9rer les 2 locomotives de l'ancienne base dans la nouvelle base ?   \n"
                         "Sauvegarde de l'ancienne base -> 'RorOD_V3_SAVE_317.DAT'",
                         "Base des locomotives V1.7: Le fichier de la base des locomotives ne peut pas \xC3\xAAtre "
                         "cr\xC3\xA9\xC3\xA9 !    "}));

// The start message appears only when the caller passes one. The second load finds the file
// missing as well, but has no message and leaves the count at 1.
TEST_F(LocoFolder, MissingFileShowsTheStartMessageOnly)
{
    load("Die Lok-Datenbank x fehlt");
    EXPECT_EQ(prompts.messages, std::vector<std::string>{"KALVORA: Die Lok-Datenbank x fehlt"});
    EXPECT_EQ(locos.locoCount(), 0);
    EXPECT_FALSE(locos.fileLoaded());
    load();
    EXPECT_EQ(prompts.messages.size(), 1u);
}

// A record with inUse 2 adds to loadedCount but gets no entry, and the default record adds to
// neither. That is why loadedCount is 2 while the list has one name.
TEST_F(LocoFolder, InUseTwoCountsAsLoadedWithoutAnEntry)
{
    locobase::LocoRecord deleted = record("Weg", 5);
    deleted.inUse = 2;
    locobase::LocoRecord empty;
    writeRecords({record("Da", 4), deleted, empty});
    load();
    EXPECT_EQ(locos.names(), std::vector<std::string>{"Da"});
    EXPECT_EQ(locos.loadedCount(), 2);
    EXPECT_EQ(locos.entries()[0].row, 0);
}

// Only an unknown decoder format costs the whole record. The other faults replace the single field
// and keep the loco in the list, so four of the five names remain.
TEST_F(LocoFolder, BadFieldsAreReadAsNoneOrSkippedWithOneLogLineEach)
{
    locobase::LocoRecord format = record("Format", 3);
    format.decoderFormat = 11;
    locobase::LocoRecord sx = record("Adresse", 3);
    sx.sxAddressText = "150";
    locobase::LocoRecord dec = record("Decoder", 4);
    // The record keeps its default decoder format. With the formats of the next test, an address
    // out of range is kept instead of being read as none.
    dec.decoderAddress = 10000;
    locobase::LocoRecord speed = record("Tempo", 5);
    speed.speeds[2] = std::numeric_limits<float>::quiet_NaN();
    speed.speeds[3] = std::numeric_limits<float>::infinity();
    writeRecords({format, sx, dec, speed, record("Gut", 6)});
    load();
    EXPECT_EQ(locos.names(), (std::vector<std::string>{"Adresse", "Decoder", "Tempo", "Gut"}));
    EXPECT_EQ(locos.find("Adresse")->sxAddress, 0);
    EXPECT_EQ(locos.find("Decoder")->decoderAddress, 0);
    EXPECT_EQ(locos.find("Decoder")->sxAddress, 4);
    const LocoEntry *tempo = locos.find("Tempo");
    // speeds[2] and speeds[3] belong to steps 3 and 4. Both become 0, the neighbouring step 5
    // keeps its 50, and the two bad values share one log line.
    EXPECT_EQ(tempo->speedTable[3], 0.0);
    EXPECT_EQ(tempo->speedTable[4], 0.0);
    EXPECT_EQ(tempo->speedTable[5], 50.0);
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "RorOD_V3.dat record 1 (Format): decoder format 11 is not 0..10; record skipped");
    EXPECT_EQ(lines[1], "RorOD_V3.dat record 2 (Adresse): SX1 address 150 is not 1..111; read as none");
    EXPECT_EQ(lines[2], "RorOD_V3.dat record 3 (Decoder): decoder address 10000 is not 1..9999; read as none");
    EXPECT_EQ(lines[3], "RorOD_V3.dat record 4 (Tempo): a speed that is no number; read as 0.0");
}

// A slot loco's decoder address outside its format's range is kept as it is and logged, so
// that the log-on refuses it: read as 0 it would be DCC's broadcast address.
TEST_F(LocoFolder, DecoderAddressOutsideItsFormatIsKeptAndLogged)
{
    struct Case {
        const char *name;
        int format, address;
    };
    // Each case lies outside the range of its own format, either above its top or, for DCC kurz,
    // at 0. With such a format 0 is not a silent "none" but is reported like the others.
    const Case cases[] = {{"DCC lang", 5, 10000}, {"SX2", 1, 12345}, {"DCC kurz", 3, 0}, {"Motorola", 7, 256}};
    std::vector<locobase::LocoRecord> records;
    for (const Case &c : cases) {
        locobase::LocoRecord r = record(c.name, 3);
        r.decoderFormat = c.format;
        r.decoderAddress = c.address;
        records.push_back(r);
    }
    // 9999 is the highest address format 5 accepts, so this record must add no line to the four.
    records.push_back(record("Gut", 6));
    records.back().decoderFormat = 5;
    records.back().decoderAddress = 9999;
    writeRecords(records);
    load();
    for (const Case &c : cases) {
        ASSERT_NE(locos.find(c.name), nullptr);
        EXPECT_EQ(locos.find(c.name)->decoderAddress, c.address) << c.name;
    }
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "RorOD_V3.dat record 1 (DCC lang): decoder address 10000 is not 1..9999 of its format; "
                        "the loco is never logged on");
    EXPECT_EQ(lines[2], "RorOD_V3.dat record 3 (DCC kurz): decoder address 0 is not 1..127 of its format; "
                        "the loco is never logged on");
}

TEST_F(LocoFolder, LookupsReturnTheEntryAndOnlyTheCheckLogs)
{
    writeRecords({record("V 100", 40), record("BR 01", 41)});
    load();
    // Compares pointers: the lookup returns the entry in the list itself, not a copy.
    EXPECT_EQ(locos.find("BR 01"), &locos.entries()[1]);
    // Names are matched with upper and lower case kept apart.
    EXPECT_EQ(locos.find("br 01"), nullptr);
    EXPECT_EQ(locos.LocoNameByAddress(41), "BR 01");
    // An address no loco has still gives a printable name, built from the number.
    EXPECT_EQ(locos.LocoNameByAddress(99), "Dec 99");
    EXPECT_EQ(locos.CheckLocoInList("V 100"), &locos.entries()[0]);
    // By now find and LocoNameByAddress have each missed once, so the empty log shows that these
    // two stay silent.
    EXPECT_TRUE(log.lines().empty());

    // With a sequence and an action given, the line starts with both, filled into text 1179;
    // without them that part is left out.
    EXPECT_EQ(locos.CheckLocoInList("Xyz", 2, 14), nullptr);
    EXPECT_EQ(locos.CheckLocoInList("Abc"), nullptr);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Sequenz: 2, Aktion: 14.  Lok Xyz  ist nicht in der Lokliste",
                                                     "Lok Abc  ist nicht in der Lokliste"}));
}

TEST(SpeedToStep, StaysInTheLocosRow)
{
    using Row = std::array<double, 32>;
    Row tens{};
    // Multiples of 10 are exact in float, so a speed of 60.0 meets the entry of step 6 exactly.
    for (int s = 1; s <= 31; ++s)
        tens[size_t(s)] = 10.0f * float(s);
    Row half{};
    for (int s = 1; s <= 15; ++s)
        half[size_t(s)] = 10.0f * float(s);
    struct Case {
        const char *what;
        double kmh;
        const Row *row;
        int step;
    };
    const Row empty{};
    // A speed between two entries takes the lower step, 65 giving 6, and anything below the first
    // entry still gives 1. A speed above the whole row gives 31 even when the row ends at step 15,
    // while an empty row gives 1, so the result stays within 1 to 31.
    const Case cases[] = {
        {"60 km/h", 60.0, &tens, 6},
        {"between steps", 65.0, &tens, 6},
        {"below step 1", 4.0, &tens, 1},
        {"standing", 0.0, &tens, 1},
        {"above all", 400.0, &tens, 31},
        {"above a short row", 200.0, &half, 31},
        {"empty row", 60.0, &empty, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(speedToStep(c.kmh, *c.row), c.step) << c.what;
}

// stepMap turns the desk's steps, up to 31, into those of the decoder. Steps a format does not
// have map to 0: format 3 ends at 28, so 29 gives 0, and format 2 has nothing at 15.
TEST(DecoderFormats, TableRowsAndStepMaps)
{
    const DecoderFormat *sx1 = decoderFormat(0);
    ASSERT_NE(sx1, nullptr);
    EXPECT_STREQ(sx1->shortName, "SX1-31");
    // The speedometer factor: 31 steps of 5.79 degrees make the half circle.
    EXPECT_NEAR(31 * sx1->speedometerFactor / 100.0, 180.0, 1.0);
    EXPECT_EQ(sx1->stepMap[31], 31);
    EXPECT_EQ(decoderFormat(1)->stepMap[31], 127);
    // The factor is in hundredths of a degree for each decoder step: 127 * 1.42 is about 180, the
    // same half circle as for the 31 steps.
    EXPECT_EQ(decoderFormat(1)->speedometerFactor, 142);
    EXPECT_EQ(decoderFormat(3)->stepMap[28], 28);
    EXPECT_EQ(decoderFormat(3)->stepMap[29], 0);
    EXPECT_EQ(decoderFormat(2)->stepMap[15], 0);
    EXPECT_EQ(decoderFormat(10)->stepMap[31], 126);
    EXPECT_STREQ(decoderFormat(10)->shortName, "MM-4");
    // Numbers outside 0 to 10 give a null pointer, so a caller has to test the result before using
    // it.
    EXPECT_EQ(decoderFormat(11), nullptr);
    EXPECT_EQ(decoderFormat(-1), nullptr);
}
