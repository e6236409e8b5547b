/*
 * Drives the menu through its real window, backup window and settings dialog, with a MenuFixture
 * supplying the data folder and collecting the messages and page addresses. A test first writes
 * the preference, language or stub files it needs, because the menu reads them as it starts, and
 * then starts the menu, triggers actions or clicks buttons. It checks the widgets, the collected
 * messages and often the exact bytes of the files left behind. Where a dialog would ask or warn by
 * itself, the test puts a callback in its place, so nothing waits for a user.
 */
#include "BackupWindow.h"
#include "HubMenuController.h"
#include "HubMenuFixture.h"
#include "HubMenuTestSupport.h"

#include "common/ui/QtTestSupport.h"
#include "common/ui/WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QCheckBox>
#include <QComboBox>

#include <gtest/gtest.h>

using namespace hubmenu;
using namespace hubmenu::test;


// The stub stands in for the real program and leaves the arguments it was given in a file, which
// is how the test sees what the menu passed on.
TEST(HubMenuControllerTest, TheLocoDatabaseButtonPassesKVAMenu)
{
    MenuFixture f;
    writeStub(f.dir, "locobase");
    ASSERT_TRUE(f.startAndShow());
    f.menu->window()->panelButton(6)->click();
    // The started program runs beside the menu, so its file turns up some time after the click and
    // has to be waited for.
    ASSERT_TRUE(waitFor([&] { return fs::exists(f.dir.file("locobase.args")); }));
    // One argument stands on each line; the last two hand the program the menu's data folder.
    EXPECT_EQ(f.args("locobase"), "KVAMenu\n--data\n" + f.dir.path.string() + "\n");
}

// The refusal speaks the menu's chosen language and writes nothing.
TEST(HubMenuControllerTest, ASecondMenuShowsTheMessageAndWritesNothing)
{
    const struct {
        int language;
        const char *text;
    } cases[] = {{1, "KALVORA läuft bereits."},
                 {2, "KALVORA is already running."},
                 {3, "KALVORA è già in esecuzione."},
                 {4, "KALVORA est déjà lancé."}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        MenuFixture f;
        platform::InstanceLock first;
        // The test itself plays the first menu by holding the lock file in the data folder, so
        // start() below finds it taken.
        ASSERT_TRUE(first.acquire(f.dir.file("hubmenu.lock")));
        const std::string menuFile = "[Sprache]\r\nSprache = " + std::to_string(c.language) + "\r\n";
        std::ofstream(f.dir.file(kMenuPrefFileName), std::ios::binary) << menuFile;
        // start() is called directly instead of through startAndShow(), because here the refusal
        // is the expected result.
        EXPECT_FALSE(f.make().start());
        ASSERT_EQ(f.messages.size(), 1u);
        EXPECT_EQ(f.messages[0].title, QStringLiteral("KALVORA  "));
        EXPECT_EQ(f.messages[0].text, QString::fromUtf8(c.text));
        // Compared byte for byte: the language was read from this file for the message, yet the
        // file must not be written back, not even with the same setting. The two files checked
        // next must not come into being either.
        EXPECT_EQ(readBytes(f.dir.file(kMenuPrefFileName)), menuFile);
        EXPECT_FALSE(fs::exists(f.dir.file("QX_PREF_Alle_V3.pref")));
        EXPECT_FALSE(fs::exists(f.dir.file("QX_PREF_opsdesk_V3.pref")));
    }
}

TEST(HubMenuControllerTest, WithoutTheStationThePanelHasNoMonitorButtons)
{
    MenuFixture f;
    ASSERT_TRUE(f.startAndShow());
    auto *w = f.menu->window();
    EXPECT_EQ(w->panel()->height(), 304);
    // Lets pending layout events run, so the central widget has its final size before the panel is
    // compared with it.
    QApplication::processEvents();
    EXPECT_TRUE(w->centralWidget()->rect().contains(w->panel()->geometry())) << "the panel is seen whole";
    EXPECT_EQ(w->panelButton(9), nullptr);
    EXPECT_EQ(w->panelButton(10), nullptr);
    // Exit moves up from 325 to 265, the place number 9 has when the station is there, so no gap
    // is left in the panel.
    EXPECT_EQ(w->panelButton(12)->y(), 265);
    // With no menu file in the data folder the menu starts in German.
    EXPECT_EQ(w->panelButton(2)->text(), QStringLiteral("Stellwerk (S)"));
}

