// The tools beside the editor as the user reaches them: the overview list, the printouts,
// the category window and the speed measurement (over sxsim's measuring track).

#include "FakePort.h"
#include "LocoBaseController.h"
#include "MeasureGauge.h"
#include "common/TextLines.h"
#include "common/ui/QtTestSupport.h"
#include "locobase/LocoDatabase.h"
#include "kvtest/FastClock.h"
#include "kvtest/TempFolder.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <filesystem>

namespace loco_base_tools_test {

using namespace locobase;
using namespace locobase::ui;
using common::ui::test::waitFor;
namespace fs = std::filesystem;

namespace {

constexpr int kStationRow = 6;

class LocoTools : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = kvtest::makeTempFolder("kv-locobase-tools");
        fs::copy_file(fs::path(KV_DEMO_DIR) / kLocoDatabaseFileName, m_dir / kLocoDatabaseFileName);
        options.startHubMenu = false;
        options.ports = [this] { return std::make_unique<buslink::test::FakeSerialPort>(m_noPorts); };
        prompts.message = [this](const QString &title, const QString &text) { messages << title + ": " + text; };
        prompts.askYesNo = [this](const QString &title, const QString &text) {
            questions << title + ": " + text;
            return yes;
        };
        prompts.askSave = [](const QString &, const QString &) { return QMessageBox::Discard; };
        prompts.chooseFile = [](const QString &, const QString &, const QString &, int) { return QString(); };
        prompts.askText = [](const QString &, const QString &) { return QString(); };
        prompts.choosePrinter = [this](QPrinter &printer, const QString &job) {
            jobs << job;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdfPath());
            printer.setPageSize(QPageSize(QPageSize::A4));
            return true;
        };
    }
    void TearDown() override
    {
        if (program)
            program->endSession();
        program.reset();
        kvtest::removeTempFolder(m_dir);
    }
    LocoBaseController &start(platform::Clock &clock)
    {
        platform::DataFolder folder(m_dir.string());
        folder.setResourcePath(KV_RESOURCE_DIR);
        program = std::make_unique<LocoBaseController>(folder, clock, options, prompts, log);
        program->start("KVAMenu");
        return *program;
    }
    LocoBaseController &start() { return start(m_clock); }
    LocoEditorForm &form() { return *program->window()->form(); }
    QString t(int n) const { return QString::fromStdString(program->texts().text(n)); }
    QString pdfPath() const { return QString::fromStdString((m_dir / "print.pdf").string()); }
    std::string pdfText() const
    {
        return common::ui::test::pdfText(pdfPath()).toStdString();
    }
    QStringList columnTexts(QTableWidget *table, int column) const
    {
        QStringList texts;
        for (int r = 0; r < table->rowCount(); ++r)
            texts << (table->item(r, column) ? table->item(r, column)->text() : QString());
        return texts;
    }

    fs::path m_dir;
    std::map<std::string, std::shared_ptr<buslink::test::FakePeer>> m_noPorts;
    platform::FakeClock m_clock{500000};
    kvtest::FastClock m_measureClock;   // a measurement faster than real time; lives as long as the program
    common::CollectingLog log;
    LocoBaseController::Options options;
    LocoBaseController::Prompts prompts;
    std::unique_ptr<LocoBaseController> program;
    QStringList messages, questions, jobs;
    bool yes = true;
};

} // namespace

