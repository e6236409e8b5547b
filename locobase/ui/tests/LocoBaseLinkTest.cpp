// The program on its bus link: the settings window, the status bar and the test throttle
// against sxsim's command station on a pseudo-terminal.

#include "LocoBaseLinkFixture.h"

#include "common/ReadProblem.h"
#include "locobase/ThrottleController.h"
#include "LocoBaseTools.h"
#include "MeasureWindow.h"
#include "common/TextLines.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace locobase;
using namespace locobase::ui;
using common::ui::test::waitFor;
using locobase::test::LocoBaseLink;
using locobase::test::kStationRow;
namespace fs = std::filesystem;

namespace {


TEST_F(LocoBaseLink, SettingsShowThePortPagesAndApplyRestartsTheLinkOnce)
{
    std::map<std::string, std::shared_ptr<buslink::test::FakePeer>> none;
    options.ports = [&none] { return std::make_unique<buslink::test::FakeSerialPort>(none); };
    start();
    program->toggleSettings();
    common::ui::SettingsDialog *dialog = program->settings().window().dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->pages()->count(), 2);
    auto *type = dialog->findChild<QComboBox *>(QStringLiteral("ComPort01Typ"));
    auto *baud = dialog->findChild<QComboBox *>(QStringLiteral("ComPort01Baud"));
    ASSERT_TRUE(type && baud);
    type->setCurrentIndex(kStationRow);
    Q_EMIT type->activated(kStationRow);
    ASSERT_EQ(baud->count(), 1);
    EXPECT_EQ(baud->itemText(0), QStringLiteral("230400"));

    const fs::path general = m_dir / std::string(common::kGeneralPreferencesFileName);
    fs::remove(general);
    dialog->apply();
    EXPECT_TRUE(fs::exists(general));
    EXPECT_EQ(program->busLink().restarts(), 1);
    EXPECT_TRUE(program->busLink().link().running());
    common::GeneralPreferences saved;
    common::LoadGeneralPreferences(saved, general.string(), common::ScreenRect{0, 0, 1400, 1000});
    EXPECT_EQ(saved.comPort(1)->interfaceRow, kStationRow);
}

// Settings that cannot be written are reported in the user's language, naming the file; the
// link still restarts on them.
TEST_F(LocoBaseLink, SettingsThatCannotBeSavedAreReportedInGerman)
{
    std::map<std::string, std::shared_ptr<buslink::test::FakePeer>> none;
    options.ports = [&none] { return std::make_unique<buslink::test::FakeSerialPort>(none); };
    start();
    program->toggleSettings();
    common::ui::SettingsDialog *dialog = program->settings().window().dialog();
    ASSERT_NE(dialog, nullptr);
    const fs::path general = m_dir / std::string(common::kGeneralPreferencesFileName);
    fs::remove(general);
    fs::create_directories(general / "inside");   // a folder of that name is in the way
    dialog->apply();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Fehler: ") + QString::fromStdString(general.string()) + ' '))
        << messages[0].toStdString();
    EXPECT_TRUE(messages[0].endsWith(QStringLiteral(": ein Ordner dieses Namens ist im Weg"))) << messages[0].toStdString();
    EXPECT_EQ(program->busLink().restarts(), 1);
}

TEST_F(LocoBaseLink, AThrottleNeedsALinkThatAnswers)
{
    std::map<std::string, std::shared_ptr<buslink::test::FakePeer>> none;
    options.ports = [&none] { return std::make_unique<buslink::test::FakeSerialPort>(none); };
    start();
    form().addressEdit()->setText(QStringLiteral("12"));
    program->window()->throttleAction->trigger();
    EXPECT_EQ(program->throttleWindow(), nullptr);
    ASSERT_EQ(messages.size(), 1) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(messages[0], QString::fromStdString(program->texts().text(235) + ": " + program->texts().text(345)));
    EXPECT_EQ(form().nameText(), QStringLiteral("Lok12"));
}