TEST(HubMenuControllerTest, TheChosenLanguageIsShownAndKeptInTheMenuFile)
{
    MenuFixture f;
    ASSERT_TRUE(f.startAndShow());
    f.menu->window()->action(Command::LanguageEnglish)->trigger();
    // The button is fetched again after the switch, because a language change deletes the panel's
    // buttons and makes new ones.
    EXPECT_EQ(f.menu->window()->panelButton(2)->text(), QStringLiteral("Operating desk (S)"));
    f.menu->window()->action(Command::Exit)->trigger();
    // The compared start is 26 bytes long: 11 for the section line, 13 for the language line, each
    // with its line end, and 2 for the start of the closing "; " line.
    EXPECT_EQ(readBytes(f.dir.file(kMenuPrefFileName)).substr(0, 26), "[Sprache]\r\nSprache = 2\r\n; ");
}

// The port field holds each of its texts whole in every language, the clock its widest time;
// the status bar keeps the window's width.
TEST(HubMenuControllerTest, ThePortFieldHoldsItsTextsInEveryLanguage)
{
    MenuFixture f;
    ASSERT_TRUE(f.startAndShow());
    HubMenuWindow *w = f.menu->window();
    const Command languages[] = {Command::LanguageGerman, Command::LanguageEnglish, Command::LanguageItalian,
                                 Command::LanguageFrench};
    for (Command language : languages) {
        w->action(language)->trigger();
        QLabel *port = w->statusField(0);
        // The first button's text differs from language to language, so it tells in a failure
        // message which one was being checked.
        SCOPED_TRACE(w->panelButton(2)->text().toStdString());
        // The same combinations fitStatusFields() measures: texts 250 to 252 follow a port name,
        // 253 stands alone.
        for (int n : {250, 251, 252, 253}) {
            const QString shown = (n < 253 ? QStringLiteral("Com 8") : QString()) + w->text(n);
            port->setText(shown);
            // The text starts only after the indent that leaves room for the icon, so the indent
            // is taken off the usable width.
            EXPECT_GE(port->contentsRect().width() - port->indent(), port->fontMetrics().horizontalAdvance(shown))
                << shown.toStdString();
        }
        int total = 0;
        for (int n = 0; n < 3; ++n)
            total += w->statusField(n)->width();
        // The window is fixed at 750 pixels; whatever the port field and the clock gain, the
        // middle field has to give up.
        EXPECT_LE(total, 750);
        for (int n : {1, 2}) {
            QLabel *field = w->statusField(n);
            // A fixed time replaces the running clock's text, so the measured width does not
            // depend on when the test runs.
            if (n == 2)
                field->setText(QStringLiteral(" 28.08.2026  08:48:08"));
            EXPECT_GE(field->contentsRect().width(), field->fontMetrics().horizontalAdvance(field->text())) << n;
        }
    }
}

TEST(HubMenuControllerTest, TheChangeLogOpensOnce)
{
    MenuFixture f;
    // The byte C4 is "Ä" in the single-byte Windows and Latin-1 encodings, not UTF-8, so the log
    // has to be decoded to match the text expected below. The escape ends before the "n", which is
    // no hex digit.
    std::ofstream(f.dir.file("Veraenderungen.txt"), std::ios::binary) << "V4.06\r\n- \xC4nderung\r\n";
    ASSERT_TRUE(f.startAndShow());
    f.menu->window()->action(Command::ChangeLog)->trigger();
    f.menu->window()->action(Command::ChangeLog)->trigger();
    const auto logs = f.menu->window()->findChildren<QPlainTextEdit *>(QStringLiteral("changeLog"));
    // The second trigger must not add another view; two would be found here if each trigger opened
    // its own.
    ASSERT_EQ(logs.size(), 1);
    EXPECT_EQ(logs[0]->toPlainText(), QStringLiteral("V4.06\n- Änderung\n"));
}

