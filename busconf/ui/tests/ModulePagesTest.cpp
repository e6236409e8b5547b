// The channel, slider and turntable pages: their checks, defaults, files and sequences on the
// fake command station.
#include "BusconfUiRig.h"
#include "ChannelPage.h"
#include "SliderPage.h"
#include "TurntablePage.h"

#include "common/TextLines.h"
#include "common/Val.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

using namespace busconf;
using namespace busconf::ui;
using namespace busconf::ui::test;
using channel_module::PairedTable;
using channel_module::SplitTables;

namespace {

// A file that cannot be read gives an empty string, the same as an empty file, so a test that
// compares two results also has to check that one of them holds something.
std::string readBytes(const std::string &path)
{
    const auto r = common::readFileBytes(path);
    return r.ok ? r.bytes : std::string();
}

} // namespace

// Drives the step table through defaults, clearing and filling. All the sums rest on one scale:
// 38400 steps are 360 degrees, so a track of 800 steps shows 7.50000 degrees and 48 such tracks
// close the circle.
TEST(ModulePages, StepTableDefaultsClearOverSumAndFill)
{
    RunningRig rig;
    TurntablePage *page = showStepTableWithDefaults(rig);
    EXPECT_EQ(page->angleLabel(0)->text(), QStringLiteral("7.50000"));
    EXPECT_EQ(page->stepSum()->text(), QStringLiteral("38400"));
    EXPECT_EQ(page->angleSum()->text(), QStringLiteral("360.00000"));
    // The sum's background turns light green when the total is exactly a full turn; only the
    // colour code within the style sheet is compared, not the rest of the style.
    EXPECT_TRUE(page->stepSum()->styleSheet().contains(QStringLiteral("D0FFD0")));

    // One more step than a full turn typed: the xcb tests.

    rig.program->clearModulePage();
    EXPECT_EQ(page->stepSum()->text(), QStringLiteral("0"));
    EXPECT_EQ(page->angleSum()->text(), QStringLiteral("0.00000"));
    // An empty step field is marked light red, although the sums simply count it as 0.
    EXPECT_TRUE(page->stepField(0)->styleSheet().contains(QStringLiteral("FFE0E0")));

    // Five typed tracks take 5000 steps and leave 33400 for the 43 empty ones. Dividing whole
    // numbers gives 776 each, which uses 33368, and the last track takes the remaining 32 as well:
    // 776 + 32 = 808. The sum is therefore exactly 38400 again and no step is lost to rounding.
    for (int k = 0; k < 5; ++k)
        page->stepField(k)->setText(QStringLiteral("1000"));
    page->button(TurntablePage::StepsFill)->click();
    EXPECT_EQ(page->stepField(5)->text(), QStringLiteral("776"));
    EXPECT_EQ(page->stepField(47)->text(), QStringLiteral("808"));
    EXPECT_EQ(page->stepSum()->text(), QStringLiteral("38400"));
}

