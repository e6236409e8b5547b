#include "SheetCursor.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>

namespace trackdraw {

SheetCursor::SheetCursor(QWidget *canvas, QObject *parent) : QObject(parent), m_canvas(canvas)
{
    if (m_canvas)
        m_canvas->installEventFilter(this);
}

SheetCursor::~SheetCursor()
{
    if (m_canvas) {
        m_canvas->removeEventFilter(this);
        m_canvas->unsetCursor();
    }
}

void SheetCursor::show(SheetPointer pointer)
{
    if (pointer == m_pointer || !m_canvas)
        return;
    m_pointer = pointer;
    switch (pointer) {
    case SheetPointer::Normal: m_canvas->unsetCursor(); break;
    case SheetPointer::Pick: m_canvas->setCursor(Qt::UpArrowCursor); break;
    case SheetPointer::Hidden: m_canvas->setCursor(Qt::BlankCursor); break;
    }
    // A command started from the menu bar takes the pointer onto the sheet at once.
    keepOnSheet(QCursor::pos());
}

QRect SheetCursor::visibleSheet() const
{
    if (!m_canvas)
        return {};
    QRect shown = m_canvas->rect();
    // The canvas sits in the scroll area's viewport, which shows a part of it.
    if (const QWidget *viewport = m_canvas->parentWidget())
        shown &= QRect(m_canvas->mapFrom(viewport, QPoint(0, 0)), viewport->size());
    if (shown.isEmpty())
        return {};
    return QRect(m_canvas->mapToGlobal(shown.topLeft()), shown.size());
}

void SheetCursor::keepOnSheet(QPoint at)
{
    if (!confinesPointer(m_pointer) || !m_canvas || !m_canvas->isVisible())
        return;
    // A dialog, message or menu that the command opens must be reachable.
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return;
    const QRect sheet = visibleSheet();
    if (sheet.isEmpty())
        return;
    if (sheet.contains(at))
        return;
    QCursor::setPos(std::clamp(at.x(), sheet.left(), sheet.right()), std::clamp(at.y(), sheet.top(), sheet.bottom()));
}

bool SheetCursor::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving the visible sheet, or moving outside it with a button held.
    if (watched == m_canvas && event->type() == QEvent::Leave)
        keepOnSheet(QCursor::pos());
    else if (watched == m_canvas && event->type() == QEvent::MouseMove)
        keepOnSheet(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
    return QObject::eventFilter(watched, event);
}

} // namespace trackdraw
