#include "BackupWindow.h"
#include "HubMenuController.h"
#include "HubMenuTestSupport.h"

#include "common/ui/QtTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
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
    std::unique_ptr<HubMenuController> menu;

    HubMenuController &make()
    {
        platform::DataFolder folder(dir.path.string());
        folder.setResourcePath(KV_RESOURCES_DIR);
        HubMenuController::Options o;
        o.pathOf = [this](platform::Program p) { return dir.file(platform::programExecutableName(p)); };
        o.message = [this](const QString &t, const QString &x, bool) { messages.push_back({t, x}); };
        o.openUrl = [this](const QUrl &u) { urls.push_back(u); };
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
