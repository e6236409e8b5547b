/*
 * Runs the editor's controller through starting, opening, saving, quitting, printing, help,
 * languages and settings, on real files in a data folder. A test prepares those files and the
 * answers the prompts will give, such as yes, openAnswer or saveAnswer, then starts the editor and
 * sends commands. It judges by the messages, questions and requests collected meanwhile, by the
 * document's state and by the bytes left on disk. What the start reads has to be in place before
 * it, and where a test starts the editor again, the later run works on files the earlier one left.
 */
#include "EditorFixture.h"
#include "common/ui/SettingsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QToolButton>

#include <set>

using namespace trackdraw;
using namespace trackdraw::test;
using common::ui::test::waitFor;

namespace {

namespace fs = std::filesystem;

// Counts the colours of every third pixel in every third row, so the result is a lower bound: in a
// row of 10 pixels, 0, 3, 6 and 9 are read.
int coloursIn(const QImage &image)
{
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

} // namespace

TEST_F(Editor, StartsWithTheRememberedDiagramAndDrawsIt)
{
    EditorController &e = start();
    EXPECT_EQ(openRequests, 0);
    EXPECT_EQ(e.document().path(), file("Demo.bws"));
    EXPECT_TRUE(e.document().loaded());
    EXPECT_GT(coloursIn(e.window()->surface().snapshot()), 3);
    EXPECT_EQ(e.window()->surface().snapshot().format(), QImage::Format_RGB16);
    EXPECT_EQ(e.window()->menuBar()->actions().size(), 15);
    EXPECT_TRUE(e.window()->statusText(PageField).endsWith(QStringLiteral("25")));
    EXPECT_TRUE(e.window()->windowTitle().endsWith(QString::fromStdString(file("Demo.bws"))));
}

TEST_F(Editor, CtrlHeldOrAnEmptyRememberedFileAskForTheDiagram)
{
    // Demo.bws is still there and remembered; with Ctrl held the start asks all the same. Both
    // values must be set before start().
    ctrl = true;
    openAnswer = QString::fromStdString(file("Demo.bws"));
    start();
    EXPECT_EQ(openRequests, 1);
}

TEST_F(Editor, AMissingRememberedDiagramIsSaidBeforeTheRequester)
{
    fs::remove(file("Demo.bws"));
    EditorController &e = start(true);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QString::fromStdString(file("Demo.bws")))) << messages[0].toStdString();
    // Text 1183 has a %1 for the path; section() takes the part after it, so the fixed wording is
    // compared without the path.
    EXPECT_TRUE(messages[0].contains(QString::fromStdString(e.texts().text(1183)).section(QStringLiteral("%1"), 1)));
    EXPECT_EQ(openRequests, 1);
}

TEST_F(Editor, AnEmptyRememberedFileAsksForTheDiagram)
{
    // Opening with trunc and closing leaves a file of 0 bytes: it exists, but holds no diagram.
    std::ofstream(file("Demo.bws"), std::ios::trunc).close();
    start();
    EXPECT_EQ(openRequests, 1);
}

TEST_F(Editor, AMissingLanguageFileEndsTheStartWithoutWritingAFile)
{
    std::ofstream(file("QX_PREF_trackdraw_V3.pref")) << "[Sprache]\r\nSprache = 2\r\n";
    // Removed so that its absence at the end shows that the failed start wrote no general
    // preferences.
    fs::remove(file("QX_PREF_Alle_V3.pref"));
    platform::DataFolder folder(file(""));
    // With this resource folder absent there is no shipped language file to fall back on, and
    // start() has to return false.
    folder.setResourcePath(file("no-resources"));
    EditorController e(folder, platform::SystemClock::instance(), {file("hubmenu-stub"), true, QSize(400, 300), {}},
                       prompts);
    EXPECT_FALSE(e.start());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("Language file not found: trackdraw_V4.Lang_DE"));
    EXPECT_FALSE(fs::exists(file("QX_PREF_Alle_V3.pref")));
    EXPECT_FALSE(fs::exists(file("hubmenu-started")));
}

TEST_F(Editor, AMissingSettingsLanguageFileIsSaidWhenTheSettingsOpen)
{
    // A copy of the resources, since one file is taken out of it; resourceDir must point there
    // before start().
    fs::copy(KV_RESOURCE_DIR, file("resources"), fs::copy_options::recursive);
    fs::remove(file("resources/Setup_V4.Lang_DE"));
    resourceDir = file("resources");
    EditorController &e = start();
    messages.clear();
    e.command(CmdSettings);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Error: File   Setup_V4.Lang_DE   Not found!")});
}

