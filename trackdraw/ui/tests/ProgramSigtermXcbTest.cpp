// SIGTERM ends every program in order within 3 s, whatever it is doing and whatever modal box
// it has open, with exit code 0; unsaved changes are kept in a copy beside the document and
// nothing the user did not save is written over. The programs run as real processes on the
// test's X server.
#include "common/RecoveryCopy.h"
#include "common/ui/RealInput.h"
#include "kvtest/TempFolder.h"

#include <QElapsedTimer>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

using namespace common::ui::test;
namespace fs = std::filesystem;

namespace {

std::string bytesOf(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The X windows on the screen that match: by name (a pattern) or by the process that shows them.
QStringList shownWindows(const QString &pattern, const QString &by = QStringLiteral("--name"))
{
    QProcess search;
    search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), by, pattern});
    search.waitForFinished(30000);
    return QString::fromUtf8(search.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool windowShown(const QString &pattern)
{
    return waitFor([&] { return !shownWindows(pattern).isEmpty(); });
}

// Gives the window the X focus and types the text over whatever its field held.
bool typeInto(const QString &window, const QString &text, const QString &keys)
{
    return xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}) &&
           pressKeys(QStringLiteral("ctrl+a")) && typeText(text) && pressKeys(keys);
}

// The processor time the process has used so far, in clock ticks; -1 once it is gone.
long cpuTicks(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The fields after the command name (which may hold blanks) in brackets: state is the
    // first, user and system time the 12th and 13th.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    long user = -1;
    long system = -1;
    for (int i = 1; i <= 13 && fields >> field; ++i) {
        if (i == 12)
            user = std::atol(field.c_str());
        if (i == 13)
            system = std::atol(field.c_str());
    }
    return user < 0 || system < 0 ? -1 : user + system;
}

// Waits until the program has settled in the state the test brought it to: over half a second
// it used at most a tenth of a processor (the start's work, a window's first paint are done).
bool waitUntilQuiet(pid_t pid)
{
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    QElapsedTimer span;
    span.start();
    long before = cpuTicks(pid);
    return waitFor(
        [&] {
            if (span.elapsed() < 500)
                return false;
            const long now = cpuTicks(pid);
            const bool quiet = before >= 0 && now >= 0 && (now - before) * 1000 * 10 <= span.elapsed() * ticksPerSecond;
            before = now;
            span.restart();
            return quiet;
        },
        60000);
}

// Sends SIGTERM and gives the time in ms until the process has ended, as the kernel sees it:
// neither the test's own event loop nor the reaping of the child are counted. -1 when it still
// runs after the limit.
qint64 msFromSigtermToEnd(pid_t pid, int limitMs = 30000)
{
    const int exited = int(::syscall(SYS_pidfd_open, pid, 0));
    if (exited < 0) {
        ADD_FAILURE() << "no pidfd for the program";
        return -1;
    }
    QElapsedTimer since;
    since.start();
    ::kill(pid, SIGTERM);
    pollfd end{exited, POLLIN, 0};
    const int ready = ::poll(&end, 1, limitMs);
    const qint64 ms = since.elapsed();
    ::close(exited);
    return ready == 1 ? ms : -1;
}

// The time a program may take to end on SIGTERM, whatever it is doing.
constexpr qint64 kEndLimitMs = 3000;

