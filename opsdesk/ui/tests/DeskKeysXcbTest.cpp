// The desk's keys and the bus monitor's clicks, typed and clicked on the X server's keyboard
// and mouse into the shown and focused window, and the help page they open.
#include "buslinktest/LinkAccess.h"
#include "DeskTestSupport.h"

#include "AddressUsageWindow.h"
#include "BlockListWindow.h"
#include "BusMonitorWindow.h"
#include "RouteTraceWindow.h"
#include "DeskMonitorsUi.h"
#include "DeskSettings.h"
#include "DeskTimetableUi.h"
#include "ThrottleWindow.h"

#include "common/ui/RealInput.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace opsdesk {
namespace {

using common::ui::test::clickAt;
using common::ui::test::pressKeys;
using common::ui::test::settle;
using common::ui::test::showFocused;
using test::waitFor;
using test::waitForWorkerState;

// Focuses the window and types the keys (xdotool's names) into it; returns once the desk has
// handled them.
bool typeInto(QWidget *window, const QString &keys)
{
    return showFocused(*window) && pressKeys(keys) && settle();
}

class DeskKeysXcbTest : public test::StartedDeskTest {
protected:
    void SetUp() override
    {
        StartedDeskTest::SetUp();
        ASSERT_TRUE(showFocused(*window));
    }
    bool type(const QString &keys) { return typeInto(window, keys); }
    QString pageText() { return window->statusField(0)->text(); }
};

// Ctrl+0..9, Alt+0..9 and Shift+1..5 choose the pages 20, 11..19, 10, 1..9 and 21..25: each
// key does what its page item of the menu does.
TEST_F(DeskKeysXcbTest, PageKeysScrollToTheirPage)
{
    struct Case {
        const char *keys;
        int item;
    };
    const Case cases[] = {{"ctrl+0", 316}, {"ctrl+1", 317},  {"ctrl+9", 325}, {"alt+0", 326}, {"alt+1", 327},
                          {"alt+9", 335},  {"shift+1", 338}, {"shift+5", 342}, {"alt+3", 329}};
    ASSERT_EQ(desk->diagram().pages().PageCount(), 25);
    const QString firstPage = QStringLiteral("Seite 1 von 25");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys);
        desk->HandleMenuCommand(366 + 1);
        ASSERT_EQ(pageText(), firstPage);
        ASSERT_TRUE(type(QString::fromLatin1(c.keys)));
        const QString byKey = pageText();
        desk->HandleMenuCommand(366 + 1);
        desk->HandleMenuCommand(c.item);
        EXPECT_EQ(byKey, pageText());
        if (c.item != 327) {
            EXPECT_NE(byKey, firstPage);
        }
    }
}

// The page keys work in both throttle windows as in the main window, wherever the focus is
// in them: the window, the loco field, the speed field (where Shift+digit would be typed).
TEST_F(DeskKeysXcbTest, PageKeysWorkInTheThrottleWindows)
{
    struct Case {
        const char *keys;
        int item;
    };
    const Case cases[] = {{"ctrl+4", 320}, {"alt+7", 333}, {"shift+3", 340}};
    desk->HandleMenuCommand(6);
    desk->HandleMenuCommand(6);
    for (int n = 1; n <= 2; ++n) {
        ThrottleWindow *throttle = desk->throttles().window(n);
        ASSERT_NE(throttle, nullptr) << n;
        QWidget *focus[] = {throttle, throttle->locoBox(), throttle->stepBox()};
        for (QWidget *target : focus) {
            for (const Case &c : cases) {
                SCOPED_TRACE(testing::Message() << "throttle " << n << " " << target->metaObject()->className() << " "
                                                << c.keys);
                desk->HandleMenuCommand(366 + 1);
                desk->HandleMenuCommand(c.item);
                const QString wanted = pageText();
                desk->HandleMenuCommand(366 + 1);
                ASSERT_NE(pageText(), wanted);
                ASSERT_TRUE(showFocused(*throttle));
                target->setFocus();
                ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == target || target == throttle; }));
                ASSERT_TRUE(pressKeys(QString::fromLatin1(c.keys)) && settle());
                EXPECT_EQ(pageText(), wanted);
            }
        }
    }
}

