/*
 * Draws one bus as a grid of bit digits, with an optional slot table at its right, into an image
 * kept in memory. The draw methods change that image and ask for a repaint; paintEvent then merely
 * copies it to the screen. drawStartState lays down the headers, lines and address labels once,
 * after which drawValue and drawSlotTable replace single cells. GridGeometry supplies the
 * positions, and mouse presses leave as signals in the same pixel coordinates.
 */
#include "BusImageView.h"

#include "common/Val.h"

#include <QMouseEvent>
#include <QPainter>

namespace buswatch {

namespace {
// Colours are given as the station tools give them: red, blue and grey.
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kGrey(0x60, 0x60, 0x60);
const QColor kText(0, 0, 0);
const QColor kBackground(0xF4, 0xF4, 0xF0);

// Sizes are in pixels, not points, so the glyphs keep fitting the fixed cell pitch on any screen
// resolution. The style hint asks for another monospaced font if this one is missing.
QFont digitFont(bool large, bool small)
{
    QFont f(QStringLiteral("Liberation Mono"));
    f.setStyleHint(QFont::Monospace);
    f.setPixelSize(small ? (large ? 11 : 10) : (large ? 13 : 12));
    return f;
}

// The slot table's columns: header, left edge in characters from the table's start.
struct SlotColumnPlace {
    const char *header;
    int character;
};
constexpr int kSlotTableMargin = 10;
// The places leave room for the widest texts: the address has 15 characters and fills 6 to 20,
// before the flags at 23; the functions fill 39 to 54.
constexpr SlotColumnPlace kSlotColumns[] = {
    {"Prä", 0}, {"Adresse", 6}, {"L", 23}, {"Fahr", 27}, {"R", 36}, {"Funktionen", 39},
};
} // namespace

BusImageView::BusImageView(const GridGeometry &geometry, int bus, QWidget *parent)
    : QWidget(parent),
      m_geometry(geometry),
      m_bus(bus),
      m_image(geometry.imageWidth(), geometry.imageHeight(), QImage::Format_RGB32)
{
    // Widget and image have the same size, so a mouse position is also an image position and needs
    // no conversion.
    setFixedSize(m_image.size());
    m_image.fill(kBackground);
}

// Does not ask for a repaint; the caller has to call update().
void BusImageView::fill(int x, int y, int w, int h)
{
    QPainter p(&m_image);
    p.fillRect(x, y, w, h, kBackground);
}

// Puts each character in a cell of its own, so digits stay in line whatever the glyph width. A
// pitch below the grid's own selects the small font. Cells beyond the end of a shorter text keep
// their old content.
void BusImageView::drawDigits(int x, int y, const std::string &text, const QColor &colour, int pitch)
{
    QPainter p(&m_image);
    p.setFont(digitFont(m_geometry.large, pitch < m_geometry.digitPitch()));
    p.setPen(colour);
    for (size_t i = 0; i < text.size(); ++i) {
        const QRect cell(x + int(i) * pitch, y, pitch, GridGeometry::kRowPitch);
        // Clearing the cell first removes the old digit, which would otherwise show through the
        // new one.
        p.fillRect(cell, kBackground);
        p.drawText(cell, Qt::AlignLeft | Qt::AlignTop, QString(QChar(text[i])));
    }
}

void BusImageView::drawStartState(bool withSlotTable)
{
    m_image.fill(kBackground);
    const int pitch = m_geometry.digitPitch();
    {
        // This painter must end before drawValue and drawSlotTable run below, because they open
        // their own and Qt allows one active painter per image.
        QPainter p(&m_image);
        p.setFont(digitFont(m_geometry.large, false));
        p.setPen(kText);
        p.drawText(QRect(2, 0, 60, 16), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("SX%1").arg(m_bus));
        const int bottom = m_geometry.rowTop(0) + GridGeometry::kRowPitch;
        for (int column = 0; column < 7; ++column) {
            // Left edge of the bit digits in this column; it has to agree with valueX(), which
            // places the values under these headers.
            const int x = column * m_geometry.columnPitch() + (m_geometry.large ? 64 : 62);
            p.setPen(kText);
            p.drawText(QRect(x - 4 * pitch - 2, 0, 4 * pitch, 16), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("BA"));
            p.drawText(QRect(x, 0, 8 * pitch + 4, 16), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("87654321"));
            p.setPen(kGrey);
            if (column > 0)
                p.drawLine(x - 4 * pitch - 5, 2, x - 4 * pitch - 5, bottom);
        }
        p.drawLine(0, 15, m_geometry.slotTableX() - 4, 15);
        p.setPen(kText);
        for (int row = 0; row < 16; ++row) {
            const int y = m_geometry.rowTop(row);
            p.drawText(QRect(2, y, 2 * pitch + 2, GridGeometry::kRowPitch), Qt::AlignLeft | Qt::AlignTop,
                       QString::fromStdString(common::zeroPadded(row, 2)));
            for (int column = 0; column < 7; ++column) {
                // The highest addresses stand at the left: column 0 runs from 96 to 111 and column
                // 6 from 0 to 15. The row equals address % 16, which drawValue relies on.
                const int address = 111 - column * 16 - (15 - row);
                const int x = m_geometry.valueX(address);
                p.drawText(QRect(x - 4 * pitch - 2, y, 4 * pitch + 2, GridGeometry::kRowPitch),
                           Qt::AlignLeft | Qt::AlignTop, QString::fromStdString(common::zeroPadded(address, 3) + ":"));
            }
        }
    }
    for (int address = 0; address < kShownAddresses; ++address)
        drawValue(address, 0, false);
    if (withSlotTable)
        drawSlotTable(std::vector<SlotRowView>(16, SlotRowView{0, "0000", "00000000 000000", "00", "0000000", "0",
                                                               "0000000000000000"}));
    update();
}

void BusImageView::drawValue(int address, uint8_t value, bool highlighted)
{
    if (address < 0 || address >= kShownAddresses)
        return;
    drawDigits(m_geometry.valueX(address), m_geometry.rowTop(address % 16), bitDigits(value, 8),
               highlighted ? kRed : kBlue, m_geometry.digitPitch());
    update();
}

// Draws at most 16 rows. With fewer, the rows below keep what they showed before.
void BusImageView::drawSlotTable(const std::vector<SlotRowView> &rows)
{
    // A small margin keeps the table clear of the grid's last column.
    const int x0 = m_geometry.slotTableX() + kSlotTableMargin;
    // One pixel narrower than the grid, which also makes drawDigits choose the small font.
    const int pitch = m_geometry.digitPitch() - 1;
    {
        QPainter p(&m_image);
        p.fillRect(x0, 0, m_image.width() - x0, 16, kBackground);
        p.setFont(digitFont(m_geometry.large, true));
        p.setPen(kText);
        for (const auto &c : kSlotColumns)
            p.drawText(QRect(x0 + c.character * pitch, 0, 12 * pitch, 16), Qt::AlignLeft | Qt::AlignTop,
                       QString::fromUtf8(c.header));
        p.setPen(kGrey);
        p.drawLine(x0, 15, m_image.width() - 4, 15);
        p.drawLine(x0 - kSlotTableMargin / 2, 2, x0 - kSlotTableMargin / 2, m_geometry.rowTop(0) + GridGeometry::kRowPitch);
    }
    for (size_t i = 0; i < rows.size() && i < 16; ++i) {
        const SlotRowView &r = rows[i];
        const int y = m_geometry.rowTop(int(i));
        auto colour = [](bool fresh) { return fresh ? kRed : kBlue; };
        drawDigits(x0 + kSlotColumns[0].character * pitch, y, r.format, kGrey, pitch);
        drawDigits(x0 + kSlotColumns[1].character * pitch, y, r.address, kGrey, pitch);
        drawDigits(x0 + kSlotColumns[2].character * pitch, y, r.flags, colour(r.flagsFresh), pitch);
        drawDigits(x0 + kSlotColumns[3].character * pitch, y, r.speed, colour(r.speedFresh), pitch);
        drawDigits(x0 + kSlotColumns[4].character * pitch, y, r.direction, colour(r.directionFresh), pitch);
        drawDigits(x0 + kSlotColumns[5].character * pitch, y, r.functions, colour(r.functionsFresh), pitch);
    }
    update();
}

void BusImageView::clearSlotTable()
{
    // Starts at the table's outer edge, not behind the margin, so that the separating line in the
    // margin goes too.
    const int x0 = m_geometry.slotTableX();
    fill(x0, 0, m_image.width() - x0, m_image.height());
    update();
}

void BusImageView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, m_image);
}

// Qt delivers the second press of a double click as a double-click event, so a double click emits
// clicked once and then doubleClicked.
void BusImageView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT clicked(event->position().toPoint().x(), event->position().toPoint().y());
}

void BusImageView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT doubleClicked(event->position().toPoint().x(), event->position().toPoint().y());
}

} // namespace buswatch
