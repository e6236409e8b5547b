/*
 * Builds a window of numbered rows for setting bus addresses by hand and turns clicks into signals
 * that carry the row number; it sends nothing to the bus itself. The owner answers through the
 * setters, which show addresses, follow states and bit values. Those setters do not set off the
 * click signals again, because the buttons and lists are connected through signals that a
 * programmatic change does not emit. Rows count from 1 in the interface and from 0 in the array
 * behind it.
 */
#include "StellerWindow.h"

#include "BusconfTexts.h"

#include "common/LanguageTexts.h"

#include "common/ui/WindowHelpers.h"
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>

namespace busconf::ui {

StellerWindow::StellerWindow(const common::LanguageTexts &texts, QWidget *parent)
    : QWidget(parent, Qt::Window), m_texts(texts)
{
    setObjectName(QStringLiteral("StellerWindow"));
    // Closing deletes the window, so a pointer kept elsewhere is stale afterwards; closing() is
    // emitted while the object still exists.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(4, 3, 4, 3);
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(5);

    auto *forBus = new QLabel(QStringLiteral("Für Bus:"), this);
    forBus->setAlignment(Qt::AlignCenter);
    grid->addWidget(forBus, 0, 0, 2, 1, Qt::AlignBottom | Qt::AlignHCenter);
    m_busLine = new QLabel(this);
    m_busLine->setObjectName(QStringLiteral("BusLineField"));
    m_busLine->setAlignment(Qt::AlignCenter);
    grid->addWidget(m_busLine, 2, 0, 2, 1, Qt::AlignTop | Qt::AlignHCenter);

    // The lists hold "0".."111" kept in text order, as "0", "1", "10", "100", ...
    QStringList addresses;
    for (int a = 0; a <= 111; ++a)
        addresses << QString::number(a);
    std::sort(addresses.begin(), addresses.end());

    for (int k = 1; k <= kRows; ++k) {
        Row &row = m_rows[size_t(k - 1)];
        const int r = k - 1;
        row.label = new QLabel(this);
        grid->addWidget(row.label, r, 1);
        row.address = new QComboBox(this);
        row.address->setObjectName(QStringLiteral("Address%1").arg(k));
        row.address->addItems(addresses);
        row.address->setMaxVisibleItems(12);
        // Filling the list selects its first item; a new row should have no address instead of 0.
        row.address->setCurrentIndex(-1);
        grid->addWidget(row.address, r, 2);
        // The activated signal comes from a user's choice, even when the same address is picked
        // again, and not from setRowAddress().
        connect(row.address, &QComboBox::activated, this, [this, k] { Q_EMIT addressChosen(k); });
        row.follow = new QPushButton(this);
        row.follow->setObjectName(QStringLiteral("Follow%1").arg(k));
        row.follow->setCheckable(true);
        row.follow->setFixedSize(48, 22);
        grid->addWidget(row.follow, r, 3);
        // A checkable button flips before it reports the click, so following(k) already gives the
        // new state to the receiver.
        connect(row.follow, &QPushButton::clicked, this, [this, k] { Q_EMIT followClicked(k); });
        // The highest bit stands on the left: bit 7 is labelled 8 in column 4, bit 0 is labelled 1
        // in column 11. Signals carry the bit number from 0, not the label.
        for (int b = 7; b >= 0; --b) {
            auto *bit = new QPushButton(QString::number(b + 1), this);
            bit->setObjectName(QStringLiteral("Bit%1_%2").arg(k).arg(b + 1));
            bit->setCheckable(true);
            bit->setFixedSize(22, 22);
            grid->addWidget(bit, r, 4 + (7 - b));
            row.bits[size_t(b)] = bit;
            connect(bit, &QPushButton::clicked, this, [this, k, b](bool pressed) { Q_EMIT bitClicked(k, b, pressed); });
        }
        row.on = new QPushButton(QStringLiteral("Ein"), this);
        row.on->setObjectName(QStringLiteral("On%1").arg(k));
        row.on->setFixedSize(50, 22);
        grid->addWidget(row.on, r, 12);
        connect(row.on, &QPushButton::clicked, this, [this, k] { Q_EMIT onClicked(k); });
        row.off = new QPushButton(QStringLiteral("Aus"), this);
        row.off->setObjectName(QStringLiteral("Off%1").arg(k));
        row.off->setFixedSize(50, 22);
        grid->addWidget(row.off, r, 13);
        connect(row.off, &QPushButton::clicked, this, [this, k] { Q_EMIT offClicked(k); });
    }
    grid->setColumnMinimumWidth(0, 70);
    // Column 12, the first one after the eight bit columns, holds the on buttons.
    grid->setColumnMinimumWidth(4 + 8, 50);
    retranslate();
    // No button of its own is the default: Return does nothing, Esc closes.
    common::ui::answerKeys(this, nullptr);
}

void StellerWindow::retranslate()
{
    setWindowTitle(QString::fromStdString(m_texts.uiText(text::ManualTitle)));
    for (Row &row : m_rows) {
        row.label->setText(QString::fromStdString(m_texts.uiText(text::ManualAddress)));
        row.follow->setText(QString::fromStdString(m_texts.uiText(text::ManualFollow)));
    }
}

void StellerWindow::setRowAddress(int row, int address)
{
    if (row < 1 || row > kRows)
        return;
    QComboBox *choice = m_rows[size_t(row - 1)].address;
    const QSignalBlocker block(choice);
    // The address is looked up by its text because the sorted list does not match index to number:
    // index 2 holds "10". An address outside 0 to 111 clears the choice.
    choice->setCurrentIndex(address >= 0 && address <= 111 ? choice->findText(QString::number(address)) : -1);
}

// Gives -1 both for a row that does not exist and for a row without a chosen address, so 0 remains
// a real address.
int StellerWindow::rowAddress(int row) const
{
    if (row < 1 || row > kRows)
        return -1;
    const QComboBox *choice = m_rows[size_t(row - 1)].address;
    return choice->currentIndex() < 0 ? -1 : choice->currentText().toInt();
}

// A row out of range counts as not following.
bool StellerWindow::following(int row) const
{
    return row >= 1 && row <= kRows && m_rows[size_t(row - 1)].follow->isChecked();
}

void StellerWindow::setFollowing(int row, bool on)
{
    if (row >= 1 && row <= kRows)
        m_rows[size_t(row - 1)].follow->setChecked(on);
}

void StellerWindow::showRowValue(int row, int value)
{
    if (row < 1 || row > kRows)
        return;
    // Value 5 presses the buttons labelled 1 and 3 and releases the others. Bits above the lowest
    // eight are ignored.
    for (int b = 0; b < 8; ++b)
        m_rows[size_t(row - 1)].bits[size_t(b)]->setChecked((value >> b) & 1);
}

void StellerWindow::setBusLine(int line)
{
    m_busLine->setText(QString::number(line));
}

void StellerWindow::closeQuietly()
{
    // Must be set before close(), which runs closeEvent() before it returns.
    m_quiet = true;
    close();
}

void StellerWindow::closeEvent(QCloseEvent *event)
{
    // The position is reported just for a close not started by closeQuietly(), and ahead of
    // closing(), which is emitted either way. A receiver thus has the position before it lets go
    // of the window.
    if (!m_quiet)
        Q_EMIT closedByUser(pos());
    Q_EMIT closing();
    QWidget::closeEvent(event);
}

} // namespace busconf::ui