TEST_F(Editor, AnotherFirstLineAsksAndNoChangesNothing)
{
    EditorController &e = start();
    std::ofstream(file("Other.bws")) << "Gleisbild V2\r\n";
    openAnswer = QString::fromStdString(file("Other.bws"));
    yes = false;
    e.command(CmdOpen);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].startsWith(openAnswer));
    EXPECT_EQ(e.document().path(), file("Demo.bws"));
    // No leaves path and layout alone: the old segments are still there, so the diagram was not
    // cleared before the question.
    EXPECT_GT(e.document().layout().segments.size(), 0u);
}

TEST_F(Editor, OpeningAModifiedDiagramAsksSaveDiscardOrCancel)
{
    EditorController &e = start();
    e.document().setModified(true);
    openAnswer = QString::fromStdString(file("Other.bws"));
    e.command(CmdOpen);
    // The question about unsaved changes comes before the file requester; its answer Cancel, the
    // preset here, stops the command with no request made.
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(openRequests, 0); // Cancel
    saveAnswer = QMessageBox::Discard;
    e.command(CmdOpen);
    EXPECT_EQ(openRequests, 1);
    EXPECT_EQ(e.document().path(), file("Other.bws"));
    EXPECT_EQ(e.preferences().recentFiles.front(), file("Other.bws"));
}

TEST_F(Editor, SaveAsWithANewNameWritesBothFilesAndACancelKeepsThePath)
{
    EditorController &e = start();
    e.command(CmdSaveAs); // cancelled
    EXPECT_EQ(e.document().path(), file("Demo.bws"));
    // Given without an extension: the diagram gets .BWS, and its companion file .drm takes the
    // same base name.
    saveAsAnswer = QString::fromStdString(file("Copy"));
    e.document().setModified(true);
    e.command(CmdSaveAs);
    EXPECT_EQ(e.document().path(), file("Copy.BWS"));
    EXPECT_FALSE(e.document().modified());
    EXPECT_EQ(bytesOf(file("Copy.BWS")), bytesOf(file("Demo.bws")));
    EXPECT_EQ(bytesOf(file("Copy.drm")), bytesOf(file("Demo.drm")));
}

// Save writes the open diagram's own file unasked; only another existing file is asked
// about, with Yes as the default where the user chose it in the requester.
TEST_F(Editor, OnlyAnotherExistingFileIsAskedAboutBeforeItIsReplaced)
{
    EditorController &e = start();
    e.document().setModified(true);
    e.command(CmdSave);
    EXPECT_TRUE(questions.isEmpty()) << questions.join('\n').toStdString();
    EXPECT_FALSE(e.document().modified());

    saveAsAnswer = QString::fromStdString(file("Demo.bws"));
    e.command(CmdSaveAs);
    EXPECT_TRUE(questions.isEmpty()) << "its own file chosen again";

    std::ofstream(file("Other.bws")) << "KVA-GB-V3\r\n";
    saveAsAnswer = QString::fromStdString(file("Other.bws"));
    yes = false;
    e.command(CmdSaveAs);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(overwriteYesDefault, QList<bool>{true});
    EXPECT_EQ(bytesOf(file("Other.bws")), "KVA-GB-V3\r\n");
    EXPECT_EQ(e.document().path(), file("Demo.bws"));

    // After New, a file of the new diagram's name is another file: asked, No the default.
    std::ofstream(file("Noname.bws")) << "KVA-GB-V3\r\n";
    yes = true;
    e.command(CmdNew);
    // The path is set by hand, without a requester, so the user has not chosen this existing file;
    // that is the case in which No is the default.
    e.document().setPath(file("Noname.bws"));
    questions.clear();
    e.command(CmdSave);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(overwriteYesDefault.last(), false);
}

