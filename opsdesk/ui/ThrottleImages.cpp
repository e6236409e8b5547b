/*
 * Paints the throttle's button icons and its speedometer. An icon is chosen by picture number and
 * drawn once for each of two pixel ratios. The speedometer is made in two stages: a base with
 * dial, marks and labels, then a copy of it with needles, speed label and hub. Marks and needles
 * both take their geometry from the throttle functions, which keeps them in step. An unknown
 * picture number gives a null icon or image, and a null base passes through the second stage as
 * null.
 */
#include "ThrottleImages.h"

#include "opsdesk/ThrottleGauge.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <numbers>

namespace opsdesk {

namespace {

constexpr int kButtonWidth = 35;
constexpr int kButtonHeight = 24;

QPointF point(const throttle::Point &p)
{
    return QPointF(p.x, p.y);
}

void drawArrow(QPainter &p, bool backwards)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 90, 170));
    QPolygonF arrow;
    if (backwards)
        arrow << QPointF(6, 12) << QPointF(15, 4) << QPointF(15, 9) << QPointF(29, 9) << QPointF(29, 15)
              << QPointF(15, 15) << QPointF(15, 20);
    else
        arrow << QPointF(29, 12) << QPointF(20, 4) << QPointF(20, 9) << QPointF(6, 9) << QPointF(6, 15)
              << QPointF(20, 15) << QPointF(20, 20);
    p.drawPolygon(arrow);
}

void drawLamp(QPainter &p, bool on)
{
    p.setPen(QPen(QColor(60, 60, 60), 1.2));
    p.setBrush(on ? QColor(255, 225, 40) : QColor(200, 200, 200));
    p.drawEllipse(QPointF(17.5, 10.5), 6, 6);
    p.setBrush(QColor(120, 120, 120));
    p.drawRect(QRectF(14.5, 16.5, 6, 4));
    if (on) {
        p.setPen(QPen(QColor(230, 170, 0), 1.5));
        p.drawLine(QPointF(7, 10.5), QPointF(9.5, 10.5));
        p.drawLine(QPointF(25.5, 10.5), QPointF(28, 10.5));
        p.drawLine(QPointF(10, 3.5), QPointF(12, 5.5));
        p.drawLine(QPointF(25, 3.5), QPointF(23, 5.5));
    }
}

void drawHorn(QPainter &p, bool on, bool coupling)
{
    p.setPen(QPen(QColor(60, 60, 60), 1.2));
    p.setBrush(on ? QColor(230, 120, 0) : QColor(170, 170, 170));
    QPolygonF horn;
    horn << QPointF(7, 10) << QPointF(13, 10) << QPointF(21, 5) << QPointF(21, 19) << QPointF(13, 14)
         << QPointF(7, 14);
    p.drawPolygon(horn);
    if (on) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(230, 120, 0), 1.4));
        // Qt counts arc angles in sixteenths of a degree: this arc runs from 60 degrees below the
        // horizontal to 60 above it, bulging to the right, away from the horn's mouth.
        p.drawArc(QRectF(19, 6, 8, 12), -60 * 16, 120 * 16);
        p.drawArc(QRectF(21, 3, 10, 18), -60 * 16, 120 * 16);
    }
    if (coupling) {
        // The coupler's hook below the horn.
        p.setPen(QPen(QColor(0, 90, 170), 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawLine(QPointF(4, 21), QPointF(14, 21));
        // Starts at the top and sweeps 180 degrees clockwise, which leaves the hook open to the
        // left.
        p.drawArc(QRectF(12, 17, 6, 6), 90 * 16, -180 * 16);
    }
}

void drawStop(QPainter &p)
{
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(QColor(210, 20, 20));
    QPolygonF octagon;
    for (int i = 0; i < 8; ++i) {
        // The offset of 22.5 degrees puts flat sides, not corners, at the top, bottom, left and
        // right.
        const double a = (22.5 + 45.0 * i) * std::numbers::pi / 180.0;
        octagon << QPointF(17.5 + 9.5 * std::cos(a), 12 + 9.5 * std::sin(a));
    }
    p.drawPolygon(octagon);
    p.setPen(QPen(Qt::white, 2));
    p.drawLine(QPointF(13, 12), QPointF(22, 12));
}

void drawWhistle(QPainter &p)
{
    p.setPen(QPen(QColor(60, 60, 60), 1.2));
    p.setBrush(QColor(190, 160, 60));
    p.drawRoundedRect(QRectF(8, 9, 16, 8), 3, 3);
    p.drawRect(QRectF(22, 6, 4, 6));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(120, 120, 120), 1.2));
    p.drawArc(QRectF(3, 2, 8, 6), 0, 180 * 16);
    p.drawArc(QRectF(10, 0, 8, 6), 0, 180 * 16);
}

