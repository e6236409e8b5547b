#include "EditorTestSupport.h"
#include "common/ui/ReadReportTestSupport.h"
#include "../../tests/TestSupport.h"

#include "common/AtomicFile.h"
#include "common/LanguageTexts.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace schededit;
using namespace schededit::test;
using schededit::test::WithoutFileRights;
using Answer = EditorDialogs::Answer;

TEST(EditorExit, WritesLastLinesAndPreferencesAndStartsTheMainMenu)
{
    EditorFixture f;
    f.editor->start();
    bool finished = false;
    QObject::connect(f.editor.get(), &EditorController::finished, [&] { finished = true; });
    f.editor->HandleMenuCommand(cmd::Exit);
    EXPECT_TRUE(finished);
    EXPECT_TRUE(f.dialogs.questions.empty());
    EXPECT_FALSE(f.editor->mainWindow()->isVisible());
    EXPECT_EQ(f.bytes("schededit.dat").size(), 8u);
    EXPECT_TRUE(f.exists("QX_PREF_schededit_V3.pref"));
    ASSERT_TRUE(waitFor([&] { return f.exists("hubmenu.args"); }));
    const std::string args = f.bytes("hubmenu.args");
    // The tick count in decimal, then the data folder.
    const size_t blank = args.find(' ');
    ASSERT_NE(blank, std::string::npos);
    EXPECT_GT(blank, 0u);
    EXPECT_EQ(args.substr(0, blank).find_first_not_of("0123456789"), std::string::npos) << args;
    EXPECT_EQ(args.substr(blank), " --data " + f.dir.string() + "\n");
    // The timetable itself is never written on exit.
    EXPECT_EQ(f.bytes("Fahrplan/DEMO.FP3"),
              [] {
                  std::ifstream in(std::string(KV_DEMO_DIR) + "/Fahrplan/DEMO.FP3", std::ios::binary);
                  return std::string(std::istreambuf_iterator<char>(in), {});
              }());
}

TEST(EditorExit, AModifiedTimetableAsksAndNoWritesNothing)
{
    EditorFixture f;
    f.editor->start();
    f.editor->document().modified = true;
    f.dialogs.answers = {Answer::No};
    f.editor->mainWindow()->close();
    ASSERT_EQ(f.dialogs.questions.size(), 1u);
    EXPECT_EQ(f.dialogs.questions[0].title, QStringLiteral("Beenden"));
    EXPECT_TRUE(f.editor->mainWindow()->isVisible());
    EXPECT_FALSE(f.exists("schededit.dat"));
    EXPECT_FALSE(f.exists("QX_PREF_schededit_V3.pref"));

    f.dialogs.answers = {Answer::Yes};
    f.editor->mainWindow()->close();
    EXPECT_FALSE(f.editor->mainWindow()->isVisible());
    EXPECT_TRUE(f.exists("schededit.dat"));
}

TEST(EditorOpen, AskBeforeDroppingChangesSaveDiscardOrCancel)
{
    EditorFixture f;
    f.editor->start();
    std::filesystem::copy_file(f.dir / "Fahrplan" / "DEMO.FP3", f.dir / "OTHER.FP3");
    TimetableDocument &doc = f.editor->document();

    // Cancel: no requester, nothing changes.
    doc.modified = true;
    f.dialogs.answers = {Answer::Cancel};
    f.editor->HandleMenuCommand(cmd::Open);
    EXPECT_TRUE(f.dialogs.requesterTitles.empty());
    EXPECT_TRUE(doc.modified);

    // Discard: the other timetable is opened and goes to the front of the recent list.
    f.dialogs.answers = {Answer::No};
    f.dialogs.fileNames = {QString::fromStdString(f.file("OTHER.FP3"))};
    f.editor->HandleMenuCommand(cmd::Open);
    EXPECT_EQ(f.dialogs.requesterTitles.back(), QStringLiteral("Fahrplan öffnen"));
    EXPECT_FALSE(doc.modified);
    EXPECT_EQ(f.editor->fileName(), f.file("OTHER.FP3"));
    ASSERT_FALSE(f.editor->recentFiles().empty());
    EXPECT_EQ(f.editor->recentFiles().front(), f.file("OTHER.FP3"));
    ASSERT_EQ(f.editor->mainWindow()->recentActions().size(), 1);
    EXPECT_EQ(f.editor->mainWindow()->recentActions()[0]->text(),
              QStringLiteral("1   ") + QString::fromStdString(f.file("OTHER.FP3")));

    // Save: written first, then the recent entry opens.
    doc.currentLine = 7;
    doc.modified = true;
    f.dialogs.answers = {Answer::Yes};
    f.editor->OpenRecentTimetable(0);
    EXPECT_FALSE(doc.modified);
    EXPECT_NE(f.bytes("OTHER.FP3").find("; 1, 7\r\n"), std::string::npos);
}

