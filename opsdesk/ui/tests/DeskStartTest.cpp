#include "DeskTestSupport.h"
#include "buslinktest/LinkAccess.h"
#include "BusMonitorWindow.h"
#include "common/Cp1252.h"
#include "common/LanguageTexts.h"

#include "common/Val.h"
#include "diagram/HitGrid.h"
#include "opsdesk/DeskMonitors.h"
#include "opsdesk/ObjectProtocol.h"
#include "platform/Clock.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QTreeView>
#include <QMessageBox>
#include <QImage>
#include <QLabel>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace opsdesk {
namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

using test::waitFor;
using test::waitForWorkerState;
using test::whilePaused;

// The desk on a fresh copy of the demo data folder, without hardware (COM 1 points at a
// device that does not exist).
class DeskStartTest : public test::DemoFolderTest {
protected:
    void SetUp() override
    {
        DemoFolderTest::SetUp();
        makeDesk();
    }
    std::pair<int, int> blockPixel(int &block) { return pixelOf(diagram::HitBlock, 0, &block); }
    // The desk made anew over preferences that name English.
    void remakeInEnglish()
    {
        std::string english = readAll(folder / "QX_PREF_opsdesk_V3.pref");
        english.replace(english.find("Sprache = 1"), 11, "Sprache = 2");
        std::ofstream(folder / "QX_PREF_opsdesk_V3.pref", std::ios::binary) << english;
        desk.reset();
        makeDesk();
    }
};

TEST_F(DeskStartTest, StartsOnTheDemoLayoutAndShowsTheDiagram)
{
    ASSERT_TRUE(desk->start());
    ASSERT_NE(desk->mainWindow(), nullptr);
    EXPECT_TRUE(desk->mainWindow()->windowTitle().contains(QStringLiteral("Demo.bws")));
    EXPECT_EQ(whilePaused(*desk, [&] { return desk->core().layout().diagramLoaded; }), 1);

    // The picture holds more than the background: the tracks are drawn.
    QImage picture = desk->diagram().surface().snapshot();
    ASSERT_FALSE(picture.isNull());
    const QRgb background = picture.pixel(0, 0);
    int drawn = 0;
    for (int y = 0; y < std::min(picture.height(), 800); y += 3)
        for (int x = 0; x < std::min(picture.width(), 1200); x += 3)
            drawn += picture.pixel(x, y) != background;
    EXPECT_GT(drawn, 500);
    desk->mainWindow()->grab().save(QString::fromUtf8(KV_RENDER_DIR) + QStringLiteral("/desk_demo.png"));

    EXPECT_TRUE(desk->mainWindow()->statusField(0)->text().startsWith(QStringLiteral("Seite 1 ")));
}

TEST_F(DeskStartTest, ClickOnABlockWithoutRoutesLogsItThroughTheWorker)
{
    ASSERT_TRUE(desk->start());
    int block = 0;
    auto [x, y] = blockPixel(block);
    ASSERT_GT(block, 0);
    // Blocks that routes start from make a pending start instead; pick the message by case.
    bool starts = false;
    whilePaused(*desk, [&] {
        for (const auto &r : desk->core().layout().routes)
            starts |= r.firstBlock == block;
    });
    desk->diagramClicked(x, y, Qt::LeftButton, Qt::NoModifier, false);
    QLabel *field = desk->mainWindow()->statusField(5);
    const QString number = QString::asprintf("%03d", block);
    if (starts)
        EXPECT_TRUE(waitFor([&] { return field->text().contains(number); })) << field->text().toStdString();
    else
        EXPECT_TRUE(waitFor([&] { return field->text().contains(QStringLiteral("Block ") + number); }))
            << field->text().toStdString();
}

TEST_F(DeskStartTest, OrderlyExitWritesBothPreferenceFilesAndTheTrace)
{
    ASSERT_TRUE(desk->start());
    const std::string generalBefore = readAll(folder / "QX_PREF_Alle_V3.pref");
    fs::remove(folder / "QX_PREF_opsdesk_V3.pref");
    desk->HandleMenuCommand(87);   // trace file on
    ASSERT_TRUE(waitFor([&] { return desk->core().log().traceOpen(); }));
    bool finished = false;
    QObject::connect(desk.get(), &DeskController::finished, [&] { finished = true; });
    desk->ExitDesk(3);
    EXPECT_TRUE(finished);
    EXPECT_TRUE(fs::exists(folder / "QX_PREF_opsdesk_V3.pref"));
    const std::string general = readAll(folder / "QX_PREF_Alle_V3.pref");
    EXPECT_NE(general.find("AutoLoadBWS = Demo.bws"), std::string::npos);
    const std::string trace = readAll(folder / "QX_TRACE.TXT");
    EXPECT_FALSE(trace.empty());
    EXPECT_EQ(trace.find('\n') != std::string::npos ? trace[trace.find('\n') - 1] : '\r', '\r');
}

