// Type-ahead in an editable combo box, typed as the user types, through the X server.
#include "common/ui/WindowHelpers.h"
#include "common/ui/RealInput.h"

#include <QComboBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

using namespace common::ui;
using namespace common::ui::test;

namespace {

// A window of type-ahead boxes, one for each item list, each starting empty; the first box
// has the focus once the window is shown.
struct TypeAheadWindow {
    QWidget window;
    std::vector<QComboBox *> boxes;

    explicit TypeAheadWindow(std::initializer_list<QStringList> lists = {{"Weiche 1", "Weiche 12", "Signal 3"}})
    {
        auto *layout = new QVBoxLayout(&window);
        for (const QStringList &items : lists) {
            auto *combo = new QComboBox(&window);
            combo->addItems(items);
            makeValueCombo(combo, ComboTyping::CompleteTyped);
            combo->setCurrentIndex(-1);
            combo->clearEditText();
            layout->addWidget(combo);
            boxes.push_back(combo);
        }
        window.resize(240, 40 * int(boxes.size()));
    }
    bool showFocused()
    {
        if (!common::ui::test::showFocused(window))
            return false;
        boxes.front()->setFocus();
        return waitFor([&] { return boxes.front()->hasFocus(); });
    }
    QComboBox &combo(std::size_t i = 0) { return *boxes.at(i); }
    QString text(std::size_t i = 0) const { return boxes.at(i)->lineEdit()->text(); }
    QString marked(std::size_t i = 0) const { return boxes.at(i)->lineEdit()->selectedText(); }
};

// Types the text and waits until the program has handled every key of it.
bool type(const QString &text) { return typeText(text) && settle(); }
bool press(const QString &keys) { return pressKeys(keys) && settle(); }

} // namespace

TEST(ComboTypeAhead, CompletesAndMarksTheTail)
{
    TypeAheadWindow box;
    ASSERT_TRUE(box.showFocused());
    ASSERT_TRUE(type(QStringLiteral("w")));
    EXPECT_EQ(box.combo().currentIndex(), 0);
    EXPECT_EQ(box.text(), QStringLiteral("Weiche 1"));
    EXPECT_EQ(box.marked(), QStringLiteral("eiche 1"));
    // Typing on replaces the marked tail and goes on completing.
    ASSERT_TRUE(type(QStringLiteral("eiche 12")));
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
    EXPECT_EQ(box.text(), QStringLiteral("W"));
    ASSERT_TRUE(press(QStringLiteral("BackSpace")));
    EXPECT_EQ(box.text(), QString());
    ASSERT_TRUE(type(QStringLiteral("s")));
    EXPECT_EQ(box.text(), QStringLiteral("Signal 3"));
    EXPECT_EQ(box.combo().currentIndex(), 2);
}

TEST(ComboTypeAhead, ShorterTextInAnotherBoxStillCompletes)
{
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
    ASSERT_TRUE(press(QStringLiteral("End")));
    ASSERT_TRUE(type(QStringLiteral("x")));
    EXPECT_EQ(box.combo().currentIndex(), 2);
    EXPECT_EQ(box.text(), QStringLiteral("Signal 3x"));
}

TEST(ComboTypeAhead, UpperCasesCodePageLetters)
{
    TypeAheadWindow box({{"Übergang", "Ölwerk"}});
    ASSERT_TRUE(box.showFocused());
    ASSERT_TRUE(type(QStringLiteral("ö")));
    EXPECT_EQ(box.text(), QStringLiteral("Ölwerk"));
    EXPECT_EQ(box.combo().currentIndex(), 1);
}