// The window as a user first sees it in English: centred, the background picture, the
// panel's shadow, flags on the language items, the help icon, the port state's icon, and the
// legend of the port states in English, then in German after a switch.
TEST(HubMenuControllerTest, TheWindowShowsItsPicturesCentredWithTheLegendInItsLanguage)
{
    MenuFixture f;
    std::ofstream(f.dir.file(kMenuPrefFileName), std::ios::binary) << "[Sprache]\r\nSprache = 2\r\n";
    ASSERT_TRUE(f.startAndShow());
    HubMenuWindow *w = f.menu->window();
    EXPECT_TRUE(w->action(Command::LanguageEnglish)->isChecked());
    const common::ScreenRect screen = common::ui::primaryScreenRect();
    // On a screen of 1920 by 1080 at the origin, the window of 750 by 450 belongs at (585, 315).
    // The screen's own x and y are added because the primary screen need not start at 0, 0.
    EXPECT_EQ(w->pos(), QPoint(screen.x + (screen.width - w->width()) / 2, screen.y + (screen.height - w->height()) / 2));
    EXPECT_FALSE(w->background()->pixmap().isNull());
    EXPECT_EQ(w->panelShadow()->geometry(), w->panel()->geometry().translated(9, 9));
    for (Command c : {Command::LanguageGerman, Command::LanguageEnglish, Command::LanguageItalian,
                      Command::LanguageFrench, Command::Help})
        EXPECT_FALSE(w->action(c)->icon().isNull()) << int(c);
    const QList<QAction *> legend = w->portMenu()->actions();
    // Five port states and, as the last entry, the interface search.
    ASSERT_EQ(legend.size(), 6);
    EXPECT_EQ(legend[0]->text(), QStringLiteral("Grey: port closed"));
    EXPECT_EQ(legend[4]->text(), QStringLiteral("Green: interface answering"));
    w->setPortStateIcon(4);
    EXPECT_FALSE(w->portIcon()->pixmap().isNull());
    // 0 lies outside the states 1 to 4, so the icon set just before has to disappear again.
    w->setPortStateIcon(0);
    EXPECT_TRUE(w->portIcon()->pixmap().isNull());
    // Leaves a picture of the window for looking at; whether the save succeeds is not part of the
    // test.
    w->grab().save(QString::fromUtf8(KV_RENDER_DIR) + QStringLiteral("/hubmenu_english.png"));
    w->action(Command::LanguageGerman)->trigger();
    // retranslate() does not touch these entries, so this holds only if the language switch also
    // hands the window a new legend.
    EXPECT_EQ(w->portMenu()->actions()[0]->text(), QStringLiteral("Grau: Anschluss geschlossen"));
}

// A missing settings-dialog language file is said when the dialog opens.
TEST(HubMenuControllerTest, AMissingSettingsLanguageFileIsReported)
{
    MenuFixture f;
    const fs::path copy = f.dir.path / "resources";
    // The file is removed from a copy, so the shared resources stay whole for the other tests; the
    // fixture is pointed at the copy before the menu starts.
    fs::copy(KV_RESOURCES_DIR, copy, fs::copy_options::recursive);
    fs::remove(copy / "Setup_V4.Lang_DE");
    f.resources = copy.string();
    ASSERT_TRUE(f.startAndShow());
    // Drops what the start may have said, so the count below covers only the opening of the
    // dialog.
    f.messages.clear();
    f.menu->window()->action(Command::Settings)->trigger();
    // The missing file is reported but does not keep the dialog from opening.
    EXPECT_TRUE(f.menu->settingsWindow().isOpen());
    ASSERT_EQ(f.messages.size(), 1u);
    EXPECT_EQ(f.messages[0].text, QStringLiteral("File   Setup_V4.Lang_DE   Not found!"));
}