// The trace entry's tick follows whether the trace file is open: a file that cannot be created
// leaves it unticked (the failure is logged), one that opens ticks it, closing unticks it; the
// menu and Ctrl+T go the same way.
TEST_F(DeskStartTest, TheTraceEntryIsTickedOnlyWhileTheTraceFileIsOpen)
{
    ASSERT_TRUE(desk->start());
    QAction *entry = desk->actions().action(87);
    ASSERT_TRUE(entry->isCheckable());
    // A folder in the file's place: the file cannot be created.
    fs::create_directory(folder / "QX_TRACE.TXT");
    entry->trigger();   // as the menu does: Qt ticks the entry before the desk hears of it
    auto *logField = desk->mainWindow()->findChild<QLabel *>(QStringLiteral("statusField5"));
    ASSERT_NE(logField, nullptr);
    ASSERT_TRUE(waitFor([&] { return logField->text().contains(QStringLiteral("QX_TRACE.TXT")); }))
        << logField->text().toStdString();
    EXPECT_TRUE(waitFor([&] { return !entry->isChecked(); }, 5000)) << "the failed opening leaves the tick on";
    EXPECT_FALSE(desk->core().log().traceOpen());

    fs::remove(folder / "QX_TRACE.TXT");
    desk->HandleMenuCommand(87);   // Ctrl+T
    ASSERT_TRUE(waitFor([&] { return desk->core().log().traceOpen(); }));
    EXPECT_TRUE(waitFor([&] { return entry->isChecked(); }, 5000));
    entry->trigger();
    ASSERT_TRUE(waitFor([&] { return !desk->core().log().traceOpen(); }));
    EXPECT_TRUE(waitFor([&] { return !entry->isChecked(); }, 5000));
}

TEST_F(DeskStartTest, DoubleClickOnABlockOpensTheBlockRequestWindowWithIt)
{
    ASSERT_TRUE(desk->start());
    int block = 0;
    auto [x, y] = blockPixel(block);
    ASSERT_GT(block, 0);
    ASSERT_NE(desk->blockRequestWindow(), nullptr);
    EXPECT_FALSE(desk->blockRequestWindow()->isOpen());
    desk->diagramClicked(x, y, Qt::LeftButton, Qt::NoModifier, true);
    ASSERT_TRUE(desk->blockRequestWindow()->isOpen());
    EXPECT_EQ(desk->blockRequestWindow()->blockNumber(), block);
    EXPECT_TRUE(desk->actions().action(75)->isChecked());
    // The worker answers with the block's state.
    EXPECT_TRUE(waitFor([&] { return !desk->blockRequestWindow()->stateText()->text().isEmpty(); }));
}

// Ctrl held at the click on a turnout travels with the command: the coupled turnout (the
// demo's W2 follows W5) stays; a click without Ctrl makes it follow again.
TEST_F(DeskStartTest, CtrlAtATurnoutClickLeavesTheCoupledTurnout)
{
    ASSERT_TRUE(desk->start());
    auto t = [&](int n) -> const diagram::Turnout & { return desk->core().layout().turnouts[size_t(n)]; };
    ASSERT_EQ(whilePaused(*desk, [&] { return t(5).coupledTurnout; }), 2);
    const auto [x, y] = pixelOf(diagram::HitTurnout, 5);
    ASSERT_GE(x, 0);
    desk->diagramClicked(x, y, Qt::LeftButton, Qt::ControlModifier, false);
    ASSERT_TRUE(waitForWorkerState(*desk, [&] { return t(5).shownPosition == 1; }));
    EXPECT_EQ(whilePaused(*desk, [&] { return t(2).shownPosition; }), 0);
    desk->diagramClicked(x, y, Qt::LeftButton, Qt::NoModifier, false);
    ASSERT_TRUE(waitForWorkerState(*desk, [&] { return t(5).shownPosition == 0; }));
    desk->diagramClicked(x, y, Qt::LeftButton, Qt::NoModifier, false);
    ASSERT_TRUE(waitForWorkerState(*desk, [&] { return t(5).shownPosition == 1; }));
    EXPECT_TRUE(waitForWorkerState(*desk, [&] { return t(2).shownPosition == 1; }));
}

// A turnout or signal switched by a click on the diagram writes its line in the object
// protocol that follows it; a click on another object writes none.
TEST_F(DeskStartTest, ManualClicksWriteTheirObjectProtocolLines)
{
    ASSERT_TRUE(desk->start());
    const auto &layout = desk->core().layout();
    ObjectProtocol &protocol = desk->core().monitors().objectProtocol();
    const ObjectProtocol::Limits limits = whilePaused(*desk, [&] {
        return ObjectProtocol::Limits{int(layout.blocks.size()) - 1, int(layout.signals.size()) - 1,
                                      int(layout.turnouts.size()) - 1, {}};
    });
    auto rowsWith = [&](const std::string &part) {
        int n = 0;
        for (const auto &r : protocol.rows())
            n += r.find(part) != std::string::npos;
        return n;
    };
    const diagram::Turnout t = whilePaused(*desk, [&] { return layout.turnouts[1]; });
    const auto [tx, ty] = pixelOf(diagram::HitTurnout, 1);
    ASSERT_GE(tx, 0);
    protocol.choose(ObjectProtocol::Turnout, "1", true, limits);
    desk->diagramClicked(tx, ty, Qt::LeftButton, Qt::NoModifier, false);
    const std::string turnoutLine = "Weiche 001  (" + std::to_string(t.busLine) + ":" +
                                    common::zeroPadded(t.address, 3) + ":" + std::to_string(t.bit) +
                                    "),  Gleisbild                  manuell   -> umschalten";
    EXPECT_TRUE(waitFor([&] { return rowsWith(turnoutLine) == 1; })) << turnoutLine;

    int signal = 0;
    const auto [sx, sy] = pixelOf(diagram::HitSignal, 0, &signal);
    ASSERT_GT(signal, 0);
    const diagram::Signal s = whilePaused(*desk, [&] { return layout.signals[size_t(signal)]; });
    desk->diagramClicked(tx, ty, Qt::LeftButton, Qt::NoModifier, false);   // followed: a second line
    EXPECT_TRUE(waitFor([&] { return rowsWith(turnoutLine) == 2; }));
    protocol.choose(ObjectProtocol::Signal, std::to_string(signal), true, limits);
    desk->diagramClicked(tx, ty, Qt::LeftButton, Qt::NoModifier, false);   // not followed now
    desk->diagramClicked(sx, sy, Qt::LeftButton, Qt::NoModifier, false);
    const std::string signalLine = "Signal " + common::zeroPadded(signal, 3) + "  (" + std::to_string(s.busLine) + ":" +
                                   common::zeroPadded(s.address, 3) + ":" + std::to_string(s.bit) +
                                   "),  Gleisbild manuell   ";
    EXPECT_TRUE(waitFor([&] { return rowsWith(signalLine) == 1; })) << signalLine;
    EXPECT_EQ(rowsWith(turnoutLine), 2);
}

