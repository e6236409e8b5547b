#include "EditorTestSupport.h"

#include <QPushButton>
#include <QTimer>
#include <QWidgetAction>

#include <QMenuBar>
#include <QToolBar>
#include <QLabel>
#include <gtest/gtest.h>

using namespace schededit;
using namespace schededit::test;
using Answer = EditorDialogs::Answer;

TEST(EditorStart, AutoLoadOpensTheDemoTimetableAndShowsItsName)
{
    EditorFixture f;
    f.editor->start();
    EditorMainWindow *w = f.editor->mainWindow();
    ASSERT_TRUE(w && w->isVisible());
    EXPECT_EQ(w->windowTitle(),
              QStringLiteral("    KALVORA Vanto   Fahrplan-Editor          V4.06B3         Fahrplan/DEMO.FP3"));
    TimetableDocument &doc = f.editor->document();
    EXPECT_TRUE(doc.fileLoaded);
    EXPECT_FALSE(doc.modified);
    EXPECT_EQ(doc.indexedCount(), 22u);
    EXPECT_EQ(doc.sequence(1).locoName, "BR 01");
    EXPECT_EQ(doc.sequence(1).name, "Pendelzug");
    ASSERT_NE(doc.at(1, 2), nullptr);
    EXPECT_EQ(doc.at(1, 2)->letters.group, 'B');
    EXPECT_EQ(doc.at(1, 2)->letters.command, 'A');
    EXPECT_TRUE(f.dialogs.messages.empty());

    // Menus and buttons in German; 26 group buttons with their key letters.
    EXPECT_EQ(f.editor->actions().action(cmd::Save)->text(), QStringLiteral("Speichern"));
    EXPECT_EQ(f.editor->actions().action(cmd::Open)->toolTip(), QStringLiteral("Fahrplan öffnen"));
    // The main toolbar: eleven buttons, open among them.
    QList<QAction *> buttons;
    for (QAction *a : w->mainToolBar()->actions())
        if (!a->isSeparator() && !qobject_cast<QWidgetAction *>(a))
            buttons << a;
    ASSERT_EQ(buttons.size(), 11);
    EXPECT_EQ(buttons[1], f.editor->actions().action(cmd::Open));
    EXPECT_EQ(buttons[1]->toolTip(), QStringLiteral("Fahrplan öffnen"));
    ASSERT_EQ(w->groupActions().size(), 26);
    EXPECT_EQ(w->groupActions().front()->text(), QStringLiteral("SX-(A)dresse"));
    EXPECT_EQ(w->menuBar()->actions().size(), 5);
    EXPECT_TRUE(f.editor->actions().action(cmd::LanguageFirst)->isChecked());
    // Every language in the menu with its flag.
    for (int id = cmd::LanguageFirst; id <= cmd::LanguageLast; ++id)
        EXPECT_FALSE(f.editor->actions().action(id)->icon().isNull()) << id;

    // The value lists from the folders at start-up.
    EXPECT_EQ(f.editor->valueLists().list(ValueListKind::TimetableFile), "DEMO.FP3");
    EXPECT_EQ(f.editor->valueLists().list(ValueListKind::BlockWord), "belegt\nfrei\nangefordert\nverfügbar");
}