TEST(HubMenuControllerTest, TheBackupRefusesTheDataFolderAsItsTarget)
{
    MenuFixture f;
    ASSERT_TRUE(f.startAndShow());
    f.menu->window()->panelButton(8)->click();
    auto *backup = f.menu->window()->findChild<BackupWindow *>();
    ASSERT_NE(backup, nullptr);
    QStringList warned;
    // The warnings are collected instead of shown, and start() is called directly, as if its
    // button had been pressed.
    backup->warn = [&](const QString &t) { warned << t; };
    backup->targetField()->setText(QString::fromStdString(f.dir.path.string()));
    backup->start();
    // The whole list is compared, so the refusal must come as exactly one warning.
    EXPECT_EQ(warned, QStringList{QStringLiteral("Der Zielordner ist der Programmordner selbst.")});
    backup->targetField()->clear();
    backup->start();
    EXPECT_EQ(warned.last(), QStringLiteral("Kein Zielordner gewählt."));
}

// The backup's question names the folders the files go into, and no other: a diagram of the
// data folder itself goes into the target folder itself, not into a "Stellwerk/" below it.
TEST(HubMenuControllerTest, TheBackupQuestionNamesOnlyTheFoldersItWritesTo)
{
    MenuFixture f;
    fs::create_directories(f.dir.path / "Fahrplan");
    // One file lies in the data folder itself and one in a subfolder, so the question has to name
    // two different targets.
    std::ofstream(f.dir.file("Anlage.bws")) << "diagram";
    std::ofstream(f.dir.file("Fahrplan/Tag.fp3")) << "timetable";
    // A folder of its own, since the data folder would be refused as the target.
    TempFolder target;
    ASSERT_TRUE(f.startAndShow());
    f.menu->window()->panelButton(8)->click();
    auto *backup = f.menu->window()->findChild<BackupWindow *>();
    ASSERT_NE(backup, nullptr);
    QStringList asked;
    // Answering no ends the backup at the question, whose text is all this test needs.
    backup->ask = [&](const QString &t) {
        asked << t;
        return false;
    };
    const QString to = QString::fromStdString(target.path.string()) + QLatin1Char('/');
    backup->targetField()->setText(to);
    backup->start();
    ASSERT_EQ(asked.size(), 1);
    // The diagram line names the bare target and the timetable line the target with "Fahrplan/"
    // added, mirroring where each file lies in the data folder.
    EXPECT_TRUE(asked[0].startsWith(QStringLiteral("Gleisbilder nach\t") + to + QStringLiteral("\n") +
                                    QStringLiteral("Fahrpläne nach\t") + to + QStringLiteral("Fahrplan/\n")))
        << asked[0].toStdString();
    EXPECT_FALSE(asked[0].contains(QStringLiteral("Stellwerk/"))) << asked[0].toStdString();
}

