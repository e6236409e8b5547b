/*
 * Draws the measuring circle into an off-screen image, which paintEvent() merely copies to the
 * widget. The constructor and setSensors() call draw(), so image() matches the sensor states last
 * set.
 */
#include "MeasureGauge.h"

#include <QPainter>

namespace locobase::ui {

namespace {

const QColor kBackground(236, 233, 216);
const QColor kSection1Free(160, 160, 160), kSection1Taken(255, 0, 0);
const QColor kSection2Free(192, 192, 192), kSection2Taken(255, 128, 128);
const QColor kSensorPoint(3, 252, 245);
const QRect kCircle(6, 46, 274, 274);

} // namespace

MeasureGauge::MeasureGauge(const QString &radiusLabel, QWidget *parent)
    : QWidget(parent), m_radiusLabel(radiusLabel), m_image(300, 340, QImage::Format_RGB32)
{
    setFixedSize(m_image.size());
    draw();
}

void MeasureGauge::setSensors(bool sensor1, bool sensor2)
{
    // The gauge may be polled many times a second; unchanged states end here without a redraw.
    if (sensor1 == m_sensor1 && sensor2 == m_sensor2)
        return;
    m_sensor1 = sensor1;
    m_sensor2 = sensor2;
    draw();
    update();
}

void MeasureGauge::draw()
{
    m_image.fill(kBackground);
    QPainter p(&m_image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::black);
    p.drawLine(8, 180, 140, 180);
    p.drawLine(70, 64, 70, 0);
    p.drawLine(260, 108, 260, 0);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    p.setFont(font);
    p.drawText(QPoint(40, 166), m_radiusLabel);
    // Section 1 runs counter-clockwise from the sensor point at the top round to the one on the
    // right, section 2 on from there back to the top.
    QPen pen(m_sensor1 ? kSection1Taken : kSection1Free, 7);
    // Flat ends stop the 7-pixel arcs exactly at their angles, so neither colour runs into the
    // other section.
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    // Angles are in sixteenths of a degree, counter-clockwise from three o'clock: this arc starts
    // at 90 degrees and spans 270, the next covers 0 to 90.
    p.drawArc(kCircle, 90 * 16, 270 * 16);
    pen.setColor(m_sensor2 ? kSection2Taken : kSection2Free);
    p.setPen(pen);
    p.drawArc(kCircle, 0, 90 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(kSensorPoint);
    p.drawEllipse(QPoint(140, 46), 3, 3);
    p.drawEllipse(QPoint(280, 182), 3, 3);
}

void MeasureGauge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, m_image);
}

} // namespace locobase::ui
