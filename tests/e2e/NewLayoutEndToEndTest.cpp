// A new operator's own layout through every program, from a data folder that holds no
// preference file at all: the operator sets up the link and the files to load, as the settings
// dialog writes them, and everything else takes its default. A loop of three blocks with two turnouts, two signals, a push
// button, an LED and a text display, written with the diagram editor's writer; two routes made
// with the route editor's document; an SX1 and a DCC loco saved as the loco database saves
// them; an 11-line timetable made from the timetable editor's catalogue. Each program then
// reads what the others wrote, the main menu's backup and a restore into a new folder give
// every file back, and the desk runs it all against the simulated command station:
// the timetable sets its route, drives its loco and switches its LED, and goes round twice;
// an LD line drives a loco over its route into the target block and stops it there.
#include "BlockRequestWindow.h"
#include "DemoLayout.h"
#include "DeskTestSupport.h"
#include "RouteTraceWindow.h"
#include "ThrottleWindow.h"
#include "TimetableBuilder.h"

#include "common/AtomicFile.h"
#include "common/GeneralPreferences.h"
#include "common/Log.h"
#include "diagram/LayoutFiles.h"
#include "diagram/TurntableLogic.h"
#include "hubmenu/Backup.h"
#include "linkconfig/LinkConfig.h"
#include "locobase/LocoDatabase.h"
#include "locobase/LocoLink.h"
#include "locobase/LocoRecord.h"
#include "opsdesk/DeskPreferences.h"
#include "platform/PtyPair.h"
#include "platform/SerialPort.h"
#include "routeedit/RouteDocument.h"
#include "routeedit/RouteEditing.h"
#include "schededit/TimetableFile.h"
#include "schededit/ValueLists.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <span>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using opsdesk::test::MessageBoxAnswerer;
using opsdesk::test::waitFor;
using opsdesk::test::waitForWorkerState;
using opsdesk::test::whilePaused;

