#include "DeskIcons.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <QRadialGradient>
#include <QStyle>
#include <QStyleOption>
#include <QtMath>

#include <algorithm>
#include <iterator>

namespace opsdesk {

namespace {

// One palette for every picture, so the toolbar reads as one set.
namespace ink {
const QColor outline(46, 52, 54);
const QColor darkGrey(85, 87, 83);
const QColor grey(136, 138, 133);
const QColor lightGrey(186, 189, 182);
const QColor paleGrey(211, 215, 207);
const QColor paper(255, 255, 255);
const QColor paperShade(238, 238, 236);
const QColor blue(52, 101, 164);
const QColor darkBlue(32, 74, 135);
const QColor lightBlue(114, 159, 207);
const QColor green(78, 154, 6);
const QColor darkGreen(47, 107, 0);
const QColor lightGreen(138, 226, 52);
const QColor red(204, 0, 0);
const QColor darkRed(164, 0, 0);
const QColor lightRed(239, 41, 41);
const QColor orange(245, 121, 0);
const QColor lightOrange(252, 175, 62);
const QColor darkOrange(206, 92, 0);
const QColor yellow(237, 212, 0);
const QColor lightYellow(252, 233, 79);
const QColor brown(193, 125, 17);
const QColor darkBrown(143, 89, 2);
const QColor lightBrown(233, 185, 110);
} // namespace ink

// Pictures are designed on a grid of kGrid x kGrid units (one unit is one pixel at the
// toolbar's size); the status lamps on kLampGrid.
constexpr qreal kGrid = 19.0;
constexpr qreal kLampGrid = 16.0;

QPen stroke(const QColor &c, qreal width = 1.0)
{
    return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QLinearGradient vertical(qreal top, qreal bottom, const QColor &from, const QColor &to)
{
    QLinearGradient g(0, top, 0, bottom);
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    return g;
}

// ----- building blocks ------------------------------------------------------------------

// A sheet of paper with a folded top-right corner.
void sheet(QPainter &p, const QRectF &r, const QColor &tint = ink::paper)
{
    const qreal fold = 4;
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - fold, r.top());
    path.lineTo(r.right(), r.top() + fold);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(stroke(ink::grey));
    p.setBrush(vertical(r.top(), r.bottom(), tint, tint == ink::paper ? ink::paperShade : tint.darker(108)));
    p.drawPath(path);
    QPolygonF corner;
    corner << QPointF(r.right() - fold, r.top()) << QPointF(r.right() - fold, r.top() + fold)
           << QPointF(r.right(), r.top() + fold);
    p.setBrush(ink::paleGrey);
    p.drawPolygon(corner);
}

// Text lines on a sheet, each 1 unit high, from the given baseline list.
void textLines(QPainter &p, qreal left, qreal right, std::initializer_list<qreal> ys, const QColor &c = ink::lightGrey)
{
    p.setPen(QPen(c, 1.0, Qt::SolidLine, Qt::FlatCap));
    for (qreal y : ys)
        p.drawLine(QPointF(left, y), QPointF(right, y));
}

// A timetable: a sheet whose rows start with a time.
void timetableSheet(QPainter &p, const QColor &tint = ink::paper)
{
    sheet(p, QRectF(2.5, 1.5, 12, 16), tint);
    p.setPen(QPen(ink::darkBlue, 1.0, Qt::SolidLine, Qt::FlatCap));
    for (qreal y : {4.5, 7.5, 10.5, 13.5})
        p.drawLine(QPointF(4, y), QPointF(7, y));
    textLines(p, 8, 12.5, {4.5, 7.5, 10.5, 13.5}, ink::grey);
}

// A round badge in the lower right corner, ringed in white so it stands off the picture.
void badge(QPainter &p, const QColor &fill, const QColor &rim, QPointF centre = QPointF(14.5, 14.5), qreal radius = 4.3)
{
    p.setPen(QPen(ink::paper, 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, radius + 0.5, radius + 0.5);
    QRadialGradient g(centre - QPointF(1.2, 1.5), radius * 1.6);
    g.setColorAt(0, fill.lighter(135));
    g.setColorAt(1, fill);
    p.setPen(stroke(rim, 0.8));
    p.setBrush(g);
    p.drawEllipse(centre, radius, radius);
}

// The letter A on a blue badge: the automatic variant of a function.
void autoBadge(QPainter &p)
{
    badge(p, ink::blue, ink::darkBlue);
    p.setPen(stroke(ink::paper, 1.3));
    p.drawPolyline(QPolygonF({QPointF(12.6, 17.0), QPointF(14.5, 11.9), QPointF(16.4, 17.0)}));
    p.drawLine(QPointF(13.4, 15.2), QPointF(15.6, 15.2));
}

// Two opposite arrows on an orange badge: toggle everything.
void toggleBadge(QPainter &p)
{
    badge(p, ink::orange, ink::darkOrange);
    p.setPen(stroke(ink::paper, 1.1));
    p.drawLine(QPointF(11.9, 13.2), QPointF(16.6, 13.2));
    p.drawPolyline(QPolygonF({QPointF(15.2, 11.8), QPointF(16.6, 13.2), QPointF(15.2, 14.6)}));
    p.drawLine(QPointF(12.4, 15.9), QPointF(17.1, 15.9));
    p.drawPolyline(QPolygonF({QPointF(13.8, 14.5), QPointF(12.4, 15.9), QPointF(13.8, 17.3)}));
}

// A pencil lying from lower left to upper right, tip at (x, y).
void pencil(QPainter &p, qreal x, qreal y)
{
    p.save();
    p.translate(x, y);
    p.rotate(-45);
    QPolygonF body({QPointF(2.5, -1.6), QPointF(11, -1.6), QPointF(11, 1.6), QPointF(2.5, 1.6)});
    p.setPen(stroke(ink::darkBrown, 0.8));
    p.setBrush(ink::yellow);
    p.drawPolygon(body);
    p.setBrush(ink::lightBrown);
    p.drawPolygon(QPolygonF({QPointF(0, 0), QPointF(2.5, -1.6), QPointF(2.5, 1.6)}));
    p.setBrush(ink::lightRed);
    p.drawRect(QRectF(11, -1.6, 1.8, 3.2));
    p.restore();
}

// A broad arrow along a track, pointing right (or left).
void routeArrow(QPainter &p, const QColor &light, const QColor &fill, const QColor &rim, bool pointLeft = false,
                qreal scale = 1.0, QPointF offset = QPointF(0, 0))
{
    QPolygonF arrow({QPointF(1.5, 7.6), QPointF(10, 7.6), QPointF(10, 3.5), QPointF(17.5, 9.5), QPointF(10, 15.5),
                     QPointF(10, 11.4), QPointF(1.5, 11.4)});
    p.save();
    p.translate(offset);
    p.scale(scale, scale);
    if (pointLeft) {
        p.translate(kGrid, 0);
        p.scale(-1, 1);
    }
    p.setPen(stroke(rim, 1.0 / scale));
    p.setBrush(vertical(3.5, 15.5, light, fill));
    p.drawPolygon(arrow);
    p.restore();
}

// A desk signal head on its mast, lamp colours from top to bottom.
void signalHead(QPainter &p, qreal cx, const QColor &upper, const QColor &lower)
{
    p.setPen(stroke(ink::outline, 1.6));
    p.drawLine(QPointF(cx, 14), QPointF(cx, 18.2));
    p.setPen(stroke(ink::outline, 1.0));
    p.setBrush(vertical(1.5, 15, ink::darkGrey, ink::outline));
    p.drawRoundedRect(QRectF(cx - 3.5, 1.5, 7, 13.5), 3.2, 3.2);
    for (const auto &[y, c] : {std::pair<qreal, QColor>{5.2, upper}, {11.2, lower}}) {
        QRadialGradient g(QPointF(cx - 0.7, y - 0.7), 2.6);
        g.setColorAt(0, c.lighter(150));
        g.setColorAt(1, c);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(QPointF(cx, y), 2.1, 2.1);
    }
}

const QColor kDarkRedLamp(90, 30, 30);
const QColor kDarkGreenLamp(30, 70, 30);

// A turnout: straight track and a branch to the upper right; the lit way is drawn last.
void turnoutTracks(QPainter &p, qreal y, const QColor &straight, const QColor &branch, bool branchOnTop = false)
{
    const auto straightTrack = [&] {
        p.setPen(stroke(straight, 2.4));
        p.drawLine(QPointF(1.5, y), QPointF(17.5, y));
    };
    const auto branchTrack = [&] {
        p.setPen(stroke(branch, 2.4));
        p.drawLine(QPointF(6, y), QPointF(16.5, y - 7.5));
    };
    if (branchOnTop) {
        straightTrack();
        branchTrack();
    } else {
        branchTrack();
        straightTrack();
    }
}

// A folder seen open: back, optional sheet sticking out, front.
void folder(QPainter &p, bool withSheet)
{
    QPainterPath back;
    back.moveTo(1.5, 15.5);
    back.lineTo(1.5, 3.5);
    back.lineTo(6.5, 3.5);
    back.lineTo(8, 5);
    back.lineTo(16.5, 5);
    back.lineTo(16.5, 15.5);
    back.closeSubpath();
    p.setPen(stroke(ink::darkBrown));
    p.setBrush(vertical(3.5, 15.5, ink::lightBrown, ink::brown));
    p.drawPath(back);
    if (withSheet) {
        p.setPen(stroke(ink::grey));
        p.setBrush(ink::paper);
        p.drawRect(QRectF(4.5, 2.5, 10, 9));
        textLines(p, 6, 13, {4.5, 6.5});
    }
    QPolygonF front({QPointF(4.5, 8.5), QPointF(18, 8.5), QPointF(15.8, 16.5), QPointF(1.5, 16.5)});
    p.setPen(stroke(ink::darkBrown));
    p.setBrush(vertical(8.5, 16.5, ink::lightYellow, ink::lightBrown));
    p.drawPolygon(front);
}

// A monitor screen with its stand.
void monitor(QPainter &p, const QRectF &screen, const QBrush &glass)
{
    const qreal cx = screen.center().x();
    p.setPen(stroke(ink::darkGrey, 1.0));
    p.setBrush(ink::grey);
    p.drawRect(QRectF(cx - 3, screen.bottom() + 1.5, 6, 1));
    p.drawLine(QPointF(cx, screen.bottom()), QPointF(cx, screen.bottom() + 1.5));
    p.setPen(stroke(ink::outline, 1.0));
    p.setBrush(ink::darkGrey);
    p.drawRoundedRect(screen, 1.2, 1.2);
    p.setPen(Qt::NoPen);
    p.setBrush(glass);
    p.drawRect(screen.adjusted(1.5, 1.5, -1.5, -1.5));
}

// A small locomotive facing right, its wheels on y = base.
void locomotive(QPainter &p, qreal x, qreal base, const QColor &body, const QColor &rim)
{
    p.setPen(stroke(rim, 0.9));
    p.setBrush(vertical(base - 9, base - 2, body.lighter(130), body));
    QPainterPath shape;
    shape.moveTo(x, base - 2);
    shape.lineTo(x, base - 6.5);
    shape.lineTo(x + 1.5, base - 8.5);
    shape.lineTo(x + 6, base - 8.5);
    shape.lineTo(x + 7.5, base - 6.5);
    shape.lineTo(x + 7.5, base - 2);
    shape.closeSubpath();
    p.drawPath(shape);
    p.setPen(Qt::NoPen);
    p.setBrush(ink::paleGrey);
    p.drawRect(QRectF(x + 1.3, base - 7.2, 1.8, 1.8));
    p.drawRect(QRectF(x + 4.4, base - 7.2, 1.8, 1.8));
    p.setPen(stroke(ink::outline, 0.8));
    p.setBrush(ink::darkGrey);
    p.drawEllipse(QPointF(x + 1.9, base - 0.6), 1.2, 1.2);
    p.drawEllipse(QPointF(x + 5.6, base - 0.6), 1.2, 1.2);
}

// ----- toolbar pictures ----------------------------------------------------------------

void drawOpenDiagram(QPainter &p)
{
    folder(p, false);
    // A track plan on the folder: a line with a turnout.
    p.setPen(stroke(ink::darkBlue, 1.5));
    p.drawLine(QPointF(4, 14), QPointF(15, 14));
    p.drawLine(QPointF(7.5, 14), QPointF(11, 10.8));
    p.drawLine(QPointF(11, 10.8), QPointF(15.6, 10.8));
}

void drawLoadTimetable(QPainter &p)
{
    folder(p, true);
    // A clock on the folder.
    p.setPen(stroke(ink::darkBlue, 1.0));
    p.setBrush(ink::paper);
    p.drawEllipse(QPointF(9.6, 12.6), 3.3, 3.3);
    p.setPen(stroke(ink::outline, 1.0));
    p.drawLine(QPointF(9.6, 12.6), QPointF(9.6, 10.5));
    p.drawLine(QPointF(9.6, 12.6), QPointF(11.2, 12.6));
}

void drawSettings(QPainter &p)
{
    const QPointF c(9.5, 9.5);
    const int teeth = 8;
    const qreal outer = 8.3, root = 6.0;
    QPolygonF gear;
    for (int i = 0; i < teeth; ++i) {
        const qreal a = i * 360.0 / teeth;
        for (const auto &[r, da] : {std::pair<qreal, qreal>{root, -15.0}, {outer, -9.0}, {outer, 9.0}, {root, 15.0}}) {
            const qreal rad = qDegreesToRadians(a + da);
            gear << c + QPointF(r * std::cos(rad), r * std::sin(rad));
        }
    }
    QPainterPath path;
    path.addPolygon(gear);
    path.closeSubpath();
    QPainterPath hole;
    hole.addEllipse(c, 2.4, 2.4);
    path = path.subtracted(hole);
    QLinearGradient g(2, 2, 17, 17);
    g.setColorAt(0, ink::paleGrey);
    g.setColorAt(1, ink::grey);
    p.setPen(stroke(ink::darkGrey, 1.0));
    p.setBrush(g);
    p.drawPath(path);
    p.setPen(stroke(ink::paper, 0.8));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, 4.2, 4.2);
}

void powerSymbol(QPainter &p, const QColor &c, qreal width)
{
    p.setPen(stroke(c, width));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(5.3, 5.3, 8.4, 8.4), 125 * 16, 290 * 16);
    p.drawLine(QPointF(9.5, 3.8), QPointF(9.5, 9.4));
}

void drawPowerOff(QPainter &p)
{
    QRadialGradient g(QPointF(7.5, 6.5), 10);
    g.setColorAt(0, ink::paper);
    g.setColorAt(1, ink::paleGrey);
    p.setPen(stroke(ink::grey, 1.0));
    p.setBrush(g);
    p.drawEllipse(QPointF(9.5, 9.5), 8, 8);
    powerSymbol(p, ink::darkRed, 1.8);
}

void drawPowerOn(QPainter &p)
{
    QRadialGradient g(QPointF(7.5, 6.5), 10);
    g.setColorAt(0, ink::lightGreen);
    g.setColorAt(1, ink::green);
    p.setPen(stroke(ink::darkGreen, 1.0));
    p.setBrush(g);
    p.drawEllipse(QPointF(9.5, 9.5), 8, 8);
    powerSymbol(p, ink::paper, 2.0);
}

void drawNewThrottle(QPainter &p)
{
    // A speed dial: scale from green to red, one needle.
    const QPointF c(8.5, 9.5);
    p.setPen(stroke(ink::outline, 1.0));
    p.setBrush(vertical(1.5, 17.5, ink::paper, ink::paperShade));
    p.drawEllipse(c, 7.5, 7.5);
    const QRectF scale(c.x() - 5.3, c.y() - 5.3, 10.6, 10.6);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ink::green, 1.8, Qt::SolidLine, Qt::FlatCap));
    p.drawArc(scale, 90 * 16, 130 * 16);
    p.setPen(QPen(ink::yellow, 1.8, Qt::SolidLine, Qt::FlatCap));
    p.drawArc(scale, 20 * 16, 70 * 16);
    p.setPen(QPen(ink::red, 1.8, Qt::SolidLine, Qt::FlatCap));
    p.drawArc(scale, -40 * 16, 60 * 16);
    p.setPen(stroke(ink::darkRed, 1.3));
    p.drawLine(c, c + QPointF(3.6, -3.0));
    p.setPen(Qt::NoPen);
    p.setBrush(ink::outline);
    p.drawEllipse(c, 1.4, 1.4);
    // "New": a green plus.
    badge(p, ink::green, ink::darkGreen);
    p.setPen(stroke(ink::paper, 1.5));
    p.drawLine(QPointF(14.5, 12.3), QPointF(14.5, 16.7));
    p.drawLine(QPointF(12.3, 14.5), QPointF(16.7, 14.5));
}

