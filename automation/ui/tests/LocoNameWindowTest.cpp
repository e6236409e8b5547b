/*
 * Drives a LocoNameWindow with synthetic events and checks that it stays open through a close
 * request and a blank name. It ends when OK finds a name, which goes out together with the number
 * given to the constructor.
 */
#include "LocoNameWindow.h"

#include <QCloseEvent>
#include <QApplication>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace automation {
namespace {

TEST(LocoNameWindow, OnlyOkWithANameEndsIt)
{
    LocoNameWindow window(2, {"BR 218", "V 100"});
    EXPECT_EQ(window.windowTitle(), QStringLiteral("   Loknamen ändern"));
    EXPECT_FALSE(window.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(window.nameBox()->count(), 2);
    window.show();
    std::vector<std::pair<int, QString>> entered;
    QObject::connect(&window, &LocoNameWindow::nameEntered,
                     [&](int s, const QString &name) { entered.push_back({s, name}); });

    // The close box is absent, and a close request is turned away.
    QCloseEvent close;
    // A QCloseEvent starts out accepted, so isAccepted() turning false shows that the window
    // itself refused it.
    QApplication::sendEvent(&window, &close);
    EXPECT_FALSE(close.isAccepted());

    window.nameBox()->setEditText(QStringLiteral("   "));
    window.okButton()->click();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(entered.empty());

    // The blanks around the name are trimmed: " V 100 " arrives as "V 100".
    window.nameBox()->setEditText(QStringLiteral(" V 100 "));
    window.okButton()->click();
    ASSERT_EQ(entered.size(), 1u);
    EXPECT_EQ(entered[0].first, 2);
    EXPECT_EQ(entered[0].second, QStringLiteral("V 100"));
    EXPECT_FALSE(window.isVisible());
}

} // namespace
} // namespace automation