// F3, F8, Ctrl+X and Ctrl+K open their windows and close them again; their buttons follow.
TEST_F(DeskKeysXcbTest, WindowKeysOpenAndCloseTheirWindows)
{
    struct Case {
        const char *keys;
        int button;   // 0: no button
        std::function<bool()> open;
    };
    DeskTimetableUi &timetable = desk->timetable();
    DeskMonitorsUi &monitors = desk->monitors();
    const Case cases[] = {
        {"F3", 58, [&] { return timetable.monitor() != nullptr; }},
        {"F8", 65, [&] { return monitors.busMonitor() != nullptr; }},
        {"ctrl+x", 64, [&] { return desk->actions().action(64)->isChecked(); }},
        {"ctrl+k", 0, [&] { return timetable.countersWindow() != nullptr; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys);
        ASSERT_FALSE(c.open());
        ASSERT_TRUE(type(QString::fromLatin1(c.keys)));
        EXPECT_TRUE(waitFor([&] { return c.open(); }));
        if (c.button) {
            EXPECT_TRUE(desk->actions().action(c.button)->isChecked());
        }
        ASSERT_TRUE(type(QString::fromLatin1(c.keys)));
        EXPECT_TRUE(waitFor([&] { return !c.open(); }));
        if (c.button) {
            EXPECT_FALSE(desk->actions().action(c.button)->isChecked());
        }
    }
}

// Ctrl+A switches the timetable with its button, unless the desk's preferences switch the
// key off.
TEST_F(DeskKeysXcbTest, CtrlASwitchesTheTimetableUnlessSwitchedOff)
{
    QAction *button = desk->actions().action(7);
    ASSERT_FALSE(button->isChecked());
    ASSERT_TRUE(type(QStringLiteral("ctrl+a")));
    EXPECT_TRUE(button->isChecked());
    EXPECT_TRUE(waitFor([&] { return desk->timetable().running(); }));
    ASSERT_TRUE(type(QStringLiteral("ctrl+a")));
    EXPECT_FALSE(button->isChecked());
    EXPECT_TRUE(waitFor([&] { return !desk->timetable().running(); }));
    desk->core().deskPrefs().ctrlA = 1;
    ASSERT_TRUE(type(QStringLiteral("ctrl+a")));
    EXPECT_FALSE(button->isChecked());
    EXPECT_FALSE(desk->timetable().running());
}

// C draws turntable 1's position box with the position 4.
TEST_F(DeskKeysXcbTest, CDrawsTheFirstTurntablesBox)
{
    desk->core().worker().setStopped(true);   // nothing redraws the box meanwhile
    desk->core().worker().stop();
    const auto &t = desk->core().layout().turntables[1];
    ASSERT_GT(t.x, 0);
    auto box = [&] { return desk->diagram().surface().snapshot().copy(t.x - 28, t.y - 20, 40, 18); };
    const QImage before = box();
    ASSERT_TRUE(type(QStringLiteral("c")));
    const QImage after = box();
    EXPECT_NE(before, after);
    int red = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x) {
            const QColor c = after.pixelColor(x, y);
            red += c.red() > 150 && c.green() < 80 && c.blue() < 80;
        }
    EXPECT_GT(red, 3);
}

