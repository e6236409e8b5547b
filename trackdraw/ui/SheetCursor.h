#pragma once

#include "trackdraw/SheetPointer.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>

class QWidget;

namespace trackdraw {

// The one place that gives the sheet its pointer: the shape a running command wants (the
// up arrow while it picks, none while it moves) and, while either runs, the pointer kept on
// the visible part of the sheet. Qt grabs no pointer with confinement, so a pointer that
// leaves the visible sheet is put back at the nearest point inside; while a dialog, message
// or menu is open it may go anywhere.
class SheetCursor : public QObject {
    Q_OBJECT
public:
    explicit SheetCursor(QWidget *canvas, QObject *parent = nullptr);
    ~SheetCursor() override;

    void show(SheetPointer pointer);
    SheetPointer shown() const { return m_pointer; }
    // The part of the sheet the view shows, in screen coordinates.
    QRect visibleSheet() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Puts the pointer, now at `at` on the screen, back on the visible sheet.
    void keepOnSheet(QPoint at);

    QPointer<QWidget> m_canvas;
    SheetPointer m_pointer = SheetPointer::Normal;
};

} // namespace trackdraw
