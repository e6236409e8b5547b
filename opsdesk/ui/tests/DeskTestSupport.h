#pragma once

// What the desk's tests share, offscreen and on xcb: a fresh copy of the demo data folder as the
// working folder, a desk on it that does not start the main menu at the end, and waiting
// in the event loop.
#include "DeskController.h"

#include "common/GeneralPreferences.h"
#include "common/ui/Pictures.h"
#include "common/ui/QtTestSupport.h"

#include "diagram/HitGrid.h"
#include "platform/Clock.h"
#include "kvtest/CutTexts.h"
#include "kvtest/TempFolder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QSlider>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QProcess>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <unistd.h>

namespace opsdesk::test {

using common::ui::test::waitFor;

class DemoFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        folder = kvtest::makeTempFolder("kv_desk");
        fs::copy(KV_DEMO_DIR, folder, fs::copy_options::recursive);
        oldCwd = fs::current_path();
        fs::current_path(folder);
    }
    void TearDown() override
    {
        if (desk && !desk->shutDown())
            desk->ExitDesk(3);
        desk.reset();
        std::filesystem::current_path(oldCwd);
        kvtest::removeTempFolder(folder);
    }

    // A desk on the folder (not started yet).
    void makeDesk()
    {
        platform::DataFolder data(folder.string());
        data.setResourcePath(KV_RESOURCE_DIR);
        DeskController::Options options;
        options.startHubMenu = false;
        desk = std::make_unique<DeskController>(data, platform::SystemClock::instance(), options);
    }

    // The folder's preferences with the network server on port and client "Stellwerk"
    // permitted.
    void serveOn(int port)
    {
        const std::string path = (folder / std::string(common::kGeneralPreferencesFileName)).string();
        common::GeneralPreferences gp;
        const common::ScreenRect screen{0, 0, 1920, 1080};
        ASSERT_TRUE(common::LoadGeneralPreferences(gp, path, screen));
        gp.serverPort = port;
        gp.permittedClients[0] = {1, "Stellwerk"};
        ASSERT_TRUE(common::SaveGeneralPreferences(gp, path, screen).ok);
    }

    // The centre of the first 5-pixel cell whose hit test names this kind (and number,
    // when above 0); {-1, -1} when none.
    std::pair<int, int> pixelOf(int kind, int number, int *found = nullptr)
    {
        for (int cx = 0; cx < 300; ++cx)
            for (int cy = 0; cy < 300; ++cy) {
                auto hit = desk->diagram().hitTest(cx * 5 + 2, cy * 5 + 2);
                if (hit.kind == kind && (number <= 0 || hit.number == number)) {
                    if (found)
                        *found = hit.number;
                    return {cx * 5 + 2, cy * 5 + 2};
                }
            }
        return {-1, -1};
    }

    // The operation log window's lines, newest first (for failure messages).
    std::string logWindowLines()
    {
        std::string out;
        if (QTreeWidget *log = desk ? desk->logWindow() : nullptr)
            for (int i = 0; i < log->topLevelItemCount(); ++i)
                out += log->topLevelItem(i)->text(0).toStdString() + "\n";
        return out;
    }

    std::filesystem::path folder, oldCwd;
    std::unique_ptr<DeskController> desk;
};

// The demo folder with a started desk on it.
class StartedDeskTest : public DemoFolderTest {
protected:
    void SetUp() override
    {
        DemoFolderTest::SetUp();
        makeDesk();
        ASSERT_TRUE(desk->start());
        window = desk->mainWindow();
    }
    DeskMainWindow *window = nullptr;
};

// Answers every message box that shows while it lives: records its text and title and presses
// the button that answer names.
class MessageBoxAnswerer {
public:
    explicit MessageBoxAnswerer(std::function<QMessageBox::StandardButton(const QString &text)> answer)
        : m_answer(std::move(answer))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                    seen << box->text();
                    titles << box->windowTitle();
                    if (QAbstractButton *b = box->button(m_answer(box->text())))
                        b->click();
                    else
                        box->reject();
                }
        });
        m_timer.start(10);
    }
    QStringList seen;
    QStringList titles;   // the boxes' titles, in the order of seen

private:
    std::function<QMessageBox::StandardButton(const QString &)> m_answer;
    QTimer m_timer;
};