// Started without loading, the editor only offers the start timetable's name: the
// timetable typed then is saved over that file only when the user chooses it and agrees.
TEST(EditorStart, WithoutAutoLoadSaveAsksBeforeWritingOverTheNamedFile)
{
    EditorFixture f(false);
    f.editor->start();
    EXPECT_EQ(f.editor->document().indexedCount(), 0u);
    EXPECT_EQ(f.editor->fileName(), "Fahrplan/DEMO.FP3");
    EXPECT_FALSE(f.editor->savesToFileName());
    EXPECT_EQ(f.editor->mainWindow()->windowTitle(),
              QStringLiteral("    KALVORA Vanto   Fahrplan-Editor          V4.06B3"));
    const std::string demo = f.bytes("Fahrplan/DEMO.FP3");
    f.editor->document().modified = true;

    // Save: the requester offers the name; cancelled, nothing is written.
    f.editor->HandleMenuCommand(cmd::Save);
    ASSERT_EQ(f.dialogs.requesterTitles.size(), 1u);
    EXPECT_EQ(f.dialogs.proposedNames.back(), QStringLiteral("Fahrplan/DEMO.FP3"));
    EXPECT_EQ(f.bytes("Fahrplan/DEMO.FP3"), demo);
    EXPECT_TRUE(f.editor->document().modified);

    // The name chosen: replacing the file is asked; No writes nothing, Yes writes.
    f.dialogs.fileNames = {QStringLiteral("Fahrplan/DEMO.FP3")};
    f.dialogs.answers = {EditorDialogs::Answer::No};
    f.editor->HandleMenuCommand(cmd::Save);
    EXPECT_EQ(f.bytes("Fahrplan/DEMO.FP3"), demo);
    f.dialogs.fileNames = {QStringLiteral("Fahrplan/DEMO.FP3")};
    f.dialogs.answers = {EditorDialogs::Answer::Yes};
    f.editor->HandleMenuCommand(cmd::Save);
    EXPECT_EQ(f.bytes("Fahrplan/DEMO.FP3"), "; 1, 0\r\n");
    EXPECT_FALSE(f.editor->document().modified);

    // Saved there once, the next save writes without asking.
    const size_t asked = f.dialogs.requesterTitles.size();
    f.editor->HandleMenuCommand(cmd::Save);
    EXPECT_EQ(f.dialogs.requesterTitles.size(), asked);
}

TEST(EditorStart, MissingLanguageAndOverlayFilesAreReportedAndTheBuiltInCatalogueStays)
{
    EditorFixture f(false, "/nonexistent");
    f.editor->start();
    ASSERT_EQ(f.dialogs.messages.size(), 2u);
    EXPECT_EQ(f.dialogs.messages[0].title, QStringLiteral("Error"));
    EXPECT_EQ(f.dialogs.messages[0].text, QStringLiteral("Language file not found: Fahrplan_V4.Lang_DE"));
    EXPECT_EQ(f.dialogs.messages[1].text,
              QStringLiteral("Language kommand file not found:  Kommandos_V4.Lang_DE"));
    EXPECT_EQ(f.editor->catalogue().cell('A', 0, CommandCatalogue::GroupName), "SX-Adresse");
}

TEST(EditorStart, FrenchReadsItsOwnOverlayAndTexts)
{
    EditorFixture f(false);
    std::ofstream(f.file("QX_PREF_schededit_V3.pref")) << "[Sprache]\r\nSprache = 4\r\n";
    f.editor->start();
    EXPECT_TRUE(f.dialogs.messages.empty());
    EXPECT_EQ(f.editor->catalogue().cell('B', 0, CommandCatalogue::GroupName), "Bloc");
    EXPECT_EQ(f.editor->actions().action(cmd::Save)->text(), QStringLiteral("Enregistrer"));
    EXPECT_TRUE(f.editor->actions().action(cmd::LanguageLast)->isChecked());
    // Texts the desk compares stay German.
    EXPECT_EQ(f.editor->valueLists().list(ValueListKind::TurnoutWord, 'T'), "rund\ngerade\nangefordert");
}

