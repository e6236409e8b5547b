/*
 * Tests the small windows of the timetable by clicking and filling the widgets they expose and
 * collecting their signals in local vectors. Boxes, buttons and fields are fetched by the number
 * they stand for, counted from 1, and number 0 has no button or field. The cases cover what a
 * window hands over, and also what it must refuse or ignore.
 */
#include "TimetableSideWindows.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <tuple>
#include <utility>
#include <vector>

namespace automation {
namespace {

TEST(RunnableSequencesWindow, ApplyHandsOverTheTickedBoxes)
{
    common::LanguageTexts texts("opsdesk");
    // The vector is indexed by sequence number, so its entry 1 ticks box 1. In the mask, bit n
    // lets box n be ticked: 0b110 opens boxes 1 and 2.
    RunnableSequencesWindow panel(texts, QStringLiteral("Demo.fp3"), {false, true, false}, 0b110);
    EXPECT_TRUE(panel.box(1)->isChecked());
    EXPECT_FALSE(panel.box(2)->isChecked());
    EXPECT_TRUE(panel.windowTitle().endsWith(QStringLiteral("    Demo.fp3")));
    std::vector<std::pair<int, bool>> applied;
    QObject::connect(&panel, &RunnableSequencesWindow::applied,
                     [&](int boxes, bool ctrl) { applied.push_back({boxes, ctrl}); });
    panel.allOnButton()->click();
    panel.applyButton()->click();
    panel.allOffButton()->click();
    panel.applyButton()->click();
    // The boxes come back in the same bit layout as the mask: all on gives bits 1 and 2, 0b110,
    // and all off gives 0. The bool is false because Ctrl is not held.
    EXPECT_EQ(applied, (std::vector<std::pair<int, bool>>{{0b110, false}, {0, false}}));
}

// A sequence without a line 1 has nothing to start at: its box cannot be ticked, by a click or
// by "all on", and a flag it already has is shown.
TEST(RunnableSequencesWindow, ASequenceWithoutALineOneCannotBeTicked)
{
    common::LanguageTexts texts("opsdesk");
    RunnableSequencesWindow panel(texts, QStringLiteral("Demo.fp3"), {false, false, false}, 0b010);
    EXPECT_TRUE(panel.box(1)->isEnabled());
    EXPECT_FALSE(panel.box(2)->isEnabled());
    // Qt ignores click() on a disabled button, so the box keeps its state.
    panel.box(2)->click();
    EXPECT_FALSE(panel.box(2)->isChecked());
    std::vector<int> applied;
    QObject::connect(&panel, &RunnableSequencesWindow::applied, [&](int boxes, bool) { applied.push_back(boxes); });
    panel.allOnButton()->click();
    panel.applyButton()->click();
    // "All on" skips the disabled box 2, which leaves bit 1 alone: 0b010.
    EXPECT_EQ(applied, std::vector<int>{0b010});
}

TEST(TimersWindow, AButtonNamesItsTimer)
{
    common::LanguageTexts texts("opsdesk");
    TimersWindow window(texts);
    std::vector<int> clicked;
    QObject::connect(&window, &TimersWindow::timerClicked, [&](int t) { clicked.push_back(t); });
    // Numbers are padded to three digits, so 17 reads "017".
    EXPECT_EQ(window.button(17)->text(), QStringLiteral("017"));
    window.button(17)->click();
    window.button(255)->click();
    EXPECT_EQ(window.button(0), nullptr);
    EXPECT_EQ(clicked, (std::vector<int>{17, 255}));
}

TEST(DisplayEntryWindow, OkHandsOverNumberNameAndValue)
{
    common::LanguageTexts texts("opsdesk");
    DisplayEntryWindow window(texts);
    std::vector<std::tuple<int, QString, QString>> entered;
    QObject::connect(&window, &DisplayEntryWindow::entered, [&](int n, const QString &name, const QString &value) {
        entered.push_back({n, name, value});
    });
    int closed = 0;
    QObject::connect(&window, &DisplayEntryWindow::closed, [&] { ++closed; });
    // expected is the number the signal must carry, and -1 marks input that is refused. An empty
    // number is valid and arrives as 0, here with a name beside it. "x" is refused in spite of its
    // name, and "-5" is refused although it is an integer.
    struct Case {
        const char *number, *name;
        int expected;
    } cases[] = {{"120", "", 120}, {"", "Gl1", 0}, {"x", "Gl1", -1}, {"-5", "", -1}};
    for (const Case &c : cases) {
        const size_t before = entered.size();
        window.numberField()->setText(QString::fromLatin1(c.number));
        window.nameField()->setText(QString::fromLatin1(c.name));
        window.valueField()->setText(QStringLiteral("Abfahrt"));
        window.okButton()->click();
        // A number field holding no number is refused with a message and enters nothing.
        auto *refusal = window.findChild<QMessageBox *>();
        if (c.expected < 0) {
            EXPECT_EQ(entered.size(), before) << c.number;
            ASSERT_NE(refusal, nullptr) << c.number;
            // The message box is a child of the window and would be found again in the next round.
            // Deleting it takes it out of the window's children, so each round sees its own
            // refusal or none.
            delete refusal;
            continue;
        }
        EXPECT_EQ(refusal, nullptr) << c.number;
        // Stops the test before back() is called on a vector that may be empty.
        ASSERT_EQ(entered.size(), before + 1);
        EXPECT_EQ(entered.back(), std::make_tuple(c.expected, QString::fromLatin1(c.name), QStringLiteral("Abfahrt")))
            << c.number;
    }
    // The fields keep what the window's sizes allow.
    window.numberField()->setText(QStringLiteral("12345"));
    window.nameField()->setText(QStringLiteral("Bahnhof"));
    // Three characters of the number and six of the name are kept; the rest is cut off, even when
    // set by code.
    EXPECT_EQ(window.numberField()->text(), QStringLiteral("123"));
    EXPECT_EQ(window.nameField()->text(), QStringLiteral("Bahnho"));
    // Neither the accepted entries nor the refused ones closed the window; the first closed signal
    // comes from Cancel.
    EXPECT_EQ(closed, 0);
    window.cancelButton()->click();
    EXPECT_EQ(closed, 1);
}

TEST(CountersWindow, AFieldIsEmptyUntilItsCounterIsShown)
{
    common::LanguageTexts texts("opsdesk");
    CountersWindow window(texts);
    // A counter not yet shown has an empty field, which differs from a counter shown as 0.
    EXPECT_EQ(window.field(7)->text(), QString());
    window.setCounter(7, 999);
    window.setCounter(0, 1);   // no field for counter 0
    EXPECT_EQ(window.field(7)->text(), QStringLiteral("999"));
    EXPECT_EQ(window.field(0), nullptr);
    EXPECT_TRUE(window.field(255)->isReadOnly());
}

} // namespace
} // namespace automation