class ProgramSigterm : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = kvtest::makeTempFolder("kv-sigterm");
        fs::copy(KV_DEMO_DIR, m_dir, fs::copy_options::recursive);
    }
    void TearDown() override
    {
        m_program.reset();
        kvtest::removeTempFolder(m_dir);
    }
    fs::path file(const std::string &name) const { return m_dir / name; }

    void startProgram(const char *name, QStringList arguments = {})
    {
        m_program = std::make_unique<ChildProcess>(QByteArray(), 5000);
        // Nothing the program writes waits for the test to read it while the test measures.
        m_program->setProcessChannelMode(QProcess::ForwardedChannels);
        m_name = name;
        // The leak scan of an instrumented build at exit is not the program's own ending and
        // takes seconds on a loaded machine: left out here, so the deadline measures the program.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0:abort_on_error=1"));
        m_program->setProcessEnvironment(environment);
        arguments << QStringLiteral("--data") << QString::fromStdString(m_dir.string());
        m_program->start(QString::fromUtf8(KV_BIN_DIR) + QLatin1Char('/') + QLatin1String(name), arguments);
        ASSERT_TRUE(m_program->waitForStarted(30000));
    }

    // Once the program has settled in the state the test brought it to: SIGTERM; it must have
    // ended by itself within the limit, whatever it was doing, with exit code 0.
    // A state that passes by itself (a search) is taken as it is shown: settle is false.
    void terminateAndExpectOrderlyEnd(bool settle = true)
    {
        const auto pid = pid_t(m_program->processId());
        if (settle) {
            ASSERT_TRUE(waitUntilQuiet(pid)) << "the program never settled";
        }
        const qint64 ms = msFromSigtermToEnd(pid);
        ASSERT_GE(ms, 0) << "still running 30 s after SIGTERM";
        std::printf("[ SIGTERM  ] %s ended %lld ms after SIGTERM\n", m_name.c_str(), static_cast<long long>(ms));
        EXPECT_LT(ms, kEndLimitMs) << m_name << " ended only " << ms << " ms after SIGTERM";
        ASSERT_TRUE(m_program->waitForFinished(30000));
        EXPECT_EQ(m_program->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(m_program->exitCode(), 0);
    }

    // The simulated station, started on the file "sim", is COM 1 of the data folder.
    void startSimulatorOnCom1(ChildProcess &sim)
    {
        sim.start(QString::fromUtf8(KV_BIN_DIR) + QStringLiteral("/sxsim"),
                  {QStringLiteral("--link"), QString::fromStdString(file("sim").string())});
        ASSERT_TRUE(sim.waitForStarted(30000));
        ASSERT_TRUE(sim.waitForReadyRead(30000));
        sim.readLine();   // the device path
        const std::string general = std::regex_replace(bytesOf(file("QX_PREF_Alle_V3.pref")),
                                                       std::regex("(ComPort01Device = )[^\r]*"),
                                                       "$1" + file("sim").string());
        ASSERT_NE(general.find("ComPort01Device = " + file("sim").string()), std::string::npos);
        std::ofstream(file("QX_PREF_Alle_V3.pref"), std::ios::binary) << general;
    }

    // A fresh copy of the demo for the next program.
    void freshDataFolder()
    {
        kvtest::removeTempFolder(m_dir);
        m_dir = kvtest::makeTempFolder("kv-sigterm");
        fs::copy(KV_DEMO_DIR, m_dir, fs::copy_options::recursive);
    }

    std::unique_ptr<ChildProcess> m_program;
    std::string m_name;
    fs::path m_dir;
};

} // namespace

// The editor asks for the next text to place while the one placed is not saved: SIGTERM
// ends it, the diagram stays as it was, and the text is in the copy the next start offers.
TEST_F(ProgramSigterm, TrackdrawKeepsAPlacedTextWhileItsQuestionIsOpen)
{
    // The text tool is the remembered tool: the start asks for the text to place.
    std::ofstream(file("QX_PREF_trackdraw_V3.pref")) << "[ActIcon]\r\nGBE-ActIcon = 21\r\n";
    const std::string diagram = bytesOf(file("Demo.bws"));
    startProgram("trackdraw");
    const QString question = QStringLiteral("^Text setzen$");
    ASSERT_TRUE(windowShown(question));
    ASSERT_TRUE(typeInto(shownWindows(question).first(), QStringLiteral("Hallo"), QStringLiteral("Return")));
    ASSERT_TRUE(waitFor([&] { return shownWindows(question).isEmpty(); }));
    // The main window's title ends with the diagram's path.
    const QString mainTitle = QStringLiteral("Demo\\.bws$");
    ASSERT_TRUE(windowShown(mainTitle));
    const QStringList main = shownWindows(mainTitle);
    ASSERT_TRUE(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), main.first()}));
    // A click on the sheet places the text; the question for the next one opens.
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), main.first(), QStringLiteral("300"),
                         QStringLiteral("300"), QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(windowShown(question));

    terminateAndExpectOrderlyEnd();
    EXPECT_EQ(bytesOf(file("Demo.bws")), diagram) << "the diagram itself is not written";
    const std::optional<common::RecoveryNote> note =
        common::readRecoveryNote(common::recoveryNotePath(m_dir.string(), "trackdraw"));
    ASSERT_TRUE(note.has_value());
    EXPECT_EQ(fs::path(note->document), file("Demo.bws"));
    EXPECT_EQ(fs::path(note->copy), file("Demo~recovery.bws"));
    ASSERT_EQ(diagram.find("Hallo"), std::string::npos);
    EXPECT_NE(bytesOf(file("Demo~recovery.bws")).find("Hallo"), std::string::npos);
    EXPECT_TRUE(fs::exists(file("Demo~recovery.drm")));
}

