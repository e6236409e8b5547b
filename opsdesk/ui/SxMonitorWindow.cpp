/*
 * Shows four bus rows and reports what the operator does with them, leaving the bus work to
 * whoever receives the signals. The constructor builds each row's controls and connects them to
 * signals carrying the row number from 1 and, for list edits and the switch, both list texts as
 * they stand. State comes back through the show and set methods: the lists are changed with their
 * signals blocked, while the buttons report through clicked, which setChecked() doesn't emit, so
 * showing a state is not reported as an operator's action.
 */
#include "SxMonitorWindow.h"

#include "common/ui/WindowHelpers.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

namespace opsdesk {

SxMonitorWindow::SxMonitorWindow(const common::LanguageTexts &texts, QWidget *parent) : QWidget(parent, Qt::Window)
{
    auto text = [&texts](int n) { return QString::fromStdString(texts.uiText(n)); };
    setObjectName(QStringLiteral("sxMonitor"));
    // A little wider than the rows need at the smallest font, so the labels show whole.
    setFixedSize(380, 106);
    setWindowTitle(text(280));
    for (int r = 1; r <= kRows; ++r) {
        Row &row = m_rows[size_t(r - 1)];
        const int y = 3 + 27 * (r - 1);
        (new QLabel(text(210), this))->setGeometry(2, y + 2, 28, 18);
        row.line = new QComboBox(this);
        row.line->setObjectName(QStringLiteral("sxLine%1").arg(r));
        common::ui::makeValueCombo(row.line, common::ui::ComboTyping::KeepTyped);
        row.line->setGeometry(30, y - 1, 38, 22);
        for (int n = 0; n <= 8; ++n)
            row.line->addItem(QString::number(n));
        (new QLabel(text(211), this))->setGeometry(72, y + 2, 52, 18);
        row.address = new QComboBox(this);
        row.address->setObjectName(QStringLiteral("sxAddress%1").arg(r));
        common::ui::makeValueCombo(row.address, common::ui::ComboTyping::KeepTyped);
        row.address->setGeometry(125, y - 1, 45, 22);
        for (int n = 0; n <= 111; ++n)
            row.address->addItem(QString::number(n));
        row.onSwitch = new QPushButton(text(281), this);
        row.onSwitch->setCheckable(true);
        row.onSwitch->setGeometry(174, y, 38, 20);
        for (int bit = 0; bit < 8; ++bit) {
            auto *button = new QPushButton(QString::number(bit + 1), this);
            button->setCheckable(true);
            // Bit 0 sits at the right, x 358, and bit 7 at the left, x 218, so a row reads like a
            // binary number.
            button->setGeometry(358 - 20 * bit, y, 20, 20);
            row.bits[size_t(bit)] = button;
            // Row 1 bit 0 is gadget 438 and row 4 bit 7 is 469; setBit() undoes this sum.
            const int gadget = 430 + 8 * r + bit;
            connect(button, &QPushButton::clicked, this, [this, gadget, r](bool checked) {
                Q_EMIT bitClicked(gadget, r, checked);
            });
        }
        auto edited = [this, r] {
            Q_EMIT rowEdited(r, lineList(r)->currentText(), addressList(r)->currentText());
        };
        // Connected only after both lists are filled, so filling them reports nothing.
        connect(row.line, &QComboBox::currentTextChanged, this, edited);
        connect(row.address, &QComboBox::currentTextChanged, this, edited);
        connect(row.onSwitch, &QPushButton::clicked, this, [this, r](bool on) {
            Q_EMIT rowSwitched(r, on, lineList(r)->currentText(), addressList(r)->currentText());
        });
    }
}

void SxMonitorWindow::showRow(int row, const DeskPreferences::MonitorRow &stored)
{
    if (row < 1 || row > kRows)
        return;
    const QSignalBlocker lineBlock(lineList(row));
    const QSignalBlocker addressBlock(addressList(row));
    lineList(row)->setCurrentText(QString::number(stored.busLine));
    addressList(row)->setCurrentText(QString::number(stored.address));
}

void SxMonitorWindow::setBits(int row, int value)
{
    if (row < 1 || row > kRows)
        return;
    for (int bit = 0; bit < 8; ++bit)
        bitButton(row, bit)->setChecked((value >> bit) & 1);
}

void SxMonitorWindow::setBit(int gadget, bool set)
{
    // Gadget 453 gives row 15 / 8 + 1 = 2 and bit 453 - 430 - 16 = 7. The division truncates
    // towards zero, so 437 yields row 1 with bit -1, which the bit check rejects.
    const int row = (gadget - 438) / 8 + 1;
    const int bit = gadget - 430 - 8 * row;
    if (row >= 1 && row <= kRows && bit >= 0 && bit < 8)
        bitButton(row, bit)->setChecked(set);
}

void SxMonitorWindow::setSwitch(int row, bool on)
{
    if (row >= 1 && row <= kRows)
        rowSwitch(row)->setChecked(on);
}

void SxMonitorWindow::closeEvent(QCloseEvent *event)
{
    Q_EMIT closed();
    QWidget::closeEvent(event);
}

} // namespace opsdesk