std::string bytesOf(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The loop: block 1 "Bahnhof" along the bottom, block 2 up the right and along the top,
// block 3 down the left; turnout 1 in block 1, turnout 2 in block 3; signal 1 guards block 2,
// signal 2 block 1.
diagram::Layout ownLayout()
{
    using namespace diagram;
    LayoutBuilder d;
    d.block(1, "Bahnhof", 10, 1, {{200, 400}, {600, 400}}, {380, 394}, "Bf");
    d.block(2, "Strecke", 10, 2, {{600, 400}, {700, 300}, {600, 200}, {200, 200}}, {380, 194});
    d.block(3, "Kurve", 10, 3, {{200, 200}, {100, 300}, {200, 400}}, {85, 300}, "", 2);
    d.turnout(1, "W1", 1, 12, 1, 1, {300, 400});
    d.turnout(2, "W2", 3, 12, 2, 2, {150, 250});
    d.signal(1, "A", 1, 2, 20, 1, {590, 410}, 1, 0);
    d.signal(2, "E", 1, 1, 20, 3, {210, 410}, 1, 0);
    d.button(1, "Licht", 30, 1, {400, 500}, 0xC0C0C0, 0x00C000, {390, 520});
    d.led(1, "Besetzt", 32, 1, {450, 500}, 0x0000FF);
    d.display(1, "Anzeige", "Bahnhof", {300, 300}, {300, 285});
    return d.layout;
}

// The loop with level crossing 1 on block 2, its barrier on line 1 address 33 bit 1.
diagram::Layout ownLayoutWithCrossing()
{
    using namespace diagram;
    LayoutBuilder d;
    d.layout = ownLayout();
    d.button(barrierButton(1), "", 33, 1, {650, 250}, 0xC0C0C0, 0x0000FF, {0, 0});
    LevelCrossing &crossing = d.layout.crossings[1];
    crossing.blocks = {2, 0, 0, 0, 0, 0};
    crossing.firstPart = 0;
    crossing.partCount = 1;
    CrossingPart bar;
    bar.x = 630;
    bar.y = 250;
    bar.orientation = 3;
    bar.length = 40;
    bar.spacing = 30;
    bar.lineWidth = 2;
    bar.extra1 = 650;
    bar.extra2 = 250;
    bar.crossing = 1;
    d.layout.crossingParts.push_back(bar);
    return d.layout;
}

locobase::LocoRecord ownLoco(const std::string &name, int format, const std::string &sxAddress, int16_t dccAddress)
{
    locobase::LocoRecord r;
    r.name = name;
    r.sxAddressText = sxAddress;
    r.decoderFormat = uint8_t(format);
    r.decoderAddress = dccAddress;
    if (format != 0)
        r.flags598 = 0x01;
    r.defaultDelay = 3;
    r.topSpeed = 80;
    r.inUse = 1;
    return r;
}

// The interface set-up as the operator answers it: Yes to searching and to the set-up. The
// first search finds the station, so a question whether to search again is answered No and
// fails the test. Returns the port the last message names, 0 when it names none.
int runLinkConfigAnsweringYes(const fs::path &folder)
{
    struct YesHost final : linkconfig::LinkConfigHost {
        std::vector<flasher::Message> said;
        void showMessage(const flasher::Message &m) override { said.push_back(m); }
        bool askYesNo(const flasher::Message &m) override
        {
            said.push_back(m);
            return m.icon != flasher::Icon::Error;
        }
        void searchOpened() override {}
        void searchStep(int, const std::string &) override {}
        void searchClosed() override {}
        bool ending() const override { return false; }
    } host;
    linkconfig::LinkConfigSetup setup;
    setup.dataFolder = folder.string();
    // The FTDI driver is there; no adapter of the station is attached (a pseudo-terminal).
    fs::create_directories(folder / "sysfs" / "sys/bus/usb-serial/drivers/ftdi_sio");
    setup.sysRoot = (folder / "sysfs").string();
    setup.ports = [] { return std::make_unique<platform::PosixSerialPort>(); };
    linkconfig::runLinkConfigMain(setup, platform::SystemClock::instance(), host);
    EXPECT_FALSE(host.said.empty());
    for (const flasher::Message &m : host.said)
        EXPECT_NE(m.icon, flasher::Icon::Error) << m.text;
    if (host.said.empty())
        return 0;
    const std::string &last = host.said.back().text;
    const std::string used = "Verwendeter Com-Port:  Com ";
    const size_t at = last.find(used);
    EXPECT_NE(at, std::string::npos) << last;
    return at == std::string::npos ? 0 : std::atoi(last.c_str() + at + used.size());
}

class NewLayoutEndToEnd : public opsdesk::test::SimulatorDeskTest {
protected:
    void SetUp() override
    {
        SimulatorDeskTest::SetUp();
        // Nothing of the demo stays, no preference file either.
        for (const auto &entry : fs::directory_iterator(folder))
            fs::remove_all(entry.path());
        fs::create_directories(folder / "Stellwerk");
        fs::create_directories(folder / "Fahrplan");
        // What the operator sets in the settings dialog: the station on COM 1 (the simulator's
        // link), bus lines 0..2 on it, the diagram and timetable to load at start. Every other
        // value is the one a folder without the file starts with.
        common::GeneralPreferences prefs;
        prefs.autoLoadGP = 1;
        prefs.autoLoadBWS = "Stellwerk/Mein.bws";
        prefs.autoLoadFP = 1;
        prefs.autoLoadFP3 = "Fahrplan/Mein.fp3";
        prefs.comPort(1)->interfaceRow = 6;
        prefs.comPort(1)->device = "sxsim-com1";
        prefs.busLineMap[0] = {1, 1, 0};
        prefs.busLineMap[1] = {1, 1, 0};
        prefs.busLineMap[2] = {1, 1, 1};
        const fs::path general = folder / std::string(common::kGeneralPreferencesFileName);
        ASSERT_TRUE(common::SaveGeneralPreferences(prefs, general.string(), {0, 0, 1920, 1080}).ok);
        // The network server's port is its default, written as such.
        EXPECT_NE(bytesOf(general).find("[Server]\r\nName = \r\nPort = 6666\r\n"), std::string::npos);
    }

    // The diagram, as the diagram editor saves it (".bws" with its ".drm"), and its routes
    // made in the route editor's document: route 1 from the station to block 2, route 2 from
    // block 3 into the station and, when asked, route 3 that calls routes 1 and 2.
    void writeOwnDiagram(bool callingRoute, bool crossing = false, bool turntable = false)
    {
        diagram::Layout layout = crossing ? ownLayoutWithCrossing() : ownLayout();
        if (turntable) {
            // The simulator's turntable: line 0, address 90, 1.5 s for a turn.
            diagram::Turntable &t = layout.turntables[1];
            t.busLine = 0;
            t.address = 90;
            t.x = 450;
            t.y = 300;
            t.boxSize = 20;
            t.drawParam1 = 0x808080;
        }
        ASSERT_TRUE(diagram::writeLayoutFile(diagramFile().string(), layout).ok);
        routeedit::RouteDocument routes;
        ASSERT_TRUE(routes.open(diagramFile().string(), common::NullLog::instance()).ok());
        diagram::Layout &l = routes.layout();
        ASSERT_EQ(l.blocks[1].description, "Bahnhof");
        ASSERT_EQ(l.turnouts[2].name, "W2");
        ASSERT_TRUE(routes.setRouteName(1, "Ausfahrt"));
        ASSERT_TRUE(routes.setRouteName(2, "Einfahrt"));
        using diagram::RouteElement;
        routeedit::appendToRun(l, 1, 0, {RouteElement{1, diagram::KindBlock, 1, ""},
                                         RouteElement{1, diagram::KindTurnout, 1, "0"},
                                         RouteElement{1, diagram::KindBlock, 2, ""},
                                         RouteElement{1, diagram::KindSignal, 1, "1"}});
        routeedit::appendToRun(l, 1, 1, {RouteElement{1, diagram::KindSignal, 1, "0"}});
        routeedit::appendToRun(l, 2, 0, {RouteElement{2, diagram::KindBlock, 3, ""},
                                         RouteElement{2, diagram::KindTurnout, 2, "1"},
                                         RouteElement{2, diagram::KindBlock, 1, ""},
                                         RouteElement{2, diagram::KindSignal, 2, "1"}});
        routeedit::appendToRun(l, 2, 1, {RouteElement{2, diagram::KindSignal, 2, "0"}});
        if (turntable) {
            // Route 4: route 1 over the turntable, which turns to position 5 before the signal.
            ASSERT_TRUE(routes.setRouteName(4, "Drehscheibe"));
            routeedit::appendToRun(l, 4, 0, {RouteElement{4, diagram::KindBlock, 1, ""},
                                             RouteElement{4, diagram::KindTurnout, 1, "0"},
                                             RouteElement{4, diagram::KindBlock, 2, ""},
                                             RouteElement{4, diagram::KindTurntable, 1, "5"},
                                             RouteElement{4, diagram::KindSignal, 1, "1"}});
            routeedit::appendToRun(l, 4, 1, {RouteElement{4, diagram::KindSignal, 1, "0"}});
        }
        if (callingRoute) {
            ASSERT_TRUE(routes.setRouteName(3, "Durchfahrt"));
            routeedit::appendToRun(l, 3, 0, {RouteElement{3, diagram::KindOtherRoute, 1, "1"},
                                             RouteElement{3, diagram::KindOtherRoute, 2, "1"}});
        }
        routes.setModified();
        const common::WriteResult saved = routes.save([](const std::string &) { return true; });
        ASSERT_TRUE(saved.ok) << saved.error;
    }

    // Two locos as the loco database saves them: BR 50, an SX1 loco on address 5, and V 60, a
    // DCC loco (short address, 28 steps) on 60. With a speed table, BR 50's step s runs at
    // 3 × s km/h.
    void writeOwnLocos(bool speedTable = false)
    {
        std::vector<locobase::LocoRecord> locos{ownLoco("BR 50", 0, "5", 0), ownLoco("V 60", 3, "0", 60)};
        for (int s = 1; speedTable && s <= locobase::kSpeedSteps; ++s)
            locos[0].speeds[size_t(s - 1)] = float(3 * s);
        ASSERT_TRUE(common::writeFileAtomic((folder / "RorOD_V3.dat").string(), locobase::encodeDatabase(locos)).ok);
    }

    // The timetable with sequence 1 for BR 50, made from the timetable editor's catalogue;
    // sequence 2 for V 60 when it is given lines.
    void writeOwnTimetable(const char *title, std::span<const schededit::BuiltLine> lines,
                           std::span<const schededit::BuiltLine> second = {})
    {
        schededit::CommandCatalogue cat;
        cat.BuildCommandCatalogue();
        schededit::TimetableDocument doc;
        schededit::addHeader(doc, 1, "BR 50", title);
        for (const schededit::BuiltLine &l : lines)
            schededit::addLine(doc, cat, 1, l);
        if (!second.empty())
            schededit::addHeader(doc, 2, "V 60", title);
        for (const schededit::BuiltLine &l : second)
            schededit::addLine(doc, cat, 2, l);
        const auto saved = schededit::SaveTimetable(doc, timetableFile().string(), cat.buildIdTable());
        ASSERT_TRUE(saved.ok) << saved.error;
    }

    // The desk started on the folder with the simulated station answering on COM 1, its
    // operation log window open. beforeDesk runs once the simulator runs.
    void startOwnDesk(const QStringList &simulatorArgs = {}, const std::function<void()> &beforeDesk = {})
    {
        answerer.emplace([](const QString &) { return QMessageBox::Ok; });
        startSimulator(simulatorArgs);
        if (beforeDesk)
            beforeDesk();
        makeDesk();
        ASSERT_TRUE(desk->start());
        desk->actions().action(63)->setChecked(true);
        desk->HandleMenuCommand(63);   // the operation log window, for the failure messages
        ASSERT_TRUE(waitForWorkerState(*desk, [&] {
            return desk->core().link().portState(1).state == buslink::PortAnswering;
        }, 30000));
    }

    // The timetable switched on; in a new folder no sequence is runnable until the operator
    // ticks one in the runnable-sequences panel: sequence 1 here.
    void runSequenceOne()
    {
        desk->actions().action(7)->setChecked(true);
        desk->HandleMenuCommand(7);
        ASSERT_TRUE(waitFor([&] {
            return logWindowLines().find("Fahrplan eingeschaltet, aber keine Sequenz ist lauffähig") != std::string::npos;
        }, 30000)) << logWindowLines();
        desk->core().post(opsdesk::WorkerCommand{opsdesk::cmd::RunnableSequences, 1 << 1});
    }

    // A train in block 2 (route 1's target), as its occupancy detector reports it.
    void occupyBlockTwo()
    {
        ASSERT_FALSE(common::ui::test::simulatorSays(sim, QStringLiteral("set 1 10 2 1")).isEmpty());
        ASSERT_TRUE(waitForWorkerState(*desk, [&] { return desk->core().layout().blocks[2].state != 0; }, 30000));
    }
    // The train has left block 2.
    void freeBlockTwo()
    {
        ASSERT_FALSE(common::ui::test::simulatorSays(sim, QStringLiteral("set 1 10 2 0")).isEmpty());
        ASSERT_TRUE(waitForWorkerState(*desk, [&] {
            return !(desk->core().link().image().get(1, 10) & 0x02);
        }, 30000));
    }
    bool logged(const std::string &text) { return logWindowLines().find(text) != std::string::npos; }
    // The desk preference file as a new folder gets it, with what change sets.
    void writeDeskPreferences(const std::function<void(opsdesk::DeskPreferences &)> &change)
    {
        opsdesk::DeskPreferences prefs;
        change(prefs);
        ASSERT_TRUE(prefs.save((folder / opsdesk::DeskPreferences::kFileName).string()).ok);
    }
    // The desk started again on the same folder and simulator, its log window open.
    void restartDesk()
    {
        desk.reset();
        makeDesk();
        ASSERT_TRUE(desk->start());
        if (!desk->logWindow()) {
            desk->actions().action(63)->setChecked(true);
            desk->HandleMenuCommand(63);
        }
        ASSERT_TRUE(waitForWorkerState(*desk, [&] {
            return desk->core().link().portState(1).state == buslink::PortAnswering;
        }, 30000));
    }

    // The route trace window's rows, each as its cells.
    std::vector<QStringList> traceRows()
    {
        std::vector<QStringList> rows;
        opsdesk::RouteTraceWindow *trace = desk->routeTraceWindow();
        for (int i = 0; trace && i < trace->list()->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *row = trace->list()->topLevelItem(i);
            QStringList cells;
            for (int c = 0; c < row->columnCount(); ++c)
                cells << row->text(c);
            rows.push_back(cells);
        }
        return rows;
    }

    int routeState(int route)
    {
        return int(whilePaused(*desk, [&] { return desk->core().layout().routes[size_t(route)].state; }));
    }

    fs::path diagramFile() const { return folder / "Stellwerk" / "Mein.bws"; }
    fs::path timetableFile() const { return folder / "Fahrplan" / "Mein.fp3"; }
    int pc(int s)
    {
        return whilePaused(*desk, [&] {
            return desk->core().timetable().runner().model().sequences[size_t(s)].programCounter;
        });
    }
    int simValue(int bus, int address) { return common::ui::test::simulatorValue(sim, bus, address); }

    // After the set-up every program links to the station on port and opens no other port:
    // the loco database's link on the preferences as linkconfig left them, then the desk.
    void expectEveryProgramLinksOnlyTo(int port)
    {
        const fs::path general = folder / std::string(common::kGeneralPreferencesFileName);
        common::GeneralPreferences prefs;
        ASSERT_TRUE(common::LoadGeneralPreferences(prefs, general.string(), {0, 0, 1920, 1080}));
        {
            locobase::LocoLink loco(platform::SystemClock::instance(),
                                    [] { return std::make_unique<platform::PosixSerialPort>(); },
                                    [&](int p) { return common::comDevicePath(prefs, p, folder.string()); });
            loco.applySettings(prefs);
            loco.start();
            EXPECT_TRUE(waitFor([&] { return loco.linkAnswering(); }, 30000))
                << "Com " << port << ": " << loco.portState(port) << "\n" << bytesOf(general);
            EXPECT_EQ(loco.portState(port), buslink::PortAnswering);
            for (int p = 1; p <= buslink::kComPorts; ++p)
                if (p != port)
                    EXPECT_EQ(loco.portState(p), buslink::PortClosed) << "the loco database opened Com " << p;
            loco.stop();
        }

        answerer.emplace([](const QString &) { return QMessageBox::Ok; });
        makeDesk();
        ASSERT_TRUE(desk->start());
        EXPECT_TRUE(waitForWorkerState(*desk, [&] {
            return desk->core().link().portState(port).state == buslink::PortAnswering;
        }, 30000));
        for (int p = 1; p <= buslink::kComPorts; ++p)
            if (p != port)
                EXPECT_EQ(whilePaused(*desk, [&] { return int(desk->core().link().portState(p).state); }),
                          int(buslink::PortClosed)) << "the desk opened Com " << p;
    }

    std::optional<MessageBoxAnswerer> answerer;
};

TEST_F(NewLayoutEndToEnd, EveryProgramReadsWhatTheOthersWroteAndTheDeskRunsIt)
{
    // The diagram and its two routes.
    writeOwnDiagram(false);
    if (HasFatalFailure())
        return;

    // Two locos: an SX1 loco on address 5 and a DCC loco (short address, 28 steps) on 60.
    writeOwnLocos();
    if (HasFatalFailure())
        return;

    // The timetable: sequence 1 drives BR 50 round the loop over route 1.
    {
        using schededit::BuiltLine;
        schededit::CommandCatalogue cat;
        cat.BuildCommandCatalogue();
        schededit::TimetableDocument doc;
        schededit::addHeader(doc, 1, "BR 50", "Runde");
        const BuiltLine lines[] = {
            {1, "K", "", "", "", 0, 0, "Runde um den Bahnhof"},
            {2, "ED", "1", "", "", 3, 2, "Ausfahrt stellen"},
            {3, "LF", "20", "BR 50", "", 0, 0, ""},
            {4, "IW", "1", "", "2", 0, 0, ""},
            {5, "LF", "0", "BR 50", "", 0, 0, ""},
            {6, "EI", "1", "", "", 0, 0, ""},
            {7, "YE", "1", "", "", 0, 0, "Besetzt an"},
            {8, "IW", "2", "", "1", 0, 0, ""},
            {9, "YA", "1", "", "", 0, 0, ""},
            {10, "WR", "2", "", "", 0, 0, ""},
            {11, "GN", "2", "", "", 0, 0, "von vorn"},
        };
        for (const BuiltLine &l : lines)
            schededit::addLine(doc, cat, 1, l);
        const auto saved = schededit::SaveTimetable(doc, timetableFile().string(), cat.buildIdTable());
        ASSERT_TRUE(saved.ok) << saved.error;
    }

    // Each reader takes the files whole: the diagram editor writes back the same bytes, the
    // route editor finds its routes, the timetable editor its 11 lines, the loco database
    // its two locos.
    {
        diagram::Layout read;
        ASSERT_TRUE(diagram::openLayout(diagramFile().string(), read, common::NullLog::instance()).ok());
        EXPECT_EQ(diagram::encodeTrackDiagram(read), bytesOf(diagramFile()));
        EXPECT_EQ(read.routes[1].name, "Ausfahrt");
        EXPECT_EQ(read.routes[2].name, "Einfahrt");
        EXPECT_EQ(read.displays[1].text2, "Bahnhof");
        routeedit::RouteDocument routes;
        ASSERT_TRUE(routes.open(diagramFile().string(), common::NullLog::instance()).ok());
        EXPECT_EQ(routes.elementCount(1, 0), 4);
        EXPECT_EQ(routes.elementCount(2, 1), 1);

        schededit::CommandCatalogue cat;
        cat.BuildCommandCatalogue();
        schededit::TimetableDocument doc;
        const auto loaded = schededit::LoadTimetable(doc, timetableFile().string(), cat.buildIdTable());
        ASSERT_TRUE(loaded.ok) << loaded.message;
        EXPECT_EQ(loaded.linesSkipped, 0);
        EXPECT_EQ(doc.indexedCount(), 12u);   // the header and 11 lines
        ASSERT_NE(doc.at(1, 3), nullptr);
        EXPECT_EQ(doc.at(1, 3)->value2, "BR 50");

        const auto readLocos = locobase::decodeDatabase(bytesOf(folder / "RorOD_V3.dat"));
        ASSERT_EQ(readLocos.size(), 2u);
        EXPECT_EQ(readLocos[0].name, "BR 50");
        EXPECT_EQ(readLocos[1].decoderAddress, 60);
    }

    // A second diagram and an older timetable in the data folder itself, a second timetable
    // where the timetable editor saves a new one, each timetable with its sequence names.
    ASSERT_TRUE(diagram::writeLayoutFile((folder / "Zweit.bws").string(), ownLayout()).ok);
    {
        schededit::CommandCatalogue cat;
        cat.BuildCommandCatalogue();
        schededit::TimetableDocument doc;
        schededit::addHeader(doc, 1, "V 60", "Pendel");
        schededit::addLine(doc, cat, 1, {1, "K", "", "", "", 0, 0, "Pendel"});
        schededit::addLine(doc, cat, 1, {2, "GN", "1", "", "", 0, 0, ""});
        for (const fs::path &fp3 : {folder / "Alt.fp3", folder / schededit::kTimetableFolder / "Neu.fp3"}) {
            const auto saved = schededit::SaveTimetable(doc, fp3.string(), cat.buildIdTable());
            ASSERT_TRUE(saved.ok) << saved.error;
            ASSERT_TRUE(common::writeFileAtomic(schededit::sequenceNameFileName(fp3.string()),
                                                "Pendel \xFC" "ber Kurve\r\nG\xFC" "ter\r\n").ok);
        }
    }

    // The main menu's backup of the operator's folder and a restore into a new folder give
    // every diagram with its companions, every timetable with its sequence names and the
    // loco database back byte for byte, and nothing else.
    {
        const fs::path backup = kvtest::makeTempFolder("kv_backup");
        const fs::path restored = kvtest::makeTempFolder("kv_restored");
        const hubmenu::TextLookup text = [](int n) { return "text " + std::to_string(n); };
        hubmenu::BackupLists out = hubmenu::backupLists(folder.string(), backup.string());
        EXPECT_EQ(out.diagrams.size(), 2u);
        EXPECT_EQ(out.timetables.size(), 3u);
        EXPECT_TRUE(out.database);
        hubmenu::runBackup(folder.string(), backup.string(), out, text);
        hubmenu::BackupLists in = hubmenu::restoreLists(backup.string());
        for (auto *rows : {&in.diagrams, &in.timetables})
            for (hubmenu::BackupRow &row : *rows)
                row.checked = true;
        in.database = in.databasePresent;
        hubmenu::runRestore(restored.string(), backup.string(), in, text);

        std::map<std::string, std::string> wanted, got;
        for (const auto &e : fs::recursive_directory_iterator(folder))
            if (e.is_regular_file() && e.path().filename() != std::string(common::kGeneralPreferencesFileName))
                wanted[fs::relative(e.path(), folder).generic_string()] = bytesOf(e.path());
        for (const auto &e : fs::recursive_directory_iterator(restored))
            if (e.is_regular_file())
                got[fs::relative(e.path(), restored).generic_string()] = bytesOf(e.path());
        for (const char *file : {"Stellwerk/Mein.bws", "Zweit.bws", "Fahrplan/Mein.fp3", "Fahrplan/Neu.fp3",
                                 "Fahrplan/Neu.sna", "Alt.fp3", "Alt.sna", "RorOD_V3.dat"})
            EXPECT_TRUE(wanted.count(file)) << file;
        EXPECT_EQ(got.size(), wanted.size());
        for (const auto &[name, bytes] : wanted) {
            ASSERT_TRUE(got.count(name)) << name << " not restored";
            EXPECT_TRUE(got[name] == bytes) << name << " restored with other bytes";
        }
        kvtest::removeTempFolder(backup);
        kvtest::removeTempFolder(restored);
    }

    // The desk on the operator's files with the simulated station.
    startOwnDesk();
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(whilePaused(*desk, [&] {
        const diagram::Layout &l = desk->core().layout();
        return l.blocks[2].description == "Strecke" && l.routes[2].name == "Einfahrt" && l.leds[1].name == "Besetzt";
    }));

    // The network server runs on its default port (unless another program holds it here).
    const std::string serverStatus = whilePaused(*desk, [&] { return desk->core().network().statusText(); });
    if (serverStatus.rfind("S: ", 0) == 0)
        EXPECT_EQ(whilePaused(*desk, [&] { return desk->core().netServer().port(); }), 6666);
    else
        EXPECT_EQ(serverStatus, "NetzServer-Fehler: Port 6666");

    // In a new folder no sequence is runnable: switched on, the timetable says so and runs
    // nothing. The operator ticks sequence 1 in the runnable-sequences panel and applies it.
    desk->actions().action(7)->setChecked(true);
    desk->HandleMenuCommand(7);   // the timetable on
    ASSERT_TRUE(waitFor([&] {
        return logWindowLines().find("Fahrplan eingeschaltet, aber keine Sequenz ist lauffähig") != std::string::npos;
    }, 30000)) << logWindowLines();
    desk->core().post(opsdesk::WorkerCommand{opsdesk::cmd::RunnableSequences, 1 << 1});
    // Route 1 is set for the loco: turnout 1 straight, signal 1 at proceed in the station.
    ASSERT_TRUE(waitForWorkerState(*desk, [&] { return desk->core().layout().routes[1].state == 6; }, 30000))
        << logWindowLines();
    // BR 50 (SX1, loco bus address 5) drives and stops; the LED comes on; round twice.
    EXPECT_TRUE(waitFor([&] { return (simValue(0, 5) & 0x1F) != 0; }, 30000)) << logWindowLines();
    EXPECT_TRUE(waitFor([&] { return (simValue(1, 32) & 0x01) != 0; }, 30000)) << logWindowLines();
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(waitForWorkerState(*desk, [&] { return pc(1) >= 9; }, 60000)) << round << logWindowLines();
        ASSERT_TRUE(waitForWorkerState(*desk, [&] { return pc(1) <= 3; }, 60000)) << round << logWindowLines();
    }
    EXPECT_TRUE(waitFor([&] { return (simValue(1, 12) & 0x02) != 0; }, 30000)) << "turnout 2 diverging";
}

