/*
 * Checks the loco list, the maintenance window and the texts of the loco-name window through their
 * widgets and signals. The maintenance tests arm their clicks with whenShown before they call
 * run(), because run() returns only the outcome and the clicks have to happen while the window is
 * up. The callable given to MaintenanceWindow says whether the program exists, and so decides
 * whether run() gives back the chosen loco's name or nothing. The language tests build the same
 * windows from the desk texts of a numbered language and compare what is shown.
 */
#include "LocoListWindow.h"
#include "LocoNameWindow.h"
#include "MaintenanceWindow.h"
#include "common/ui/QtTestSupport.h"
#include "kvtest/ShippedDeskTexts.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

using namespace automation;

namespace {

using common::ui::test::whenShown;

// The last number is shown divided by 60: 36600 appears as "610" in column 2 of the maintenance
// list, above the 600 before it. For E 94, 3000 / 60 = 50 just equals its 50.
std::vector<MaintenanceNote> dueLocos()
{
    return {{"BR 218", 37, 600, 36600}, {"E 94", 12, 50, 3000}};
}

} // namespace

TEST(LocoListWindow, RowsAlternateAndADueLocoIsRed)
{
    common::LanguageTexts texts("opsdesk");
    LocoListWindow window(texts);
    int opened = 0;
    QObject::connect(&window, &LocoListWindow::opened, [&] { ++opened; });
    window.OpenLocoListWindow(true);
    EXPECT_TRUE(window.isOpen());
    EXPECT_EQ(opened, 1);
    // The bool after the six texts marks the loco as due. Row 0 has it set and must be red in all
    // six columns; row 1 must not be red in any.
    LocoListRow due{{"BR 218", "37", "8", "610", "600", "ja"}, true};
    LocoListRow fine{{"E 94", "12", "10", "50", "1200", "ja"}, false};
    window.setRows({due, fine});
    QTableWidget *list = window.list();
    // Two rows were set, yet the table keeps its minimum height. The spare rows hold items with
    // empty text, which is why item(17, 0) can be dereferenced below.
    ASSERT_EQ(list->rowCount(), LocoListWindow::kMinimumRows);
    EXPECT_EQ(list->item(0, 0)->text(), "BR 218");
    EXPECT_EQ(list->item(1, 4)->text(), "1200");
    EXPECT_TRUE(list->item(17, 0)->text().isEmpty());
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(list->item(0, c)->foreground().color(), QColor(255, 0, 0)) << c;
        EXPECT_NE(list->item(1, c)->foreground().color(), QColor(255, 0, 0)) << c;
    }
    EXPECT_EQ(list->item(0, 1)->textAlignment(), int(Qt::AlignCenter));
    EXPECT_EQ(list->item(0, 2)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_TRUE(list->alternatingRowColors());
    EXPECT_EQ(list->palette().color(QPalette::Base), QColor(255, 255, 225));
    EXPECT_EQ(list->palette().color(QPalette::AlternateBase), QColor(236, 233, 216));

    QString clicked;
    QObject::connect(&window, &LocoListWindow::locoClicked, [&](const QString &name) { clicked = name; });
    // Emitting the table's own signal stands in for a mouse click. The hit is in column 3, but the
    // name reported is the one from column 0 of that row.
    Q_EMIT list->cellClicked(1, 3);
    EXPECT_EQ(clicked, "E 94");
    // Cleared so that the "E 94" of the click before cannot pass for an answer to the next one,
    // which hits row 5, below the two locos.
    clicked.clear();
    Q_EMIT list->cellClicked(5, 0);
    EXPECT_TRUE(clicked.isEmpty());

    // Asked to open again while open, it closes.
    window.OpenLocoListWindow(true);
    EXPECT_FALSE(window.isOpen());
}

