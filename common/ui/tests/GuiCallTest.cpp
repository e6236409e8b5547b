#include "common/ui/GuiCall.h"

#include "common/ui/QtTestSupport.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using common::ui::callInGuiThread;
using common::ui::test::waitFor;

namespace {

// A worker thread that asks the GUI thread for a number.
struct GuiCallAsker {
    QObject context;   // lives in the GUI thread
    std::atomic<bool> ending{false};
    std::atomic<int> calls{0};
    std::atomic<int> answer{-1};
    std::thread worker;

    void ask(std::function<int()> call)
    {
        worker = std::thread([this, call] {
            answer = callInGuiThread(
                &context,
                [this, call] {
                    ++calls;
                    return call();
                },
                [this] { return ending.load(); }, 0);
        });
    }
    ~GuiCallAsker()
    {
        ending = true;
        if (worker.joinable())
            worker.join();
    }
};

} // namespace

TEST(GuiCallTest, TheWorkerGetsTheAnswerOfTheGuiThread)
{
    GuiCallAsker asker;
    std::thread::id ranIn;
    asker.ask([&] {
        ranIn = std::this_thread::get_id();
        return 7;
    });
    ASSERT_TRUE(waitFor([&] { return asker.answer == 7; }));
    EXPECT_EQ(ranIn, std::this_thread::get_id());
    // Asked in the GUI thread itself: answered at once.
    EXPECT_EQ(callInGuiThread(&asker.context, [] { return 5; }, [] { return false; }), 5);
}

// The GUI thread does not serve events (it waits for the worker, as a window that ends joins
// its thread): the worker gives up with the safe answer once it is told the program ends, and
// the call it had asked for is never run afterwards.
TEST(GuiCallTest, AWorkerThatIsToEndDoesNotWaitForABusyGuiThread)
{
    GuiCallAsker asker;
    asker.answer = 99;
    asker.ask([] { return 7; });
    asker.ending = true;
    asker.worker.join();
    EXPECT_EQ(asker.answer, 0);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(asker.calls, 0) << "a call given up is not run later";
}

// The call is running (a box is open in its own event loop) when the worker is told to end: the
// worker goes on at once with the safe answer; the box's later answer is dropped.
TEST(GuiCallTest, AWorkerThatIsToEndDoesNotWaitForAnOpenBox)
{
    GuiCallAsker asker;
    bool workerWentOn = false;
    asker.ask([&] {
        QEventLoop box;
        QTimer::singleShot(0, &box, [&] {
            asker.ending = true;
            workerWentOn = waitFor([&] { return asker.answer == 0; });
            box.quit();
        });
        box.exec();
        return 7;
    });
    ASSERT_TRUE(waitFor([&] { return asker.calls == 1 && asker.answer != -1; }));
    EXPECT_TRUE(workerWentOn) << "the worker waited for the box";
    asker.worker.join();
    EXPECT_EQ(asker.answer, 0);
}