// A route that calls two others is set only when both are: with the first one's target
// block occupied, the other one is not left set, the log says so and the route trace never
// reports the calling route set.
TEST_F(NewLayoutEndToEnd, ARouteCallingTwoOthersIsTakenBackWholeWhenOneIsRefused)
{
    writeOwnDiagram(true);
    if (HasFatalFailure())
        return;
    startOwnDesk();
    if (HasFatalFailure())
        return;
    desk->HandleMenuCommand(60);   // the route trace
    // A train stands in block 2, route 1's target.
    occupyBlockTwo();
    if (HasFatalFailure())
        return;

    desk->core().post(opsdesk::WorkerCommand{opsdesk::cmd::RequestRoute, 3, 1});
    // Route 1 is refused for the train in its target block; the log says that route 3 is
    // not set, and route 2, which nothing stands in the way of, is not left set either.
    EXPECT_TRUE(waitFor([&] {
        const std::string lines = logWindowLines();
        return lines.find("Fahrstrasse 003") != std::string::npos && lines.find("nicht gestellt: 001") != std::string::npos;
    }, 30000))
        << logWindowLines();
    EXPECT_NE(logWindowLines().find("Fahrstraße 001 nicht gestellt"), std::string::npos) << logWindowLines();
    EXPECT_TRUE(waitForWorkerState(*desk, [&] {
        const auto &routes = desk->core().layout().routes;
        return (routes[3].state == buslink::RouteIdle || routes[3].state == buslink::RouteRefused)
               && routes[2].state == buslink::RouteIdle && routes[1].state == buslink::RouteIdle;
    }, 30000)) << "routes 1, 2, 3 in states " << routeState(1) << ", " << routeState(2) << ", " << routeState(3) << logWindowLines();
    // The trace never shows route 3's set-up done.
    ASSERT_NE(desk->routeTraceWindow(), nullptr);
    for (const QStringList &cells : traceRows())
        EXPECT_FALSE(cells.contains(QStringLiteral("003")) && cells.contains(QStringLiteral("Stellen beendet")))
            << cells.join(QLatin1Char('|')).toStdString();
}

