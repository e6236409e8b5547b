/*
 * Tests the sequence monitor, the timetable window and the flags window by working their widgets
 * directly. User actions are checked through the signals they emit, which record() collects with
 * their arguments, and updates from the program through what the widgets then show. Much of the
 * checking is about counts: a change must be reported once, and a rejected input or a change made
 * by the program not at all.
 */
#include "TimetableWindows.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace automation;

namespace {

// Records every emission of a signal with its arguments.
template <typename Obj, typename... Args>
auto record(Obj *object, void (Obj::*signal)(Args...))
{
    // decay_t turns an argument such as const QString & into a stored QString, so a record stays
    // valid after the emission. The caller and the connected lambda share the vector, so it
    // survives whichever of the two goes first.
    auto calls = std::make_shared<std::vector<std::tuple<std::decay_t<Args>...>>>();
    QObject::connect(object, signal, object, [calls](Args... args) { calls->emplace_back(args...); });
    return calls;
}

TEST(SequenceMonitorWindow, SpinAndComboFollowEachOtherAndRowsGoOnTop)
{
    common::LanguageTexts texts("opsdesk");
    // The names are indexed by sequence number, so entry 1, "Pendelzug", is the first combo item.
    // A sequence without a name shows its two digits alone, with no trailing blanks.
    SequenceMonitorWindow window(texts, QStringLiteral("/x/Demo.fp3"), {"", "Pendelzug", ""}, 1);
    EXPECT_EQ(window.list()->rowCount(), SequenceMonitorWindow::kEmptyRows);
    EXPECT_EQ(window.sequenceCombo()->itemText(0), QStringLiteral("01   Pendelzug"));
    EXPECT_EQ(window.sequenceCombo()->itemText(1), QStringLiteral("02"));
    auto chosen = record(&window, &SequenceMonitorWindow::sequenceChosen);
    window.sequenceField()->setValue(2);
    EXPECT_EQ(window.sequenceCombo()->currentIndex(), 1);
    // The spin box moved the combo box too, yet the choice is reported once. An echo from the
    // combo box would make this 2.
    ASSERT_EQ(chosen->size(), 1);
    EXPECT_EQ(std::get<0>((*chosen)[0]), 2);

    TimetableHost::MonitorRow row;
    row.columns = {"12:00:00", "2", "15", "Teste X", "", "", "", "", "", "note"};
    window.addRows({TimetableHost::MonitorRow{}, row});
    EXPECT_EQ(window.list()->item(0, 2)->text(), QStringLiteral("15"));
    EXPECT_EQ(window.list()->item(1, 2), nullptr);
    window.list()->setCurrentCell(0, 0);
    EXPECT_EQ(window.selectedLine(), 15);

    // The line field takes 1..1998 only.
    auto counter = record(&window, &SequenceMonitorWindow::programCounterSet);
    window.lineField()->setText(QStringLiteral("0"));
    window.setLineButton()->click();
    window.lineField()->setText(QStringLiteral("12"));
    window.setLineButton()->click();
    ASSERT_EQ(counter->size(), 1);
    EXPECT_EQ(std::get<0>((*counter)[0]), 2);
    EXPECT_EQ(std::get<1>((*counter)[0]), 12);
}

TEST(TimetableWindow, ReportsTheChosenFieldByIndexAndEnablesApplyOnlyForALine)
{
    common::LanguageTexts texts("opsdesk");
    TimetableWindow window(texts, QStringLiteral("/x/Demo.fp3"), 2, 7);
    auto requested = record(&window, &TimetableWindow::fieldRequested);
    EXPECT_FALSE(window.applyButton()->isEnabled());
    window.fieldBox()->setCurrentIndex(3);
    window.showButton()->click();
    ASSERT_EQ(requested->size(), 1);
    EXPECT_EQ(std::get<0>((*requested)[0]), 2);
    EXPECT_EQ(std::get<1>((*requested)[0]), 7);
    EXPECT_EQ(std::get<2>((*requested)[0]), 3);
    // The fourth argument tells the two buttons apart: false for show, true for apply.
    EXPECT_FALSE(std::get<3>((*requested)[0]));

    TimetableHost::FieldView view;
    view.sequence = 2;
    view.status = "ok";
    view.value = "5";
    view.label = "Ja";
    view.canApply = true;
    window.showField(view);
    EXPECT_TRUE(window.applyButton()->isEnabled());
    window.valueField()->setText(QStringLiteral("9"));
    window.applyButton()->click();
    ASSERT_EQ(requested->size(), 2);
    EXPECT_TRUE(std::get<3>((*requested)[1]));
    // Apply sends the text as edited, 9, and not the 5 that showField() put there.
    EXPECT_EQ(std::get<4>((*requested)[1]), QStringLiteral("9"));

    TimetableHost::FieldView empty;
    empty.status = "Sequenz 2    Zeile: 7 ist LEER!";
    window.showField(empty);
    // This view does not set canApply, so the button enabled by the view before must go back to
    // disabled.
    EXPECT_FALSE(window.applyButton()->isEnabled());
    EXPECT_EQ(window.statusLabel()->text(), QStringLiteral("Sequenz 2    Zeile: 7 ist LEER!"));
}

TEST(FlagsWindow, BoxesShowAndReportFlags)
{
    common::LanguageTexts texts("opsdesk");
    std::array<int, 256> flags{};
    // The array is indexed by flag number; entry 0 has no box.
    flags[17] = 1;
    FlagsWindow window(texts, flags);
    EXPECT_TRUE(window.box(17)->isChecked());
    EXPECT_EQ(window.box(5)->text(), QStringLiteral("005"));
    EXPECT_EQ(window.box(0), nullptr);
    auto clicked = record(&window, &FlagsWindow::flagClicked);
    window.box(5)->click();
    ASSERT_EQ(clicked->size(), 1);
    EXPECT_EQ(std::get<0>((*clicked)[0]), 5);
    EXPECT_TRUE(std::get<1>((*clicked)[0]));
    window.setFlag(17, false);
    EXPECT_FALSE(window.box(17)->isChecked());
    EXPECT_EQ(clicked->size(), 1);   // a shown change is no click
}

// At its first opening the window shows all ten columns of flags: it scrolls down, never sideways.
TEST(FlagsWindow, AllTenColumnsShowWithoutScrollingSideways)
{
    common::LanguageTexts texts("opsdesk");
    std::array<int, 256> flags{};
    FlagsWindow window(texts, flags);
    window.show();
    // Showing only queues layout work. The scroll ranges and box positions read below hold once
    // those events have been handled.
    QCoreApplication::processEvents();
    auto *scroll = window.findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
    // With ten flags to a row counted from 1, the flags 10, 20 and 250 stand in the last column,
    // the first to be cut off.
    for (int n : {10, 20, 250}) {
        const QRect shown(window.box(n)->mapTo(scroll->viewport(), QPoint(0, 0)), window.box(n)->size());
        // QRect::right() is left + width - 1, so the last visible pixel column is width() - 1.
        EXPECT_LE(shown.right(), scroll->viewport()->width() - 1) << n;
    }
    // The flags must overflow downwards, so the width was checked in a window that really scrolls.
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
}

} // namespace
