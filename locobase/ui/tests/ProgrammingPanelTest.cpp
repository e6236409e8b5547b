// Decoder programming in the program, against sxsim's command station on a pseudo-terminal
// in real time: the panel's buttons, the SX1 panel and the SX2 parameter table window.

#include "LocoBaseController.h"
#include "PtySimulator.h"
#include "locobase/LocoDatabase.h"
#include "simulator/StationPeer.h"

#include "common/ui/QtTestSupport.h"
#include "kvtest/TempFolder.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <filesystem>

namespace programming_panel_test {

using namespace locobase;
using namespace locobase::ui;
using common::ui::test::waitFor;
using Track = simulator::ProgrammingTrack;
namespace fs = std::filesystem;

namespace {

constexpr int kStationRow = 6;
constexpr int kActionLimitMs = 60000;   // a few register exchanges in real time, sanitizers on
// Position of the long-address entry in the form's format combo. The test uses it both to select
// the entry and as the argument of the activated signal, so it must follow the order of that
// combo.
constexpr int kDccLong = 5;

// Fixture that joins the two ends of a programming action. SetUp() writes a data folder whose only
// used COM port is the simulator's pseudo-terminal, start() brings the program up on it, and
// click() runs one action to its end. decoder() then reads the simulated decoder itself, so a test
// can compare what the panel shows with what really arrived over the line.
class ProgrammingPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.ok());
        // Bus 0, address 110 is set before the program connects; the value 11 lets the station
        // accept every slot format. The lambda returns 0 only to give with() a result.
        sim.with([](simulator::Simulator &s) { s.layout().set(0, 110, 11); return 0; });
        m_dir = kvtest::makeTempFolder("kv-locobase-prog");
        fs::copy_file(fs::path(KV_DEMO_DIR) / kLocoDatabaseFileName, m_dir / kLocoDatabaseFileName);
        common::GeneralPreferences prefs;
        prefs.busLineMap[0] = {1, 1, 0};
        // Just port 1 is in use, so the program has no other configured device to open on the
        // machine running the test.
        for (int n = 1; n <= 8; ++n)
            prefs.comPort(n)->used = n == 1;
        prefs.comPort(1)->interfaceRow = int8_t(kStationRow);
        prefs.comPort(1)->baudChoice = 0;
        prefs.comPort(1)->device = sim.device();
        // The preferences reach the program only through this file in m_dir, so it must be written
        // before start() builds the controller on that folder.
        ASSERT_TRUE(common::SaveGeneralPreferences(prefs, (m_dir / std::string(common::kGeneralPreferencesFileName)).string(),
                                                   common::ScreenRect{0, 0, 1400, 1000})
                        .ok);
        options.startHubMenu = false;
        // The prompts answer at once instead of opening dialogs, which would leave the test
        // waiting for a user. Messages are collected so that a test can require that none
        // appeared.
        prompts.message = [this](const QString &title, const QString &text) { messages << title + ": " + text; };
        // Every question is answered yes. The long address test depends on it, both for the switch
        // in CV 29 and for taking the address that was read into the form.
        prompts.askYesNo = [this](const QString &, const QString &text) {
            questions << text;
            return true;
        };
        prompts.askSave = [](const QString &, const QString &) { return QMessageBox::Discard; };
        prompts.chooseFile = [](const QString &, const QString &, const QString &, int) { return QString(); };
        prompts.askText = [](const QString &, const QString &) { return QString(); };
    }
    void TearDown() override
    {
        // The program is null when SetUp() failed or the test ended before start(). Otherwise the
        // session ends first, then the controller goes, and the folder it works in is removed
        // last.
        if (program)
            program->endSession();
        program.reset();
        kvtest::removeTempFolder(m_dir);
    }
    // Must run before click(), which dereferences the program without a check. The returned panel
    // belongs to the program and is valid until TearDown() resets it.
    ProgrammingPanel &start(const std::string &loco)
    {
        platform::DataFolder folder(m_dir.string());
        folder.setResourcePath(KV_RESOURCE_DIR);
        program = std::make_unique<LocoBaseController>(folder, platform::SystemClock::instance(), options, prompts, log);
        program->programmingDialogs.askOkCancel = [](const QString &, const QString &) { return true; };
        program->programmingDialogs.askYesNoCancel = [](const QString &, const QString &) { return Answer::Cancel; };
        // The entry is looked up when the dialog would open, not now, so a test sets editEntry
        // just before it clicks the edit button.
        program->programmingDialogs.editParameter = [this](int, const ParameterDef &) { return editEntry; };
        program->start(loco);
        // An EXPECT, because ASSERT returns without a value and cannot be used in a function that
        // returns a reference. A link that never answers is therefore reported, and the test still
        // goes on.
        EXPECT_TRUE(waitFor([this] { return program->busLink().link().linkAnswering(); }, 30000));
        return *program->programming();
    }
    // Clicks a button and waits until its action ended.
    void click(QPushButton *button)
    {
        // A failed ASSERT leaves only click(), not the test that called it, so later checks in
        // that test may fail as a consequence.
        ASSERT_NE(button, nullptr);
        // isVisibleTo() asks whether the button would be seen if its window were shown, so this
        // holds even for a window that is not on the screen.
        ASSERT_TRUE(button->isVisibleTo(button->window()));
        ProgrammingPanel &panel = *program->programming();
        // As a click does, the button takes the focus first.
        button->setFocus();
        QCoreApplication::processEvents();
        button->click();
        // The panel's busy state also covers the buttons of the table and function map windows. An
        // action that needs no exchange with the station, such as opening a window, passes here at
        // once.
        ASSERT_TRUE(waitFor([&panel] { return !panel.busy(); }, kActionLimitMs));
        QCoreApplication::processEvents();
    }
    int decoder(Track::System system, int number)
    {
        return sim.with([=](simulator::Simulator &s) { return s.station()->programmingTrack().value(system, number); });
    }
    bool stationProgramming()
    {
        return sim.with([](simulator::Simulator &s) { return s.station()->programmingTrack().programming(); });
    }
    // The station leaves its programming mode once it has taken the program's last command,
    // which may come after the panel is no longer busy.
    bool stationLeavesProgramming()
    {
        return waitFor([this] { return !stationProgramming(); }, kActionLimitMs);
    }

    // Declared first and so destroyed last: the device stays open at the simulator's end for as
    // long as the program could use it. The log, options and prompts likewise stand before the
    // program.
    simulator::test::PtySimulator sim{5};
    fs::path m_dir;
    common::CollectingLog log;
    LocoBaseController::Options options;
    LocoBaseController::Prompts prompts;
    std::unique_ptr<LocoBaseController> program;
    QStringList messages;
    QStringList questions;
    std::optional<QString> editEntry;
};