TEST(EditorOpen, AFileThatCannotBeReadLeavesTimetableAndName)
{
    EditorFixture f;
    f.editor->start();
    f.dialogs.fileNames = {QString::fromStdString(f.file("MISSING.FP3"))};
    f.editor->HandleMenuCommand(cmd::Open);
    ASSERT_EQ(f.dialogs.messages.size(), 1u);
    EXPECT_EQ(f.dialogs.messages[0].title, QStringLiteral("Fahrplan laden"));
    EXPECT_EQ(f.dialogs.messages[0].text,
              QStringLiteral("Der Fahrplan   ") + QString::fromStdString(f.file("MISSING.FP3")) +
                  QStringLiteral("    kann nicht geladen werden"));
    EXPECT_EQ(f.editor->fileName(), "Fahrplan/DEMO.FP3");
    EXPECT_EQ(f.editor->document().indexedCount(), 22u);
}

namespace {

QDialog *readReport()
{
    return common::ui::test::shownReadReport();
}

} // namespace

// What the reader skipped is listed in the user's language, with the values it found.
TEST(EditorOpen, SkippedLinesAreShownInTheUsersLanguage)
{
    struct Case {
        int language;
        const char *outside;
        const char *again;
    };
    const Case cases[] = {
        {common::LanguageGerman,
         "D.FP3 Zeile 2: Sequenz 3, Zeile 1 liegt au\u00DFerhalb des Fahrplans (Sequenzen 1..2, Zeilen 0..1999); "
         "Zeile \u00FCbergangen",
         "D.FP3 Zeile 3: Sequenz 1, Zeile 1 kommt noch einmal vor; sie ersetzt die fr\u00FChere Zeile"},
        {common::LanguageFrench,
         "D.FP3 ligne 2 : s\u00E9quence 3, ligne 1 hors de l'horaire (s\u00E9quences 1..2, lignes 0..1999) ; "
         "ligne ignor\u00E9e",
         "D.FP3 ligne 3 : s\u00E9quence 1, ligne 1 appara\u00EEt de nouveau ; elle remplace la ligne "
         "pr\u00E9c\u00E9dente"},
    };
    EditorFixture f;
    f.editor->start();
    std::ofstream(f.file("D.FP3"), std::ios::binary) << " 1,     1,,Flagge,setzen,Flg,1,,,,,0,0,,21,7,\r\n"
                                                        " 3,     1,,Flagge,setzen,Flg,3,,,,,0,0,,21,7,\r\n"
                                                        " 1,     1,,Flagge,setzen,Flg,2,,,,,0,0,,21,7,\r\n";
    for (const Case &c : cases) {
        f.editor->SetEditorLanguage(c.language);
        f.dialogs.fileNames = {QString::fromStdString(f.file("D.FP3"))};
        f.editor->HandleMenuCommand(cmd::Open);
        ASSERT_TRUE(waitFor([] { return readReport() != nullptr; })) << c.language;
        QDialog *report = readReport();
        EXPECT_EQ(report->findChild<QPlainTextEdit *>()->toPlainText(),
                  QString::fromUtf8(c.outside) + QStringLiteral("\n") + QString::fromUtf8(c.again));
        report->close();
        ASSERT_TRUE(waitFor([] { return readReport() == nullptr; }));
    }
    // The log keeps the reader's English lines.
    EXPECT_TRUE(f.log.contains("D.FP3, line 2: sequence 3, line 1 lies outside the timetable"));
}

// Every sentence and field a reader's problem can name has its text in each shipped
// language, with the placeholders of its values; the English file holds the readers' wording.
TEST(EditorReadProblemTexts, EveryProblemHasItsTextInEachLanguage)
{
    for (int language = common::LanguageGerman; language <= common::LanguageFrench; ++language) {
        const std::string name = EditorTexts::languageFileName(language);
        const common::ReadResult file = common::readFileBytes(std::string(KV_RESOURCE_DIR) + "/" + name);
        ASSERT_TRUE(file.ok) << name;
        EditorTexts texts;
        texts.storeLanguageBytes(file.bytes);
        const auto faults = common::readProblemTextFaults(
            [&](int offset) { return texts.text(EditorTexts::kReadProblemTextBase + offset); },
            language == common::LanguageEnglish);
        EXPECT_TRUE(faults.empty()) << name << ": " << faults.size() << " faults, first: " << faults.front();
    }
}