// Clicks the program button on three faulty pages in turn. The first two faults stop the operation
// before the module is busy, the third only gives a message, and moduleBusy() right after the
// click tells the two outcomes apart.
TEST(ModulePages, ChannelChecksBeforeProgramming)
{
    RunningRig rig;
    BusconfWindow *w = rig.program->window();
    ModulePanel *panel = w->modulePanel();
    showType(panel, ChannelModule);
    ASSERT_TRUE(rig.enterProgrammingMode());
    ChannelPage *page = panel->channelPage();
    page->addressField(SplitTables, 2)->setText(QStringLiteral("111"));
    page->functionChoice(SplitTables, 2)->setCurrentIndex(0);
    w->programButton()->click();
    ASSERT_FALSE(rig.messages.empty());
    EXPECT_EQ(rig.messages.back().second, rig.text(563));
    EXPECT_FALSE(rig.program->moduleBusy());   // nothing is written
    // A widget has the keyboard focus only while its window is active, which a test run cannot
    // count on, so an inactive window is accepted in place of the focus.
    EXPECT_TRUE(page->addressField(SplitTables, 2)->hasFocus() || !w->isActiveWindow());

    // With 110 the row passes the check that refused 111, so the next message can only come from
    // the header row: rows 0 to 19 are channels and 20 to 22 are headers.
    page->addressField(SplitTables, 2)->setText(QStringLiteral("110"));
    page->addressField(SplitTables, 20)->setText(QStringLiteral("11"));
    w->programButton()->click();
    EXPECT_EQ(rig.messages.back().second, rig.text(567));
    EXPECT_FALSE(rig.program->moduleBusy());

    // The paired table's header row 2 is only a warning: the programming goes on.
    page->variants()->setCurrentIndex(1);
    page->addressField(PairedTable, 4)->setText(QStringLiteral("20"));
    page->functionChoice(PairedTable, 4)->setCurrentIndex(4);
    page->addressField(PairedTable, 21)->setText(QStringLiteral("10"));
    w->programButton()->click();
    EXPECT_EQ(rig.messages.back().second, rig.text(196));
    EXPECT_TRUE(rig.program->moduleBusy());
    // While the module is busy the quit button cancels. The wait afterwards lets the operation end
    // before the rig goes out of scope.
    w->quitButton()->click();   // cancel
    EXPECT_TRUE(waitFor([&] { return !rig.program->moduleBusy(); }, 30000));
}

// Saves and loads both tables through the file buttons, whose second argument is false for saving
// and true for loading. Each file dialog is answered from chosenFiles, so the list is set anew
// before the clicks that need it.
TEST(ModulePages, ChannelSettingsFiles)
{
    RunningRig rig;
    ModulePanel *panel = rig.program->window()->modulePanel();
    ChannelPage *page = panel->channelPage();
    const std::string split = rig.dir.file("split.txt");
    rig.chosenFiles = {QString::fromStdString(split)};
    page->fileButton(SplitTables, false)->click();
    // An empty page still writes a complete file: the marker line, the numbered lines from "01, ,
    // " to "24, , " and the marker again, each ended by CR LF. The 24 lines match the 23 rows plus
    // the extra field. The comparison is byte for byte, so a changed blank or line end fails here.
    std::string expected = "-8321-\r\n";
    for (int n = 1; n <= 24; ++n)
        expected += common::zeroPadded(n, 2) + ", , \r\n";
    expected += "-8321-\r\n";
    EXPECT_EQ(readBytes(split), expected);

    // Reloaded: every address empty again (the blank after the comma is no part of it).
    page->addressField(SplitTables, 0)->setText(QStringLiteral("7"));
    rig.chosenFiles = {QString::fromStdString(split)};
    page->fileButton(SplitTables, true)->click();
    EXPECT_EQ(page->addressField(SplitTables, 0)->text(), QString());
    EXPECT_EQ(page->extraField(SplitTables)->text(), QString());

    // The split file in the paired page: the marker error, nothing changed.
    page->addressField(PairedTable, 3)->setText(QStringLiteral("33"));
    rig.chosenFiles = {QString::fromStdString(split)};
    page->fileButton(PairedTable, true)->click();
    EXPECT_EQ(rig.messages.back().second, rig.text(557));
    EXPECT_EQ(page->addressField(PairedTable, 3)->text(), QStringLiteral("33"));

    // A paired file keeps the items, code 17 its own one; an existing file is replaced after Yes.
    page->functionChoice(PairedTable, 3)->setCurrentIndex(16);   // the item of code 17
    const std::string paired = rig.dir.file("paired.txt");
    // The same path stands twice because two saves follow, each with its own file dialog.
    rig.chosenFiles = {QString::fromStdString(paired), QString::fromStdString(paired)};
    page->fileButton(PairedTable, false)->click();
    // Counted after the first save, when the file exists, so the one additional question belongs
    // to replacing it.
    const size_t asked = rig.questions.size();
    page->fileButton(PairedTable, false)->click();
    EXPECT_EQ(rig.questions.size(), asked + 1);
    // Without clearing, the values checked below could be the ones still standing on the page and
    // not those from the file.
    page->clear(PairedTable);
    rig.chosenFiles = {QString::fromStdString(paired)};
    page->fileButton(PairedTable, true)->click();
    EXPECT_EQ(page->addressField(PairedTable, 3)->text(), QStringLiteral("33"));
    EXPECT_EQ(page->functionChoice(PairedTable, 3)->currentText(), rig.text(channel_module::kPairedChannel17Text));

    // A file that cannot be opened: the error box, the page unchanged.
    rig.chosenFiles = {QString::fromStdString(rig.dir.file("missing.txt"))};
    page->fileButton(PairedTable, true)->click();
    EXPECT_TRUE(rig.messages.back().second.contains(QStringLiteral("missing.txt")));
    EXPECT_EQ(page->addressField(PairedTable, 3)->text(), QStringLiteral("33"));
}

