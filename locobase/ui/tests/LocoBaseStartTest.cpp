/*
 * Runs the loco database program inside the test process on a temporary copy of the demo database,
 * works it through window actions and form fields, and checks messages, form, book and file bytes.
 * startWith destroys the running controller and builds a new one over the same folder, so a second
 * call in a test plays the next start and finds what was saved. The fixture's messages,
 * saveQuestions and log carry over from one start to the next, which is why tests clear messages
 * before they count again. Options are set before startWith, which hands them to the controller,
 * while yes and saveAnswer are read when a question comes and may change during a run.
 */
#include "LocoBaseStartFixture.h"

#include <limits>

// The parameter "KVAMenu" selects no loco: name and address stay empty although the list holds the
// demo's four names. The link has to run even here, where each port of the fixture fails to open.
TEST_F(LocoBaseStart, StartedByTheMenuShowsAnEmptyFormAndAllNames)
{
    startWith("KVAMenu");
    EXPECT_TRUE(program->window()->isVisible());
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_EQ(form().nameText(), "");
    EXPECT_EQ(form().nameCombo()->count(), 4);
    EXPECT_EQ(form().addressEdit()->text(), "");
    EXPECT_EQ(program->window()->windowTitle(), "KALVORA Lok-Datenbank");
    EXPECT_TRUE(program->busLink().link().running());
}

// The second start has a new controller and book, so name and address can come back only through
// the file. The demo's four locos and the new one make five.
TEST_F(LocoBaseStart, ANewLocoIsSavedAndPreselectedByItsNameOnTheNextStart)
{
    startWith("KVAMenu");
    type(form().nameEdit(), "BR 01");
    type(form().addressEdit(), "12");
    // The form is read first and written back with one value changed; building a LocoForm from
    // nothing would lose the name and address typed just before.
    form().setForm([&] {
        LocoForm f = form().form();
        f.delay = "5";
        return f;
    }(), false);
    program->window()->saveAction->trigger();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_EQ(program->book().count(), 5);

    startWith("BR 01");
    EXPECT_EQ(form().nameText(), "BR 01");
    EXPECT_EQ(form().addressEdit()->text(), "12");
    EXPECT_TRUE(program->book().editing());
}

// A start name that matches no loco is left standing in the name field, but the book is not
// editing a loco, so the name alone does not count as one found or created.
TEST_F(LocoBaseStart, AnUnknownStartNameStaysInTheFieldWithAnEmptyForm)
{
    startWith("XY 99");
    EXPECT_EQ(form().nameText(), "XY 99");
    EXPECT_EQ(form().addressEdit()->text(), "");
    EXPECT_FALSE(program->book().editing());
}

// The limit belongs to the chosen format: 112 is one too many at the start, gives one message and
// empties the field, while the same 112 is accepted without a message after the format changes.
TEST_F(LocoBaseStart, AnSx1AddressAbove111IsRefused)
{
    startWith("KVAMenu");
    type(form().addressEdit(), "112");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(form().addressEdit()->text(), "");

    messages.clear();
    form().formatCombo()->setCurrentIndex(1);
    type(form().addressEdit(), "112");
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(form().addressEdit()->text(), "112");
}

// Delete goes by the name in the field, not by the loco loaded before: "E 94" is loaded, yet with
// "Unbekannt" in the field nothing is removed and the file keeps its bytes.
TEST_F(LocoBaseStart, DeletingAnUnknownTypedNameDeletesNothing)
{
    startWith("E 94");
    const std::string before = bytesOf(m_dir / kLocoDatabaseFileName);
    form().setNameText("Unbekannt");
    program->window()->deleteAction->trigger();
    EXPECT_EQ(messages.size(), 1);
    EXPECT_TRUE(bytesOf(m_dir / kLocoDatabaseFileName) == before);

    // With a known name back in the field the same action removes the loco from both the book and
    // the name list, 4 - 1 = 3. Should a yes/no question come, the fixture answers yes.
    form().setNameText("E 94");
    program->window()->deleteAction->trigger();
    EXPECT_EQ(program->book().count(), 3);
    EXPECT_EQ(form().nameCombo()->count(), 3);
}

// Going back from the first loco leaves it on show and reports the end in the status text. The
// save that follows must store that same loco again, not add a fifth.
TEST_F(LocoBaseStart, NavigatingShowsTheLocosAndReportsTheEnds)
{
    startWith("KVAMenu");
    program->window()->firstAction->trigger();
    EXPECT_EQ(form().nameText(), "BR 218");
    program->window()->previousAction->trigger();
    EXPECT_EQ(program->window()->statusText(), "Das ist die erste Lok.");
    EXPECT_EQ(form().nameText(), "BR 218");
    program->window()->saveAction->trigger();
    EXPECT_EQ(program->book().count(), 4);
}