TEST(HubMenuControllerTest, ApplyingTheSettingsWritesBothFilesKeepsTheDesksListsAndReopensTheLink)
{
    MenuFixture f;
    // The desk's file says language 2 and the menu's file 3, so the check at the end can tell
    // which of them was written.
    std::ofstream(f.dir.file("QX_PREF_opsdesk_V3.pref"), std::ios::binary)
        << "[Ablaufbare Sequenzen]\r\nSeq_01 = 1\r\nSeq_05 = 0\r\n; \r\n[Sprache]\r\nSprache = 2\r\n; \r\n"
        << "[Dateien]\r\n1 = Stellwerk/Anlage.bws\r\n; \r\n";
    std::ofstream(f.dir.file(kMenuPrefFileName), std::ios::binary) << "[Sprache]\r\nSprache = 3\r\n";
    ASSERT_TRUE(f.startAndShow());
    f.menu->window()->action(Command::Settings)->trigger();
    ASSERT_TRUE(f.menu->settingsWindow().isOpen());
    f.menu->settingsWindow().dialog()->apply();
    EXPECT_TRUE(f.messages.empty());
    EXPECT_TRUE(f.menu->settingsWindow().isOpen());   // the dialog stays open
    // Applying stops the link before the files are written, so a running link here means it was
    // opened again.
    EXPECT_TRUE(f.menu->core().linkRunning());
    EXPECT_TRUE(fs::exists(f.dir.file("QX_PREF_Alle_V3.pref")));
    const std::string desk = readBytes(f.dir.file("QX_PREF_opsdesk_V3.pref"));
    // The section is searched with its closing "; " line, so a lost, reordered or added entry
    // inside it would be noticed.
    EXPECT_NE(desk.find("[Ablaufbare Sequenzen]\r\nSeq_01 = 1\r\nSeq_05 = 0\r\n; \r\n"), std::string::npos);
    EXPECT_NE(desk.find("[Dateien]\r\n1 = Stellwerk/Anlage.bws\r\n; \r\n"), std::string::npos);
    EXPECT_NE(desk.find("[Sprache]\r\nSprache = 3\r\n"), std::string::npos);   // the menu's language
}

// The main menu's Apply refuses bus lines the link cannot serve (a second line on the one bus
// of a PC interface, a line 2..8 on the command station), naming them; nothing is saved.
TEST(HubMenuControllerTest, ApplyRefusesBusLinesTheLinkCannotServe)
{
    MenuFixture f;
    ASSERT_TRUE(f.startAndShow());
    f.menu->window()->action(Command::Settings)->trigger();
    auto *d = f.menu->settingsWindow().dialog();
    ASSERT_NE(d, nullptr);
    QStringList messages;
    // The dialog's own message callback is replaced, so the refusal arrives in this list and not
    // in the fixture's.
    d->message = [&messages](const QString &, const QString &text) { messages << text; };
    auto portOf = [d](int line) { return d->findChild<QComboBox *>(QStringLiteral("Bus%1Com").arg(line)); };
    d->findChild<QComboBox *>(QStringLiteral("ComPort01Typ"))->setCurrentIndex(0);   // one SX bus
    // The entry is looked up by its data value 1, not by its position in the list. Bus 0 and bus 3
    // then both sit on port 1, which has a single bus to offer.
    portOf(0)->setCurrentIndex(portOf(0)->findData(1));
    portOf(3)->setCurrentIndex(portOf(3)->findData(1));
    d->findChild<QCheckBox *>(QStringLiteral("Bus3Akt"))->setChecked(true);
    d->apply();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Bus 3 an Com 1 liest denselben SX-Bus wie Bus 0")))
        << messages[0].toStdString();
    EXPECT_FALSE(fs::exists(f.dir.file("QX_PREF_Alle_V3.pref")));
    EXPECT_EQ(f.menu->core().generalPrefs().busLineMap[3].enabled, 0);
    f.menu->settingsWindow().close();
}

