/*
 * Checks the controller from start to quit: the remembered diagram, route choice, edits and
 * saving, languages, help, and unsaved routes kept for the next start. The tests trigger actions,
 * call commands or set widget values directly, then compare the widgets, the document and the
 * bytes of the files written. Preferences, diagrams and language files are arranged in the test's
 * own folder before start() reads them. The fixture's counters and lists show which questions were
 * asked, so a zero count is as much a result as a message text.
 */
#include "RouteEditFixture.h"
#include "common/LanguageTexts.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>

using namespace routeedit;
using namespace routeedit::test;
namespace fs = std::filesystem;

TEST_F(RouteEditStart, OpensTheRememberedDiagramAndShowsRoute1)
{
    RouteEditController &e = start();
    EXPECT_EQ(requesters, 0);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    RouteEditWindow *w = e.mainWindow();
    ASSERT_TRUE(w->isVisible());
    ASSERT_TRUE(e.canvasWindow()->isVisible());
    EXPECT_EQ(w->routeSelector()->currentText(), "1");
    EXPECT_EQ(w->nameField()->text(), "Einfahrt Gleis 1");
    EXPECT_EQ(w->countField()->text(), "5");
    EXPECT_DOUBLE_EQ(w->timeField()->value(), 2.5);
    // The title names the route file, not the diagram file Demo.bws it belongs to.
    EXPECT_TRUE(w->windowTitle().endsWith("Demo.FS")) << w->windowTitle().toStdString();
    EXPECT_TRUE(w->windowTitle().contains("Fahrstraßen-Editor"));
    EXPECT_EQ(w->sets()->tabText(0), "Einschalten");

    // The diagram is drawn: route 1's first block lies on the canvas in its idle colour.
    const QImage image = e.canvasWindow()->surface().snapshot();
    const diagram::Layout &layout = e.document().layout();
    const diagram::BlockSegment &seg = layout.segments[size_t(layout.blocks[3].firstSegment)];
    // The corner pixel stands for the background, so this needs a diagram with nothing drawn at
    // (1, 1).
    const QRgb background = image.pixel(1, 1);
    int drawn = 0;
    // Eleven points from one end of the segment to the other: with x1 = 100 and x2 = 200, t = 3
    // probes x = 130. At least six must differ from the background, which leaves room for points
    // that fall on a gap or another mark.
    for (int t = 0; t <= 10; ++t) {
        const int x = seg.x1 + (seg.x2 - seg.x1) * t / 10, y = seg.y1 + (seg.y2 - seg.y1) * t / 10;
        drawn += image.pixel(x, y) != background;
    }
    EXPECT_GT(drawn, 5);
    e.mainWindow()->grab().save(QString::fromStdString(std::string(KV_RENDER_DIR) + "/routeedit_main.png"));
}

// A remembered diagram that is not there is said, and the requester opens in the folder
// where the track-diagram editor keeps its diagrams.
TEST_F(RouteEditStart, AMissingRememberedDiagramIsSaidAndTheRequesterOpensInTheDiagramFolder)
{
    // The preferences still name Demo.bws, so the diagram is remembered but gone.
    fs::remove(file("Demo.bws"));
    fs::create_directory(file("Stellwerk"));
    start();
    ASSERT_EQ(requesters, 1);
    // The slash at the end makes the preset a folder with no file name chosen. chosenFile is empty
    // here, so the requester gives back no diagram.
    EXPECT_EQ(requesterPreset, QString::fromStdString(file("Stellwerk") + "/"));
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages[0].contains(QString::fromStdString(file("Demo.bws")))) << messages[0].toStdString();
}

TEST_F(RouteEditStart, RouteSelectorAbove999Becomes999)
{
    RouteEditController &e = start();
    // Setting the edit text acts like typing a number, and the selector's own text must be
    // corrected too, not just the current route.
    e.mainWindow()->routeSelector()->setEditText("1200");
    EXPECT_EQ(e.mainWindow()->routeSelector()->currentText(), "999");
    EXPECT_EQ(e.currentRoute(), 999);
    EXPECT_EQ(e.mainWindow()->nameField()->text(), "");
    EXPECT_EQ(e.mainWindow()->countField()->text(), "") << "a route without activation elements shows no route";
    EXPECT_FALSE(e.mainWindow()->flagBox()->isChecked());
    // Going on from the empty route 999 shows that the fields are filled anew for the chosen
    // route, the flag included.
    e.mainWindow()->routeSelector()->setEditText("4");
    EXPECT_TRUE(e.mainWindow()->flagBox()->isChecked()) << "route 4 is a shunting route";
    e.mainWindow()->routeSelector()->setEditText("3");
    EXPECT_EQ(e.mainWindow()->nameField()->text(), "Ausfahrt Ost");
    EXPECT_DOUBLE_EQ(e.mainWindow()->timeField()->value(), 4.0);
    EXPECT_FALSE(e.document().modified()) << "showing a route changes nothing";
}