// The hidden state has to work both ways: after the 14-step labelling, switching to format 1
// brings field 31 back with its label "127". isHidden tells whether the field itself was hidden,
// whereas isVisible would also depend on its parents.
TEST_F(LocoBaseStart, AFourteenStepFormatHidesTheFieldsAboveStep14)
{
    startWith("KVAMenu");
    form().labelSpeedGrid(2);
    EXPECT_FALSE(form().speedField(14)->isHidden());
    EXPECT_TRUE(form().speedField(15)->isHidden());
    EXPECT_EQ(form().speedLabel(14)->text(), "14");
    EXPECT_EQ(form().speedLabel(15)->text(), "");
    form().labelSpeedGrid(1);
    EXPECT_FALSE(form().speedField(31)->isHidden());
    EXPECT_EQ(form().speedLabel(31)->text(), "127");
}

// The tick count is the fixture's fake clock, 123456. The stub's echo adds the final line break,
// and since the stub renames its finished file into place, the file's existence is enough to read
// it whole.
TEST_F(LocoBaseStart, ExitStartsHubmenuWithTheTickCountAndWritesTheCategories)
{
    startWith("KVAMenu");
    bool finished = false;
    QObject::connect(program.get(), &LocoBaseController::finished, [&] { finished = true; });
    program->window()->exitAction->trigger();
    EXPECT_TRUE(finished);
    EXPECT_EQ(saveQuestions, 0);
    ASSERT_TRUE(waitFor([&] { return fs::exists(m_dir / "hubmenu.args"); }));
    EXPECT_EQ(bytesOf(m_dir / "hubmenu.args"), "123456 --data " + m_dir.string() + "\n");
    const common::TextLinesResult categories = common::readTextLines((m_dir / kCategoryFileName).string());
    ASSERT_TRUE(categories.ok);
    EXPECT_EQ(categories.lines.size(), 20u);
    // The categories count from 1 while the lines count from 0, so index 6 holds " 07, ".
    EXPECT_EQ(categories.lines[6], " 07, ");
    // The folder had no such file before, so the exit writes it whole with its default values.
    // \xDF is the sharp s as one byte; written as UTF-8 it would take two and the comparison would
    // fail. The escape ends at the "s", which is no hex digit.
    EXPECT_EQ(bytesOf(m_dir / "RorOD_V3.pref"),
              "[Sprache]\r\nSprache = 1\r\n; \r\n[Messen]\r\nMa\xDFstab = \r\nRadius = 0\r\nBM-Adr = 0\r\n"
              "Bit1 = 0\r\nBit2 = 0\r\nWarmZeit = 0\r\nStartFs = 0\r\nEndFs = 0\r\nBus = 0\r\nStrecke = 0\r\n; \r\n");
}

// Cancel has to stop the exit before it writes anything: the window stays and there is no category
// file yet. A second exit asks again, and Save then stores the loco and carries the exit through.
TEST_F(LocoBaseStart, ExitWithUnsavedChangesAsks)
{
    startWith("E 94");
    // type appends to what the field shows: "50" becomes "507". The field counts minutes and the
    // record seconds, so the saved value is 507 * 60 = 30420.
    type(form().runTimeEdit(), "7");
    saveAnswer = QMessageBox::Cancel;
    program->window()->exitAction->trigger();
    EXPECT_EQ(saveQuestions, 1);
    EXPECT_TRUE(program->window()->isVisible());
    EXPECT_FALSE(fs::exists(m_dir / kCategoryFileName));

    saveAnswer = QMessageBox::Save;
    program->window()->exitAction->trigger();
    EXPECT_EQ(saveQuestions, 2);
    EXPECT_TRUE(fs::exists(m_dir / kCategoryFileName));
    EXPECT_TRUE(waitFor([&] { return fs::exists(m_dir / "hubmenu.args"); }));
    LocoBook book((m_dir / kLocoDatabaseFileName).string());
    ASSERT_TRUE(book.load([](int64_t) { return false; }).ok);
    ASSERT_TRUE(book.findByName("E 94"));
    EXPECT_EQ(book.current()->runTimeSinceMaintenance, 507u * 60u);
}

// The controller is built by hand here because startWith sets the shipped resource folder, where
// the language file would be found.
TEST_F(LocoBaseStart, AMissingLanguageFileIsReported)
{
    // Language 2 asks for the file ending in "Lang_EN". Neither the data folder nor the empty
    // resource folder has it, so the message has to come out without any loaded text.
    common::writeFileAtomic((m_dir / "RorOD_V3.pref").string(), "[Sprache]\r\nSprache = 2\r\n");
    fs::create_directories(m_dir / "empty");
    platform::DataFolder folder(m_dir.string());
    folder.setResourcePath((m_dir / "empty").string());
    program = std::make_unique<LocoBaseController>(folder, clock, options, prompts, log);
    program->start("");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Error: Language file not found: ")) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].endsWith("RorOD_V4.Lang_EN"));
}

