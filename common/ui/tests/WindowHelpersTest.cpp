/*
 * Checks the main window's title, the small start window and the markup built for tool tips. The
 * helpers are called directly and their results compared with exact texts and sizes, so a changed
 * blank in a title already fails.
 */
#include "common/ui/WindowHelpers.h"

#include "common/LanguageTexts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>

using namespace common::ui;

TEST(MainWindowTitle, ProgramNameBetweenProductAndVersion)
{
    common::LanguageTexts texts;
    texts.UiTexts[40] = "Stellpult";
    EXPECT_EQ(BuildMainWindowTitle(texts), QStringLiteral(" KALVORA Vanto   Stellpult          V4.06B3"));
    // An empty name leaves the blanks on both sides of it in place.
    texts.UiTexts[40].clear();
    EXPECT_EQ(BuildMainWindowTitle(texts), QStringLiteral(" KALVORA Vanto             V4.06B3"));
}

TEST(StartupVersionWindow, ShowsTextUnderTheVersionTitle)
{
    QWidget *window = ShowStartupVersionWindow(QStringLiteral("Start: Stellpult"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("KALVORA  V4.06B3"));
    EXPECT_EQ(window->size(), QSize(300, 40));
    auto *label = window->findChild<QLabel *>(QStringLiteral("startupText"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Start: Stellpult"));
    // A margin of 10 on every side of the 300 by 40 window leaves 280 by 20.
    EXPECT_EQ(label->geometry(), QRect(10, 10, 280, 20));
    EXPECT_EQ(window->cursor().shape(), Qt::WaitCursor);
    window->close();   // deletes itself
}

TEST(GadgetToolTip, TitleAndIconOnlyWhenTitleGiven)
{
    QWidget window;
    auto *button = new QPushButton(&window);
    SetGadgetToolTip(&window, button, QStringLiteral("Block <frei>"));
    // The text is escaped, so <frei> is shown and not taken for a tag.
    EXPECT_EQ(button->toolTip(), QStringLiteral("<qt>Block &lt;frei&gt;</qt>"));

    SetGadgetToolTip(&window, button, QStringLiteral("Text"), QStringLiteral("Achtung"), ToolTipWarning);
    EXPECT_EQ(button->toolTip(), QStringLiteral("<qt><b>\u26A0 Achtung</b><br/>Text</qt>"));

    QString longText(200, QLatin1Char('x'));
    // The blank gives the long text a place to wrap within the table's width of 180.
    longText[100] = QLatin1Char(' ');
    SetGadgetToolTip(&window, button, longText);
    EXPECT_TRUE(button->toolTip().startsWith(QStringLiteral("<table width=\"180\">")));
}