TEST_F(LocoTools, PrintWithoutANameOpensTheListWhichSortsAndShowsALoco)
{
    start();
    program->window()->printAction->trigger();
    LocoListWindow *list = program->tools().listWindow();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    EXPECT_TRUE(questions.isEmpty());
    QTableWidget *table = list->table();
    ASSERT_EQ(table->rowCount(), 18);
    EXPECT_EQ(columnTexts(table, 0).mid(0, 5), (QStringList{"BR 218", "E 94", "ICE 3", "V 100", ""}));
    // BR 218 ran 610 minutes of its 600: its maintenance columns are red.
    EXPECT_EQ(table->item(0, 8)->foreground().color(), QColor(255, 0, 0));
    EXPECT_NE(table->item(1, 8)->foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(table->item(0, 0)->background().color(), QColor(255, 255, 225));
    EXPECT_EQ(table->item(1, 0)->background().color(), QColor(236, 233, 216));

    // A row click shows the loco; a sort by the SX1 address keeps it the current one.
    Q_EMIT table->cellClicked(1, 3);
    EXPECT_EQ(form().nameText(), "E 94");
    EXPECT_EQ(form().addressEdit()->text(), "12");
    Q_EMIT table->horizontalHeader()->sectionClicked(3);
    EXPECT_EQ(columnTexts(table, 3).mid(0, 4), (QStringList{"0", "0", "12", "37"}));
    ASSERT_NE(program->book().current(), nullptr);
    EXPECT_EQ(program->book().current()->name, "E 94");
    // The main window's print command does nothing while the list is open.
    program->window()->printAction->trigger();
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_TRUE(jobs.isEmpty());
}

TEST_F(LocoTools, ListPrintButtonPrintsEveryLocoInTheListsOrder)
{
    start();
    program->window()->printAction->trigger();
    LocoListWindow *list = program->tools().listWindow();
    ASSERT_NE(list, nullptr);
    Q_EMIT list->table()->horizontalHeader()->sectionClicked(3);
    list->findChildren<QPushButton *>().first()->click();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0], t(154) + ": " + t(162));
    EXPECT_EQ(jobs, QStringList{"test"});
    const std::string text = pdfText();
    const size_t e94 = text.find("E 94"), br218 = text.find("BR 218");
    ASSERT_NE(e94, std::string::npos) << text;
    ASSERT_NE(br218, std::string::npos);
    EXPECT_LT(e94, br218);   // address 12 before 37
    EXPECT_NE(text.find("ICE 3"), std::string::npos);
    EXPECT_NE(text.find("Gefahren"), std::string::npos);
}

TEST_F(LocoTools, PrintWithALocoShownOffersItsDataSheet)
{
    start();
    form().setNameText(QStringLiteral("E 94"));
    program->nameEdited(QStringLiteral("E 94"));
    yes = false;
    program->window()->printAction->trigger();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0], t(154) + ": " + t(155));
    EXPECT_TRUE(jobs.isEmpty());
    yes = true;
    program->window()->printAction->trigger();
    EXPECT_EQ(jobs, QStringList{"Lok-DB"});
    const std::string text = pdfText();
    EXPECT_NE(text.find("KALVORA " + program->texts().text(160)), std::string::npos) << text;
    EXPECT_NE(text.find("E 94"), std::string::npos);
    EXPECT_NE(text.find("FS31:"), std::string::npos);
    EXPECT_EQ(program->tools().listWindow(), nullptr);
}