// In an empty data folder the title names the diagram folder's Noname.bws; Save as opens its
// requester in that folder, the one a plain save writes to.
TEST_F(Editor, SaveAsOpensTheFolderTheTitleNames)
{
    // Empties the data folder before the start, apart from the stub that quitting starts.
    for (const auto &entry : fs::directory_iterator(file("")))
        if (entry.path().filename() != "hubmenu-stub")
            fs::remove_all(entry.path());
    QString preset;
    // Records the start path the requester is offered and returns an empty name, which counts as
    // cancelling.
    prompts.chooseSaveFile = [&](const QString &, const QString &start, const QString &, int) {
        preset = start;
        return QString();
    };
    EditorController &e = start();
    const QString title = e.window()->windowTitle();
    // The path is what follows the last run of ten spaces in the title; + 10 steps over them.
    const QString titled = title.mid(title.lastIndexOf(QStringLiteral("          ")) + 10);
    ASSERT_TRUE(titled.endsWith(QStringLiteral("Stellwerk/Noname.bws"))) << title.toStdString();
    e.command(CmdSaveAs);
    ASSERT_EQ(preset, titled);
    // Where the requester opens for that start.
    QFileDialog requester(nullptr, QString(), preset);
    EXPECT_EQ(requester.directory().absolutePath(), QFileInfo(titled).absolutePath());
    EXPECT_EQ(e.document().path(), titled.toStdString()) << "a cancelled requester keeps the name";
}

// A diagram saved under a new name is the one the next start opens.
TEST_F(Editor, SaveAsMakesTheNewDiagramTheRememberedOne)
{
    EditorController &e = start();
    fs::create_directory(file("Stellwerk"));
    saveAsAnswer = QString::fromStdString(file("Stellwerk/Mein.bws"));
    e.command(CmdSaveAs);
    ASSERT_EQ(e.document().path(), file("Stellwerk/Mein.bws"));
    // Remembered relative to the data folder, subfolder included, not as the full path.
    EXPECT_EQ(e.generalPreferences().autoLoadBWS, "Stellwerk/Mein.bws");
    // The first editor has to quit before the second start, which then sees what an ended run
    // leaves on disk.
    ASSERT_TRUE(e.quit());
    questions.clear();
    EditorController &next = start();
    EXPECT_EQ(next.document().path(), file("Stellwerk/Mein.bws"));
    EXPECT_EQ(openRequests, 0);
}