// The auto-load files are stored relative to the data folder; the menu runs in another
// working folder (as scripts/run.sh starts it) and Apply still finds them. A stored file
// that is not in the data folder is still refused.
TEST(HubMenuControllerTest, ApplyFindsTheAutoLoadFilesInTheDataFolderFromAnotherWorkingFolder)
{
    MenuFixture f;
    // If the test happened to run inside the data folder, the relative names would be found anyway
    // and the test would prove nothing.
    ASSERT_NE(fs::current_path(), fs::path(f.dir.path));
    fs::create_directories(f.dir.file("Fahrplan"));
    std::ofstream(f.dir.file("Demo.bws"), std::ios::binary) << "KVA-GB-V3\r\n";
    std::ofstream(f.dir.file("Fahrplan/Demo_Desk.fp3"), std::ios::binary) << "1\r\n";
    // The stored path uses a backslash while the file was created with a slash, so Apply has to
    // find it across both spellings.
    const std::string autostart = "[Autostart]\r\nAutoLoadGP = 1\r\nAutoLoadFP = 1\r\nAutoLoadFP3 = Fahrplan\\Demo_Desk.fp3\r\n"
                                  "AutoLoadBld = 1\r\n";
    std::ofstream(f.dir.file("QX_PREF_Alle_V3.pref"), std::ios::binary) << autostart << "AutoLoadBWS = Demo.bws\r\n";
    ASSERT_TRUE(f.startAndShow());
    f.menu->window()->action(Command::Settings)->trigger();
    ASSERT_TRUE(f.menu->settingsWindow().isOpen());
    auto *dialog = f.menu->settingsWindow().dialog();
    QStringList refused;
    dialog->message = [&refused](const QString &, const QString &text) { refused << text; };
    dialog->apply();
    EXPECT_TRUE(refused.isEmpty()) << refused.join(QStringLiteral(" | ")).toStdString();
    // The entry is still relative and keeps its backslash after being written, so no absolute path
    // has crept in.
    EXPECT_NE(readBytes(f.dir.file("QX_PREF_Alle_V3.pref")).find("AutoLoadFP3 = Fahrplan\\Demo_Desk.fp3\r\n"),
              std::string::npos);

    auto *diagram = dialog->findChild<QLineEdit *>(QStringLiteral("AutoLoadBWS"));
    ASSERT_NE(diagram, nullptr);
    // This name exists neither in the data folder nor in the working folder, so looking in the
    // right place must not turn into accepting any name.
    diagram->setText(QStringLiteral("Fehlt.bws"));
    dialog->apply();
    // The list was empty after the first Apply, so the one entry comes from the second and names
    // the kind of file that is missing.
    ASSERT_EQ(refused.size(), 1);
    EXPECT_TRUE(refused[0].contains(QStringLiteral("Gleisbild"))) << refused[0].toStdString();
}

TEST(HubMenuControllerTest, TheMenuStaysOnTopAndStepsBackForAPageUntilTheUserComesBack)
{
    MenuFixture f;
    ASSERT_TRUE(f.startAndShow());
    auto *w = f.menu->window();
    EXPECT_TRUE(w->staysOnTop());
    // The window has to be active when the page opens: only then must it first lose the activation
    // before coming back counts as a return. Activation arrives by events, so it is waited for.
    w->activateWindow();
    ASSERT_TRUE(common::ui::test::waitFor([&] { return w->isActiveWindow(); }));

    w->action(Command::MakerPage)->trigger();
    // The fixture collects the address, so no real browser starts.
    ASSERT_EQ(f.urls.size(), 1u);
    EXPECT_FALSE(w->staysOnTop()) << "the browser's page comes up in front";
    // Changing the stacking must not hide the window, which the visibility check after it covers.
    EXPECT_TRUE(w->isVisible());
    // The browser takes the focus; the menu stays behind until the user returns to it.
    QWidget browser;
    browser.show();
    browser.activateWindow();
    ASSERT_TRUE(common::ui::test::waitFor([&] { return browser.isActiveWindow(); }));
    // Losing the activation alone does not bring the window back on top; only the return does.
    EXPECT_FALSE(w->staysOnTop());
    w->activateWindow();
    ASSERT_TRUE(common::ui::test::waitFor([&] { return w->isActiveWindow(); }));
    EXPECT_TRUE(w->staysOnTop());
    EXPECT_TRUE(w->isVisible());
}