// A damaged copy of a language file in the data folder gives way to the shipped file: the
// program's texts (a garbled line, the file cut short) and its decoder-programming texts
// (cut short) are the shipped ones, and the user is told which file and where.
TEST_F(LocoBaseStart, ADamagedLanguageFileInTheDataFolderFallsBackToTheShippedOne)
{
    const std::string shipped = bytesOf(fs::path(KV_RESOURCE_DIR) / "RorOD_V4.Lang_DE");
    const size_t thirdLine = shipped.find("\r\n", shipped.find("\r\n") + 2) + 2;
    size_t fortyLines = 0;
    for (int n = 0; n < 40; ++n)
        fortyLines = shipped.find("\r\n", fortyLines) + 2;
    const fs::path own = m_dir / "RorOD_V4.Lang_DE";
    std::ofstream(own, std::ios::binary)
        << shipped.substr(0, thirdLine) + "\x01\xFE\xFF kaputt\r\n" + shipped.substr(thirdLine, fortyLines - thirdLine);
    const std::string shippedProg = bytesOf(fs::path(KV_RESOURCE_DIR) / "RorOD_Prog_V4.Lang_DE");
    const fs::path ownProg = m_dir / "RorOD_Prog_V4.Lang_DE";
    // The cut falls behind the first line's CR LF, so what remains is a whole line. The fault
    // reported is then a missing text and not a damaged line, which leads to the other message.
    std::ofstream(ownProg, std::ios::binary) << shippedProg.substr(0, shippedProg.find("\r\n") + 2);
    startWith("E 94");
    // The expected texts are decoded straight from the shipped bytes, so the comparison shows that
    // nothing of the damaged copy was mixed in.
    LocoTexts expected;
    expected.storeLanguageLines(common::decodeTextLines(shipped, common::TextEncoding::Detect));
    EXPECT_TRUE(program->texts().ui == expected.ui);
    EXPECT_EQ(program->window()->windowTitle(), "KALVORA Lok-Datenbank");
    // One message for each damaged file, the program's texts first and the decoder-programming
    // texts second.
    ASSERT_EQ(messages.size(), 2) << messages.join('\n').toStdString();
    EXPECT_EQ(messages[0], QStringLiteral("KALVORA: Zeile 3 der Sprachdatei %1 ist besch\u00E4digt; die mitgelieferte "
                                          "wird verwendet.")
                               .arg(QString::fromStdString(own.string())));
    EXPECT_EQ(messages[1], QStringLiteral("KALVORA: In der Sprachdatei %1 fehlt Text 202; die mitgelieferte wird "
                                          "verwendet.")
                               .arg(QString::fromStdString(ownProg.string())));
}

// A first start finds no database: it is new and empty, not unreadable; the first save makes it.
TEST_F(LocoBaseStart, AFirstStartWithoutADatabaseSaysItIsNew)
{
    fs::remove(m_dir / kLocoDatabaseFileName);
    startWith("KVAMenu");
    ASSERT_EQ(messages.size(), 1);
    // The wording is taken from the program's own text table, so the test checks which text is
    // chosen, not how it is phrased.
    EXPECT_EQ(messages[0], "KALVORA: " + QString::fromStdString(program->texts().text(358)));
    EXPECT_FALSE(messages[0].contains(QString::fromStdString(program->texts().text(229))));
    EXPECT_EQ(form().nameCombo()->count(), 0);
    messages.clear();
    // The form is filled in as a whole, with address and delay beside the name; a loco without an
    // address could not be saved.
    LocoForm f = form().form();
    f.name = "BR 50";
    f.address = "40";
    f.delay = "4";
    form().setForm(f, true);
    program->window()->saveAction->trigger();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    // The start had no file to read, so this one comes from the save; with its single loco it is
    // 805 bytes long.
    EXPECT_EQ(fs::file_size(m_dir / kLocoDatabaseFileName), 805u);
}