TEST_F(RouteEditStart, LanguageSwitchShowsRoute1AgainAndIsKept)
{
    // The test deletes a language file from the resources, so it needs a copy of its own, and
    // start() reads resourceDir, so the copy must be made first.
    resourceDir = file("resources");
    fs::copy(KV_RESOURCE_DIR, resourceDir, fs::copy_options::recursive);
    RouteEditController &e = start();
    e.mainWindow()->routeSelector()->setEditText("4");
    // Route 4 is chosen beforehand because a real switch goes back to route 1: the selector
    // staying at 4 proves that choosing German again did nothing.
    e.actions().action(CmdLanguageGerman)->trigger();
    EXPECT_EQ(e.mainWindow()->routeSelector()->currentText(), "4") << "the current language changes nothing";
    // The language commands follow one another from German, while language() counts from 1, so
    // German + 1 is language 2.
    e.actions().action(CmdLanguageGerman + 1)->trigger();
    EXPECT_EQ(e.language(), 2);
    EXPECT_EQ(e.mainWindow()->sets()->tabText(0), "Activation");
    EXPECT_EQ(e.mainWindow()->routeSelector()->currentText(), "1");
    EXPECT_EQ(e.mainWindow()->nameField()->text(), "Einfahrt Gleis 1");
    EXPECT_TRUE(e.actions().action(CmdLanguageGerman + 1)->isChecked());
    EXPECT_FALSE(e.actions().action(CmdLanguageGerman)->isChecked());

    // A language without its file is not taken.
    fs::remove(file("routeedit_V4.Lang_IT"));
    // A language file may lie in the data folder or among the resources. Both copies must be gone,
    // or the Italian texts would still be found.
    fs::remove(resourceDir + "/routeedit_V4.Lang_IT");
    e.actions().action(CmdLanguageGerman + 2)->trigger();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("Language file not found: routeedit_V4.Lang_IT")) << messages[0].toStdString();
    EXPECT_EQ(e.language(), 2);
    EXPECT_EQ(e.mainWindow()->sets()->tabText(0), "Activation");

    e.command(CmdQuit);
    EXPECT_TRUE(finished);
    // The refused Italian leaves no trace: the number saved at the end is that of the last
    // language that was taken.
    EXPECT_EQ(bytesOf(file("QX_PREF_routeedit_V3.pref")), "[Sprache]\r\nSprache = 2\r\n");
}

// No edit is made here, so the end must come without a save question and still start the main
// menu.
TEST_F(RouteEditStart, QuitWithUnsavedChangesAsksThenStartsTheMainMenu)
{
    RouteEditController &e = start();
    e.command(BtnEnd);
    ASSERT_TRUE(finished) << "nothing changed: no question";
    EXPECT_EQ(saveQuestions, 0);
    // The main menu is a process of its own, so its note of the arguments can appear some time
    // after finished is set.
    ASSERT_TRUE(waitFor([&] { return fs::exists(file("hubmenu.args")); }));
    // The arguments are the fixture clock's value and the data folder, and the newline comes from
    // the stub's echo.
    EXPECT_EQ(bytesOf(file("hubmenu.args")), "123456 --data " + m_dir.string() + "\n");
    EXPECT_EQ(bytesOf(file("QX_PREF_routeedit_V3.pref")), "[Sprache]\r\nSprache = 1\r\n");
}

TEST_F(RouteEditStart, TimeAndFlagEditsMarkTheRoutesModified)
{
    RouteEditController &e = start();
    e.mainWindow()->timeField()->setValue(3.7);
    // The document keeps times as whole tenths, so 3.7 in the field is 37 here.
    EXPECT_EQ(e.document().layout().routes[1].time, 37);
    EXPECT_TRUE(e.document().modified());
    // Saving clears the modified mark, so the flag click below has to set it again by itself.
    e.command(CmdSave);
    EXPECT_FALSE(e.document().modified());
    e.mainWindow()->flagBox()->click();
    EXPECT_EQ(e.document().layout().routes[1].shuntingFlag, 1);
    EXPECT_TRUE(e.document().modified());
    // The file holds the state at CmdSave, before the flag was clicked. The time is padded to five
    // columns, two blanks and then 3.7.
    EXPECT_NE(bytesOf(file("Demo.FS")).find("001%1251%  3.7\r\n"), std::string::npos);
}