TEST_F(DeskStartTest, OperatingStateSurvivesARestart)
{
    ASSERT_TRUE(desk->start());
    auto &link = desk->core().link();
    const int otherBusBefore = whilePaused(*desk, [&] { return link.image().get(0, 12); });
    desk->core().post(WorkerCommand{cmd::ClickTurnout, 1, 2, 6});
    auto commanded = [&] { return int(desk->core().layout().turnouts[1].commandedPosition); };
    ASSERT_TRUE(waitForWorkerState(*desk, [&] { return commanded() == 1; })) << whilePaused(*desk, commanded);
    // What is kept is the bus image: the turnout's write must have reached it.
    ASSERT_TRUE(waitFor([&] { return (link.image().get(1, 12) & 0x01) != 0; }));
    // COM 1 (not open here) also carries bus 0: the write, once taken from the queue, is not
    // taken for bus 0's byte as well (on the restart that byte would come back first and
    // undo the turnout).
    ASSERT_TRUE(waitForWorkerState(*desk, [&] { return link.writeQueue().empty(); }));
    EXPECT_EQ(whilePaused(*desk, [&] { return link.image().get(0, 12); }), otherBusBefore);
    desk->ExitDesk(3);
    desk.reset();

    makeDesk();
    ASSERT_TRUE(desk->start());
    // Turnout 1 of the demo is bus line 1, address 12, bit 1: the bus bytes come back.
    EXPECT_EQ(desk->core().link().image().get(1, 12) & 0x01, 0x01);
    EXPECT_EQ(whilePaused(*desk, [&] { return desk->core().layout().turnouts[1].shownPosition; }), 1);
}

TEST_F(DeskStartTest, PageItemsScrollToTheirPageAndOthersChangeNothing)
{
    ASSERT_TRUE(desk->start());
    QLabel *field = desk->mainWindow()->statusField(0);
    const int count = desk->diagram().pages().PageCount();
    ASSERT_GE(count, 2);
    desk->HandleMenuCommand(366 + 2);
    EXPECT_EQ(field->text(), QStringLiteral("Seite 2 von %1").arg(count));
    EXPECT_EQ(DeskController::pageOfMenuItem(316), 20);
    EXPECT_EQ(DeskController::pageOfMenuItem(326), 10);
    EXPECT_EQ(DeskController::pageOfMenuItem(338), 21);
    desk->HandleMenuCommand(366 + count + 1);   // no such page
    EXPECT_EQ(field->text(), QStringLiteral("Seite 2 von %1").arg(count));
}

TEST_F(DeskStartTest, RouteTraceWindowShowsARouteBeingSet)
{
    ASSERT_TRUE(desk->start());
    desk->HandleMenuCommand(60);
    RouteTraceWindow *trace = desk->routeTraceWindow();
    ASSERT_NE(trace, nullptr);
    ASSERT_TRUE(trace->isOpen());
    EXPECT_TRUE(desk->actions().action(60)->isChecked());
    desk->core().post(WorkerCommand{cmd::RequestRoute, 1, 1});
    ASSERT_TRUE(waitForWorkerState(*desk, [&] { return desk->core().layout().routes[1].state == 5; }, 30000));
    EXPECT_TRUE(waitFor([&] {
        for (int i = 0; i < trace->list()->topLevelItemCount(); ++i)
            if (!trace->list()->topLevelItem(i)->text(0).isEmpty())
                return true;
        return false;
    }));
    // The list follows the window's size.
    trace->resize(900, 600);
    EXPECT_TRUE(waitFor([&] { return trace->list()->geometry() == QRect(2, 52, 897, 548); }))
        << trace->list()->geometry().width() << "x" << trace->list()->geometry().height();
    desk->HandleMenuCommand(60);   // closes it again
    EXPECT_FALSE(trace->isOpen());
    EXPECT_FALSE(desk->actions().action(60)->isChecked());
}