void drawBitMonitor(QPainter &p)
{
    // A panel of lit and dark bits.
    p.setPen(stroke(ink::outline, 1.0));
    p.setBrush(vertical(1.5, 17.5, ink::darkGrey, ink::outline));
    p.drawRoundedRect(QRectF(1.5, 1.5, 16, 16), 1.5, 1.5);
    static const char *const rows[4] = {"1011", "0110", "1100", "0101"};
    p.setPen(Qt::NoPen);
    for (int r = 0; r < 4; ++r) {
        for (int b = 0; b < 4; ++b) {
            p.setBrush(rows[r][b] == '1' ? ink::lightGreen : QColor(70, 74, 70));
            p.drawRect(QRectF(3.5 + 3.5 * b, 3.5 + 3.5 * r, 2.5, 2.5));
        }
    }
}

void drawTimetableOff(QPainter &p)
{
    timetableSheet(p);
    // Start: a play mark.
    badge(p, ink::paper, ink::grey);
    p.setPen(stroke(ink::darkGreen, 0.8));
    p.setBrush(ink::green);
    p.drawPolygon(QPolygonF({QPointF(13.2, 12.0), QPointF(17.0, 14.5), QPointF(13.2, 17.0)}));
}

void drawTimetableRunning(QPainter &p)
{
    timetableSheet(p, QColor(232, 248, 214));
    badge(p, ink::green, ink::darkGreen);
    p.setPen(Qt::NoPen);
    p.setBrush(ink::paper);
    p.drawPolygon(QPolygonF({QPointF(13.2, 12.0), QPointF(17.0, 14.5), QPointF(13.2, 17.0)}));
}

