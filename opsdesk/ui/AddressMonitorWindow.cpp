/*
 * Builds a fixed-size window that lists text rows with the newest on top, below a port list, an
 * address field and two buttons. It reads nothing from the bus itself: the set button emits the
 * chosen port and the address text, and rows arrive through insertRow. Clearing touches only the
 * list, and closing is announced by a signal.
 */
#include "AddressMonitorWindow.h"

#include "common/ui/WindowHelpers.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace opsdesk {

AddressMonitorWindow::AddressMonitorWindow(const common::LanguageTexts &texts, int portIndex, int address,
                                           QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    auto text = [&texts](int n) { return QString::fromStdString(texts.uiText(n)); };
    setObjectName(QStringLiteral("addressMonitor"));
    setFixedSize(506, 256);
    setWindowTitle(text(462));
    auto *portLabel = new QLabel(text(463), this);
    portLabel->setGeometry(8, 10, 157, 18);
    m_port = new QComboBox(this);
    m_port->setGeometry(165, 6, 70, 22);
    // The items start at Com 1 but their indexes at 0, so portIndex 0 selects Com 1 and setClicked
    // reports 0 for it.
    for (int n = 1; n <= 8; ++n)
        m_port->addItem(QStringLiteral("Com %1").arg(n));
    m_port->setCurrentIndex(portIndex);
    auto *addressLabel = new QLabel(text(229), this);
    addressLabel->setGeometry(242, 10, 76, 18);
    m_address = new QLineEdit(QString::number(address), this);
    m_address->setGeometry(318, 6, 40, 22);
    m_address->setMaxLength(3);
    // Only digits can be typed, but an empty field is accepted too and goes out with setClicked as
    // it is.
    m_address->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), m_address));
    auto *set = new QPushButton(text(254), this);
    set->setGeometry(362, 5, 78, 24);
    auto *clear = new QPushButton(text(464), this);
    clear->setGeometry(442, 5, 60, 24);
    m_list = new QListWidget(this);
    m_list->setGeometry(2, 30, 502, 222);
    m_list->setStyleSheet(QStringLiteral("QListWidget { background: #FFFFE0; }"));
    m_list->setUniformItemSizes(true);
    // The list starts with 101 blank rows; new rows push them down, and the clear button removes
    // them as well.
    for (int i = 0; i < 101; ++i)
        m_list->addItem(QString());
    connect(set, &QPushButton::clicked, this, [this] { Q_EMIT setClicked(m_port->currentIndex(), m_address->text()); });
    connect(clear, &QPushButton::clicked, m_list, &QListWidget::clear);
    common::ui::answerKeys(this, set);
}

void AddressMonitorWindow::insertRow(const QString &row) { m_list->insertItem(0, row); }

void AddressMonitorWindow::closeEvent(QCloseEvent *event)
{
    Q_EMIT closed();
    QWidget::closeEvent(event);
}

} // namespace opsdesk