// The English desk's route trace window and bus monitor speak English: a request refused for a
// set route names its asker in English (the trace file keeps the German word), and the monitor's
// title, line options, their tips and its status line are the desk's.
TEST_F(DeskStartTest, TheRouteTraceAndTheBusMonitorSpeakTheDesksLanguage)
{
    remakeInEnglish();
    ASSERT_TRUE(desk->start());
    desk->HandleMenuCommand(60);
    RouteTraceWindow *trace = desk->routeTraceWindow();
    ASSERT_NE(trace, nullptr);
    ASSERT_TRUE(trace->isOpen());
    desk->core().post(WorkerCommand{cmd::RequestRoute, 1, 1});
    ASSERT_TRUE(waitForWorkerState(*desk, [&] { return desk->core().layout().routes[1].state == 5; }, 30000));
    desk->core().post(WorkerCommand{cmd::RequestRoute, 1, 1});
    QString refused;
    EXPECT_TRUE(waitFor([&] {
        for (int i = 0; i < trace->list()->topLevelItemCount(); ++i)
            if (const QString last = trace->list()->topLevelItem(i)->text(5); last.startsWith("cannot be requested")) {
                refused = last;
                return true;
            }
        return false;
    }));
    EXPECT_TRUE(refused.contains(QStringLiteral("    Loco:"))) << refused.toStdString();
    EXPECT_FALSE(refused.contains(QStringLiteral("Lok"))) << refused.toStdString();

    desk->HandleMenuCommand(65);
    BusMonitorWindow *monitor = desk->monitors().busMonitor();
    ASSERT_NE(monitor, nullptr);
    EXPECT_EQ(monitor->windowTitle(), QStringLiteral("Bus monitor"));
    EXPECT_EQ(monitor->lineOptions()->button(0)->text(), QStringLiteral("Loco"));
    EXPECT_TRUE(monitor->lineOptions()->button(0)->toolTip().startsWith(QStringLiteral("Locos on COM port ")));
    EXPECT_EQ(monitor->lineOptions()->button(3)->text(), QStringLiteral("Bus 3"));
    EXPECT_TRUE(monitor->lineOptions()->button(3)->toolTip().startsWith(QStringLiteral("Bus 3 on COM port ")));
    EXPECT_TRUE(waitFor([&] { return monitor->statusLabel()->text().startsWith(QStringLiteral("Bus line 0,")); }))
        << monitor->statusLabel()->text().toStdString();
    desk->ExitDesk(3);
}