// What read returns (as a value), read as the GUI thread reads state the worker owns: with
// the worker paused and joined; a worker that was running goes on afterwards. Within a pause
// (a nested call) it only reads.
template <typename F>
auto whilePaused(DeskController &desk, F read)
{
    using Result = std::decay_t<std::invoke_result_t<F &>>;
    if constexpr (std::is_void_v<Result>) {
        desk.withWorkerStopped([&] { read(); });
    }
    else {
        std::optional<Result> result;
        desk.withWorkerStopped([&] { result.emplace(read()); });
        return std::move(*result);
    }
}

// Waits until a condition on state the worker owns holds: each look is made with the worker
// paused, and the event loop goes on between the looks. A pause cuts the worker's cycle short,
// so a running worker gets one whole cycle between two looks (else looks in quick succession
// would starve its later steps).
template <typename F>
bool waitForWorkerState(DeskController &desk, F condition, int limitMs = 30000)
{
    const Worker &worker = desk.core().worker();
    bool looked = false;
    uint64_t cyclesAtLook = 0;
    return waitFor([&] {
        if (looked && worker.running() && !worker.stopped() && worker.cycles() <= cyclesAtLook)
            return false;
        const bool holds = whilePaused(desk, [&] { return static_cast<bool>(condition()); });
        looked = true;
        cyclesAtLook = worker.cycles();
        return holds;
    }, limitMs);
}

// The cut/overlap check every program's window tests use.
using kvtest::cutOrOverlapping;

// The demo folder with the simulated command station on the pseudo-terminal that the
// demo's COM 1 points at.
class SimulatorDeskTest : public DemoFolderTest {
protected:
    void TearDown() override
    {
        if (desk && !desk->shutDown())
            desk->ExitDesk(3);
        desk.reset();
        sim.stop();
        DemoFolderTest::TearDown();
    }

    void startSimulator(const QStringList &extra)
    {
        QStringList args{QStringLiteral("--kind"), QStringLiteral("5"), QStringLiteral("--link"),
                         QString::fromStdString((folder / "sxsim-com1").string())};
        sim.start(QString::fromUtf8(KV_BIN_DIR) + QStringLiteral("/sxsim"), args + extra);
        ASSERT_TRUE(sim.waitForStarted(30000));
        ASSERT_TRUE(sim.waitForReadyRead(30000));
        sim.readLine();   // the device path
    }

    common::ui::test::ChildProcess sim{"quit\n"};
};

// The desk on the simulated command station, answering on COM 1, and its throttle windows.
class ThrottleDeskTest : public SimulatorDeskTest {
protected:
    void startDesk()
    {
        startSimulator({});
        makeDesk();
        ASSERT_TRUE(desk->start());
        ASSERT_TRUE(waitForWorkerState(*desk, [&] { return desk->core().link().portState(1).state == buslink::PortAnswering; }, 30000));
    }
    // Opens throttle n from the menu and gives it a loco as a click in the loco list does.
    ThrottleWindow *throttleWith(const QString &loco)
    {
        desk->HandleMenuCommand(6);
        EXPECT_TRUE(desk->throttles().takeLoco(loco));
        for (int n = 1; n <= 2; ++n)
            if (ThrottleWindow *w = desk->throttles().window(n); w && w->locoField() == loco)
                return w;
        return nullptr;
    }
};

// A desk whose shipped files lack one: the user is told, in place of nothing happening.
class DeskMissingFileTest : public DemoFolderTest {
protected:
    void TearDown() override
    {
        DemoFolderTest::TearDown();
        // The pictures are looked up in the shipped resources again, not in the removed copy.
        platform::DataFolder shipped(folder.string());
        shipped.setResourcePath(KV_RESOURCE_DIR);
        common::ui::setPictureFolder(shipped);
    }
    // A desk on resources without the file or folder; its messages are recorded.
    void makeDeskWithout(const std::string &name)
    {
        namespace fs = std::filesystem;
        const fs::path resources = folder / "resources";
        fs::copy(KV_RESOURCE_DIR, resources, fs::copy_options::recursive);
        fs::remove_all(resources / name);
        platform::DataFolder data(folder.string());
        data.setResourcePath(resources.string());
        DeskController::Options options;
        options.startHubMenu = false;
        desk = std::make_unique<DeskController>(data, platform::SystemClock::instance(), options);
        desk->settingsHost().showMessage = [this](const QString &t, const QString &x) { messages << t + ": " + x; };
    }
    QStringList messages;
};

} // namespace opsdesk::test
