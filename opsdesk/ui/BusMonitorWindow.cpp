/*
 * Shows one bus line's values as rows of bit digits, painted into an off-screen image that a label
 * displays. The cells object holds the values and decides what is highlighted, while the window
 * only paints the outcome. A whole line repaints everything in blue; a single change repaints one
 * value in red and starts a timer that later paints it blue again. Clicks on the image are turned
 * into an address and bit and sent out as a signal, without altering the shown value here.
 */
#include "BusMonitorWindow.h"

#include "common/Val.h"
#include "opsdesk/OperationLog.h"

#include <QCloseEvent>
#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>

namespace opsdesk {

namespace {
// The options are 54 pixels wide, so neighbours must start at least that far apart; 340 and 394
// just meet this.
constexpr int kOptionX[9] = {10, 65, 120, 175, 230, 285, 340, 394, 450};

// The size is in pixels, not points, because the cells lie at fixed pixel positions and the digits
// must not grow with the screen's resolution setting.
QFont monitorFont()
{
    QFont font(QStringLiteral("Liberation Mono"));
    font.setPixelSize(11);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}
} // namespace

BusMonitorWindow::BusMonitorWindow(const common::LanguageTexts &texts, platform::Clock &clock,
                                   const std::function<int(int)> &comPortOfLine, QWidget *parent)
    : QWidget(parent, Qt::Window), m_texts(texts), m_clock(clock), m_image(496, 340, QImage::Format_ARGB32)
{
    setObjectName(QStringLiteral("busMonitor"));
    setFixedSize(500, 410);
    setWindowTitle(QString::fromStdString(texts.uiText(461)));
    m_lines = new QButtonGroup(this);
    for (int line = 0; line < 9; ++line) {
        const QString caption = line == 0 ? QString::fromStdString(texts.uiText(233))
                                          : QString::fromStdString(texts.uiText(658)) + QStringLiteral(" %1").arg(line);
        auto *option = new QRadioButton(caption, this);
        QFont small = option->font();
        small.setPixelSize(10);
        option->setFont(small);
        option->setGeometry(kOptionX[line], 8, 54, 18);
        // Without a lookup function the tool tip names port 0.
        const QString port = QString::number(comPortOfLine ? comPortOfLine(line) : 0);
        // The port of the locos' line (text 185) or of bus line n (text 186).
        option->setToolTip(line == 0 ? QString::fromStdString(texts.uiText(185)).replace(QStringLiteral("%1"), port)
                                     : QString::fromStdString(texts.uiText(186))
                                           .replace(QStringLiteral("%1"), QString::number(line))
                                           .replace(QStringLiteral("%2"), port));
        // The button's id is the line number, so idClicked can be connected straight to
        // lineChosen.
        m_lines->addButton(option, line);
    }
    m_lines->button(0)->setChecked(true);
    connect(m_lines, &QButtonGroup::idClicked, this, &BusMonitorWindow::lineChosen);
    m_view = new QLabel(this);
    // The whole image, so that the last row (addresses 110 and 111) shows.
    m_view->setGeometry(2, 28, 496, 340);
    m_view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The label receives the mouse presses, so the window watches them through eventFilter.
    m_view->installEventFilter(this);
    auto *frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setGeometry(10, 372, 480, 32);
    m_status = new QLabel(this);
    m_status->setGeometry(15, 379, 470, 18);
    m_status->setAlignment(Qt::AlignCenter);
    // The label must exist by now, as drawGrid ends by giving it the image. No values are drawn
    // until showLine is called.
    drawGrid();
    // The red cells turn blue again; the timer runs only while some are red.
    m_expiry.setInterval(100);
    connect(&m_expiry, &QTimer::timeout, this, &BusMonitorWindow::expireHighlights);
}

void BusMonitorWindow::drawGrid()
{
    m_image.fill(palette().color(QPalette::Button));
    QPainter p(&m_image);
    p.setFont(monitorFont());
    p.setPen(Qt::black);
    const QFontMetrics metrics(p.font());
    for (int x : {30, 130, 230, 330, 430})
        p.drawText(x, 1 + metrics.ascent(), QStringLiteral("87654321"));
    for (int a = 0; a < BusMonitorCells::kShownAddresses; ++a) {
        const auto at = BusMonitorCells::labelPosition(a);
        p.drawText(at.x, at.y + metrics.ascent(), QString::fromStdString(common::zeroPadded(a, 3) + ":"));
    }
    p.drawLine(3, 15, 492, 15);
    // The image is 340 pixels high, so 339 is its last row; a line any lower would be lost.
    p.drawLine(3, 339, 492, 339);
    p.end();
    m_view->setPixmap(QPixmap::fromImage(m_image));
}

// Paints the value that the cells hold at this moment, so they must be updated first. Only the
// image changes: the caller passes it to the label afterwards, which lets showLine paint all the
// values and refresh the label once.
void BusMonitorWindow::drawValue(int address, QRgb colour)
{
    const auto at = BusMonitorCells::valuePosition(address);
    QPainter p(&m_image);
    p.setFont(monitorFont());
    const QFontMetrics metrics(p.font());
    const QString digits = QString::fromStdString(binary8(m_cells.value(address)));
    // The old digits are wiped with the background colour first, or the new ones would be drawn on
    // top of them.
    p.fillRect(at.x, at.y, metrics.horizontalAdvance(digits) + 1, 14, palette().color(QPalette::Button));
    p.setPen(QColor::fromRgb(colour));
    p.drawText(at.x, at.y + metrics.ascent(), digits);
}

void BusMonitorWindow::showLine(int line, const QByteArray &values, const QString &status)
{
    // The bytes start at zero, so a short array leaves the remaining addresses 0, and values
    // beyond the shown addresses are ignored.
    std::array<uint8_t, BusMonitorCells::kShownAddresses> bytes{};
    for (int a = 0; a < BusMonitorCells::kShownAddresses && a < values.size(); ++a)
        bytes[size_t(a)] = uint8_t(values[a]);
    m_cells.showLine(line, bytes);
    if (QAbstractButton *option = m_lines->button(line))
        option->setChecked(true);
    for (int a = 0; a < BusMonitorCells::kShownAddresses; ++a)
        drawValue(a, kBlue);
    m_view->setPixmap(QPixmap::fromImage(m_image));
    m_status->setText(status);
}

void BusMonitorWindow::showBusChange(const buslink::BusChange &c)
{
    // When the cells report nothing to show for this change, the image and the timer stay as they
    // are.
    if (!m_cells.change(c.line, c.address, c.value, m_clock.nowMs()))
        return;
    drawValue(c.address, kRed);
    m_view->setPixmap(QPixmap::fromImage(m_image));
    // Starting a running timer would begin its 100 ms again, and frequent changes could then keep
    // it from ever firing.
    if (!m_expiry.isActive())
        m_expiry.start();
}

void BusMonitorWindow::expireHighlights()
{
    const std::vector<int> expired = m_cells.expire(m_clock.nowMs());
    for (int a : expired)
        drawValue(a, kBlue);
    if (!expired.empty())
        m_view->setPixmap(QPixmap::fromImage(m_image));
    // One cell still highlighted is enough to keep the timer going; it stops only when none is
    // left.
    for (int a = 0; a < BusMonitorCells::kShownAddresses; ++a)
        if (m_cells.highlighted(a))
            return;
    m_expiry.stop();
}

bool BusMonitorWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // The position is relative to the label, whose top left corner is also the image's. A
        // press at (42, 60) in the window arrives here as (40, 32), because the label lies at (2,
        // 28).
        const auto hit = BusMonitorCells::bitAt(int(mouse->position().x()), int(mouse->position().y()));
        if (hit.address >= 0 && (mouse->button() == Qt::LeftButton || mouse->button() == Qt::RightButton))
            Q_EMIT bitClicked(m_cells.line(), hit.address, hit.bit, mouse->button() == Qt::RightButton,
                              mouse->modifiers().testFlag(Qt::ControlModifier),
                              mouse->modifiers().testFlag(Qt::ShiftModifier));
        // Each press on the image is consumed here, also one that hits no bit or uses another
        // button.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void BusMonitorWindow::closeEvent(QCloseEvent *event)
{
    Q_EMIT closed();
    QWidget::closeEvent(event);
}

} // namespace opsdesk