// After a change of language every text is in the new one at once: menus, the group and
// command buttons, the command names and prompts; lines already written keep theirs.
TEST(EditorStart, LanguageSwitchRetranslatesEveryTextAtOnce)
{
    EditorFixture f;
    f.editor->start();
    const std::string line2 = f.editor->document().at(1, 2)->groupName;
    EditorMainWindow *w = f.editor->mainWindow();
    auto commandButtons = [&] {
        QStringList captions;
        for (const QAction *a : w->findChild<QWidget *>(QStringLiteral("commandsB"))->findChildren<QAction *>())
            captions << a->text();
        return captions.join(QLatin1Char('|'));
    };
    auto prompt = [&] {
        TimetableGrid &grid = f.editor->gridWindow()->callback();
        f.editor->gridWindow()->goToLine(40);
        grid.PickGroupFromPanel('B');
        grid.PickCommandFromPanel(676);
        QStringList lines;
        for (const QLabel *l : w->findChild<QWidget *>(QStringLiteral("promptLines"))->findChildren<QLabel *>())
            lines << l->text();
        return lines.join(QLatin1Char('|'));
    };
    ASSERT_TRUE(prompt().contains(QStringLiteral("Blocknummer"))) << prompt().toStdString();
    ASSERT_TRUE(commandButtons().contains(QStringLiteral("anfordern")));

    f.editor->HandleMenuCommand(cmd::LanguageFirst + 1);
    EXPECT_EQ(f.editor->actions().action(cmd::Save)->text(), QStringLiteral("Save"));
    EXPECT_TRUE(w->windowTitle().contains(QStringLiteral("Timetable editor")));
    EXPECT_TRUE(f.editor->actions().action(cmd::LanguageFirst + 1)->isChecked());
    EXPECT_EQ(f.editor->preferences().language, 2);
    EXPECT_EQ(f.editor->catalogue().cell('A', 0, CommandCatalogue::GroupName), "SX address");
    EXPECT_EQ(w->groupActions().front()->text(), QStringLiteral("SX (a)ddress"));
    EXPECT_TRUE(commandButtons().contains(QStringLiteral("request for loco"))) << commandButtons().toStdString();
    EXPECT_TRUE(prompt().contains(QStringLiteral("Enter block number"))) << prompt().toStdString();
    EXPECT_EQ(f.editor->document().at(1, 2)->groupName, line2);

    // And back.
    f.editor->HandleMenuCommand(cmd::LanguageFirst);
    EXPECT_EQ(f.editor->catalogue().cell('A', 0, CommandCatalogue::GroupName), "SX-Adresse");
    EXPECT_TRUE(commandButtons().contains(QStringLiteral("anfordern"))) << commandButtons().toStdString();
}

// With nothing on the system that shows a page, Help says so, naming the page's path.
TEST(EditorHelp, HelpWithoutALauncherSaysWhereThePageIs)
{
    EditorFixture f(false);
    f.editor->start();
    f.dialogs.helpShown = false;
    f.dialogs.messages.clear();
    f.editor->actions().action(cmd::Help)->trigger();
    ASSERT_EQ(f.dialogs.helpPages.size(), 1u);
    ASSERT_EQ(f.dialogs.messages.size(), 1u);
    EXPECT_EQ(f.dialogs.messages[0].text, QStringLiteral("Die Hilfeseite kann nicht geöffnet werden (kein Programm "
                                                         "zum Anzeigen gefunden):\n") + f.dialogs.helpPages[0]);
}

TEST(EditorHelp, HelpPagesByLanguage)
{
    EditorFixture f(false);
    f.editor->start();
    f.editor->actions().action(cmd::Help)->trigger();
    ASSERT_EQ(f.dialogs.helpPages.size(), 1u);
    EXPECT_TRUE(f.dialogs.helpPages[0].endsWith(QStringLiteral("/Help/schededitV3.html")));
    EXPECT_EQ(f.editor->actions().action(cmd::Help)->shortcut(), QKeySequence(Qt::Key_F1));

    // French has no pages of its own: a note, then the English ones.
    f.editor->SetEditorLanguage(4);
    f.editor->HandleMenuCommand(cmd::Help);
    ASSERT_EQ(f.dialogs.helpPages.size(), 2u);
    EXPECT_TRUE(f.dialogs.helpPages[1].endsWith(QStringLiteral("/Help/schededitV3_EN.html")));
    EXPECT_EQ(f.dialogs.messages.size(), 1u);
}

