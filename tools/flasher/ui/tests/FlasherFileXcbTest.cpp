// The firmware file typed into its field, with the keys and clicks delivered by the X server:
// what the field shows is what is flashed, and a finished run leaves its bar full.
#include "FlasherWindow.h"
#include "FlasherTestSupport.h"

#include "common/ui/RealInput.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <fstream>

using namespace flasher;
using namespace flasher::test;
namespace input = common::ui::test;

namespace
{

// Closes every message box as it opens and keeps its text.
struct BoxCloser {
    QStringList texts;
    QTimer timer;
    BoxCloser()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                texts << box->text();
                box->done(QMessageBox::Ok);
            }
        });
        timer.start(20);
    }
};

void typeInto(QLineEdit *field, const QString &text)
{
    ASSERT_TRUE(input::clickAt(field));
    ASSERT_TRUE(input::waitFor([field] { return field->hasFocus(); }));
    ASSERT_TRUE(input::pressKeys(QStringLiteral("ctrl+a")));
    ASSERT_TRUE(input::typeText(text));
    ASSERT_TRUE(input::waitFor([&] { return field->text() == text; }));
}

} // namespace

// The station's file remembered is "alt.hex"; the user types the path of "neu.hex" into the
// field and presses Program: "neu.hex" is flashed. A path that cannot be read is named, stays in
// the field, and nothing is flashed.
TEST(FlasherFile, ATypedFileIsTheOneFlashed)
{
    simulator::Options bootLoader;
    bootLoader.bootLoader = true;
    SimOnPty sim(bootLoader);
    TempFolder data;
    std::string general = "[ComPorts]\r\nComPort01Device = " + sim.device() + "\r\n";
    std::ofstream(data.file("QX_PREF_Alle_V3.pref"), std::ios::binary) << general;
    std::vector<std::pair<int, int>> oldRecords, newRecords;
    for (int a = 0; a < 256; a += 16)
        oldRecords.emplace_back(a, 16);
    for (int a = 0; a < 512; a += 16)
        newRecords.emplace_back(a, 8);
    std::ofstream(data.file("alt.hex"), std::ios::binary) << hexFile(oldRecords);
    std::ofstream(data.file("neu.hex"), std::ios::binary) << hexFile(newRecords);
    std::ofstream(data.file("flasher.pref"), std::ios::binary)
        << "[ComPort]\r\nPort = 1\r\n[HexDatei]\r\nDatei = " + data.file("alt.hex") + "\r\n";
    ui::FlasherWindow::Options options;
    options.startHubMenu = false;
    ui::FlasherWindow window(platform::DataFolder(data.path()), std::move(options));
    ASSERT_TRUE(input::showFocused(window));
    window.loadRememberedFiles();
    auto *field = window.findChild<QLineEdit *>(QStringLiteral("file0"));
    auto *program = window.findChild<QPushButton *>(QStringLiteral("program0"));
    auto *bar = window.findChild<QProgressBar *>(QStringLiteral("progress0"));
    ASSERT_TRUE(field && program && bar);
    ASSERT_EQ(field->text().toStdString(), data.file("alt.hex"));

    BoxCloser boxes;
    // A path that cannot be read: named, kept in the field, nothing flashed.
    typeInto(field, QString::fromStdString(data.file("fehlt.hex")));
    ASSERT_TRUE(input::clickAt(program));
    ASSERT_TRUE(input::waitFor([&] { return !boxes.texts.isEmpty(); }));
    EXPECT_TRUE(boxes.texts.join(QLatin1Char('|')).contains(QStringLiteral("fehlt.hex")))
        << boxes.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(field->text().toStdString(), data.file("fehlt.hex"));
    EXPECT_FALSE(window.busy());
    sim.with([&](simulator::Simulator &s) { EXPECT_EQ(s.station()->bootLoader().pagesWritten(), 0); });

    // The new file typed, then Program at once.
    boxes.texts.clear();
    typeInto(field, QString::fromStdString(data.file("neu.hex")));
    ASSERT_TRUE(input::clickAt(program));
    ASSERT_TRUE(input::waitFor([&] {
        return boxes.texts.join(QLatin1Char('|')).contains(QStringLiteral("Programmierung durchgeführt"));
    }, 30000)) << boxes.texts.join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(input::waitFor([&] { return !window.busy(); }, 10000));
    sim.with([&](simulator::Simulator &s) {
        const auto &memory = s.station()->bootLoader().memory();
        const auto &flashed = window.image(Device::Station).bytes;
        ASSERT_GE(flashed.size(), 512u);
        EXPECT_TRUE(std::equal(flashed.begin(), flashed.begin() + 512, memory.begin()));
        EXPECT_EQ(memory[8], 0xFF) << "neu.hex fills 8 bytes of each 16, alt.hex all 16";
    });
    EXPECT_EQ(window.preferences().paths[size_t(Device::Station)], data.file("neu.hex"));
    // The finished run leaves the bar full.
    EXPECT_TRUE(input::waitFor([&] { return bar->value() == bar->maximum() && bar->maximum() > 0; }))
        << bar->value() << " of " << bar->maximum();
    // Another file typed: nothing of it is flashed yet.
    typeInto(field, QString::fromStdString(data.file("alt.hex")));
    ASSERT_TRUE(input::pressKeys(QStringLiteral("Return")) && input::settle());
    ASSERT_TRUE(input::waitFor([&] { return window.image(Device::Station).loaded && window.preferences().paths[0] == data.file("alt.hex"); }));
    EXPECT_EQ(bar->value(), 0);
}

// A file refused (a record's checksum is wrong) is said, and never remembered: neither when it
// is typed nor when it was the remembered one, so the next start does not refuse it again.
TEST(FlasherFile, ARefusedFileIsNotRemembered)
{
    for (bool typed : {true, false}) {
        SCOPED_TRACE(typed ? "typed" : "remembered");
        TempFolder data;
        std::string bad = hexFile({{0, 16}, {16, 16}});
        bad[bad.find("\r\n") - 1] ^= 1;   // the first record's checksum
        std::ofstream(data.file("QX_PREF_Alle_V3.pref"), std::ios::binary)
            << "[ComPorts]\r\nComPort01Device = /nonexistent/com1\r\n";
        std::ofstream(data.file("gut.hex"), std::ios::binary) << hexFile({{0, 16}});
        std::ofstream(data.file("falsch.hex"), std::ios::binary) << bad;
        std::ofstream(data.file("flasher.pref"), std::ios::binary)
            << "[ComPort]\r\nPort = 1\r\n[HexDatei]\r\nDatei = " + data.file(typed ? "gut.hex" : "falsch.hex") + "\r\n";
        ui::FlasherWindow::Options options;
        options.startHubMenu = false;
        ui::FlasherWindow window(platform::DataFolder(data.path()), std::move(options));
        ASSERT_TRUE(input::showFocused(window));
        BoxCloser boxes;
        window.loadRememberedFiles();
        auto *field = window.findChild<QLineEdit *>(QStringLiteral("file0"));
        ASSERT_TRUE(field);
        if (typed) {
            ASSERT_EQ(window.preferences().paths[0], data.file("gut.hex"));
            typeInto(field, QString::fromStdString(data.file("falsch.hex")));
            ASSERT_TRUE(input::pressKeys(QStringLiteral("Return")) && input::settle());
        }
        ASSERT_TRUE(input::waitFor([&] { return !boxes.texts.isEmpty(); }));
        EXPECT_FALSE(window.image(Device::Station).loaded);
        EXPECT_EQ(window.preferences().paths[0], std::string());
    }
}
