#pragma once

// What the desk's offscreen tests share: a fresh copy of the demo data folder as the
// working folder, a desk on it that does not start the main menu at the end, and waiting
// in the event loop.
#include "DeskController.h"

#include "common/ui/QtTestSupport.h"

#include "diagram/HitGrid.h"
#include "platform/Clock.h"
#include "kvtest/TempFolder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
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

// The demo folder with the simulated command station on the pseudo-terminal that the
// demo's COM 1 points at.
class SimulatorDeskTest : public DemoFolderTest {
protected:
    void TearDown() override
    {
        if (desk && !desk->shutDown())
            desk->ExitDesk(3);
        desk.reset();
        if (sim.state() != QProcess::NotRunning) {
            sim.write("quit\n");
            if (!sim.waitForFinished(3000))
                sim.terminate();
            sim.waitForFinished(3000);
        }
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

    QProcess sim;
};

} // namespace opsdesk::test