// Route 3 calls routes 1 and 2 (F5); taken back by hand (F6), the routes it called go with it:
// both are idle, their signals at stop at the station and their blocks free again, also
// when route 3 was set before a restart.
TEST_F(NewLayoutEndToEnd, ARouteTakenBackTakesTheRoutesItCalledWithIt)
{
    writeOwnDiagram(true);
    writeDeskPreferences([](opsdesk::DeskPreferences &p) {
        p.end.route = 1;
        p.autoload.route = 1;
    });
    if (HasFatalFailure())
        return;
    startOwnDesk();
    if (HasFatalFailure())
        return;
    for (const bool restart : {false, true}) {
        SCOPED_TRACE(restart ? "set before a restart" : "set in this run");
        if (!restart)
            desk->core().post(opsdesk::WorkerCommand{opsdesk::cmd::RequestRoute, 3, 1});
        ASSERT_TRUE(waitForWorkerState(*desk, [&] {
            const auto &routes = desk->core().layout().routes;
            return routes[3].state == buslink::RouteSetManual && routes[1].state == buslink::RouteSetManual
                && routes[2].state == buslink::RouteSetManual;
        }, 30000)) << routeState(1) << " " << routeState(2) << " " << routeState(3) << logWindowLines();
        // Signals 1 and 2 (line 1, addresses 20: bits 1 and 3) at proceed at the station.
        ASSERT_TRUE(waitFor([&] { return (simValue(1, 20) & 0x05) == 0x05; }, 30000)) << simValue(1, 20);
        if (!restart) {
            desk->ExitDesk(3);
            restartDesk();
            if (HasFatalFailure())
                return;
            continue;
        }
        desk->core().post(opsdesk::WorkerCommand{opsdesk::cmd::RequestRoute, 3, 0});
        EXPECT_TRUE(waitForWorkerState(*desk, [&] {
            const auto &l = desk->core().layout();
            return l.routes[3].state == buslink::RouteIdle && l.routes[1].state == buslink::RouteIdle
                && l.routes[2].state == buslink::RouteIdle && l.blocks[1].state == 0 && l.blocks[2].state == 0
                && l.blocks[3].state == 0;
        }, 30000)) << routeState(1) << " " << routeState(2) << " " << routeState(3) << logWindowLines();
        EXPECT_TRUE(waitFor([&] { return (simValue(1, 20) & 0x05) == 0; }, 30000)) << simValue(1, 20);
    }
}

// The automatic run of a new folder: the timetable's LD line requests route 1 for BR 50, the
// loco starts once the route is set and the sequence goes on at the then-line; the train
// reaching block 2 stops the loco and releases the route. The desk's preference file, which
// the folder did not have, is written with the automatic run's defaults.
const schededit::BuiltLine kAutoRunLines[] = {
    {1, "K", "", "", "", 0, 0, "Automatisch nach Strecke"},
    {2, "LD", "1", "BR 50", "", 3, 5, "Ausfahrt fuer BR 50"},
    {3, "YE", "1", "", "", 0, 0, "Besetzt an"},
    {4, "IW", "1", "", "3600", 0, 0, "hier bleiben"},
    {5, "K", "", "", "", 0, 0, "nicht gestellt"},
    {6, "IW", "2", "", "3600", 0, 0, "hier bleiben"},
};

TEST_F(NewLayoutEndToEnd, AnLdLineDrivesTheLocoOverItsRouteToTheTargetBlock)
{
    writeOwnDiagram(false);
    writeOwnLocos(true);
    writeOwnTimetable("Autofahrt", kAutoRunLines);
    if (HasFatalFailure())
        return;
    const fs::path deskPrefs = folder / opsdesk::DeskPreferences::kFileName;
    ASSERT_FALSE(fs::exists(deskPrefs));
    startOwnDesk();
    if (HasFatalFailure())
        return;
    runSequenceOne();
    if (HasFatalFailure())
        return;

    // The sequence stays on the LD line until route 1 is set for the run (6): every look that
    // finds it past the line finds the route set, not still being checked or set (2, 4).
    std::string earlyMove;
    ASSERT_TRUE(waitForWorkerState(*desk, [&] {
        const int line = desk->core().timetable().runner().model().sequences[1].programCounter;
        const int state = desk->core().layout().routes[1].state;
        if (line > 2 && state != 6 && earlyMove.empty())
            earlyMove = "on line " + std::to_string(line) + " with route 1 in state " + std::to_string(state);
        return state == 6 && line > 2;
    }, 30000)) << logWindowLines();
    EXPECT_EQ(earlyMove, "");
    // BR 50 (SX1, loco bus address 5) gets a step above 0.
    ASSERT_TRUE(waitFor([&] { return (simValue(0, 5) & 0x1F) != 0; }, 30000)) << logWindowLines();
    // The sequence goes on at the then-line: the LED comes on and the sequence waits on line 4.
    EXPECT_TRUE(waitFor([&] { return (simValue(1, 32) & 0x01) != 0; }, 30000)) << logWindowLines();
    EXPECT_TRUE(waitForWorkerState(*desk, [&] { return pc(1) == 4; }, 30000)) << pc(1) << logWindowLines();

    // The train reaches block 2: the loco stops there and route 1 is released.
    occupyBlockTwo();
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(waitFor([&] { return (simValue(0, 5) & 0x1F) == 0; }, 30000)) << logWindowLines();
    EXPECT_TRUE(waitForWorkerState(*desk, [&] { return desk->core().layout().routes[1].state == 0; }, 30000))
        << routeState(1) << logWindowLines();
    EXPECT_EQ(pc(1), 4);

    // The log tells the run: started with the step for 50 km/h (48 km/h on it) and its delay, stopped with the
    // braking delay; no failure. The log window takes its lines from queued signals.
    const auto logged = [&](const char *line) { return logWindowLines().find(line) != std::string::npos; };
    EXPECT_TRUE(waitFor([&] { return logged("Lok-Autofahrt: BR 50(5). Lok beschleunigt auf Fahrstufe: 16(48 KmH) mit verz. 10"); },
                        30000))
        << logWindowLines();
    EXPECT_TRUE(waitFor([&] { return logged("Lok-Autofahrt: BR 50(5). Lok anhalten mit Verzögerung. 10"); }, 30000))
        << logWindowLines();
    const std::string log = logWindowLines();
    for (const char *failure : {"Lokfahrt nicht möglich", "nicht in DB gefunden", "nicht gestellt"})
        EXPECT_EQ(log.find(failure), std::string::npos) << failure << "\n" << log;

    desk->ExitDesk(3);
    EXPECT_NE(bytesOf(deskPrefs).find("[Autofahrt]\r\nWarteZeit = 20\r\nAnfahrSpeed = 50\r\nAnfahrFS = 12\r\n"
                                      "BlockSpeed = 90\r\nBlockFs = 26\r\nAnfahrDel = 10\r\nAbbremsDel = 10\r\n"
                                      "FSWarten = 1\r\nFSWartenZeit = 20\r\n"),
              std::string::npos)
        << bytesOf(deskPrefs);
}

