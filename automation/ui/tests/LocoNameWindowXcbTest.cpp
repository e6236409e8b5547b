// The loco-name window of a sequence, on the X server's keyboard and a window manager's close
// request.
#include "LocoNameWindow.h"

#include "common/ui/RealInput.h"
#include "kvtest/ShippedDeskTexts.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace automation {
namespace {

using common::ui::test::askToClose;
using common::ui::test::pressKeys;
using common::ui::test::settle;
using common::ui::test::showFocused;
using common::ui::test::typeText;

TEST(LocoNameWindowXcb, OnlyOkWithANameEndsIt)
{
    LocoNameWindow window(2, {"BR 218", "V 100"}, kvtest::shippedDeskTexts());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("   Loknamen ändern"));
    EXPECT_FALSE(window.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(window.nameBox()->count(), 2);
    std::vector<std::pair<int, QString>> entered;
    QObject::connect(&window, &LocoNameWindow::nameEntered,
                     [&](int s, const QString &name) { entered.push_back({s, name}); });
    ASSERT_TRUE(showFocused(window));

    // Neither Escape nor the window manager's close request ends it.
    ASSERT_TRUE(pressKeys(QStringLiteral("Escape")) && settle());
    EXPECT_TRUE(window.isVisible());
    ASSERT_TRUE(askToClose(window));
    EXPECT_TRUE(window.isVisible());

    // Return with only blanks in the name does nothing.
    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+a BackSpace")) && typeText(QStringLiteral("   ")) &&
                pressKeys(QStringLiteral("Return")) && settle());
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(entered.empty());

    // The window closes on OK, so nothing is left to settle on: wait for the answer.
    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+a BackSpace")) && typeText(QStringLiteral(" V 100 ")) &&
                pressKeys(QStringLiteral("Return")));
    ASSERT_TRUE(common::ui::test::waitFor([&] { return !entered.empty(); }));
    ASSERT_EQ(entered.size(), 1u);
    EXPECT_EQ(entered[0].first, 2);
    EXPECT_EQ(entered[0].second, QStringLiteral("V 100"));
    EXPECT_FALSE(window.isVisible());
}

// The window opens with the offered name selected: the name typed replaces it.
TEST(LocoNameWindowXcb, ANameTypedReplacesTheOfferedOne)
{
    LocoNameWindow window(4, {"BR 218", "V 100"}, kvtest::shippedDeskTexts());
    QString entered;
    QObject::connect(&window, &LocoNameWindow::nameEntered, [&](int, const QString &name) { entered = name; });
    ASSERT_TRUE(showFocused(window));
    ASSERT_EQ(window.nameBox()->currentText(), QStringLiteral("BR 218"));
    ASSERT_TRUE(typeText(QStringLiteral("Köf")) && pressKeys(QStringLiteral("Return")));
    ASSERT_TRUE(common::ui::test::waitFor([&] { return !entered.isEmpty(); }));
    EXPECT_EQ(entered, QStringLiteral("Köf"));
}

} // namespace
} // namespace automation