// Loads step and pattern files with too many lines, too few lines and no sensible content. Fields
// for which a file has no usable line must keep what they showed.
TEST(ModulePages, StepAndPatternFiles)
{
    RunningRig rig;
    ModulePanel *panel = rig.program->window()->modulePanel();
    TurntablePage *page = panel->turntablePage();
    page->variants()->setCurrentIndex(1);
    // Two lines more than the table's 48 tracks; the surplus is ignored. The first 48 add up to
    // 1000 + 47 x 800 = 38600, which is 200 steps above a full turn and brings the warning.
    std::vector<std::string> fifty(50, "800");
    fifty[0] = "1000";
    ASSERT_TRUE(common::writeTextLines(rig.dir.file("fifty.txt"), fifty).ok);
    ASSERT_TRUE(common::writeTextLines(rig.dir.file("ten.txt"), std::vector<std::string>(10, "5")).ok);
    rig.chosenFiles = {QString::fromStdString(rig.dir.file("fifty.txt")), QString::fromStdString(rig.dir.file("ten.txt"))};
    page->button(TurntablePage::StepsLoad)->click();
    EXPECT_EQ(page->stepField(0)->text(), QStringLiteral("1000"));
    EXPECT_EQ(page->stepField(47)->text(), QStringLiteral("800"));
    // 38600 is above a full turn: warned once, no field to shorten.
    EXPECT_EQ(rig.messages.size(), 1u);
    page->button(TurntablePage::StepsLoad)->click();
    EXPECT_EQ(page->stepField(9)->text(), QStringLiteral("5"));
    // The short file replaces tracks 0 to 9 only; track 10 still shows the 800 of the file loaded
    // before.
    EXPECT_EQ(page->stepField(10)->text(), QStringLiteral("800"));

    page->variants()->setCurrentIndex(2);
    page->setDefaults(turntable_module::TrackPatterns);
    rig.chosenFiles = {QString::fromStdString(rig.dir.file("patterns.txt"))};
    page->button(TurntablePage::PatternsSave)->click();
    const auto saved = common::readTextLines(rig.dir.file("patterns.txt"));
    ASSERT_TRUE(saved.ok);
    ASSERT_EQ(saved.lines.size(), 48u);
    EXPECT_EQ(saved.lines[47], "00000001");
    // Random bytes load without a crash and leave what they do not hold.
    std::string junk;
    // The bytes are the same on every run, so a failure can be repeated. As 73 is odd, any 256
    // successive values of i give each byte value once, and 600 rounds therefore include zero
    // bytes, line ends and bytes above 127.
    for (int i = 0; i < 600; ++i)
        junk += char((i * 73 + 11) % 256);
    rig.dir.write("junk.txt", junk);
    rig.chosenFiles = {QString::fromStdString(rig.dir.file("junk.txt"))};
    page->button(TurntablePage::PatternsLoad)->click();
    EXPECT_EQ(page->patterns()[47], "00000001");
}

