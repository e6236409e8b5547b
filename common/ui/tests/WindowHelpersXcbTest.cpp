// Type-ahead in an editable combo box, typed as the user types, through the X server.
#include "common/ui/WindowHelpers.h"
#include "common/ui/RealInput.h"

#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

using namespace common::ui;
using namespace common::ui::test;

namespace {

// A window of type-ahead boxes, one for each item list, each starting empty; the first box
// has the focus once the window is shown.
struct TypeAheadWindow {
    QWidget window;
    std::vector<QComboBox *> boxes;

    // Without an argument there is one box, whose first two items share a beginning, so that a
    // completion has to choose between them.
    explicit TypeAheadWindow(std::initializer_list<QStringList> lists = {{"Weiche 1", "Weiche 12", "Signal 3"}})
    {
        auto *layout = new QVBoxLayout(&window);
        for (const QStringList &items : lists) {
            auto *combo = new QComboBox(&window);
            combo->addItems(items);
            makeValueCombo(combo, ComboTyping::CompleteTyped);
            // Adding items to an empty combo box selects the first one. Selection and text are
            // therefore cleared, so that the first key meets an empty field.
            combo->setCurrentIndex(-1);
            combo->clearEditText();
            layout->addWidget(combo);
            boxes.push_back(combo);
        }
        window.resize(240, 40 * int(boxes.size()));
    }
    bool showFocused()
    {
        // The full name is needed: inside this struct a plain showFocused would mean the method
        // itself.
        if (!common::ui::test::showFocused(window))
            return false;
        boxes.front()->setFocus();
        return waitFor([&] { return boxes.front()->hasFocus(); });
    }
    // An index without a box throws, through at(), instead of reading past the end.
    QComboBox &combo(std::size_t i = 0) { return *boxes.at(i); }
    QString text(std::size_t i = 0) const { return boxes.at(i)->lineEdit()->text(); }
    // The marked part is the tail added by the completion, which the next key replaces.
    QString marked(std::size_t i = 0) const { return boxes.at(i)->lineEdit()->selectedText(); }
};

// Types the text and waits until the program has handled every key of it.
bool type(const QString &text) { return typeText(text) && settle(); }
// Waits until the keys are handled, so the tests can read the box directly afterwards.
bool press(const QString &keys) { return pressKeys(keys) && settle(); }

} // namespace

TEST(ComboTypeAhead, CompletesAndMarksTheTail)
{
    TypeAheadWindow box;
    ASSERT_TRUE(box.showFocused());
    // The match ignores case and takes the first fitting item: "w" gives "Weiche 1", with the
    // item's own capital W and everything after it marked.
    ASSERT_TRUE(type(QStringLiteral("w")));
    EXPECT_EQ(box.combo().currentIndex(), 0);
    EXPECT_EQ(box.text(), QStringLiteral("Weiche 1"));
    EXPECT_EQ(box.marked(), QStringLiteral("eiche 1"));
    // Typing on replaces the marked tail and goes on completing.
    ASSERT_TRUE(type(QStringLiteral("eiche 12")));
    // Up to "Weiche 1" the first item still fits; the final 2 moves the choice to the second, and
    // with nothing left to add there is no mark.
    EXPECT_EQ(box.combo().currentIndex(), 1);
    EXPECT_EQ(box.text(), QStringLiteral("Weiche 12"));
    EXPECT_EQ(box.marked(), QString());
}

TEST(ComboTypeAhead, DeletingCompletesNothingUntilACharacterIsAdded)
{
    TypeAheadWindow box;
    ASSERT_TRUE(box.showFocused());
    ASSERT_TRUE(type(QStringLiteral("w")));
    ASSERT_TRUE(press(QStringLiteral("BackSpace")));   // removes the marked tail
    // The W alone must stay. If it were completed again, the tail would come back after every
    // BackSpace and the text could not be deleted.
    EXPECT_EQ(box.text(), QStringLiteral("W"));
    ASSERT_TRUE(press(QStringLiteral("BackSpace")));
    EXPECT_EQ(box.text(), QString());
    ASSERT_TRUE(type(QStringLiteral("s")));
    EXPECT_EQ(box.text(), QStringLiteral("Signal 3"));
    EXPECT_EQ(box.combo().currentIndex(), 2);
}

TEST(ComboTypeAhead, ShorterTextInAnotherBoxStillCompletes)
{
    // Eight characters go into the first box and then one into the second. If the length of the
    // last text were shared between the boxes, that single letter would look like a deletion and
    // would not be completed.
    TypeAheadWindow boxes({{"Weiche 1", "Weiche 12", "Signal 3"}, {"Block 7", "Blockstelle"}});
    ASSERT_TRUE(boxes.showFocused());
    ASSERT_TRUE(type(QStringLiteral("weiche 1")));
    ASSERT_EQ(boxes.text(0), QStringLiteral("Weiche 1"));
    ASSERT_TRUE(press(QStringLiteral("Tab")));
    ASSERT_TRUE(waitFor([&] { return boxes.combo(1).hasFocus(); }));
    ASSERT_TRUE(type(QStringLiteral("b")));
    EXPECT_EQ(boxes.text(1), QStringLiteral("Block 7"));
    EXPECT_EQ(boxes.marked(1), QStringLiteral("lock 7"));
}