void drawTimetableRestart(QPainter &p)
{
    timetableSheet(p);
    // Back to the start: a bar and a triangle pointing at it.
    badge(p, ink::paper, ink::grey);
    p.setPen(Qt::NoPen);
    p.setBrush(ink::darkBlue);
    p.drawRect(QRectF(11.9, 12.2, 1.4, 4.6));
    p.drawPolygon(QPolygonF({QPointF(17.0, 12.1), QPointF(13.2, 14.5), QPointF(17.0, 16.9)}));
}

void drawSequenceMonitor(QPainter &p)
{
    sheet(p, QRectF(1.5, 1.5, 12, 15));
    textLines(p, 3.5, 11.5, {4.5, 7.5, 10.5, 13.5});
    // A magnifying glass over the lines.
    p.setPen(stroke(ink::darkGrey, 2.6));
    p.drawLine(QPointF(14.5, 14.5), QPointF(17.3, 17.3));
    p.setPen(stroke(ink::outline, 1.4));
    p.setBrush(QColor(114, 159, 207, 110));
    p.drawEllipse(QPointF(11.5, 11.5), 4, 4);
    p.setPen(stroke(QColor(255, 255, 255, 200), 0.9));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(9, 9, 5, 5), 100 * 16, 80 * 16);
}

void drawEmergencyStop(QPainter &p)
{
    QPolygonF octagon, inner;
    for (int i = 0; i < 8; ++i) {
        const qreal a = qDegreesToRadians(22.5 + 45.0 * i);
        octagon << QPointF(9.5 + 8.6 * std::cos(a), 9.5 + 8.6 * std::sin(a));
        inner << QPointF(9.5 + 7.1 * std::cos(a), 9.5 + 7.1 * std::sin(a));
    }
    p.setPen(stroke(ink::darkRed, 1.0));
    p.setBrush(vertical(1, 18, ink::lightRed, ink::darkRed));
    p.drawPolygon(octagon);
    p.setPen(stroke(ink::paper, 0.8));
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(inner);
    p.setPen(Qt::NoPen);
    p.setBrush(ink::paper);
    p.drawRoundedRect(QRectF(4.8, 8.1, 9.4, 2.8), 0.8, 0.8);
}