// An older database whose backup cannot be made stays unconverted: the start says why in the
// user's language, and a save never writes over the file it could not read.
TEST_F(LocoBaseStart, AnOlderDatabaseWithoutItsBackupIsReportedInGermanAndNeverSavedOver)
{
    const fs::path database = m_dir / kLocoDatabaseFileName;
    // Two equal records of the old size, zero except for the name "Alt1" and the in-use mark,
    // stand for a database of the older layout.
    std::string record(kOldRecordSize, '\0');
    record.replace(0, 4, "Alt1");
    record[offset::InUse] = 1;
    ASSERT_TRUE(common::writeFileAtomic(database.string(), record + record).ok);
    const fs::path backup = m_dir / kVersion17BackupName;
    // A folder under the backup's name keeps a file from being written there, and the folder
    // inside it means that a plain remove cannot clear it away either.
    fs::create_directories(backup / "inside");   // the backup's place is taken by a folder
    startWith("KVAMenu");
    ASSERT_EQ(messages.size(), 1);
    // The reason names the backup's path and not the database's, since it is the backup that
    // failed.
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("KALVORA: Die Lok-Datenbank RorOD_V3.dat kann nicht gelesen "
                                                      "werden.\n")
                                       + QString::fromStdString(backup.string())))
        << messages[0].toStdString();
    EXPECT_TRUE(messages[0].endsWith(QStringLiteral(": ein Ordner dieses Namens ist im Weg"))) << messages[0].toStdString();

    // Emptied so that the count below covers the save alone and not the message from the start.
    messages.clear();
    LocoForm f = form().form();
    f.name = "BR 50";
    f.address = "40";
    f.delay = "4";
    form().setForm(f, true);
    program->window()->saveAction->trigger();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].toStdString(), "Speichern: Die Lok-Datenbank wurde nicht gespeichert; die Eingaben bleiben "
                                         "erhalten.\n"
                                             + database.string()
                                             + " wurde nicht als Lok-Datenbank gelesen und wird darum nicht überschrieben.");
    // Still exactly two old records: neither the start nor the refused save replaced the file.
    EXPECT_EQ(fs::file_size(database), 2 * kOldRecordSize);
}

// A database that cannot be read is reported with its reason in the user's language.
TEST_F(LocoBaseStart, ADatabaseThatCannotBeReadIsReportedInGerman)
{
    const fs::path database = m_dir / kLocoDatabaseFileName;
    fs::remove(database);
    // Creates two levels, so the database's own name now belongs to a folder. Unlike the case with
    // the backup, the path in the message is the database itself.
    fs::create_directories(database / "inside");
    startWith("KVAMenu");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].toStdString(), "KALVORA: Die Lok-Datenbank RorOD_V3.dat kann nicht gelesen werden.\n"
                                             + database.string() + ": ein Ordner dieses Namens ist im Weg");
    EXPECT_EQ(form().nameCombo()->count(), 0);
}