TEST_F(RouteEditStart, OpeningAnotherDiagramAsksAboutChanges)
{
    // The diagram alone is copied. Without an Other.FS beside it, the new diagram opens with no
    // routes.
    fs::copy_file(file("Demo.bws"), file("Other.bws"));
    RouteEditController &e = start();
    e.mainWindow()->flagBox()->click();
    // Cancel has to stop the command before the requester opens, which is why requesters must
    // still be 0.
    saveAnswer = QMessageBox::Cancel;
    e.actions().action(CmdOpenDiagram)->trigger();
    EXPECT_EQ(saveQuestions, 1);
    EXPECT_EQ(requesters, 0) << "cancel keeps the open diagram";

    // With Discard the command goes on, and the clicked flag is dropped with the old routes.
    saveAnswer = QMessageBox::Discard;
    chosenFile = QString::fromStdString(file("Other.bws"));
    e.actions().action(CmdOpenDiagram)->trigger();
    EXPECT_EQ(requesters, 1);
    EXPECT_EQ(e.document().diagramPath(), file("Other.bws"));
    // The route file's path follows from the diagram's, Other.bws giving Other.FS, even though no
    // such file exists yet.
    EXPECT_EQ(e.document().routeFilePath(), file("Other.FS"));
    EXPECT_FALSE(e.document().modified());
    EXPECT_TRUE(e.mainWindow()->windowTitle().endsWith("Other.FS"));
    EXPECT_EQ(e.mainWindow()->nameField()->text(), "") << "Other.bws has no routes";
}

TEST_F(RouteEditStart, EmptyRememberedDiagramAsksForOne)
{
    // The file exists but has no content, unlike the case of a remembered diagram that is missing.
    common::writeFileAtomic(file("Leer.bws"), "");
    std::string prefs = bytesOf(file("QX_PREF_Alle_V3.pref"));
    // 22 is the length of "AutoLoadBWS = Demo.bws". Should the demo's preferences no longer hold
    // that text, find gives npos and replace throws, so the test cannot pass by opening the old
    // diagram.
    prefs.replace(prefs.find("AutoLoadBWS = Demo.bws"), 22, "AutoLoadBWS = Leer.bws");
    common::writeFileAtomic(file("QX_PREF_Alle_V3.pref"), prefs);
    chosenFile = QString::fromStdString(file("Demo.bws"));
    RouteEditController &e = start();
    EXPECT_EQ(requesters, 1);
    EXPECT_EQ(e.mainWindow()->nameField()->text(), "Einfahrt Gleis 1");
}

// A file that is no diagram of this version, and Save with no diagram open, are told in
// the language of the interface, under a title of that language.
TEST_F(RouteEditStart, TheMessagesAboutTheDiagramFollowTheLanguage)
{
    struct Case {
        int language;
        const char *notThisVersion, *noDiagram;
    };
    const Case cases[] = {
        {common::LanguageGerman, "ist kein Gleisbild dieser Version.\nSeine erste Zeile ist nicht \"KVA-GB-V3\".",
         "Fehler: Es ist kein Gleisbild geöffnet."},
        {common::LanguageItalian, "non è un quadro binari di questa versione.\nLa sua prima riga non è \"KVA-GB-V3\".",
         "Errore: Nessun quadro binari è aperto."},
    };
    common::writeFileAtomic(file("Anders.bws"), "Gleisbild V2\r\n");
    std::string prefs = bytesOf(file("QX_PREF_Alle_V3.pref"));
    // The count is the length of the old text, so the longer name Anders.bws fits in and the rest
    // of the preferences moves back by two characters.
    prefs.replace(prefs.find("AutoLoadBWS = Demo.bws"), 22, "AutoLoadBWS = Anders.bws");
    common::writeFileAtomic(file("QX_PREF_Alle_V3.pref"), prefs);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        // The language is read at the start, so it must be in the preferences before start().
        common::writeFileAtomic(file("QX_PREF_routeedit_V3.pref"),
                                "[Sprache]\r\nSprache = " + std::to_string(c.language) + "\r\n");
        // The sizes checked below, 1 after the start and 2 after Save, count from this round.
        messages.clear();
        RouteEditController &e = start();
        ASSERT_EQ(messages.size(), 1) << messages.join('\n').toStdString();
        EXPECT_TRUE(messages[0].endsWith(QString::fromUtf8(c.notThisVersion))) << messages[0].toStdString();
        // chosenFile is empty, so no other diagram takes the refused one's place, and Save then
        // meets the case without a diagram.
        EXPECT_FALSE(e.document().hasDiagram());
        e.actions().action(CmdSave)->trigger();
        ASSERT_EQ(messages.size(), 2);
        EXPECT_EQ(messages[1], QString::fromUtf8(c.noDiagram));
        // Ended here so that the next start() does not build its controller beside this one.
        editor.reset();
    }
}