TEST_F(LocoBaseLink, ADccLocoIsDrivenFromTheThrottleOnTheStation)
{
    test::SimulatedPeer &station = connectSimulator(5);
    start();
    ASSERT_TRUE(waitFor([&] { return program->busLink().link().linkAnswering(); }));
    EXPECT_TRUE(waitFor([&] { return program->window()->portStateText() ==
                                      QString::fromStdString(program->texts().text(267)); }));

    form().setNameText(QStringLiteral("V 60"));
    form().addressEdit()->setText(QStringLiteral("3"));
    form().formatCombo()->setCurrentIndex(3);   // DCC kurz, 28 FS
    program->window()->throttleAction->trigger();
    ThrottleWindow *throttle = program->throttleWindow();
    ASSERT_NE(throttle, nullptr);
    ASSERT_TRUE(waitFor([&] { return program->busLink().link().currentSlot() == 0; }));
    EXPECT_TRUE(throttle->windowTitle().endsWith(QStringLiteral("SX1 + SX2 + DCC + MM")));

    throttle->trackBar()->setValue(10);
    EXPECT_TRUE(waitFor([&] { return station.slotColumn(0, 3) == 11; }));
    throttle->reverseOption()->click();
    EXPECT_TRUE(waitFor([&] { return station.slotColumn(0, 3) == (11 | 0x80); }));
    throttle->lightBox()->click();
    EXPECT_TRUE(waitFor([&] { return (station.slotColumn(0, 2) & 2) == 2; }));
    throttle->forwardOption()->click();
    EXPECT_TRUE(waitFor([&] { return station.slotColumn(0, 3) == 11; }));
    throttle->powerOnOption()->click();
    EXPECT_TRUE(waitFor([&] { return throttle->powerOnOption()->isChecked() &&
                                     program->busLink().link().lineZeroValue(127) == 128; }));

    throttle->close();
    EXPECT_TRUE(waitFor([&] { return station.slotColumn(0, 0) == 0; }));   // released
    EXPECT_EQ(program->busLink().link().currentSlot(), kNoSlot);
}

TEST_F(LocoBaseLink, AnSx1LocoIsDrivenByItsAddressOnAPcInterface)
{
    ThrottleWindow *throttle = openSx1Throttle();
    ASSERT_NE(throttle, nullptr);
    test::SimulatedPeer &interface = *m_simulated;
    EXPECT_FALSE(throttle->controller().slotPath());
    EXPECT_EQ(throttle->trackBar()->maximum(), 31);

    throttle->speedEdit()->setText(QStringLiteral("45"));
    Q_EMIT throttle->speedEdit()->textEdited(QStringLiteral("45"));
    EXPECT_EQ(throttle->speedEdit()->text(), QStringLiteral("31"));
    EXPECT_TRUE(waitFor([&] { return interface.value(0, 12) == 31; }));
    throttle->lightBox()->click();
    throttle->reverseOption()->click();
    EXPECT_TRUE(waitFor([&] { return interface.value(0, 12) == 31 + 32 + 64; }));
    throttle->keysBox()->click();
    ASSERT_TRUE(throttle->functionKey(8)->isVisible());
    EXPECT_FALSE(throttle->functionKey(9)->isVisible());
    throttle->functionKey(2)->click();
    EXPECT_TRUE(waitFor([&] { return interface.value(0, 13) == 2; }));
    throttle->close();
}

// On a PC interface a DCC, SX2 or Motorola loco would be driven at the SX1 address of its
// number: the throttle refuses it with a message and writes nothing; an SX throttle writes
// nothing either while the form shows such a loco. The writes go out in order, so an SX1
// loco's step seen afterwards shows that nothing went to the refused number before.
TEST_F(LocoBaseLink, OnAPcInterfaceTheThrottleRefusesALocoOfAnotherFormatThanSx1)
{
    ThrottleWindow *sx1 = openSx1Throttle();
    ASSERT_NE(sx1, nullptr);
    test::SimulatedPeer &interface = *m_simulated;
    sx1->close();
    ASSERT_TRUE(waitFor([&] { return program->throttleWindow() == nullptr; }));
    const std::string refusal = program->texts().text(387) + ": " + program->texts().text(400);
    for (int format : {1, 3, 5, 7}) {
        messages.clear();
        form().setNameText(QStringLiteral("V 100"));
        form().addressEdit()->setText(QStringLiteral("100"));
        form().formatCombo()->setCurrentIndex(format);
        program->window()->throttleAction->trigger();
        EXPECT_EQ(program->throttleWindow(), nullptr) << format;
        EXPECT_EQ(messages.join('\n').toStdString(), refusal) << format;
    }

    form().setNameText(QStringLiteral("Köf"));
    form().addressEdit()->setText(QStringLiteral("12"));
    form().formatCombo()->setCurrentIndex(0);
    program->window()->throttleAction->trigger();
    ThrottleWindow *throttle = program->throttleWindow();
    ASSERT_NE(throttle, nullptr);
    // The form shows a DCC loco at 30 while the throttle is open: its number is not driven,
    // and the throttle says why instead of moving its slider for nothing.
    form().formatCombo()->setCurrentIndex(3);
    form().addressEdit()->setText(QStringLiteral("30"));
    EXPECT_FALSE(throttle->trackBar()->isEnabled());
    EXPECT_FALSE(throttle->lightBox()->isEnabled());
    EXPECT_FALSE(throttle->refusalLabel()->isHidden());
    EXPECT_EQ(throttle->refusalLabel()->text(), QString::fromStdString(program->texts().text(400)));
    throttle->speedMoved(9);
    throttle->lightBox()->setChecked(true);
    throttle->lightClicked();
    form().formatCombo()->setCurrentIndex(0);
    form().addressEdit()->setText(QStringLiteral("31"));
    EXPECT_TRUE(throttle->trackBar()->isEnabled());
    EXPECT_TRUE(throttle->refusalLabel()->isHidden());
    throttle->trackBar()->setValue(4);
    EXPECT_TRUE(waitFor([&] { return interface.value(0, 31) == 4 + 64; }));
    EXPECT_EQ(interface.value(0, 30), 0);
    EXPECT_EQ(interface.value(0, 100), 0);
    throttle->close();
}

