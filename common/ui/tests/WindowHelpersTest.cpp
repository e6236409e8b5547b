#include "common/ui/WindowHelpers.h"

#include "common/LanguageTexts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace common::ui;

namespace {

// Feeds key presses to the combo's edit field as the user's typing would.
void typeInto(QComboBox &combo, const QString &keys)
{
    for (QChar c : keys) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(combo.lineEdit(), &press);
    }
}

void backspace(QComboBox &combo)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(combo.lineEdit(), &press);
}

struct TypeAheadBox {
    QComboBox combo;
    explicit TypeAheadBox(const QStringList &items = {"Weiche 1", "Weiche 12", "Signal 3"})
    {
        combo.addItems(items);
        enableComboTypeAhead(&combo);
        combo.setCurrentIndex(-1);
        combo.clearEditText();
    }
    QString text() const { return combo.lineEdit()->text(); }
    QString marked() const { return combo.lineEdit()->selectedText(); }
};

} // namespace

TEST(MainWindowTitle, ProgramNameBetweenProductAndVersion)
{
    common::LanguageTexts texts;
    texts.UiTexts[40] = "Stellpult";
    EXPECT_EQ(BuildMainWindowTitle(texts), QStringLiteral(" KALVORA Vanto   Stellpult          V4.06B3"));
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
    EXPECT_EQ(label->geometry(), QRect(10, 10, 280, 20));
    EXPECT_EQ(window->cursor().shape(), Qt::WaitCursor);
    window->close();   // deletes itself
}

TEST(ComboTypeAhead, CompletesAndMarksTheTail)
{
    TypeAheadBox box;
    typeInto(box.combo, "w");
    EXPECT_EQ(box.combo.currentIndex(), 0);
    EXPECT_EQ(box.text(), QStringLiteral("Weiche 1"));
    EXPECT_EQ(box.marked(), QStringLiteral("eiche 1"));
    // Typing on replaces the marked tail and goes on completing.
    typeInto(box.combo, "eiche 12");
    EXPECT_EQ(box.combo.currentIndex(), 1);
    EXPECT_EQ(box.text(), QStringLiteral("Weiche 12"));
    EXPECT_EQ(box.marked(), QString());
}

TEST(ComboTypeAhead, DeletingCompletesNothingUntilACharacterIsAdded)
{
    TypeAheadBox box;
    typeInto(box.combo, "w");
    backspace(box.combo);   // removes the marked tail
    EXPECT_EQ(box.text(), QStringLiteral("W"));
    backspace(box.combo);
    EXPECT_EQ(box.text(), QString());
    typeInto(box.combo, "s");
    EXPECT_EQ(box.text(), QStringLiteral("Signal 3"));
    EXPECT_EQ(box.combo.currentIndex(), 2);
}

TEST(ComboTypeAhead, ShorterTextInAnotherBoxStillCompletes)
{
    TypeAheadBox first;
    typeInto(first.combo, "weiche 1");
    TypeAheadBox second({"Block 7", "Blockstelle"});
    typeInto(second.combo, "b");
    EXPECT_EQ(second.text(), QStringLiteral("Block 7"));
    EXPECT_EQ(second.marked(), QStringLiteral("lock 7"));
}

TEST(ComboTypeAhead, NoMatchLeavesSelectionAndText)
{
    TypeAheadBox box;
    typeInto(box.combo, "s");
    ASSERT_EQ(box.combo.currentIndex(), 2);
    box.combo.lineEdit()->end(false);
    typeInto(box.combo, "x");
    EXPECT_EQ(box.combo.currentIndex(), 2);
    EXPECT_EQ(box.text(), QStringLiteral("Signal 3x"));
}

TEST(ComboTypeAhead, UpperCasesCodePageLetters)
{
    TypeAheadBox box({"Übergang", "Ölwerk"});
    typeInto(box.combo, QStringLiteral("ö"));
    EXPECT_EQ(box.text(), QStringLiteral("Ölwerk"));
    EXPECT_EQ(box.combo.currentIndex(), 1);
}

TEST(GadgetToolTip, TitleAndIconOnlyWhenTitleGiven)
{
    QWidget window;
    auto *button = new QPushButton(&window);
    SetGadgetToolTip(&window, button, QStringLiteral("Block <frei>"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("<qt>Block &lt;frei&gt;</qt>"));

    SetGadgetToolTip(&window, button, QStringLiteral("Text"), QStringLiteral("Achtung"), ToolTipWarning);
    EXPECT_EQ(button->toolTip(), QStringLiteral("<qt><b>\u26A0 Achtung</b><br/>Text</qt>"));

    QString longText(200, QLatin1Char('x'));
    longText[100] = QLatin1Char(' ');
    SetGadgetToolTip(&window, button, longText);
    EXPECT_TRUE(button->toolTip().startsWith(QStringLiteral("<table width=\"180\">")));
}