// The timetable's LD line drives BR 50 over route 4, which turns the turntable to position 5:
// the loco starts only once the turntable reports standing there (the simulator takes 1.5 s
// for the turn), never while it still turns.
TEST_F(NewLayoutEndToEnd, AnLdLineOverATurntableStartsTheLocoOnlyOnceTheTurntableStands)
{
    writeOwnDiagram(false, false, true);
    writeOwnLocos(true);
    const schededit::BuiltLine lines[] = {
        {1, "K", "", "", "", 0, 0, "ueber die Drehscheibe"},
        {2, "LD", "4", "BR 50", "", 3, 4, ""},
        {3, "IW", "1", "", "3600", 0, 0, "hier bleiben"},
        {4, "IW", "2", "", "3600", 0, 0, "nicht gestellt"},
    };
    writeOwnTimetable("Drehscheibe", lines);
    if (HasFatalFailure())
        return;
    startOwnDesk();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(whilePaused(*desk, [&] { return diagram::turntableUsable(desk->core().layout(), 1); }));
    runSequenceOne();
    if (HasFatalFailure())
        return;
    // The loco's byte first, then the turntable's: a loco found moving while the turntable
    // still turns started too early.
    int turntableWhenStarted = -1;
    ASSERT_TRUE(waitFor([&] {
        if ((simValue(0, 5) & 0x1F) == 0)
            return false;
        turntableWhenStarted = simValue(0, 90);
        return true;
    }, 30000)) << logWindowLines();
    EXPECT_EQ(turntableWhenStarted, 0x45) << logWindowLines();
    EXPECT_TRUE(waitForWorkerState(*desk, [&] { return pc(1) == 3; }, 30000)) << pc(1) << logWindowLines();
    EXPECT_EQ(desk->core().layout().turntables[1].position, 5);
}

// An LD line whose route is refused (a train stands in the target block) takes its
// else-line: the loco never starts, the then-line's LED stays off, and the route is idle again.
TEST_F(NewLayoutEndToEnd, AnLdLineToAnOccupiedTargetTakesItsElseLine)
{
    writeOwnDiagram(false);
    writeOwnLocos(true);
    writeOwnTimetable("Autofahrt", kAutoRunLines);
    if (HasFatalFailure())
        return;
    startOwnDesk();
    if (HasFatalFailure())
        return;
    occupyBlockTwo();
    if (HasFatalFailure())
        return;
    runSequenceOne();
    if (HasFatalFailure())
        return;

    ASSERT_TRUE(waitForWorkerState(*desk, [&] { return pc(1) == 6; }, 30000)) << pc(1) << logWindowLines();
    EXPECT_EQ(routeState(1), 0);
    EXPECT_EQ(simValue(0, 5) & 0x1F, 0);
    EXPECT_EQ(simValue(1, 32) & 0x01, 0);
    // The log window takes its lines from queued signals.
    EXPECT_TRUE(waitFor([&] { return logWindowLines().find("Fahrstraße 001 nicht gestellt") != std::string::npos; }, 30000))
        << logWindowLines();
    EXPECT_EQ(logWindowLines().find("Lok beschleunigt"), std::string::npos) << logWindowLines();
}

// A multiple traction as the desk preferences store it: BR 50 (SX1, address 5) leads E 44, an
// SX2 loco without an SX1 address, and BR 52 (SX1, address 7). At start and at every change of
// BR 50's byte, BR 52's byte follows; E 44 has no byte, so nothing else is written (never bus 0
// address 0). The log says which loco is left out and why; the window's Apply keeps it out.
TEST_F(NewLayoutEndToEnd, AMultipleTractionMovesItsSx1FollowerAndWritesNothingElse)
{
    writeOwnDiagram(false);
    const std::vector<locobase::LocoRecord> locos{ownLoco("BR 50", 0, "5", 0), ownLoco("E 44", 1, "", 44),
                                                  ownLoco("BR 52", 0, "7", 0)};
    ASSERT_TRUE(common::writeFileAtomic((folder / "RorOD_V3.dat").string(), locobase::encodeDatabase(locos)).ok);
    ASSERT_TRUE(common::writeFileAtomic((folder / opsdesk::DeskPreferences::kFileName).string(),
                                        "[Doppeltraktion]\r\nV1Aktiv = 1\r\nV1Lok1N = BR 50\r\nV1Lok2N = E 44\r\n"
                                        "V1Lok2A = 1\r\nV1Lok3N = BR 52\r\nV1Lok3A = 1\r\n")
                    .ok);
    const std::string writeLog = (folder / "station-writes.log").string();
    // BR 50 stands reversed at step 6 before the desk starts: its first look at the bus applies
    // the stored set.
    startOwnDesk({QStringLiteral("--write-log"), QString::fromStdString(writeLog)}, [&] {
        ASSERT_FALSE(common::ui::test::simulatorSays(sim, QStringLiteral("write 0 5 38")).isEmpty());
    });
    if (HasFatalFailure())
        return;
    const auto stationWrites = [&] {
        std::vector<std::array<int, 3>> writes;
        std::ifstream in(writeLog);
        int b = 0, a = 0, v = 0;
        while (in >> b >> a >> v)
            writes.push_back({b, a, v});
        return writes;
    };
    // Of the loco line's bytes, only BR 52's is written (BR 50's comes from the bus itself).
    const auto onlyTheFollowerWritten = [&] {
        std::string others;
        for (const auto &w : stationWrites())
            if (w[0] == 0 && w[1] <= 111 && w[1] != 5 && w[1] != 7)
                others += " " + std::to_string(w[1]) + "=" + std::to_string(w[2]);
        return others;
    };
    EXPECT_TRUE(waitFor([&] { return simValue(0, 7) == 38; }, 30000)) << simValue(0, 7) << logWindowLines();
    EXPECT_EQ(onlyTheFollowerWritten(), "");

    // BR 50 forward at step 10 with its light on: BR 52 follows (its light stays off).
    ASSERT_FALSE(common::ui::test::simulatorSays(sim, QStringLiteral("write 0 5 74")).isEmpty());
    EXPECT_TRUE(waitFor([&] { return simValue(0, 7) == 10; }, 30000)) << simValue(0, 7);
    EXPECT_EQ(onlyTheFollowerWritten(), "");
    EXPECT_EQ(simValue(0, 0), 0);

    // The window shows the stored set; Apply leaves E 44 out and says why.
    desk->traction().ToggleTractionWindow();
    opsdesk::TractionWindow *window = desk->traction().window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->locoBox(1, 1)->currentText(), QStringLiteral("E 44"));
    window->applyButton()->click();
    EXPECT_TRUE(window->leftOutNote()->isVisible());
    EXPECT_EQ(window->leftOutNote()->text(),
              QStringLiteral("Traktion 1: E 44 hat keine SX1-Adresse und bleibt draußen (eine Traktion fährt ihre Loks "
                             "über deren SX1-Byte)"))
        << window->leftOutNote()->text().toStdString();
    EXPECT_EQ(window->locoBox(1, 1)->currentText(), QString());
    EXPECT_EQ(window->locoBox(1, 2)->currentText(), QStringLiteral("BR 52"));
    EXPECT_EQ(desk->core().deskPrefs().traction[1].loco[0], "");
    EXPECT_EQ(desk->core().deskPrefs().traction[1].loco[1], "BR 52");
    ASSERT_FALSE(common::ui::test::simulatorSays(sim, QStringLiteral("write 0 5 3")).isEmpty());
    EXPECT_TRUE(waitFor([&] { return simValue(0, 7) == 3; }, 30000)) << simValue(0, 7);
    EXPECT_EQ(onlyTheFollowerWritten(), "");
}

// A new folder saves no operating state at quitting until the operator chooses what: the quit
// box says so and where, the settings opened from it choose the routes, and the box then says
// what is saved and whether the next start loads it. Quit and started again, route 1 is set.
TEST_F(NewLayoutEndToEnd, TheQuitBoxSaysWhatIsSavedAndTheRoutesComeBackAfterARestart)
{
    writeOwnDiagram(false);
    writeOwnLocos();
    writeOwnTimetable("Autofahrt", kAutoRunLines);
    if (HasFatalFailure())
        return;
    startOwnDesk();
    if (HasFatalFailure())
        return;
    desk->core().post(opsdesk::WorkerCommand{opsdesk::cmd::RequestRoute, 1, 1});
    ASSERT_TRUE(waitForWorkerState(*desk, [&] {
        return desk->core().layout().routes[1].state == buslink::RouteSetManual;
    }, 30000)) << routeState(1) << logWindowLines();

    desk->ExitDesk(1);
    ASSERT_NE(desk->exitDialog(), nullptr);
    QLabel *note = desk->exitNote();
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), QStringLiteral("Nichts ist zum Speichern gewählt: wählen in \"Einstellungen\", Seite \"Beenden\"."));

    // The settings from the quit box: its exit page; the routes saved at quitting.
    const auto chooseInSettings = [&](const QString &box) {
        desk->exitDialog()->findChild<QPushButton *>(QStringLiteral("exitSettings"))->click();
        common::ui::SettingsDialog *settings = desk->settingsWindow().dialog();
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(settings->pages()->currentIndex(), int(common::ui::SettingsDialog::ExitPage));
        QCheckBox *check = settings->findChild<QCheckBox *>(box);
        ASSERT_NE(check, nullptr);
        check->setChecked(true);
        // The station carries bus lines 0 and 1 only: Apply refuses the operator's bus 2 on it.
        settings->findChild<QCheckBox *>(QStringLiteral("Bus2Akt"))->setChecked(false);
        settings->findChild<QPushButton *>(QStringLiteral("Apply"))->click();
        settings->close();
        ASSERT_TRUE(waitFor([&] { return !desk->settingsWindow().isOpen(); }, 30000));
    };
    chooseInSettings(QStringLiteral("Ende.Fahrstrasse"));
    if (HasFatalFailure())
        return;
    EXPECT_EQ(note->text(), QStringLiteral("Beim Beenden gespeichert: Fahrstraßen; beim nächsten Start nicht geladen: Fahrstraßen"));
    chooseInSettings(QStringLiteral("Autoload.Fahrstrasse"));
    if (HasFatalFailure())
        return;
    EXPECT_EQ(note->text(), QStringLiteral("Beim Beenden gespeichert: Fahrstraßen"));

    // Quit with the box ticked, and start again: route 1 is set again.
    ASSERT_TRUE(waitForWorkerState(*desk, [&] {
        return desk->core().link().portState(1).state == buslink::PortAnswering;
    }, 30000));
    desk->ExitDesk(3);
    EXPECT_TRUE(fs::exists(folder / "Stellwerk" / "Mein_FsS.dat"));
    desk.reset();
    makeDesk();
    ASSERT_TRUE(desk->start());
    EXPECT_TRUE(waitForWorkerState(*desk, [&] {
        return desk->core().layout().routes[1].state == buslink::RouteSetManual;
    }, 30000)) << routeState(1);
}