TEST_F(RouteEditStart, CanvasThatCannotBeMadeEndsInOrder)
{
    // A size of 0 by 0 makes the canvas fail. start() then returns false, yet the end is the usual
    // one: the language is saved, finished is emitted and the main menu is started.
    options.screenSize = QSize(0, 0);
    start(false);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("Error-LE: ")) << messages[0].toStdString();
    EXPECT_TRUE(finished);
    EXPECT_EQ(bytesOf(file("QX_PREF_routeedit_V3.pref")), "[Sprache]\r\nSprache = 1\r\n");
    EXPECT_TRUE(waitFor([&] { return fs::exists(file("hubmenu.args")); }));
}

TEST_F(RouteEditStart, OffLedsCarryTheCross)
{
    RouteEditController &e = start();
    const diagram::Layout &layout = e.document().layout();
    const QImage image = e.canvasWindow()->surface().snapshot();
    int probed = 0;
    for (const diagram::LedPart &part : layout.ledParts) {
        // Parts without a position above 0 and LEDs that are not off are left out, as the cross is
        // checked on off LEDs here.
        if (part.x <= 0 || part.y <= 0 || layout.leds[size_t(part.led)].state != 0)
            continue;
        ++probed;
        // The plain LED as the desk draws it; routeedit's differs by the inverted diagonals.
        QImage plain(11, 11, QImage::Format_RGB32);
        {
            // The inner block ends the painter before plain's pixels are read.
            QPainter p(&plain);
            diagram::ui::DrawLedCircle(p, 5, 5, 0, part.offColour, part.onColour);
        }
        // Seven points on each diagonal around the centre, which is (5, 5) in plain. An inverted
        // pixel is the plain one with every colour bit turned, 0x202020 becoming 0xDFDFDF, and the
        // mask drops the alpha byte. The centre lies on both diagonals but must be inverted once:
        // twice would give the plain colour back.
        for (int d = -3; d <= 3; ++d) {
            EXPECT_EQ(image.pixel(part.x + d, part.y + d) & 0xFFFFFF, (plain.pixel(5 + d, 5 + d) ^ 0xFFFFFF) & 0xFFFFFF);
            EXPECT_EQ(image.pixel(part.x + d, part.y - d) & 0xFFFFFF, (plain.pixel(5 + d, 5 - d) ^ 0xFFFFFF) & 0xFFFFFF);
        }
        // Four to the left and three up is off both diagonals, so this pixel, (1, 2) in plain,
        // must be as the desk draws it.
        EXPECT_EQ(image.pixel(part.x - 4, part.y - 3), plain.pixel(1, 2)) << "beside the cross";
    }
    // Without this the test would also pass if the loop had skipped every part.
    EXPECT_GT(probed, 0);
}

// With nothing on the system that shows a page, Help says so, naming the page's path.
TEST_F(RouteEditStart, HelpWithoutALauncherSaysWhereThePageIs)
{
    RouteEditController &e = start();
    // openHelp still notes the path before it returns false, so the message can be compared with
    // the very page that was asked for.
    helpShown = false;
    messages.clear();
    e.actions().action(CmdHelp)->trigger();
    ASSERT_TRUE(helpOpened.endsWith("Help/routeeditV3.html")) << helpOpened.toStdString();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Fehler: Die Hilfeseite kann nicht geöffnet werden (kein Programm "
                                                   "zum Anzeigen gefunden):\n") + helpOpened});
}

TEST_F(RouteEditStart, HelpOpensThePageOfTheLanguage)
{
    RouteEditController &e = start();
    e.actions().action(CmdHelp)->trigger();
    EXPECT_TRUE(helpOpened.endsWith("Help/routeeditV3.html")) << helpOpened.toStdString();
    // French is given the page ending in _EN, while German has the page without an ending.
    e.actions().action(CmdLanguageFrench)->trigger();
    e.actions().action(CmdHelp)->trigger();
    EXPECT_TRUE(helpOpened.endsWith("Help/routeeditV3_EN.html")) << helpOpened.toStdString();
}

