// The desk's switching batches, the texts of its status fields and lists, and a missing
// settings language file (the keys themselves are typed on the X server in DeskKeysXcbTest).
#include "DeskTestSupport.h"

#include "RouteListWindow.h"
#include "RouteTraceWindow.h"
#include "DeskSettings.h"
#include "DeskTimetableUi.h"

#include <QAction>
#include <QLabel>

#include <gtest/gtest.h>

namespace opsdesk {
namespace {

using test::waitFor;
using test::waitForWorkerState;

class DeskKeysTest : public test::StartedDeskTest {
protected:
    QString pageText() { return window->statusField(0)->text(); }
};

// The switching batches ask first, while the timetable runs, whether they may run at all;
// No there ends them before their own question.
TEST_F(DeskKeysTest, BatchesAskFirstWhileTheTimetableRuns)
{
    struct Case {
        bool running;
        QMessageBox::StandardButton first;
        int questions;
        bool runs;
    };
    const Case cases[] = {{false, QMessageBox::Yes, 1, true},
                          {true, QMessageBox::No, 1, false},
                          {true, QMessageBox::Yes, 2, true}};
    auto commanded = [&] { return int(desk->core().layout().turnouts[1].commandedPosition); };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.running * 10 + c.questions);
        if (desk->timetable().running() != c.running) {
            desk->actions().action(7)->setChecked(c.running);
            desk->HandleMenuCommand(7);
        }
        ASSERT_TRUE(waitFor([&] { return desk->timetable().running() == c.running; }));
        desk->core().post(WorkerCommand{cmd::ClickTurnout, 1, 1, 6});
        ASSERT_TRUE(waitForWorkerState(*desk, [&] { return commanded() == 1; }));
        test::MessageBoxAnswerer answerer([&](const QString &text) {
            return text.startsWith(QStringLiteral("Soll diese Aktion")) ? c.first : QMessageBox::Yes;
        });
        desk->HandleMenuCommand(67);
        ASSERT_EQ(answerer.seen.size(), c.questions) << answerer.seen.join(QLatin1Char('|')).toStdString();
        if (c.running) {
            EXPECT_TRUE(answerer.seen[0].startsWith(QStringLiteral("Soll diese Aktion wirklich bei eingeschaltetem")));
        }
        EXPECT_EQ(answerer.seen.last().startsWith(QStringLiteral("Alle Weichen auf gerade")), c.runs);
        if (c.runs) {
            EXPECT_TRUE(waitForWorkerState(*desk, [&] { return commanded() == 0; }));
        }
        else
            EXPECT_TRUE(waitForWorkerState(*desk, [&] { return commanded() == 1; }));
    }
}

// A route condition longer than its box is drawn whole, in a smaller font.
TEST_F(DeskKeysTest, RouteConditionCellsShowTheirWholeText)
{
    desk->HandleMenuCommand(60);
    RouteListWindow *conditions = desk->routeTraceWindow()->conditionWindow();
    ASSERT_NE(conditions, nullptr);
    conditions->show();
    const QString text = QStringLiteral("SX-Adr. 1:33:3 <>");
    conditions->setRow(0, text, 0);
    QLabel *cell = conditions->row(0);
    EXPECT_GE(cell->contentsRect().width(), QFontMetrics(cell->font()).horizontalAdvance(text));
    EXPECT_EQ(cell->toolTip(), text);
    conditions->setRow(0, QStringLiteral("B 12"), 0);
    EXPECT_EQ(cell->font(), conditions->font());
}

// After a language switch the page field speaks the new language at once.
TEST_F(DeskKeysTest, PageFieldFollowsTheLanguageAtOnce)
{
    const char *pages[] = {"", "Seite 1 von 25", "Page 1 of 25", "Pagina 1 di 25", "Page 1 sur 25"};
    for (int language : {2, 3, 4, 1}) {
        SCOPED_TRACE(language);
        desk->HandleMenuCommand(28 + language);
        EXPECT_EQ(pageText(), QString::fromUtf8(pages[language]));
    }
}

// The port field follows a language switch without waiting for the port's next change.
TEST_F(DeskKeysTest, PortFieldFollowsTheLanguage)
{
    QLabel *field = window->statusField(3);
    ASSERT_TRUE(waitFor([&] { return !field->text().isEmpty(); }));
    const QString german = field->text();
    desk->HandleMenuCommand(28 + 2);
    EXPECT_TRUE(waitFor([&] { return !field->text().isEmpty() && field->text() != german; }))
        << field->text().toStdString();
    desk->HandleMenuCommand(28 + 1);
    EXPECT_TRUE(waitFor([&] { return field->text() == german; })) << field->text().toStdString();
}

// The status fields show their whole texts, the long ones too.
TEST_F(DeskKeysTest, StatusFieldsShowTheirWholeText)
{
    // The demo's main window size (the test's screen is smaller: there it opens at its own).
    window->resize(1100, 800);
    window->statusField(1)->setText(QStringLiteral("Erreur du serveur réseau : port 65535"));
    window->statusField(3)->setText(QStringLiteral("Com 1 Interface antwortet nicht"));
    desk->HandleMenuCommand(366 + 25);
    for (int n : {0, 1, 3, 4}) {
        QLabel *field = window->statusField(n);
        EXPECT_TRUE(waitFor([&] {
            return field->contentsRect().width() >= field->fontMetrics().horizontalAdvance(field->text());
        })) << n << " " << field->text().toStdString() << " in " << field->contentsRect().width();
    }
}

using test::DeskMissingFileTest;

// The settings dialog's language file missing: said at start and at each opening of the
// dialog, which still opens.
TEST_F(DeskMissingFileTest, AMissingSettingsLanguageFileIsReported)
{
    makeDeskWithout("Setup_V4.Lang_DE");
    ASSERT_TRUE(desk->start());
    const QString said = QStringLiteral("Error: File   Setup_V4.Lang_DE   Not found!");
    EXPECT_EQ(messages, QStringList{said});
    desk->HandleMenuCommand(27);
    EXPECT_TRUE(desk->settingsWindow().isOpen());
    EXPECT_EQ(messages, (QStringList{said, said}));
}

} // namespace
} // namespace opsdesk