// An LD line whose else-line asks again: while a train stands in route 1's target block, the
// route is requested and refused turn after turn, and the refusal is logged once.
TEST_F(NewLayoutEndToEnd, AnLdLineAskingAgainLogsTheSameRefusalOnce)
{
    writeOwnDiagram(false);
    writeOwnLocos(true);
    const schededit::BuiltLine lines[] = {
        {1, "K", "", "", "", 0, 0, "Automatisch nach Strecke"},
        {2, "LD", "1", "BR 50", "", 3, 2, "bis es geht"},
        {3, "IW", "1", "", "3600", 0, 0, "hier bleiben"},
    };
    writeOwnTimetable("Autofahrt", lines);
    if (HasFatalFailure())
        return;
    startOwnDesk();
    if (HasFatalFailure())
        return;
    desk->HandleMenuCommand(60);   // the route trace shows each request
    occupyBlockTwo();
    if (HasFatalFailure())
        return;
    runSequenceOne();
    if (HasFatalFailure())
        return;

    ASSERT_NE(desk->routeTraceWindow(), nullptr);
    const auto requests = [&] {
        int n = 0;
        for (const QStringList &cells : traceRows())
            n += cells.contains(QStringLiteral("001")) && cells.contains(QStringLiteral("Anforderung (Lok)"));
        return n;
    };
    const auto refusals = [&] {
        const std::string log = logWindowLines();
        int n = 0;
        for (size_t at = log.find("Fahrstraße 001 nicht gestellt"); at != std::string::npos;
             at = log.find("Fahrstraße 001 nicht gestellt", at + 1))
            ++n;
        return n;
    };
    ASSERT_TRUE(waitFor([&] { return requests() >= 10; }, 30000)) << requests() << logWindowLines();
    EXPECT_TRUE(waitFor([&] { return refusals() >= 1; }, 30000)) << logWindowLines();
    EXPECT_EQ(refusals(), 1) << logWindowLines();
    EXPECT_EQ(pc(1), 2);
}

// A timetable closes the level crossing on block 2 ahead of a train and waits for the
// barrier's bit: the barrier stays closed until the train has been on the crossing's section
// and left it, and only then opens.
TEST_F(NewLayoutEndToEnd, ALevelCrossingClosedByTheTimetableWaitsForTheTrainAndOpensAfterIt)
{
    writeOwnDiagram(false, true);
    writeOwnLocos();
    const schededit::BuiltLine lines[] = {
        {1, "K", "", "", "", 0, 0, "Schranke zu vor dem Zug"},
        {2, "QZ", "1", "", "", 0, 0, ""},
        {3, "TA", "33", "1", "1", 4, 3, "bis die Schranke zu ist"},
        {4, "YE", "1", "", "", 0, 0, "Schranke ist zu"},
        {5, "IW", "1", "", "3600", 0, 0, "hier bleiben"},
    };
    writeOwnTimetable("Schranke", lines);
    if (HasFatalFailure())
        return;
    startOwnDesk();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(whilePaused(*desk, [&] { return desk->core().layout().crossings[1].enabled != 0; }));
    runSequenceOne();
    if (HasFatalFailure())
        return;

    // The barrier closes and stays closed: the sequence gets past its wait for the bit.
    ASSERT_TRUE(waitForWorkerState(*desk, [&] { return pc(1) == 5; }, 30000)) << pc(1) << logWindowLines();
    EXPECT_TRUE(waitFor([&] { return (simValue(1, 32) & 0x01) != 0; }, 30000)) << logWindowLines();
    EXPECT_NE(simValue(1, 33) & 0x01, 0);

    // The train comes onto the crossing: still closed; it leaves: the barrier opens.
    occupyBlockTwo();
    if (HasFatalFailure())
        return;
    EXPECT_NE(simValue(1, 33) & 0x01, 0);
    EXPECT_EQ(whilePaused(*desk, [&] {
        return int(desk->core().layout().buttons[diagram::barrierButton(1)].state);
    }), 1);
    freeBlockTwo();
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(waitFor([&] { return (simValue(1, 33) & 0x01) == 0; }, 30000)) << logWindowLines();
    EXPECT_EQ(whilePaused(*desk, [&] { return desk->core().layout().crossings[1].closeCounter; }), 0);

    // Closed by a click on the barrier, it waits for the next train just the same.
    whilePaused(*desk, [&] { desk->core().outputs().buttons.TogglePushButton(diagram::barrierButton(1)); });
    EXPECT_TRUE(waitFor([&] { return (simValue(1, 33) & 0x01) != 0; }, 30000)) << logWindowLines();
    occupyBlockTwo();
    if (HasFatalFailure())
        return;
    EXPECT_NE(simValue(1, 33) & 0x01, 0);
    freeBlockTwo();
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(waitFor([&] { return (simValue(1, 33) & 0x01) == 0; }, 30000)) << logWindowLines();
}

// Two sequences stand at lines 3 and 4 when the desk is quit with the timetable running: the
// timetable state file holds both lines, and at the next start with the timetable loaded the
// sequences stand there again. Started without the timetable, the log says that the lines
// wait, and the timetable the operator loads then takes them.
TEST_F(NewLayoutEndToEnd, QuitWithSequencesRunningAndTheyStandThereAfterARestart)
{
    writeOwnDiagram(false);
    writeOwnLocos();
    const schededit::BuiltLine first[] = {
        {1, "K", "", "", "", 0, 0, "erste"},
        {2, "K", "", "", "", 0, 0, ""},
        {3, "IW", "1", "", "3600", 0, 0, "hier bleiben"},
    };
    const schededit::BuiltLine second[] = {
        {1, "K", "", "", "", 0, 0, "zweite"},
        {2, "K", "", "", "", 0, 0, ""},
        {3, "K", "", "", "", 0, 0, ""},
        {4, "IW", "2", "", "3600", 0, 0, "hier bleiben"},
    };
    writeOwnTimetable("Zwei", first, second);
    writeDeskPreferences([](opsdesk::DeskPreferences &p) {
        p.end.timetable = 1;
        p.autoload.timetable = 1;
    });
    if (HasFatalFailure())
        return;
    startOwnDesk();
    if (HasFatalFailure())
        return;
    desk->actions().action(7)->setChecked(true);
    desk->HandleMenuCommand(7);
    desk->core().post(opsdesk::WorkerCommand{opsdesk::cmd::RunnableSequences, (1 << 1) | (1 << 2)});
    ASSERT_TRUE(waitForWorkerState(*desk, [&] { return pc(1) == 3 && pc(2) == 4; }, 30000))
        << pc(1) << " " << pc(2) << logWindowLines();

    // Quit with the timetable running.
    desk->ExitDesk(3);
    const fs::path stateFile = folder / "Stellwerk" / "Mein_FpS.dat";
    EXPECT_EQ(bytesOf(stateFile), "001, 3,\r\n002, 4,\r\n");

    // Started again, the timetable loaded at start: both sequences stand where they stood.
    restartDesk();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(pc(1), 3);
    EXPECT_EQ(pc(2), 4);
    desk->ExitDesk(3);
    EXPECT_EQ(bytesOf(stateFile), "001, 3,\r\n002, 4,\r\n");

    // Started without loading the timetable: the log says the lines wait; the quit keeps them,
    // and the timetable the operator loads takes them.
    {
        common::GeneralPreferences prefs;
        const fs::path general = folder / std::string(common::kGeneralPreferencesFileName);
        ASSERT_TRUE(common::LoadGeneralPreferences(prefs, general.string(), {0, 0, 1920, 1080}));
        prefs.autoLoadFP = 0;
        ASSERT_TRUE(common::SaveGeneralPreferences(prefs, general.string(), {0, 0, 1920, 1080}).ok);
    }
    restartDesk();
    if (HasFatalFailure())
        return;
    ASSERT_FALSE(whilePaused(*desk, [&] { return desk->core().timetable().runner().loaded(); }));
    EXPECT_TRUE(waitFor([&] {
        return logged("Gespeicherte Fahrplan-Zeilen warten, bis ein Fahrplan geladen wird (Sequenz: Zeile): "
                      "1: 3, 2: 4");
    }, 30000)) << logWindowLines();
    opsdesk::WorkerCommand load{opsdesk::cmd::LoadTimetable};
    load.s2 = timetableFile().string();
    desk->core().post(load);
    ASSERT_TRUE(waitForWorkerState(*desk, [&] { return desk->core().timetable().runner().loaded(); }, 30000));
    EXPECT_EQ(pc(1), 3);
    EXPECT_EQ(pc(2), 4);
}

