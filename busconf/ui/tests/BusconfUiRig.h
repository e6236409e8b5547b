#pragma once

#include "BusconfController.h"
#include "FakePort.h"

#include "common/ui/QtTestSupport.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace busconf::ui::test {

namespace fs = std::filesystem;
using buslink::test::FakePeer;
using buslink::test::FakeSerialPort;
using common::ui::test::waitFor;

struct TempFolder {
    fs::path path;
    TempFolder()
    {
        path = fs::temp_directory_path()
               / ("busconf_ui_" + std::to_string(::getpid()) + "_"
                  + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempFolder() { fs::remove_all(path); }
    std::string file(const std::string &name) const { return (path / name).string(); }
    void write(const std::string &name, const std::string &bytes) const
    {
        std::ofstream(file(name), std::ios::binary) << bytes;
    }
};

// busconf in a temporary data folder; what it shows the user is collected.
struct BusconfUiRig {
    TempFolder dir;
    std::map<std::string, std::shared_ptr<FakePeer>> peers;
    std::vector<std::pair<QString, QString>> messages;
    bool answerYes = true;
    QString refuseQuestion;   // this question alone is answered No
    std::vector<QString> questions;
    common::CollectingLog log;
    std::unique_ptr<BusconfController> program;
    bool finished = false;

    FakePeer &peer(int com)
    {
        auto &p = peers["/fake/com" + std::to_string(com)];
        if (!p)
            p = std::make_shared<FakePeer>();
        return *p;
    }
    // Starts the program; with fakePorts the COM ports are the fake peers.
    void start(bool fakePorts = true, std::string hubMenuPath = {})
    {
        platform::DataFolder folder(dir.path.string());
        folder.setResourcePath(KV_RESOURCE_DIR);
        BusconfController::Options o;
        if (fakePorts)
            o.portFactory = [this] { return std::make_unique<FakeSerialPort>(peers); };
        o.hubMenuPath = std::move(hubMenuPath);
        o.startHubMenu = !o.hubMenuPath.empty();
        o.message = [this](const QString &title, const QString &text) { messages.push_back({title, text}); };
        o.askYesNo = [this](const QString &, const QString &text) {
            questions.push_back(text);
            return answerYes && text != refuseQuestion;
        };
        o.showHelp = [this](const QString &path) { messages.push_back({QStringLiteral("help"), path}); };
        o.ctrlHeld = [] { return false; };
        program = std::make_unique<BusconfController>(folder, platform::SystemClock::instance(), o, log);
        QObject::connect(program.get(), &BusconfController::finished, [this] { finished = true; });
        program->start();
    }
    QString text(int n) const { return QString::fromStdString(program->texts().uiText(n)); }
};

// The general preferences with COM n as interface row `row` on the device and the lines given.
inline std::string generalPrefs(int com, int row, const std::string &device, std::initializer_list<int> lines)
{
    std::string s = "[Bus2Com]\r\n";
    for (int line : lines)
        s += "Bus" + std::to_string(line) + "Com = " + std::to_string(com) + "\r\nBus" + std::to_string(line)
             + "Akt = 1\r\nBus" + std::to_string(line) + "SX1 = 0\r\n";
    const std::string port = "ComPort0" + std::to_string(com);
    s += "[ComPorts]\r\n" + port + "used = 1\r\n" + port + "Typ = " + std::to_string(row) + "\r\n" + port
         + "Baud = 0\r\n" + port + "Device = " + device + "\r\n";
    return s;
}

// sxsim of a kind on a link in the folder, ended with the test.
struct Sxsim {
    QProcess process;
    bool start(int kind, const std::string &link)
    {
        process.start(QString::fromUtf8(KV_BIN_DIR) + QStringLiteral("/sxsim"),
                      {QStringLiteral("--kind"), QString::number(kind), QStringLiteral("--link"),
                       QString::fromStdString(link)});
        if (!process.waitForStarted(5000) || !process.waitForReadyRead(5000))
            return false;
        process.readLine();
        return true;
    }
    QString say(const QString &line) { return common::ui::test::simulatorSays(process, line); }
    int value(int bus, int address) { return common::ui::test::simulatorValue(process, bus, address); }
    ~Sxsim()
    {
        if (process.state() != QProcess::NotRunning) {
            process.write("quit\n");
            if (!process.waitForFinished(3000))
                process.terminate();
            process.waitForFinished(3000);
        }
    }
};

} // namespace busconf::ui::test
