#include "BackupWindow.h"
#include "HubMenuController.h"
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
#include <QKeyEvent>
#include <gtest/gtest.h>

using namespace hubmenu;
using namespace hubmenu::test;

namespace {

struct Message {
    QString title, text;
};

// A menu in a fresh data folder whose programs are stand-ins in that folder.
struct MenuFixture {
    TempFolder dir;
    platform::FakeClock clock{777};
    std::vector<Message> messages;
    std::vector<QUrl> urls;
    bool pageShown = true;   // false: the system has nothing that opens a page
    std::unique_ptr<HubMenuController> menu;
    std::string resources;   // the shipped files; empty: the source tree's

    HubMenuController &make()
    {
        platform::DataFolder folder(dir.path.string());
        folder.setResourcePath(resources.empty() ? std::string(KV_RESOURCES_DIR) : resources);
        HubMenuController::Options o;
        o.pathOf = [this](platform::Program p) { return dir.file(platform::programExecutableName(p)); };
        o.message = [this](const QString &t, const QString &x, bool) { messages.push_back({t, x}); };
        o.openUrl = [this](const QUrl &u) {
            urls.push_back(u);
            return pageShown;
        };
        menu = std::make_unique<HubMenuController>(folder, clock, o);
        return *menu;
    }
    bool startAndShow()
    {
        if (!make().start())
            return false;
        QObject::connect(menu.get(), &HubMenuController::finished, [this] { ++finished; });
        return true;
    }
    // A key pressed and released on the main window.
    void press(Qt::Key key)
    {
        const QString text = key >= Qt::Key_A && key <= Qt::Key_Z ? QString(QChar(key)).toLower() : QString();
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(menu->window(), &down);
        QApplication::sendEvent(menu->window(), &up);
    }
    int finished = 0;
    std::string args(const std::string &program) { return readBytes(dir.file(program + ".args")); }
};

} // namespace

TEST(HubMenuControllerTest, AKeyStartsItsProgramWithTheTickAndTheDataFolderAndTheMenuEnds)
{
    MenuFixture f;
    writeStub(f.dir, "opsdesk");
    ASSERT_TRUE(f.startAndShow());
    f.press(Qt::Key_S);
    EXPECT_EQ(f.finished, 1);
    EXPECT_FALSE(f.menu->core().linkRunning());
    ASSERT_TRUE(waitFor([&] { return fs::exists(f.dir.file("opsdesk.args")); }));
    // The tick of the start: the link's waits move the test clock on meanwhile.
    const std::string args = f.args("opsdesk");
    const auto newline = args.find('\n');
    const long long tick = std::stoll(args.substr(0, newline));
    EXPECT_GE(tick, 777);
    EXPECT_LE(tick, f.clock.nowMs());
    EXPECT_EQ(args.substr(newline), "\n--data\n" + f.dir.path.string() + "\n");
    EXPECT_EQ(readBytes(f.dir.file(kMenuPrefFileName)), "[Sprache]\r\nSprache = 1\r\n; \r\n[Sicherung]\r\nPfad = \r\n; \r\n");
}

TEST(HubMenuControllerTest, TheLocoDatabaseButtonPassesKVAMenu)
{
    MenuFixture f;
    writeStub(f.dir, "locobase");
    ASSERT_TRUE(f.startAndShow());
    f.menu->window()->panelButton(6)->click();
    ASSERT_TRUE(waitFor([&] { return fs::exists(f.dir.file("locobase.args")); }));
    EXPECT_EQ(f.args("locobase"), "KVAMenu\n--data\n" + f.dir.path.string() + "\n");
}

TEST(HubMenuControllerTest, AMissingOrEmptyProgramLeavesTheMenuRunning)
{
    MenuFixture f;
    std::ofstream(f.dir.file("schededit")).flush();   // empty
    ASSERT_TRUE(f.startAndShow());
    f.press(Qt::Key_F);   // empty file
    f.press(Qt::Key_E);   // no file
    EXPECT_EQ(f.finished, 0);
    EXPECT_TRUE(f.menu->core().linkRunning());
    EXPECT_TRUE(f.messages.empty());
}

TEST(HubMenuControllerTest, ASecondMenuShowsTheMessageAndWritesNothing)
{
    MenuFixture f;
    platform::InstanceLock first;
    ASSERT_TRUE(first.acquire(f.dir.file("hubmenu.lock")));
    const std::string menuFile = "[Sprache]\r\nSprache = 2\r\n";
    std::ofstream(f.dir.file(kMenuPrefFileName), std::ios::binary) << menuFile;
    EXPECT_FALSE(f.make().start());
    ASSERT_EQ(f.messages.size(), 1u);
    EXPECT_EQ(f.messages[0].title, QStringLiteral("KALVORA  "));
    EXPECT_EQ(f.messages[0].text, QStringLiteral("KALVORA läuft bereits."));
    EXPECT_EQ(readBytes(f.dir.file(kMenuPrefFileName)), menuFile);
    EXPECT_FALSE(fs::exists(f.dir.file("QX_PREF_Alle_V3.pref")));
    EXPECT_FALSE(fs::exists(f.dir.file("QX_PREF_opsdesk_V3.pref")));
}