// Both sequences run and V 60's automatic run has route 1 set when the desk is quit; after the
// restart, with routes and sequence lines restored, route 1 is V 60's run again: the log says
// so and how to release it by hand, and when the train reaches block 2 the loco is stopped and
// the route released, so that BR 50's LD line, refused while V 60 held block 1, sets route 2
// and its sequence goes on.
TEST_F(NewLayoutEndToEnd, AfterARestartWithBothSequencesRunningARestoredRouteIsReleasedAndBothGoOn)
{
    writeOwnDiagram(false);
    writeOwnLocos();
    const schededit::BuiltLine first[] = {
        {1, "K", "", "", "", 0, 0, "erste"},
        {2, "LD", "2", "BR 50", "", 3, 2, "bis Block 1 frei ist"},
        {3, "IW", "1", "", "3600", 0, 0, "hier bleiben"},
    };
    const schededit::BuiltLine second[] = {
        {1, "K", "", "", "", 0, 0, "zweite"},
        {2, "LD", "1", "V 60", "", 3, 2, "Ausfahrt"},
        {3, "IW", "2", "", "3600", 0, 0, "hier bleiben"},
    };
    writeOwnTimetable("Zwei", first, second);
    // What the operator saves: blocks, turnouts, signals, routes and the sequences' lines.
    writeDeskPreferences([](opsdesk::DeskPreferences &p) {
        p.end.block = p.end.turnout = p.end.signal = p.end.route = p.end.timetable = 1;
        p.autoload.block = p.autoload.turnout = p.autoload.signal = p.autoload.route = p.autoload.timetable = 1;
    });
    if (HasFatalFailure())
        return;
    startOwnDesk();
    if (HasFatalFailure())
        return;
    desk->actions().action(7)->setChecked(true);
    desk->HandleMenuCommand(7);
    // V 60's sequence first: route 1 set for its run, the sequence past its LD line.
    desk->core().post(opsdesk::WorkerCommand{opsdesk::cmd::RunnableSequences, 1 << 2});
    ASSERT_TRUE(waitForWorkerState(*desk, [&] {
        return desk->core().layout().routes[1].state == buslink::RouteSetTimetable
            && desk->core().timetable().runner().model().sequences[2].programCounter == 3;
    }, 30000)) << routeState(1) << " " << pc(2) << logWindowLines();
    // Then BR 50's: its route 2 needs block 1, held for V 60.
    desk->core().post(opsdesk::WorkerCommand{opsdesk::cmd::RunnableSequences, (1 << 1) | (1 << 2)});
    ASSERT_TRUE(waitFor([&] { return logged("Fahrstraße 002 nicht gestellt"); }, 30000)) << logWindowLines();
    desk->ExitDesk(3);

    restartDesk();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(routeState(1), int(buslink::RouteSetTimetable));
    EXPECT_TRUE(waitFor([&] {
        return logged("Fahrstraße 001 für V 60 wiederhergestellt: sie wird freigegeben und die Lok angehalten, wenn "
                      "der Zug Block 002 erreicht; von Hand freigeben mit Strg+Eingabe in der Fahrstraßenliste.");
    }, 30000)) << logWindowLines();
    desk->actions().action(7)->setChecked(true);
    desk->HandleMenuCommand(7);
    desk->core().post(opsdesk::WorkerCommand{opsdesk::cmd::RunnableSequences, (1 << 1) | (1 << 2)});
    ASSERT_TRUE(waitForWorkerState(*desk, [&] {
        return desk->core().timetable().runner().running() && pc(1) == 2;
    }, 30000)) << pc(1) << logWindowLines();

    // V 60's train reaches block 2: route 1 is released and BR 50 gets route 2.
    occupyBlockTwo();
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(waitForWorkerState(*desk, [&] { return desk->core().layout().routes[1].state == 0; }, 30000))
        << routeState(1) << logWindowLines();
    EXPECT_TRUE(waitForWorkerState(*desk, [&] {
        return desk->core().layout().routes[2].state == buslink::RouteSetTimetable && pc(1) == 3;
    }, 30000)) << routeState(2) << " " << pc(1) << logWindowLines();
    EXPECT_EQ(pc(2), 3);
}

// The quit box while the timetable runs and the track power stays on at exit: it says in red
// that moving locos go on moving and names the setting that switches the power off at exit.
// The note goes when the timetable is switched off, and does not show with the setting on.
TEST_F(NewLayoutEndToEnd, TheQuitBoxSaysLocosGoOnMovingWhileTheTimetableRunsWithPowerOn)
{
    writeOwnDiagram(false);
    writeOwnLocos();
    writeOwnTimetable("Autofahrt", kAutoRunLines);
    if (HasFatalFailure())
        return;
    startOwnDesk();
    if (HasFatalFailure())
        return;
    // Track power on.
    if (!desk->actions().action(5)->isChecked()) {
        desk->actions().action(5)->setChecked(true);
        desk->HandleMenuCommand(5);
    }
    ASSERT_TRUE(waitFor([&] { return desk->actions().action(5)->isChecked(); }, 30000)) << "track power not on";
    runSequenceOne();
    if (HasFatalFailure())
        return;
    const std::string locosGoOn =
        "Die Gleisspannung bleibt beim Beenden an: fahrende Loks fahren ohne Steuerung weiter. Vorher die "
        "Gleisspannung ausschalten, oder \"Zentrale beim Beenden ausschalten\" wählen in \"Einstellungen\", Seite "
        "\"Beenden\".";
    for (const bool powerOffAtExit : {false, true}) {
        SCOPED_TRACE(powerOffAtExit ? "power off at exit" : "power stays on");
        desk->core().generalPrefs().autoEndeZE = powerOffAtExit ? 1 : 0;
        desk->ExitDesk(1);
        ASSERT_NE(desk->exitDialog(), nullptr);
        auto *note = desk->exitDialog()->findChild<QLabel *>(QStringLiteral("exitPowerNote"));
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->isVisible(), !powerOffAtExit);
        if (!powerOffAtExit) {
            EXPECT_EQ(note->text().toStdString(), locosGoOn);
            // The buttons stand below the note.
            for (QPushButton *b : desk->exitDialog()->findChildren<QPushButton *>(QStringLiteral("exitButton")))
                EXPECT_GT(b->y(), note->geometry().bottom());
            // The timetable switched off while the box is open: the note goes.
            desk->actions().action(7)->setChecked(false);
            desk->HandleMenuCommand(7);
            EXPECT_TRUE(waitFor([&] { return !note->isVisible(); }, 30000));
            desk->actions().action(7)->setChecked(true);
            desk->HandleMenuCommand(7);
        }
        desk->ExitDesk(2);
        ASSERT_TRUE(waitFor([&] { return desk->exitDialog() == nullptr; }, 30000));
    }
}

// The quit box with the timetable off: a loco driven from a desk throttle goes on moving after
// an exit that leaves the track power on, so the box says so in red, for an SX1 loco (its
// byte) and an SX2 loco (its station slot) alike. The note follows the loco and the power
// while the box is open, and shows at once when the box opens on a moving loco.
TEST_F(NewLayoutEndToEnd, TheQuitBoxSaysAThrottleLocoGoesOnMovingWithPowerOnAndNoTimetable)
{
    writeOwnDiagram(false);
    const std::vector<locobase::LocoRecord> locos{ownLoco("BR 50", 0, "5", 0), ownLoco("E 44", 1, "", 44)};
    ASSERT_TRUE(common::writeFileAtomic((folder / "RorOD_V3.dat").string(), locobase::encodeDatabase(locos)).ok);
    startOwnDesk();
    if (HasFatalFailure())
        return;
    ASSERT_FALSE(desk->core().timetable().runner().running());
    ASSERT_EQ(desk->core().generalPrefs().autoEndeZE, 0);
    // The power button switched, and the station reporting the new state (the button's next
    // press asks for the opposite of that report).
    const auto switchPower = [&](bool on) {
        if (desk->actions().action(5)->isChecked() != on) {
            desk->actions().action(5)->setChecked(on);
            desk->HandleMenuCommand(5);
        }
        return waitForWorkerState(*desk, [&] { return desk->core().link().stationPowerFlag() == on; }, 30000) &&
               waitFor([&] { return desk->actions().action(5)->isChecked() == on; }, 30000);
    };
    ASSERT_TRUE(switchPower(true)) << "track power not on";
    const std::string locosGoOn =
        "Die Gleisspannung bleibt beim Beenden an: fahrende Loks fahren ohne Steuerung weiter. Vorher die "
        "Gleisspannung ausschalten, oder \"Zentrale beim Beenden ausschalten\" wählen in \"Einstellungen\", Seite "
        "\"Beenden\".";
    const auto powerNote = [&]() -> QLabel * {
        return desk->exitDialog() ? desk->exitDialog()->findChild<QLabel *>(QStringLiteral("exitPowerNote")) : nullptr;
    };
    const auto noteShown = [&] { return powerNote() && powerNote()->isVisible(); };

    // Each row changes what the one before left, with the box open.
    struct Case {
        const char *what;
        int step;
        bool power;
        bool note;
    };
    constexpr Case cases[] = {
        {"moving, power on", 10, true, true},  {"stopped", 0, true, false},
        {"moving again", 12, true, true},      {"power off", 12, false, false},
        {"power on again", 12, true, true},
    };
    for (const char *name : {"BR 50", "E 44"}) {
        SCOPED_TRACE(name);
        desk->HandleMenuCommand(6);
        ASSERT_TRUE(desk->throttles().takeLoco(QString::fromUtf8(name)));
        opsdesk::ThrottleWindow *w = nullptr;
        for (int n = 1; n <= 2 && !w; ++n)
            if (opsdesk::ThrottleWindow *t = desk->throttles().window(n);
                t && t->locoField() == QString::fromUtf8(name))
                w = t;
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(waitFor([&] { return w->view().used; }, 30000)) << logWindowLines();

        // The loco stands: no note.
        desk->ExitDesk(1);
        ASSERT_NE(powerNote(), nullptr);
        EXPECT_FALSE(noteShown());
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            ASSERT_TRUE(switchPower(c.power));
            w->slider()->setValue(c.step);
            ASSERT_TRUE(waitFor([&] { return noteShown() == c.note; }, 30000)) << logWindowLines();
            if (c.note) {
                EXPECT_EQ(powerNote()->text().toStdString(), locosGoOn);
                for (QPushButton *b : desk->exitDialog()->findChildren<QPushButton *>(QStringLiteral("exitButton")))
                    EXPECT_GT(b->y(), powerNote()->geometry().bottom());
            }
        }
        desk->ExitDesk(2);
        ASSERT_TRUE(waitFor([&] { return desk->exitDialog() == nullptr; }, 30000));

        // The box opened on the moving loco says so from the start; stopped, the note goes.
        desk->ExitDesk(1);
        EXPECT_TRUE(waitFor(noteShown, 30000));
        w->slider()->setValue(0);
        EXPECT_TRUE(waitFor([&] { return !noteShown(); }, 30000));
        desk->ExitDesk(2);
        ASSERT_TRUE(waitFor([&] { return desk->exitDialog() == nullptr; }, 30000));
    }
}

