/*
 * Builds the main window and keeps its controls in step with what its owner reports. User actions
 * leave as the signals portChosen, closeRequested and moved, or through the buttons that the
 * accessors hand out, while the setters bring state back in without sounding like a click. Closing
 * takes two steps: a first close is refused and announced by closeRequested, and the window goes
 * only once allowClose() has set m_closing.
 */
#include "BusWatchWindow.h"

#include "buswatch/StationImage.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QApplication>
#include <QShortcut>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>

namespace buswatch {

// The 12-pixel circle sits one pixel inside a 14-pixel transparent square, so the smoothed edge is
// not cut off.
QPixmap statusDot(bool green)
{
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(green ? QColor(0, 170, 0) : QColor(220, 0, 0));
    p.drawEllipse(1, 1, 12, 12);
    return pixmap;
}

BusWatchWindow::BusWatchWindow(const GridGeometry &geometry, QWidget *parent) : QMainWindow(parent)
{
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 4, 2, 2);
    layout->setSpacing(6);

    auto *controls = new QHBoxLayout;
    controls->setSpacing(3);
    m_ports = new QButtonGroup(this);
    for (int n = 1; n <= 9; ++n) {
        auto *option = new QRadioButton(QStringLiteral("Com %1").arg(n), central);
        // The port number doubles as the button's id, so idClicked delivers the port itself and
        // portButton() can look it up.
        m_ports->addButton(option, n);
        controls->addWidget(option);
    }
    controls->addSpacing(6);
    m_search = new QPushButton(QStringLiteral("suchen"), central);
    m_format = new QPushButton(QStringLiteral("Format"), central);
    m_loco = new QPushButton(QStringLiteral("SX2 Lok"), central);
    m_formatLabel = new QLabel(central);
    m_power = new QPushButton(QStringLiteral("ORBA ein/aus"), central);
    // A click toggles the button by itself; setPowerPressed() then puts it back to the reported
    // state if the two differ.
    m_power->setCheckable(true);
    for (QWidget *w : {static_cast<QWidget *>(m_search), static_cast<QWidget *>(m_format),
                       static_cast<QWidget *>(m_loco), static_cast<QWidget *>(m_formatLabel),
                       static_cast<QWidget *>(m_power)})
        controls->addWidget(w);
    controls->addStretch(1);
    // A way out without a window manager's title bar: the button, and Esc.
    m_end = new QPushButton(QStringLiteral("Ende"), central);
    controls->addWidget(m_end);
    layout->addLayout(controls);

    for (int bus = 0; bus < 2; ++bus) {
        m_views[size_t(bus)] = new BusImageView(geometry, bus, central);
        layout->addWidget(m_views[size_t(bus)]);
    }
    layout->addStretch(1);
    setCentralWidget(central);

    m_statusIcon = new QLabel(this);
    // The first dot is red to match m_statusOk, which starts as false; setStatus() compares
    // against that field.
    m_statusIcon->setPixmap(statusDot(false));
    m_statusText = new QLabel(this);
    statusBar()->addWidget(m_statusIcon);
    statusBar()->addWidget(m_statusText, 1);
    statusBar()->setSizeGripEnabled(false);

    // idClicked comes only from a click, so the setChecked() calls in showPort() do not come back
    // as a port choice.
    connect(m_ports, &QButtonGroup::idClicked, this, &BusWatchWindow::portChosen);
    // Going through close() sends the button down the same path as the title bar, with
    // closeEvent() asking for the exit first.
    connect(m_end, &QPushButton::clicked, this, &QWidget::close);
    // Esc ends the monitor, but not while a box is open: its Esc answers the box.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] {
        if (!QApplication::activeModalWidget())
            close();
    });
    fitFormatLabel();
    resize(geometry.large ? 1130 : 1020, geometry.large ? 700 : 680);
}

// Returns null for a number outside 1 to 9, since no button has that id.
QAbstractButton *BusWatchWindow::portButton(int port) const
{
    return m_ports->button(port);
}

void BusWatchWindow::showPort(int port)
{
    // With no port chosen no option is pressed, which an exclusive group does not allow.
    m_ports->setExclusive(false);
    // A number without a button, 0 included, matches no id and so leaves the whole row released.
    for (QAbstractButton *b : m_ports->buttons())
        b->setChecked(m_ports->id(b) == port);
    m_ports->setExclusive(true);
}

void BusWatchWindow::fitFormatLabel()
{
    // Room for the widest format text, so that the row does not move when the format changes
    // and no format is cut.
    int widest = 0;
    // Measures the short text of all sixteen codes, 0 to 15, in the label's current font.
    for (int code = 0; code <= 0x0F; ++code)
        widest = std::max(widest, m_formatLabel->fontMetrics().horizontalAdvance(
                                      QString::fromUtf8(systemFormatInfo(code).shortText)));
    m_formatLabel->setMinimumWidth(widest + 2 * m_formatLabel->margin() + 4);
}

void BusWatchWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // The width was measured in the old font, so it must be taken again.
    if (event->type() == QEvent::FontChange)
        fitFormatLabel();
}

void BusWatchWindow::setFormatText(const QString &text)
{
    m_formatLabel->setText(text);
}

void BusWatchWindow::setPowerPressed(bool on)
{
    if (m_power->isChecked() != on)
        m_power->setChecked(on);
}

void BusWatchWindow::setStatus(const QString &text, bool ok)
{
    if (m_statusText->text() == text && m_statusOk == ok)
        return;
    m_statusText->setText(text);
    m_statusIcon->setPixmap(statusDot(ok));
    m_statusOk = ok;
}

QString BusWatchWindow::statusText() const
{
    return m_statusText->text();
}

void BusWatchWindow::closeEvent(QCloseEvent *event)
{
    // Set by allowClose(); from then on a close goes through without another request.
    if (m_closing) {
        event->accept();
        return;
    }
    // Refused by default, so the window stays open if the handler of closeRequested does not allow
    // the close.
    event->ignore();
    Q_EMIT closeRequested();
    // The exit ran inside this event: the window closes now (a close() called from within its
    // own close event does nothing).
    if (m_closing)
        event->accept();
}

void BusWatchWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    Q_EMIT moved();
}

} // namespace buswatch