// On the command station a throttle opened for an SX1 loco drives that loco by its SX address;
// once the form shows a DCC loco it drives nothing (that loco runs on a slot), says so, and
// never writes the SX address of the DCC loco's number.
TEST_F(LocoBaseLink, OnTheStationAnSx1ThrottleNeverDrivesTheSxAddressOfADccLocosNumber)
{
    ThrottleWindow *throttle = openSx1ThrottleThenShowADccLoco();
    ASSERT_NE(throttle, nullptr);
    test::SimulatedPeer &station = *m_simulated;
    ASSERT_FALSE(throttle->controller().slotPath());
    EXPECT_FALSE(throttle->lightBox()->isEnabled());
    EXPECT_EQ(throttle->refusalLabel()->text(), QString::fromStdString(program->texts().text(409)));
    throttle->lightBox()->setChecked(true);
    throttle->lightClicked();
    throttle->speedMoved(5);

    form().setNameText(QStringLiteral("Köf"));
    form().formatCombo()->setCurrentIndex(0);
    form().addressEdit()->setText(QStringLiteral("12"));
    throttle->speedMoved(3);
    EXPECT_TRUE(waitFor([&] { return station.value(0, 12) == 3 + 64; }));
    EXPECT_EQ(station.value(0, 100), 0);
    throttle->close();
}

// On the command station the SX addresses 104..111 are its registers: the throttle does not
// open on them and says so; an open throttle whose form then shows such an address drives
// nothing there (address 106 would start the programming mode and cut the track power).
TEST_F(LocoBaseLink, OnTheStationTheThrottleNeverDrivesTheStationsRegisters)
{
    connectSimulator(5);
    start();
    ASSERT_TRUE(waitFor([&] { return program->busLink().link().linkAnswering(); }));
    test::SimulatedPeer &station = *m_simulated;
    const int systemFormat = station.value(0, 110);
    const std::string refusal = program->texts().text(100) + ": " +
                                common::fillPlaceholders(program->texts().text(kStationAddressText), {"106"});
    showLoco(QStringLiteral("Reg"), QStringLiteral("106"), 0);
    program->window()->throttleAction->trigger();
    EXPECT_EQ(program->throttleWindow(), nullptr);
    EXPECT_EQ(messages.join('\n').toStdString(), refusal);

    showLoco(QStringLiteral("Köf"), QStringLiteral("103"), 0);
    program->window()->throttleAction->trigger();
    ThrottleWindow *throttle = program->throttleWindow();
    ASSERT_NE(throttle, nullptr);
    form().addressEdit()->setText(QStringLiteral("110"));
    EXPECT_FALSE(throttle->lightBox()->isEnabled());
    EXPECT_FALSE(throttle->refusalLabel()->isHidden());
    throttle->lightBox()->setChecked(true);
    throttle->lightClicked();
    throttle->speedMoved(5);
    form().addressEdit()->setText(QStringLiteral("103"));
    throttle->speedMoved(3);
    EXPECT_TRUE(waitFor([&] { return station.value(0, 103) == 3 + 64; }));
    for (int a = 104; a <= 107; ++a)   // the programming registers
        EXPECT_EQ(station.value(0, a), 0) << a;
    EXPECT_EQ(station.value(0, 110), systemFormat);
    throttle->close();
}

