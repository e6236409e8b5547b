// What every list window of the editor shares: its place remembered under its own number
// and its print button.
#include "AddressUsageWindow.h"
#include "BlockListWindow.h"
#include "EditorFixture.h"
#include "LedEditor.h"
#include "LedListWindow.h"
#include "PushButtonListWindow.h"
#include "PushButtonTools.h"
#include "SignalListWindow.h"
#include "SignalTools.h"
#include "TurnoutEditor.h"
#include "TurnoutListWindow.h"

#include <QPushButton>

using namespace trackdraw;
using namespace trackdraw::test;

namespace {

// Ties each list window to the command that opens it, the number its place is stored under and a
// way to fetch it.
struct ListCase {
    const char *name;
    int command;
    int windowNumber;
    // Takes the controller as an argument because the table is static and outlives the controller
    // of a single test. It is called after the command has run.
    std::function<ElementListWindow *(EditorController &)> window;
};

const std::vector<ListCase> &listCases()
{
    static const std::vector<ListCase> cases = {
        {"address usage", 47, AddressUsageWindow::kWindowNumber,
         [](EditorController &e) { return e.addressUsageWindow(); }},
        {"sections", 48, BlockListWindow::kWindowNumber, [](EditorController &e) { return e.blockListWindow(); }},
        {"turnouts", 49, TurnoutListWindow::kWindowNumber,
         [](EditorController &e) { return e.turnouts().listWindow(); }},
        {"signals", 50, SignalListWindow::kWindowNumber,
         [](EditorController &e) { return e.signalTools().listWindow(); }},
        {"push buttons", 51, PushButtonListWindow::kWindowNumber,
         [](EditorController &e) { return e.pushButtonTools().listWindow(); }},
        {"LEDs", 52, LedListWindow::kWindowNumber, [](EditorController &e) { return e.leds()->listWindow(); }},
    };
    return cases;
}

} // namespace

TEST_F(Editor, EveryListRemembersItsPlaceUnderItsOwnNumberAndPrints)
{
    EditorController &e = start();
    // A reference, so the reads below see what closing a window writes; the copy taken before each
    // close stays as it was.
    common::WindowGeometryTable &windows = e.generalPreferences().windows;
    int shift = 0;
    for (const ListCase &c : listCases()) {
        SCOPED_TRACE(c.name);
        e.command(c.command);
        ElementListWindow *w = c.window(e);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isVisible());
        EXPECT_GT(w->table()->topLevelItemCount(), 0);

        // Closed at its own place, the entry of its number holds it, and no other entry.
        const common::WindowGeometryTable before = windows;
        // Each window gets its own place, (30, 60), then (37, 67), up to (65, 95) for the sixth,
        // so a place stored by another window cannot pass for this one's.
        const QPoint place(30 + shift, 60 + shift);
        shift += 7;
        w->move(place);
        w->close();
        ASSERT_NE(windows.entry(c.windowNumber), nullptr);
        EXPECT_EQ(QPoint(windows.entry(c.windowNumber)->x, windows.entry(c.windowNumber)->y), place);
        for (int n = 0; n < common::WindowGeometryTable::kCount; ++n)
            if (n != c.windowNumber) {
                EXPECT_EQ(windows.entry(n)->x, before.entry(n)->x) << n;
                EXPECT_EQ(windows.entry(n)->y, before.entry(n)->y) << n;
            }
        // The same command must show the window again at the stored place. The pointer fetched
        // before the close is used again here.
        e.command(c.command);
        EXPECT_EQ(w->pos(), place);

        // The print button prints the listed rows under the diagram's name.
        std::filesystem::remove(file("picture.pdf"));
        // The file was removed just before, so one left by the previous window cannot satisfy the
        // check.
        w->printButton()->click();
        EXPECT_TRUE(std::filesystem::exists(file("picture.pdf")));
        const QStringList pages = common::ui::test::pdfTextPages(QString::fromStdString(file("picture.pdf")));
        // With no page text to read, only the file's existence is checked.
        if (!pages.isEmpty()) {
            EXPECT_TRUE(pages.front().contains(QStringLiteral("Stellwerk: ")));
        }
        w->close();
    }
}
