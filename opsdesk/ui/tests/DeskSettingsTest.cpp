// The settings dialog in the desk: opening from the toolbar, the colours at once, and the
// apply step that stops the worker and opens the ports anew.
#include "DeskTestSupport.h"

#include "buslink/LinkSettings.h"
#include "common/ReadProblem.h"
#include "common/ui/SettingsDialog.h"
#include "diagram/ui/DiagramPainter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QFileInfo>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace opsdesk {
namespace {

using common::ui::SettingsDialog;
using test::waitFor;
using test::waitForWorkerState;
using test::whilePaused;

// Ports that open when their device is in the present set, and count the openings for use
// (the probe opens without RTS).
struct PortRecord {
    // The record outlives single ports: every port the desk's factory makes refers to the same
    // one, so the counts run on when a port is closed and a new one is made. The lock is needed
    // because ports are opened on the worker's side while the test reads the counts.
    std::mutex mutex;
    std::set<std::string> present;
    std::map<std::string, int> opensForUse;
    // A device never opened for use gives 0, since the map adds a zero entry on the first look.
    int opens(const std::string &device)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return opensForUse[device];
    }
};

class RecordingPort final : public platform::SerialPort {
public:
    explicit RecordingPort(PortRecord &record) : m_record(record) {}
    // A device outside the present set fails to open, which is how the desk finds a port missing.
    // An opening without RTS succeeds but leaves the count alone, so a count of 1 means one real
    // opening, however many probes went before it.
    bool open(const std::string &device, const platform::SerialSettings &settings) override
    {
        std::lock_guard<std::mutex> lock(m_record.mutex);
        if (!m_record.present.count(device))
            return false;
        if (settings.rtsOn)
            ++m_record.opensForUse[device];
        m_open = true;
        return true;
    }
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    std::string errorText() const override { return {}; }
    // From here on the line is silent: nothing ever arrives, waiting returns at once and every
    // write is accepted, so the worker can poll the port without a station behind it.
    int bytesWaiting() override { return 0; }
    int readAvailable(uint8_t *, int) override { return 0; }
    bool waitReadable(int) override { return false; }
    bool write(const uint8_t *, int) override { return true; }
    using SerialPort::write;
    bool cts(bool fallback) override { return fallback; }
    void setRts(bool) override {}
    int fileDescriptor() const override { return -1; }

private:
    PortRecord &m_record;
    bool m_open = false;
};

// The network server's side of WorkerCommand 56, with the thread each call came on.
class RecordingNetwork final : public NetworkServerHook {
public:
    // Both lists grow under one lock, so calls[i] and threads[i] belong to the same call.
    void SetNetClientActive(const std::string &name, bool active) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        calls.emplace_back(name, active);
        threads.push_back(std::this_thread::get_id());
    }
    // The tests wait for this count first and only then index the two lists, which are empty until
    // the worker has run the command.
    size_t count()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return calls.size();
    }
    std::vector<std::pair<std::string, bool>> calls;
    std::vector<std::thread::id> threads;

private:
    std::mutex m_mutex;
};

// Runs the desk on recorded ports and a recorded network, so a test can count what Apply does to
// them without any device. The dialog's messages are collected instead of shown.
class DeskSettingsTest : public test::DemoFolderTest {
protected:
    // Edits the demo's preferences before the desk reads them, then builds the desk by hand,
    // because the port factory has to be passed to its constructor. A failed ASSERT in here leaves
    // only this helper, so the tests check the dialog pointer before they use it.
    void startDeskWithPorts()
    {
        // COM 1 as a plain PC interface: it is opened once and polled, never reopened.
        const auto prefsPath = folder / "QX_PREF_Alle_V3.pref";
        std::string text;
        {
            // The inner block closes the file before it is opened again for writing; binary mode
            // keeps its line ends as they are.
            std::ifstream in(prefsPath, std::ios::binary);
            text.assign(std::istreambuf_iterator<char>(in), {});
        }
        const auto at = text.find("ComPort01Typ = 6");
        ASSERT_NE(at, std::string::npos);
        // 16 is the length of the text searched for, and its replacement is just as long, so
        // nothing else in the file shifts. The same holds for the 11 characters of the bus line
        // below.
        text.replace(at, 16, "ComPort01Typ = 0");
        // Its one bus is the loco line's: bus 1 off (two lines cannot share one bus).
        const auto bus1 = text.find("Bus1Akt = 1");
        ASSERT_NE(bus1, std::string::npos);
        text.replace(bus1, 11, "Bus1Akt = 0");
        // The unnamed stream is closed at the end of this statement, so the whole text is in the
        // file before the desk loads it.
        std::ofstream(prefsPath, std::ios::binary) << text;
        // The desk shows these two devices as Com 1 and Com 3; all other ports count as missing.
        record.present = {(folder / "sxsim-com1").string(), "/dev/ttyUSB2"};
        platform::DataFolder data(folder.string());
        data.setResourcePath(KV_RESOURCE_DIR);
        DeskController::Options options;
        options.startHubMenu = false;
        desk = std::make_unique<DeskController>(data, platform::SystemClock::instance(), options,
                                                [this] { return std::make_unique<RecordingPort>(record); });
        ASSERT_TRUE(desk->start());
        // The worker is the one that calls this hook, so it is set while the worker is paused.
        desk->withWorkerStopped([&] { desk->core().setNetworkServer(&network); });
    }
    // Goes through the toolbar action, which also sets the button's tick. A dialog that did not
    // open is returned as null for the caller to check.
    SettingsDialog *openDialog()
    {
        desk->actions().action(27)->trigger();
        SettingsDialog *d = desk->settingsWindow().dialog();
        if (d)
            d->message = [this](const QString &, const QString &text) { messages << text; };
        return d;
    }
    template <typename T>
    T *child(SettingsDialog *d, const char *name)
    {
        return d->findChild<T *>(QString::fromLatin1(name));
    }