TEST(ComboTypeAhead, NoMatchLeavesSelectionAndText)
{
    TypeAheadWindow box;
    ASSERT_TRUE(box.showFocused());
    ASSERT_TRUE(type(QStringLiteral("s")));
    ASSERT_EQ(box.combo().currentIndex(), 2);
    // End takes the mark away and puts the cursor behind the text, so the x is added and does not
    // replace the completed tail.
    ASSERT_TRUE(press(QStringLiteral("End")));
    ASSERT_TRUE(type(QStringLiteral("x")));
    // Text that fits no item leaves the earlier choice standing, so index and text differ from
    // here on.
    EXPECT_EQ(box.combo().currentIndex(), 2);
    EXPECT_EQ(box.text(), QStringLiteral("Signal 3x"));
}

TEST(ComboTypeAhead, UpperCasesCodePageLetters)
{
    TypeAheadWindow box({{"Übergang", "Ölwerk"}});
    ASSERT_TRUE(box.showFocused());
    // The lower-case ö must find the capital Ö of the second item, which needs case folding beyond
    // the plain ASCII letters.
    ASSERT_TRUE(type(QStringLiteral("ö")));
    EXPECT_EQ(box.text(), QStringLiteral("Ölwerk"));
    EXPECT_EQ(box.combo().currentIndex(), 1);
}

// ---------------------------------------------------------------- Return and Esc

namespace {

// A window (plain or dialog) with a value field, a spin box, a combo, a "Browse" button that
// merely exists, and the default button, which takes the field's value as its click does.
struct KeyWindow {
    std::unique_ptr<QWidget> window;
    QLineEdit *field = nullptr;
    QSpinBox *spin = nullptr;
    QComboBox *combo = nullptr;
    QPushButton *browse = nullptr;
    QPushButton *ok = nullptr;
    QString taken;
    int browsed = 0;
    bool closed = false;

    explicit KeyWindow(bool dialog)
    {
        // A plain QWidget needs the window flag, while a QDialog brings its own handling of Return
        // and Esc. Both kinds must behave alike in the tests below.
        window.reset(dialog ? new QDialog : new QWidget(nullptr, Qt::Window));
        auto *layout = new QVBoxLayout(window.get());
        field = new QLineEdit(window.get());
        spin = new QSpinBox(window.get());
        combo = new QComboBox(window.get());
        makeValueCombo(combo, ComboTyping::CompleteTyped);
        combo->addItems({QStringLiteral("1"), QStringLiteral("2")});
        browse = new QPushButton(QStringLiteral("Browse"), window.get());
        ok = new QPushButton(QStringLiteral("OK"), window.get());
        for (QWidget *w : std::initializer_list<QWidget *>{field, spin, combo, browse, ok})
            layout->addWidget(w);
        // The value is read at the click, so taken shows both that OK was pressed and what the
        // field held by then.
        QObject::connect(ok, &QPushButton::clicked, window.get(), [this] { taken = field->text(); });
        QObject::connect(browse, &QPushButton::clicked, window.get(), [this] { ++browsed; });
        // The filter sees the window's events before the window does. It is declared after the
        // window and so destroyed before it, whereupon Qt drops it from the window.
        window->installEventFilter(&closeSeen);
        closeSeen.seen = &closed;
        answerKeys(window.get(), ok);
    }
    struct CloseSeen : QObject {
        bool *seen = nullptr;
        // Notes the close event and returns false, so that the event goes on and the window really
        // closes.
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Close)
                *seen = true;
            return false;
        }
    } closeSeen;
};

struct KeyCase {
    const char *name;
    bool dialog;
    int focus;          // 0 field, 1 spin box, 2 combo, 3 Browse button
    const char *keys;   // after "33" was typed into the field
};

} // namespace

TEST(WindowKeys, ReturnPressesTheDefaultButtonWithTheTypedValue)
{
    // Spin box, combo and a focused button may each handle Return in their own way. The cases
    // cover these for a plain window and, apart from the spin box, for a dialog.
    const KeyCase cases[] = {
        {"window, Return in the field", false, 0, "Return"},
        {"window, keypad Enter in the field", false, 0, "KP_Enter"},
        {"window, Tab to the next gadget, Return", false, 0, "Tab Return"},
        {"window, Return on the spin box", false, 1, "Return"},
        {"window, Return on the combo", false, 2, "Return"},
        {"window, Return on another button", false, 3, "Return"},
        {"dialog, Return in the field", true, 0, "Return"},
        {"dialog, Return on another button", true, 3, "Return"},
        {"dialog, Return on the combo", true, 2, "Return"},
    };
    for (const KeyCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh window for each case, so taken and browsed start out empty.
        KeyWindow w(c.dialog);
        ASSERT_TRUE(showFocused(*w.window));
        w.field->setFocus();
        ASSERT_TRUE(waitFor([&] { return w.field->hasFocus(); }));
        // The value is typed before the focus moves, so each case expects the same 33 wherever
        // Return is pressed.
        ASSERT_TRUE(typeText(QStringLiteral("33")) && settle());
        QWidget *focus[] = {w.field, w.spin, w.combo, w.browse};
        focus[c.focus]->setFocus();
        ASSERT_TRUE(waitFor([&] { return focus[c.focus]->hasFocus(); }));
        ASSERT_TRUE(pressKeys(QString::fromLatin1(c.keys)) && settle());
        EXPECT_EQ(w.taken, QStringLiteral("33"));
        // With the focus on Browse, Return must still press OK and leave Browse alone.
        EXPECT_EQ(w.browsed, 0);
    }
}