// The file gets the name the user typed ("Mein.fp3" stays "Mein.fp3"; ".fp3" is added
// where it is missing), and an existing file is replaced only when the user agrees.
TEST(EditorSave, SaveAsKeepsTheTypedNameAndAsksBeforeReplacing)
{
    EditorFixture f;
    f.editor->start();
    f.dialogs.fileNames = {QString::fromStdString(f.file("Mein.fp3"))};
    f.editor->HandleMenuCommand(cmd::SaveAs);
    EXPECT_EQ(f.editor->fileName(), f.file("Mein.fp3"));
    EXPECT_EQ(f.bytes("Mein.fp3"), f.bytes("Fahrplan/DEMO.FP3"));
    EXPECT_FALSE(f.exists("MEIN.FP3"));
    EXPECT_TRUE(f.editor->mainWindow()->windowTitle().endsWith(QString::fromStdString(f.file("Mein.fp3"))));
    f.dialogs.fileNames = {QString::fromStdString(f.file("Kopie"))};
    f.editor->HandleMenuCommand(cmd::SaveAs);
    EXPECT_EQ(f.editor->fileName(), f.file("Kopie.fp3"));
    EXPECT_TRUE(f.exists("Kopie.fp3"));

    // The same name again: asked; No writes nothing.
    std::ofstream(f.file("Kopie.fp3"), std::ios::trunc) << "old";
    f.editor->document().modified = true;
    f.dialogs.fileNames = {QString::fromStdString(f.file("Kopie.fp3"))};
    f.dialogs.answers = {Answer::No};
    f.editor->HandleMenuCommand(cmd::SaveAs);
    ASSERT_EQ(f.dialogs.questions.size(), 1u);
    EXPECT_EQ(f.dialogs.questions[0].title, QStringLiteral("Datei vorhanden"));
    EXPECT_EQ(f.bytes("Kopie.fp3"), "old");
    EXPECT_TRUE(f.editor->document().modified);
}

TEST(EditorSave, AFailedSaveIsReportedKeepsModifiedAndTheOldFile)
{
    EditorFixture f;
    f.editor->start();
    std::filesystem::create_directories(f.dir / "ro");
    std::ofstream(f.file("ro/PLAN.FP3")) << "; 1, 0\r\n";
    ::chmod(f.file("ro").c_str(), 0555);
    f.dialogs.fileNames = {QString::fromStdString(f.file("ro/PLAN.FP3"))};
    f.dialogs.answers = {Answer::Yes};
    f.editor->document().modified = true;
    {
        WithoutFileRights user;
        f.editor->HandleMenuCommand(cmd::SaveAs);
    }
    ::chmod(f.file("ro").c_str(), 0755);
    ASSERT_EQ(f.dialogs.messages.size(), 1u);
    EXPECT_EQ(f.dialogs.messages[0].title, QStringLiteral("Fahrplan speichern"));
    // Why, in the editor's language: not the system's English text.
    EXPECT_TRUE(f.dialogs.messages[0].text.endsWith(QString::fromStdString(f.file("ro/PLAN.FP3")) +
                                                    QStringLiteral(" kann nicht geschrieben werden: keine Schreibrechte dort")))
        << f.dialogs.messages[0].text.toStdString();
    EXPECT_TRUE(f.editor->document().modified);
    EXPECT_EQ(f.bytes("ro/PLAN.FP3"), "; 1, 0\r\n");
}

TEST(EditorNew, TheNewTimetableHasNoNameUntilOneIsChosen)
{
    EditorFixture f;
    f.editor->start();
    // New from the menu, the name requester cancelled.
    f.dialogs.answers = {Answer::Yes};
    f.editor->HandleMenuCommand(cmd::NewFromMenu);
    EXPECT_EQ(f.editor->document().indexedCount(), 0u);
    EXPECT_EQ(f.editor->fileName(), "");
    EXPECT_EQ(f.dialogs.requesterTitles.back(), QStringLiteral("Neuer Fahrplan"));

    // Save asks for the name instead of overwriting the demo.
    f.dialogs.fileNames = {QString::fromStdString(f.file("neu"))};
    f.editor->HandleMenuCommand(cmd::Save);
    EXPECT_EQ(f.dialogs.requesterTitles.back(), QStringLiteral("Fahrplan speichern unter"));
    EXPECT_EQ(f.bytes("neu.fp3"), "; 1, 0\r\n");
    EXPECT_EQ(f.bytes("Fahrplan/DEMO.FP3").substr(0, 3), " 1,");
}