TEST(HubMenuControllerTest, AfterLinkConfigTheMenuStaysOnTopAgain)
{
    MenuFixture f;
    writeStub(f.dir, "linkconfig");
    ASSERT_TRUE(f.startAndShow());
    f.menu->window()->action(Command::LinkConfig)->trigger();
    // The file is checked without waiting, unlike for the loco database, so the trigger must not
    // return before this program has run.
    EXPECT_TRUE(fs::exists(f.dir.file("linkconfig.args")));
    EXPECT_TRUE(f.menu->window()->staysOnTop());
    EXPECT_TRUE(f.menu->core().linkRunning());
    EXPECT_TRUE(f.messages.empty());
}

// A damaged copy of the menu's language file in the data folder (a garbled line, the file
// cut short) gives way to the shipped file: the buttons have their texts and the user is
// told which file and line.
TEST(HubMenuControllerTest, ADamagedLanguageFileInTheDataFolderFallsBackToTheShippedOne)
{
    QStringList shippedButtons;
    {
        // An undamaged start in a fixture of its own supplies the texts to compare with, and is
        // gone before the damaged one begins.
        MenuFixture clean;
        ASSERT_TRUE(clean.startAndShow());
        // The range covers the panel's numbers 2 to 12 with room to spare; numbers without a
        // button give null and are skipped.
        for (int n = 0; n <= 20; ++n)
            if (QPushButton *b = clean.menu->window()->panelButton(n))
                shippedButtons << b->text();
        ASSERT_FALSE(shippedButtons.isEmpty());
        EXPECT_TRUE(clean.messages.empty());
    }
    MenuFixture f;
    const std::string shipped = readBytes(std::string(KV_RESOURCES_DIR) + "/KALVORA_V4.Lang_DE");
    // Offset of the third line: the inner search finds the first line end, the outer one the
    // second, and each + 2 steps over its two bytes. In "ab\r\ncd\r\nef" the line ends are at 2
    // and 6, so the result is 8.
    const size_t thirdLine = shipped.find("\r\n", shipped.find("\r\n") + 2) + 2;
    const std::string own = f.dir.file("KALVORA_V4.Lang_DE");
    // Two good lines, then the garbled one, and nothing after it: the damage is both a bad line
    // and a missing rest.
    std::ofstream(own, std::ios::binary) << shipped.substr(0, thirdLine) + "\x01\xFE\xFF kaputt\r\n";
    ASSERT_TRUE(f.startAndShow());
    QStringList buttons;
    for (int n = 0; n <= 20; ++n)
        if (QPushButton *b = f.menu->window()->panelButton(n))
            buttons << b->text();
    // The fallback has to replace all of the texts; keeping the two good lines and leaving the
    // others empty would fail here.
    EXPECT_EQ(buttons, shippedButtons);
    ASSERT_EQ(f.messages.size(), 1u);
    EXPECT_EQ(f.messages[0].title, QStringLiteral("KALVORA"));
    EXPECT_EQ(f.messages[0].text, QStringLiteral("Zeile 3 der Sprachdatei %1 ist besch\u00E4digt; die mitgelieferte wird "
                                                 "verwendet.")
                                      .arg(QString::fromStdString(own)));
}

// The settings dialog's auto-load requesters name the file kinds in the menu's language.
TEST(HubMenuControllerTest, TheSettingsRequestersNameTheFileKindsInTheLanguage)
{
    struct Case {
        Command language;
        const char *diagram, *timetable;
    };
    // Each filter begins with the kind's name in the menu's language, while the patterns and the
    // second filter for all files stay the same.
    const Case cases[] = {
        {Command::LanguageGerman, "Gleisbild (*.bws *.BWS);;* (*)", "Fahrplan (*.fp3 *.FP3);;* (*)"},
        {Command::LanguageEnglish, "Track diagram (*.bws *.BWS);;* (*)", "Timetable (*.fp3 *.FP3);;* (*)"},
        {Command::LanguageItalian, "Quadro binari (*.bws *.BWS);;* (*)", "Orario (*.fp3 *.FP3);;* (*)"},
        {Command::LanguageFrench, "Schéma des voies (*.bws *.BWS);;* (*)", "Horaire (*.fp3 *.FP3);;* (*)"},
    };
    MenuFixture f;
    ASSERT_TRUE(f.startAndShow());
    for (const Case &c : cases) {
        f.menu->window()->action(c.language)->trigger();
        f.menu->window()->action(Command::Settings)->trigger();
        ASSERT_TRUE(f.menu->settingsWindow().isOpen());
        common::ui::SettingsDialog *d = f.menu->settingsWindow().dialog();
        EXPECT_EQ(common::ui::test::requesterFilterOf(d->findChild<QPushButton *>(QStringLiteral("ChooseDiagram"))).toStdString(),
                  c.diagram);
        EXPECT_EQ(common::ui::test::requesterFilterOf(d->findChild<QPushButton *>(QStringLiteral("ChooseTimetable"))).toStdString(),
                  c.timetable);
        // Closed so that the next round opens the dialog after the language switch and not before
        // it.
        f.menu->settingsWindow().close();
    }
}

