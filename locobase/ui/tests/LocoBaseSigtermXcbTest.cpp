// The program as a real process on the test's X server, ended by SIGTERM with an edited loco
// that is not saved.
#include "common/RecoveryCopy.h"
#include "common/ui/QtTestSupport.h"
#include "common/ui/RealInput.h"
#include "kvtest/TempFolder.h"
#include "locobase/LocoBook.h"
#include "locobase/LocoDatabase.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using namespace common::ui::test;

// The visible X windows of the process; with a name pattern only those whose name matches.
QStringList windowsOf(qint64 pid, const QString &name = QString())
{
    QStringList args{QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                     QStringLiteral("--pid"), QString::number(pid)};
    if (!name.isEmpty())
        args << QStringLiteral("--name") << name;
    QProcess search;
    search.start(QStringLiteral("xdotool"), args);
    search.waitForFinished(30000);
    return QString::fromUtf8(search.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// "E 94" shown at the start, its address retyped (the field after the name), then SIGTERM while
// the printing's question is open: the program ends in order, the database stays as it was, and the loco as edited is in "RorOD_V3~recovery.dat" beside it,
// noted for the next start.
TEST(LocoBaseSigterm, AnEditedLocoIsKeptBesideTheDatabase)
{
    const fs::path dir = kvtest::makeTempFolder("kv-locobase-sigterm");
    const fs::path database = dir / locobase::kLocoDatabaseFileName;
    fs::copy_file(fs::path(KV_DEMO_DIR) / locobase::kLocoDatabaseFileName, database);
    const std::string before = common::readFileBytes(database.string()).bytes;
    {
        ChildProcess program(QByteArray(), 5000);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QString::fromUtf8(KV_BIN_DIR) + QStringLiteral("/locobase"),
                      {QStringLiteral("E 94"), QStringLiteral("--data"), QString::fromStdString(dir.string())});
        ASSERT_TRUE(program.waitForStarted(30000));
        // The main window (its title is the program's name), not the start-up window before it.
        const QString mainTitle = QStringLiteral("Lok-Datenbank$");
        ASSERT_TRUE(waitFor([&] { return !windowsOf(program.processId(), mainTitle).isEmpty(); }, 30000));
        const QString window = windowsOf(program.processId(), mainTitle).first();
        // Ctrl+P asks whether to print the loco's sheet: once that box shows, the keys before it
        // were taken; it is answered with Escape (No).
        const auto askPrinting = [&] {
            return pressKeys(QStringLiteral("ctrl+p")) && waitFor([&] {
                       const QStringList shown = windowsOf(program.processId());
                       return shown.size() > 1 && shown.contains(window);
                   }, 30000);
        };
        ASSERT_TRUE(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}));
        ASSERT_TRUE(askPrinting());
        ASSERT_TRUE(pressKeys(QStringLiteral("Escape")));
        ASSERT_TRUE(waitFor([&] { return windowsOf(program.processId()).size() == 1; }, 30000));
        ASSERT_TRUE(pressKeys(QStringLiteral("Tab ctrl+a")) && typeText(QStringLiteral("13")));
        // SIGTERM comes while the printing's question is open again (the main window gets the X
        // focus back first: without a window manager nothing returns it when the box closed).
        ASSERT_TRUE(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}));
        ASSERT_TRUE(askPrinting()) << windowsOf(program.processId()).join(' ').toStdString() << " main " << window.toStdString();
        ::kill(pid_t(program.processId()), SIGTERM);
        ASSERT_TRUE(program.waitForFinished(30000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
    }
    EXPECT_EQ(common::readFileBytes(database.string()).bytes, before);
    const auto note = common::readRecoveryNote(common::recoveryNotePath(dir.string(), "locobase"));
    ASSERT_TRUE(note.has_value());
    EXPECT_EQ(fs::path(note->document), database);
    EXPECT_EQ(fs::path(note->copy), dir / "RorOD_V3~recovery.dat");
    locobase::LocoBook kept(note->copy);
    ASSERT_TRUE(kept.load([](int64_t) { return false; }).ok);
    ASSERT_TRUE(kept.findByName("E 94"));
    EXPECT_EQ(kept.current()->sxAddressText, "13");
    EXPECT_EQ(kept.count(), 4);
    kvtest::removeTempFolder(dir);
}

} // namespace