void drawAddressUsage(QPainter &p)
{
    // A table with a header row and the address mark.
    p.setPen(stroke(ink::grey, 1.0));
    p.setBrush(ink::paper);
    p.drawRect(QRectF(1.5, 1.5, 13, 15));
    p.setPen(Qt::NoPen);
    p.setBrush(ink::lightBlue);
    p.drawRect(QRectF(2, 2, 12, 3));
    p.setPen(QPen(ink::paleGrey, 1.0));
    p.drawLine(QPointF(6.5, 5), QPointF(6.5, 16));
    for (qreal y : {8.5, 11.5, 14.5})
        p.drawLine(QPointF(2, y - 1.5 + 0.0), QPointF(14, y - 1.5));
    textLines(p, 3, 5.5, {6.5, 9.5, 12.5}, ink::darkBlue);
    textLines(p, 7.5, 12.5, {6.5, 9.5, 12.5}, ink::grey);
    badge(p, ink::blue, ink::darkBlue);
    p.setPen(stroke(ink::paper, 1.0));
    p.drawLine(QPointF(13.7, 11.9), QPointF(13.1, 17.1));
    p.drawLine(QPointF(15.9, 11.9), QPointF(15.3, 17.1));
    p.drawLine(QPointF(12.1, 13.6), QPointF(17.1, 13.6));
    p.drawLine(QPointF(11.9, 15.5), QPointF(16.9, 15.5));
}

void drawRouteTrace(QPainter &p)
{
    sheet(p, QRectF(1.5, 1.5, 13, 16));
    textLines(p, 3.5, 12.5, {4.5, 7.5, 10.5, 13.5});
    // A dotted trace ending in an arrow.
    QPainterPath trace;
    trace.moveTo(5, 16);
    trace.cubicTo(10, 16, 10, 10.5, 15.6, 10.5);
    p.setPen(QPen(ink::orange, 1.6, Qt::DotLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(trace);
    p.setPen(stroke(ink::darkOrange, 0.8));
    p.setBrush(ink::orange);
    p.drawPolygon(QPolygonF({QPointF(14.5, 7.5), QPointF(18.2, 10.5), QPointF(14.5, 13.5)}));
}

void drawRunnableSequences(QPainter &p)
{
    sheet(p, QRectF(1.5, 1.5, 15, 16));
    p.setPen(stroke(ink::darkGreen, 0.6));
    p.setBrush(ink::green);
    for (qreal y : {5.5, 9.5, 13.5})
        p.drawPolygon(QPolygonF({QPointF(3.8, y - 2), QPointF(7.2, y), QPointF(3.8, y + 2)}));
    textLines(p, 8.5, 14.5, {5.5, 9.5, 13.5}, ink::grey);
}

void drawNetworkClients(QPainter &p)
{
    monitor(p, QRectF(3.5, 1.5, 12, 9), vertical(3, 9, ink::lightBlue, ink::blue));
    // The network line with three stations.
    p.setPen(stroke(ink::darkGrey, 1.0));
    p.drawLine(QPointF(9.5, 13), QPointF(9.5, 15.5));
    p.drawLine(QPointF(2.5, 15.5), QPointF(16.5, 15.5));
    p.setPen(stroke(ink::outline, 0.8));
    p.setBrush(ink::blue);
    for (qreal x : {2.5, 9.5, 16.5})
        p.drawRect(QRectF(x - 1.5, 14, 3, 3));
}

void drawOperationLog(QPainter &p)
{
    // A note pad with rings.
    p.setPen(stroke(ink::grey, 1.0));
    p.setBrush(vertical(3, 18, ink::paper, ink::paperShade));
    p.drawRect(QRectF(2.5, 3, 14, 15));
    p.setPen(Qt::NoPen);
    p.setBrush(ink::lightBlue);
    p.drawRect(QRectF(3, 3.5, 13, 2));
    p.setPen(stroke(ink::darkGrey, 1.0));
    p.setBrush(Qt::NoBrush);
    for (qreal x : {5, 8, 11, 14})
        p.drawRoundedRect(QRectF(x - 0.7, 1.2, 1.4, 3.6), 0.7, 0.7);
    textLines(p, 4.5, 14.5, {8.5, 11.5, 14.5}, ink::grey);
    textLines(p, 4.5, 7, {8.5, 11.5, 14.5}, ink::darkBlue);
}

void drawBusLog(QPainter &p)
{
    sheet(p, QRectF(1.5, 1.5, 13, 16));
    // Byte columns as a bus log shows them.
    p.setPen(QPen(ink::darkGrey, 1.0, Qt::SolidLine, Qt::FlatCap));
    for (qreal y : {4.5, 7.5, 10.5, 13.5})
        for (qreal x : {3.5, 7.0})
            p.drawLine(QPointF(x, y), QPointF(x + 2.5, y));
    // The bus: a bit train on a blue badge.
    badge(p, ink::blue, ink::darkBlue);
    p.setPen(QPen(ink::paper, 1.1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(11.6, 16.0), QPointF(13.1, 16.0), QPointF(13.1, 13.0), QPointF(15.9, 13.0),
                              QPointF(15.9, 16.0), QPointF(17.4, 16.0)}));
}

void drawBusMonitor(QPainter &p)
{
    monitor(p, QRectF(1.5, 2.5, 16, 12), QColor(20, 40, 20));
    // A bit train on the screen.
    p.setPen(QPen(ink::lightGreen, 1.2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(3.5, 11), QPointF(5.5, 11), QPointF(5.5, 6), QPointF(8, 6), QPointF(8, 11),
                              QPointF(10, 11), QPointF(10, 6), QPointF(11.5, 6), QPointF(11.5, 11), QPointF(13.5, 11),
                              QPointF(13.5, 6), QPointF(15.5, 6)}));
}