// The names a user meets outside the windows' own texts follow the program's language: the print
// jobs, the data sheet's speed steps, the import's file requester and the name a throttle gives
// a loco without one. German keeps its words.
TEST_F(LocoTools, JobNamesStepLabelsImportRequesterAndThrottleNameFollowTheLanguage)
{
    struct Case {
        int language;
        const char *sheetJob, *listJob, *step, *importTitle, *importPattern, *throttleName;
    };
    QStringList requesters;
    prompts.chooseFile = [&](const QString &title, const QString &, const QString &pattern, int) {
        requesters << title + " | " + pattern;
        return QString();
    };
    start();
    for (const Case &c : {Case{2, "Loco DB", "Locomotive list", "St07:", "RorOD V2 import", "V2 loco database (QX_RorOD.dat)", "Loco12"},
                          Case{3, "DB loco", "Elenco locomotive", "Gr07:", "Importazione RorOD V2", "Database loco V2 (QX_RorOD.dat)", "Loco12"},
                          Case{4, "BD loco", "Liste des locomotives", "Cr07:", "Import RorOD V2", "Base de locos V2 (QX_RorOD.dat)", "Loco12"},
                          Case{1, "Lok-DB", "test", "FS07:", "RorOD V2 Import", "V2 locobase (QX_RorOD.dat)", "Lok12"}}) {
        SCOPED_TRACE(c.language);
        program->setLanguage(c.language);
        jobs.clear();
        requesters.clear();

        form().setNameText(QStringLiteral("E 94"));
        program->nameEdited(QStringLiteral("E 94"));
        program->window()->printAction->trigger();
        EXPECT_EQ(jobs, QStringList{c.sheetJob});
        const std::string sheet = pdfText();
        EXPECT_NE(sheet.find(c.step), std::string::npos) << sheet;
        if (c.language != 1)
            EXPECT_EQ(sheet.find("FS07:"), std::string::npos) << sheet;

        jobs.clear();
        form().setNameText(QString());
        program->window()->printAction->trigger();
        ASSERT_NE(program->tools().listWindow(), nullptr);
        program->tools().listWindow()->findChildren<QPushButton *>().first()->click();
        EXPECT_EQ(jobs, QStringList{c.listJob});
        program->tools().listWindow()->close();

        program->window()->importAction->trigger();
        EXPECT_EQ(requesters, QStringList{QString(c.importTitle) + " | " + c.importPattern});

        // A throttle opened with no name names the loco after its address.
        form().setNameText(QString());
        form().addressEdit()->setText(QStringLiteral("12"));
        program->window()->throttleAction->trigger();
        EXPECT_EQ(form().nameText(), c.throttleName);
    }
}

TEST_F(LocoTools, CategoryRenamedIsOnDiskWhenTheWindowCloses)
{
    start();
    program->window()->categoryAction->trigger();
    CategoryWindow *window = program->tools().categoryWindow();
    ASSERT_NE(window, nullptr);
    program->window()->categoryAction->trigger();
    EXPECT_EQ(program->tools().categoryWindow(), window);
    // Apply with no row chosen changes nothing.
    window->nameEdit()->setText(QStringLiteral("nichts"));
    window->apply();
    EXPECT_EQ(window->names(), program->texts().categories);

    window->table()->selectRow(2);
    EXPECT_EQ(window->numberLabel()->text(), "3");
    window->nameEdit()->setText(QStringLiteral("Güter, schwer"));
    window->apply();
    EXPECT_EQ(window->numberLabel()->text(), "");
    window->apply();   // a second apply changes nothing
    EXPECT_EQ(window->names()[3], "Güter, schwer");
    EXPECT_NE(program->texts().categories[3], "Güter, schwer");   // not before the window closes
    window->close();
    EXPECT_EQ(program->texts().categories[3], "Güter, schwer");
    const common::TextLinesResult lines = common::readTextLines((m_dir / kCategoryFileName).string());
    ASSERT_TRUE(lines.ok);
    ASSERT_EQ(lines.lines.size(), 20u);
    EXPECT_EQ(lines.lines[2], " 03, Güter, schwer");
    // The form shows the new name for a loco of category 3.
    form().setNameText(QStringLiteral("E 94"));
    program->nameEdited(QStringLiteral("E 94"));
    EXPECT_EQ(program->window()->form()->form().category, "03  Güter, schwer");
}