// Measuring a DCC loco at address 0 is refused with the address message before anything is
// sent: the track power stays as it was and no registration is asked for.
TEST_F(LocoBaseLink, MeasuringALocoAtAnAddressItsFormatDoesNotTakeIsRefusedFirst)
{
    connectSimulator(5);
    start();
    ASSERT_TRUE(waitFor([&] { return program->busLink().link().linkAnswering(); }));
    showLoco(QStringLiteral("V 60"), QStringLiteral("0"), 3);
    program->window()->measureAction->trigger();
    MeasureWindow *window = program->tools().measureWindow();
    ASSERT_NE(window, nullptr);
    window->field(MeasureField::TrackLength)->setText(QStringLiteral("300"));
    window->field(MeasureField::FeedbackAddress)->setText(QStringLiteral("20"));
    window->field(MeasureField::Bit1)->setText(QStringLiteral("1"));
    window->field(MeasureField::Bit2)->setText(QStringLiteral("2"));
    window->field(MeasureField::StartStep)->setText(QStringLiteral("5"));
    window->field(MeasureField::EndStep)->setText(QStringLiteral("10"));
    const int power = program->busLink().link().lineZeroValue(127);
    messages.clear();
    window->startRun();
    EXPECT_FALSE(window->running());
    const auto refused = addressProblem("0", 3, program->texts());
    ASSERT_TRUE(refused);
    EXPECT_EQ(messages.join('\n').toStdString(), program->texts().text(refused->titleText) + ": " + refused->message);
    EXPECT_EQ(program->busLink().link().lineZeroValue(127), power);
    EXPECT_EQ(program->busLink().link().currentSlot(), kNoSlot);
}

} // namespace

TEST_F(LocoBaseLink, ThePortStateShowsItsPictureAndAStationOffersTheRegisterHandshake)
{
    test::SimulatedPeer &station = connectSimulator(5);
    start();
    EXPECT_FALSE(program->window()->registerButton->isVisibleTo(program->window()));
    ASSERT_TRUE(waitFor([&] { return program->window()->portStatePicture() == QStringLiteral("lamp-answering"); }));
    EXPECT_FALSE(program->window()->portStateIcon()->pixmap().isNull());
    QPushButton *handshake = program->window()->registerButton;
    ASSERT_TRUE(waitFor([&] { return handshake->isVisibleTo(program->window()); }));
    handshake->click();
    EXPECT_FALSE(handshake->isEnabled());
    EXPECT_TRUE(waitFor([&] { return station.value(0, 104) == 1; }));   // the station is asked
    EXPECT_TRUE(waitFor([&] { return handshake->isEnabled(); }, 15000));   // the run ended
}

TEST_F(LocoBaseLink, APortThatCannotOpenShowsTheFailedPicture)
{
    std::map<std::string, std::shared_ptr<buslink::test::FakePeer>> none;
    options.ports = [&none] { return std::make_unique<buslink::test::FakeSerialPort>(none); };
    common::GeneralPreferences prefs;
    prefs.busLineMap[0] = {1, 1, 0};
    for (int n = 1; n <= 8; ++n)
        prefs.comPort(n)->used = n == 1;
    prefs.comPort(1)->interfaceRow = int8_t(kStationRow);
    ASSERT_TRUE(common::SaveGeneralPreferences(prefs, (m_dir / std::string(common::kGeneralPreferencesFileName)).string(),
                                               common::ScreenRect{0, 0, 1400, 1000})
                    .ok);
    start();
    ASSERT_TRUE(waitFor([&] { return program->window()->portStatePicture() == QStringLiteral("lamp-failed"); }));
    EXPECT_FALSE(program->window()->portStateIcon()->pixmap().isNull());
    EXPECT_FALSE(program->window()->registerButton->isVisibleTo(program->window()));
}

TEST_F(LocoBaseLink, TheSettingsHelpOpensTheSettingsPageAndTheSxBusColumnHasItsHeading)
{
    std::map<std::string, std::shared_ptr<buslink::test::FakePeer>> none;
    options.ports = [&none] { return std::make_unique<buslink::test::FakeSerialPort>(none); };
    QList<QUrl> opened;
    bool shown = true;   // false: the system has nothing that shows a page
    options.openUrl = [&](const QUrl &url) {
        opened << url;
        return shown;
    };
    start();
    program->toggleSettings();
    common::ui::SettingsDialog *dialog = program->settings().window().dialog();
    ASSERT_NE(dialog, nullptr);
    auto *heading = dialog->findChild<QLabel *>(QStringLiteral("SxBusHeading"));
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->text(), QStringLiteral("SX-Bus 1"));
    auto *help = dialog->findChild<QPushButton *>(QStringLiteral("Help"));
    ASSERT_NE(help, nullptr);
    help->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].toLocalFile().endsWith(QStringLiteral("Help/EinstellungenV3.html"))) << opened[0].toString().toStdString();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();

    // With nothing that shows a page, Help says so, naming the page's path.
    shown = false;
    help->click();
    ASSERT_EQ(opened.size(), 2);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("Fehler: Die Hilfeseite kann nicht geöffnet werden (kein Programm zum "
                                          "Anzeigen gefunden):\n") + opened[1].toLocalFile());
}