// Saving on these two pages first reads the module, so the file is complete only once moduleBusy()
// is false again. The second half checks that a file written in one language can be loaded in
// another.
TEST(ModulePages, SliderFileHoldsTwelveRegistersAndTurntableFileAnyLanguage)
{
    RunningRig rig(8);
    ModulePanel *panel = rig.program->window()->modulePanel();
    SliderPage *slider = panel->sliderPage();
    // The fake station answers each register read with what stands on SX address 1, hence the 016
    // in the first line of the file.
    rig.setBus(1, 16);
    rig.chosenFiles = {QString::fromStdString(rig.dir.file("slider.txt"))};
    slider->button(SliderPage::FileSave)->click();
    ASSERT_TRUE(rig.program->moduleBusy());
    ASSERT_TRUE(waitFor([&] { return !rig.program->moduleBusy(); }, 30000));
    const auto lines = common::readTextLines(rig.dir.file("slider.txt"));
    ASSERT_TRUE(lines.ok);
    ASSERT_EQ(lines.lines.size(), 12u);
    // Lines are numbered from 1 and padded to two digits, so index 9 is the line of register 10.
    EXPECT_EQ(lines.lines[9].substr(0, 4), "10, ");
    EXPECT_EQ(lines.lines[0].substr(0, 8), "01, 016,");

    // Saved in German, loaded in English.
    TurntablePage *turntable = panel->turntablePage();
    rig.setBus(1, 90);
    rig.setBus(2, 26);
    rig.chosenFiles = {QString::fromStdString(rig.dir.file("turntable.ini"))};
    turntable->button(TurntablePage::SettingsSave)->click();
    ASSERT_TRUE(waitFor([&] { return !rig.program->moduleBusy(); }, 30000));
    // The section name is a translated text, so the file really depends on the language it was
    // saved in; otherwise the load below would prove nothing.
    EXPECT_NE(readBytes(rig.dir.file("turntable.ini")).find("[" + rig.program->texts().uiText(538) + "]\r\n"),
              std::string::npos);
    rig.program->switchLanguage(2, false);
    // The page is asked for again after the language switch, and the pointer from before it is not
    // used further.
    turntable = panel->turntablePage();
    // Emptied first, so that 90 and 26 can only come from the file.
    turntable->clear(turntable_module::Settings);
    rig.chosenFiles = {QString::fromStdString(rig.dir.file("turntable.ini"))};
    turntable->button(TurntablePage::SettingsLoad)->click();
    EXPECT_EQ(turntable->settings().address, "90");
    EXPECT_EQ(turntable->settings().setting4, "26");
}

