/*
 * Draws an analogue clock with the date below it. The unchanging face is painted once into an
 * image; for each new time that image is copied, the hands are painted on the copy, and the paint
 * event merely puts the result on the window. The constructor therefore prepares the date label
 * and the blank face before it shows the first time, taken from the system clock without a second
 * hand.
 */
#include "ClockWindow.h"

#include <QCloseEvent>
#include <QPainter>

#include <ctime>

namespace opsdesk {

namespace {
QPoint at(const ClockFace::Point &p) { return {p.x, p.y}; }
} // namespace

ClockWindow::ClockWindow(const common::LanguageTexts &texts, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("clock"));
    setFixedSize(128, 152);
    setWindowTitle(QString::fromStdString(texts.uiText(660)));
    m_date = new QLabel(this);
    m_date->setGeometry(0, 136, 128, 16);
    m_date->setAlignment(Qt::AlignCenter);
    m_date->setStyleSheet(QStringLiteral("QLabel { background: white; }"));
    drawBlankFace();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    showTime({local.tm_hour, local.tm_min, local.tm_sec}, false);
}

// The face: white disc, a ring, the minute ticks and the hour marks.
void ClockWindow::drawBlankFace()
{
    m_blank = QImage(128, 128, QImage::Format_ARGB32);
    m_blank.fill(palette().color(QPalette::Window));
    QPainter p(&m_blank);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::darkGray, 2));
    p.setBrush(Qt::white);
    p.drawEllipse(QPoint(63, 63), 60, 60);
    const ClockFace outer;
    for (int i = 0; i < 60; ++i) {
        const QPointF tip = at(outer.point(0, i));
        const QPointF centre(63, 63);
        // The ticks are measured in multiples of this vector. Every fifth one starts at 50 and the
        // others at 54, and all end at 57: i = 10 gives a long thick tick, i = 11 a short thin
        // one.
        const QPointF dir = (tip - centre) / 49.0;
        const double inner = i % 5 == 0 ? 50 : 54;
        p.setPen(QPen(Qt::black, i % 5 == 0 ? 2.5 : 1));
        p.drawLine(centre + dir * inner, centre + dir * 57);
    }
}

void ClockWindow::showTime(const ClockFace::Time &t, bool withSeconds)
{
    // The two images share their pixels until the painter writes to the copy, which then gets its
    // own, so the blank face stays free of hands.
    m_shown = m_blank;
    QPainter p(&m_shown);
    p.setRenderHint(QPainter::Antialiasing);
    const QPoint centre = at(ClockFace::kCentre);
    p.setPen(QPen(Qt::black, 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre, at(m_geometry.hourTip(t)));
    p.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre, at(m_geometry.minuteTip(t)));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // The hub comes after the black hands to cover where they meet; the red hand and its smaller
    // hub then go on top.
    p.drawEllipse(centre, 5, 5);
    if (withSeconds) {
        p.setPen(QPen(Qt::red, 1));
        p.drawLine(centre, at(m_geometry.secondTip(t)));
        p.drawLine(centre, at(m_geometry.secondTail(t)));
        p.setBrush(Qt::red);
        p.drawEllipse(centre, 3, 3);
    }
    p.end();
    // The date comes from the computer's own clock, not from the time passed in, so the two are
    // independent.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    m_date->setText(QString::fromStdString(ClockFace::dateText(local)));
    update();
}

void ClockWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, m_shown);
}

void ClockWindow::closeEvent(QCloseEvent *event)
{
    Q_EMIT closed();
    QWidget::closeEvent(event);
}

} // namespace opsdesk