// F1, the Help menu item and its toolbar button open the desk's page of the desk's language,
// which is about operating; the settings dialog's Help button opens the settings page
// (French has none of its own and gets the English one).
TEST_F(DeskKeysXcbTest, HelpOpensThePageOfTheLanguage)
{
    QStringList opened;
    desk->settingsHost().showHelp = [&](const QString &path) {
        opened << path;
        return true;
    };
    // F2 switches the timetable and the track power: its page says both.
    struct Case {
        const char *desk, *settings, *deskPageSays, *f2Says;
    };
    const Case cases[] = {
        {"", "", "", ""},
        {"opsdeskV3.html", "EinstellungenV3.html", "Strg+N", "F2 schaltet den Fahrplan und den Fahrstrom"},
        {"opsdeskV3_EN.html", "EinstellungenV3_EN.html", "Ctrl+N", "F2 switches the timetable and the track power"},
        {"opsdeskV3_IT.html", "EinstellungenV3_IT.html", "Ctrl+N", "F2 accende e spegne l'orario e la corrente"},
        {"opsdeskV3_FR.html", "EinstellungenV3_FR.html", "Ctrl+N", "F2 met en marche et arrête l'horaire et le courant"},
    };
    for (int language = 1; language <= 4; ++language) {
        SCOPED_TRACE(language);
        const Case &c = cases[language];
        desk->HandleMenuCommand(28 + language);
        opened.clear();
        ASSERT_TRUE(type(QStringLiteral("F1")));
        desk->actions().action(83)->trigger();
        ASSERT_EQ(opened.size(), 2);
        for (const QString &p : opened) {
            EXPECT_TRUE(p.endsWith(QStringLiteral("Help/") + QString::fromUtf8(c.desk))) << p.toStdString();
            QFile page(p);
            ASSERT_TRUE(page.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(page.readAll());
            EXPECT_TRUE(text.contains(QString::fromUtf8(c.deskPageSays))) << "the desk's page helps on operating";
            EXPECT_TRUE(text.contains(QString::fromUtf8(c.f2Says))) << "F2 switches the track power too";
        }

        opened.clear();
        desk->HandleMenuCommand(27);
        ASSERT_TRUE(desk->settingsWindow().isOpen());
        QWidget *dialog = desk->settingsWindow().dialog();
        ASSERT_TRUE(showFocused(*dialog));
        auto *help = dialog->findChild<QPushButton *>(QStringLiteral("Help"));
        ASSERT_NE(help, nullptr);
        ASSERT_TRUE(clickAt(help));
        ASSERT_TRUE(waitFor([&] { return !opened.isEmpty(); }));
        EXPECT_TRUE(opened[0].endsWith(QStringLiteral("Help/") + QString::fromUtf8(c.settings))) << opened[0].toStdString();
        EXPECT_TRUE(QFileInfo::exists(opened[0]));
        desk->HandleMenuCommand(27);
        ASSERT_TRUE(waitFor([&] { return !desk->settingsWindow().isOpen(); }));
    }
}

// A click on a bit of the bus monitor writes its byte: the left button inverts the bit, the
// right one writes 0, with Ctrl 255.
TEST_F(DeskKeysXcbTest, BusMonitorClicksWriteTheByte)
{
    ASSERT_TRUE(type(QStringLiteral("F8")));
    BusMonitorWindow *monitor = desk->monitors().busMonitor();
    ASSERT_NE(monitor, nullptr);
    ASSERT_TRUE(showFocused(*monitor));
    QWidget *view = monitor->childAt(2 + 280, 28 + 45);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->geometry().topLeft(), QPoint(2, 28));
    auto &image = buslink::BusLinkTestAccess::image(desk->core().link());
    auto click = [&](QPoint at, Qt::MouseButton button, bool ctrl) {
        if (ctrl)
            common::ui::test::xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl")});
        clickAt(view, at, button);
        if (ctrl)
            common::ui::test::xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl")});
    };
    // Address 12 of line 0: third column, third row; its last digit is bit 0.
    const QPoint bit0(230 + 7 * 7 + 2, 16 + 2 * 14 + 5), bit7(230 + 2, 16 + 2 * 14 + 5);
    const int before = image.get(0, 12);
    click(bit0, Qt::LeftButton, false);
    ASSERT_TRUE(waitFor([&] { return image.get(0, 12) == (before ^ 0x01); })) << image.get(0, 12);
    click(bit7, Qt::LeftButton, false);
    ASSERT_TRUE(waitFor([&] { return image.get(0, 12) == (before ^ 0x81); })) << image.get(0, 12);
    click(bit7, Qt::RightButton, true);
    ASSERT_TRUE(waitFor([&] { return image.get(0, 12) == 255; })) << image.get(0, 12);
    click(bit0, Qt::RightButton, false);
    ASSERT_TRUE(waitFor([&] { return image.get(0, 12) == 0; })) << image.get(0, 12);
    // Between two digits nothing is written.
    click(QPoint(230 + 6, 16 + 2 * 14 + 5), Qt::LeftButton, false);
    ASSERT_TRUE(settle());
    EXPECT_EQ(image.get(0, 12), 0);
}