// Each program with the first box of its start open ends in order on SIGTERM.
TEST_F(ProgramSigterm, EveryProgramEndsWithItsStartBoxOpen)
{
    struct Case {
        const char *program;
        std::function<void()> prepare;   // what makes the start show a box
        QString box;                     // the box's window name
        QStringList arguments;
    };
    const Case cases[] = {
        {"trackdraw", [&] { fs::remove(file("Demo.bws")); }, QStringLiteral("^Gleisbild"), {}},
        {"routeedit", [&] { fs::remove(file("Demo.bws")); }, QStringLiteral("^Gleisbild"), {}},
        {"locobase", [&] {
             fs::remove(file("RorOD_V3.dat"));
             fs::create_directory(file("RorOD_V3.dat"));
         }, QStringLiteral("^KALVORA$"), {}},
        {"schededit", [&] {
             fs::remove(file("Fahrplan/Demo_Desk.fp3"));
             fs::create_directory(file("Fahrplan/Demo_Desk.fp3"));
         }, QStringLiteral("^Fahrplan laden$"), {}},
        {"linkconfig", [&] { fs::create_directory(file("no-adapters")); }, QStringLiteral("^Fehler$"),
         {QStringLiteral("--sysfs"), QString::fromStdString(file("no-adapters").string())}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.program);
        freshDataFolder();   // each program in a data folder of its own
        c.prepare();
        startProgram(c.program, c.arguments);
        ASSERT_TRUE(windowShown(c.box));
        terminateAndExpectOrderlyEnd();
        m_program.reset();
    }
}

// SIGTERM while linkconfig searches the ports for the station: on ports that open and never
// answer the search would take seconds; the program ends at its next step.
TEST_F(ProgramSigterm, LinkconfigEndsDuringThePortSearch)
{
    // A pseudo-terminal nobody answers on stands for every COM port.
    const int silent = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(silent, 0);
    ASSERT_EQ(::grantpt(silent), 0);
    ASSERT_EQ(::unlockpt(silent), 0);
    const std::string device = ::ptsname(silent);
    const std::string general = std::regex_replace(bytesOf(file("QX_PREF_Alle_V3.pref")),
                                                   std::regex("(ComPort0[1-8]Device = )[^\r]*"), "$1" + device);
    ASSERT_NE(general.find("ComPort08Device = " + device), std::string::npos);
    std::ofstream(file("QX_PREF_Alle_V3.pref"), std::ios::binary) << general;
    // The adapter driver is there, no adapter: a word that none is attached, then the question
    // to search.
    fs::create_directories(file("sysfs/sys/bus/usb-serial/drivers/ftdi_sio"));
    startProgram("linkconfig", {QStringLiteral("--sysfs"), QString::fromStdString(file("sysfs").string())});
    const QString warning = QStringLiteral("^USB-Adapter$");
    ASSERT_TRUE(windowShown(warning));
    ASSERT_TRUE(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), shownWindows(warning).first()}));
    ASSERT_TRUE(pressKeys(QStringLiteral("Return")));
    const QString question = QStringLiteral("^ORBA-ComPort-Einstellungen$");
    ASSERT_TRUE(windowShown(question));
    ASSERT_TRUE(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), shownWindows(question).first()}));
    ASSERT_TRUE(pressKeys(QStringLiteral("Return")));   // Yes
    ASSERT_TRUE(windowShown(QStringLiteral("^Suche ORBA$")));
    terminateAndExpectOrderlyEnd(false);
    ::close(silent);
}