// The first diagram saved in a folder that opens none at start is opened at the next start
// (the desk and routeedit read the same switch); a switch the user turned off for a diagram
// that is there stays off.
TEST_F(Editor, AFirstDiagramSavedAsSwitchesAutomaticLoadingOn)
{
    // The switch is turned on where no remembered diagram exists: no preference file, an empty
    // name, or Weg.bws, which is not there. Demo.bws is there, so its 0 stays.
    const struct {
        const char *prefs;   // the general preference file before, empty: none
        const char *autoLoadAfter;
    } cases[] = {
        {"", "AutoLoadGP = 1"},
        {"[Autostart]\r\nAutoLoadGP = 0\r\nAutoLoadBWS = \r\n", "AutoLoadGP = 1"},
        {"[Autostart]\r\nAutoLoadGP = 0\r\nAutoLoadBWS = Weg.bws\r\n", "AutoLoadGP = 1"},
        {"[Autostart]\r\nAutoLoadGP = 0\r\nAutoLoadBWS = Demo.bws\r\n", "AutoLoadGP = 0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.prefs);
        // Each case starts from its own preferences, and Erste.bws from the previous one must go,
        // or saving would meet an existing file and ask.
        fs::remove(file("QX_PREF_Alle_V3.pref"));
        fs::remove(file("Erste.bws"));
        if (*c.prefs)
            std::ofstream(file("QX_PREF_Alle_V3.pref"), std::ios::binary) << c.prefs;
        openAnswer = QString::fromStdString(file("Demo.bws"));
        EditorController &e = start();
        saveAsAnswer = QString::fromStdString(file("Erste.bws"));
        e.command(CmdSaveAs);
        ASSERT_EQ(e.document().path(), file("Erste.bws"));
        ASSERT_TRUE(e.quit());
        const std::string prefs = bytesOf(file("QX_PREF_Alle_V3.pref"));
        // The line end belongs to the search, so AutoLoadGP = 1 cannot match the start of a longer
        // value.
        EXPECT_NE(prefs.find(std::string(c.autoLoadAfter) + "\r\n"), std::string::npos) << prefs;
        EXPECT_NE(prefs.find("AutoLoadBWS = Erste.bws\r\n"), std::string::npos);
    }
}

// SIGTERM with unsaved changes keeps them in a copy beside the diagram, which stays as it
// was; the next start offers the copy: Yes takes it as the modified diagram, No leaves it.
TEST_F(Editor, UnsavedChangesKeptAtTheSessionEndAreOfferedAtTheNextStart)
{
    const std::string diagram = bytesOf(file("Demo.bws"));
    // Runs the editor up to a session end with one change. The layout is edited directly, so the
    // document is marked modified by hand; endSession() then leaves the copy and the
    // trackdraw.recovery note behind, with the diagram's own bytes unchanged. A failing ASSERT in
    // here leaves just the lambda, not the test.
    auto endWithAChange = [&] {
        EditorController &e = start();
        diagram::Block &block = e.document().layout().blocks[3];
        ASSERT_GT(block.segmentCount, 0);
        block.description = "Kept";
        e.document().setModified(true);
        e.endSession();
        EXPECT_EQ(bytesOf(file("Demo.bws")), diagram);
        ASSERT_TRUE(fs::exists(file("Demo~recovery.bws")));
        ASSERT_TRUE(fs::exists(file("trackdraw.recovery")));
    };

    endWithAChange();
    questions.clear();
    yes = true;
    EditorController &taken = start();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains(QString::fromStdString(file("Demo~recovery.bws"))));
    // The path is Demo.bws, not the copy's, so a later save goes to the user's own file; the copy,
    // its .drm and the note are used up.
    EXPECT_EQ(taken.document().path(), file("Demo.bws"));
    EXPECT_TRUE(taken.document().modified());
    EXPECT_EQ(taken.document().layout().blocks[3].description, "Kept");
    EXPECT_FALSE(fs::exists(file("Demo~recovery.bws")));
    EXPECT_FALSE(fs::exists(file("Demo~recovery.drm")));
    EXPECT_FALSE(fs::exists(file("trackdraw.recovery")));
    // Its own file again: saved unasked.
    questions.clear();
    taken.command(CmdSave);
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_NE(bytesOf(file("Demo.bws")).find("Kept"), std::string::npos);

    // The save above put Kept into the diagram. The old bytes are written back, or the second
    // round would compare against a changed file and find Kept even after No.
    std::ofstream(file("Demo.bws"), std::ios::binary | std::ios::trunc) << diagram;
    endWithAChange();
    yes = false;
    EditorController &declined = start();
    EXPECT_FALSE(declined.document().modified());
    EXPECT_NE(declined.document().layout().blocks[3].description, "Kept");
    EXPECT_TRUE(fs::exists(file("Demo~recovery.bws"))) << "the copy stays";
    // Declining removes just the note that leads to the offer; the copy stays for the user.
    EXPECT_FALSE(fs::exists(file("trackdraw.recovery"))) << "and is not offered again";
}

TEST_F(Editor, AFailedSaveIsReportedAndKeepsTheChanges)
{
    EditorController &e = start();
    const std::string before = bytesOf(file("Demo.bws"));
    fs::remove(file("Demo.drm"));
    // A directory under the companion file's name makes writing it fail. The .bws has to stay
    // unchanged too, so that the pair on disk still belongs together.
    fs::create_directory(file("Demo.drm"));
    e.document().setModified(true);
    e.command(CmdSave);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(e.document().modified());
    EXPECT_EQ(bytesOf(file("Demo.bws")), before);
}

TEST_F(Editor, QuitCancelledGoesOnAndDiscardEndsInOrder)
{
    EditorController &e = start();
    const std::string diagram = bytesOf(file("Demo.bws"));
    e.document().setModified(true);
    // The preset answer to the save question is Cancel: quit() returns false, the window stays and
    // the stub is not started.
    EXPECT_FALSE(e.quit());
    EXPECT_FALSE(fs::exists(file("hubmenu-started")));
    EXPECT_TRUE(e.window()->isVisible());

    saveAnswer = QMessageBox::Discard;
    // A recognisable x position, looked for in the general preferences after quitting.
    e.window()->move(123, 77);
    EXPECT_TRUE(e.quit());
    // The stub's file may appear some time after quit() has returned, so it is waited for rather
    // than expected at once.
    ASSERT_TRUE(waitFor([&] { return fs::exists(file("hubmenu-started")); }));
    const std::string args = bytesOf(file("hubmenu-started"));
    EXPECT_TRUE(isdigit(static_cast<unsigned char>(args[0]))) << args;
    EXPECT_NE(args.find("--data"), std::string::npos);
    EXPECT_EQ(bytesOf(file("Demo.bws")), diagram);
    EXPECT_NE(bytesOf(file("QX_PREF_trackdraw_V3.pref")).find("GBE-ActIcon = 15"), std::string::npos);
    EXPECT_NE(bytesOf(file("QX_PREF_Alle_V3.pref")).find("123"), std::string::npos);
    EXPECT_FALSE(e.window()->isVisible());
}