TEST_F(ProgrammingPanelTest, ADccLongAddressIsWrittenAndReadBackOverThePseudoTerminal)
{
    ProgrammingPanel &panel = start("V 100");
    QComboBox *format = program->window()->form()->formatCombo();
    format->setFocus();
    QCoreApplication::processEvents();
    format->setCurrentIndex(kDccLong);
    // setCurrentIndex() does not emit activated, which Qt keeps for a choice made by the user, so
    // the signal is sent by hand.
    Q_EMIT format->activated(kDccLong);
    ASSERT_TRUE(panel.addressEdit()->isVisibleTo(program->window()));

    panel.addressEdit()->setText(QStringLiteral("1234"));
    click(panel.button(ProgrammingActions::WriteAddress));
    // A long address is split over two CVs, the upper part with 192 added: 1234 = 4 * 256 + 210,
    // which gives 192 + 4 = 196 in CV 17 and 210 in CV 18.
    EXPECT_EQ(decoder(Track::Dcc, 17), 196);
    EXPECT_EQ(decoder(Track::Dcc, 18), 210);
    EXPECT_EQ(decoder(Track::Dcc, 29), 6 | 32);   // switched to the long address when asked
    EXPECT_TRUE(stationLeavesProgramming());
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();

    // Emptied so that the 1234 expected below can only come from the decoder, not from the text
    // typed earlier.
    panel.addressEdit()->clear();
    click(panel.button(ProgrammingActions::ReadAddress));
    EXPECT_EQ(panel.addressEdit()->text(), QStringLiteral("1234"));
    // The form's address differed: taken over when asked.
    EXPECT_EQ(program->window()->form()->addressEdit()->text(), QStringLiteral("1234"));
    EXPECT_TRUE(stationLeavesProgramming());
    EXPECT_EQ(panel.progressDialog(), nullptr);
    EXPECT_TRUE(panel.parameterCombo()->isEnabled());
}