TEST(HubMenuControllerTest, KeysStartNothingWhileTheSettingsDialogIsOpen)
{
    MenuFixture f;
    writeStub(f.dir, "opsdesk");
    ASSERT_TRUE(f.startAndShow());
    f.menu->window()->action(Command::Settings)->trigger();
    ASSERT_TRUE(f.menu->settingsWindow().isOpen());
    f.press(Qt::Key_S);
    EXPECT_EQ(f.finished, 0);
    f.menu->settingsWindow().close();
    ASSERT_TRUE(waitFor([&] {
        QApplication::processEvents();
        return !f.menu->settingsWindow().isOpen();
    }));
    f.press(Qt::Key_S);
    EXPECT_EQ(f.finished, 1);
}

TEST(HubMenuControllerTest, WithoutTheStationThePanelHasNoMonitorButtons)
{
    MenuFixture f;
    ASSERT_TRUE(f.startAndShow());
    auto *w = f.menu->window();
    EXPECT_EQ(w->panel()->height(), 304);
    QApplication::processEvents();
    EXPECT_TRUE(w->centralWidget()->rect().contains(w->panel()->geometry())) << "the panel is seen whole";
    EXPECT_EQ(w->panelButton(9), nullptr);
    EXPECT_EQ(w->panelButton(10), nullptr);
    EXPECT_EQ(w->panelButton(12)->y(), 265);
    EXPECT_EQ(w->panelButton(2)->text(), QStringLiteral("Stellwerk (S)"));
}

TEST(HubMenuControllerTest, TheChosenLanguageIsShownAndKeptInTheMenuFile)
{
    MenuFixture f;
    ASSERT_TRUE(f.startAndShow());
    f.menu->window()->action(Command::LanguageEnglish)->trigger();
    EXPECT_EQ(f.menu->window()->panelButton(2)->text(), QStringLiteral("Operating desk (S)"));
    f.menu->window()->action(Command::Exit)->trigger();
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
        SCOPED_TRACE(w->panelButton(2)->text().toStdString());
        for (int n : {250, 251, 252, 253}) {
            const QString shown = (n < 253 ? QStringLiteral("Com 8") : QString()) + w->text(n);
            port->setText(shown);
            EXPECT_GE(port->contentsRect().width() - port->indent(), port->fontMetrics().horizontalAdvance(shown))
                << shown.toStdString();
        }
        int total = 0;
        for (int n = 0; n < 3; ++n)
            total += w->statusField(n)->width();
        EXPECT_LE(total, 750);
        for (int n : {1, 2}) {
            QLabel *field = w->statusField(n);
            if (n == 2)
                field->setText(QStringLiteral(" 28.08.2026  08:48:08"));
            EXPECT_GE(field->contentsRect().width(), field->fontMetrics().horizontalAdvance(field->text())) << n;
        }
    }
}

TEST(HubMenuControllerTest, TheChangeLogOpensOnce)
{
    MenuFixture f;
    std::ofstream(f.dir.file("Veraenderungen.txt"), std::ios::binary) << "V4.06\r\n- \xC4nderung\r\n";
    ASSERT_TRUE(f.startAndShow());
    f.menu->window()->action(Command::ChangeLog)->trigger();
    f.menu->window()->action(Command::ChangeLog)->trigger();
    const auto logs = f.menu->window()->findChildren<QPlainTextEdit *>(QStringLiteral("changeLog"));
    ASSERT_EQ(logs.size(), 1);
    EXPECT_EQ(logs[0]->toPlainText(), QStringLiteral("V4.06\n- Änderung\n"));
}

TEST(HubMenuControllerTest, TheBackupWindowCopiesToTheChosenFolderWhichTheMenuFileKeeps)
{
    MenuFixture f;
    TempFolder target;
    fs::create_directories(f.dir.path / "Stellwerk");
    std::ofstream(f.dir.file("Stellwerk/Anlage.bws")) << "diagram";
    ASSERT_TRUE(f.startAndShow());
    f.press(Qt::Key_D);
    auto *backup = f.menu->window()->findChild<BackupWindow *>();
    ASSERT_NE(backup, nullptr);
    ASSERT_EQ(backup->list(0)->count(), 1);
    EXPECT_EQ(backup->list(0)->item(0)->checkState(), Qt::Checked);
    QString asked;
    backup->ask = [&](const QString &q) {
        asked = q;
        return true;
    };
    backup->targetField()->setText(QString::fromStdString(target.path.string()));
    backup->start();
    EXPECT_TRUE(asked.startsWith(QStringLiteral("Gleisbilder nach\t")));
    EXPECT_EQ(readBytes(target.file("Stellwerk/Anlage.bws")), "diagram");
    EXPECT_EQ(backup->list(0)->item(0)->checkState(), Qt::Unchecked);
    EXPECT_TRUE(backup->logView()->toPlainText().contains(QStringLiteral("----->   1 Gleisbild(er) gesichert   <-----")));
    f.menu->window()->action(Command::Exit)->trigger();
    EXPECT_NE(readBytes(f.dir.file(kMenuPrefFileName)).find("Pfad = " + target.path.string() + "/\r\n"), std::string::npos);
}

