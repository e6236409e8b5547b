// The desk's status fields clicked, and its state saved with Ctrl+S after a layout switch
// that did not happen, on the X server's mouse and keyboard.
#include "DeskTestSupport.h"

#include "../../tests/NetTestSupport.h"

#include "common/ui/RealInput.h"

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace opsdesk {
namespace {

namespace fs = std::filesystem;
using common::ui::test::chooseFile;
using common::ui::test::clickAt;
using common::ui::test::pressKeys;
using common::ui::test::settle;
using common::ui::test::showFocused;
using common::ui::test::whenShown;
using test::waitFor;
using test::whilePaused;

// Runs a started desk under real clicks and key presses and checks what the user gets to see and
// which state files land in the folder. Pop-up menus, file requesters and message boxes are
// handled by callbacks given to whenShown before the step that opens them; each callback notes
// what it saw and closes the window, and the test then checks the notes. Typed keys need the
// focused main window, so the fixture focuses it first, and a test does so again after a dialog.
// The server test builds its own desk in each pass, because the port has to be in the preferences
// beforehand.
class DeskStartXcbTest : public test::StartedDeskTest {
protected:
    void SetUp() override
    {
        StartedDeskTest::SetUp();
        ASSERT_TRUE(showFocused(*window));
    }
};

// A left click on a status field opens its menu; the log field only shows the time anew.
TEST_F(DeskStartXcbTest, StatusFieldClicksOpenTheirMenus)
{
    struct Case {
        // Index passed to statusField(); only the first menu entry is compared, so a menu may hold
        // further ones.
        int field;
        QString firstItem;
    };
    const Case cases[] = {{0, QStringLiteral("Seite 01")},
                          {2, QStringLiteral("Blinkt: Fahrstraßen-Start gewählt")},
                          {4, QStringLiteral("Datum und Uhrzeit des Rechners")}};
    for (const Case &c : cases) {
        QStringList shown;
        // Registered before the click so that the menu cannot open unseen. The texts are copied
        // out while the menu is still there, and closing it frees the mouse for the next field.
        whenShown<QMenu>([&shown](QMenu *menu) {
            for (QAction *a : menu->actions())
                shown << a->text();
            menu->close();
        });
        ASSERT_TRUE(clickAt(desk->mainWindow()->statusField(c.field), QPoint(2, 2)));
        ASSERT_TRUE(waitFor([&] { return !shown.isEmpty(); })) << c.field;
        EXPECT_EQ(shown.first(), c.firstItem) << c.field;
    }
    QLabel *log = desk->mainWindow()->statusField(5);
    desk->core().PostLogText("something");
    // The text must be on the field before the click; otherwise the wait for its disappearance
    // below would succeed at once and prove nothing.
    ASSERT_TRUE(waitFor([&] { return log->text().contains(QStringLiteral("something")); }));
    ASSERT_TRUE(clickAt(log, QPoint(2, 2)));
    EXPECT_TRUE(waitFor([&] { return !log->text().contains(QStringLiteral("something")); }));
    EXPECT_FALSE(log->text().trimmed().isEmpty());   // the time
}

// The desk on preferences that name a server port, started by the test.
using DeskServerFieldXcbTest = test::DemoFolderTest;
// The network field's pop-up tells whether the server runs, on which host and port.
TEST_F(DeskServerFieldXcbTest, ThePopUpShowsTheServersState)
{
    for (bool running : {true, false}) {
        SCOPED_TRACE(running);
        const int taken = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_ANY);
        // Port 0 in the zeroed address lets the system pick a free port. Listening on it keeps it
        // occupied, so the desk's server cannot have it; getsockname then tells which port it was.
        // In the running pass the socket stays unbound and blocks nothing.
        if (!running) {
            ASSERT_EQ(::bind(taken, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
            ASSERT_EQ(::listen(taken, 1), 0);
            socklen_t len = sizeof addr;
            ::getsockname(taken, reinterpret_cast<sockaddr *>(&addr), &len);
        }
        // The socket address holds the port in network byte order, hence ntohs.
        const int port = running ? nettest::freePort() : ntohs(addr.sin_port);
        // The preferences are written before the desk is made, and the previous pass's desk is
        // destroyed before its successor is built.
        serveOn(port);
        desk.reset();
        makeDesk();
        ASSERT_TRUE(desk->start());
        // start() succeeds in both passes, even with the port taken, so the server's state is
        // checked separately.
        ASSERT_EQ(desk->core().netServer().running(), running);
        ASSERT_TRUE(showFocused(*desk->mainWindow()));
        // Zero-filled and one byte longer than the length passed on, so a cut-off host name still
        // ends in a null.
        char host[256] = {};
        ::gethostname(host, sizeof host - 1);
        QStringList shown;
        whenShown<QMenu>([&shown](QMenu *menu) {
            for (QAction *a : menu->actions())
                shown << a->text();
            menu->close();
        });
        ASSERT_TRUE(clickAt(desk->mainWindow()->statusField(1), QPoint(2, 2)));
        ASSERT_TRUE(waitFor([&] { return !shown.isEmpty(); }));
        const QString expected = running ? QStringLiteral("Netzwerk-Server läuft auf %1, Port %2")
                                               .arg(QString::fromLocal8Bit(host))
                                               .arg(port)
                                         : QStringLiteral("Netzwerk-Server aus");
        // Comparing whole lists also requires that the pop-up has exactly one entry.
        EXPECT_EQ(shown, QStringList{expected});
        desk->ExitDesk(3);
        ::close(taken);
    }
}

TEST_F(DeskStartXcbTest, ACancelledOrRefusedOpenKeepsTheLayoutAndWhereItsStateGoes)
{
    const fs::path other = folder / "Other.txt";
    std::ofstream(other, std::ios::binary) << "not a diagram\r\n";
    const std::string path = desk->core().diagramPath;
    const QString title = desk->mainWindow()->windowTitle();
    ASSERT_FALSE(path.empty());
    // Counts the .dat files whose names start with prefix: "Demo_BlS.dat" adds 1 for "Demo_" and 0
    // for "Other_", while "Other.txt" adds 0 for both.
    auto stateFiles = [&](const std::string &prefix) {
        int n = 0;
        for (const auto &e : fs::directory_iterator(folder)) {
            const std::string name = e.path().filename().string();
            n += name.rfind(prefix, 0) == 0 && e.path().extension() == ".dat";
        }
        return n;
    };
    for (bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "refused");
        // Clears the state files of the previous pass, so that those counted after Ctrl+S were
        // written in this one.
        for (const auto &e : fs::directory_iterator(folder))
            if (e.path().filename().string().rfind("Demo_", 0) == 0 && e.path().extension() == ".dat")
                fs::remove(e.path());
        bool asked = false;
        whenShown<QFileDialog>([&](QFileDialog *d) {
            asked = true;
            if (cancel) {
                d->reject();
                return;
            }
            chooseFile(*d, QString::fromStdString(other.string()));
        });
        bool warned = false;
        if (!cancel)
            whenShown<QMessageBox>([&](QMessageBox *m) {
                warned = true;
                m->accept();
            });
        // The checks follow without a wait, so the requester, and in the refused pass the message
        // box, must be dealt with before this call returns.
        desk->HandleMenuCommand(3);
        EXPECT_TRUE(asked);
        EXPECT_EQ(warned, !cancel);
        EXPECT_EQ(desk->core().diagramPath, path);
        EXPECT_EQ(desk->mainWindow()->windowTitle(), title);
        // The worker owns the layout, so the flag is read while it is paused.
        EXPECT_EQ(whilePaused(*desk, [&] { return desk->core().layout().diagramLoaded; }), 1);
        // The chain stops at the first failure: focus returns to the main window, the keys are
        // typed, and events settle before the files are counted.
        ASSERT_TRUE(showFocused(*desk->mainWindow()) && pressKeys(QStringLiteral("ctrl+s")) && settle());
        EXPECT_GT(stateFiles("Demo_"), 0);
        EXPECT_EQ(stateFiles("Other_"), 0);
    }
    fs::remove(folder / "Demo_BlS.dat");
    desk->ExitDesk(3);
    EXPECT_GT(stateFiles("Demo_"), 0);
    // Leaving the desk must not write state under the refused layout's name either.
    EXPECT_EQ(stateFiles("Other_"), 0);
}

} // namespace
} // namespace opsdesk
