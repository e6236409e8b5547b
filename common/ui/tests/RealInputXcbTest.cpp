// The real-input support itself: keys reach the focused widget through the X server, a Tab
// moves the focus (and the widget left gets its focus-out), a click lands where it is aimed.
#include "common/ui/RealInput.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

using namespace common::ui::test;

namespace {
// Counts how often the field loses the focus. The event is still passed on, since QLineEdit needs
// it for its own work on cursor and selection.
class FocusOutCounter : public QLineEdit {
public:
    int focusOuts = 0;

protected:
    void focusOutEvent(QFocusEvent *e) override
    {
        ++focusOuts;
        QLineEdit::focusOutEvent(e);
    }
};
} // namespace

TEST(RealInput, KeysGoToTheFocusedFieldAndTabMovesTheFocus)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *first = new FocusOutCounter;
    auto *second = new QLineEdit;
    layout->addWidget(first);
    layout->addWidget(second);
    ASSERT_TRUE(showFocused(window));
    first->setFocus();
    // Focus is granted by the X server some time after the request, so it is waited for; keys sent
    // earlier could go elsewhere.
    ASSERT_TRUE(waitFor([&] { return first->hasFocus(); }));

    ASSERT_TRUE(typeText(QStringLiteral("BR 50")));
    ASSERT_TRUE(waitFor([&] { return first->text() == QLatin1String("BR 50"); }));
    ASSERT_TRUE(pressKeys(QStringLiteral("Tab")));
    ASSERT_TRUE(waitFor([&] { return second->hasFocus(); }));
    // One Tab gives exactly one focus-out; a second would mean the focus had wandered on its way.
    EXPECT_EQ(first->focusOuts, 1);
    ASSERT_TRUE(typeText(QStringLiteral("x")));
    EXPECT_TRUE(waitFor([&] { return second->text() == QLatin1String("x"); }));
}

// Characters no key of the keyboard gives arrive whole, each time they are typed.
TEST(RealInput, CharactersWithoutAKeyArriveWhole)
{
    QLineEdit field;
    ASSERT_TRUE(showFocused(field));
    // Ł and ź occur in both texts, so they are typed a second time after other characters have
    // been sent in between.
    for (const char *text : {"Łódź€äàßÿ✓", "ÄÖÜ ŁÆ ź"}) {
        field.clear();
        ASSERT_TRUE(typeText(QString::fromUtf8(text)));
        EXPECT_TRUE(waitFor([&] { return field.text() == QString::fromUtf8(text); })) << field.text().toStdString();
    }
}

TEST(RealInput, AClickLandsOnTheWidgetAimedAt)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *button = new QPushButton(QStringLiteral("go"));
    auto *table = new QTableView;
    QStandardItemModel model(3, 2);
    for (int r = 0; r < 3; ++r)
        model.setItem(r, 0, new QStandardItem(QString::number(3 - r)));
    table->setModel(&model);
    table->setSortingEnabled(true);
    // The sort mark starts on column 1, so finding it on column 0 later proves that the click
    // arrived.
    table->sortByColumn(1, Qt::AscendingOrder);
    layout->addWidget(button);
    layout->addWidget(table);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    ASSERT_TRUE(showFocused(window));

    ASSERT_TRUE(clickAt(button));
    ASSERT_TRUE(waitFor([&] { return clicks == 1; }));
    QHeaderView *header = table->horizontalHeader();
    // Aims at the middle of the first section: one that starts at 0 and is 100 wide is hit at x =
    // 50.
    const QPoint firstSection(header->sectionViewportPosition(0) + header->sectionSize(0) / 2,
                              header->height() / 2);
    // The point is in coordinates of the header's viewport, so that widget is the target and not
    // the header itself.
    ASSERT_TRUE(clickAt(header->viewport(), firstSection));
    EXPECT_TRUE(waitFor([&] { return header->sortIndicatorSection() == 0; }));
}
