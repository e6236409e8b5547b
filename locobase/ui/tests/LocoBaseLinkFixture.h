#pragma once

// The program on its bus link against sxsim's core on a fake serial port, in a data folder of
// its own.
#include "FakePort.h"
#include "LocoBaseController.h"
#include "LocoLinkRig.h"
#include "locobase/LocoDatabase.h"

#include "common/ui/QtTestSupport.h"
#include "kvtest/TempFolder.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QStringList>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace locobase::test {

namespace fs = std::filesystem;
using namespace locobase::ui;

constexpr int kStationRow = 6;

class LocoBaseLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = kvtest::makeTempFolder("kv-locobase-link");
        fs::copy_file(fs::path(KV_DEMO_DIR) / kLocoDatabaseFileName, m_dir / kLocoDatabaseFileName);
        options.startHubMenu = false;
        prompts.message = [this](const QString &title, const QString &text) { messages << title + ": " + text; };
        prompts.askYesNo = [](const QString &, const QString &) { return true; };
        prompts.askSave = [](const QString &, const QString &) { return QMessageBox::Discard; };
        prompts.chooseFile = [](const QString &, const QString &, const QString &, int) { return QString(); };
        prompts.askText = [](const QString &, const QString &) { return QString(); };
    }
    void TearDown() override
    {
        if (program)
            program->endSession();
        program.reset();
        kvtest::removeTempFolder(m_dir);
    }
    // Line 0 on COM 1 with the interface row given (the command station's by default), whose
    // port is a fake answered by sxsim's core.
    test::SimulatedPeer &connectSimulator(int kind, int row = kStationRow)
    {
        const std::string device = "/fake/com1";
        m_simulated = std::make_unique<test::SimulatedPeer>(m_simClock, kind);
        m_simulated->attach(*(m_peers[device] = std::make_shared<buslink::test::FakePeer>()));
        options.ports = [this] { return std::make_unique<buslink::test::FakeSerialPort>(m_peers); };
        common::GeneralPreferences prefs;
        prefs.busLineMap[0] = {1, 1, 0};
        for (int n = 1; n <= 8; ++n)
            prefs.comPort(n)->used = n == 1;
        prefs.comPort(1)->interfaceRow = int8_t(row);
        prefs.comPort(1)->baudChoice = 0;
        prefs.comPort(1)->device = device;
        EXPECT_TRUE(common::SaveGeneralPreferences(prefs, (m_dir / std::string(common::kGeneralPreferencesFileName)).string(),
                                                   common::ScreenRect{0, 0, 1400, 1000})
                        .ok);
        return *m_simulated;
    }
    LocoBaseController &start()
    {
        platform::DataFolder folder(m_dir.string());
        folder.setResourcePath(KV_RESOURCE_DIR);
        program = std::make_unique<LocoBaseController>(folder, platform::SystemClock::instance(), options, prompts, log);
        program->start("KVAMenu");
        return *program;
    }
    LocoEditorForm &form() { return *program->window()->form(); }
    // The form shows a loco: its name, address and decoder format (index of the format list).
    void showLoco(const QString &name, const QString &address, int format)
    {
        form().setNameText(name);
        form().addressEdit()->setText(address);
        form().formatCombo()->setCurrentIndex(format);
    }
    // The program on a PC interface speaking the two-byte protocol, with the throttle open on
    // the SX1 loco "Köf" at address 12; null when the link does not answer or no throttle opens.
    ThrottleWindow *openSx1Throttle()
    {
        constexpr int kStandardRow = 5;
        connectSimulator(1, kStandardRow);
        start();
        if (!common::ui::test::waitFor([&] { return program->busLink().link().linkAnswering(); }))
            return nullptr;
        form().setNameText(QStringLiteral("Köf"));
        form().addressEdit()->setText(QStringLiteral("12"));
        program->window()->throttleAction->trigger();
        return program->throttleWindow();
    }

    // The program on the command station (sxsim's core), with the throttle open on the SX1 loco
    // "Köf" at address 12 and the form then showing the DCC loco "V 100" at 100; null when the
    // link does not answer or no throttle opens.
    ThrottleWindow *openSx1ThrottleThenShowADccLoco()
    {
        connectSimulator(5);
        start();
        if (!common::ui::test::waitFor([&] { return program->busLink().link().linkAnswering(); }))
            return nullptr;
        showLoco(QStringLiteral("Köf"), QStringLiteral("12"), 0);
        program->window()->throttleAction->trigger();
        ThrottleWindow *throttle = program->throttleWindow();
        if (throttle)
            showLoco(QStringLiteral("V 100"), QStringLiteral("100"), 3);   // DCC kurz, 28 FS
        return throttle;
    }

    fs::path m_dir;
    std::map<std::string, std::shared_ptr<buslink::test::FakePeer>> m_peers;
    platform::SystemClock m_simClock;
    std::unique_ptr<test::SimulatedPeer> m_simulated;   // outlives the program's link thread
    common::CollectingLog log;
    LocoBaseController::Options options;
    LocoBaseController::Prompts prompts;
    std::unique_ptr<LocoBaseController> program;
    QStringList messages;
};

} // namespace locobase::test
