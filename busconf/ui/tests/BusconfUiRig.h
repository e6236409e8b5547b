#pragma once

#include "BusconfController.h"
#include "FakePort.h"
#include "TurntablePage.h"

#include "common/ui/QtTestSupport.h"
#include "kvtest/FastClock.h"
#include "kvtest/TempFolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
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
        path = kvtest::makeTempFolder("busconf_ui");
    }
    ~TempFolder() { kvtest::removeTempFolder(path); }
    std::string file(const std::string &name) const { return (path / name).string(); }
    void write(const std::string &name, const std::string &bytes) const
    {
        std::ofstream(file(name), std::ios::binary) << bytes;
    }
};

// Time runs faster for busconf by a factor, so the module pauses pass quickly where the
// answers allow it.
using kvtest::FastClock;

// busconf in a temporary data folder; what it shows the user is collected.
struct BusconfUiRig {
    TempFolder dir;
    std::map<std::string, std::shared_ptr<FakePeer>> peers;
    std::vector<std::pair<QString, QString>> messages;
    bool helpShown = true;   // false: the system has nothing that shows a page
    bool answerYes = true;
    QString refuseQuestion;   // this question alone is answered No
    std::vector<QString> questions;
    common::CollectingLog log;
    FastClock fast;
    std::unique_ptr<BusconfController> program;
    bool finished = false;
    platform::Clock *clock = nullptr;   // the system's clock when none is set
    void useFastClock(int64_t factor)
    {
        fast.factor = factor;
        clock = &fast;
    }
    // Only the module pauses run faster by a factor: the link keeps its time-outs in real time,
    // so a loaded machine does not find the station silent. For modules that answer at once.
    FastClock fastPauses;
    void useFastPauses(int64_t factor) { fastPauses.factor = factor; }
    std::vector<QString> chosenFiles;   // the answers of the file requesters, in turn
    bool ctrlHeld = false;
    bool realCtrl = false;   // Ctrl as the program itself takes it from the input, not ctrlHeld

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
        if (fastPauses.factor > 1)
            o.pauseClock = &fastPauses;
        o.hubMenuPath = std::move(hubMenuPath);
        o.startHubMenu = !o.hubMenuPath.empty();
        o.message = [this](const QString &title, const QString &text) { messages.push_back({title, text}); };
        o.askYesNo = [this](const QString &, const QString &text) {
            questions.push_back(text);
            return answerYes && text != refuseQuestion;
        };
        o.showHelp = [this](const QString &path) {
            messages.push_back({QStringLiteral("help"), path});
            return helpShown;
        };
        if (!realCtrl)
            o.ctrlHeld = [this] { return ctrlHeld; };
        o.chooseFile = [this](bool, const QString &, const QString &, const QString &) {
            if (chosenFiles.empty())
                return QString();
            const QString file = chosenFiles.front();
            chosenFiles.erase(chosenFiles.begin());
            return file;
        };
        program = std::make_unique<BusconfController>(folder, clock ? *clock : platform::SystemClock::instance(), o, log);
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
    common::ui::test::ChildProcess process{"quit\n"};
    bool start(int kind, const std::string &link, const QStringList &more = {})
    {
        process.start(QString::fromUtf8(KV_BIN_DIR) + QStringLiteral("/sxsim"),
                      QStringList{QStringLiteral("--kind"), QString::number(kind), QStringLiteral("--link"),
                                  QString::fromStdString(link)}
                          + more);
        if (!process.waitForStarted(30000) || !process.waitForReadyRead(30000))
            return false;
        process.readLine();
        return true;
    }
    QString say(const QString &line) { return common::ui::test::simulatorSays(process, line); }
    int value(int bus, int address) { return common::ui::test::simulatorValue(process, bus, address); }
};

// busconf against sxsim in one folder. At the end busconf goes first, then the simulator, and
// only then the folder they both use.
struct SimulatorRig {
    BusconfUiRig rig;
    Sxsim sim;
    SimulatorRig() = default;
    SimulatorRig(const SimulatorRig &) = delete;
    SimulatorRig &operator=(const SimulatorRig &) = delete;
    ~SimulatorRig()
    {
        rig.program.reset();
        sim.process.stop();
    }
};

// busconf against sxsim with one bus module in its programming mode; sxsim logs every write it
// takes.
struct ModuleSimRig : SimulatorRig {
    std::string writeLog;