    PortRecord record;
    RecordingNetwork network;
    QStringList messages;
};

TEST_F(DeskSettingsTest, ToolbarOpensTenPagesAndClosesThemAgain)
{
    startDeskWithPorts();
    SettingsDialog *d = openDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(desk->actions().action(27)->isChecked());
    EXPECT_EQ(d->pages()->count(), 10);
    EXPECT_TRUE(child<QLabel>(d, "PresentPorts")->text().endsWith(QStringLiteral("Com 1, Com 3")));
    // The number is padded to two digits, so 2 looks for "ComPort02used". The loop names the six
    // of the ports 1 to 8 whose device is not in the present set.
    for (int n : {2, 4, 5, 6, 7, 8})
        EXPECT_FALSE(d->findChild<QWidget *>(QStringLiteral("ComPort%1used").arg(n, 2, 10, QLatin1Char('0')))->isEnabled())
            << n;
    // Shows each page once and saves a picture of it for viewing; no expectation depends on the
    // pictures.
    for (int page = 0; page < d->pages()->count(); ++page) {
        d->pages()->setCurrentIndex(page);
        d->grab().save(QString::fromUtf8(KV_RENDER_DIR) + QStringLiteral("/settings_page%1.png").arg(page));
    }
    // The network status menu shows the network page of the open dialog.
    desk->HandleMenuCommand(394);
    // The index is read from the same dialog pointer, so the menu command turned the page of the
    // open dialog.
    EXPECT_EQ(d->pages()->currentIndex(), int(SettingsDialog::NetworkPage));
    // The help button opens the settings page of the current language, not the desk's own.
    QString help;
    // Catches the path instead of opening a help page, and reports success to the dialog.
    desk->settingsHost().showHelp = [&](const QString &path) {
        help = path;
        return true;
    };
    child<QPushButton>(d, "Help")->click();
    EXPECT_TRUE(help.endsWith(QStringLiteral("Help/EinstellungenV3.html"))) << help.toStdString();
    EXPECT_TRUE(QFileInfo::exists(help));
    // The command that opens the dialog also closes it when it is open; the events processed next
    // let the closing finish.
    desk->HandleMenuCommand(27);
    QApplication::processEvents();
    EXPECT_FALSE(desk->settingsWindow().isOpen());
    EXPECT_FALSE(desk->actions().action(27)->isChecked());
    // The port menu opens it at the COM-port page.
    desk->HandleMenuCommand(398);
    ASSERT_TRUE(desk->settingsWindow().isOpen());
    EXPECT_EQ(desk->settingsWindow().dialog()->pages()->currentIndex(), int(SettingsDialog::ComPortPage));
}

TEST_F(DeskSettingsTest, PreviewsUseTheTrackLineAndColoursChangeAtOnce)
{
    startDeskWithPorts();
    SettingsDialog *d = openDialog();
    ASSERT_NE(d, nullptr);
    // The preview is drawn with this width: at 7 the pixel at height 15 lies on the track line,
    // while the one 10 pixels higher still shows the background.
    child<QSpinBox>(d, "Dicke")->setValue(7);
    // A reference to the live preferences, so the value written below is what the dialog finds,
    // and the reset shows up here without Apply.
    auto &colours = desk->core().generalPrefs().diagramColours;
    const QImage preview = d->colourPreview(1);
    ASSERT_FALSE(preview.isNull());
    EXPECT_EQ(preview.pixelColor(25, 15), diagram::ui::colourRef(colours[1]));
    EXPECT_EQ(preview.pixelColor(25, 5), diagram::ui::colourRef(colours[0]));

    // Any value other than the default will do, so that the reset has something to change.
    colours[5] = 0x123456;
    child<QPushButton>(d, "WeicheSchaltReset")->click();
    EXPECT_EQ(colours[5], 15204302);
    EXPECT_EQ(desk->diagram().drawing().style().colour(5), 15204302) << "the drawing has it at once";
}

