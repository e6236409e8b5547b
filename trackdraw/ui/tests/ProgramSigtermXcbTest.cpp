// SIGTERM ends every program in order, whatever modal box it has open, with exit code 0;
// unsaved changes are kept in a copy beside the document and nothing the user did not save
// is written over. The programs run as real processes on the test's X server.
#include "common/RecoveryCopy.h"
#include "common/ui/RealInput.h"
#include "kvtest/TempFolder.h"

#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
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

// The X windows on the screen whose name matches the pattern.
QStringList shownWindows(const QString &pattern)
{
    QProcess search;
    search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                             QStringLiteral("--name"), pattern});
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
        m_program->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The leak scan of an instrumented build at exit is not the program's own ending and
        // takes seconds on a loaded machine: left out here, so the deadline measures the program.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0:abort_on_error=1"));
        m_program->setProcessEnvironment(environment);
        arguments << QStringLiteral("--data") << QString::fromStdString(m_dir.string());
        m_program->start(QString::fromUtf8(KV_BIN_DIR) + QLatin1Char('/') + QLatin1String(name), arguments);
        ASSERT_TRUE(m_program->waitForStarted(30000));
    }

    // SIGTERM; the program must have ended by itself, whatever it was doing, with exit code 0.
    // It ends within 3 s on an idle machine; the deadline leaves room for a loaded one and is
    // still shorter than any wait the program could sit out (the port search with silent
    // ports takes about 8 s).
    void terminateAndExpectOrderlyEnd()
    {
        ::kill(pid_t(m_program->processId()), SIGTERM);
        ASSERT_TRUE(m_program->waitForFinished(6000)) << "still running 6 s after SIGTERM";
        EXPECT_EQ(m_program->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(m_program->exitCode(), 0);
    }

    std::unique_ptr<ChildProcess> m_program;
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
        // Each program in a data folder of its own.
        kvtest::removeTempFolder(m_dir);
        m_dir = kvtest::makeTempFolder("kv-sigterm");
        fs::copy(KV_DEMO_DIR, m_dir, fs::copy_options::recursive);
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
    // The adapter driver is there, no adapter: a warning, then the question to search.
    fs::create_directories(file("sysfs/sys/bus/usb-serial/drivers/ftdi_sio"));
    startProgram("linkconfig", {QStringLiteral("--sysfs"), QString::fromStdString(file("sysfs").string())});
    const QString warning = QStringLiteral("^Berechtigungen$");
    ASSERT_TRUE(windowShown(warning));
    ASSERT_TRUE(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), shownWindows(warning).first()}));
    ASSERT_TRUE(pressKeys(QStringLiteral("Return")));
    const QString question = QStringLiteral("^ORBA-ComPort-Einstellungen$");
    ASSERT_TRUE(windowShown(question));
    ASSERT_TRUE(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), shownWindows(question).first()}));
    ASSERT_TRUE(pressKeys(QStringLiteral("Return")));   // Yes
    ASSERT_TRUE(windowShown(QStringLiteral("^Suche ORBA$")));
    terminateAndExpectOrderlyEnd();
    ::close(silent);
}