    // kind 5 the command station (interface row 6), kind 1 the polled two-byte interface (row 5).
    bool start(const QString &module, int64_t clockFactor, int kind = 5)
    {
        writeLog = rig.dir.file("writes.log");
        rig.useFastClock(clockFactor);
        if (!sim.start(kind, rig.dir.file("sim"), {QStringLiteral("--write-log"), QString::fromStdString(writeLog), QStringLiteral("--full-speed")}))
            return false;
        rig.dir.write("QX_PREF_Alle_V3.pref", generalPrefs(1, kind == 5 ? 6 : 5, rig.dir.file("sim"), {0}));
        rig.start(false);
        if (sim.say(module) != QStringLiteral("ok"))
            return false;
        return waitFor([&] { return rig.program->core().worker().programmingMode(); }, 30000);
    }
    ModulePanel *panel() { return rig.program->window()->modulePanel(); }
    void show(ModuleType type)
    {
        QTabWidget *tabs = panel()->tabs();
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabBar()->tabData(i).toInt() == int(type))
                tabs->setCurrentIndex(i);
    }
    // Presses a button and waits until the operation it started has ended.
    bool run(QPushButton *button, int timeoutMs = 40000)
    {
        button->click();
        if (!rig.program->moduleBusy())
            return false;
        return waitFor([&] { return !rig.program->moduleBusy(); }, timeoutMs);
    }
    // The writes sxsim took on bus 0: (address, value).
    std::vector<std::pair<int, int>> writes() const
    {
        std::vector<std::pair<int, int>> out;
        std::ifstream in(writeLog);
        for (int bus, address, value; in >> bus >> address >> value;)
            if (bus == 0)
                out.emplace_back(address, value);
        return out;
    }
    // Waits until the writes after the first `from` hold these, in this order.
    bool waitForWrites(size_t from, const std::vector<std::pair<int, int>> &inOrder, int timeoutMs = 20000) const
    {
        return waitFor([&] {
            const auto all = writes();
            auto at = all.begin() + long(std::min(from, all.size()));
            for (const auto &write : inOrder) {
                at = std::find(at, all.end(), write);
                if (at == all.end())
                    return false;
            }
            return true;
        }, timeoutMs);
    }
};

// busconf on a polled two-byte interface on COM 1, line 0.
struct RunningRig : BusconfUiRig {
    // With a clock factor, busconf's time runs that much faster (the fake station answers at once).
    explicit RunningRig(int64_t clockFactor = 0)
    {
        if (clockFactor > 0)
            useFastClock(clockFactor);
        // The polled interface answers with its bus as it stands when asked; busconf's writes
        // go onto that bus.
        buslink::test::answerPolls(
            peer(1), [this](int a) { return bus[size_t(a)].load(); }, {},
            [this](int a, int v) { bus[size_t(a)] = v; });
        dir.write("QX_PREF_Alle_V3.pref", generalPrefs(1, 5, "/fake/com1", {0}));
        start();
    }
    // busconf ends before the bus its interface answers from.
    ~RunningRig() { program.reset(); }
    // Line 0's SX bus behind the interface: what a module puts on it is set here, and busconf
    // sees it when it next polls the address's page.
    std::array<std::atomic<int>, 128> bus{};
    void setBus(int address, int value) { bus[size_t(address)] = value; }
    auto &image() { return program->core().link().link().image(); }
    // The modules' programming-mode bit set on the bus, until the worker sees it.
    bool enterProgrammingMode()
    {
        setBus(106, 0x20);
        return waitFor([&] { return program->core().worker().programmingMode(); });
    }
    // The link stopped, the writes it sent: SX address with bit 7, then the value.
    std::vector<uint8_t> writesSent()
    {
        program->core().stopLink();
        std::vector<uint8_t> written;
        const auto bytes = peer(1).take();
        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
            if (bytes[i] >= 0x80)
                written.insert(written.end(), {bytes[i], bytes[i + 1]});
        return written;
    }
};

// busconf with line 0 on COM 1 (an interface of kind 1), its link stopped after the start, so
// the writes stay in the queue where the test sees them.
struct StoppedRig : BusconfUiRig {
    StoppedRig()
    {
        peer(1);
        dir.write("QX_PREF_Alle_V3.pref", generalPrefs(1, 5, "/fake/com1", {0}));
        start();
        program->core().stopLink();
    }
    std::vector<ModuleWriteRequest> taken()
    {
        std::vector<ModuleWriteRequest> out;
        ModuleWriteRequest r;
        while (program->core().writes().takeOldest(r))
            out.push_back(r);
        return out;
    }
    StellerWindow *openManualRow(int row, int address)
    {
        if (!program->stellerWindow())
            program->window()->manualWindowAction->trigger();
        StellerWindow *s = program->stellerWindow();
        s->addressChoice(row)->setCurrentIndex(s->addressChoice(row)->findText(QString::number(address)));
        if (!s->following(row))
            s->followBox(row)->click();
        return s;
    }
};

// Shows the page of a type, wherever its tab stands.
inline void showType(ModulePanel *panel, ModuleType type)
{
    QTabWidget *tabs = panel->tabs();
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabBar()->tabData(i).toInt() == int(type))
            tabs->setCurrentIndex(i);
    ASSERT_EQ(panel->currentType(), type);
}

// The turntable page's step table shown, filled with the module's defaults (a full turn).
inline TurntablePage *showStepTableWithDefaults(RunningRig &rig)
{
    ModulePanel *panel = rig.program->window()->modulePanel();
    showType(panel, TurntableModule);
    TurntablePage *page = panel->turntablePage();
    page->variants()->setCurrentIndex(1);
    rig.program->setModuleDefaults();
    return page;
}

} // namespace busconf::ui::test