TEST_F(DeskSettingsTest, ApplyRestartsTheWorkerAndReopensThePortsEachTime)
{
    startDeskWithPorts();
    const std::string com1 = (folder / "sxsim-com1").string();
    // Only the opening for use at the start is counted, not the probes.
    const int opensAtStart = record.opens(com1);
    ASSERT_EQ(opensAtStart, 1);
    SettingsDialog *d = openDialog();
    ASSERT_NE(d, nullptr);
    // Typed in small letters, the name reaches the network as "PC1".
    child<QLineEdit>(d, "ClientName")->setText(QStringLiteral("pc1"));
    child<QPushButton>(d, "ClientAdd")->click();
    child<QSpinBox>(d, "Dicke")->setValue(9);

    child<QPushButton>(d, "Apply")->click();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    // The worker opens the ports anew.
    EXPECT_TRUE(waitFor([&] { return record.opens(com1) == 2; }));
    EXPECT_TRUE(desk->core().worker().running());
    EXPECT_EQ(desk->core().generalPrefs().dicke, 9);
    ASSERT_TRUE(waitFor([&] { return network.count() == 1; }));
    EXPECT_EQ(network.calls[0], (std::pair<std::string, bool>("PC1", true)));
    EXPECT_NE(network.threads[0], std::this_thread::get_id()) << "run by the worker";
    EXPECT_TRUE(desk->settingsWindow().isOpen()) << "the dialog stays open";

    // Nothing was changed since the first Apply, yet the ports are opened again (2 becomes 3) and
    // the client is sent again (1 becomes 2).
    child<QPushButton>(d, "Apply")->click();
    EXPECT_TRUE(waitFor([&] { return record.opens(com1) == 3; }));
    ASSERT_TRUE(waitFor([&] { return network.count() == 2; }));
    // Gives a command that was wrongly run twice another 100 ms to show up before the count is
    // checked again.
    QApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_EQ(network.count(), 2u) << "each queued command runs once";

    // Closing without apply touches neither the worker nor the ports.
    child<QPushButton>(d, "Close")->click();
    QApplication::processEvents();
    EXPECT_FALSE(desk->settingsWindow().isOpen());
    EXPECT_EQ(record.opens(com1), 3);
    EXPECT_TRUE(desk->core().worker().running());
}

TEST_F(DeskSettingsTest, AFailedCheckCommitsNothing)
{
    startDeskWithPorts();
    const std::string com1 = (folder / "sxsim-com1").string();
    SettingsDialog *d = openDialog();
    ASSERT_NE(d, nullptr);
    const int dicke = desk->core().generalPrefs().dicke;
    // The new width must differ from the present one, or an unchanged value would prove nothing: 9
    // becomes 10, anything else becomes 9.
    child<QSpinBox>(d, "Dicke")->setValue(dicke == 9 ? 10 : 9);
    child<QLineEdit>(d, "SigZeit")->setText(QStringLiteral("1.2.3"));
    child<QLineEdit>(d, "AutoLoadBld")->setText(QStringLiteral("8"));
    child<QPushButton>(d, "Apply")->click();
    // Both bad fields are reported by one Apply, so the check does not stop at the first.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("1.2.3")));
    EXPECT_EQ(messages[1].toStdString(), desk->core().texts().setupText(103));
    EXPECT_EQ(desk->core().generalPrefs().dicke, dicke);
    // Still the one opening from the start: the refused Apply did not restart the ports.
    EXPECT_EQ(record.opens(com1), 1);
    EXPECT_EQ(network.count(), 0u);
}

