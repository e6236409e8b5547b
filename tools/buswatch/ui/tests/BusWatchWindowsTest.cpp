// The monitor's windows hold their whole texts. The monitor speaks German only, so German is
// the one language to look at.
#include "BusWatchController.h"
#include "LocoWindow.h"

#include "buswatch/StationImage.h"
#include "common/ui/QtTestSupport.h"
#include "platform/Clock.h"
#include "kvtest/CutTexts.h"
#include "kvtest/TempFolder.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace buswatch {
namespace {

namespace fs = std::filesystem;

using common::ui::test::waitFor;

// The main window with every format the station can report, and the loco window with every
// decoder system, in the normal and the large layout.
TEST(BusWatchWindows, FixedWindowsCutNoTextInAnyLanguage)
{
    const fs::path folder = kvtest::makeTempFolder("bwcut");
    // Port 0: no port is opened, the windows show as they are.
    std::ofstream(folder / "ZADedAvazivu.pref", std::ios::binary) << "[Interface]\r\nComPort = 0\r\n";
    for (bool large : {false, true}) {
        SCOPED_TRACE(large ? "large" : "normal");
        BusWatchController::Options options;
        options.startHubMenu = false;
        options.large = large;
        options.message = [](const QString &, const QString &) {};
        options.linkMessage = options.message;
        options.ask = [](const QString &, const QString &) { return false; };
        BusWatchController controller(platform::DataFolder(folder.string()), platform::SystemClock::instance(),
                                      options);
        ASSERT_TRUE(controller.start());
        BusWatchWindow *window = controller.window();
        ASSERT_TRUE(waitFor([&] { return window->isVisible(); }));
        QStringList found;
        for (int code = 0; code <= 0x0F; ++code) {
            const QString format = QString::fromUtf8(systemFormatInfo(code).shortText);
            window->setFormatText(format);
            EXPECT_TRUE(waitFor([&] { return (found = kvtest::cutOrOverlapping(window)).isEmpty(); }))
                << format.toStdString() << ": " << found.join(QLatin1Char('|')).toStdString();
        }
        window->locoButton()->click();
        LocoWindow *loco = controller.locoWindow();
        ASSERT_TRUE(waitFor([&] { return loco->isVisible(); }));
        for (int i = 0; i < loco->systemList()->count(); ++i) {
            loco->systemList()->setCurrentIndex(i);
            EXPECT_TRUE(waitFor([&] { return (found = kvtest::cutOrOverlapping(loco)).isEmpty(); }))
                << loco->systemList()->currentText().toStdString() << ": "
                << found.join(QLatin1Char('|')).toStdString();
        }
        controller.endSession();
    }
    kvtest::removeTempFolder(folder);
}

// A change of the shown slot that comes while the panel's own command is on its way (the
// station's answer to an emergency stop, on a fast machine) is shown once that time is over,
// not dropped until the next change.
TEST(BusWatchWindows, ASlotChangeDuringThePanelsFreezeIsShownAfterIt)
{
    const fs::path folder = kvtest::makeTempFolder("bwfreeze");
    std::ofstream(folder / "ZADedAvazivu.pref", std::ios::binary) << "[Interface]\r\nComPort = 0\r\n";
    {
        BusWatchController::Options options;
        options.startHubMenu = false;
        options.message = [](const QString &, const QString &) {};
        options.linkMessage = options.message;
        options.ask = [](const QString &, const QString &) { return false; };
        platform::Clock &clock = platform::SystemClock::instance();
        BusWatchController controller(platform::DataFolder(folder.string()), clock, options);
        ASSERT_TRUE(controller.start());
        controller.window()->locoButton()->click();
        LocoWindow *loco = controller.locoWindow();
        ASSERT_TRUE(waitFor([&] { return loco->isVisible(); }));

        LinkState &state = controller.state();
        ImageBytes image = state.image();
        image[size_t(slotOffset(0, ColFormat))] = FormatDccShort;
        image[size_t(slotOffset(0, ColAddressLow))] = 9;
        image[size_t(slotOffset(0, ColSpeed))] = 1;   // an emergency stop
        state.storeImage(image);
        state.setCurrentSlot(0);
        state.panelFreezeUntil = clock.nowMs() + 300;
        loco->updateFromSlot(0);
        EXPECT_NE(loco->speedLabel()->text(), QStringLiteral("NHLT"));
        EXPECT_TRUE(waitFor([&] { return loco->speedLabel()->text() == QStringLiteral("NHLT"); }, 10000));
        controller.endSession();
    }
    kvtest::removeTempFolder(folder);
}

} // namespace
} // namespace buswatch
