// The loco window's keys, typed through the X server: Return registers the loco typed wherever
// the focus is (never the emergency stop, the power or the release button); Esc closes it as
// its close box does.
#include "BusWatchController.h"
#include "LocoWindow.h"

#include "common/ui/RealInput.h"
#include "kvtest/TempFolder.h"
#include "platform/Clock.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace buswatch {
namespace {

namespace fs = std::filesystem;
namespace ri = common::ui::test;

class LocoKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = kvtest::makeTempFolder("bwkeys");
        // Port 0: no port is opened.
        std::ofstream(m_folder / "ZADedAvazivu.pref", std::ios::binary) << "[Interface]\r\nComPort = 0\r\n";
        BusWatchController::Options options;
        options.startHubMenu = false;
        options.message = [](const QString &, const QString &) {};
        options.linkMessage = options.message;
        options.ask = [this](const QString &, const QString &text) {
            asked << text;
            return false;
        };
        controller = std::make_unique<BusWatchController>(
            platform::DataFolder(m_folder.string()), platform::SystemClock::instance(), options);
        ASSERT_TRUE(controller->start());
        controller->window()->locoButton()->click();
        loco = controller->locoWindow();
        ASSERT_TRUE(ri::waitFor([&] { return loco->isVisible(); }));
        QObject::connect(loco->registerButton(), &QPushButton::clicked, [this] { ++registers; });
    }
    void TearDown() override
    {
        controller->endSession();
        controller.reset();
        kvtest::removeTempFolder(m_folder);
    }

    std::unique_ptr<BusWatchController> controller;
    LocoWindow *loco = nullptr;
    QStringList asked;
    int registers = 0;

private:
    fs::path m_folder;
};

TEST_F(LocoKeys, ReturnRegistersFromEveryGadget)
{
    ASSERT_TRUE(ri::showFocused(*loco));
    const QList<QWidget *> gadgets = loco->findChildren<QWidget *>();
    int pressed = 0;
    for (QWidget *w : gadgets) {
        auto *button = qobject_cast<QPushButton *>(w);
        if (!button || button == loco->registerButton() || !button->isEnabled())
            continue;
        SCOPED_TRACE(button->text().toStdString());
        button->setFocus();
        ASSERT_TRUE(ri::waitFor([&] { return button->hasFocus(); }));
        const bool checked = button->isChecked();
        ASSERT_TRUE(ri::pressKeys(QStringLiteral("Return")) && ri::settle());
        EXPECT_EQ(registers, ++pressed);
        EXPECT_EQ(button->isChecked(), checked);
    }
    EXPECT_GT(pressed, 0);
    loco->addressField()->setFocus();
    ASSERT_TRUE(ri::waitFor([&] { return loco->addressField()->hasFocus(); }));
    ASSERT_TRUE(ri::typeText(QStringLiteral("12")) && ri::pressKeys(QStringLiteral("KP_Enter")) && ri::settle());
    EXPECT_EQ(registers, pressed + 1);
}

// Both ask first about a loco still registered.
TEST_F(LocoKeys, EscAndTheCloseBoxCloseItAskingAboutRegisteredLocos)
{
    controller->state().registrationConfirmed(3, LocoAddressBytes {}, 0);
    for (const char *way : { "Esc", "close box" }) {
        SCOPED_TRACE(way);
        // No port is open: the link counts as up for the question. The link's own retries may
        // report it down again meanwhile (no question is due then): such a try is repeated.
        bool linkStayedUp = false;
        for (int attempt = 0; attempt < 5 && !linkStayedUp; ++attempt) {
            asked.clear();
            if (!loco->isVisible())
                controller->window()->locoButton()->click();
            ASSERT_TRUE(ri::showFocused(*loco));
            loco->addressField()->setFocus();
            ASSERT_TRUE(ri::waitFor([&] { return loco->addressField()->hasFocus(); }));
            controller->state().linkDown = false;
            if (std::string(way) == "Esc")
                ASSERT_TRUE(ri::pressKeys(QStringLiteral("Escape")));
            else
                ASSERT_TRUE(ri::askToClose(*loco));
            EXPECT_TRUE(ri::waitFor([&] { return !loco->isVisible(); }));
            EXPECT_TRUE(controller->window()->isVisible());
            linkStayedUp = !asked.empty() || !controller->state().linkDown;
        }
        ASSERT_TRUE(linkStayedUp) << "the link never stayed up for a try";
        EXPECT_EQ(asked.size(), 1);
    }
}

} // namespace
} // namespace buswatch