// Two simulated command stations: moving the bus lines from COM 1 to COM 2 makes the desk
// talk to the second one, and the new mapping is saved at exit.
class DeskSettingsLiveTest : public test::DemoFolderTest {
protected:
    // The desk quits while the simulators still answer, and only if the test has not already made
    // it quit. The simulators stop after it, and the base class comes last.
    void TearDown() override
    {
        if (desk && !desk->shutDown())
            desk->ExitDesk(3);
        desk.reset();
        sim1.stop();
        sim2.stop();
        DemoFolderTest::TearDown();
    }
    // Waits for the simulator's first line and takes it out of the stream, so the desk starts only
    // once the simulator is up and the line is not read as an answer later.
    void startSimulator(QProcess &sim, const char *link)
    {
        sim.start(QString::fromUtf8(KV_BIN_DIR) + QStringLiteral("/sxsim"),
                  {QStringLiteral("--kind"), QStringLiteral("5"), QStringLiteral("--link"),
                   QString::fromStdString((folder / link).string())});
        ASSERT_TRUE(sim.waitForStarted(30000));
        ASSERT_TRUE(sim.waitForReadyRead(30000));
        sim.readLine();
    }
    // Drops output left from before, so the line read is the answer to this question. A timeout
    // gives an empty text, which equals none of the expected answers.
    QString ask(QProcess &sim, const QString &line)
    {
        sim.readAll();
        sim.write((line + QLatin1Char('\n')).toUtf8());
        if (!sim.waitForReadyRead(30000))
            return {};
        return QString::fromUtf8(sim.readLine()).trimmed();
    }
    SettingsDialog *openDialog()
    {
        desk->HandleMenuCommand(27);
        return desk->settingsWindow().dialog();
    }

    common::ui::test::ChildProcess sim1{"quit\n"}, sim2{"quit\n"};
};