TEST(WindowKeys, ReturnWithTheDefaultButtonDisabledDoesNothing)
{
    KeyWindow w(false);
    // The button is disabled after answerKeys has run in the constructor, so its state has to be
    // looked at when the key comes.
    w.ok->setEnabled(false);
    ASSERT_TRUE(showFocused(*w.window));
    w.field->setFocus();
    ASSERT_TRUE(waitFor([&] { return w.field->hasFocus(); }));
    ASSERT_TRUE(typeText(QStringLiteral("7")) && pressKeys(QStringLiteral("Return")) && settle());
    EXPECT_EQ(w.taken, QString());
    EXPECT_EQ(w.browsed, 0);
    // Return must not close the window either when there is nothing it may press.
    EXPECT_TRUE(w.window->isVisible());
}

TEST(WindowKeys, EscClosesWindowAndDialog)
{
    for (bool dialog : {false, true}) {
        SCOPED_TRACE(dialog ? "dialog" : "window");
        KeyWindow w(dialog);
        ASSERT_TRUE(showFocused(*w.window));
        w.field->setFocus();
        ASSERT_TRUE(waitFor([&] { return w.field->hasFocus(); }));
        ASSERT_TRUE(pressKeys(QStringLiteral("Escape")));
        EXPECT_TRUE(waitFor([&] { return !w.window->isVisible(); }));
        // Being hidden is not enough: a close event must have arrived, in the dialog as in the
        // plain window, since code that acts on closing depends on it.
        EXPECT_TRUE(w.closed);
        EXPECT_EQ(w.taken, QString());
    }
}

TEST(WindowKeys, CalledTwiceStillClosesOnEscAndPressesOnce)
{
    KeyWindow w(false);
    int clicks = 0;
    QObject::connect(w.ok, &QPushButton::clicked, w.window.get(), [&] { ++clicks; });
    // The constructor has already called answerKeys for this window, so this is the second time;
    // closeOnEscape then asks for Esc handling once more.
    answerKeys(w.window.get(), w.ok);
    closeOnEscape(w.window.get());
    ASSERT_TRUE(showFocused(*w.window));
    w.field->setFocus();
    ASSERT_TRUE(waitFor([&] { return w.field->hasFocus(); }));
    ASSERT_TRUE(pressKeys(QStringLiteral("Return")) && settle());
    // Handling that was installed twice and acted twice would count 2 here.
    EXPECT_EQ(clicks, 1);
    ASSERT_TRUE(pressKeys(QStringLiteral("Escape")));
    EXPECT_TRUE(waitFor([&] { return !w.window->isVisible(); }));
}

// A window of two parts: Return in the part's own field presses the part's button, once, and
// elsewhere the window's default.
TEST(WindowKeys, ReturnInAFieldWithItsOwnButtonPressesThatButtonOnly)
{
    KeyWindow w(false);
    auto *line = new QLineEdit(w.window.get());
    auto *setLine = new QPushButton(QStringLiteral("Set"), w.window.get());
    w.window->layout()->addWidget(line);
    w.window->layout()->addWidget(setLine);
    int set = 0;
    QObject::connect(setLine, &QPushButton::clicked, w.window.get(), [&] { ++set; });
    // Binds Return in this one field to its own button, in a window whose default button is
    // already set up.
    returnPresses(line, setLine);
    ASSERT_TRUE(showFocused(*w.window));
    line->setFocus();
    ASSERT_TRUE(waitFor([&] { return line->hasFocus(); }));
    ASSERT_TRUE(typeText(QStringLiteral("5")) && pressKeys(QStringLiteral("Return")) && settle());
    EXPECT_EQ(set, 1);
    // An empty value shows that Return did not reach OK after pressing Set.
    EXPECT_EQ(w.taken, QString());
    w.field->setFocus();
    ASSERT_TRUE(waitFor([&] { return w.field->hasFocus(); }));
    ASSERT_TRUE(typeText(QStringLiteral("9")) && pressKeys(QStringLiteral("Return")) && settle());
    // Still 1, so the binding belongs to its field and does not answer for the others.
    EXPECT_EQ(set, 1);
    EXPECT_EQ(w.taken, QStringLiteral("9"));
}