// The English desk's object protocol window and its file "KALVORA_Objekt_Protokoll.txt" show
// the lines in English, the file the window's rows byte for byte (code page 1252) in the same
// layout: a route followed while it is requested and set, then a turnout followed while it is
// switched by a click on the diagram.
TEST_F(DeskStartTest, TheObjectProtocolWindowAndItsFileSpeakTheDesksLanguage)
{
    remakeInEnglish();
    ASSERT_TRUE(desk->start());
    desk->HandleMenuCommand(587);
    ObjectProtocolWindow *window = desk->monitors().objectProtocol();
    ASSERT_NE(window, nullptr);
    const ObjectProtocol &protocol = desk->core().monitors().objectProtocol();
    const fs::path file = folder / ObjectProtocol::kFileName;
    // Follows the object (kind list entry, number) with the file on; the rows it logged come
    // back with the file's lines once the file is closed again.
    struct Logged {
        std::vector<std::string> rows; // the window's rows of the events, oldest first
        std::vector<std::string> lines; // the file's lines of the events, as bytes
    };
    auto follow = [&](int kind, const char *number, const std::function<void()> &act,
                      const std::function<bool(const std::string &)> &done) {
        window->kindList()->setCurrentIndex(kind);
        window->numberField()->setText(QString::fromLatin1(number));
        if (!window->watchToggle()->isChecked())
            window->watchToggle()->click();
        EXPECT_TRUE(waitFor([&] { return protocol.on(); }));
        window->fileSwitch()->click();
        EXPECT_TRUE(waitFor([&] { return protocol.fileOpen(); }));
        const size_t before = protocol.rows().size();
        act();
        const auto finished = [&] {
            const std::vector<std::string> rows = protocol.rows();
            return std::any_of(rows.begin(), rows.end() - long(before), done);
        };
        EXPECT_TRUE(waitFor(finished, 30000));
        // The worker waits while the file closes, so that the rows taken are those of the file.
        const std::vector<std::string> rows = whilePaused(*desk, [&] {
            window->fileSwitch()->click();
            return protocol.rows();
        });
        EXPECT_FALSE(protocol.fileOpen());
        // Newest first: the file's closing row, the events, the file's opening row.
        const common::LanguageTexts &texts = desk->core().texts();
        const auto closed = std::find(rows.begin(), rows.end(), texts.uiText(716));
        const auto opened = std::find(closed, rows.end(), texts.uiText(715));
        EXPECT_NE(opened, rows.end());
        Logged logged;
        for (auto row = std::make_reverse_iterator(opened); row != std::make_reverse_iterator(closed + 1); ++row)
            logged.rows.push_back(*row);
        std::istringstream in(readAll(file));
        std::string line;
        std::vector<std::string> all;
        while (std::getline(in, line)) {
            EXPECT_TRUE(!line.empty() && line.back() == '\r') << line;
            all.push_back(line.substr(0, line.size() - 1));
        }
        // The frame: the opening line, an empty line, the events, an empty line, the closing line.
        EXPECT_GE(all.size(), 4u);
        if (all.size() >= 4)
            logged.lines.assign(all.begin() + 2, all.end() - 2);
        return logged;
    };
    const auto text = [](const std::string &line) { return line.size() > 36 ? line.substr(36) : std::string(); };
    // Each row and file line: time, tick count, row count, then the text; the file counts the
    // row it adds, the list counted before it.
    auto sameLayout = [&](const Logged &logged) {
        ASSERT_EQ(logged.rows.size(), logged.lines.size());
        for (size_t i = 0; i < logged.rows.size(); ++i) {
            const std::string &row = logged.rows[i], &line = logged.lines[i];
            ASSERT_GT(row.size(), 36u) << row;
            ASSERT_GT(line.size(), 36u) << line;
            EXPECT_EQ(row.substr(0, 25), line.substr(0, 25));
            EXPECT_EQ(common::Val(line.substr(25, 6)), common::Val(row.substr(25, 6)) + 1) << row << "\n" << line;
            EXPECT_EQ(row.substr(31, 5), "     ");
            EXPECT_EQ(line.substr(31, 5), "     ");
            EXPECT_EQ(text(line), common::utf8ToCp1252(text(row)));
        }
    };
    // No German word of the lines' fixed parts reaches the English window.
    const char *const german[] = { "Fahrstrasse", "anfordern", "Anforderung", "Strasse", "ausf", "aktivieren",
        "Weiche", "gerade", "schalten", "Gleisbild", "manuell", "wurde", "frei", "belegt", "ngefordert", "Lok ",
        "ist ", "-> ein" };
    auto speaksEnglish = [&](const Logged &logged) {
        for (const auto *lines : {&logged.rows, &logged.lines})
            for (const std::string &row : *lines)
                for (const char *word : german)
                    EXPECT_EQ(row.find(word), std::string::npos) << word << " in: " << row;
    };
    auto shown = [&](const Logged &logged, const std::string &wanted) {
        return std::count_if(logged.rows.begin(), logged.rows.end(),
            [&](const std::string &row) { return text(row) == wanted; });
    };

    // Route 1, requested by hand: its check, the elements it sets, and that it is set.
    const Logged route = follow(
        2, "1", [&] { desk->core().post(WorkerCommand { cmd::RequestRoute, 1, 1 }); },
        [](const std::string &row) { return row.find("----> Route is set <----") != std::string::npos; });
    sameLayout(route);
    speaksEnglish(route);
    ASSERT_FALSE(route.lines.empty());
    const std::string requester = whilePaused(*desk, [&] { return desk->core().layout().routes[1].requester; });
    EXPECT_EQ(shown(route, "Route 001 run (activation), Loco " + requester + "," + std::string(30, ' ')
                               + "----> Route is set <----"),
              1)
        << text(route.rows.front());
    for (const std::string &row : route.rows)
        EXPECT_TRUE(row.find("Route 001 ") != std::string::npos) << row;

    // Turnout 3 (no route holds it), switched by a click on the diagram.
    const diagram::Turnout t = whilePaused(*desk, [&] { return desk->core().layout().turnouts[3]; });
    const auto [tx, ty] = pixelOf(diagram::HitTurnout, 3);
    ASSERT_GE(tx, 0);
    const std::string place = "(" + std::to_string(t.busLine) + ":" + common::zeroPadded(t.address, 3) + ":";
    const Logged turnout = follow(
        8, "3", [&] { desk->diagramClicked(tx, ty, Qt::LeftButton, Qt::NoModifier, false); },
        [](const std::string &row) { return row.find("change over") != std::string::npos; });
    sameLayout(turnout);
    speaksEnglish(turnout);
    EXPECT_TRUE(std::any_of(turnout.rows.begin(), turnout.rows.end(), [&](const std::string &row) {
        return text(row) == "Turnout 003  " + place + std::to_string(t.bit) + "),  Diagram                  by hand   -> change over";
    }));

    // A free block nobody holds, requested for a loco and released again in the block request
    // window.
    const int block = whilePaused(*desk, [&] {
        const diagram::Layout &l = desk->core().layout();
        for (int n = 1; n < int(l.blocks.size()) && n <= 99; ++n)
            if (l.blocks[size_t(n)].address > 0 && l.blocks[size_t(n)].state == 0 && l.blocks[size_t(n)].requestLoco.empty()
                && l.blocks[size_t(n)].detectedLoco.empty())
                return n;
        return 0;
    });
    ASSERT_GT(block, 0);
    const std::string nnn = common::zeroPadded(block, 3);
    const Logged manual = follow(
        0, nnn.c_str(),
        [&] {
            WorkerCommand request{cmd::BlockRequestButton, 1, block, 0};
            request.s2 = "ICE 3";
            desk->core().post(request);
            desk->core().post(WorkerCommand{cmd::BlockRequestButton, 2, block});
        },
        [](const std::string &row) { return row.find("released (manual request)") != std::string::npos; });
    sameLayout(manual);
    speaksEnglish(manual);
    EXPECT_TRUE(std::any_of(manual.rows.begin(), manual.rows.end(), [&](const std::string &row) {
        return text(row) == "Block " + nnn + " -> by loco ICE 3 (was free - manual request)";
    }));
    desk->ExitDesk(3);
}

TEST_F(DeskStartTest, StartBlockThenTargetBlockSetsTheRoute)
{
    ASSERT_TRUE(desk->start());
    const diagram::Route route = whilePaused(*desk, [&] { return desk->core().layout().routes[1]; });
    ASSERT_GT(route.firstBlock, 0);
    ASSERT_GT(route.lastBlock, 0);
    auto [sx, sy] = pixelOf(diagram::HitBlock, route.firstBlock);
    auto [tx, ty] = pixelOf(diagram::HitBlock, route.lastBlock);
    ASSERT_GE(sx, 0);
    ASSERT_GE(tx, 0);
    desk->diagramClicked(sx, sy, Qt::LeftButton, Qt::ControlModifier, false);
    ASSERT_TRUE(waitFor([&] { return desk->core().routeStartPending.load(); }));
    desk->diagramClicked(tx, ty, Qt::LeftButton, Qt::ControlModifier, false);
    auto routeState = [&] { return int(desk->core().layout().routes[1].state); };
    EXPECT_TRUE(waitForWorkerState(*desk, [&] { return routeState() == 5; }, 30000)) << whilePaused(*desk, routeState);
    EXPECT_FALSE(desk->core().routeStartPending.load());
}