// Choosing the information item with Ctrl held reads two values into a dialog, whose button writes
// them back. Both go straight to SX addresses 1 and 2, with no register number sent to address 0.
TEST(ModulePages, ModuleInformationIsShownAndWrittenWithoutARegister)
{
    RunningRig rig(8);
    ModulePanel *panel = rig.program->window()->modulePanel();
    ChannelPage *page = panel->channelPage();
    page->variants()->setCurrentIndex(1);
    QComboBox *header = page->functionChoice(PairedTable, 20);
    const int info = header->findText(rig.text(channel_module::kPairedHeader18Text));
    ASSERT_GE(info, 0);
    // The signal is emitted by hand because QComboBox sends activated() only for a user's choice,
    // not for setCurrentIndex().
    Q_EMIT header->activated(info);   // without Ctrl: only the item is chosen
    EXPECT_FALSE(rig.program->moduleBusy());
    rig.ctrlHeld = true;
    rig.setBus(1, 7);
    rig.setBus(2, 42);
    Q_EMIT header->activated(info);
    QDialog *dialog = nullptr;
    // The lambda stores the dialog it finds, so the pointer is set as soon as the wait succeeds.
    // The 30 seconds are an upper limit, not a fixed delay.
    ASSERT_TRUE(waitFor([&] { return (dialog = rig.program->window()->findChild<QDialog *>(QStringLiteral("ModuleInfoDialog"))); }, 30000));
    // The two fields stand in the reverse order of the bus: the first shows SX address 2 and the
    // second SX address 1.
    EXPECT_EQ(dialog->findChild<QLineEdit *>(QStringLiteral("ModuleInfo1"))->text(), QStringLiteral("42"));
    EXPECT_EQ(dialog->findChild<QLineEdit *>(QStringLiteral("ModuleInfo2"))->text(), QStringLiteral("7"));
    ASSERT_TRUE(waitFor([&] { return !rig.program->moduleBusy(); }, 30000));
    dialog->findChild<QLineEdit *>(QStringLiteral("ModuleInfo2"))->setText(QStringLiteral("9"));
    // Drops what was sent up to now, so that the list below holds only the writes started by the
    // button.
    rig.peer(1).take();
    dialog->findChild<QPushButton *>()->click();
    ASSERT_TRUE(waitFor([&] { return !rig.program->moduleBusy(); }, 30000));
    const auto written = rig.writesSent();
    // Each write is a pair: the SX address with bit 7 set, then the value. 0x81, 9 puts the edited
    // value on address 1, and 0x82, 42 puts the untouched one back on address 2.
    EXPECT_EQ(written, (std::vector<uint8_t>{0x81, 9, 0x82, 42}));
}

// A step count is wider than one byte and is read from two SX addresses, the high byte from 1 and
// the low byte from 2: 150 x 256 + 0 = 38400.
TEST(ModulePages, StepReadShowsFiveDigitsAndWarnsOnceAtItsEnd)
{
    RunningRig rig(8);
    BusconfWindow *w = rig.program->window();
    ModulePanel *panel = w->modulePanel();
    showType(panel, TurntableModule);
    TurntablePage *page = panel->turntablePage();
    page->variants()->setCurrentIndex(1);
    ASSERT_TRUE(rig.enterProgrammingMode());
    rig.setBus(1, 150);
    rig.setBus(2, 0);
    w->readButton()->click();
    ASSERT_TRUE(rig.program->moduleBusy());
    ASSERT_TRUE(waitFor([&] { return !rig.program->moduleBusy(); }, 30000));
    EXPECT_EQ(page->stepField(0)->text(), QStringLiteral("38400"));
    EXPECT_EQ(page->stepField(47)->text(), QStringLiteral("38400"));
    // With 38400 in each track the sum is over a full turn from the second track on. Counting the
    // messages by their title shows that the warning waits for the end of the read and does not
    // come with each register.
    EXPECT_EQ(std::count_if(rig.messages.begin(), rig.messages.end(),
                            [&](const auto &m) { return m.first == rig.text(turntable_module::kOverSumTitle); }),
              1);
}