// Bus lines the link cannot serve, read from the preferences at the start and again after the
// link set-up: the menu names each in a message and keeps them as the file has them.
TEST(HubMenuControllerTest, BusLinesTheLinkCannotServeAreNamedWhenReadAndKept)
{
    MenuFixture f;
    writeStub(f.dir, "linkconfig");
    // COM 1 the command station, COM 2 a two-bus interface; bus 2 on the station, bus 4 on
    // bus 3's SX bus.
    const std::string prefs =
        "[Bus2Com]\r\nBus0Com = 1\r\nBus0Akt = 1\r\nBus0SX1 = 0\r\nBus1Com = 1\r\nBus1Akt = 1\r\nBus1SX1 = 1\r\n"
        "Bus2Com = 1\r\nBus2Akt = 1\r\nBus2SX1 = 0\r\nBus3Com = 2\r\nBus3Akt = 1\r\nBus3SX1 = 1\r\n"
        "Bus4Com = 2\r\nBus4Akt = 1\r\nBus4SX1 = 1\r\n"
        "[ComPorts]\r\nComPort01Typ = 6\r\nComPort02Typ = 3\r\n";
    std::ofstream(f.dir.file("QX_PREF_Alle_V3.pref"), std::ios::binary) << prefs;
    // Buses 0 and 1 on the station are accepted and bus 2 is one too many. On port 2, bus 3 takes
    // SX bus 1 first, so bus 4 with the same setting is the one named. Both findings share one
    // message, a line each.
    const QString expected = QStringLiteral(
        "Einstellungen: Bus 2 an Com 1 wird nicht bedient, die Zentrale führt nur Bus 0 und 1 (in der Datei belassen)\n"
        "Einstellungen: Bus 4 an Com 2 liest denselben SX-Bus wie Bus 3 (in der Datei belassen)");
    ASSERT_TRUE(f.startAndShow());
    ASSERT_EQ(f.messages.size(), 1u);
    EXPECT_EQ(f.messages[0].text, expected);
    // The lines that cannot be served keep their port and their enabled mark in memory as well;
    // they are reported, not switched off.
    const auto &lines = f.menu->core().generalPrefs().busLineMap;
    EXPECT_EQ(lines[2].comPort, 1);
    EXPECT_EQ(lines[2].enabled, 1);
    EXPECT_EQ(lines[4].comPort, 2);
    EXPECT_EQ(lines[4].enabled, 1);
    EXPECT_EQ(lines[4].sxBus, 1);

    f.menu->window()->action(Command::LinkConfig)->trigger();
    ASSERT_TRUE(fs::exists(f.dir.file("linkconfig.args")));
    ASSERT_EQ(f.messages.size(), 2u);
    // After the link set-up the preferences are read once more, so the same message comes a second
    // time, although nothing in the file has changed.
    EXPECT_EQ(f.messages[1].text, expected);
    // Neither reading has written the file, not even to tidy it.
    EXPECT_EQ(readBytes(f.dir.file("QX_PREF_Alle_V3.pref")), prefs);
}
