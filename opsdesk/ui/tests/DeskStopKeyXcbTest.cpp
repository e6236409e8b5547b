// The stop key works in every window of the desk, typed on the X server's keyboard: also in
// the file requester of a layout switch and in a message box, which hold the input of the
// main window while they are open.
#include "DeskTestSupport.h"

#include "common/ui/RealInput.h"

#include "buslink/BusTables.h"
#include "buslink/OperatingState.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace opsdesk {
namespace {

using common::ui::test::pressKeys;
using common::ui::test::showFocused;
using test::waitFor;

class DeskStopKeyXcbTest : public test::StartedDeskTest {
protected:
    void SetUp() override
    {
        StartedDeskTest::SetUp();
        ASSERT_TRUE(showFocused(*window));
        desk->actions().action(5)->setChecked(true);
        desk->HandleMenuCommand(5);
        ASSERT_TRUE(waitFor([&] { return powerByte() == 128; }));
    }

    int powerByte() { return desk->core().link().image().get(0, buslink::kStationPowerAddress); }

    // Opens a modal window with open(); once it shows, Ctrl+N is typed into it. True when the
    // station power went off while the window was open.
    bool stopTypedInto(const std::function<void()> &open)
    {
        bool opened = false, stopped = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!modal || opened)
                return;
            opened = true;
            poll.stop();
            if (showFocused(*modal) && pressKeys(QStringLiteral("ctrl+n")))
                stopped = waitFor([&] { return powerByte() == 0; }, 5000) && modal->isVisible();
            modal->reject();
        });
        poll.start(20);
        open();
        EXPECT_TRUE(opened) << "no modal window opened";
        return stopped;
    }
};

TEST_F(DeskStopKeyXcbTest, CtrlNStopsWhileTheFileRequesterIsOpen)
{
    EXPECT_TRUE(stopTypedInto([&] { desk->HandleMenuCommand(3); }));
    EXPECT_FALSE(desk->actions().action(5)->isChecked());
}

TEST_F(DeskStopKeyXcbTest, CtrlNStopsWhileTheBoxOfAFailingSaveIsOpen)
{
    namespace fs = std::filesystem;
    const auto path = buslink::operatingStatePath(desk->core().diagramPath, buslink::StateGroup::Blocks);
    fs::remove(path);
    fs::create_directory(path);
    EXPECT_TRUE(stopTypedInto([&] { pressKeys(QStringLiteral("ctrl+s")); }));
}

} // namespace
} // namespace opsdesk