// The restore copies from the folder the restore tab shows, even after a backup went to
// another folder; a folder typed but not confirmed copies nothing.
TEST(HubMenuControllerTest, TheRestoreCopiesFromTheFolderItsTabShows)
{
    MenuFixture f;
    TempFolder a, b;
    fs::create_directories(f.dir.path / "Fahrplan");
    fs::create_directories(a.path / "Fahrplan");
    std::ofstream(f.dir.file("Fahrplan/DEMO.FP3")) << "current";
    std::ofstream(a.file("Fahrplan/DEMO.FP3")) << "copy in A";
    ASSERT_TRUE(f.startAndShow());
    f.press(Qt::Key_D);
    auto *backup = f.menu->window()->findChild<BackupWindow *>();
    ASSERT_NE(backup, nullptr);
    QStringList warned;
    backup->warn = [&](const QString &t) { warned << t; };
    backup->ask = [](const QString &) { return true; };
    backup->sourceField()->setText(QString::fromStdString(a.path.string()));
    Q_EMIT backup->sourceField()->editingFinished();
    ASSERT_EQ(backup->list(3)->count(), 1);
    // A backup to B in between.
    backup->targetField()->setText(QString::fromStdString(b.path.string()));
    backup->start();
    ASSERT_EQ(readBytes(b.file("Fahrplan/DEMO.FP3")), "current");
    std::ofstream(f.dir.file("Fahrplan/DEMO.FP3")) << "spoilt";

    backup->tabs()->setCurrentIndex(1);
    backup->list(3)->item(0)->setCheckState(Qt::Checked);
    backup->start();
    EXPECT_EQ(readBytes(f.dir.file("Fahrplan/DEMO.FP3")), "copy in A");

    // B typed but not confirmed: its lists are shown, nothing chosen, nothing copied.
    std::ofstream(f.dir.file("Fahrplan/DEMO.FP3")) << "kept";
    backup->list(3)->item(0)->setCheckState(Qt::Checked);
    backup->sourceField()->setText(QString::fromStdString(b.path.string()));
    backup->start();
    EXPECT_EQ(readBytes(f.dir.file("Fahrplan/DEMO.FP3")), "kept");
    EXPECT_EQ(warned.size(), 1);
    EXPECT_EQ(backup->list(3)->item(0)->checkState(), Qt::Unchecked);
}

// The window as a user first sees it in English: centred, the background picture, the
// panel's shadow, flags on the language items, the help icon, the port state's icon, and the
// legend of the port states in German.
TEST(HubMenuControllerTest, TheWindowShowsItsPicturesCentredWithTheLegendInGerman)
{
    MenuFixture f;
    std::ofstream(f.dir.file(kMenuPrefFileName), std::ios::binary) << "[Sprache]\r\nSprache = 2\r\n";
    ASSERT_TRUE(f.startAndShow());
    HubMenuWindow *w = f.menu->window();
    EXPECT_TRUE(w->action(Command::LanguageEnglish)->isChecked());
    const common::ScreenRect screen = common::ui::primaryScreenRect();
    EXPECT_EQ(w->pos(), QPoint(screen.x + (screen.width - w->width()) / 2, screen.y + (screen.height - w->height()) / 2));
    EXPECT_FALSE(w->background()->pixmap().isNull());
    EXPECT_EQ(w->panelShadow()->geometry(), w->panel()->geometry().translated(9, 9));
    for (Command c : {Command::LanguageGerman, Command::LanguageEnglish, Command::LanguageItalian,
                      Command::LanguageFrench, Command::Help})
        EXPECT_FALSE(w->action(c)->icon().isNull()) << int(c);
    const QList<QAction *> legend = w->portMenu()->actions();
    ASSERT_EQ(legend.size(), 6);
    EXPECT_EQ(legend[0]->text(), QStringLiteral("Grau: Anschluss geschlossen"));
    EXPECT_EQ(legend[4]->text(), QStringLiteral("Grün: Interface antwortet"));
    w->setPortStateIcon(4);
    EXPECT_FALSE(w->portIcon()->pixmap().isNull());
    w->setPortStateIcon(0);
    EXPECT_TRUE(w->portIcon()->pixmap().isNull());
    w->grab().save(QString::fromUtf8(KV_RENDER_DIR) + QStringLiteral("/hubmenu_english.png"));
}