TEST_F(Editor, ThePrintedPictureIsOnePage)
{
    EditorController &e = start();
    e.window()->resize(500, 400);
    e.command(CmdPrint);
    const std::string pdf = bytesOf(file("picture.pdf"));
    size_t pages = 0;
    // The search also finds /Type /Pages, the node that holds the page list; comparing 12
    // characters tells it from /Type /Page and leaves it uncounted.
    for (size_t at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1))
        if (pdf.compare(at, 12, "/Type /Pages") != 0)
            ++pages;
    EXPECT_EQ(pages, 1u);
    EXPECT_GT(e.printerMetrics().dotsPerMmX, 0.0f);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Stellwerk drucken"));
}

// With nothing on the system that shows a page, Help says so, naming the page's path.
TEST_F(Editor, HelpWithoutALauncherSaysWhereThePageIs)
{
    EditorController &e = start();
    // Makes the attempt to show the page fail, while helpOpened still records which page was
    // tried.
    helpShown = false;
    messages.clear();
    e.command(CmdHelpButton);
    ASSERT_TRUE(helpOpened.endsWith("trackdrawV3.html")) << helpOpened.toStdString();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Fehler: Die Hilfeseite kann nicht geöffnet werden (kein Programm "
                                                   "zum Anzeigen gefunden):\n") + helpOpened});
}

// The settings dialog's Help button opens the settings page, not the editor's own.
TEST_F(Editor, TheSettingsHelpOpensTheSettingsPage)
{
    EditorController &e = start();
    e.command(CmdSettings);
    ASSERT_NE(e.settingsWindow().dialog(), nullptr);
    // Looked up by object name, so the check does not depend on the button's text or language.
    auto *help = e.settingsWindow().dialog()->findChild<QPushButton *>(QStringLiteral("Help"));
    ASSERT_NE(help, nullptr);
    help->click();
    EXPECT_TRUE(helpOpened.endsWith("Help/EinstellungenV3.html")) << helpOpened.toStdString();
    e.settingsWindow().close();
}

// A help page that is not there is named under the title of the interface's language.
TEST_F(Editor, AMissingHelpPageIsSaidInTheInterfacesLanguage)
{
    fs::copy(KV_RESOURCE_DIR, file("resources"), fs::copy_options::recursive);
    fs::remove_all(file("resources/Help"));
    resourceDir = file("resources");
    EditorController &e = start();
    const struct {
        int language;
        QString message;
    } cases[] = {{CmdGerman, QStringLiteral("Fehler: Help/trackdrawV3.html")},
                 {CmdGerman + 1, QStringLiteral("Error: Help/trackdrawV3_EN.html")}};
    for (const auto &c : cases) {
        e.command(c.language);
        // Cleared after the language command, so the one message left is about the help page.
        messages.clear();
        e.command(CmdHelpButton);
        EXPECT_EQ(messages, QStringList{c.message});
        EXPECT_TRUE(helpOpened.isEmpty());
    }
}

TEST_F(Editor, LanguageSwitchRetranslatesAndIsRemembered)
{
    EditorController &e = start();
    const QString german = e.actions().action(CmdOpen)->text();
    e.command(CmdGerman + 1);
    EXPECT_NE(e.actions().action(CmdOpen)->text(), german);
    EXPECT_TRUE(e.actions().action(CmdGerman + 1)->isChecked());
    EXPECT_FALSE(e.actions().action(CmdGerman)->isChecked());
    e.command(CmdHelpButton);
    EXPECT_TRUE(helpOpened.endsWith("trackdrawV3_EN.html"));
    EXPECT_TRUE(e.quit());
    EXPECT_NE(bytesOf(file("QX_PREF_trackdraw_V3.pref")).find("Sprache = 2"), std::string::npos);
    EXPECT_TRUE(waitFor([&] { return fs::exists(file("hubmenu-started")); }));
}