// Esc opens the exit dialog; its settings button is disabled while the timetable runs.
TEST_F(DeskKeysXcbTest, ExitDialogSettingsButtonIsOffWhileTheTimetableRuns)
{
    for (bool running : {false, true}) {
        SCOPED_TRACE(running);
        if (desk->timetable().running() != running) {
            desk->actions().action(7)->setChecked(running);
            desk->HandleMenuCommand(7);
        }
        ASSERT_TRUE(waitFor([&] { return desk->timetable().running() == running; }));
        ASSERT_TRUE(type(QStringLiteral("Escape")));
        QDialog *dialog = desk->exitDialog();
        ASSERT_NE(dialog, nullptr);
        auto *settings = dialog->findChild<QPushButton *>(QStringLiteral("exitSettings"));
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(settings->isEnabled(), !running);
        desk->ExitDesk(2);
        EXPECT_TRUE(waitFor([&] { return desk->exitDialog() == nullptr; }));
    }
}

// The exit dialog takes the keys as it opens: Enter, without a click first, is its OK.
TEST_F(DeskKeysXcbTest, ExitDialogTakesEnterAtOnce)
{
    ASSERT_TRUE(type(QStringLiteral("Escape")));
    QDialog *dialog = desk->exitDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == dialog; }));
    ASSERT_TRUE(pressKeys(QStringLiteral("Return")));
    EXPECT_TRUE(waitFor([&] { return desk->shutDown(); }));
}

// The demo's preferences hold no place for the tool windows (all 0): each opens the first
// time at its own default size, not at the 1000 x 700 of a window placed off the screen.
TEST_F(DeskKeysXcbTest, WindowsOpenAtTheirOwnSizeTheFirstTime)
{
    desk->HandleMenuCommand(27);
    ASSERT_TRUE(desk->settingsWindow().isOpen());
    // Its own size: 430 x 425, or what its contents need beyond that.
    const QSize settings = desk->settingsWindow().dialog()->size();
    EXPECT_EQ(settings, desk->settingsWindow().dialog()->size().expandedTo(QSize(430, 425)));
    EXPECT_NE(settings, QSize(1000, 700));
    ASSERT_TRUE(type(QStringLiteral("ctrl+x")));   // the bus log
    ASSERT_TRUE(type(QStringLiteral("F8")));       // the bus monitor
    ASSERT_NE(desk->monitors().busMonitor(), nullptr);
    EXPECT_EQ(desk->monitors().busMonitor()->size(), QSize(500, 410));
    // The address usage list shows its rows, not only its headings.
    desk->HandleMenuCommand(59);
    ASSERT_TRUE(desk->addressUsageWindow()->isOpen());
    EXPECT_EQ(desk->addressUsageWindow()->size(), QSize(490, 500));
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w != window) {
            EXPECT_NE(w->size(), QSize(1000, 700)) << w->windowTitle().toStdString();
        }
}