TEST_F(DeskStartTest, SwitchingTheLayoutForgetsDrawingsStillWaitingForTheOldOne)
{
    ASSERT_TRUE(desk->start());
    desk->core().worker().setStopped(true);   // nothing drains the list meanwhile
    desk->diagram().surface().deferred().append({diagram::DeferBlock, 14, 1, 0, 0});
    desk->SwitchLayout(QString::fromStdString((folder / "Demo.bws").string()));
    EXPECT_TRUE(desk->diagram().surface().deferred().empty());
    EXPECT_EQ(desk->core().layout().diagramLoaded, 1);
}

// A layout switch forgets what the worker still had to do for the old layout: a pending
// reset or delayed aspect would switch an object of the new one, a queued write its byte.
TEST_F(DeskStartTest, SwitchingTheLayoutEmptiesTheOldLayoutsRunTimeLists)
{
    ASSERT_TRUE(desk->start());
    DeskCore &core = desk->core();
    core.worker().setStopped(true);
    core.worker().stop();   // from here this thread alone touches the worker's lists
    const int64_t later = core.clock().nowMs() + 600000;
    core.outputs().buttons.scheduleMomentaryReset(1, later);
    core.switchingSettings().autoSignals = true;
    core.switchingSettings().sigSchalten = 1;
    core.switchingSettings().sigZeit = 600.0;
    core.outputs().signals.UpdateAutomaticSignals(0);
    core.addressIndex().AddAddressAssignment(buslink::KindDelayedInput, 1, 0, 50, 7);
    core.evaluator().evaluateBusChange(0, 50, 0, 0x80);   // a decoupler bit: reset in 8 s
    buslink::BusLinkTestAccess::queueWrite(core.link(), buslink::BusWrite{1, 60, 1, 6});
    ASSERT_FALSE(core.outputs().buttons.momentaryResets().empty());
    ASSERT_FALSE(core.outputs().signals.delayedAspects().empty());
    ASSERT_FALSE(core.evaluator().delayedInputs().empty());

    desk->SwitchLayout(QString::fromStdString((folder / "Demo.bws").string()));
    EXPECT_TRUE(core.outputs().buttons.momentaryResets().empty());
    EXPECT_TRUE(core.outputs().signals.delayedAspects().empty());
    EXPECT_TRUE(core.evaluator().delayedInputs().empty());
    // Only the new layout's own writes wait: the query of its turntable, and the stop of a
    // signal the station shows at proceed with nothing to explain it.
    for (const auto &w : core.link().writeQueue().snapshot())
        EXPECT_TRUE(w.address == 40 || w.stopsSignal) << w.line << ":" << w.address;
}

// The first drawing asks the demo's turntable (line 1, address 40) for its position. The
// desk's own commands are queued and put in the image, never evaluated as the controller's
// answer: the query 0xF0 read as an answer would reset the target position to 0.
TEST_F(DeskStartTest, TurntableIsQueriedAtStartAndItsCommandsAreNotTakenAsAnswers)
{
    ASSERT_TRUE(desk->start());
    DeskCore &core = desk->core();
    EXPECT_EQ(whilePaused(*desk, [&] { return core.layout().turntables[1].polled; }), 1);
    EXPECT_EQ(core.link().image().get(1, 40), 0xF0);
    // The controller's answer "standing at 5" arrives.
    core.post(WorkerCommand{cmd::QueueBusWrite, 1, 40, 0x45});
    ASSERT_TRUE(waitForWorkerState(*desk, [&] { return core.layout().turntables[1].targetPosition == 5; }));
    core.post(WorkerCommand{cmd::TurntableClicked, 512});   // its query button
    ASSERT_TRUE(waitFor([&] { return core.link().image().get(1, 40) == 0xF0 && core.link().writeQueue().empty(); }));
    const diagram::Turntable turntable = whilePaused(*desk, [&] { return core.layout().turntables[1]; });
    EXPECT_EQ(turntable.targetPosition, 5);
    EXPECT_EQ(turntable.position, 5);
}

// The operation log's lines, whatever window shows them.
class LogSpy final : public LogDisplay {
public:
    void showLogLine(const std::string &line, bool) override { lines += line + "\n"; }
    std::string lines;
};

// The help texts of the timetables ship in every language: the desk finds the file of its
// language at start and nothing is reported missing.
TEST_F(DeskStartTest, FindsTheHelpTextsOfItsLanguageAtStart)
{
    struct Case {
        int language;
        const char *first, *twentieth;
    };
    const Case cases[] = {
        {1, "Fahrplan gestartet.", "Bahnübergang geöffnet."},
        {2, "Timetable started.", "Level crossing open."},
        {3, "Orario avviato.", "Passaggio a livello aperto."},
        {4, "Horaire démarré.", "Passage à niveau ouvert."},
    };
    const std::string prefs = readAll(folder / "QX_PREF_opsdesk_V3.pref");
    const std::string german = "Sprache = 1";
    ASSERT_NE(prefs.find(german), std::string::npos);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        std::string own = prefs;
        own.replace(own.find(german), german.size(), "Sprache = " + std::to_string(c.language));
        std::ofstream(folder / "QX_PREF_opsdesk_V3.pref", std::ios::binary) << own;
        desk.reset();
        makeDesk();
        LogSpy spy;
        desk->core().log().setDisplay(&spy);
        ASSERT_TRUE(desk->start());
        EXPECT_EQ(desk->core().texts().currentLanguage(), c.language);
        EXPECT_EQ(spy.lines.find("KALVORA.htx"), std::string::npos) << spy.lines;
        EXPECT_EQ(desk->core().texts().htxText(1), c.first);
        EXPECT_EQ(desk->core().texts().htxText(20), c.twentieth);
        EXPECT_EQ(desk->core().texts().htxText(21), "");
        desk->ExitDesk(3);
        desk->core().log().setDisplay(nullptr);
    }
}

