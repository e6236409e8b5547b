#include "FlasherWindow.h"
#include "FlasherTestSupport.h"

#include "common/AtomicFile.h"
#include "common/ui/QtTestSupport.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include <fstream>

using namespace flasher;
using namespace flasher::test;

namespace
{

void put(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Answers every message box with the given button where it has one, else with its default
// button, and keeps the texts.
struct BoxAnswerer {
    QStringList texts;
    QTimer timer;
    explicit BoxAnswerer(QMessageBox::StandardButton preferred = QMessageBox::NoButton)
    {
        QObject::connect(&timer, &QTimer::timeout, [this, preferred] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                texts << box->text();
                if (preferred != QMessageBox::NoButton && box->button(preferred))
                    box->done(preferred);
                else
                    box->done(box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::Ok);
            }
        });
        timer.start(20);
    }
};

// A data folder whose COM 1 is the simulator (in the boot loader unless told otherwise) and
// whose flasher.pref names the files: "orbaze.hex" for the station, "tobrin.hex" for the
// hand-held.
struct WindowRig {
    explicit WindowRig(const std::string &flasherPref, simulator::Options simOptions = bootLoader())
        : sim(simOptions)
    {
        std::string general = "[ComPorts]\r\n";
        for (int n = 1; n <= 8; ++n)
            general += "ComPort0" + std::to_string(n)
                + "Device = " + (n == 1 ? sim.device() : "/nonexistent/com" + std::to_string(n)) + "\r\n";
        put(data.file("QX_PREF_Alle_V3.pref"), general);
        std::vector<std::pair<int, int>> records;
        for (int a = 0; a < 512; a += 16)
            records.emplace_back(a, 16);
        put(data.file("orbaze.hex"), hexFile(records));
        put(data.file("tobrin.hex"), hexFile({ { 0, 16 } }));
        std::string pref = flasherPref;
        for (size_t at; (at = pref.find("%DATA%")) != std::string::npos;)
            pref.replace(at, 6, data.path());
        put(data.file("flasher.pref"), pref);
        ui::FlasherWindow::Options options;
        options.startHubMenu = false;
        window = std::make_unique<ui::FlasherWindow>(platform::DataFolder(data.path()), std::move(options));
    }
    static simulator::Options bootLoader()
    {
        simulator::Options o;
        o.bootLoader = true;
        return o;
    }
    QPushButton *button(const QString &name) { return window->findChild<QPushButton *>(name); }
    bool runAndWait(QPushButton *b)
    {
        QEventLoop loop;
        QObject::connect(window.get(), &ui::FlasherWindow::jobFinished, &loop, &QEventLoop::quit);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        b->click();
        loop.exec();
        return !window->busy();
    }

    SimOnPty sim;
    TempFolder data;
    std::unique_ptr<ui::FlasherWindow> window;
};

} // namespace

// The flasher speaks German: Qt's file dialog and message-box buttons too.
TEST(FlasherWindowTest, QtsOwnTextsAreGerman)
{
    TempFolder data;
    ui::FlasherWindow::Options options;
    options.startHubMenu = false;
    ui::FlasherWindow window(platform::DataFolder(data.path()), std::move(options));
    QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("q"), QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Ja"));
    QFileDialog dialog(&window);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const auto buttons = dialog.findChildren<QPushButton *>();
    QStringList texts;
    for (QPushButton *b : buttons)
        texts << b->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Abbrechen"))) << texts.join(QLatin1Char('|')).toStdString();
}

TEST(FlasherWindowTest, RememberedStationFileIsFlashedIntoTheSimulator)
{
    WindowRig rig("[ComPort]\r\nPort = 1\r\n[HexDatei]\r\nDatei = %DATA%/orbaze.hex\r\n");
    rig.window->loadRememberedFiles();
    ASSERT_TRUE(rig.window->image(Device::Station).loaded);
    BoxAnswerer answers;
    ASSERT_TRUE(rig.runAndWait(rig.button(QStringLiteral("program0"))));
    ASSERT_FALSE(answers.texts.isEmpty());
    EXPECT_TRUE(answers.texts.last().startsWith(QStringLiteral("Programmierung durchgeführt.")))
        << answers.texts.last().toStdString();
    rig.sim.with([&](simulator::Simulator &s) {
        const auto &mem = s.station()->bootLoader().memory();
        const auto &img = rig.window->image(Device::Station).bytes;
        EXPECT_TRUE(std::equal(img.begin(), img.begin() + 512, mem.begin()));
    });

    rig.window->close();
    const std::string pref = common::readFileBytes(rig.data.file("flasher.pref")).bytes;
    EXPECT_NE(pref.find("Port = 1\r\n"), std::string::npos);
    EXPECT_NE(pref.find("Datei = " + rig.data.file("orbaze.hex") + "\r\n"), std::string::npos);
}