// sxsim on a pseudo-terminal, as the PC interface and as the command station, logging every
// write the layout takes: an SX throttle opened on "E 94" (12) while the form then shows a
// new loco (New, or a new name typed) drives nothing: no speed, light or function reaches
// SX address 0 or 1. Back on "E 94" its step goes out to 12.
TEST_F(LocoBaseLink, NothingReachesTheStationWhileTheFormShowsNoAddress)
{
    constexpr int kStandardRow = 5;
    struct Case {
        int kind;
        int row;
        bool newButton;   // New; else a new name typed over the loco's
    };
    for (const Case c : {Case{1, kStandardRow, true}, Case{5, kStationRow, false}, Case{5, kStationRow, true}}) {
        const std::string what = "kind " + std::to_string(c.kind) + (c.newButton ? " New" : " name");
        const std::string link = (m_dir / "station").string();
        const std::string writeLog = (m_dir / "writes.log").string();
        fs::remove(writeLog);
        common::ui::test::ChildProcess sxsim{"quit\n"};
        sxsim.start(QString::fromUtf8(KV_BIN_DIR) + QStringLiteral("/sxsim"),
                    {QStringLiteral("--kind"), QString::number(c.kind), QStringLiteral("--link"),
                     QString::fromStdString(link), QStringLiteral("--write-log"), QString::fromStdString(writeLog)});
        ASSERT_TRUE(sxsim.waitForStarted(30000)) << what;
        ASSERT_TRUE(sxsim.waitForReadyRead(30000)) << what;
        sxsim.readLine();
        common::GeneralPreferences prefs;
        prefs.busLineMap[0] = {1, 1, 0};
        for (int n = 1; n <= 8; ++n)
            prefs.comPort(n)->used = n == 1;
        prefs.comPort(1)->interfaceRow = int8_t(c.row);
        prefs.comPort(1)->baudChoice = 0;
        prefs.comPort(1)->device = link;
        ASSERT_TRUE(common::SaveGeneralPreferences(prefs, (m_dir / std::string(common::kGeneralPreferencesFileName)).string(),
                                                   common::ScreenRect{0, 0, 1400, 1000})
                        .ok);
        options.ports = nullptr;
        start();
        ASSERT_TRUE(waitFor([&] { return program->busLink().link().linkAnswering(); }, 30000)) << what;
        form().setNameText(QStringLiteral("E 94"));
        program->nameEdited(QStringLiteral("E 94"));
        ASSERT_EQ(form().addressEdit()->text(), QStringLiteral("12")) << what;
        program->window()->throttleAction->trigger();
        ThrottleWindow *throttle = program->throttleWindow();
        ASSERT_NE(throttle, nullptr) << what << messages.join('\n').toStdString();

        if (c.newButton) {
            program->newLoco();
        } else {
            form().setNameText(QStringLiteral("Neu"));
            program->nameEdited(QStringLiteral("Neu"));
        }
        ASSERT_TRUE(form().addressEdit()->text().isEmpty()) << what;
        throttle->trackBar()->setValue(10);
        throttle->lightBox()->setChecked(true);
        throttle->lightClicked();
        throttle->driveStep(3);
        throttle->keysBox()->setChecked(true);
        throttle->showFunctionKeys();
        throttle->functionKey(1)->setChecked(true);
        throttle->functionKeyClicked();
        EXPECT_TRUE(throttle->refusalLabel()->isVisibleTo(throttle)) << what;

        form().setNameText(QStringLiteral("E 94"));
        program->nameEdited(QStringLiteral("E 94"));
        throttle->trackBar()->setValue(5);
        const auto logged = [&] {
            const common::TextLinesResult lines = common::readTextLines(writeLog);
            return lines.ok ? lines.lines : std::vector<std::string>{};
        };
        EXPECT_TRUE(waitFor([&] {
            const auto lines = logged();
            return std::any_of(lines.begin(), lines.end(), [](const std::string &l) { return l.starts_with("0 12 "); });
        }, 20000)) << what;
        for (const std::string &line : logged())
            EXPECT_FALSE(line.starts_with("0 0 ") || line.starts_with("0 1 ")) << what << ": " << line;
        throttle->close();
        program->endSession();
        program.reset();
        sxsim.stop();
    }
}