// The start-up window shows before the desk's preferences name the language: it reads the
// German file's "Start:" and name whatever language the preferences name.
TEST_F(DeskStartTest, TheStartupWindowShowsBeforeTheLanguageIsRead)
{
    remakeInEnglish();
    ASSERT_TRUE(desk->start());
    EXPECT_EQ(desk->core().texts().currentLanguage(), 2);
    QStringList shown;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *label = w->findChild<QLabel *>(QStringLiteral("startupText")))
            shown << label->text();
    EXPECT_EQ(shown.join(QLatin1Char('|')).toStdString(), "Start: Stellpult");
    desk->ExitDesk(3);
}

// A help-text file of the user's own in the data folder wins over the shipped ones.
TEST_F(DeskStartTest, ReadsTheUsersOwnHelpTextsInAnyLanguage)
{
    std::ofstream(folder / "KALVORA.htx", std::ios::binary) << "Gleis 3 r\xE4umen\r\nZweite Zeile\r\n";
    remakeInEnglish();
    ASSERT_TRUE(desk->start());
    EXPECT_EQ(desk->core().texts().htxText(1), "Gleis 3 räumen");
    EXPECT_EQ(desk->core().texts().htxText(2), "Zweite Zeile");
    EXPECT_EQ(desk->core().texts().htxText(3), "");
}

// Cancelling the diagram requester, or picking a file that is not a diagram, keeps the
// loaded layout together with its path: Ctrl+S and the exit write its state under its own
// name and never under the refused file's.
// What the reader skipped in an opened diagram reaches the operation log in the desk's
// language, with the file, the line and the values.
TEST_F(DeskStartTest, SkippedRecordsOfAnOpenedDiagramAreLoggedInTheDesksLanguage)
{
    const fs::path damaged = folder / "Damaged.bws";
    std::ofstream(damaged, std::ios::binary) << "KVA-GB-V3\r\n1247, 2, 1, 100, 120, 200, 48, 40, 255, 3, 4,\r\n"
                                                "1248, 0,Null,1,5,1,\r\n 2, 3, 255, 0, 3, 6;\r\n";
    ASSERT_TRUE(desk->start());
    desk->actions().action(63)->setChecked(true);
    desk->HandleMenuCommand(63); // the operation log window
    struct Case {
        int languageCommand;
        const char *line2;
        const char *line3;
    };
    const Case cases[] = {
        {29, " Zeile 2: Adresse 200 au\u00DFerhalb von 0..127; Adresszuordnung entfernt",
         " Zeile 3: LED 0 au\u00DFerhalb von 1..511; Eintrag 1248 \u00FCbergangen"},
        {31, " riga 2: indirizzo 200 fuori da 0..127; assegnazione dell'indirizzo tolta",
         " riga 3: LED 0 fuori da 1..511; record 1248 saltato"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.languageCommand);
        desk->HandleMenuCommand(c.languageCommand);
        common::ui::test::whenShown<QFileDialog>([&](QFileDialog *d) {
            common::ui::test::chooseFile(*d, QString::fromStdString(damaged.string()));
        });
        desk->HandleMenuCommand(3);
        ASSERT_EQ(desk->core().diagramPath, damaged.string());
        const std::string name = damaged.filename().string();
        EXPECT_TRUE(waitFor([&] {
            const std::string lines = logWindowLines();
            return lines.find(name + c.line2) != std::string::npos && lines.find(name + c.line3) != std::string::npos;
        }, 30000)) << logWindowLines();
    }
}