// The question whether to convert an older loco database rewrites the file when answered
// Yes: Enter answers No, and No leaves the file as it was.
TEST(EditorStart, TheQuestionToConvertAnOlderLocoDatabaseDefaultsToNo)
{
    EditorFixture f(false);
    const std::string older(2 * 605, '\0');   // two records of the older format
    std::ofstream(f.dir / "RorOD_V3.dat", std::ios::binary | std::ios::trunc) << older;
    f.editor->start();
    ASSERT_EQ(f.dialogs.defaults.size(), 1u);
    EXPECT_TRUE(f.dialogs.questions[0].text.contains(QStringLiteral("1.7"))) << f.dialogs.questions[0].text.toStdString();
    EXPECT_EQ(f.dialogs.defaults[0], Answer::No);
    EXPECT_EQ(f.bytes("RorOD_V3.dat"), older);
}

// The requester's Enter button is the answer the question gives as its default.
TEST(EditorDialogsDefault, TheDefaultAnswerIsTheButtonEnterPresses)
{
    QtEditorDialogs dialogs([] { return 1; });
    for (const auto &[wanted, button] : {std::pair{Answer::Yes, QMessageBox::Yes}, std::pair{Answer::No, QMessageBox::No},
                                         std::pair{Answer::Cancel, QMessageBox::Cancel}}) {
        QMessageBox::StandardButton shown = QMessageBox::NoButton;
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            shown = box->standardButton(box->defaultButton());
            box->done(QMessageBox::Cancel);
        });
        dialogs.ask(nullptr, QStringLiteral("t"), QStringLiteral("q"), true, QMessageBox::Question, wanted);
        EXPECT_EQ(shown, button) << int(wanted);
    }
}

// A copy of the language file in the data folder cut short gives way to the shipped file:
// the menus have their texts and the user is told which text the copy lacks.
TEST(EditorStart, ADamagedLanguageFileInTheDataFolderFallsBackToTheShippedOne)
{
    EditorFixture f(false);
    std::ofstream(f.file("QX_PREF_schededit_V3.pref")) << "[Sprache]\r\nSprache = 4\r\n";
    std::ifstream in(std::string(KV_RESOURCE_DIR) + "/Fahrplan_V4.Lang_FR", std::ios::binary);
    const std::string french((std::istreambuf_iterator<char>(in)), {});
    std::ofstream(f.file("Fahrplan_V4.Lang_FR"), std::ios::binary) << french.substr(0, french.find("\r\n") + 2);
    f.editor->start();
    EXPECT_EQ(f.editor->actions().action(cmd::Save)->text(), QStringLiteral("Enregistrer"));
    ASSERT_EQ(f.dialogs.messages.size(), 1u);
    EXPECT_TRUE(f.dialogs.messages[0].text.startsWith(QStringLiteral("Il manque le texte ")))
        << f.dialogs.messages[0].text.toStdString();
    EXPECT_TRUE(f.dialogs.messages[0].text.contains(QString::fromStdString(f.file("Fahrplan_V4.Lang_FR"))))
        << f.dialogs.messages[0].text.toStdString();
}

// The start-up window reads "Start:" and the program's name in the language the preferences
// name (the texts are read before it shows). German as before.
TEST(EditorStart, TheStartupWindowSpeaksTheLanguage)
{
    const std::pair<int, const char *> cases[] = {{1, "Start: Fahrplan-Editor"},
                                                  {2, "Starting: Timetable editor"},
                                                  {3, "Avvio: Editor orari"},
                                                  {4, "Démarrage : Éditeur d'horaires"}};
    for (const auto &[language, expected] : cases) {
        SCOPED_TRACE(language);
        EditorFixture f(false);
        std::ofstream(f.file("QX_PREF_schededit_V3.pref")) << "[Sprache]\r\nSprache = " << language << "\r\n";
        f.editor->start();
        QStringList shown;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *label = w->findChild<QLabel *>(QStringLiteral("startupText")))
                shown << label->text();
        EXPECT_EQ(shown.join(QLatin1Char('|')).toStdString(), expected);
    }
}