// The exit dialog and the block request window hold their whole texts in every language.
TEST_F(DeskKeysXcbTest, FixedWindowsCutNoTextInAnyLanguage)
{
    const char *names[] = {"", "de", "en", "it", "fr"};
    for (int language = 1; language <= 4; ++language) {
        SCOPED_TRACE(language);
        desk->HandleMenuCommand(28 + language);
        ASSERT_TRUE(type(QStringLiteral("Escape")));
        QDialog *dialog = desk->exitDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(test::cutOrOverlapping(dialog).join(QLatin1Char('|')).toStdString(), "");
        dialog->grab().save(QString::fromUtf8(KV_RENDER_DIR) + QStringLiteral("/exit_%1.png").arg(QLatin1String(names[language])));
        desk->ExitDesk(2);
        ASSERT_TRUE(waitFor([&] { return desk->exitDialog() == nullptr; }));
        desk->HandleMenuCommand(75);
        QWidget *request = desk->blockRequestWindow();
        ASSERT_TRUE(request && request->isVisible());
        EXPECT_EQ(test::cutOrOverlapping(request).join(QLatin1Char('|')).toStdString(), "");
        request->grab().save(QString::fromUtf8(KV_RENDER_DIR) + QStringLiteral("/block_request_%1.png").arg(QLatin1String(names[language])));
        desk->HandleMenuCommand(75);
        // A throttle window: captions beside their controls, the three switches apart.
        desk->HandleMenuCommand(6);
        QWidget *throttle = nullptr;
        ASSERT_TRUE(waitFor([&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName().startsWith(QStringLiteral("throttle")) && w->isVisible())
                    throttle = w;
            return throttle != nullptr;
        }));
        EXPECT_EQ(test::cutOrOverlapping(throttle).join(QLatin1Char('|')).toStdString(), "");
        throttle->grab().save(QString::fromUtf8(KV_RENDER_DIR) + QStringLiteral("/throttle_%1.png").arg(QLatin1String(names[language])));
        QPointer<QWidget> closing = throttle;
        throttle->close();
        ASSERT_TRUE(waitFor([&] { return !closing || !closing->isVisible(); }));
    }
}

// The settings dialog shows every tab's name whole in every language: no tab cut, elided or
// behind scroll arrows.
TEST_F(DeskKeysXcbTest, SettingsTabsShowWholeInEveryLanguage)
{
    const char *names[] = {"", "de", "en", "it", "fr"};
    for (int language = 1; language <= 4; ++language) {
        SCOPED_TRACE(language);
        desk->HandleMenuCommand(28 + language);
        desk->HandleMenuCommand(27);
        ASSERT_TRUE(desk->settingsWindow().isOpen());
        QWidget *dialog = desk->settingsWindow().dialog();
        ASSERT_TRUE(showFocused(*dialog));
        auto *pages = dialog->findChild<QTabWidget *>(QStringLiteral("SettingsPages"));
        ASSERT_NE(pages, nullptr);
        QTabBar *bar = pages->tabBar();
        for (QToolButton *arrow : bar->findChildren<QToolButton *>())
            EXPECT_FALSE(arrow->isVisible()) << "scroll arrows shown";
        for (int i = 0; i < bar->count(); ++i) {
            const QRect tab = bar->tabRect(i);
            const QString name = bar->tabText(i).trimmed();
            EXPECT_TRUE(bar->rect().contains(tab)) << name.toStdString();
            EXPECT_LT(bar->mapTo(dialog, tab.topRight()).x(), dialog->width()) << name.toStdString();
            EXPECT_GE(tab.width(), bar->fontMetrics().horizontalAdvance(name)) << name.toStdString();
        }
        dialog->grab().save(QString::fromUtf8(KV_RENDER_DIR) +
                            QStringLiteral("/settings_tabs_%1.png").arg(QLatin1String(names[language])));
        desk->HandleMenuCommand(27);
        ASSERT_TRUE(waitFor([&] { return !desk->settingsWindow().isOpen(); }));
    }
}