// The diagram requester speaks the desk's language, not the system's: its locale is the
// desk's and the file list writes a file's size and date as that language writes them.
TEST_F(DeskStartTest, TheDiagramRequesterWritesDatesInTheDesksLanguage)
{
    ASSERT_TRUE(desk->start());
    const QString dated = QFileInfo(QString::fromStdString(desk->core().diagramPath)).dir().filePath(
        QStringLiteral("Datiert.bws"));
    // Over a KiB, so the size has a decimal separator.
    std::ofstream(dated.toStdString(), std::ios::binary) << "KVA-GB-V3\r\n" << std::string(1600, ' ');
    {
        QFile file(dated);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2026, 3, 5), QTime(14, 7)), QFileDevice::FileModificationTime));
    }
    const QDateTime written = QFileInfo(dated).lastModified();
    struct Case {
        int languageCommand;
        QLocale::Language language;
    };
    const Case cases[] = {{29, QLocale::German}, {31, QLocale::Italian}, {32, QLocale::French}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.languageCommand);
        desk->HandleMenuCommand(c.languageCommand);
        QLocale::Language shownLanguage = QLocale::AnyLanguage;
        QString shownDate;
        QString shownSize;
        common::ui::test::whenShown<QFileDialog>([&](QFileDialog *d) {
            shownLanguage = d->locale().language();
            auto *view = d->findChild<QTreeView *>(QStringLiteral("treeView"));
            if (view) {
                // The folder is read in the background: wait for the file's row.
                waitFor([&] {
                    const QAbstractItemModel *m = view->model();
                    for (int row = 0; row < m->rowCount(view->rootIndex()); ++row)
                        if (m->index(row, 0, view->rootIndex()).data().toString() == QStringLiteral("Datiert.bws")) {
                            shownSize = m->index(row, 1, view->rootIndex()).data().toString();
                            shownDate = m->index(row, 3, view->rootIndex()).data().toString();
                            return true;
                        }
                    return false;
                }, 10000);
            }
            d->reject();
        });
        desk->HandleMenuCommand(3);
        EXPECT_EQ(shownLanguage, c.language);
        EXPECT_EQ(shownDate.toStdString(), QLocale(c.language).toString(written, QLocale::ShortFormat).toStdString());
        EXPECT_EQ(shownSize.toStdString(), QLocale(c.language).formattedDataSize(QFileInfo(dated).size()).toStdString());
    }
}

// A diagram that does not exist, or cannot be read, is reported in the desk's language under
// the title of the diagram requester; the loaded layout stays.
TEST_F(DeskStartTest, AMissingDiagramIsReportedInTheDesksLanguage)
{
    ASSERT_TRUE(desk->start());
    const std::string loaded = desk->core().diagramPath;
    const QString missing = QString::fromStdString((folder / "Weg.bws").string());
    const QString folderAsFile = QString::fromStdString((folder / "Ordner.bws").string());
    fs::create_directory(folder / "Ordner.bws");
    struct Case {
        int languageCommand;
        QString file;
        QString text;
    };
    const Case cases[] = {
        {29, missing, QStringLiteral("Die Datei %1 gibt es nicht.")},
        {30, missing, QStringLiteral("The file %1 does not exist.")},
        {31, missing, QStringLiteral("Il file %1 non esiste.")},
        {32, missing, QStringLiteral("Le fichier %1 n'existe pas.")},
        {29, folderAsFile, QStringLiteral("Die Datei %1 kann nicht gelesen werden.")},
        {32, folderAsFile, QStringLiteral("Le fichier %1 ne peut pas être lu.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.languageCommand);
        desk->HandleMenuCommand(c.languageCommand);
        QString title, text;
        common::ui::test::whenShown<QMessageBox>([&](QMessageBox *box) {
            title = box->windowTitle();
            text = box->text();
            box->accept();
        });
        desk->SwitchLayout(c.file);
        EXPECT_EQ(title, QString::fromStdString(desk->core().texts().uiText(42)));
        EXPECT_TRUE(text.startsWith(c.text.arg(c.file))) << text.toStdString();
        EXPECT_EQ(desk->core().diagramPath, loaded);
    }
}

TEST_F(DeskStartTest, QuitDuringStartUpEndsInTheOrderlyShutDown)
{
    // The quit arrives while the start-up shows its first message box.
    fs::remove(folder / "Demo.bws");
    QTimer::singleShot(0, [this] { desk->endSession(); });
    EXPECT_FALSE(desk->start());
    EXPECT_TRUE(desk->shutDown());
}

// A damaged copy of the desk's language file in the data folder (a garbled line, the file
// cut short) gives way to the shipped file: the desk has all its texts, and the user is told
// once which file is damaged and where, though the start reads the file twice.
TEST_F(DeskStartTest, ADamagedLanguageFileInTheDataFolderFallsBackToTheShippedOne)
{
    const std::string shipped = readAll(fs::path(KV_RESOURCE_DIR) / "opsdesk_V4.Lang_DE");
    const size_t thirdLine = shipped.find("\r\n", shipped.find("\r\n") + 2) + 2;
    size_t fortyLines = 0;
    for (int n = 0; n < 40; ++n)
        fortyLines = shipped.find("\r\n", fortyLines) + 2;
    const fs::path own = folder / "opsdesk_V4.Lang_DE";
    std::ofstream(own, std::ios::binary)
        << shipped.substr(0, thirdLine) + "\x01\xFE\xFF kaputt\r\n" + shipped.substr(thirdLine, fortyLines - thirdLine);
    desk.reset();
    makeDesk();
    test::MessageBoxAnswerer boxes([](const QString &) { return QMessageBox::Ok; });
    ASSERT_TRUE(desk->start());
    common::LanguageTexts expected;
    expected.storeProgramLanguageBytes(shipped, "opsdesk_V4.Lang_DE", common::NullLog::instance());
    EXPECT_TRUE(desk->core().texts().UiTexts == expected.UiTexts);
    EXPECT_TRUE(desk->core().texts().ExtraTexts == expected.ExtraTexts);
    EXPECT_EQ(boxes.seen, QStringList{QStringLiteral("Zeile 3 der Sprachdatei %1 ist besch\u00E4digt; die mitgelieferte "
                                                     "wird verwendet.")
                                          .arg(QString::fromStdString(own.string()))});
    // The language chosen again reads the shipped file without a second word.
    desk->HandleMenuCommand(29);
    EXPECT_EQ(boxes.seen.size(), 1) << boxes.seen.join('\n').toStdString();
    EXPECT_TRUE(desk->core().texts().UiTexts == expected.UiTexts);
}

} // namespace
} // namespace opsdesk