// A missing settings-dialog language file is said when the dialog opens.
TEST(HubMenuControllerTest, AMissingSettingsLanguageFileIsReported)
{
    MenuFixture f;
    const fs::path copy = f.dir.path / "resources";
    fs::copy(KV_RESOURCES_DIR, copy, fs::copy_options::recursive);
    fs::remove(copy / "Setup_V4.Lang_DE");
    f.resources = copy.string();
    ASSERT_TRUE(f.startAndShow());
    f.messages.clear();
    f.menu->window()->action(Command::Settings)->trigger();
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
    backup->warn = [&](const QString &t) { warned << t; };
    backup->targetField()->setText(QString::fromStdString(f.dir.path.string()));
    backup->start();
    EXPECT_EQ(warned, QStringList{QStringLiteral("Der Zielordner ist der Programmordner selbst.")});
    backup->targetField()->clear();
    backup->start();
    EXPECT_EQ(warned.last(), QStringLiteral("Kein Zielordner gewählt."));
}

TEST(HubMenuControllerTest, ApplyingTheSettingsWritesBothFilesKeepsTheDesksListsAndReopensTheLink)
{
    MenuFixture f;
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
    EXPECT_TRUE(f.menu->core().linkRunning());
    EXPECT_TRUE(fs::exists(f.dir.file("QX_PREF_Alle_V3.pref")));
    const std::string desk = readBytes(f.dir.file("QX_PREF_opsdesk_V3.pref"));
    EXPECT_NE(desk.find("[Ablaufbare Sequenzen]\r\nSeq_01 = 1\r\nSeq_05 = 0\r\n; \r\n"), std::string::npos);
    EXPECT_NE(desk.find("[Dateien]\r\n1 = Stellwerk/Anlage.bws\r\n; \r\n"), std::string::npos);
    EXPECT_NE(desk.find("[Sprache]\r\nSprache = 3\r\n"), std::string::npos);   // the menu's language
}

TEST(HubMenuControllerTest, HelpOpensThePageOfTheLanguageAndFrenchHasNone)
{
    MenuFixture f;
    ASSERT_TRUE(f.startAndShow());
    f.press(Qt::Key_F1);
    ASSERT_EQ(f.urls.size(), 1u);
    EXPECT_TRUE(f.urls[0].toLocalFile().endsWith(QStringLiteral("Help/HauptmenueV3.html")));
    f.menu->window()->action(Command::LanguageFrench)->trigger();
    f.press(Qt::Key_F1);
    EXPECT_EQ(f.urls.size(), 1u);
    ASSERT_EQ(f.messages.size(), 1u);
    EXPECT_EQ(f.messages[0].text, QStringLiteral("Help/"));
}

// With nothing on the system that shows a page, Help says so, naming the page's path.
TEST(HubMenuControllerTest, HelpWithoutALauncherSaysWhereThePageIs)
{
    MenuFixture f;
    f.pageShown = false;
    ASSERT_TRUE(f.startAndShow());
    f.press(Qt::Key_F1);
    ASSERT_EQ(f.urls.size(), 1u);
    ASSERT_EQ(f.messages.size(), 1u);
    EXPECT_EQ(f.messages[0].text, QStringLiteral("Die Hilfeseite kann nicht geöffnet werden (kein Programm zum "
                                                 "Anzeigen gefunden):\n") + f.urls[0].toLocalFile());
}

TEST(HubMenuControllerTest, TheMenuStaysOnTopAndStepsBackForAPageUntilTheUserComesBack)
{
    MenuFixture f;
    ASSERT_TRUE(f.startAndShow());
    auto *w = f.menu->window();
    EXPECT_TRUE(w->staysOnTop());
    w->activateWindow();
    ASSERT_TRUE(common::ui::test::waitFor([&] { return w->isActiveWindow(); }));

    w->action(Command::MakerPage)->trigger();
    ASSERT_EQ(f.urls.size(), 1u);
    EXPECT_FALSE(w->staysOnTop()) << "the browser's page comes up in front";
    EXPECT_TRUE(w->isVisible());
    // The browser takes the focus; the menu stays behind until the user returns to it.
    QWidget browser;
    browser.show();
    browser.activateWindow();
    ASSERT_TRUE(common::ui::test::waitFor([&] { return browser.isActiveWindow(); }));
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
    EXPECT_TRUE(fs::exists(f.dir.file("linkconfig.args")));
    EXPECT_TRUE(f.menu->window()->staysOnTop());
    EXPECT_TRUE(f.menu->core().linkRunning());
    EXPECT_TRUE(f.messages.empty());
}
