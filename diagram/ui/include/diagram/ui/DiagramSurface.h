#pragma once

#include "diagram/DeferredDraw.h"

#include <QImage>
#include <QPainter>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// The diagram surface: one image shared by the GUI thread (full redraws) and the
// worker (single-object redraws). Drawing on it needs an open drawing block; a
// redraw that cannot open one because the other thread is drawing is appended to the
// deferred list, which the owner drains one entry at a time.
namespace diagram::ui {

class DiagramSurface {
public:
    // An open drawing block: holds the lock and a painter on the image. Closes on
    // destruction. Empty (false) when the surface was busy.
    class Access {
    public:
        Access() = default;
        Access(Access &&other) noexcept;
        Access &operator=(Access &&other) noexcept;
        Access(const Access &) = delete;
        Access &operator=(const Access &) = delete;
        ~Access() { close(); }
        explicit operator bool() const { return m_painter != nullptr; }
        QPainter &painter() { return *m_painter; }
        // Ends the painter and gives the surface free; an empty access stays empty.
        void close();

    private:
        friend class DiagramSurface;
        DiagramSurface *m_surface = nullptr;
        std::unique_lock<std::mutex> m_lock;
        std::unique_ptr<QPainter> m_painter;
    };

    DiagramSurface() = default;
    DiagramSurface(const DiagramSurface &) = delete;
    DiagramSurface &operator=(const DiagramSurface &) = delete;

    // Makes the image anew, filled with the background (RGB). False when the image
    // could not be had (no memory for that size); the surface is then empty. A 16-bit
    // format halves the memory of a large sheet.
    bool create(int width, int height, QColor background, QImage::Format format = QImage::Format_RGB32);
    // Fills the whole image.
    void fill(QColor colour);

    // Opens a drawing block unless another is open (never waits).
    Access tryOpen();
    // Opens a drawing block, waiting for the other thread's block to close.
    Access open();
    // True while the calling thread has a drawing block open.
    bool heldByThisThread() const { return m_owner.load() == std::this_thread::get_id(); }

    int width() const { return m_width; }
    int height() const { return m_height; }

    DeferredDrawList &deferred() { return m_deferred; }

    // A copy of the image (waits for an open block to close).
    QImage snapshot();
    // Paints the part of the image in rect onto a widget's painter.
    void paintTo(QPainter &painter, const QRect &rect);

    // Called after a drawing block closed that changed the picture; may run on any thread.
    void setChangedCallback(std::function<void()> callback) { m_changed = std::move(callback); }
    void notifyChanged();

private:
    Access makeAccess(std::unique_lock<std::mutex> lock);

    std::mutex m_mutex;
    std::atomic<std::thread::id> m_owner{};
    QImage m_image;
    int m_width = 0, m_height = 0;
    DeferredDrawList m_deferred;
    std::function<void()> m_changed;
};

} // namespace diagram::ui