QImage buttonImage(int picture, qreal ratio)
{
    // With ratio 2 the image has 70 x 48 pixels, but the device pixel ratio keeps the painter's
    // coordinates at 35 x 24, so the drawing functions need no scaling of their own.
    QImage image(QSize(kButtonWidth, kButtonHeight) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // A new QImage holds uninitialised memory, so the background must be filled before painting.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    switch (picture) {
    case 49: drawArrow(p, false); break;
    case 50: drawArrow(p, true); break;
    case 51: drawLamp(p, true); break;
    case 52: drawLamp(p, false); break;
    case 53: drawHorn(p, true, false); break;
    case 54: drawHorn(p, false, false); break;
    case 55: drawStop(p); break;
    case 57: drawWhistle(p); break;
    case 58: drawHorn(p, true, true); break;
    default: return {};
    }
    return image;
}

// The step a mark of the base picture is labelled with.
int labelStep(int picture, int mark)
{
    switch (picture) {
    case 180: return throttle::stepOfMark(mark, 2);
    case 181: return throttle::stepOfMark(mark, 3);
    case 182: return throttle::stepOfMark(mark, 4);
    default: return mark;
    }
}

} // namespace

QIcon throttleIcon(int picture)
{
    QIcon icon;
    for (qreal ratio : {1.0, 2.0}) {
        const QImage image = buttonImage(picture, ratio);
        if (image.isNull())
            return {};
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

QImage speedometerBase(int picture)
{
    if (picture < 179 || picture > 182)
        return {};
    QImage image(throttle::kGaugeWidth, throttle::kGaugeHeight, QImage::Format_RGB32);
    image.fill(QColor(248, 248, 240));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(throttle::kGaugeCentreX, throttle::kGaugeCentreY);
    // The dial: a half ellipse through the marks.
    p.setPen(QPen(QColor(150, 150, 150), 1));
    p.setBrush(QColor(255, 255, 255));
    // The ellipse reaches 4 pixels beyond the mark length vertically and is 1.4 times as wide as
    // it is high.
    const double rx = 1.4 * (throttle::kMarkLength + 4), ry = throttle::kMarkLength + 4;
    QPainterPath dial;
    dial.moveTo(centre);
    // From 0 through 180 degrees anticlockwise is the upper half; starting the path at the centre
    // closes it along the base line.
    dial.arcTo(QRectF(centre.x() - rx, centre.y() - ry, 2 * rx, 2 * ry), 0, 180);
    dial.closeSubpath();
    p.drawPath(dial);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(8);
    p.setFont(font);
    for (int m = 0; m < throttle::kMarks; ++m) {
        // Every fifth mark and the last one get a stroke of 7 pixels, the others one of 4.
        const bool major = m % 5 == 0 || m == throttle::kMarks - 1;
        const throttle::Point outer = throttle::scaleMarks()[size_t(m)];
        const throttle::Point inner =
            throttle::needleEnd(m, throttle::kDefaultFactor, throttle::kMarkLength - (major ? 7 : 4));
        p.setPen(QPen(QColor(40, 40, 40), major ? 1.6 : 1.0));
        p.drawLine(point(inner), point(outer));
        // The last mark sits too close to mark 30 for a label of its own.
        if (major && m < throttle::kMarks - 1) {
            const throttle::Point at = throttle::needleEnd(m, throttle::kDefaultFactor, throttle::kMarkLength - 14);
            const QString text = QString::number(labelStep(picture, m));
            p.setPen(QColor(60, 60, 60));
            p.drawText(QRectF(at.x - 10, at.y - 5, 20, 10), Qt::AlignCenter, text);
        }
    }
    return image;
}

QImage drawSpeedometer(const QImage &base, const NeedleValues &v)
{
    // A deep copy, so the caller's base stays free of needles. A null base has to leave before a
    // painter is opened on it.
    QImage image = base.copy();
    if (image.isNull())
        return image;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double factor = v.factor > 0 ? v.factor : throttle::kDefaultFactor;
    const QPointF centre(throttle::kGaugeCentreX, throttle::kGaugeCentreY);
    // A maxStep of 0 means no limit, and the limit itself is still allowed: with maxStep 20, step
    // 20 is black and step 21 red.
    const bool red = v.maxStep > 0 && v.maxStep < v.shownStep;
    const QColor colour = red ? QColor(255, 0, 0) : QColor(0, 0, 0);
    // The requested needle comes first, so the thick one covers it when both steps agree.
    p.setPen(QPen(QColor(0, 0, 255), 1));
    p.drawLine(centre, point(throttle::needleEnd(v.requestedStep, factor, throttle::kNeedleLength)));
    p.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre, point(throttle::needleEnd(v.shownStep, factor, throttle::kNeedleLength)));
    QString label = v.label;
    // While the label reads zero but a step is requested, the requested step is shown instead:
    // "0.0" with step 12 becomes "12". Text that is no number, or is empty, also converts to 0.0
    // and is replaced the same way.
    if (v.requestedStep != 0 && label.toDouble() == 0.0)
        label = QString::number(v.requestedStep);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSize(14);
    p.setFont(font);
    p.setPen(red ? QColor(255, 0, 0) : QColor(48, 48, 255));
    p.drawText(QRectF(centre.x() - 40, centre.y() - 40 - 12, 80, 24), Qt::AlignCenter, label);
    // Drawn last, so the hub covers the needles' common root.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(centre, 5, 5);
    return image;
}

} // namespace opsdesk