// A tool's status line follows the language; a message that is no language line stays.
TEST_F(Editor, TheStatusLineOfTheToolFollowsTheLanguage)
{
    EditorController &e = start();
    e.command(CmdSelectTool);
    EXPECT_EQ(e.window()->statusText(MessageField), QStringLiteral("Auswahl: ein Element anklicken"));
    e.command(CmdGerman + 1);
    EXPECT_EQ(e.window()->statusText(MessageField), QStringLiteral("Select: click an element"));
    e.command(CmdGerman + 3);
    EXPECT_EQ(e.window()->statusText(MessageField), QStringLiteral("Sélection : cliquer sur un élément"));
    // Free text, not one of the language file's lines, so switching has nothing to replace it
    // with.
    e.window()->showStatusMessage(QStringLiteral("Gleis 3"));
    e.command(CmdGerman);
    EXPECT_EQ(e.window()->statusText(MessageField), QStringLiteral("Gleis 3"));
}

TEST_F(Editor, EveryCommandHasATextInEveryLanguage)
{
    EditorController &e = start();
    for (int language = 1; language <= 4; ++language) {
        // Languages are numbered 1 to 4 here, while the commands count from CmdGerman: CmdGerman +
        // 1 is language 2.
        e.switchLanguage(language);
        for (int id : allCommandIds())
            EXPECT_FALSE(e.actions().action(id)->text().isEmpty()) << "command " << id << " language " << language;
    }
}

// The two toolbar buttons that only open their drop-down menus run nothing when clicked;
// their menus' items run their commands.
TEST_F(Editor, TheDropDownOnlyToolbarButtonsDoNothingThemselves)
{
    EditorController &e = start();
    for (int id : {23, 57}) {
        QAction *action = e.actions().action(id);
        ASSERT_NE(action, nullptr) << id;
        QToolButton *button = nullptr;
        // widgetForAction() returns null for a bar without the action, and the cast passes that
        // on, so the bar that holds the button is found without knowing which it is.
        for (QToolBar *bar : e.window()->findChildren<QToolBar *>())
            if (auto *b = qobject_cast<QToolButton *>(bar->widgetForAction(action)))
                button = b;
        ASSERT_NE(button, nullptr) << id;
        ASSERT_NE(button->menu(), nullptr) << id;
        // A marker in the status line: a command run by the click that reports there would replace
        // it.
        e.window()->showStatusMessage(QStringLiteral("-"));
        button->click();
        EXPECT_EQ(e.window()->statusText(MessageField), QStringLiteral("-")) << id;
    }
}

// A damaged copy of the language file in the data folder (a garbled line, a file cut short,
// bytes that are no text) gives way to the shipped file: the menus have their texts, and the
// user is told once which file is damaged and where.
TEST_F(Editor, ADamagedLanguageFileInTheDataFolderFallsBackToTheShippedOne)
{
    const std::string shipped = bytesOf(std::string(KV_RESOURCE_DIR) + "/trackdraw_V4.Lang_DE");
    QStringList shippedMenus;
    {
        EditorController &e = start();
        for (QAction *menu : e.window()->menuBar()->actions())
            shippedMenus << menu->text();
        ASSERT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    }
    size_t thirdLine = shipped.find("\r\n", shipped.find("\r\n") + 2) + 2;
    size_t fortyLines = 0;
    // Steps over 40 line ends, so the shortened file has 40 whole lines and lacks the texts after
    // them, rather than ending in a broken line.
    for (int n = 0; n < 40; ++n)
        fortyLines = shipped.find("\r\n", fortyLines) + 2;
    struct Case {
        const char *what;
        std::string bytes;
        const char *said; // in the message, after the file's path
    };
    // The last case gives its length explicitly, since its first byte is zero and a plain literal
    // would end there as an empty string.
    const Case cases[] = {
        {"garbled line", shipped.substr(0, thirdLine) + "\x01\xFE\xFF\x12 3" + shipped.substr(thirdLine),
         " Zeile 3 der Sprachdatei "},
        {"cut short", shipped.substr(0, fortyLines), "fehlt Text "},
        {"no text", std::string("\x00\x9C\xFFPK\x03\x04\x00\x00\x08\x00", 10), "Zeile 1 der Sprachdatei "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(file("trackdraw_V4.Lang_DE"), std::ios::binary | std::ios::trunc) << c.bytes;
        messages.clear();
        EditorController &e = start();
        QStringList menus;
        for (QAction *menu : e.window()->menuBar()->actions())
            menus << menu->text();
        EXPECT_EQ(menus, shippedMenus);
        // Said once, though the start reads the file twice (before and after the preferences).
        ASSERT_EQ(messages.size(), 1) << messages.join('\n').toStdString();
        EXPECT_TRUE(messages[0].contains(QString::fromStdString(file("trackdraw_V4.Lang_DE")))) << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains(QString::fromUtf8(c.said))) << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains(QString::fromUtf8("die mitgelieferte wird verwendet"))) << messages[0].toStdString();
    }
}