// Every file a page saves and loads, filled to its widest values: saved, loaded into the cleared
// page and saved again, twice over; the files are byte-identical and the fields come back whole.
TEST(ModulePages, EveryPageFileKeepsItsFieldsThroughTwoRoundTrips)
{
    RunningRig rig;
    ModulePanel *panel = rig.program->window()->modulePanel();
    ChannelPage *channels = panel->channelPage();
    TurntablePage *turntable = panel->turntablePage();
    int fileNumber = 0;
    // Saves three times and loads twice. The last round stops after its save, so the page keeps
    // what the second load brought and the caller can compare its fields. Each save gets a new
    // file name, so no question about replacing a file comes up.
    const auto saveAndReload = [&](QPushButton *save, QPushButton *load, const std::function<void()> &clear) {
        std::vector<std::string> saved;
        for (int round = 0; round < 3; ++round) {
            const std::string file = rig.dir.file("page" + std::to_string(++fileNumber) + ".txt");
            rig.chosenFiles = {QString::fromStdString(file)};
            save->click();
            saved.push_back(readBytes(file));
            if (round == 2)
                break;
            clear();
            rig.chosenFiles = {QString::fromStdString(file)};
            load->click();
        }
        return saved;
    };

    for (const channel_module::Variant variant : {SplitTables, PairedTable}) {
        for (int i = 0; i < 23; ++i) {
            // Mixes the address widths: row 0 gets 110, row 1 gets 11 and row 2 gets 2, so a file
            // format that relied on one fixed width would show up.
            channels->addressField(variant, i)->setText(QString::number(i % 3 == 0 ? 110 - i : i % 3 == 1 ? 10 + i : i % 10));
            // Steps of five, wrapped at the number of items, spread the choices over the list
            // while each index stays valid for its own box.
            channels->functionChoice(variant, i)->setCurrentIndex((i * 5) % channels->functionChoice(variant, i)->count());
        }
        channels->extraField(variant)->setText(QStringLiteral("12"));
        const channel_module::Fields before = channels->fields(variant);
        const auto files = saveAndReload(channels->fileButton(variant, false), channels->fileButton(variant, true),
                                         [&] { channels->clear(variant); });
        ASSERT_EQ(files.size(), 3u);
        // Three failed saves would all read as empty and compare equal; this check rules that out.
        EXPECT_FALSE(files[0].empty());
        EXPECT_EQ(files[1], files[0]) << variant;
        EXPECT_EQ(files[2], files[0]) << variant;
        const channel_module::Fields after = channels->fields(variant);
        // Compared one by one, so that a failure names the table and the row.
        for (int i = 0; i < 20; ++i) {
            EXPECT_EQ(after.channels[size_t(i)].address, before.channels[size_t(i)].address) << variant << " " << i;
            EXPECT_EQ(after.channels[size_t(i)].function, before.channels[size_t(i)].function) << variant << " " << i;
        }
        for (int h = 0; h < 3; ++h) {
            EXPECT_EQ(after.headers[size_t(h)].address, before.headers[size_t(h)].address) << variant << " " << h;
            EXPECT_EQ(after.headers[size_t(h)].function, before.headers[size_t(h)].function) << variant << " " << h;
        }
        EXPECT_EQ(after.extra, "12");
    }

    // Steps of four digits that add up to a full turn; patterns of eight digits.
    turntable_module::Table steps{}, patterns{};
    // 24 tracks of 600 and 24 of 1000 give 14400 + 24000 = 38400, so no load brings the warning
    // about the sum. The check for no messages at the end depends on it.
    for (size_t k = 0; k < steps.size(); ++k) {
        steps[k] = k % 2 ? "1000" : "600";
        patterns[k] = k % 3 ? "10110001" : "00000000";
    }
    turntable->showSteps(steps);
    turntable->showPatterns(patterns);
    const auto stepFiles = saveAndReload(turntable->button(TurntablePage::StepsSave), turntable->button(TurntablePage::StepsLoad),
                                         [&] { turntable->clear(turntable_module::TrackSteps); });
    EXPECT_EQ(stepFiles[1], stepFiles[0]);
    EXPECT_EQ(stepFiles[2], stepFiles[0]);
    EXPECT_EQ(turntable->steps(), steps);
    const auto patternFiles = saveAndReload(turntable->button(TurntablePage::PatternsSave),
                                            turntable->button(TurntablePage::PatternsLoad),
                                            [&] { turntable->clear(turntable_module::TrackPatterns); });
    EXPECT_EQ(patternFiles[1], patternFiles[0]);
    EXPECT_EQ(patternFiles[2], patternFiles[0]);
    EXPECT_EQ(turntable->patterns(), patterns);
    // Covers the whole test: neither table and no save or load may have shown a message box.
    EXPECT_TRUE(rig.messages.empty());
}
