/*
 * Guards one QImage with a mutex, so that drawing into it and painting it to a widget cannot
 * overlap. Drawing code calls open() or tryOpen() and gets an Access, which keeps the lock and a
 * QPainter on the image until it is closed. The other methods that touch the image lock just for
 * their own duration. The mutex is not recursive, so a thread must close its Access before it
 * calls create(), fill(), snapshot() or paintTo().
 */
#include "diagram/ui/DiagramSurface.h"

namespace diagram::ui {

DiagramSurface::Access::Access(Access &&other) noexcept
    : m_surface(other.m_surface), m_lock(std::move(other.m_lock)), m_painter(std::move(other.m_painter))
{
    other.m_surface = nullptr;
}

DiagramSurface::Access &DiagramSurface::Access::operator=(Access &&other) noexcept
{
    if (this != &other) {
        close();
        m_surface = other.m_surface;
        m_lock = std::move(other.m_lock);
        m_painter = std::move(other.m_painter);
        other.m_surface = nullptr;
    }
    return *this;
}

void DiagramSurface::Access::close()
{
    // The painter ends before the unlock because it draws on the image that the lock protects. A
    // second call finds neither painter nor lock and changes nothing.
    if (m_painter) {
        m_painter->end();
        m_painter.reset();
        // The owner is cleared before the lock is given up, so that it never names a
        // thread that no longer holds the surface.
        m_surface->m_owner.store(std::thread::id());
    }
    if (m_lock.owns_lock())
        m_lock.unlock();
    m_surface = nullptr;
}

DiagramSurface::Access DiagramSurface::makeAccess(std::unique_lock<std::mutex> lock)
{
    Access a;
    // On this return the destructor of lock gives the mutex back if it was taken.
    if (!lock.owns_lock() || m_image.isNull())
        return a;
    a.m_surface = this;
    a.m_lock = std::move(lock);
    a.m_painter = std::make_unique<QPainter>(&m_image);
    m_owner.store(std::this_thread::get_id());
    return a;
}

bool DiagramSurface::create(int width, int height, QColor background, QImage::Format format)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_image = QImage(width, height, format);
    if (m_image.isNull()) {
        m_width = m_height = 0;
        return false;
    }
    m_image.fill(background);
    m_width = width;
    m_height = height;
    return true;
}

void DiagramSurface::fill(QColor colour)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_image.fill(colour);
}

DiagramSurface::Access DiagramSurface::tryOpen()
{
    // Trying a std::mutex that the same thread already owns is undefined, so the owner is checked
    // first.
    if (heldByThisThread())
        return {};
    return makeAccess(std::unique_lock<std::mutex>(m_mutex, std::try_to_lock));
}

DiagramSurface::Access DiagramSurface::open()
{
    if (heldByThisThread())
        return {};
    return makeAccess(std::unique_lock<std::mutex>(m_mutex));
}

QImage DiagramSurface::snapshot()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_image.copy();
}

void DiagramSurface::paintTo(QPainter &painter, const QRect &rect)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // rect is both target and source: a rect at (10, 20) shows the pixels from (10, 20) at that
    // same place, unscaled.
    if (!m_image.isNull())
        painter.drawImage(rect.topLeft(), m_image, rect);
}

void DiagramSurface::notifyChanged()
{
    if (m_changed)
        m_changed();
}

} // namespace diagram::ui