// Each program with its main window shown and nothing else to do ends in order on SIGTERM. The
// demo's station is not there: the programs that talk to it keep trying their port meanwhile.
TEST_F(ProgramSigterm, EveryProgramEndsFromItsMainWindow)
{
    for (const char *program : {"trackdraw", "routeedit", "locobase", "schededit", "opsdesk", "hubmenu", "busconf",
                                "flasher", "buswatch", "linkconfig"}) {
        SCOPED_TRACE(program);
        freshDataFolder();
        startProgram(program);
        ASSERT_TRUE(waitFor([&] {
            return !shownWindows(QString::number(m_program->processId()), QStringLiteral("--pid")).isEmpty();
        }));
        terminateAndExpectOrderlyEnd();
        m_program.reset();
    }
}

// The simulated station that the demo's programs are run against ends on SIGTERM as well.
TEST_F(ProgramSigterm, SimulatorEndsWhileAProgramIsLinkedToIt)
{
    m_program = std::make_unique<ChildProcess>("quit\n");
    m_name = "sxsim";
    m_program->start(QString::fromUtf8(KV_BIN_DIR) + QStringLiteral("/sxsim"),
                     {QStringLiteral("--link"), QString::fromStdString(file("sim").string())});
    ASSERT_TRUE(m_program->waitForStarted(30000));
    ASSERT_TRUE(m_program->waitForReadyRead(30000));   // the device path: it answers there
    const int station = ::open(file("sim").c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(station, 0);
    terminateAndExpectOrderlyEnd();
    ::close(station);
}

// SIGTERM while buswatch holds a loco in a station that has just gone silent: the release of
// the loco at the end would wait for the station, as would the "Format" chain it runs; the
// program ends within the time all the same.
TEST_F(ProgramSigterm, BuswatchEndsWhileItsStationIsSilent)
{
    // The simulated station on COM 1, in the extended format that has loco slots.
    ChildProcess sim("quit\n");
    ASSERT_NO_FATAL_FAILURE(startSimulatorOnCom1(sim));
    ASSERT_EQ(simulatorSays(sim, QStringLiteral("write 0 110 2")), QStringLiteral("ok"));
    std::ofstream(file("ZADedAvazivu.pref"), std::ios::binary) << "[Interface]\r\nComPort = 1\r\n";

    startProgram("buswatch");
    // The title names the station once the link has read its identity: the link is up, and a
    // loco can be registered.
    const QString linkUp = QStringLiteral("SX-Bus Monitor.*ORBA: +[^ ]");
    ASSERT_TRUE(windowShown(linkUp)) << "the monitor never reached the station";
    const QString mainTitle = QStringLiteral("SX-Bus Monitor");
    const QString locoTitle = QStringLiteral("^  SX2 Lok  $");
    const QString question = QStringLiteral("^Abmelden$");
    // The main window's button opens the loco window, and closes it; once a loco is registered
    // it first asks whether to release it.
    const auto pressLocoButton = [&](const QString &keys) {
        const QStringList main = shownWindows(mainTitle);
        return !main.isEmpty() && xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), main.first()}) &&
               pressKeys(keys);
    };
    ASSERT_TRUE(pressLocoButton(QStringLiteral("Tab Tab Tab space")));
    // The loco is registered from the address field. Whether the station's answer has come is
    // seen when the window is closed: the question shows. Until then the window closes unasked,
    // and is opened again for the registration to be sent once more (the station answers a
    // loco it holds already with its slot).
    ASSERT_TRUE(waitFor([&] {
        if (!windowShown(locoTitle) ||
            !typeInto(shownWindows(locoTitle).first(), QStringLiteral("1207"), QStringLiteral("Return")) ||
            !pressLocoButton(QStringLiteral("space")) ||
            !waitFor([&] { return !shownWindows(question).isEmpty() || shownWindows(locoTitle).isEmpty(); }))
            return false;
        if (!shownWindows(question).isEmpty())
            return true;
        pressLocoButton(QStringLiteral("space"));
        return false;
    }, 120000)) << "the loco's registration was never seen";
    ASSERT_TRUE(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), shownWindows(question).first()}));
    ASSERT_TRUE(pressKeys(QStringLiteral("Escape")));   // No: the loco stays registered
    ASSERT_TRUE(waitFor([&] { return shownWindows(question).isEmpty(); }));

    // The "Format" chain runs, the station goes silent, and SIGTERM comes before the monitor
    // has counted the station as gone.
    ASSERT_TRUE(pressLocoButton(QStringLiteral("shift+Tab space")));
    ASSERT_EQ(simulatorSays(sim, QStringLiteral("mute on")), QStringLiteral("ok"));
    terminateAndExpectOrderlyEnd(false);
}

