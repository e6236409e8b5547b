// The display-entry window on the X server's keyboard: Return enters what was typed, as OK does,
// from any of its fields; Esc closes it.
#include "TimetableSideWindows.h"

#include "common/ui/RealInput.h"
#include "kvtest/ShippedDeskTexts.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace automation {
namespace {

using common::ui::test::pressKeys;
using common::ui::test::settle;
using common::ui::test::showFocused;
using common::ui::test::typeText;
using common::ui::test::waitFor;

// Types into all three fields, presses the keys of the case from its starting field, and expects
// one entry with all three values. Each case has a new window and a new record, so nothing carries
// over from the one before.
TEST(DisplayEntryXcb, ReturnEntersWhatWasTyped)
{
    const struct {
        const char *what;
        int field;          // focus after typing: 0 number, 1 name, 2 value, 3 Cancel button
        const char *keys;
    } cases[] = {{"Return in the value", 2, "Return"},
                 {"keypad Enter in the number", 0, "KP_Enter"},
                 {"Return in the name", 1, "Return"},
                 {"Tab from the value to OK, Return", 2, "Tab Return"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        DisplayEntryWindow window(kvtest::shippedDeskTexts());
        // Recording every emission, not just the last, lets the size check below catch a key press
        // that enters twice.
        std::vector<std::tuple<int, QString, QString>> entered;
        QObject::connect(&window, &DisplayEntryWindow::entered,
                         [&](int n, const QString &name, const QString &value) { entered.push_back({n, name, value}); });
        ASSERT_TRUE(showFocused(window));
        QLineEdit *fields[] = {window.numberField(), window.nameField(), window.valueField()};
        // Each text fits its field's length limit (3 for the number, 6 for the name); a longer one
        // would be cut and the comparison would fail.
        const char *typed[] = {"12", "Gl1", "Abfahrt"};
        for (int i = 0; i < 3; ++i) {
            fields[i]->setFocus();
            // The keys go to whichever widget has the focus, so typing before it has arrived would
            // put the text in the wrong field.
            ASSERT_TRUE(waitFor([&] { return fields[i]->hasFocus(); }));
            ASSERT_TRUE(typeText(QString::fromLatin1(typed[i])) && settle());
        }
        fields[c.field]->setFocus();
        ASSERT_TRUE(waitFor([&] { return fields[c.field]->hasFocus(); }));
        ASSERT_TRUE(pressKeys(QString::fromLatin1(c.keys)) && settle());
        ASSERT_EQ(entered.size(), 1u);
        EXPECT_EQ(entered.back(), std::make_tuple(12, QStringLiteral("Gl1"), QStringLiteral("Abfahrt")));
        window.close();
    }
}

// What the number field holds decides: a number names the display, an empty field leaves it to
// the name, and a text that is no number is refused with a message, entering nothing and
// keeping what was typed.
TEST(DisplayEntryXcb, ANumberFieldHoldingNoNumberIsRefusedAndKept)
{
    // The entered number matters only where enters is true. The empty case types nothing and
    // expects 0, while "-5" and "1x" are the sign and the trailing letter that the conversion
    // refuses.
    const struct {
        const char *number;
        bool enters;
        int entered;
    } cases[] = {{"120", true, 120}, {"", true, 0}, {"abc", false, 0}, {"1x", false, 0}, {"-5", false, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.number);
        DisplayEntryWindow window(kvtest::shippedDeskTexts());
        std::vector<std::tuple<int, QString, QString>> entered;
        QObject::connect(&window, &DisplayEntryWindow::entered,
                         [&](int n, const QString &name, const QString &value) { entered.push_back({n, name, value}); });
        ASSERT_TRUE(showFocused(window));
        // The name is typed first so that Return is pressed from the number field, and so that the
        // empty-number case still has a name to enter.
        window.nameField()->setFocus();
        ASSERT_TRUE(waitFor([&] { return window.nameField()->hasFocus(); }));
        ASSERT_TRUE(typeText(QStringLiteral("Gl1")) && settle());
        window.numberField()->setFocus();
        ASSERT_TRUE(waitFor([&] { return window.numberField()->hasFocus(); }));
        // A refusal's message box takes the keys, so the wait is for its outcome.
        ASSERT_TRUE(typeText(QString::fromLatin1(c.number)) && pressKeys(QStringLiteral("Return")));
        if (c.enters) {
            ASSERT_TRUE(waitFor([&] { return !entered.empty(); }));
            // Lets remaining events run after the first entry, so that a second one would show up
            // in the count.
            ASSERT_TRUE(settle());
            ASSERT_EQ(entered.size(), 1u);
            EXPECT_EQ(std::get<0>(entered.back()), c.entered);
            EXPECT_EQ(std::get<1>(entered.back()), QStringLiteral("Gl1"));
            EXPECT_EQ(window.findChild<QMessageBox *>(), nullptr);
        } else {
            EXPECT_TRUE(entered.empty());
            QMessageBox *box = nullptr;
            // The message box is a child of the window and opens without blocking, so the test can
            // find it there and go on while it is showing.
            ASSERT_TRUE(waitFor([&] { return (box = window.findChild<QMessageBox *>()) && box->isVisible(); }));
            EXPECT_TRUE(box->text().contains(QString::fromLatin1(c.number))) << box->text().toStdString();
            // The longest text typed here has three characters, so more than 20 means that the
            // message has wording of its own around it.
            EXPECT_GT(box->text().size(), 20) << "the text is missing from the language file";
            // Dismissing the message must leave the entry window open with the refused text still
            // in the field, ready to be corrected.
            box->close();
            EXPECT_TRUE(window.isVisible());
            EXPECT_EQ(window.numberField()->text(), QString::fromLatin1(c.number));
        }
        window.close();
    }
}

// Types something first, so that Esc has an entry to discard. Counting both signals shows that the
// window closed once and entered nothing.
TEST(DisplayEntryXcb, EscClosesWithoutEntering)
{
    DisplayEntryWindow window(kvtest::shippedDeskTexts());
    int entered = 0, closed = 0;
    // The lambda takes no parameters, which Qt allows for a signal that carries some; only the
    // number of emissions matters here.
    QObject::connect(&window, &DisplayEntryWindow::entered, [&] { ++entered; });
    QObject::connect(&window, &DisplayEntryWindow::closed, [&] { ++closed; });
    ASSERT_TRUE(showFocused(window));
    window.valueField()->setFocus();
    ASSERT_TRUE(waitFor([&] { return window.valueField()->hasFocus(); }));
    ASSERT_TRUE(typeText(QStringLiteral("x")) && pressKeys(QStringLiteral("Escape")));
    EXPECT_TRUE(waitFor([&] { return closed == 1; }));
    EXPECT_EQ(entered, 0);
}

} // namespace
} // namespace automation