void drawAutomaticSignals(QPainter &p)
{
    signalHead(p, 7, ink::red, ink::green);
    autoBadge(p);
}

void drawBlockRequest(QPainter &p)
{
    // A block on its track, picked with the mouse.
    p.setPen(stroke(ink::grey, 1.6));
    p.drawLine(QPointF(1, 8.5), QPointF(18, 8.5));
    p.setPen(stroke(ink::darkOrange, 1.0));
    p.setBrush(vertical(5, 12, ink::lightOrange, ink::orange));
    p.drawRoundedRect(QRectF(3.5, 5.5, 12, 6), 1.2, 1.2);
    QPolygonF pointer({QPointF(0, 0), QPointF(0, 8.2), QPointF(2.0, 6.3), QPointF(3.4, 9.3), QPointF(4.8, 8.7),
                       QPointF(3.4, 5.8), QPointF(6.0, 5.8)});
    pointer.translate(10.5, 8.5);
    p.setPen(stroke(ink::outline, 0.9));
    p.setBrush(ink::paper);
    p.drawPolygon(pointer);
}

void drawResetRoutes(QPainter &p)
{
    // A route and a block request, both cleared.
    p.setPen(stroke(ink::darkGreen, 0.8));
    p.setBrush(ink::green);
    p.drawPolygon(QPolygonF({QPointF(1.5, 3.3), QPointF(10, 3.3), QPointF(10, 1.3), QPointF(14.5, 4.8),
                             QPointF(10, 8.3), QPointF(10, 6.3), QPointF(1.5, 6.3)}));
    p.setPen(stroke(ink::darkOrange, 0.8));
    p.setBrush(ink::lightOrange);
    p.drawRoundedRect(QRectF(1.5, 10, 8.5, 4), 1, 1);
    badge(p, ink::red, ink::darkRed);
    p.setPen(stroke(ink::paper, 1.5));
    p.drawLine(QPointF(12.9, 12.9), QPointF(16.1, 16.1));
    p.drawLine(QPointF(16.1, 12.9), QPointF(12.9, 16.1));
}

void drawFeedbackCheck(QPainter &p)
{
    turnoutTracks(p, 8.5, ink::outline, ink::outline);
    badge(p, ink::green, ink::darkGreen);
    p.setPen(stroke(ink::paper, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(12.4, 14.6), QPointF(14.0, 16.3), QPointF(16.8, 12.6)}));
}

void drawSetRoute(QPainter &p)
{
    routeArrow(p, ink::lightGreen, ink::green, ink::darkGreen);
}

void drawReleaseRoute(QPainter &p)
{
    routeArrow(p, ink::lightRed, ink::red, ink::darkRed, true);
}

void drawAutomaticRoutes(QPainter &p)
{
    routeArrow(p, ink::lightGreen, ink::green, ink::darkGreen, false, 0.78, QPointF(-0.5, -1.5));
    autoBadge(p);
}

void drawDisplayEntry(QPainter &p)
{
    // A text display of the layout, and a pencil.
    p.setPen(stroke(ink::outline, 1.0));
    p.setBrush(QColor(40, 30, 20));
    p.drawRoundedRect(QRectF(1.5, 2.5, 16, 9), 1, 1);
    p.setPen(Qt::NoPen);
    p.setBrush(ink::lightOrange);
    for (int i = 0; i < 6; ++i)
        p.drawRect(QRectF(3 + 2.2 * i, 4.5, 1.3, 1.3));
    for (int i = 0; i < 4; ++i)
        p.drawRect(QRectF(3 + 2.2 * i, 7.8, 1.3, 1.3));
    pencil(p, 9.5, 17.5);
}

void drawMultipleTraction(QPainter &p)
{
    // Two locomotives coupled.
    locomotive(p, 1.0, 14.5, ink::blue, ink::darkBlue);
    locomotive(p, 10.5, 14.5, ink::blue, ink::darkBlue);
    p.setPen(stroke(ink::outline, 1.4));
    p.drawLine(QPointF(8.5, 11.2), QPointF(10.5, 11.2));
    p.setPen(stroke(ink::grey, 1.0));
    p.drawLine(QPointF(0.5, 16.5), QPointF(18.5, 16.5));
}