TEST_F(ProgrammingPanelTest, ReadCvsChangeOneAndReadItAgain)
{
    ProgrammingPanel &panel = start("V 100");
    ASSERT_EQ(panel.parameterCombo()->count(), 999);
    for (int cv = 1; cv <= 8; ++cv) {
        // The list starts at CV 1, so the index is one less than the CV number; index 2 further
        // down is CV 3.
        panel.parameterCombo()->setCurrentIndex(cv - 1);
        click(panel.button(ProgrammingActions::ReadParameter));
        EXPECT_EQ(panel.valueEdit()->text(), QString::number(decoder(Track::Dcc, cv))) << cv;
    }
    panel.parameterCombo()->setCurrentIndex(2);
    panel.valueEdit()->setText(QStringLiteral("9"));
    click(panel.button(ProgrammingActions::WriteParameter));
    EXPECT_EQ(decoder(Track::Dcc, 3), 9);
    panel.valueEdit()->clear();
    click(panel.button(ProgrammingActions::ReadParameter));
    EXPECT_EQ(panel.valueEdit()->text(), QStringLiteral("9"));
    EXPECT_TRUE(stationLeavesProgramming());
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(ProgrammingPanelTest, TheSx1PanelReadsTheDecodersBytes)
{
    sim.with([](simulator::Simulator &s) {
        auto &d = s.station()->programmingTrack().sx1();
        // Set in the decoder before the program starts, so the form can show these values only
        // after a real read.
        d.address = 0x85;
        d.parameters = 0xD3;
        return 0;
    });
    ProgrammingPanel &panel = start("BR 218");
    click(panel.sx1Button(Sx1Programmer::Read));
    LocoEditorForm &form = *program->window()->form();
    EXPECT_EQ(form.addressEdit()->text(), QStringLiteral("5"));
    // The expected texts fit the bits of the two bytes. 0xD3 is 11 010 011: the low three bits
    // give 3, the next three 2, and the top two 3, shown as 4. In 0x85 the low seven bits are the
    // address 5, and the top bit 1 is shown as 2.
    const QString expected[] = {QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("2")};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(form.sx1Setting(i)->text(), expected[i]) << i;
    EXPECT_TRUE(stationLeavesProgramming());
}

TEST_F(ProgrammingPanelTest, TheSx2TableReadsTakesOverAndWritesTheFunctionMap)
{
    ProgrammingPanel &panel = start("ICE 3");
    click(panel.button(ProgrammingActions::ToggleTable));
    ParameterTableWindow *table = panel.tableWindow();
    ASSERT_NE(table, nullptr);
    const int rows = table->list()->rowCount();
    ASSERT_GT(rows, 20);
    // Row 0 is parameter 1, so row 2, used from here on, is parameter 3. Column 3 holds the value
    // read or written, column 2 the value taken over.
    EXPECT_EQ(table->list()->item(0, 0)->text(), QStringLiteral("Par 001"));

    // One parameter read from its row, then the edit dialog writes one.
    table->list()->selectRow(2);
    click(table->button(ProgrammingActions::ReadParameter));
    EXPECT_EQ(table->list()->item(2, 3)->text(), QStringLiteral("004"));
    editEntry = QStringLiteral("6");
    click(table->button(ProgrammingActions::EditParameter));
    EXPECT_EQ(decoder(Track::Sx2, 3), 6);
    EXPECT_EQ(table->list()->item(2, 3)->text(), QStringLiteral("006"));
    EXPECT_EQ(table->list()->item(2, 3)->foreground().color(), QColor(0, 0, 255));

    click(table->button(ProgrammingActions::TakeOver));
    EXPECT_EQ(table->list()->item(2, 2)->text(), QStringLiteral("006"));

    click(table->button(ProgrammingActions::ToggleFunctionMap));
    FunctionMapWindow *map = panel.functionMapWindow();
    ASSERT_NE(map, nullptr);
    // The grid's signal is emitted directly in place of a mouse click. Only this one bit gets set,
    // so the whole parameter must come out as 1 after the write.
    Q_EMIT map->grid()->cellClicked(0, 9);   // parameter 61, bit 0
    EXPECT_EQ(map->grid()->item(0, 9)->text(), QStringLiteral("X"));
    Q_EMIT map->grid()->cellClicked(0, 1);   // grey: nothing
    EXPECT_EQ(map->grid()->item(0, 1)->text(), QString());
    click(map->writeButton());
    EXPECT_EQ(decoder(Track::Sx2, 61), 1);
    // The window goes away by itself after the write, possibly later than the panel stops being
    // busy, so the test waits for it and must not use the map pointer any more.
    EXPECT_TRUE(waitFor([&panel] { return panel.functionMapWindow() == nullptr; }));
    EXPECT_TRUE(stationLeavesProgramming());
}

} // namespace

} // namespace programming_panel_test