// A multiple traction led by BR 50 (SX1, address 5) with BR 52 (address 7) following: the
// desk's own throttle moves BR 50, and BR 52 follows at once.
TEST_F(NewLayoutEndToEnd, AMultipleTractionFollowsTheDesksOwnThrottle)
{
    writeOwnDiagram(false);
    const std::vector<locobase::LocoRecord> locos{ownLoco("BR 50", 0, "5", 0), ownLoco("BR 52", 0, "7", 0)};
    ASSERT_TRUE(common::writeFileAtomic((folder / "RorOD_V3.dat").string(), locobase::encodeDatabase(locos)).ok);
    writeDeskPreferences([](opsdesk::DeskPreferences &p) {
        p.traction[1].active = 1;
        p.traction[1].loco1 = "BR 50";
        p.traction[1].loco[0] = "BR 52";
        p.traction[1].a[0] = 1;
    });
    if (HasFatalFailure())
        return;
    startOwnDesk();
    if (HasFatalFailure())
        return;
    desk->HandleMenuCommand(6);
    ASSERT_TRUE(desk->throttles().takeLoco(QStringLiteral("BR 50")));
    opsdesk::ThrottleWindow *w = nullptr;
    for (int n = 1; n <= 2 && !w; ++n)
        if (opsdesk::ThrottleWindow *t = desk->throttles().window(n); t && t->locoField() == QStringLiteral("BR 50"))
            w = t;
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(waitFor([&] { return w->view().used; }, 30000));

    w->slider()->setValue(10);
    EXPECT_TRUE(waitFor([&] { return simValue(0, 5) == 10; }, 30000)) << simValue(0, 5);
    EXPECT_TRUE(waitFor([&] { return simValue(0, 7) == 10; }, 30000)) << simValue(0, 7) << logWindowLines();
    w->slider()->setValue(0);
    EXPECT_TRUE(waitFor([&] { return simValue(0, 5) == 0 && simValue(0, 7) == 0; }, 30000)) << simValue(0, 7);
}

// A block request restored at start (block 2 for BR 50) that no route holds: releasing route 1,
// which is not set, says so in the log and where block requests are released; the block
// request window releases it.
TEST_F(NewLayoutEndToEnd, ARestoredBlockRequestIsReleasedInTheBlockRequestWindow)
{
    writeOwnDiagram(false);
    writeOwnLocos();
    writeDeskPreferences([](opsdesk::DeskPreferences &p) { p.autoload.block = 1; });
    ASSERT_TRUE(common::writeFileAtomic((folder / "Stellwerk" / "Mein_BlS.dat").string(), "002, 2, BR 50,\r\n").ok);
    if (HasFatalFailure())
        return;
    startOwnDesk();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(whilePaused(*desk, [&] {
        const diagram::Block &b = desk->core().layout().blocks[2];
        return b.state == 2 && b.requestLoco == "BR 50";
    }));

    // F6 on route 1 in the route field: the route is not set, and the log says so.
    opsdesk::WorkerCommand release{opsdesk::cmd::RequestRoute, 1, 0};
    desk->core().post(release);
    EXPECT_TRUE(waitFor([&] {
        return logged("Fahrstraße 001: nicht gestellt, keine Auflösung (Blockanforderungen löst das Fenster "
                      "\"Block anfordern / freigeben\")");
    }, 30000)) << logWindowLines();
    // A train passing through the block leaves the request.
    occupyBlockTwo();
    if (HasFatalFailure())
        return;
    freeBlockTwo();
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(waitForWorkerState(*desk, [&] { return desk->core().layout().blocks[2].state == 2; }, 30000));

    // The block request window's release button.
    desk->HandleMenuCommand(75);
    opsdesk::BlockRequestWindow *window = desk->blockRequestWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isOpen());
    window->numberField()->setText(QStringLiteral("2"));
    window->releaseButton()->click();
    EXPECT_TRUE(waitForWorkerState(*desk, [&] {
        const diagram::Block &b = desk->core().layout().blocks[2];
        return b.state == 0 && b.requestLoco.empty();
    }, 30000)) << logWindowLines();
}

// The interface set-up: linkconfig finds the simulated station on COM 1 and, after Yes and
// Yes, rewrites the preference files. Then the loco database's link and the desk link to the
// station at once, as they did before.
TEST_F(NewLayoutEndToEnd, AfterLinkConfigsSetUpTheLocoDatabaseAndTheDeskLinkToTheStation)
{
    writeOwnDiagram(false);
    if (HasFatalFailure())
        return;
    writeOwnLocos();
    if (HasFatalFailure())
        return;
    startSimulator({});
    if (HasFatalFailure())
        return;
    // The operator's preferences: the station on COM 1, bus lines 0..2 on it, the other ports
    // of no interface; and the windows' positions without a fifth key.
    const fs::path general = folder / std::string(common::kGeneralPreferencesFileName);
    const std::string before = bytesOf(general);
    ASSERT_EQ(before.find("WPos00M"), std::string::npos);
    ASSERT_EQ(runLinkConfigAnsweringYes(folder), 1);
    // The set-up wrote the station's port and lines, and left the rest as the operator had it,
    // save bus line 2: the station carries lines 0 and 1 only, so the line on its port goes off.
    const std::string after = bytesOf(general);
    for (const char *line : {"Bus0Com = 1\r\nBus0Akt = 1\r\nBus0SX1 = 0\r\n", "Bus1Com = 1\r\nBus1Akt = 1\r\nBus1SX1 = 1\r\n",
                             "Bus2Com = 0\r\nBus2Akt = 0\r\nBus2SX1 = 0\r\n", "ComPort01used = 1\r\nComPort01Typ = 6\r\n",
                             "ComPort02used = 1\r\nComPort02Typ = 0\r\n", "ComPort08used = 1\r\nComPort08Typ = 0\r\n"})
        EXPECT_NE(after.find(line), std::string::npos) << line << after;
    EXPECT_EQ(after.find("WPos00M"), std::string::npos) << "no key added that nothing asked for";
    expectEveryProgramLinksOnlyTo(1);
}

// The station moved: it was set up on COM 1, with bus lines 0..2 there, and now answers on
// COM 3 while COM 1 is another device that stays silent. After the set-up nothing is left on
// COM 1: the loco database and the desk link to the station on COM 3 and open no other port.
TEST_F(NewLayoutEndToEnd, AfterTheStationMovedEveryProgramLinksToItsNewPortAlone)
{
    writeOwnDiagram(false);
    if (HasFatalFailure())
        return;
    writeOwnLocos();
    if (HasFatalFailure())
        return;
    platform::PtyPair silent;
    ASSERT_TRUE(silent.open()) << silent.errorText();
    const fs::path general = folder / std::string(common::kGeneralPreferencesFileName);
    {
        common::GeneralPreferences prefs;
        ASSERT_TRUE(common::LoadGeneralPreferences(prefs, general.string(), {0, 0, 1920, 1080}));
        prefs.comPort(1)->device = silent.slavePath();
        prefs.comPort(3)->device = "sxsim-com1";
        ASSERT_TRUE(common::SaveGeneralPreferences(prefs, general.string(), {0, 0, 1920, 1080}).ok);
    }
    startSimulator({});
    if (HasFatalFailure())
        return;
    ASSERT_EQ(runLinkConfigAnsweringYes(folder), 3);
    const std::string after = bytesOf(general);
    for (const char *line : {"Bus0Com = 3\r\nBus0Akt = 1\r\nBus0SX1 = 0\r\n", "Bus1Com = 3\r\nBus1Akt = 1\r\nBus1SX1 = 1\r\n",
                             "Bus2Com = 0\r\nBus2Akt = 0\r\nBus2SX1 = 0\r\n", "ComPort01used = 0\r\nComPort01Typ = 6\r\n",
                             "ComPort03used = 1\r\nComPort03Typ = 6\r\n", "ComPort02used = 1\r\nComPort02Typ = 0\r\n"})
        EXPECT_NE(after.find(line), std::string::npos) << line << after;
    expectEveryProgramLinksOnlyTo(3);
}

} // namespace
