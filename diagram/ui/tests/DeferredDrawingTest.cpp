// Two threads drawing on the one surface: a drawing that finds the surface busy is
// queued and drawn later, never lost.
#include "kvtest/HeldFields.h"
#include "DrawingFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace diagram::ui::test {
namespace {

// Holds the surface open on another thread until released.
class SurfaceHolder {
public:
    // Returns only after the other thread has tried to open the surface, so a test can rely on the
    // surface being busy as soon as holding() is true.
    explicit SurfaceHolder(DiagramSurface &surface)
    {
        m_thread = std::thread([this, &surface] {
            // The access is declared before the lock and so outlives it: at the end of the lambda
            // the mutex is unlocked first, then the surface is closed. Until then the thread
            // sleeps in the wait below with the surface open.
            DiagramSurface::Access access = surface.tryOpen();
            std::unique_lock<std::mutex> lock(m_mutex);
            m_holding = bool(access);
            m_started = true;
            m_changed.notify_all();
            // The predicate covers a release that comes before the wait begins: m_release is then
            // already true and the thread does not sleep.
            m_changed.wait(lock, [this] { return m_release; });
        });
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_started; });
    }
    ~SurfaceHolder() { release(); }
    // Read without the mutex. The flag is written once, before m_started, and the constructor has
    // waited for m_started under the mutex, so the value no longer changes.
    bool holding() const { return m_holding; }
    // Joins the thread, so the surface is free again when this returns. A second call, as from the
    // destructor after an explicit release, finds the thread no longer joinable and does nothing
    // more.
    void release()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_release = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_started = false, m_holding = false, m_release = false;
    std::thread m_thread;
};

// Gives turnout n one part of kind 1. firstPart counts from 1, so it is the size of the part list
// before the push plus one: 1 for an empty list. The part is stored one pixel right of and below
// (x, y); for (100, 200) the tests then probe the symbol at (105, 200).
void addTurnout(Layout &l, int n, int x, int y)
{
    Turnout &t = l.turnouts[size_t(n)];
    t.address = 12;
    t.bit = 1;
    t.firstPart = int32_t(l.turnoutParts.size()) + 1;
    t.partCount = 1;
    TurnoutPart part;
    part.kind = 1;
    part.x = int16_t(x + 1);
    part.y = int16_t(y + 1);
    part.turnout = int16_t(n);
    l.turnoutParts.push_back(part);
}

TEST(DeferredDrawing, BusySurfaceQueuesTheDrawingAndTheWorkerDrawsItLater)
{
    Drawing d;
    addBlock(*d.layout, 1, 50, 100, 250, 100);
    SurfaceHolder holder(d.surface);
    ASSERT_TRUE(holder.holding());

    d.drawing.DrawBlock(1, d.colour(BlockBel), 1);
    ASSERT_EQ(d.surface.deferred().size(), 1u);

    // Still busy: the entry goes back to the end of the list.
    EXPECT_TRUE(d.drawing.DrawOneDeferred());
    ASSERT_EQ(d.surface.deferred().size(), 1u);

    holder.release();
    // Releasing the surface draws nothing by itself; the entry waits until somebody calls
    // DrawOneDeferred.
    EXPECT_EQ(pixel(d.image(), 150, 100), d.colour(Hintergrund));
    // The result tells whether an entry was taken, not whether it was drawn: it was true above
    // with the surface still busy, is true here, and is false once the list is empty.
    EXPECT_TRUE(d.drawing.DrawOneDeferred());
    EXPECT_EQ(pixel(d.image(), 150, 100), d.colour(BlockBel));
    EXPECT_TRUE(d.surface.deferred().empty());
    EXPECT_FALSE(d.drawing.DrawOneDeferred());
}

TEST(DeferredDrawing, EveryKindIsQueuedWithItsArguments)
{
    Drawing d;
    addBlock(*d.layout, 1, 50, 100, 250, 100);
    addTurnout(*d.layout, 2, 100, 200);
    d.layout->signals[3].firstPart = 1;
    d.layout->signals[3].partCount = 0;
    d.layout->leds[4].partCount = 1;
    d.layout->ledParts.push_back({});
    d.layout->turntables[1].x = 300;
    d.layout->turntables[1].y = 200;
    std::vector<DeferredDraw> queued;
    {
        SurfaceHolder holder(d.surface);
        d.drawing.DrawBlock(1, 0x123456, 1);
        d.drawing.DrawTurnout(2, 1, 0, 1);
        d.drawing.DrawSignal(3, 1);
        d.drawing.DrawButton(9, 1);
        d.drawing.DrawLed(4, 1);
        d.drawing.UpdateLedImage(4);
        d.drawing.DrawTurntableState(1, 5, 1, 0x0000FF);
        // Takes the entries straight from the list. DrawOneDeferred would put each one back while
        // the holder has the surface, and the loop would not end.
        while (auto e = d.surface.deferred().takeFirst())
            queued.push_back(*e);
    }
    // One row for each call above, in call order. The two LED entries differ only in their
    // arguments: DrawLed leaves 0, 1 and UpdateLedImage leaves 1, 0. The turntable entry keeps the
    // position 5 and the colour.
    struct Want {
        int kind, number, arg1, arg2, arg3;
    } want[] = {
        {DeferBlock, 1, 0x123456, 1, 0}, {DeferTurnout, 2, 1, 0, 1}, {DeferSignal, 3, 1, 0, 0},
        {DeferButton, 9, 1, 0, 0},       {DeferLed, 4, 0, 1, 0},     {DeferLed, 4, 1, 0, 0},
        {DeferTurntable, 1, 5, 0x0000FF, 0},
    };
    ASSERT_EQ(queued.size(), std::size(want));
    for (size_t i = 0; i < queued.size(); ++i) {
        EXPECT_EQ(queued[i].kind, want[i].kind) << i;
        EXPECT_EQ(queued[i].number, want[i].number) << i;
        EXPECT_EQ(queued[i].arg1, want[i].arg1) << i;
        EXPECT_EQ(queued[i].arg2, want[i].arg2) << i;
        EXPECT_EQ(queued[i].arg3, want[i].arg3) << i;
    }
}

