/*
 * Checks the window that lists network clients with a tick box each, without a desk or a network.
 * The tests fill the list directly and open the window with OpenClientWindow, which also closes it
 * when called again. They then read back the rows, the ticks sent out at closing or the window's
 * position.
 */
#include "NetClientWindow.h"

#include "common/GeneralPreferences.h"
#include "common/LanguageTexts.h"

#include <QApplication>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace opsdesk {
namespace {

// The texts and preferences are declared before the window, so they exist when it is built and
// outlive it.
struct ClientWindowRig {
    common::LanguageTexts texts{"opsdesk"};
    common::GeneralPreferences prefs;
    NetClientWindow window{texts, prefs.windows};

    QStringList names() const
    {
        // Each row becomes "name/handle", so an empty row reads "/".
        QStringList n;
        for (int r = 0; r < window.list()->topLevelItemCount(); ++r)
            n << window.list()->topLevelItem(r)->text(0) + QLatin1Char('/') + window.list()->topLevelItem(r)->text(1);
        return n;
    }
};

TEST(NetClientWindow, ClientsAboveEightEmptyRowsTheLastFirst)
{
    ClientWindowRig rig;
    rig.window.OpenClientWindow(false);
    EXPECT_EQ(rig.names(), QStringList(8, QStringLiteral("/")));
    rig.window.FillClientList({{7, "Pult", true}, {9, "Bahnhof", false}});
    QStringList expected{QStringLiteral("Bahnhof/9"), QStringLiteral("Pult/7")};
    expected += QStringList(8, QStringLiteral("/"));
    EXPECT_EQ(rig.names(), expected);
    EXPECT_EQ(rig.window.list()->topLevelItem(0)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(rig.window.list()->topLevelItem(1)->checkState(0), Qt::Checked);
}

TEST(NetClientWindow, ClosingHandsBackTheTicksAndClientsOfOneNameTakeTheUpperRow)
{
    ClientWindowRig rig;
    rig.window.FillClientList({{7, "Pult", true}, {8, "Pult", true}, {9, "", true}});
    rig.window.OpenClientWindow(false);
    std::vector<std::pair<std::string, bool>> taken;
    // The signal comes while the window closes, so it is connected before that; the lambda runs at
    // once and taken is filled when the closing call returns.
    QObject::connect(&rig.window, &NetClientWindow::ticksTaken, [&](const auto &ticks) { taken = ticks; });
    // The upper row belongs to handle 8 (the last client comes first); a nameless client
    // has nothing to hand back.
    rig.window.list()->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    rig.window.list()->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
    rig.window.OpenClientWindow(false);   // the button again: closes
    EXPECT_FALSE(rig.window.isOpen());
    EXPECT_EQ(taken, (std::vector<std::pair<std::string, bool>>{{"Pult", false}, {"Pult", false}}));
}

TEST(NetClientWindow, ReopensWhereItWasClosed)
{
    ClientWindowRig rig;
    rig.window.OpenClientWindow(false);
    rig.window.move(310, 220);
    QApplication::processEvents();
    // The position is read back because the window system need not place the window exactly at
    // 310, 220.
    const QPoint at = rig.window.pos();
    rig.window.close();
    EXPECT_FALSE(rig.window.isOpen());
    rig.window.OpenClientWindow(false);
    EXPECT_EQ(rig.window.pos(), at);
}

} // namespace
} // namespace opsdesk
