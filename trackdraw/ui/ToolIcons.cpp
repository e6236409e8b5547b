/*
 * Draws the pictures of the tool buttons in code, so no image files are needed. toolIcon paints
 * one 19 x 19 pixmap per call, picks the drawing by command id and returns it as an icon. Pen and
 * brush hold until they are set again, and later shapes cover earlier ones, so the order of the
 * calls is part of each picture.
 */
#include "ToolIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace trackdraw {

namespace {

const QColor kInk(0x20, 0x20, 0x20);
const QColor kTrack(0x00, 0x60, 0xC0);

// A sheet with its upper right corner cut off, from (12, 1) to (15, 4). It leaves its own pen and
// brush set on p, so a caller that draws on has to set its own.
void document(QPainter &p)
{
    p.setPen(kInk);
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygon({{4, 1}, {12, 1}, {15, 4}, {15, 17}, {4, 17}}));
}

} // namespace

// An id without a case yields a fully transparent icon, not a null one, so a new button stays
// blank until it gets a case here.
QIcon toolIcon(int id)
{
    QPixmap pm(19, 19);
    // A new pixmap has undefined contents, so it is cleared before anything is painted. The middle
    // of its 19 pixels lies at 9.5.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    switch (id) {
    case 8: // new
        document(p);
        p.setPen(QPen(QColor(0x00, 0x90, 0x00), 2));
        p.drawLine(7, 9, 13, 9);
        p.drawLine(10, 6, 10, 12);
        break;
    case 3: // open
        p.setPen(kInk);
        p.setBrush(QColor(0xF0, 0xC8, 0x50));
        p.drawPolygon(QPolygon({{1, 5}, {7, 5}, {9, 7}, {17, 7}, {17, 16}, {1, 16}}));
        break;
    case 9: // save
        p.setPen(kInk);
        p.setBrush(QColor(0x30, 0x50, 0xA0));
        p.drawRect(2, 2, 15, 15);
        p.setBrush(Qt::white);
        p.drawRect(5, 2, 9, 6);
        p.drawRect(5, 11, 9, 6);
        break;
    case 27: { // settings: a cog
        p.setPen(QPen(kInk, 3));
        // Four bars through the middle at 0, 45, 90 and 135 degrees make the eight teeth. save and
        // restore undo the shift and the turn each time; without them the second bar would start
        // from an already moved origin.
        for (int a = 0; a < 180; a += 45) {
            p.save();
            p.translate(9.5, 9.5);
            p.rotate(a);
            p.drawLine(-8, 0, 8, 0);
            p.restore();
        }
        p.setPen(kInk);
        // The disc of radius 5.5 covers the inner part of the bars, which reach out to 8, so their
        // ends stand out as teeth.
        p.setBrush(QColor(0xB0, 0xB0, 0xB0));
        p.drawEllipse(QPointF(9.5, 9.5), 5.5, 5.5);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(9.5, 9.5), 2, 2);
        break;
    }
    case 12: // print
        p.setPen(kInk);
        p.setBrush(Qt::white);
        p.drawRect(5, 1, 9, 7);
        p.setBrush(QColor(0x90, 0x90, 0x90));
        p.drawRect(1, 7, 17, 7);
        // The lower sheet is painted after the grey body, which it overlaps from y 12 to 14.
        p.setBrush(Qt::white);
        p.drawRect(5, 12, 9, 6);
        break;
    case 15: // select: an arrow
        p.setPen(kInk);
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygon({{5, 2}, {5, 16}, {8, 13}, {11, 18}, {13, 17}, {10, 12}, {14, 12}}));
        break;
    case 16: // track
        p.setPen(QPen(kTrack, 3));
        p.drawLine(1, 14, 8, 14);
        p.drawLine(8, 14, 17, 5);
        break;
    case 17: // turnout
        p.setPen(QPen(kTrack, 3));
        p.drawLine(1, 12, 18, 12);
        p.setPen(QPen(QColor(0xC0, 0x40, 0x00), 3));
        p.drawLine(6, 12, 15, 3);
        break;
    case 18: // signal
        p.setPen(QPen(kInk, 2));
        p.drawLine(9, 10, 9, 18);
        p.setBrush(Qt::black);
        p.drawRoundedRect(5, 1, 9, 10, 2, 2);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::red);
        p.drawEllipse(QPointF(9.5, 4), 2, 2);
        p.setBrush(Qt::green);
        p.drawEllipse(QPointF(9.5, 8), 2, 2);
        break;
    case 19: // push button
        p.setPen(kInk);
        p.setBrush(QColor(0xC0, 0xC0, 0xC0));
        p.drawRect(3, 3, 13, 13);
        p.setBrush(QColor(0xFF, 0x00, 0x00));
        p.drawRect(6, 6, 7, 7);
        break;
    case 20: // LED
        p.setPen(kInk);
        p.setBrush(QColor(0xFF, 0x40, 0x40));
        p.drawEllipse(QPointF(9.5, 9.5), 6, 6);
        break;
    case 21: { // text
        QFont f = p.font();
        f.setPixelSize(16);
        f.setBold(true);
        p.setFont(f);
        p.setPen(kInk);
        p.drawText(QRect(0, 0, 19, 19), Qt::AlignCenter, QStringLiteral("A"));
        break;
    }
    case 22: // free graphics
        p.setPen(QPen(QColor(0x80, 0x00, 0x80), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(2, 6, 9, 9);
        p.drawEllipse(QPointF(12.5, 7.5), 5, 5);
        break;
    case 24: // text display
        p.setPen(kInk);
        p.setBrush(Qt::black);
        p.drawRect(1, 5, 17, 9);
        p.setPen(QColor(0xFF, 0xC0, 0x00));
        p.drawLine(4, 9, 15, 9);
        break;
    case 25: // turntable
        p.setPen(QPen(kInk, 1));
        p.setBrush(QColor(0x90, 0x90, 0x90));
        p.drawEllipse(QPointF(9.5, 9.5), 8, 8);
        p.setPen(QPen(kTrack, 3));
        p.drawLine(3, 15, 16, 4);
        break;
    case 26: // level crossing
        p.setPen(QPen(kTrack, 3));
        p.drawLine(1, 10, 18, 10);
        p.setPen(QPen(Qt::red, 2));
        p.drawLine(5, 3, 5, 17);
        p.drawLine(14, 3, 14, 17);
        break;
    case 55: // address labels
        p.setPen(kInk);
        p.drawText(QRect(0, 0, 19, 19), Qt::AlignCenter, QStringLiteral("12"));
        break;
    case 56: { // redraw
        p.setPen(QPen(QColor(0x00, 0x80, 0x00), 2));
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock: this
        // one runs from 30 to 320 degrees, and the arrowhead sits by its start at the upper right.
        p.drawArc(QRectF(3, 3, 13, 13), 30 * 16, 290 * 16);
        p.setBrush(QColor(0x00, 0x80, 0x00));
        p.drawPolygon(QPolygon({{13, 1}, {17, 6}, {11, 6}}));
        break;
    }
    case 23: // elements
        p.setPen(kInk);
        p.setBrush(QColor(0xE0, 0xE0, 0xFF));
        p.drawRect(2, 2, 6, 6);
        p.drawRect(11, 2, 6, 6);
        p.drawRect(2, 11, 6, 6);
        p.drawRect(11, 11, 6, 6);
        break;
    case 57: // lists
        p.setPen(QPen(kInk, 2));
        for (int y = 4; y <= 16; y += 4)
            p.drawLine(3, y, 16, y);
        break;
    case 83: { // help
        p.setPen(kInk);
        p.setBrush(QColor(0x30, 0x70, 0xD0));
        p.drawEllipse(QPointF(9.5, 9.5), 8, 8);
        QFont f = p.font();
        f.setPixelSize(13);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, 19, 19), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    case 84: // quit
        p.setPen(QPen(QColor(0xC0, 0x00, 0x00), 2));
        // Starting at 120 degrees and spanning 300, the arc ends at 420, that is 60, which leaves
        // a gap of 60 degrees at the top for the upright line.
        p.drawArc(QRectF(3, 4, 13, 13), 120 * 16, 300 * 16);
        p.drawLine(9, 1, 9, 9);
        break;
    default:
        break;
    }
    // Painting has to end before the icon is made, as the painter would otherwise still be active
    // on the pixmap.
    p.end();
    return QIcon(pm);
}

} // namespace trackdraw