TEST(FlasherWindowTest, SearchPressesThePortOfTheStation)
{
    WindowRig rig("[ComPort]\r\nPort = 12\r\n");
    for (auto *option : rig.window->findChildren<QRadioButton *>())
        EXPECT_FALSE(option->isChecked()) << "a port that does not exist leaves every option unpressed";
    rig.sim.with([](simulator::Simulator &s) {
        s.control("bootloader");
        s.feed(std::vector<uint8_t> { 'R' });
    });
    BoxAnswerer answers;
    // The probe watches for 100 ms only; a loaded machine may make the search miss once.
    for (int attempt = 0; attempt < 3 && rig.window->preferences().port != 1; ++attempt)
        ASSERT_TRUE(rig.runAndWait(rig.button(QStringLiteral("search"))));
    EXPECT_EQ(rig.window->preferences().port, 1);
    int checked = 0;
    for (auto *option : rig.window->findChildren<QRadioButton *>())
        if (option->isChecked())
            checked = option->text().toInt();
    EXPECT_EQ(checked, 1);
    ASSERT_FALSE(answers.texts.isEmpty());
    EXPECT_EQ(answers.texts.last(), QStringLiteral("ORBA Zentrale an ComPort 1 gefunden!    "));
}

namespace
{

// The hand-held's relay on a station that runs normally, its track power off and the
// hand-held in its update mode: the run's only question is whether to start the update.
std::unique_ptr<WindowRig> relayRig()
{
    auto rig = std::make_unique<WindowRig>(
        "[ComPort]\r\nPort = 1\r\n[HexDatei]\r\nDatei1 = %DATA%/tobrin.hex\r\n", simulator::Options {});
    rig->sim.with([](simulator::Simulator &s) {
        EXPECT_EQ(s.control("power off"), "ok");
        EXPECT_EQ(s.control("device on"), "ok");
    });
    rig->window->loadRememberedFiles();
    EXPECT_TRUE(rig->window->image(Device::Tobrin).loaded);
    return rig;
}

bool relayEnded(WindowRig &rig)
{
    return rig.sim.with(
        [](simulator::Simulator &s) { return s.station()->relay().target() == simulator::RelayTarget::None; });
}

} // namespace

// The window goes (as at the program's end) while the relay sends its pages with the window's
// controls locked: the run gives up at once, the unlocking of the controls included, rather
// than wait for a window that waits for the run; the relay is ended at the station.
TEST(FlasherWindowTest, ARelayThatHoldsTheControlsEndsWithTheWindow)
{
    auto rig = relayRig();
    BoxAnswerer answers(QMessageBox::Yes); // the update starts
    rig->button(QStringLiteral("program1"))->click();
    auto *tabs = rig->window->findChild<QTabWidget *>();
    ASSERT_TRUE(common::ui::test::waitFor([&] { return !tabs->isEnabled(); }))
        << "the pages were never sent: " << answers.texts.join(QLatin1Char('|')).toStdString();
    ASSERT_FALSE(relayEnded(*rig));

    rig->window.reset();
    EXPECT_TRUE(relayEnded(*rig));
    ASSERT_EQ(answers.texts.size(), 1) << "the update question only, no fault";
}

// The run's question is open when the window is closed: the run takes it as No at once and
// ends the relay without a page sent, while the question still shows; the window closes after
// the run, and the later answer changes nothing.
TEST(FlasherWindowTest, ARunThatIsToEndTakesItsOpenQuestionAsNo)
{
    auto rig = relayRig();
    QMessageBox *question = nullptr;
    bool runEndedWhileAsked = false;
    // The question's own event loop: the window is closed from there, and the box answered
    // Yes once the run has ended (or the wait for that has given up).
    QTimer inQuestion;
    QObject::connect(&inQuestion, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || question)
            return;
        question = box;
        EXPECT_TRUE(box->text().startsWith(QStringLiteral("HINWEIS"))) << box->text().toStdString();
        rig->window->close();
        runEndedWhileAsked = common::ui::test::waitFor([&] { return !rig->window->busy(); }, 10000);
        box->done(QMessageBox::Yes);
    });
    inQuestion.start(20);
    rig->button(QStringLiteral("program1"))->click();
    ASSERT_TRUE(common::ui::test::waitFor([&] { return question != nullptr && !rig->window->busy(); }));
    EXPECT_TRUE(runEndedWhileAsked) << "the run waited for the answer";
    EXPECT_TRUE(rig->window->isHidden()) << "the window closes once the run has ended";
    EXPECT_TRUE(relayEnded(*rig));
    rig->sim.with([](simulator::Simulator &s) {
        const auto &memory = s.station()->relay().memory(simulator::RelayTarget::Tobrin);
        EXPECT_TRUE(std::all_of(memory.begin(), memory.end(), [](uint8_t b) { return b == 0; }))
            << "no page was sent";
    });
}