void drawClock(QPainter &p)
{
    const QPointF c(9.5, 9.5);
    p.setPen(stroke(ink::outline, 1.4));
    p.setBrush(vertical(1, 18, ink::paper, ink::paperShade));
    p.drawEllipse(c, 8, 8);
    p.setPen(QPen(ink::outline, 1.0, Qt::SolidLine, Qt::FlatCap));
    for (int h = 0; h < 12; ++h) {
        const qreal a = qDegreesToRadians(30.0 * h);
        const qreal inner = h % 3 == 0 ? 4.9 : 5.8;
        p.drawLine(c + QPointF(inner * std::sin(a), -inner * std::cos(a)),
                   c + QPointF(6.8 * std::sin(a), -6.8 * std::cos(a)));
    }
    p.setPen(stroke(ink::outline, 1.5));
    p.drawLine(c, c + QPointF(-2.9, -1.7)); // hour hand near ten
    p.drawLine(c, c + QPointF(2.6, -4.5));  // minute hand near ten past
    p.setPen(stroke(ink::red, 0.8));
    p.drawLine(c + QPointF(0, 1.8), c + QPointF(0, -5.5));
    p.setPen(Qt::NoPen);
    p.setBrush(ink::red);
    p.drawEllipse(c, 1, 1);
}

void drawHelp(QPainter &p)
{
    QRadialGradient g(QPointF(7, 6), 11);
    g.setColorAt(0, ink::lightBlue);
    g.setColorAt(1, ink::blue);
    p.setPen(stroke(ink::darkBlue, 1.0));
    p.setBrush(g);
    p.drawEllipse(QPointF(9.5, 9.5), 8, 8);
    QPainterPath mark;
    mark.moveTo(6.9, 7.2);
    mark.cubicTo(6.9, 4.3, 12.1, 4.3, 12.1, 7.2);
    mark.cubicTo(12.1, 9.2, 9.5, 9.0, 9.5, 11.4);
    p.setPen(stroke(ink::paper, 2.0));
    p.setBrush(Qt::NoBrush);
    p.drawPath(mark);
    p.setPen(Qt::NoPen);
    p.setBrush(ink::paper);
    p.drawEllipse(QPointF(9.5, 14.3), 1.25, 1.25);
}

void drawQuit(QPainter &p)
{
    // An open door with the way out.
    p.setPen(stroke(ink::darkGrey, 1.0));
    p.setBrush(ink::outline);
    p.drawRect(QRectF(2.5, 1.5, 9, 16));
    p.setPen(stroke(ink::darkBrown, 0.9));
    p.setBrush(vertical(1, 18, ink::lightBrown, ink::brown));
    p.drawPolygon(QPolygonF({QPointF(2.5, 1.5), QPointF(7.5, 3), QPointF(7.5, 18.5), QPointF(2.5, 17.5)}));
    p.setPen(Qt::NoPen);
    p.setBrush(ink::darkBrown);
    p.drawEllipse(QPointF(6.3, 10), 0.7, 0.7);
    p.setPen(stroke(ink::darkGreen, 0.8));
    p.setBrush(ink::green);
    p.drawPolygon(QPolygonF({QPointF(9, 8.2), QPointF(13.5, 8.2), QPointF(13.5, 5.5), QPointF(18, 9.5),
                             QPointF(13.5, 13.5), QPointF(13.5, 10.8), QPointF(9, 10.8)}));
}

// ----- menu pictures -------------------------------------------------------------------