// The station carries bus lines 0 and 1 only: a bus 2 put on its port is refused by Apply with
// the line and port named and its port box in focus; nothing is applied or saved.
TEST_F(DeskSettingsLiveTest, ALineTheStationCannotCarryIsRefusedByApply)
{
    startSimulator(sim1, "sxsim-com1");
    makeDesk();
    ASSERT_TRUE(desk->start());
    ASSERT_TRUE(waitForWorkerState(*desk, [&] { return desk->core().link().stationPort() == 1; }, 30000));
    const std::string prefsPath = (folder / "QX_PREF_Alle_V3.pref").string();
    std::string before;
    {
        std::ifstream in(prefsPath, std::ios::binary);
        before.assign(std::istreambuf_iterator<char>(in), {});
    }
    SettingsDialog *d = openDialog();
    ASSERT_NE(d, nullptr);
    QStringList messages;
    d->message = [&messages](const QString &, const QString &text) { messages << text; };
    auto *port = d->findChild<QComboBox *>(QStringLiteral("Bus2Com"));
    // The entry is looked up by its port number, not by its place in the list.
    port->setCurrentIndex(port->findData(1));
    d->findChild<QCheckBox *>(QStringLiteral("Bus2Akt"))->setChecked(true);
    d->findChild<QPushButton *>(QStringLiteral("Apply"))->click();
    ASSERT_EQ(messages.size(), 1);
    // The first two values are the bus line and the port, which give the "Bus 2 an Com 1" checked
    // next.
    EXPECT_EQ(messages[0].toStdString(),
              common::fillPlaceholders(desk->core().texts().setupText(buslink::kNotCarriedSetupText), {"2", "1", "0"}));
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Bus 2 an Com 1")));
    EXPECT_EQ(d->pages()->currentIndex(), int(SettingsDialog::BusLinePage));
    EXPECT_EQ(desk->core().generalPrefs().busLineMap[2].enabled, 0);
    std::string after;
    {
        std::ifstream in(prefsPath, std::ios::binary);
        after.assign(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_EQ(after, before);
    // Bus 2 off again: applied.
    d->findChild<QCheckBox *>(QStringLiteral("Bus2Akt"))->setChecked(false);
    d->findChild<QPushButton *>(QStringLiteral("Apply"))->click();
    // Still only the first message: this Apply was accepted.
    EXPECT_EQ(messages.size(), 1);
    desk->HandleMenuCommand(27);
    QApplication::processEvents();
}

TEST_F(DeskSettingsLiveTest, MovingTheBusLinesToAnotherPortTalksToTheStationThere)
{
    startSimulator(sim1, "sxsim-com1");
    startSimulator(sim2, "sxsim-com2");
    makeDesk();
    ASSERT_TRUE(desk->start());
    ASSERT_TRUE(waitForWorkerState(*desk, [&] { return desk->core().link().stationPort() == 1; }, 30000));

    // COM 2 opens the second simulator's link (the device window).
    SettingsDialog *d = openDialog();
    ASSERT_NE(d, nullptr);
    // The device window is modal and holds the test inside showDeviceMap until it closes. The
    // timer is therefore set beforehand; it fires in the window's own event loop, fills in the
    // device and accepts.
    QTimer::singleShot(0, [] {
        auto *window = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        window->findChild<QComboBox *>(QStringLiteral("ComPort02Device"))->setCurrentText(QStringLiteral("sxsim-com2"));
        window->accept();
    });
    d->showDeviceMap();
    d->findChild<QPushButton *>(QStringLiteral("Apply"))->click();
    desk->HandleMenuCommand(27);
    QApplication::processEvents();

    // Now present: the loco line goes to COM 2, a command station too.
    d = openDialog();
    ASSERT_NE(d, nullptr);
    auto *row = d->findChild<QComboBox *>(QStringLiteral("ComPort02Typ"));
    ASSERT_TRUE(row->isEnabled());
    row->setCurrentIndex(d->findChild<QComboBox *>(QStringLiteral("ComPort01Typ"))->currentIndex());
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
    // signal is sent by hand.
    Q_EMIT row->activated(row->currentIndex());
    // The demo's lines 1 and 2 run on the same station and move with it.
    for (int line : {0, 1, 2}) {
        auto *port = d->findChild<QComboBox *>(QStringLiteral("Bus%1Com").arg(line));
        port->setCurrentIndex(port->findData(2));
    }
    d->findChild<QPushButton *>(QStringLiteral("Apply"))->click();
    EXPECT_TRUE(waitForWorkerState(*desk, [&] { return desk->core().link().stationPort() == 2; }, 30000));

    // Track power from the toolbar reaches the second station.
    EXPECT_EQ(ask(sim2, QStringLiteral("power")), QStringLiteral("power off"));
    // The button is ticked first, as a click would do, and then the command is run.
    desk->actions().action(5)->setChecked(true);
    desk->HandleMenuCommand(5);
    EXPECT_TRUE(waitFor([&] { return ask(sim2, QStringLiteral("power")) == QStringLiteral("power on"); }, 30000));
    EXPECT_EQ(ask(sim1, QStringLiteral("power")), QStringLiteral("power off"));
    EXPECT_EQ(whilePaused(*desk, [&] { return desk->core().link().portState(1).state; }), buslink::PortClosed);

    desk->ExitDesk(3);
    // Loaded into a fresh object, so the values checked come from the file written at exit and not
    // from the desk's memory.
    common::GeneralPreferences saved;
    ASSERT_TRUE(common::LoadGeneralPreferences(saved, (folder / "QX_PREF_Alle_V3.pref").string(),
                                               common::ScreenRect{0, 0, 1920, 1080}));
    for (int line : {0, 1, 2})
        EXPECT_EQ(saved.busLineMap[size_t(line)].comPort, 2) << line;
    EXPECT_EQ(saved.locoLinePort, 2);
    EXPECT_EQ(saved.comPort(2)->device, "sxsim-com2");
    EXPECT_EQ(saved.comPort(2)->interfaceRow, saved.comPort(1)->interfaceRow);
}

// The automatic runs' page gives its starting and block speeds in km/h, the unit the runs take
// them in, in every language.
class DeskSettingsUnitsTest : public test::StartedDeskTest {};

TEST_F(DeskSettingsUnitsTest, TheAutomaticRunsSpeedsAreInKmh)
{
    for (int language = 1; language <= 4; ++language) {
        SCOPED_TRACE(language);
        // Languages 1 to 4 are the menu commands 29 to 32.
        desk->HandleMenuCommand(28 + language);
        desk->HandleMenuCommand(27);
        SettingsDialog *d = desk->settingsWindow().dialog();
        ASSERT_NE(d, nullptr);
        for (const char *key : {"AnfahrSpeed", "BlockSpeed"}) {
            auto *field = d->findChild<QLineEdit *>(QString::fromLatin1(key));
            ASSERT_NE(field, nullptr) << key;
            auto *grid = qobject_cast<QGridLayout *>(field->parentWidget()->layout());
            ASSERT_NE(grid, nullptr);
            // The unit has no name to search for, so it is found by place: the label one column to
            // the right of the field in the same grid row. An empty cell or another kind of widget
            // gives null and fails with the field's name.
            const int at = grid->indexOf(field);
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(at, &row, &column, &rows, &columns);
            QLayoutItem *beside = grid->itemAtPosition(row, column + 1);
            auto *unit = beside ? qobject_cast<QLabel *>(beside->widget()) : nullptr;
            ASSERT_NE(unit, nullptr) << key;
            EXPECT_EQ(unit->text(), QStringLiteral("km/h")) << key;
        }
        desk->HandleMenuCommand(27);
        // The dialog must be gone before the next round, where the same command has to open a new
        // one in the next language.
        ASSERT_TRUE(waitFor([&] { return !desk->settingsWindow().isOpen(); }));
    }
}

} // namespace
} // namespace opsdesk
