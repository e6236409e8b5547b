// The desk's message boxes speak the language the desk runs in.
#include "DeskTestSupport.h"

#include "DeskTimetableUi.h"

#include <QAction>

#include <gtest/gtest.h>

namespace opsdesk {
namespace {

using test::waitFor;

struct LoadRefusedRow {
    int language;
    const char *title, *text;
};

class DeskMessagesLanguageTest : public test::StartedDeskTest, public ::testing::WithParamInterface<LoadRefusedRow> {};

// A timetable is loaded only while the timetable is switched off; the refusal says so.
TEST_P(DeskMessagesLanguageTest, TimetableLoadRefusedWhileRunning)
{
    desk->SwitchLanguage(GetParam().language, true);
    desk->actions().action(7)->setChecked(true);
    desk->HandleMenuCommand(7);
    ASSERT_TRUE(waitFor([&] { return desk->timetable().running(); }));
    test::MessageBoxAnswerer answerer([](const QString &) { return QMessageBox::Ok; });
    desk->timetable().LoadTimetableFromMenu(QStringLiteral("other.fp3"));
    ASSERT_EQ(answerer.seen.size(), 1);
    EXPECT_EQ(answerer.titles[0].toStdString(), GetParam().title);
    EXPECT_EQ(answerer.seen[0].toStdString(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, DeskMessagesLanguageTest,
    ::testing::Values(
        LoadRefusedRow { 1, "Fahrplan laden", "Fahrplan laden kann nur bei ausgeschaltetem Fahrplan vorgenommen werden" },
        LoadRefusedRow { 2, "Load timetable", "A timetable can be loaded only while the timetable is switched off" },
        LoadRefusedRow { 4, "Charger un horaire",
                         "Un horaire ne peut \xC3\xAAtre charg\xC3\xA9 que lorsque l'horaire est arr\xC3\xAAt\xC3\xA9" }));

} // namespace
} // namespace opsdesk