TEST_F(LocoTools, MeasureWindowNeedsANameAndAddressAndComputesTheTrackLength)
{
    start();
    program->window()->measureAction->trigger();
    EXPECT_EQ(program->tools().measureWindow(), nullptr);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], t(168) + ": " + t(169) + t(141));
    form().setNameText(QStringLiteral("Neu"));
    program->window()->measureAction->trigger();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[1], t(168) + ": " + t(169) + t(142));

    form().setNameText(QStringLiteral("E 94"));
    program->nameEdited(QStringLiteral("E 94"));
    program->window()->measureAction->trigger();
    MeasureWindow *window = program->tools().measureWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    window->field(MeasureField::Radius)->setText(QStringLiteral("100"));
    EXPECT_EQ(window->field(MeasureField::TrackLength)->text(), "628");
    EXPECT_EQ(program->tools().measureSettings().trackLength, 628);
    window->field(MeasureField::Radius)->setText(QString());
    EXPECT_EQ(window->field(MeasureField::TrackLength)->text(), "0");

    // The link does not answer: no run.
    window->startRun();
    EXPECT_EQ(messages.last(), t(169) + ": " + t(165));
    EXPECT_FALSE(window->running());
}

TEST_F(LocoTools, MeasureSettingsAreKeptInThePreferenceFile)
{
    start();
    form().setNameText(QStringLiteral("E 94"));
    program->nameEdited(QStringLiteral("E 94"));
    program->window()->measureAction->trigger();
    MeasureWindow *window = program->tools().measureWindow();
    ASSERT_NE(window, nullptr);
    window->scaleCombo()->setCurrentIndex(3);
    window->field(MeasureField::Radius)->setText(QStringLiteral("100"));
    window->field(MeasureField::FeedbackAddress)->setText(QStringLiteral("20"));
    window->field(MeasureField::Bit1)->setText(QStringLiteral("1"));
    window->field(MeasureField::Bit2)->setText(QStringLiteral("2"));
    window->busCombo()->setCurrentIndex(1);
    program->window()->exitAction->trigger();
    program.reset();

    start();
    EXPECT_EQ(program->tools().measureSettings().scale, "H0  1/87");
    EXPECT_EQ(program->tools().measureSettings().trackLength, 628);
    EXPECT_EQ(program->tools().measureSettings().bus, 1);
    form().setNameText(QStringLiteral("E 94"));
    program->nameEdited(QStringLiteral("E 94"));
    program->window()->measureAction->trigger();
    window = program->tools().measureWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->scaleCombo()->currentText(), "H0  1/87");
    EXPECT_EQ(window->field(MeasureField::Radius)->text(), "100");
    EXPECT_EQ(window->field(MeasureField::TrackLength)->text(), "628");
    EXPECT_EQ(window->field(MeasureField::Bit2)->text(), "2");
}

