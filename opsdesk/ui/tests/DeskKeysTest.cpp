// The desk's keys, typed into the main window as a user types them, and the help page.
#include "DeskTestSupport.h"

#include "AddressUsageWindow.h"
#include "BlockListWindow.h"
#include "BusMonitorWindow.h"
#include "RouteListWindow.h"
#include "RouteTraceWindow.h"
#include "DeskMonitorsUi.h"
#include "DeskSettings.h"
#include "DeskTimetableUi.h"
#include "ThrottleWindow.h"

#include "common/ui/Pictures.h"

#include <QAction>
#include <QDialog>
#include <QPushButton>
#include <QFileInfo>
#include <QImage>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QTreeWidget>
#include <QMouseEvent>
#include <QPointer>

#include <gtest/gtest.h>

#include <filesystem>

namespace opsdesk {
namespace {

namespace fs = std::filesystem;
using test::typeKey;
using test::waitFor;
using test::waitForWorkerState;

class DeskKeysTest : public test::DemoFolderTest {
protected:
    void SetUp() override
    {
        DemoFolderTest::SetUp();
        makeDesk();
        ASSERT_TRUE(desk->start());
        window = desk->mainWindow();
    }
    QString pageText() { return window->statusField(0)->text(); }
    DeskMainWindow *window = nullptr;
};

// Ctrl+0..9, Alt+0..9 and Shift+1..5 choose the pages 20, 11..19, 10, 1..9 and 21..25: each
// key does what its page item of the menu does.
TEST_F(DeskKeysTest, PageKeysScrollToTheirPage)
{
    struct Case {
        Qt::KeyboardModifier modifier;
        int digit, item;
    };
    const Case cases[] = {{Qt::ControlModifier, 0, 316}, {Qt::ControlModifier, 1, 317}, {Qt::ControlModifier, 9, 325},
                          {Qt::AltModifier, 0, 326},     {Qt::AltModifier, 1, 327},     {Qt::AltModifier, 9, 335},
                          {Qt::ShiftModifier, 1, 338},   {Qt::ShiftModifier, 5, 342},   {Qt::AltModifier, 3, 329}};
    ASSERT_EQ(desk->diagram().pages().PageCount(), 25);
    const QString firstPage = QStringLiteral("Seite 1 von 25");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        desk->HandleMenuCommand(366 + 1);
        ASSERT_EQ(pageText(), firstPage);
        typeKey(window, Qt::Key_0 + c.digit, c.modifier);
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
TEST_F(DeskKeysTest, PageKeysWorkInTheThrottleWindows)
{
    struct Case {
        Qt::KeyboardModifier modifier;
        int digit, item;
    };
    const Case cases[] = {{Qt::ControlModifier, 4, 320}, {Qt::AltModifier, 7, 333}, {Qt::ShiftModifier, 3, 340}};
    desk->HandleMenuCommand(6);
    desk->HandleMenuCommand(6);
    for (int n = 1; n <= 2; ++n) {
        ThrottleWindow *throttle = desk->throttles().window(n);
        ASSERT_NE(throttle, nullptr) << n;
        QWidget *focus[] = {throttle, throttle->locoBox(), throttle->stepBox()};
        for (QWidget *target : focus) {
            for (const Case &c : cases) {
                SCOPED_TRACE(testing::Message() << "throttle " << n << " " << target->metaObject()->className() << " "
                                                << c.item);
                desk->HandleMenuCommand(366 + 1);
                desk->HandleMenuCommand(c.item);
                const QString wanted = pageText();
                desk->HandleMenuCommand(366 + 1);
                ASSERT_NE(pageText(), wanted);
                throttle->activateWindow();
                QApplication::setActiveWindow(throttle);
                target->setFocus();
                typeKey(throttle, Qt::Key_0 + c.digit, c.modifier,
                        c.modifier == Qt::ShiftModifier ? QStringLiteral("§") : QString());
                EXPECT_EQ(pageText(), wanted);
            }
        }
    }
}

// F3, F8, Ctrl+X and Ctrl+K open their windows and close them again; their buttons follow.
TEST_F(DeskKeysTest, WindowKeysOpenAndCloseTheirWindows)
{
    struct Case {
        int key;
        Qt::KeyboardModifier modifier;
        int button;   // 0: no button
        std::function<bool()> open;
    };
    DeskTimetableUi &timetable = desk->timetable();
    DeskMonitorsUi &monitors = desk->monitors();
    const Case cases[] = {
        {Qt::Key_F3, Qt::NoModifier, 58, [&] { return timetable.monitor() != nullptr; }},
        {Qt::Key_F8, Qt::NoModifier, 65, [&] { return monitors.busMonitor() != nullptr; }},
        {Qt::Key_X, Qt::ControlModifier, 64, [&] { return desk->actions().action(64)->isChecked(); }},
        {Qt::Key_K, Qt::ControlModifier, 0, [&] { return timetable.countersWindow() != nullptr; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        ASSERT_FALSE(c.open());
        typeKey(window, c.key, c.modifier);
        EXPECT_TRUE(c.open());
        if (c.button) {
            EXPECT_TRUE(desk->actions().action(c.button)->isChecked());
        }
        typeKey(window, c.key, c.modifier);
        EXPECT_TRUE(waitFor([&] { return !c.open(); }));
        if (c.button) {
            EXPECT_FALSE(desk->actions().action(c.button)->isChecked());
        }
    }
}

// Ctrl+A switches the timetable with its button, unless the desk's preferences switch the
// key off.
TEST_F(DeskKeysTest, CtrlASwitchesTheTimetableUnlessSwitchedOff)
{
    QAction *button = desk->actions().action(7);
    ASSERT_FALSE(button->isChecked());
    typeKey(window, Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(button->isChecked());
    EXPECT_TRUE(waitFor([&] { return desk->timetable().running(); }));
    typeKey(window, Qt::Key_A, Qt::ControlModifier);
    EXPECT_FALSE(button->isChecked());
    EXPECT_TRUE(waitFor([&] { return !desk->timetable().running(); }));
    desk->core().deskPrefs().ctrlA = 1;
    typeKey(window, Qt::Key_A, Qt::ControlModifier);
    EXPECT_FALSE(button->isChecked());
    EXPECT_FALSE(desk->timetable().running());
}

// C draws turntable 1's position box with the position 4.
TEST_F(DeskKeysTest, CDrawsTheFirstTurntablesBox)
{
    desk->core().worker().setStopped(true);   // nothing redraws the box meanwhile
    desk->core().worker().stop();
    const auto &t = desk->core().layout().turntables[1];
    ASSERT_GT(t.x, 0);
    auto box = [&] { return desk->diagram().surface().snapshot().copy(t.x - 28, t.y - 20, 40, 18); };
    const QImage before = box();
    typeKey(window, Qt::Key_C);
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

// F1, the Help menu item and its toolbar button open the page of the desk's language.
TEST_F(DeskKeysTest, HelpOpensThePageOfTheLanguage)
{
    QStringList opened;
    desk->settingsHost().showHelp = [&](const QString &path) {
        opened << path;
        return true;
    };
    const char *pages[] = {"", "opsdeskV3.html", "opsdeskV3_EN.html", "opsdeskV3_IT.html", "opsdeskV3_FR.html"};
    for (int language = 1; language <= 4; ++language) {
        SCOPED_TRACE(language);
        desk->HandleMenuCommand(28 + language);
        opened.clear();
        typeKey(window, Qt::Key_F1);
        desk->actions().action(83)->trigger();
        ASSERT_EQ(opened.size(), 2);
        for (const QString &p : opened) {
            EXPECT_TRUE(p.endsWith(QStringLiteral("Help/") + QString::fromUtf8(pages[language]))) << p.toStdString();
            EXPECT_TRUE(QFileInfo::exists(p));
        }
    }
}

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

// A click on a bit of the bus monitor writes its byte: the left button inverts the bit, the
// right one writes 0, with Ctrl 255.
TEST_F(DeskKeysTest, BusMonitorClicksWriteTheByte)
{
    typeKey(window, Qt::Key_F8);
    BusMonitorWindow *monitor = desk->monitors().busMonitor();
    ASSERT_NE(monitor, nullptr);
    QWidget *view = monitor->childAt(2 + 280, 28 + 45);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->geometry().topLeft(), QPoint(2, 28));
    auto &image = desk->core().link().image();
    auto click = [&](QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
        QMouseEvent press(QEvent::MouseButtonPress, at, view->mapToGlobal(at), button, button, modifiers);
        QApplication::sendEvent(view, &press);
    };
    // Address 12 of line 0: third column, third row; its last digit is bit 0.
    const QPoint bit0(230 + 7 * 7 + 2, 16 + 2 * 14 + 5), bit7(230 + 2, 16 + 2 * 14 + 5);
    const int before = image.get(0, 12);
    click(bit0, Qt::LeftButton, Qt::NoModifier);
    ASSERT_TRUE(waitFor([&] { return image.get(0, 12) == (before ^ 0x01); })) << image.get(0, 12);
    click(bit7, Qt::LeftButton, Qt::NoModifier);
    ASSERT_TRUE(waitFor([&] { return image.get(0, 12) == (before ^ 0x81); })) << image.get(0, 12);
    click(bit7, Qt::RightButton, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([&] { return image.get(0, 12) == 255; })) << image.get(0, 12);
    click(bit0, Qt::RightButton, Qt::NoModifier);
    ASSERT_TRUE(waitFor([&] { return image.get(0, 12) == 0; })) << image.get(0, 12);
    // Between two digits nothing is written.
    click(QPoint(230 + 6, 16 + 2 * 14 + 5), Qt::LeftButton, Qt::NoModifier);
    QApplication::processEvents();
    EXPECT_EQ(image.get(0, 12), 0);
}

// Esc opens the exit dialog; its settings button is disabled while the timetable runs.
TEST_F(DeskKeysTest, ExitDialogSettingsButtonIsOffWhileTheTimetableRuns)
{
    for (bool running : {false, true}) {
        SCOPED_TRACE(running);
        if (desk->timetable().running() != running) {
            desk->actions().action(7)->setChecked(running);
            desk->HandleMenuCommand(7);
        }
        ASSERT_TRUE(waitFor([&] { return desk->timetable().running() == running; }));
        typeKey(window, Qt::Key_Escape);
        QDialog *dialog = desk->exitDialog();
        ASSERT_NE(dialog, nullptr);
        auto *settings = dialog->findChild<QPushButton *>(QStringLiteral("exitSettings"));
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(settings->isEnabled(), !running);
        desk->ExitDesk(2);
        EXPECT_TRUE(waitFor([&] { return desk->exitDialog() == nullptr; }));
    }
}

// The demo's preferences hold no place for the tool windows (all 0): each opens the first
// time at its own default size, not at the 1000 x 700 of a window placed off the screen.
TEST_F(DeskKeysTest, WindowsOpenAtTheirOwnSizeTheFirstTime)
{
    desk->HandleMenuCommand(27);
    ASSERT_TRUE(desk->settingsWindow().isOpen());
    // Its own size: 430 x 425, or what its contents need beyond that.
    const QSize settings = desk->settingsWindow().dialog()->size();
    EXPECT_EQ(settings, desk->settingsWindow().dialog()->size().expandedTo(QSize(430, 425)));
    EXPECT_NE(settings, QSize(1000, 700));
    typeKey(window, Qt::Key_X, Qt::ControlModifier);   // the bus log
    typeKey(window, Qt::Key_F8);                        // the bus monitor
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

// The exit dialog and the block request window hold their whole texts in every language.
TEST_F(DeskKeysTest, FixedWindowsCutNoTextInAnyLanguage)
{
    const char *names[] = {"", "de", "en", "it", "fr"};
    for (int language = 1; language <= 4; ++language) {
        SCOPED_TRACE(language);
        desk->HandleMenuCommand(28 + language);
        typeKey(window, Qt::Key_Escape);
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

// The lists' headings are whole in every language: block list, address usage, route trace.
TEST_F(DeskKeysTest, ListHeadingsAreNotCut)
{
    for (int language = 1; language <= 4; ++language) {
        SCOPED_TRACE(language);
        desk->HandleMenuCommand(28 + language);
        typeKey(window, Qt::Key_L, Qt::ControlModifier);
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
        typeKey(window, Qt::Key_F, Qt::ControlModifier);
        QTableWidget *locos = desk->locoList().window()->list();
        ASSERT_TRUE(locos->isVisible());
        const QFontMetrics locoMetrics(locos->horizontalHeader()->font());
        for (int c = 0; c < locos->columnCount(); ++c) {
            const QString heading = locos->horizontalHeaderItem(c)->text();
            EXPECT_GE(locos->columnWidth(c), locoMetrics.horizontalAdvance(heading) + 8) << heading.toStdString();
        }
        typeKey(window, Qt::Key_F, Qt::ControlModifier);
        // And the bus log's.
        typeKey(window, Qt::Key_X, Qt::ControlModifier);
        QTableView *busLog = desk->monitors().busLog();
        ASSERT_NE(busLog, nullptr);
        const QFontMetrics logMetrics(busLog->horizontalHeader()->font());
        for (int c = 0; c < busLog->model()->columnCount(); ++c) {
            const QString heading = busLog->model()->headerData(c, Qt::Horizontal).toString();
            EXPECT_GE(busLog->columnWidth(c), logMetrics.horizontalAdvance(heading) + 8) << heading.toStdString();
        }
        typeKey(window, Qt::Key_X, Qt::ControlModifier);
        ASSERT_TRUE(waitFor([&] { return desk->monitors().busLog() == nullptr; }));
        desk->blockListWindow()->close();
        desk->HandleMenuCommand(59);
        desk->HandleMenuCommand(60);
    }
}

// A desk whose shipped files lack one: the user is told, in place of nothing happening.
class DeskMissingFileTest : public test::DemoFolderTest {
protected:
    void TearDown() override
    {
        DemoFolderTest::TearDown();
        // The pictures are looked up in the shipped resources again, not in the removed copy.
        platform::DataFolder shipped(folder.string());
        shipped.setResourcePath(KV_RESOURCE_DIR);
        common::ui::setPictureFolder(shipped);
    }
    // A desk on resources without the file or folder; its messages are recorded.
    void makeDeskWithout(const std::string &name)
    {
        const fs::path resources = folder / "resources";
        fs::copy(KV_RESOURCE_DIR, resources, fs::copy_options::recursive);
        fs::remove_all(resources / name);
        platform::DataFolder data(folder.string());
        data.setResourcePath(resources.string());
        DeskController::Options options;
        options.startHubMenu = false;
        desk = std::make_unique<DeskController>(data, platform::SystemClock::instance(), options);
        desk->settingsHost().showMessage = [this](const QString &t, const QString &x) { messages << t + ": " + x; };
    }
    QStringList messages;
};

TEST_F(DeskMissingFileTest, AMissingHelpPageIsReportedInTheDesksLanguage)
{
    makeDeskWithout("Help");
    ASSERT_TRUE(desk->start());
    bool opened = false;
    desk->settingsHost().showHelp = [&](const QString &) { return opened = true; };
    typeKey(desk->mainWindow(), Qt::Key_F1);
    EXPECT_FALSE(opened);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Hilfe: Datei Help/opsdeskV3.html nicht gefunden")});
}

// With nothing on the system that opens a page, F1, the toolbar button and the menu each say
// so in the desk's language, naming the page's path.
TEST_F(DeskMissingFileTest, HelpWithoutALauncherSaysWhereThePageIs)
{
    makeDeskWithout("no-such-file");
    ASSERT_TRUE(desk->start());
    QStringList tried;
    desk->settingsHost().showHelp = [&](const QString &path) {
        tried << path;
        return false;
    };
    typeKey(desk->mainWindow(), Qt::Key_F1);
    desk->actions().action(83)->trigger();
    ASSERT_EQ(tried.size(), 2);
    const QString text = QStringLiteral("Hilfe: Die Hilfeseite kann nicht geöffnet werden (kein Programm zum "
                                        "Anzeigen gefunden):\n") + tried[0];
    EXPECT_EQ(messages, (QStringList{text, text}));
    EXPECT_TRUE(tried[0].endsWith(QStringLiteral("Help/opsdeskV3.html")));
}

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
