// The desk's tool windows typed into through the X server: Esc closes them, and the block
// request window follows the number typed into it.
#include "DeskTestSupport.h"

#include "AddressMonitorWindow.h"
#include "BlockRequestWindow.h"
#include "DeskMonitorsUi.h"

#include "common/ui/RealInput.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include <algorithm>

#include <gtest/gtest.h>

namespace opsdesk {
namespace {

using common::ui::test::clickAt;
using common::ui::test::pressKeys;
using common::ui::test::settle;
using common::ui::test::showFocused;
using common::ui::test::typeText;
using test::waitFor;

class DeskToolWindowsXcbTest : public test::StartedDeskTest {
protected:
    void SetUp() override
    {
        StartedDeskTest::SetUp();
        ASSERT_TRUE(showFocused(*window));
    }
    // The shown top-level windows other than the main window.
    std::vector<QWidget *> shownTools() const
    {
        std::vector<QWidget *> tools;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != window)
                tools.push_back(w);
        return tools;
    }
};

// Each tool window the menu or toolbar opens closes on Esc, as with its close button, and
// Esc there does not ask to end the desk (as it does in the main window).
TEST_F(DeskToolWindowsXcbTest, EscClosesEachToolWindow)
{
    struct Case {
        int command;
        const char *what;
    };
    const Case cases[] = {{65, "bus monitor"},   {64, "bus log"},        {85, "address monitor"},
                          {587, "object log"},   {86, "block list"},     {59, "address usage"},
                          {60, "route trace"},   {62, "network clients"}, {75, "block request"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<QWidget *> before = shownTools();
        auto opened = [&]() -> QWidget * {
            for (QWidget *w : shownTools())
                if (std::find(before.begin(), before.end(), w) == before.end())
                    return w;
            return nullptr;
        };
        desk->HandleMenuCommand(c.command);
        ASSERT_TRUE(waitFor([&] { return opened() != nullptr; }, 10000));
        QPointer<QWidget> tool = opened();
        ASSERT_TRUE(showFocused(*tool));
        ASSERT_TRUE(pressKeys(QStringLiteral("Escape")) && settle());
        EXPECT_TRUE(waitFor([&] { return !tool || !tool->isVisible(); }, 10000)) << "still open";
        EXPECT_TRUE(waitFor([&] { return opened() == nullptr; }, 10000)) << "Esc opened a window";
        if (tool && tool->isVisible())
            tool->close();
        if (QWidget *other = opened())
            other->close();
        ASSERT_TRUE(settle());
    }
}

// A block number typed into the block request window shows that block's state: the state,
// requester and route of the block shown before go at once, and the new block's are asked for.
TEST_F(DeskToolWindowsXcbTest, ATypedBlockNumberDropsTheOldBlocksState)
{
    common::LanguageTexts texts;
    for (int n = 394; n <= 399; ++n)
        texts.UiTexts[size_t(n)] = "T" + std::to_string(n);
    common::WindowGeometryTable geometry;
    BlockRequestWindow request(texts, geometry);
    std::vector<int> wanted;
    QObject::connect(&request, &BlockRequestWindow::blockStateWanted, [&](int b) { wanted.push_back(b); });
    request.toggle(0, false, 7, QStringLiteral("W12"));
    request.showBlockState(7, 3, "BR 218", 15);
    ASSERT_EQ(request.stateText()->text(), QStringLiteral("T397"));
    ASSERT_TRUE(showFocused(request));
    ASSERT_TRUE(clickAt(request.numberField()));
    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+a")) && typeText(QStringLiteral("8")) && settle());
    ASSERT_EQ(request.numberField()->text(), QStringLiteral("8"));
    EXPECT_EQ(request.stateText()->text(), QString());
    EXPECT_EQ(request.requestLocoText()->text(), QString());
    EXPECT_EQ(request.routeText()->text(), QString());
    ASSERT_FALSE(wanted.empty());
    EXPECT_EQ(wanted.back(), 8);
    // The new block's state, when it comes, shows.
    request.showBlockState(8, 2, "V 100", 0);
    EXPECT_EQ(request.stateText()->text(), QStringLiteral("T396"));
    request.close();
}

// The address monitor takes the address typed on Return, in the field or after Tab to its buttons,
// as its set button does.
TEST_F(DeskToolWindowsXcbTest, ReturnInTheAddressMonitorWatchesTheTypedAddress)
{
    const struct {
        const char *address;
        const char *keys;
    } cases[] = {{"33", "Return"}, {"45", "Tab Return"}, {"7", "KP_Enter"}};
    desk->HandleMenuCommand(85);
    ASSERT_TRUE(waitFor([&] { return desk->monitors().addressMonitor() != nullptr; }, 10000));
    AddressMonitorWindow *monitor = desk->monitors().addressMonitor();
    ASSERT_TRUE(showFocused(*monitor));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keys);
        monitor->addressField()->setFocus();
        ASSERT_TRUE(waitFor([&] { return monitor->addressField()->hasFocus(); }));
        ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+a")) && typeText(QString::fromLatin1(c.address)) && settle());
        ASSERT_TRUE(pressKeys(QString::fromLatin1(c.keys)) && settle());
        EXPECT_TRUE(waitFor([&] { return desk->core().monitors().addressMonitor().address() == QByteArray(c.address).toInt(); }, 10000))
            << "watching " << desk->core().monitors().addressMonitor().address();
        EXPECT_EQ(desk->monitors().addressMonitor(), monitor);
    }
    monitor->close();
}

} // namespace
} // namespace opsdesk