// Checks the saved file with a second reader, the desk's LocoList, so a mistake shared by
// LocoBook's saving and loading would still show. The demo's four locos and the two new ones make
// six.
TEST_F(LocoBaseStart, TwoLocosEnteredAndSavedAreInTheDesksLocoList)
{
    startWith("KVAMenu");
    for (const char *name : {"BR 50", "V 200"}) {
        // New comes before each loco is entered, so the second is added as a loco of its own and
        // does not change the one just saved.
        program->window()->newAction->trigger();
        LocoForm f = form().form();
        f.name = name;
        f.address = "40";
        f.delay = "4";
        form().setForm(f, true);
        program->window()->saveAction->trigger();
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    program->window()->exitAction->trigger();
    // The stub runs as a separate process and writes into the temporary folder; waiting for its
    // file keeps TearDown from removing the folder under it.
    EXPECT_TRUE(waitFor([&] { return fs::exists(m_dir / "hubmenu.args"); }));

    // The desk must load the file without complaint: a message from it fails the test, and a
    // question is answered with no.
    struct Prompts final : automation::LocoDatabasePrompts {
        bool askYesNo(const std::string &, const std::string &) override { return false; }
        void showMessage(const std::string &, const std::string &text) override { ADD_FAILURE() << text; }
    } deskPrompts;
    automation::LocoList desk([](int) { return std::string(); }, common::NullLog::instance());
    desk.LoadLocoDatabase((m_dir / kLocoDatabaseFileName).string(), "", deskPrompts);
    EXPECT_EQ(desk.entries().size(), 6u);
    EXPECT_NE(desk.find("BR 50"), nullptr);
    EXPECT_NE(desk.find("V 200"), nullptr);
}

// A new loco's form shows the category "none" as the list names it, as a loco stored without
// a category shows it.
TEST_F(LocoBaseStart, NewShowsTheCategoryNoneAsTheListNamesIt)
{
    startWith("E 94");
    program->window()->newAction->trigger();
    EXPECT_EQ(form().form().category, "00 - keine");
}

// The loco on show is not carried over: the name is empty and the book no longer edits. form()
// asks the program for its window at each call, so the checks look at the window in use after the
// switch.
TEST_F(LocoBaseStart, ALanguageSwitchRebuildsTheWindowInTheNewLanguage)
{
    startWith("E 94");
    program->window()->languageActions[1]->trigger();
    EXPECT_EQ(program->window()->windowTitle(), "KALVORA locomotive database");
    EXPECT_TRUE(program->window()->languageActions[1]->isChecked());
    EXPECT_EQ(form().nameText(), "");
    EXPECT_FALSE(program->book().editing());
}

namespace {

// A sound output that notes what it was asked to play.
struct FakeSound final : common::SoundOutput {
    // Returned by available(); the test changes it between starts to play a computer with and
    // without a sound device.
    bool device = true;
    std::vector<std::pair<std::string, bool>> played;
    bool available() const override { return device; }
    bool play(const std::string &path, bool repeat) override
    {
        played.emplace_back(path, repeat);
        return true;
    }
    void stop() override {}
    bool playing() const override { return false; }
    void setVolume(double) override {}
    void tone(int, int) override {}
};

} // namespace

// Three starts in turn: no sound output given, an output without a device, and one with a device.
// Each change is followed by a new start, so the test does not promise that a running program
// notices it.
TEST_F(LocoBaseStart, ThePlayButtonPlaysTheSoundFieldOnceOnlyWithASoundDevice)
{
    startWith("KVAMenu");
    EXPECT_FALSE(form().playSoundButton()->isEnabled()) << "no sound output";

    FakeSound sound;
    sound.device = false;
    options.sound = &sound;
    startWith("KVAMenu");
    EXPECT_FALSE(form().playSoundButton()->isEnabled()) << "no sound device";

    sound.device = true;
    startWith("KVAMenu");
    ASSERT_TRUE(form().playSoundButton()->isEnabled());
    form().playSoundButton()->click();
    EXPECT_TRUE(sound.played.empty()) << "an empty sound field plays nothing";

    // The field holds 84 characters: a short path.
    const kvtest::TempFolder shortFolder("kv-lb", false);
    const std::string wav = shortFolder.file("pfiff.wav");
    std::ofstream(wav) << "RIFF";
    LocoForm f = form().form();
    // The blanks around the path must be gone by the time it is played, since the path noted below
    // equals wav exactly.
    f.soundFile = "  " + wav + " ";
    form().setForm(f, false);
    form().playSoundButton()->click();
    ASSERT_EQ(sound.played.size(), 1u);
    EXPECT_EQ(sound.played[0].first, wav);
    EXPECT_FALSE(sound.played[0].second) << "played once";
}

// ---------------------------------------------------------------- what the form takes and keeps

TEST_F(LocoBaseStart, SavingEveryDemoLocoUnchangedIsByteIdentical)
{
    // Read before the start, so a change made by merely opening the database would be noticed too.
    const std::string before = bytesOf(m_dir / kLocoDatabaseFileName);
    startWith("KVAMenu");
    const int count = program->book().count();
    // With no locos the loop below would not run and the test would pass without checking
    // anything.
    ASSERT_GT(count, 0);
    program->window()->firstAction->trigger();
    for (int i = 0; i < count; ++i) {
        const QString name = form().nameText();
        program->window()->saveAction->trigger();
        EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
        // Compared after each save and not once at the end, so a failure names the loco that
        // caused it.
        EXPECT_TRUE(bytesOf(m_dir / kLocoDatabaseFileName) == before) << name.toStdString();
        program->window()->nextAction->trigger();
    }
}

// Locos whose stored values and texts lie at or beyond what the form's fields take: each is
// shown whole (never cut to the field's typing limit) and saved unchanged byte for byte.
TEST_F(LocoBaseStart, ValuesAtAndBeyondTheFormsLimitsAreShownWholeAndSavedUnchanged)
{
    std::vector<LocoRecord> locos = decodeDatabase(bytesOf(m_dir / kLocoDatabaseFileName));
    ASSERT_GE(locos.size(), 2u);
    LocoRecord &numbers = locos[0];
    numbers.name = "Grenzwerte";
    numbers.decoderFormat = 0;
    numbers.sxAddressText = "111";
    numbers.defaultDelay = 127;
    // 40000 does not fit a signed 16-bit number: 40000 - 65536 = -25536, the value the form must
    // show.
    numbers.maintenanceInterval = int16_t(uint16_t(40000));   // read as -25536
    numbers.timerAdjustment = -16383;
    numbers.markerFlag = true;
    // 16777215 seconds are 279620 minutes and 15 seconds. The form shows the minutes alone, so a
    // save that computed the time from the field would write 279620 * 60 = 16777200 and lose the
    // 15 seconds.
    numbers.runTimeSinceMaintenance = 0xFFFFFF;
    numbers.totalRunTime = 0xFFFFFF;
    numbers.value169 = 127;
    numbers.topSpeed = 32767;
    numbers.category = 25;                       // shown as no category
    numbers.value204 = 12345;
    numbers.options = uint8_t(9 << 4);           // a unit the unit list does not hold
    numbers.sx1Settings = {12, 255, 0, 7};       // fields of one digit
    numbers.speeds[0] = 9999.9f;
    // Shown as an empty field, yet an unchanged save must write infinity back and not the zero or
    // blank the field might suggest.
    numbers.speeds[1] = std::numeric_limits<float>::infinity();
    numbers.speeds[2] = 0.05f;
    LocoRecord &texts = locos[1];
    texts.name = "ÄÖÜäöüßéèà";
    texts.decoderFormat = 10;                    // a format the editor does not offer
    texts.decoderAddress = 9999;
    texts.text14 = std::string("Ä") + std::string(9, 'x');
    texts.text32 = std::string(16, 'b') + "ß";
    texts.text49 = std::string(48, 'c');
    texts.text99 = std::string(16, 'd') + "\t\xC2\x81\x7F";   // a tab, controls the code page keeps
    texts.text119 = std::string(50, 'e');
    texts.text172 = std::string(20, 'f');
    texts.text192 = std::string(12, 'g');
    texts.soundFile = std::string(84, 'h');
    texts.pictureFile = std::string(84, 'i');
    for (std::string &t : texts.texts380)
        t = std::string(14, 'j');
    const LocoRecord full = texts;   // the references move with the sort
    // The new names may have upset the order. Sorting before the file is written keeps a later
    // save from differing through order alone.
    sortLocos(locos);
    ASSERT_TRUE(common::writeFileAtomic((m_dir / kLocoDatabaseFileName).string(), encodeDatabase(locos)).ok);
    const std::string before = bytesOf(m_dir / kLocoDatabaseFileName);

    startWith("Grenzwerte");
    EXPECT_EQ(form().form().interval, "-25536");
    // This index counts from 0 like sx1Settings, whose second value is 255. speedField counts from
    // 1, so speedField(1) shows speeds[0] and speedField(2) the infinity in speeds[1].
    EXPECT_EQ(form().sx1Setting(1)->text(), "255");
    EXPECT_EQ(form().speedField(1)->text(), "9999.9");
    EXPECT_EQ(form().speedField(2)->text(), "");
    EXPECT_EQ(form().runTimeEdit()->text(), "279620");
    program->window()->saveAction->trigger();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_TRUE(bytesOf(m_dir / kLocoDatabaseFileName) == before);
    // What is typed is held to the field's limit again once another loco is shown.
    program->window()->nextAction->trigger();
    // Showing the three digits of 255 needed more room than the field's one digit; that room must
    // not stay open for the next loco.
    EXPECT_EQ(form().sx1Setting(1)->maxLength(), 1);

    form().setNameText(QString::fromStdString(full.name));
    // Setting the field's text from code is not typing, so the program is told of the new name
    // directly and then shows that loco.
    program->nameEdited(QString::fromStdString(full.name));
    ASSERT_EQ(form().text32Edit()->text(), QString::fromStdString(full.text32));
    // Format 10 is not in the list, so no entry is selected and the placeholder names the format.
    // Selecting some entry instead would make the save change the loco's format.
    EXPECT_EQ(form().formatCombo()->currentIndex(), -1);
    EXPECT_EQ(form().formatCombo()->placeholderText(), QString::fromStdString(program->texts().formatName(10)));
    program->window()->saveAction->trigger();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_TRUE(bytesOf(m_dir / kLocoDatabaseFileName) == before);

}

// A value in the programming panel belongs to the decoder of the loco on show: saving that loco
// keeps it, moving to another clears it, so it cannot be taken for the next decoder's.
TEST_F(LocoBaseStart, AValueOfOneLocosDecoderIsNotShownForTheNext)
{
    startWith("KVAMenu");
    program->window()->firstAction->trigger();
    QLineEdit *value = program->programming()->valueEdit();
    value->setText("123");
    program->window()->saveAction->trigger();   // the same loco: the value stays
    EXPECT_EQ(value->text(), "123");
    program->window()->nextAction->trigger();
    EXPECT_EQ(value->text(), "");
}

// Stored values outside the range, 10000 and -5, are shown as they are and not corrected in
// silence. Saving them is refused with one message, and the file keeps its bytes.
TEST_F(LocoBaseStart, AnAddressIsShownAsTheFileHoldsItAndOneTheFormatCannotHoldIsRefused)
{
    std::vector<LocoRecord> locos = decodeDatabase(bytesOf(m_dir / kLocoDatabaseFileName));
    ASSERT_GE(locos.size(), 2u);
    locos[0].decoderFormat = 5;   // DCC long address: up to 9999
    locos[0].decoderAddress = 10000;
    locos[1].decoderFormat = 5;
    locos[1].decoderAddress = -5;
    ASSERT_TRUE(common::writeFileAtomic((m_dir / kLocoDatabaseFileName).string(), encodeDatabase(locos)).ok);
    const std::string before = bytesOf(m_dir / kLocoDatabaseFileName);
    for (const auto &[loco, shown] : {std::pair{locos[0].name, "10000"}, std::pair{locos[1].name, "-5"}}) {
        // Cleared before the start, so the single message allowed below is the save's; the start
        // itself must show such an address without complaint.
        messages.clear();
        startWith(loco);
        EXPECT_EQ(form().addressEdit()->text(), shown);
        program->window()->saveAction->trigger();
        EXPECT_EQ(messages.size(), 1) << loco;
        EXPECT_TRUE(bytesOf(m_dir / kLocoDatabaseFileName) == before) << loco;
    }
    // Typed: more than the format holds is refused at once.
    messages.clear();
    // type appends, so without this the field would hold "-512345", left over from the second
    // loco.
    form().addressEdit()->clear();
    type(form().addressEdit(), "12345");
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(form().addressEdit()->text(), "");
}

TEST_F(LocoBaseStart, SpeedFieldsThatHoldNoFiniteNumberInRangeAreRefusedBySaving)
{
    startWith("E 94");
    QLineEdit *speed = form().speedField(3);
    // A text that came in some other way than typing is refused by the save, which names the
    // field (typing is refused at once: the xcb tests).
    const std::string before = bytesOf(m_dir / kLocoDatabaseFileName);
    // 1e39 is beyond the largest float, about 3.4e38; "abc" is no number; -5 is negative; 10000
    // lies above the range, in which 9999.9 still fits.
    for (const char *text : {"1e39", "abc", "-5", "10000"}) {
        messages.clear();
        speed->setText(text);
        program->window()->saveAction->trigger();
        EXPECT_EQ(messages.size(), 1) << text;
        EXPECT_TRUE(bytesOf(m_dir / kLocoDatabaseFileName) == before) << text;
    }
}


// The SX1 panel and the parameter panel take turns in one place: choosing a format moves
// nothing below them.
TEST_F(LocoBaseStart, ChoosingADecoderFormatMovesNothingBelowIt)
{
    startWith("KVAMenu");
    QWidget *window = program->window();
    QWidget *grid = form().speedField(1)->parentWidget();
    const auto top = [&] {
        // A layout change takes effect when its events are handled; measured earlier, the grid
        // would still be at its old place and the test could not fail.
        QApplication::processEvents();
        return grid->mapTo(window, QPoint(0, 0)).y();
    };
    const int sx1 = top();
    for (int format : {3, 1, 7, 10, 0}) {
        form().formatCombo()->setCurrentIndex(format);
        // Qt sends activated when the user picks an entry, not for setCurrentIndex, so it is sent
        // by hand to run what a real choice would.
        Q_EMIT form().formatCombo()->activated(format);
        EXPECT_EQ(top(), sx1) << format;
    }
}


// SIGTERM (the session's end) with an edited, unsaved loco: the database stays as it was; the
// loco is kept in "RorOD_V3~recovery.dat" beside it and the next start offers it under the
// database's name. Taken: the form shows it unsaved, and Save writes it into the database.
// Declined: the copy stays beside the database and the form is empty. A new loco the form
// cannot save (no address) keeps nothing and says why in the log.
TEST_F(LocoBaseStart, AnUnsavedLocoIsKeptOnTheSessionsEndAndOfferedAtTheNextStart)
{
    const fs::path database = m_dir / kLocoDatabaseFileName;
    const fs::path copy = m_dir / "RorOD_V3~recovery.dat";
    const std::string before = bytesOf(database);
    // A failed ASSERT in this lambda leaves the lambda alone and not the test, so the checks after
    // the call still run.
    const auto editAndEnd = [&] {
        startWith("E 94");
        form().text32Edit()->setText(QStringLiteral("Umbau 2026"));
        type(form().runTimeEdit(), "7");
        program->endSession();
        // The session's end cannot wait for an answer, so endSession must not ask. The count is
        // still 0 in the second round because the one exit that asks comes at the end of that
        // round.
        EXPECT_EQ(saveQuestions, 0);
        EXPECT_EQ(bytesOf(database), before);
        const auto note = common::readRecoveryNote(common::recoveryNotePath(m_dir.string(), "locobase"));
        ASSERT_TRUE(note.has_value());
        EXPECT_EQ(fs::path(note->document), database);
        EXPECT_EQ(fs::path(note->copy), copy);
    };
    // Declined comes first because it leaves the database as it was. The taken round saves the
    // loco; a further round would start from 507 minutes and append to "5077".
    for (const bool take : {false, true}) {
        SCOPED_TRACE(take ? "taken" : "declined");
        // Replaces the answer of the round before, which refers to that round's list of questions,
        // gone by now.
        prompts.askYesNo = [](const QString &, const QString &) { return true; };
        editAndEnd();
        QStringList asked;
        prompts.askYesNo = [&](const QString &title, const QString &text) {
            asked << title + ": " + text;
            return take;
        };
        startWith("KVAMenu");
        ASSERT_EQ(asked.size(), 1);
        EXPECT_TRUE(asked[0].contains(QString::fromStdString(database.string()))) << asked[0].toStdString();
        EXPECT_TRUE(asked[0].contains(QString::fromStdString(copy.string()))) << asked[0].toStdString();
        // The note is used up by the offer, whatever the answer, so a start after this one does
        // not ask again.
        EXPECT_FALSE(fs::exists(common::recoveryNotePath(m_dir.string(), "locobase")));
        if (!take) {
            EXPECT_TRUE(fs::exists(copy));
            EXPECT_TRUE(form().nameText().isEmpty());
            // The form is empty, so a further session's end has nothing to keep and must not write
            // a note, even with the declined copy still in the folder.
            program->endSession();
            EXPECT_FALSE(fs::exists(common::recoveryNotePath(m_dir.string(), "locobase")));
            continue;
        }
        EXPECT_FALSE(fs::exists(copy));
        EXPECT_EQ(form().nameText(), QStringLiteral("E 94"));
        EXPECT_EQ(form().text32Edit()->text(), QStringLiteral("Umbau 2026"));
        // Taking the copy fills the form but does not touch the database; the loco is stored by
        // the save below.
        EXPECT_EQ(bytesOf(database), before);
        // Unsaved: the exit asks, and Save writes it.
        saveAnswer = QMessageBox::Save;
        program->requestExit();
        EXPECT_EQ(saveQuestions, 1);
        LocoBook book(database.string());
        ASSERT_TRUE(book.load([](int64_t) { return false; }).ok);
        ASSERT_TRUE(book.findByName("E 94"));
        EXPECT_EQ(book.current()->text32, "Umbau 2026");
        EXPECT_EQ(book.current()->runTimeSinceMaintenance, 507u * 60u);
        // Still four: the kept loco replaced the stored "E 94" and was not added beside it.
        EXPECT_EQ(book.count(), 4);
    }

    // A new loco without an address cannot be kept: nothing is noted, the log says why.
    fs::remove(copy);
    prompts.askYesNo = [](const QString &, const QString &) { return true; };
    // The earlier copy is out of the way and no note is left, so this start has nothing to offer,
    // and a copy found afterwards could come only from the new loco.
    startWith("KVAMenu");
    form().setNameText(QStringLiteral("Neu"));
    program->nameEdited(QStringLiteral("Neu"));
    form().text32Edit()->setText(QStringLiteral("ohne Adresse"));
    program->endSession();
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_FALSE(fs::exists(common::recoveryNotePath(m_dir.string(), "locobase")));
    EXPECT_TRUE(log.contains("\"Neu\" was not kept")) << ::testing::PrintToString(log.lines());
}

// Bus lines the link cannot serve, read from the preferences at the start: the program names
// each in its language and keeps them as the file has them.
TEST_F(LocoBaseStart, BusLinesTheLinkCannotServeAreNamedWhenReadAndKept)
{
    // COM 1 a two-bus interface: bus 0 and bus 2 on its first SX bus.
    const std::string prefs = "[Bus2Com]\r\nBus0Com = 1\r\nBus0Akt = 1\r\nBus0SX1 = 0\r\n"
                              "Bus2Com = 1\r\nBus2Akt = 1\r\nBus2SX1 = 0\r\n"
                              "[ComPorts]\r\nComPort01Typ = 3\r\n";
    std::ofstream(m_dir / "QX_PREF_Alle_V3.pref", std::ios::binary) << prefs;
    startWith("KVAMenu");
    // Counts this exact text, so it must appear once while other messages from the start do not
    // matter.
    EXPECT_EQ(messages.count(QStringLiteral(
                  "KALVORA: Einstellungen: Bus 2 an Com 1 liest denselben SX-Bus wie Bus 0 (in der Datei belassen)")),
              1)
        << messages.join(QLatin1Char('|')).toStdString();
    // Index 2 is bus 2. Its entry keeps port, enabled mark and SX bus as read; switching the line
    // off in memory would put the change into the file at a later write.
    const auto &line = program->generalPrefs().busLineMap[2];
    EXPECT_EQ(line.comPort, 1);
    EXPECT_EQ(line.enabled, 1);
    EXPECT_EQ(line.sxBus, 0);
    EXPECT_EQ(bytesOf(m_dir / "QX_PREF_Alle_V3.pref"), prefs);
}