void flagFrame(QPainter &p)
{
    p.setPen(QPen(ink::grey, 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(1.5, 3.5, 16, 12));
}

void drawFlagGerman(QPainter &p)
{
    const QColor bands[3] = {QColor(0, 0, 0), QColor(221, 0, 0), QColor(255, 206, 0)};
    p.setPen(Qt::NoPen);
    for (int k = 0; k < 3; ++k) {
        p.setBrush(bands[k]);
        p.drawRect(QRectF(2, 4 + 11.0 / 3 * k, 15, 11.0 / 3));
    }
    flagFrame(p);
}

void tricolour(QPainter &p, const QColor &a, const QColor &b, const QColor &c)
{
    const QColor bands[3] = {a, b, c};
    p.setPen(Qt::NoPen);
    for (int k = 0; k < 3; ++k) {
        p.setBrush(bands[k]);
        p.drawRect(QRectF(2 + 5 * k, 4, 5, 11));
    }
    flagFrame(p);
}

void drawFlagEnglish(QPainter &p)
{
    const QRectF field(2, 4, 15, 11);
    p.save();
    p.setClipRect(field);
    p.fillRect(field, QColor(1, 33, 105));
    p.setPen(QPen(ink::paper, 3.0));
    p.drawLine(field.topLeft(), field.bottomRight());
    p.drawLine(field.bottomLeft(), field.topRight());
    p.setPen(QPen(QColor(200, 16, 46), 1.0));
    p.drawLine(field.topLeft(), field.bottomRight());
    p.drawLine(field.bottomLeft(), field.topRight());
    p.setPen(Qt::NoPen);
    p.setBrush(ink::paper);
    p.drawRect(QRectF(7.5, 4, 4, 11));
    p.drawRect(QRectF(2, 7.5, 15, 4));
    p.setBrush(QColor(200, 16, 46));
    p.drawRect(QRectF(8.5, 4, 2, 11));
    p.drawRect(QRectF(2, 8.5, 15, 2));
    p.restore();
    flagFrame(p);
}

void drawFlagItalian(QPainter &p)
{
    tricolour(p, QColor(0, 146, 70), ink::paper, QColor(206, 43, 55));
}

void drawFlagFrench(QPainter &p)
{
    tricolour(p, QColor(0, 35, 149), ink::paper, QColor(237, 41, 57));
}

void drawTurnoutsStraight(QPainter &p)
{
    turnoutTracks(p, 13.5, ink::green, ink::grey);
}

void drawTurnoutsDiverging(QPainter &p)
{
    turnoutTracks(p, 13.5, ink::grey, ink::green, true);
}

void drawTurnoutsToggle(QPainter &p)
{
    p.save();
    p.translate(0, -3);
    turnoutTracks(p, 11.5, ink::outline, ink::outline);
    p.restore();
    toggleBadge(p);
}

void drawSignalsStop(QPainter &p)
{
    signalHead(p, 9.5, ink::red, kDarkGreenLamp);
}

void drawSignalsClear(QPainter &p)
{
    signalHead(p, 9.5, kDarkRedLamp, ink::green);
}

void drawSignalsToggle(QPainter &p)
{
    signalHead(p, 7, ink::red, ink::green);
    toggleBadge(p);
}

void drawTimetableWindow(QPainter &p)
{
    timetableSheet(p);
    pencil(p, 9.5, 17.5);
}

void drawTimers(QPainter &p)
{
    // A stop watch.
    const QPointF c(9.5, 11);
    p.setPen(stroke(ink::darkGrey, 1.0));
    p.setBrush(ink::grey);
    p.drawRect(QRectF(8, 1, 3, 1.8));
    p.drawLine(QPointF(9.5, 2.8), QPointF(9.5, 4));
    p.save();
    p.translate(c);
    p.rotate(45);
    p.drawRect(QRectF(-1, -8.6, 2, 1.8));
    p.restore();
    p.setPen(stroke(ink::outline, 1.3));
    p.setBrush(vertical(3, 18, ink::paper, ink::paperShade));
    p.drawEllipse(c, 6.6, 6.6);
    p.setPen(QPen(ink::grey, 1.0, Qt::SolidLine, Qt::FlatCap));
    for (int q = 0; q < 4; ++q) {
        const qreal a = qDegreesToRadians(90.0 * q);
        p.drawLine(c + QPointF(4.3 * std::sin(a), -4.3 * std::cos(a)), c + QPointF(5.5 * std::sin(a), -5.5 * std::cos(a)));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(239, 41, 41, 90));
    QPainterPath sector;
    sector.moveTo(c);
    sector.arcTo(QRectF(c.x() - 5, c.y() - 5, 10, 10), 90, -110);
    sector.closeSubpath();
    p.drawPath(sector);
    p.setPen(stroke(ink::red, 1.2));
    const qreal a = qDegreesToRadians(110.0);
    p.drawLine(c, c + QPointF(5 * std::sin(a), -5 * std::cos(a)));
    p.setPen(Qt::NoPen);
    p.setBrush(ink::outline);
    p.drawEllipse(c, 1, 1);
}

void drawFlags(QPainter &p)
{
    // A signal flag on its pole.
    p.setPen(stroke(ink::darkGrey, 1.4));
    p.drawLine(QPointF(3.5, 1.5), QPointF(3.5, 18));
    QPainterPath cloth;
    cloth.moveTo(4.2, 2.5);
    cloth.cubicTo(8, 0.5, 11, 4.5, 16.5, 2.5);
    cloth.lineTo(16.5, 10.5);
    cloth.cubicTo(11, 12.5, 8, 8.5, 4.2, 10.5);
    cloth.closeSubpath();
    p.setPen(stroke(ink::darkGreen, 0.9));
    p.setBrush(vertical(1, 11, ink::lightGreen, ink::green));
    p.drawPath(cloth);
    p.setPen(Qt::NoPen);
    p.setBrush(ink::darkGrey);
    p.drawEllipse(QPointF(3.5, 1.5), 1.2, 1.2);
}

void drawCounters(QPainter &p)
{
    // A counter's display of seven-segment digits.
    p.setPen(stroke(ink::outline, 1.0));
    p.setBrush(vertical(3.5, 15.5, ink::darkGrey, ink::outline));
    p.drawRoundedRect(QRectF(1.5, 3.5, 16, 12), 1.5, 1.5);
    // Segments a..g; bit 0 is a.
    enum { A = 1, B = 2, C = 4, D = 8, E = 16, F = 32, G = 64 };
    const int digits[3] = {B | C, A | B | G | E | D, A | B | G | C | D};
    p.setPen(QPen(ink::lightRed, 1.2, Qt::SolidLine, Qt::SquareCap));
    for (int k = 0; k < 3; ++k) {
        const qreal l = 3.5 + 5 * k, r = l + 2.5, t = 6.5, m = 9.5, b = 12.5;
        const int d = digits[k];
        if (d & A) p.drawLine(QPointF(l, t), QPointF(r, t));
        if (d & B) p.drawLine(QPointF(r, t), QPointF(r, m));
        if (d & C) p.drawLine(QPointF(r, m), QPointF(r, b));
        if (d & D) p.drawLine(QPointF(l, b), QPointF(r, b));
        if (d & E) p.drawLine(QPointF(l, m), QPointF(l, b));
        if (d & F) p.drawLine(QPointF(l, t), QPointF(l, m));
        if (d & G) p.drawLine(QPointF(l, m), QPointF(r, m));
    }
}

void drawLocoList(QPainter &p)
{
    // A steam locomotive.
    p.setPen(stroke(ink::outline, 0.9));
    p.setBrush(vertical(6, 13, ink::darkGrey, ink::outline));
    p.drawRect(QRectF(1.5, 7, 10, 6));         // boiler
    p.drawRect(QRectF(11.5, 3.5, 6, 9.5));     // cab
    p.drawRect(QRectF(3.2, 3.5, 2.4, 3.5));    // chimney
    p.setBrush(ink::lightYellow);
    p.drawRect(QRectF(13, 5, 3, 3));           // cab window
    p.setPen(stroke(ink::outline, 0.9));
    p.setBrush(ink::red);
    for (qreal x : {4.0, 8.3, 14.5})
        p.drawEllipse(QPointF(x, 15), 2, 2);
    p.setPen(stroke(ink::grey, 1.0));
    p.drawLine(QPointF(0.5, 17.5), QPointF(18.5, 17.5));
}

// ----- status lamps (16 x 16 grid) --------------------------------------------------------

void lamp(QPainter &p, const QColor &c)
{
    const QPointF centre(8, 8);
    p.setPen(Qt::NoPen);
    QLinearGradient bezel(0, 1, 0, 15);
    bezel.setColorAt(0, ink::darkGrey);
    bezel.setColorAt(1, ink::lightGrey);
    p.setBrush(bezel);
    p.drawEllipse(centre, 7, 7);
    QRadialGradient glow(QPointF(6.6, 6.2), 6.8);
    glow.setColorAt(0, c.lighter(170));
    glow.setColorAt(0.55, c);
    glow.setColorAt(1, c.darker(160));
    p.setBrush(glow);
    p.drawEllipse(centre, 5.6, 5.6);
    p.setBrush(QColor(255, 255, 255, 170));
    p.drawEllipse(QPointF(6.2, 5.6), 1.9, 1.2);
}

void drawLampPending(QPainter &p) { lamp(p, ink::orange); }
void drawLampAnswering(QPainter &p) { lamp(p, QColor(40, 190, 20)); }
void drawLampOpened(QPainter &p) { lamp(p, QColor(40, 120, 230)); }
void drawLampFailed(QPainter &p) { lamp(p, QColor(220, 10, 10)); }
void drawLampDark(QPainter &p) { lamp(p, QColor(120, 124, 118)); }

// ----- the table ----------------------------------------------------------------------------

using Draw = void (*)(QPainter &);

struct Picture {
    int number;
    Draw draw;
    int pressed;   // picture shown while a toggle button is pressed, -1 = the same
    qreal grid;    // design size in units
};

const Picture kPictures[] = {
    // toolbar strip
    {2, drawLoadTimetable, -1, kGrid},
    {3, drawOpenDiagram, -1, kGrid},
    {8, drawHelp, -1, kGrid},
    {9, drawQuit, -1, kGrid},
    {10, drawPowerOff, 34, kGrid},
    {11, drawNewThrottle, -1, kGrid},
    {12, drawBitMonitor, -1, kGrid},
    {13, drawTimetableOff, 35, kGrid},
    {14, drawTimetableRestart, -1, kGrid},
    {15, drawSequenceMonitor, -1, kGrid},
    {16, drawAddressUsage, -1, kGrid},
    {17, drawRouteTrace, -1, kGrid},
    {18, drawRunnableSequences, -1, kGrid},
    {19, drawNetworkClients, -1, kGrid},
    {20, drawOperationLog, -1, kGrid},
    {21, drawBusLog, -1, kGrid},
    {22, drawBusMonitor, -1, kGrid},
    {23, drawAutomaticSignals, -1, kGrid},
    {24, drawBlockRequest, -1, kGrid},
    {25, drawResetRoutes, -1, kGrid},
    {26, drawFeedbackCheck, -1, kGrid},
    {27, drawSetRoute, -1, kGrid},
    {28, drawReleaseRoute, -1, kGrid},
    {29, drawAutomaticRoutes, -1, kGrid},
    {30, drawDisplayEntry, -1, kGrid},
    {31, drawMultipleTraction, -1, kGrid},
    {34, drawPowerOn, -1, kGrid},
    {35, drawTimetableRunning, -1, kGrid},
    {36, drawSettings, -1, kGrid},
    {37, drawEmergencyStop, -1, kGrid},
    {38, drawClock, -1, kGrid},
    // menu items without a toolbar button
    {67, drawTurnoutsStraight, -1, kGrid},
    {68, drawTurnoutsDiverging, -1, kGrid},
    {69, drawTurnoutsToggle, -1, kGrid},
    {70, drawSignalsStop, -1, kGrid},
    {71, drawSignalsClear, -1, kGrid},
    {72, drawSignalsToggle, -1, kGrid},
    {73, drawTimers, -1, kGrid},
    {74, drawFlags, -1, kGrid},
    {97, drawTimetableWindow, -1, kGrid},
    {623, drawCounters, -1, kGrid},
    {630, drawLocoList, -1, kGrid},
    // status lamps
    {127, drawLampPending, -1, kLampGrid},
    {128, drawLampAnswering, -1, kLampGrid},
    {129, drawLampOpened, -1, kLampGrid},
    {130, drawLampFailed, -1, kLampGrid},
    {131, drawLampDark, -1, kLampGrid},
    {132, drawLampDark, -1, kLampGrid},
    // language flags
    {133, drawFlagGerman, -1, kGrid},
    {134, drawFlagEnglish, -1, kGrid},
    {135, drawFlagItalian, -1, kGrid},
    {136, drawFlagFrench, -1, kGrid},
};

const Picture *findPicture(int number)
{
    const auto it = std::find_if(std::begin(kPictures), std::end(kPictures),
                                 [number](const Picture &pic) { return pic.number == number; });
    return it == std::end(kPictures) ? nullptr : &*it;
}

QPixmap render(const Picture &pic, const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const int side = std::min(size.width(), size.height());
    if (side > 0) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.translate((size.width() - side) / 2.0, (size.height() - side) / 2.0);
        p.scale(side / pic.grid, side / pic.grid);
        pic.draw(p);
    }
    return QPixmap::fromImage(image);
}