// The settings dialog refuses bus lines the link cannot serve, as every program's dialog does:
// the message names the line and port, and nothing is written or taken.
TEST_F(Editor, SettingsApplyRefusesBusLinesTheLinkCannotServe)
{
    EditorController &e = start();
    const std::string before = common::readFileBytes(file("QX_PREF_Alle_V3.pref")).bytes;
    e.command(CmdSettings);
    common::ui::SettingsDialog *d = e.settingsWindow().dialog();
    ASSERT_NE(d, nullptr);
    QStringList refusals;
    // Takes over the dialog's message callback, so the refusal is collected as text.
    d->message = [&refusals](const QString &, const QString &text) { refusals << text; };
    auto portOf = [d](int line) { return d->findChild<QComboBox *>(QStringLiteral("Bus%1Com").arg(line)); };
    d->findChild<QComboBox *>(QStringLiteral("ComPort01Typ"))->setCurrentIndex(6);   // the command station
    portOf(0)->setCurrentIndex(portOf(0)->findData(1));
    portOf(5)->setCurrentIndex(portOf(5)->findData(1));
    d->findChild<QCheckBox *>(QStringLiteral("Bus5Akt"))->setChecked(true);
    d->apply();
    ASSERT_EQ(refusals.size(), 1);
    EXPECT_TRUE(refusals[0].startsWith(QStringLiteral("Bus 5 an Com 1: die Zentrale führt nur Bus 0 und 1.")))
        << refusals[0].toStdString();
    EXPECT_EQ(common::readFileBytes(file("QX_PREF_Alle_V3.pref")).bytes, before);
    EXPECT_EQ(e.generalPreferences().busLineMap[5].enabled, 0);
    EXPECT_TRUE(e.settingsWindow().isOpen());
    e.settingsWindow().close();
}

// Bus lines the link cannot serve, read from the preferences at the start: the editor names
// each in its language and keeps them as the file has them.
TEST_F(Editor, BusLinesTheLinkCannotServeAreNamedWhenReadAndKept)
{
    std::string prefs = common::readFileBytes(file("QX_PREF_Alle_V3.pref")).bytes;
    const std::string off = "Bus2Com = 0\r\nBus2Akt = 0\r\n";
    // Both settings must be in the file as expected: a failed find would make replace() throw
    // below, and the case depends on type 6 at port 1.
    ASSERT_NE(prefs.find(off), std::string::npos);
    ASSERT_NE(prefs.find("ComPort01Typ = 6\r\n"), std::string::npos);   // the command station
    prefs.replace(prefs.find(off), off.size(), "Bus2Com = 1\r\nBus2Akt = 1\r\n");
    ASSERT_TRUE(common::writeFileAtomic(file("QX_PREF_Alle_V3.pref"), prefs).ok);
    EditorController &e = start();
    // The count of this exact text must be 1: the line is named, and not twice.
    EXPECT_EQ(messages.count(QStringLiteral("KALVORA: Einstellungen: Bus 2 an Com 1 wird nicht bedient, die Zentrale "
                                            "führt nur Bus 0 und 1 (in der Datei belassen)")),
              1)
        << messages.join(QLatin1Char('|')).toStdString();
    // Naming the line changes nothing: it is still enabled on port 1 in memory, and the file keeps
    // its bytes.
    EXPECT_EQ(e.generalPreferences().busLineMap[2].comPort, 1);
    EXPECT_EQ(e.generalPreferences().busLineMap[2].enabled, 1);
    EXPECT_EQ(common::readFileBytes(file("QX_PREF_Alle_V3.pref")).bytes, prefs);
}