TEST(DeferredDrawing, QueuedTurnoutKeepsItsSwitchingColour)
{
    Drawing d;
    addTurnout(*d.layout, 2, 100, 200);
    {
        SurfaceHolder holder(d.surface);
        d.drawing.DrawTurnout(2, 1, 0, 1);
    }
    // Runs after the holder's scope has ended, since with the surface still held each call would
    // requeue the entry and return true without end.
    while (d.drawing.DrawOneDeferred()) {
    }
    EXPECT_EQ(pixel(d.image(), 105, 200), d.colour(WeicheSchalt));
}

TEST(DeferredDrawing, TwoThreadsDrawingAtOnceLoseNothing)
{
    // Block b lies on row 5 * b + 10, from 15 to 610. A free line of seven rows reaches three rows
    // to each side, so a neighbour five rows away cannot cover the middle row probed at the end.
    constexpr int Blocks = 120;
    Drawing d(800, 700);
    for (int b = 1; b <= Blocks; ++b) {
        const int y = 5 * b + 10;
        addBlock(*d.layout, b, 20, y, 700, y);
    }
    addTurnout(*d.layout, 1, 750, 50);
    d.layout->turnouts[1].address = 12;

    std::atomic<bool> guiDone{false};
    // The GUI thread redraws everything while the worker requests blocks and switches
    // the turnout, drawing each change alone as the state machines do.
    std::thread gui([&] {
        for (int i = 0; i < 15; ++i)
            d.drawing.RedrawDiagram();
        guiDone = true;
    });
    std::thread worker([&] {
        for (int b = 1; b <= Blocks; ++b) {
            {
                // The state changes between the full redraws, which read it with the
                // surface open.
                DiagramSurface::Access between = d.surface.open();
                // State 2 makes later full redraws paint the block as requested too, so the
                // expected colour does not depend on which thread draws last.
                kvtest::held(d.layout->blocks[size_t(b)].state) = 2;
            }
            d.drawing.DrawBlock(b, d.colour(BlockAngef), 1);
            d.drawing.DrawTurnout(1, 1, 0, 1);
            d.drawing.DrawOneDeferred();
        }
        // An empty list does not end this loop, because drawings may still be waiting for the
        // surface while the GUI thread redraws.
        while (!guiDone)
            d.drawing.DrawOneDeferred();
    });
    gui.join();
    worker.join();
    // A full redraw may have painted the turnout after the worker's last request, so it is
    // requested once more before the rest of the list is drawn.
    d.drawing.DrawTurnout(1, 1, 0, 1);
    while (d.drawing.DrawOneDeferred()) {
    }
    const QImage image = d.image();
    for (int b = 1; b <= Blocks; ++b)
        ASSERT_EQ(pixel(image, 360, 5 * b + 10), d.colour(BlockAngef)) << "block " << b;
    EXPECT_EQ(pixel(image, 755, 50), d.colour(WeicheSchalt));
}

TEST(DeferredDrawing, AFullRedrawWaitsForTheWorkersDrawingBlock)
{
    Drawing d;
    addBlock(*d.layout, 1, 50, 100, 250, 100);
    std::atomic<bool> redrawn{false};
    // Declared outside the holder's scope because it must be joined after the holder is gone. A
    // join inside would wait for a redraw that itself waits for the surface.
    std::thread gui;
    {
        SurfaceHolder holder(d.surface);
        gui = std::thread([&] {
            d.drawing.RedrawDiagram();
            redrawn = true;
        });
        // Gives a redraw that does not wait the time to finish and be noticed. A thread that
        // starts late cannot make the check fail.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(redrawn) << "the full redraw must not draw while the surface is open elsewhere";
    }
    gui.join();
    EXPECT_TRUE(redrawn);
    EXPECT_EQ(pixel(d.image(), 150, 100), d.colour(BlockFrei));
}

} // namespace
} // namespace diagram::ui::test