// sxsim's command station with a measuring track on a pseudo-terminal; an SX2 loco is
// measured from step 50 to 60 and its speeds go into the form.
TEST_F(LocoTools, Sx2LocoIsMeasuredOnSxsimsMeasuringTrack)
{
    // The loco's time runs twice as fast as real time: sxsim's loco runs at twice its speed and
    // the measurement counts on a clock twice as fast, so every lap, pause and ramp takes half
    // its time and the speeds come out as at real time. The link keeps real time (its
    // time-outs), and sxsim answers at full speed, so the station takes the ramps' speed
    // commands as fast as they come. Not faster: a lap then takes 3 to 4 s and a sensor pass
    // over 400 ms, so a program held up for 300 ms on a busy machine still measures within the
    // 10 % allowed below and sees every pass (four times as fast, laps were measured 10 % off
    // under the sanitizers on a loaded machine).
    constexpr int kTopSpeedMmPerS = 100;
    constexpr int64_t kTimeFactor = 2;
    m_measureClock.factor = kTimeFactor;
    options.measureClock = &m_measureClock;
    const std::string link = (m_dir / "station").string();
    common::ui::test::ChildProcess sxsim{"quit\n"};
    sxsim.start(QString::fromUtf8(KV_BIN_DIR) + QStringLiteral("/sxsim"),
                {QStringLiteral("--kind"), QStringLiteral("5"), QStringLiteral("--link"), QString::fromStdString(link),
                 QStringLiteral("--full-speed"), QStringLiteral("--measure-track"),
                 QStringLiteral("0:20:1:2,length=300,top=%1").arg(kTopSpeedMmPerS * kTimeFactor)});
    ASSERT_TRUE(sxsim.waitForStarted(30000));
    ASSERT_TRUE(sxsim.waitForReadyRead(30000));
    sxsim.readLine();
    common::GeneralPreferences prefs;
    prefs.busLineMap[0] = {1, 1, 0};
    for (int n = 1; n <= 8; ++n)
        prefs.comPort(n)->used = n == 1;
    prefs.comPort(1)->interfaceRow = int8_t(kStationRow);
    prefs.comPort(1)->baudChoice = 0;
    prefs.comPort(1)->device = link;
    ASSERT_TRUE(common::SaveGeneralPreferences(prefs, (m_dir / std::string(common::kGeneralPreferencesFileName)).string(),
                                               common::ScreenRect{0, 0, 1400, 1000})
                    .ok);
    options.ports = nullptr;
    start(platform::SystemClock::instance());
    ASSERT_TRUE(waitFor([&] { return program->busLink().link().linkAnswering(); }, 30000));

    form().setNameText(QStringLiteral("ICE 3"));
    program->nameEdited(QStringLiteral("ICE 3"));
    ASSERT_EQ(form().formatCombo()->currentIndex(), 1);
    program->window()->measureAction->trigger();
    MeasureWindow *window = program->tools().measureWindow();
    ASSERT_NE(window, nullptr);
    window->scaleCombo()->setCurrentIndex(3);
    window->field(MeasureField::TrackLength)->setText(QStringLiteral("300"));
    window->field(MeasureField::FeedbackAddress)->setText(QStringLiteral("20"));
    window->field(MeasureField::Bit1)->setText(QStringLiteral("1"));
    window->field(MeasureField::Bit2)->setText(QStringLiteral("2"));
    window->warmUpEdit()->setText(QStringLiteral("1"));
    window->field(MeasureField::StartStep)->setText(QStringLiteral("50"));
    window->field(MeasureField::EndStep)->setText(QStringLiteral("60"));
    window->startRun();
    ASSERT_TRUE(window->running()) << messages.join('\n').toStdString();
    EXPECT_TRUE(questions.last().contains(QStringLiteral("12\t (47)"))) << questions.last().toStdString();
    EXPECT_FALSE(window->startButton()->isEnabled());
    // The gauge follows the sensors as the loco passes them.
    EXPECT_TRUE(waitFor([&] { return window->gauge()->sensor1(); }, 60000));
    ASSERT_TRUE(waitFor([&] { return !window->running(); }, 240000)) << window->statusLabel()->text().toStdString();

    // Start 50 becomes step 47 (index 12), end 60 stays (index 15): four laps.
    QTableWidget *results = window->results();
    ASSERT_EQ(results->rowCount(), 4);
    EXPECT_EQ(columnTexts(results, 0), (QStringList{"60", "56", "51", "47"}));
    for (int r = 0; r < 4; ++r) {
        const double speed = results->item(r, 2)->text().toDouble();
        // The top speed x step / 127 in H0.
        const double expected = kTopSpeedMmPerS * results->item(r, 0)->text().toDouble() / 127.0 / 3.1929481;
        EXPECT_NEAR(speed, expected, expected * 0.1) << r;
    }
    // Slower by the step: the first and last laps, whose steps lie further apart than the
    // measurement's spread on a loaded machine (neighbouring steps 47 and 51 do not).
    EXPECT_GT(results->item(0, 2)->text().toDouble(), results->item(3, 2)->text().toDouble());
    // Accepted: the speeds stand in the fields of their internal steps.
    EXPECT_EQ(form().speedField(15)->text(), results->item(0, 2)->text());
    EXPECT_EQ(form().speedField(12)->text(), results->item(3, 2)->text());
    EXPECT_EQ(program->busLink().link().currentSlot(), kNoSlot);
}

} // namespace loco_base_tools_test