TEST(EditorNew, TheToolbarEmptiesTheShownSequenceOrEverything)
{
    EditorFixture f;
    f.editor->start();
    TimetableDocument &doc = f.editor->document();
    doc.currentSequence = 2;
    f.dialogs.answers = {Answer::Yes, Answer::Yes};
    f.editor->HandleMenuCommand(cmd::NewFromToolbar);
    EXPECT_EQ(f.dialogs.questions.back().text, QStringLiteral("Wirklich die Sequenz leeren? ( 2 ) "));
    EXPECT_EQ(doc.at(2, 0), nullptr);
    EXPECT_NE(doc.at(1, 0), nullptr);
    EXPECT_EQ(f.editor->fileName(), "Fahrplan/DEMO.FP3");

    f.dialogs.answers = {Answer::Cancel};
    f.editor->HandleMenuCommand(cmd::NewFromToolbar);
    EXPECT_NE(doc.at(1, 0), nullptr);

    f.dialogs.answers = {Answer::No, Answer::Yes};
    f.editor->HandleMenuCommand(cmd::NewFromToolbar);
    EXPECT_EQ(doc.indexedCount(), 0u);
    EXPECT_EQ(f.editor->fileName(), "");
}

// As a user: open the demo, save it under a new name, quit; the main menu comes back and
// the next start offers the new file among the recent ones.
TEST(EditorSession, OpenSaveUnderANewNameQuit)
{
    {
        EditorFixture f(false);
        f.editor->start();
        f.dialogs.fileNames = {QString::fromStdString(f.file("Fahrplan/DEMO.FP3")),
                               QString::fromStdString(f.file("Fahrplan/Abend"))};
        f.editor->actions().action(cmd::Open)->trigger();
        f.editor->actions().action(cmd::SaveAs)->trigger();
        EXPECT_EQ(f.bytes("Fahrplan/Abend.fp3"), f.bytes("Fahrplan/DEMO.FP3"));
        f.editor->actions().action(cmd::Exit)->trigger();
        EXPECT_TRUE(waitFor([&] { return f.exists("hubmenu.args"); }));
        EditorPreferences prefs;
        ASSERT_TRUE(prefs.load(f.file("QX_PREF_schededit_V3.pref")));
        EXPECT_EQ(prefs.recentFiles, std::vector<std::string> {f.file("Fahrplan/DEMO.FP3")});
    }
}

// Unsaved changes kept at a session's end belong to their timetable: taken back at the next
// start and kept again at the end of that session, they are still offered for it, never
// for a new timetable.
TEST(EditorSessionEnd, ATimetableTakenBackAndKeptAgainKeepsItsName)
{
    EditorFixture f;
    const std::string demo = f.bytes("Fahrplan/DEMO.FP3");
    f.editor->start();
    f.editor->document().header(2).commandName = "Kept";
    f.editor->document().modified = true;
    f.editor->endSession();
    const std::string copy = "Fahrplan/DEMO~recovery.FP3";
    for (int session = 1; session <= 2; ++session) {
        SCOPED_TRACE(session);
        ASSERT_TRUE(f.exists(copy));
        EXPECT_FALSE(f.exists("Fahrplan/Noname~recovery.fp3"));
        EXPECT_EQ(f.bytes("Fahrplan/DEMO.FP3"), demo);
        f.dialogs.questions.clear();
        f.dialogs.answers = {Answer::Yes};
        f.makeEditor();
        f.editor->start();
        ASSERT_EQ(f.dialogs.questions.size(), 1u);
        EXPECT_TRUE(f.dialogs.questions[0].text.contains(QString::fromStdString(f.file("Fahrplan/DEMO.FP3"))))
            << f.dialogs.questions[0].text.toStdString();
        EXPECT_EQ(f.editor->document().at(2, 0)->commandName, "Kept");
        EXPECT_TRUE(f.editor->document().modified);
        EXPECT_FALSE(f.exists(copy));
        // The title names the timetable as when it was opened, not by its full path.
        EXPECT_TRUE(f.editor->mainWindow()->windowTitle().endsWith(QStringLiteral("         Fahrplan/DEMO.FP3")))
            << f.editor->mainWindow()->windowTitle().toStdString();
        f.editor->endSession();
    }
}

// A timetable without a name is proposed in the timetable folder, where the desk and the
// backup look for timetables; a data folder without one gets it.
TEST(EditorSave, ATimetableWithoutANameIsProposedInTheTimetableFolder)
{
    EditorFixture f(false);
    std::filesystem::remove_all(f.dir / "Fahrplan");
    f.editor->start();
    const QString folder = QString::fromStdString(f.file("Fahrplan")) + QLatin1Char('/');
    f.dialogs.answers = {Answer::Yes};
    f.editor->HandleMenuCommand(cmd::NewFromMenu);
    ASSERT_EQ(f.dialogs.proposedNames.size(), 1u);
    EXPECT_EQ(f.dialogs.proposedNames[0], folder);
    EXPECT_TRUE(std::filesystem::is_directory(f.dir / "Fahrplan"));
    f.editor->document().header(1).commandName = "Neu";
    f.editor->document().modified = true;
    f.editor->HandleMenuCommand(cmd::Save);
    ASSERT_EQ(f.dialogs.proposedNames.size(), 2u);
    EXPECT_EQ(f.dialogs.proposedNames[1], folder);
}