// Draws its picture afresh for every size asked, so nothing is scaled from another size.
class DeskIconEngine : public QIconEngine {
public:
    DeskIconEngine(const Picture *normal, const Picture *pressed) : m_normal(normal), m_pressed(pressed) {}

    QIconEngine *clone() const override { return new DeskIconEngine(m_normal, m_pressed); }
    QString key() const override { return QStringLiteral("opsdesk-picture"); }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override { return size; }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        if (size.isEmpty())
            return QPixmap();
        const bool on = state == QIcon::On;
        const bool disabled = mode == QIcon::Disabled;
        const QString cacheKey =
            QStringLiteral("%1x%2-%3%4").arg(size.width()).arg(size.height()).arg(on).arg(disabled);
        auto it = m_cache.constFind(cacheKey);
        if (it != m_cache.constEnd())
            return *it;
        QPixmap pm = render(on ? *m_pressed : *m_normal, size);
        if (disabled) {
            if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance())) {
                QStyleOption option;
                option.palette = QApplication::palette();
                pm = app->style()->generatedIconPixmap(QIcon::Disabled, pm, &option);
            }
        }
        m_cache.insert(cacheKey, pm);
        return pm;
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap pm = pixmap(rect.size() * ratio, mode, state);
        pm.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, pm);
    }

private:
    const Picture *m_normal;
    const Picture *m_pressed;
    QHash<QString, QPixmap> m_cache;
};

} // namespace

bool hasDeskPicture(int picture)
{
    return findPicture(picture) != nullptr;
}

QIcon deskIcon(int picture)
{
    const Picture *normal = findPicture(picture);
    if (!normal)
        return QIcon();
    const Picture *pressed = normal->pressed >= 0 ? findPicture(normal->pressed) : nullptr;
    return QIcon(new DeskIconEngine(normal, pressed ? pressed : normal));
}

} // namespace opsdesk