TEST(MaintenanceWindow, MissingProgramIsReportedAndNothingIsHandedOver)
{
    MaintenanceWindow window(kvtest::shippedDeskTexts(), dueLocos(), [] { return false; });
    ASSERT_EQ(window.list()->rowCount(), 2);
    EXPECT_EQ(window.list()->item(0, 2)->text(), "610");
    QString reported;
    whenShown<MaintenanceWindow>([&](MaintenanceWindow *w) {
        Q_EMIT w->list()->cellClicked(1, 0);
        // The inner whenShown has to be armed before the button is clicked: the click brings up
        // the message box, and this callback is what reads and accepts it.
        whenShown<QMessageBox>([&](QMessageBox *box) {
            reported = box->windowTitle() + ": " + box->text();
            box->accept();
        });
        w->button()->click();
    });
    // Row 1 was chosen, yet nothing comes back, because the program check answered false.
    EXPECT_EQ(window.run(), std::nullopt);
    EXPECT_EQ(reported, "Fehler: locobase-Programm nicht gefunden!");
}

// The message about the missing program speaks the desk's language.
struct MissingProgramRow {
    int language;
    const char *reported;
};

class MaintenanceMessageTest : public ::testing::TestWithParam<MissingProgramRow> {};

TEST_P(MaintenanceMessageTest, MissingProgramInTheDesksLanguage)
{
    MaintenanceWindow window(kvtest::shippedDeskTexts(GetParam().language), dueLocos(), [] { return false; });
    QString reported;
    // No row is clicked here before the button, and the missing program is reported all the same.
    whenShown<MaintenanceWindow>([&](MaintenanceWindow *w) {
        whenShown<QMessageBox>([&](QMessageBox *box) {
            reported = box->windowTitle() + ": " + box->text();
            box->accept();
        });
        w->button()->click();
    });
    EXPECT_EQ(window.run(), std::nullopt);
    EXPECT_EQ(reported.toStdString(), GetParam().reported);
}

// The rows cover languages 1, 2 and 4, whose texts are German, English and French.
INSTANTIATE_TEST_SUITE_P(Languages, MaintenanceMessageTest,
                         ::testing::Values(MissingProgramRow { 1, "Fehler: locobase-Programm nicht gefunden!" },
                                           MissingProgramRow { 2, "Error: locobase program not found!" },
                                           MissingProgramRow { 4, "Erreur: Programme locobase introuvable !" }));

// The loco-name window's title and label speak the desk's language.
struct LocoNameWindowRow {
    int language;
    const char *title, *label;
};

class LocoNameWindowTextsTest : public ::testing::TestWithParam<LocoNameWindowRow> {};

TEST_P(LocoNameWindowTextsTest, TitleAndLabelInTheDesksLanguage)
{
    LocoNameWindow window(7, {"BR 218"}, kvtest::shippedDeskTexts(GetParam().language));
    EXPECT_EQ(window.windowTitle().toStdString(), GetParam().title);
    const QList<QLabel *> labels = window.findChildren<QLabel *>();
    // The label is found by type, not by name, so the window must hold exactly one QLabel. A
    // second one would make labels[0] ambiguous, and the ASSERT also keeps an empty list from
    // being indexed.
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0]->text().toStdString(), GetParam().label);
}

// toStdString() gives UTF-8, so the expected texts spell out the bytes, as \xC3\xA4 for ä. A hex
// escape swallows every hex digit after it: a text that goes on with 0-9 or a-f there needs its
// literal split.
INSTANTIATE_TEST_SUITE_P(
    Languages, LocoNameWindowTextsTest,
    ::testing::Values(LocoNameWindowRow { 1, "   Loknamen \xC3\xA4ndern", "Lokname f\xC3\xBCr Sequenz 7" },
                      LocoNameWindowRow { 2, "   Change loco name", "Loco name for sequence 7" },
                      LocoNameWindowRow { 4, "   Changer le nom de loco", "Loco de la s\xC3\xA9quence 7" }));

TEST(MaintenanceWindow, ChosenLocoIsHandedOverWhenTheProgramExists)
{
    common::LanguageTexts texts("opsdesk");
    MaintenanceWindow window(texts, dueLocos(), [] { return true; });
    whenShown<MaintenanceWindow>([](MaintenanceWindow *w) {
        Q_EMIT w->list()->cellClicked(1, 2);
        w->button()->click();
    });
    EXPECT_EQ(window.run(), std::optional<std::string>("E 94"));
    // Closing the window hands nothing over.
    whenShown<MaintenanceWindow>([](MaintenanceWindow *w) { w->reject(); });
    // The same window runs a second time, so the "E 94" chosen in the first run must not be left
    // over as its result.
    EXPECT_EQ(window.run(), std::nullopt);
}
