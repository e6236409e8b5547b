#include "RouteEditFixture.h"
#include "common/ui/ReadReportTestSupport.h"
#include "RouteEntryDialog.h"

#include "common/LanguageTexts.h"

#include <QDialog>
#include <algorithm>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolTip>

using namespace routeedit;
using namespace routeedit::test;
namespace fs = std::filesystem;

namespace {

QDialog *readReportWindow()
{
    return common::ui::test::shownReadReport();
}

} // namespace

// The number fields of the element dialog take what the route file keeps: an SX bit's
// address 0..127 and bus 0..8 are accepted, one more refused with the range.

TEST_F(RouteEditStart, ElementDialogRefusesWhatTheRouteFileCannotKeep)
{
    RouteEditController &e = start();
    e.mainWindow()->routeSelector()->setEditText(QStringLiteral("7"));
    EntryInput sx;
    sx.kind = diagram::KindSxBit, sx.field1 = "128", sx.field2 = "1", sx.bit = "3", sx.value = "1";
    entries = {sx};
    e.actions().action(CmdSxBit)->trigger();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("0 und 127"))) << messages[0].toStdString();
    ASSERT_EQ(entryRequests.size(), 1u);
    ASSERT_TRUE(entryRequests[0].check);
    EXPECT_FALSE(entryRequests[0].check(sx).isEmpty());
    sx.field1 = "127", sx.field2 = "9";
    EXPECT_TRUE(entryRequests[0].check(sx).contains(QStringLiteral("Bus 0 bis 8"))) << entryRequests[0].check(sx).toStdString();
    sx.field2 = "8";
    EXPECT_TRUE(entryRequests[0].check(sx).isEmpty());
}

// SIGTERM while the start-up question is open: the program ends instead of opening its
// windows behind the question.
TEST_F(RouteEditStart, EndOfSessionDuringTheStartQuestionEndsTheProgram)
{
    common::writeFileAtomic(file("Leer.bws"), "");
    std::string prefs = bytesOf(file("QX_PREF_Alle_V3.pref"));
    prefs.replace(prefs.find("AutoLoadBWS = Demo.bws"), 22, "AutoLoadBWS = Leer.bws");
    common::writeFileAtomic(file("QX_PREF_Alle_V3.pref"), prefs);
    bool closedByTheEnd = false;
    prompts.chooseFile = [this, &closedByTheEnd](const QString &, const QString &, const QString &, int) {
        ++requesters;
        // The signal arrives while the question is open: the program's end runs, then the
        // program runner closes the open box as Esc would.
        QDialog question;
        QTimer::singleShot(0, &question, [this, &question] {
            editor->endSession();
            question.reject();
        });
        QTimer::singleShot(20000, &question, [&question] { question.done(2); }); // a test never hangs
        closedByTheEnd = question.exec() == QDialog::Rejected;
        return QString::fromStdString(file("Demo.bws"));
    };
    start(false);
    EXPECT_EQ(requesters, 1);
    EXPECT_TRUE(closedByTheEnd);
    EXPECT_TRUE(finished);
    EXPECT_EQ(editor->mainWindow(), nullptr);
    EXPECT_EQ(bytesOf(file("QX_PREF_routeedit_V3.pref")), "[Sprache]\r\nSprache = 1\r\n");
}