// The lists' headings are whole in every language: block list, address usage, route trace.
TEST_F(DeskKeysXcbTest, ListHeadingsAreNotCut)
{
    for (int language = 1; language <= 4; ++language) {
        SCOPED_TRACE(language);
        desk->HandleMenuCommand(28 + language);
        ASSERT_TRUE(type(QStringLiteral("ctrl+l")));
        desk->HandleMenuCommand(59);
        desk->HandleMenuCommand(60);
        QTreeWidget *lists[] = {desk->blockListWindow()->list(), desk->addressUsageWindow(),
                                desk->routeTraceWindow()->list()};
        for (QTreeWidget *list : lists) {
            ASSERT_TRUE(list->isVisible());
            const QFontMetrics metrics(list->header()->font());
            for (int c = 0; c < list->columnCount(); ++c) {
                const QString heading = list->headerItem()->text(c);
                EXPECT_GE(list->header()->sectionSize(c), metrics.horizontalAdvance(heading) + 8)
                    << heading.toStdString();
            }
        }
        // The loco list's headings too.
        ASSERT_TRUE(type(QStringLiteral("ctrl+f")));
        QTableWidget *locos = desk->locoList().window()->list();
        ASSERT_TRUE(locos->isVisible());
        const QFontMetrics locoMetrics(locos->horizontalHeader()->font());
        for (int c = 0; c < locos->columnCount(); ++c) {
            const QString heading = locos->horizontalHeaderItem(c)->text();
            EXPECT_GE(locos->columnWidth(c), locoMetrics.horizontalAdvance(heading) + 8) << heading.toStdString();
        }
        ASSERT_TRUE(type(QStringLiteral("ctrl+f")));
        // And the bus log's.
        ASSERT_TRUE(type(QStringLiteral("ctrl+x")));
        QTableView *busLog = desk->monitors().busLog();
        ASSERT_NE(busLog, nullptr);
        const QFontMetrics logMetrics(busLog->horizontalHeader()->font());
        for (int c = 0; c < busLog->model()->columnCount(); ++c) {
            const QString heading = busLog->model()->headerData(c, Qt::Horizontal).toString();
            EXPECT_GE(busLog->columnWidth(c), logMetrics.horizontalAdvance(heading) + 8) << heading.toStdString();
        }
        ASSERT_TRUE(type(QStringLiteral("ctrl+x")));
        ASSERT_TRUE(waitFor([&] { return desk->monitors().busLog() == nullptr; }));
        desk->blockListWindow()->close();
        desk->HandleMenuCommand(59);
        desk->HandleMenuCommand(60);
    }
}

using DeskMissingFileXcbTest = test::DeskMissingFileTest;

TEST_F(DeskMissingFileXcbTest, AMissingHelpPageIsReportedInTheDesksLanguage)
{
    makeDeskWithout("Help");
    ASSERT_TRUE(desk->start());
    bool opened = false;
    desk->settingsHost().showHelp = [&](const QString &) { return opened = true; };
    ASSERT_TRUE(typeInto(desk->mainWindow(), QStringLiteral("F1")));
    EXPECT_FALSE(opened);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Hilfe: Datei Help/opsdeskV3.html nicht gefunden")});
}

// With nothing on the system that opens a page, F1, the toolbar button and the menu each say
// so in the desk's language, naming the page's path.
TEST_F(DeskMissingFileXcbTest, HelpWithoutALauncherSaysWhereThePageIs)
{
    makeDeskWithout("no-such-file");
    ASSERT_TRUE(desk->start());
    QStringList tried;
    desk->settingsHost().showHelp = [&](const QString &path) {
        tried << path;
        return false;
    };
    ASSERT_TRUE(typeInto(desk->mainWindow(), QStringLiteral("F1")));
    desk->actions().action(83)->trigger();
    ASSERT_EQ(tried.size(), 2);
    const QString text = QStringLiteral("Hilfe: Die Hilfeseite kann nicht geöffnet werden (kein Programm zum "
                                        "Anzeigen gefunden):\n") + tried[0];
    EXPECT_EQ(messages, (QStringList{text, text}));
    EXPECT_TRUE(tried[0].endsWith(QStringLiteral("Help/opsdeskV3.html")));
}

} // namespace
} // namespace opsdesk