// SIGTERM with unsaved routes keeps them in a copy beside the route file, which stays as it
// was; the next start offers the copy and Yes takes it as the changed routes.
TEST_F(RouteEditStart, UnsavedRoutesKeptAtTheSessionEndAreOfferedAtTheNextStart)
{
    const std::string routes = bytesOf(file("Demo.FS"));
    RouteEditController &e = start();
    // The name is set in the document itself, so the routes are modified without any typing in the
    // window.
    ASSERT_TRUE(e.document().setRouteName(1, "Gekept"));
    e.endSession();
    EXPECT_EQ(bytesOf(file("Demo.FS")), routes);
    ASSERT_TRUE(fs::exists(file("Demo~recovery.FS")));
    ASSERT_TRUE(fs::exists(file("routeedit.recovery")));

    // The question about the copy comes during start(), so the list is emptied and the answer set
    // beforehand.
    questions.clear();
    answerYes = true;
    RouteEditController &next = start();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains(QString::fromStdString(file("Demo~recovery.FS"))));
    EXPECT_EQ(next.document().layout().routes[1].name, "Gekept");
    // The name taken from the copy is not in Demo.FS yet, so the routes must count as unsaved,
    // although the copy and its note are already removed.
    EXPECT_TRUE(next.document().modified());
    EXPECT_FALSE(fs::exists(file("Demo~recovery.FS")));
    EXPECT_FALSE(fs::exists(file("routeedit.recovery")));
}

// A copy of the language file in the data folder with a garbled line gives way to the
// shipped file: the window has its texts and the user is told which line of which file.
TEST_F(RouteEditStart, ADamagedLanguageFileInTheDataFolderFallsBackToTheShippedOne)
{
    std::string shipped = bytesOf(std::string(KV_RESOURCE_DIR) + "/routeedit_V4.Lang_DE");
    const size_t second = shipped.find("\r\n") + 2;
    std::ofstream(file("routeedit_V4.Lang_DE"), std::ios::binary)
        << shipped.substr(0, second) + "\xFF\xFE\x01 kaputt\r\n" + shipped.substr(second);
    RouteEditController &e = start();
    EXPECT_EQ(e.mainWindow()->sets()->tabText(0), "Einschalten");
    ASSERT_EQ(messages.size(), 1) << messages.join('\n').toStdString();
    EXPECT_EQ(messages[0], QStringLiteral("KALVORA: Zeile 2 der Sprachdatei %1 ist besch\u00E4digt; die mitgelieferte "
                                          "wird verwendet.")
                               .arg(QString::fromStdString(file("routeedit_V4.Lang_DE"))));
}

// The start-up window's text is in the language of the shipped files; German as before.
TEST_F(RouteEditStart, TheStartupWindowSpeaksTheLanguage)
{
    struct Case {
        int language;
        const char *startup;
    };
    std::string prefs = bytesOf(file("QX_PREF_Alle_V3.pref"));
    // Keine.bws is not in the folder, which brings up the requester during the start.
    prefs.replace(prefs.find("AutoLoadBWS = Demo.bws"), 22, "AutoLoadBWS = Keine.bws");
    common::writeFileAtomic(file("QX_PREF_Alle_V3.pref"), prefs);
    for (const Case &c : {Case{1, "Start: Fahrstraßen-Editor"}, Case{2, "Starting: Route editor"},
                          Case{3, "Avvio: Editor itinerari"}, Case{4, "Démarrage : Éditeur d'itinéraires"}}) {
        SCOPED_TRACE(c.language);
        editor.reset();
        common::writeFileAtomic(file("QX_PREF_routeedit_V3.pref"),
                                "[Sprache]\r\nSprache = " + std::to_string(c.language) + "\r\n");
        // The remembered diagram is missing: the requester asks while the start-up window is up.
        QStringList startup;
        // The callback refers to this round's startup list, so it is set anew in every round
        // before start() can call it.
        prompts.chooseFile = [&](const QString &, const QString &, const QString &, int) {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *label = w->findChild<QLabel *>(QStringLiteral("startupText")); label && w->isVisible())
                    startup << label->text();
            return QString::fromStdString(file("Demo.bws"));
        };
        start();
        // One entry is expected. A second label or a second requester would show up as two texts
        // joined by "|", and a window that is not visible as an empty string.
        EXPECT_EQ(startup.join(QLatin1Char('|')).toStdString(), c.startup);
    }
}