// Lines of the route file that could not be read whole are listed, with their line and
// why (a condition line is kept as one that never holds), in a window the user can read when the diagram is opened, in the user's language.
TEST_F(RouteEditStart, SkippedRouteLinesAreShownInAWindowAtOpen)
{
    struct Case {
        int language;
        const char *columns; // "%1": the line's number
        const char *trigger;
        const char *title; // a line was skipped: not a note
    };
    const Case cases[] = {
        {common::LanguageGerman, "Demo.FS Zeile %1: Fahrstra\u00DFennummer oder Code nicht in den Spalten 1-3 und 5-8; "
                                 "Zeile \u00FCbergangen",
         "Demo.FS Zeile %1: Ausl\u00F6ser ohne \"%\" und Taste; als Bedingung behalten, die nie erf\u00FCllt ist",
         "Nicht ganz gelesen: "},
        {common::LanguageFrench, "Demo.FS ligne %1 : num\u00E9ro d'itin\u00E9raire ou code absent des colonnes 1-3 et "
                                 "5-8 ; ligne ignor\u00E9e",
         "Demo.FS ligne %1 : d\u00E9clencheur sans \"%\" ni touche ; gard\u00E9e comme une condition jamais remplie",
         "Pas lu en entier : "},
    };
    const std::string routes = bytesOf(file("Demo.FS"));
    common::writeFileAtomic(file("Demo.FS"), routes + "1000%1234%001\r\n001%2005%003%E 94\r\n");
    const size_t lines = size_t(std::count(routes.begin(), routes.end(), '\n'));
    for (const Case &c : cases) {
        common::writeFileAtomic(file("QX_PREF_routeedit_V3.pref"),
                                "[Sprache]\r\nSprache = " + std::to_string(c.language) + "\r\n");
        start();
        ASSERT_TRUE(waitFor([] { return readReportWindow() != nullptr; })) << c.language;
        QDialog *report = readReportWindow();
        EXPECT_EQ(report->parentWidget(), editor->mainWindow()) << "opened over the main window";
        // Titled with the file its lines are about.
        EXPECT_TRUE(report->windowTitle().endsWith(QStringLiteral("Demo.FS"))) << report->windowTitle().toStdString();
        EXPECT_FALSE(report->windowTitle().contains(QStringLiteral("Demo.bws"))) << report->windowTitle().toStdString();
        EXPECT_TRUE(report->windowTitle().startsWith(QString::fromUtf8(c.title))) << report->windowTitle().toStdString();
        const QStringList shown =
            common::ui::test::readReportText(report).split('\n');
        EXPECT_TRUE(shown.contains(QString::fromUtf8(c.columns).arg(lines + 1))) << shown.join('\n').toStdString();
        EXPECT_TRUE(shown.contains(QString::fromUtf8(c.trigger).arg(lines + 2))) << shown.join('\n').toStdString();
        report->close();
        ASSERT_TRUE(waitFor([] { return readReportWindow() == nullptr; }));
        editor.reset();
    }
}

// A signal element asking for an aspect its signal cannot show (Hp2 of the two-aspect signal
// 4, Sh1 of the one-bit signal 7) is named with its line in the report, which the element
// dialog would refuse to enter.
TEST_F(RouteEditStart, ASignalAspectItsSignalCannotShowIsNamedInTheReport)
{
    std::string routes = bytesOf(file("Demo.FS"));
    const size_t lines = size_t(std::count(routes.begin(), routes.end(), '\n'));
    common::writeFileAtomic(file("Demo.FS"), routes + "002%1236%004%Hp2\r\n004%2236%007%Sh1\r\n");
    start();
    ASSERT_TRUE(waitFor([] { return readReportWindow() != nullptr; }));
    QDialog *report = readReportWindow();
    EXPECT_TRUE(report->windowTitle().endsWith(QStringLiteral("Demo.FS"))) << report->windowTitle().toStdString();
    // Every line was read and kept: the report is a note, not a failure to read.
    EXPECT_TRUE(report->windowTitle().startsWith(QStringLiteral("Hinweis beim Lesen: "))) << report->windowTitle().toStdString();
    const QStringList shown = common::ui::test::readReportText(report).split('\n');
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Demo.FS Zeile %1: Fahrstra\u00DFe 2: Signal 4 kann Hp2 nicht zeigen").arg(lines + 1),
                                  QStringLiteral("Demo.FS Zeile %1: Fahrstra\u00DFe 4: Signal 7 kann Sh1 nicht zeigen").arg(lines + 2)}));
    report->close();
}

// Every sentence and field a reader's problem can name has its text in each shipped
// language, with the placeholders of its values; the English file holds the readers' wording.
TEST(RouteEditReadProblemTexts, EveryProblemHasItsTextInEachLanguage)
{
    for (int language = common::LanguageGerman; language <= common::LanguageFrench; ++language) {
        const std::string name = languageFileName(language);
        const common::ReadResult file = common::readFileBytes(std::string(KV_RESOURCE_DIR) + "/" + name);
        ASSERT_TRUE(file.ok) << name;
        RouteEditTexts texts;
        common::CollectingLog log;
        texts.storeBytes(file.bytes, name, log);
        const auto faults = common::readProblemTextFaults(
            [&](int offset) { return texts.text(kReadProblemTextBase + offset); }, language == common::LanguageEnglish);
        EXPECT_TRUE(faults.empty()) << name << ": " << faults.size() << " faults, first: " << faults.front();
    }
}
