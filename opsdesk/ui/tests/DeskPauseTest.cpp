// The worker pauses only while the GUI thread changes what it owns: no box or requester opens
// inside a pause (so the bus, the timetable and the network never wait for the operator), and
// the stop reaches the write queue's power lane at once, whatever the worker is doing.
#include "DeskTestSupport.h"

#include <fstream>

#include "buslink/BusTables.h"
#include "buslink/OperatingState.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace opsdesk {
namespace {

using test::waitFor;

// Closes every modal window that shows while it lives, noting whether the worker ran
// (started and not paused) at the moment the window was open.
class ModalCloser {
public:
    explicit ModalCloser(const Worker &worker)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this, &worker] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            ++shown;
            if (worker.running() && !worker.stopped())
                ++shownWithWorkerRunning;
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
        });
        m_timer.start(10);
    }
    int shown = 0;
    int shownWithWorkerRunning = 0;

private:
    QTimer m_timer;
};

class DeskPauseTest : public test::DemoFolderTest {
protected:
    void SetUp() override
    {
        DemoFolderTest::SetUp();
        makeDesk();
        // Here a modal window inside a pause is counted, not fatal.
        desk->pauseGuard().modalInPause = [this](const QString &) { ++modalsInPause; };
        ASSERT_TRUE(desk->start());
        ASSERT_TRUE(desk->core().worker().running());
    }

    // The power write waiting at the head of the write queue, if any.
    std::optional<buslink::BusWrite> powerWriteWaiting()
    {
        buslink::BusWrite w;
        if (desk->core().link().writeQueue().front(w) && w.line == 0 && w.address == buslink::kStationPowerAddress)
            return w;
        return std::nullopt;
    }

    int modalsInPause = 0;
};

TEST_F(DeskPauseTest, AModalBoxOpenedInsideAPauseIsCaught)
{
#ifdef NDEBUG
    GTEST_SKIP() << "the check is built into debug builds only";
#endif
    ModalCloser closer(desk->core().worker());
    desk->withWorkerStopped([&] { QMessageBox::warning(desk->mainWindow(), QStringLiteral("t"), QStringLiteral("inside")); });
    EXPECT_EQ(closer.shown, 1);
    EXPECT_EQ(modalsInPause, 1);
    QMessageBox::warning(desk->mainWindow(), QStringLiteral("t"), QStringLiteral("outside"));
    EXPECT_EQ(closer.shown, 2);
    EXPECT_EQ(modalsInPause, 1) << "a box outside a pause was taken for one inside";
}

// Each way the desk used to open a box or the requester while the worker was paused.
TEST_F(DeskPauseTest, BoxesAndTheRequesterOpenWithTheWorkerRunning)
{
    namespace fs = std::filesystem;
    struct Case {
        const char *name;
        std::function<void()> prepare;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"the requester of the layout switch (toolbar and menu 3)", [] {}, [&] { desk->HandleMenuCommand(3); }},
        {"a recent diagram that cannot be read",
         [] {},
         [&] { desk->SwitchLayout(QString::fromStdString((folder / "missing.bws").string())); }},
        {"Ctrl+S with a folder in place of a state file",
         [&] {
             const auto path = buslink::operatingStatePath(desk->core().diagramPath, buslink::StateGroup::Blocks);
             fs::remove(path);
             fs::create_directory(path);
         },
         [&] { desk->WriteOperatingState(); }},
        {"a language whose file in the data folder is damaged",
         [&] { std::ofstream(folder / "opsdesk_V4.Lang_IT", std::ios::binary) << "1,Datei\r\nkaputt\r\n"; },
         [&] { desk->HandleMenuCommand(31); }},
        {"a language whose file is missing",
         [&] {
             desk->core().texts().setFileLocator(
                 [this](const std::string &name) { return (folder / "no such folder" / name).string(); });
             desk->core().texts().setFileChooser([](const std::string &, int) { return common::LanguageFileChoice{}; });
         },
         [&] { desk->HandleMenuCommand(30); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        ModalCloser closer(desk->core().worker());
        c.act();
        EXPECT_GE(closer.shown, 1) << "nothing was shown";
        EXPECT_EQ(closer.shownWithWorkerRunning, closer.shown) << "a window waited for the operator with the worker paused";
        EXPECT_TRUE(desk->core().worker().running());
        EXPECT_FALSE(desk->core().worker().stopped());
    }
    EXPECT_EQ(modalsInPause, 0);
}

TEST_F(DeskPauseTest, TheStopReachesThePowerLaneWhileTheWorkerIsPaused)
{
    desk->withWorkerStopped([&] {
        desk->HandleMenuCommand(28);
        const auto power = powerWriteWaiting();
        ASSERT_TRUE(power.has_value()) << "the stop waits for the worker";
        EXPECT_EQ(power->value, 0);
    });
    // The worker, running again, tells the rest: the power button is released.
    EXPECT_FALSE(desk->actions().action(5)->isChecked());
    EXPECT_TRUE(waitFor([&] { return !powerWriteWaiting(); }));
}

TEST_F(DeskPauseTest, TheStopGoesBeforeAFloodOfCommandsAndWrites)
{
    auto &core = desk->core();
    desk->actions().action(5)->setChecked(true);
    desk->HandleMenuCommand(5);
    ASSERT_TRUE(waitFor([&] { return core.link().image().get(0, buslink::kStationPowerAddress) == 128; }));
    // Thousands of commands, each a bus write, wait for the worker.
    for (int i = 0; i < 20000; ++i)
        core.post(WorkerCommand{cmd::QueueBusWrite, 1, i % 100, i & 0xFF});
    desk->HandleMenuCommand(28);
    // The power byte is queued (and in the image) when the stop returns, not behind the flood.
    EXPECT_EQ(core.link().image().get(0, buslink::kStationPowerAddress), 0);
}

} // namespace
} // namespace opsdesk