// SIGTERM while flasher relays a firmware to the hand-held through the simulated station, which
// stopped answering during the pages: the run shows its fault with the window's controls locked
// (or, had it not reached the pages yet, asks whether to read again) and waits for that box.
// The run gives up its waits for the window, and the program ends within the time.
TEST_F(ProgramSigterm, FlasherEndsWhileARelayWaitsForItsBox)
{
    ChildProcess sim("quit\n");
    ASSERT_NO_FATAL_FAILURE(startSimulatorOnCom1(sim));
    ASSERT_EQ(simulatorSays(sim, QStringLiteral("power off")), QStringLiteral("ok"));
    ASSERT_EQ(simulatorSays(sim, QStringLiteral("device on")), QStringLiteral("ok"));
    // The hand-held's firmware: one record and the end record.
    std::ofstream(file("tobrin.hex"), std::ios::binary)
        << ":1000000000000000000000000000000000000000F0\r\n:00000001FF\r\n";
    std::ofstream(file("flasher.pref"), std::ios::binary)
        << "[ComPort]\r\nPort = 1\r\n[HexDatei]\r\nDatei = \r\nDatei1 = " << file("tobrin.hex").string() << "\r\n";

    startProgram("flasher");
    const QString mainTitle = QStringLiteral("Update   V ");
    ASSERT_TRUE(windowShown(mainTitle));
    // From the port option to the tab bar, the hand-held's tab, over its file field and buttons
    // to its "Programmieren".
    ASSERT_TRUE(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), shownWindows(mainTitle).first()}));
    ASSERT_TRUE(pressKeys(QStringLiteral("Tab Tab Right Tab Tab Tab Tab space")));
    const QString question = QStringLiteral("^TOBRIN Update$");
    ASSERT_TRUE(windowShown(question));
    ASSERT_TRUE(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), shownWindows(question).first()}));
    ASSERT_TRUE(pressKeys(QStringLiteral("Return")));   // Yes
    ASSERT_TRUE(waitFor([&] { return shownWindows(question).isEmpty(); }));
    ASSERT_EQ(simulatorSays(sim, QStringLiteral("mute on")), QStringLiteral("ok"));
    ASSERT_TRUE(waitFor([&] { return !shownWindows(QStringLiteral("^(TIMEOUT-)?FEHLER$")).isEmpty(); }))
        << "the run never showed that the station is silent";
    terminateAndExpectOrderlyEnd();
    // Written anew with every key: the window saved its preferences after the run had ended.
    EXPECT_NE(bytesOf(file("flasher.pref")).find("[Leer]"), std::string::npos);
}

// SIGTERM while flasher downloads the station's firmware from an update server that took the
// connection and never answers: the download gives up, and the program ends within the time
// rather than after the download's time limit.
TEST_F(ProgramSigterm, FlasherEndsWhileADownloadWaitsForASilentServer)
{
    // Its connections wait to be accepted, and never are.
    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(server, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(server, 4), 0);
    ASSERT_EQ(::getsockname(server, reinterpret_cast<sockaddr *>(&address), &length), 0);
    std::ofstream(file("flasher.pref"), std::ios::binary)
        << "[ComPort]\r\nPort = 1\r\n[Server]\r\nAdresse = http://127.0.0.1:" << ntohs(address.sin_port) << "\r\n";

    startProgram("flasher");
    const QString mainTitle = QStringLiteral("Update   V ");
    ASSERT_TRUE(windowShown(mainTitle));
    // None of the demo's ports exists: from the port search to the tab bar, over the station's
    // file field and its "suchen..." to its "laden von Internet".
    ASSERT_TRUE(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), shownWindows(mainTitle).first()}));
    ASSERT_TRUE(pressKeys(QStringLiteral("Tab Tab Tab Tab space")));
    pollfd waiting{server, POLLIN, 0};
    ASSERT_EQ(::poll(&waiting, 1, 30000), 1) << "the download never reached the server";
    terminateAndExpectOrderlyEnd();
    ::close(server);
}
