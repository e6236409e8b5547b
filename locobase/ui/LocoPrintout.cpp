/*
 * Draws the data sheet of one loco and the list of all locos through a painter that the caller has
 * opened. Positions pass through dotsX() and dotsY(), which both scale with the printable width.
 * The text helpers measure with the font set at that moment, so the font has to be chosen before
 * they are called. dataSheet() works down the page with one running y that field() advances, while
 * list() counts its rows and starts a new page with a fresh header when one is full.
 */
#include "LocoPrintout.h"
#include "common/ui/QtStrings.h"

#include "common/Val.h"
#include "locobase/LocoForm.h"
#include "locobase/LocoOverview.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrinter>

#include <cmath>

namespace locobase::ui {

namespace {

constexpr int kTextYes = 157, kTextNo = 158, kTextTitle = 160, kTextNoMotor = 161, kTextFirstListHead = 418,
              kTextStep = 428;
constexpr double kPageWidthCm = 21.0, kPageHeightUnits = 29.7;

using common::ui::qs;

// Zero and negative values become an empty text, for which field() prints the label alone.
QString positive(int64_t v)
{
    return v > 0 ? QString::number(v) : QString();
}

} // namespace

LocoPrintout::LocoPrintout(QPainter &painter, QPrinter &printer, const LocoTexts &texts)
    : m_painter(painter), m_printer(printer), m_texts(texts)
{
    // Width and height are read once here, so the page layout and the resolution must be set on
    // the printer before this object is made.
    m_width = printer.pageLayout().paintRectPixels(printer.resolution()).width();
    m_pageHeightMm = printer.pageLayout().paintRect(QPageLayout::Millimeter).height();
    const auto font = [](int points) {
        QFont f(QStringLiteral("Verdana"));
        f.setPointSize(points);
        return f;
    };
    m_fontA = font(9);
    m_fontB = font(10);
    m_fontC = font(11);
}

QString LocoPrintout::t(int n) const
{
    return qs(m_texts.text(n));
}

// With 2100 printable dots, x = 10.5 lands on dot 1050, the middle of the page.
int LocoPrintout::dotsX(double x) const
{
    return int(std::rint(x * m_width / kPageWidthCm));
}

int LocoPrintout::dotsY(double y) const
{
    // This divides the width, not the height, so a y unit is shorter than an x unit: at 2100 dots
    // it is about 70.7 dots against 100.
    return int(std::rint(y * m_width / kPageHeightUnits));
}

QRect LocoPrintout::pictureRect(int printableWidthDots, const QSize &picture, int topDots)
{
    // A picture of 200 x 100 pixels becomes 800 x 400 dots; on 2000 printable dots its left edge
    // is at 600.
    const int w = picture.width() * 4, h = picture.height() * 4;
    return QRect((printableWidthDots - w) / 2, topDots, w, h);
}

// A text with its top-left corner at the position.
void LocoPrintout::text(double x, double y, const QString &s)
{
    // drawText() places the baseline, so the ascent is added to make y the top of the text. The
    // metrics are taken for the painter's device, because those of the screen would not match
    // printer dots.
    const QFontMetrics m(m_painter.font(), m_painter.device());
    m_painter.drawText(dotsX(x), dotsY(y) + m.ascent(), s);
}

void LocoPrintout::rightAligned(double x, double y, const QString &s)
{
    const QFontMetrics m(m_painter.font(), m_painter.device());
    // Here x is the right edge: the text's width is subtracted after scaling, in dots.
    m_painter.drawText(dotsX(x) - m.horizontalAdvance(s), dotsY(y) + m.ascent(), s);
}

void LocoPrintout::centred(double y, const QString &s)
{
    const QFontMetrics m(m_painter.font(), m_painter.device());
    m_painter.drawText((m_width - m.horizontalAdvance(s)) / 2, dotsY(y) + m.ascent(), s);
}

void LocoPrintout::rule(double x1, double y1, double x2, double y2)
{
    m_painter.setPen(Qt::black);
    m_painter.drawLine(dotsX(x1), dotsY(y1), dotsX(x2), dotsY(y2));
}

// The label ends at 9.3 and the value starts at 10.0. y moves on by 0.5 even for an empty value,
// so the next call always gets its own line.
void LocoPrintout::field(double &y, int label, const QString &value)
{
    rightAligned(9.3, y, t(label) + QStringLiteral(":"));
    if (!value.isEmpty())
        text(10.0, y, value);
    y += 0.5;
}

void LocoPrintout::dataSheet(const LocoRecord &loco)
{
    const LocoForm form = formFromEntry(loco, m_texts);
    m_painter.setPen(Qt::black);
    m_painter.setFont(m_fontA);
    centred(0.8, QStringLiteral("KALVORA ") + t(kTextTitle));

    const QFileInfo picture(qs(loco.pictureFile));
    if (!loco.pictureFile.empty() && picture.isFile() && picture.size() > 0) {
        const QImage image(picture.filePath());
        if (!image.isNull())
            m_painter.drawImage(pictureRect(m_width, image.size(), dotsY(1.8)), image);
    }

    m_painter.setFont(m_fontB);
    // The fields start at this height whether or not a picture was drawn.
    double y = 5.8;
    const QString yes = t(kTextYes);
    field(y, 99, qs(loco.name));
    field(y, 100, QString::number(common::Val(loco.sxAddressText)));
    field(y, 101, QString::number(loco.defaultDelay));
    field(y, 112, positive(loco.topSpeed));   // the form's label of that field
    field(y, 98, positive(loco.maintenanceInterval));
    field(y, 104, positive(loco.runTimeSinceMaintenance));
    field(y, 159, positive(loco.timerAdjustment));
    // This line and the next one appear only when set; otherwise no space is left and the
    // following fields move up.
    if (loco.decoderFormat != 0)
        field(y, 105, yes);
    if (loco.markerFlag)
        field(y, 132, yes);
    field(y, 120, qs(loco.soundFile));
    field(y, 102, qs(loco.text14));
    field(y, 106, qs(loco.text32));
    field(y, 107, qs(loco.text49));
    field(y, 109, qs(loco.text99));
    field(y, 110, qs(loco.text119));
    field(y, 111, qs(eraText(loco)));
    field(y, 27, form.check517 ? yes : t(kTextNo));
    field(y, 117, qs(loco.text172));
    field(y, 118, qs(loco.text192));
    // Values below 10000 come out as 0 or less and print no value; 25000 prints 2.
    field(y, 119, positive(loco.value204 / 10000));
    // The detail texts in the order of the form's fields.
    const int detailLabels[] = {121, 123, 125, 122, 124, 126};
    // Entry i belongs to detailLabels[i]: label 122 takes text 4 and label 124 takes text 3.
    // Change both arrays together.
    const size_t detailTexts[] = {0, 1, 2, 4, 3, 5};
    for (size_t i = 0; i < 6; ++i)
        field(y, detailLabels[i], qs(loco.texts380[detailTexts[i]]));

    // Takes 1.1 units in all and leaves y at the first line below the heading.
    const auto heading = [&](int text) {
        y += 0.6;
        centred(y - 0.2, t(text));
        y += 0.5;
    };
    heading(94);
    for (int i = 0; i < 4; ++i)
        field(y, 127 + i, qs(form.sx1Settings[size_t(i)]));
    heading(95);
    const int flagLabels[] = {51, 53, 55, 57, 59};
    for (int bit = 0; bit < 5; ++bit)
        field(y, flagLabels[bit], (loco.extendedSx1Bits >> bit) & 1 ? yes : t(kTextNo));
    int motor = kTextNoMotor;
    // Bits 5 to 8 select one motor text and the lowest set bit wins: with bits 6 and 7 both set,
    // text 68 is printed. With none set, kTextNoMotor stays.
    for (const auto &[bit, text] : {std::pair{5, 66}, {6, 68}, {7, 70}, {8, 72}})
        if ((loco.extendedSx1Bits >> bit) & 1) {
            motor = text;
            break;
        }
    field(y, 65, t(motor));
    y -= 0.5;   // no gap after the last line

    const double top = y + 1.0;
    // Seven lines enclose six rows of 0.5; the last lies at top + 2.95, where the vertical lines
    // below end.
    for (int k = 0; k < 7; ++k)
        rule(1.8, top - 0.05 + 0.5 * k, 20.37, top - 0.05 + 0.5 * k);
    for (int s = 1; s <= kSpeedSteps; ++s) {
        // Steps fill the grid row by row, six to a row: step 8 gives r = 1 and c = 1, so its label
        // starts at 5.5 and its speed ends at 7.5.
        const int r = (s - 1) / 6, c = (s - 1) % 6;
        const double rowY = top + 0.5 * r;
        text(2.4 + 3.1 * c, rowY, t(kTextStep) + QStringLiteral("%1:").arg(s, 2, 10, QLatin1Char('0')));
        // An infinite speed (a lap timed at 0 s) is no number: its cell stays empty.
        const double speed = double(loco.speeds[size_t(s - 1)]);
        rightAligned(4.4 + 3.1 * c, rowY, std::isfinite(speed) ? QString::number(speed, 'f', 1) : QString());
    }
    for (int j = 0; j <= 6; ++j)
        rule(1.8 + 3.1 * j, top - 0.05, 1.8 + 3.1 * j, top + 2.95);
}

// Leaves the painter with m_fontA set and uses the space down to 2.6; the rows of list() begin at
// 3.0.
void LocoPrintout::listHeader(const QDate &today)
{
    m_painter.setPen(Qt::black);
    m_painter.setFont(m_fontC);
    centred(0.8, QStringLiteral("KALVORA ") + t(kTextTitle));
    m_painter.setFont(m_fontA);
    // The column heads, texts 418..425 of the language file.
    const double heads[] = {0.5, 2.9, 9.0, 10.7, 12.6, 14.5, 16.3, 18.2};
    for (int i = 0; i < 8; ++i)
        text(heads[i], 2.0, t(kTextFirstListHead + i));
    rule(0.4, 2.6, 20.5, 2.6);
    text(18.5, 1.0, today.toString(QStringLiteral("dd.MM.yyyy")));
}

void LocoPrintout::list(const std::vector<LocoRecord> &locos, const QDate &today)
{
    listHeader(today);
    m_painter.setFont(m_fontA);
    // y places the rows in printout units, fill follows the same rows in centimetres of paper: 0.7
    // units on a 210 mm printable width are about 4.95 mm, hence the step of 0.5.
    double y = 3.0, fill = 3.0;
    for (const LocoRecord &loco : locos) {
        text(0.6, y, qs(loco.name));
        text(2.9, y, qs(loco.text119));
        text(9.5, y, qs(eraText(loco)));
        text(12.7, y, qs(loco.text14));
        rightAligned(11.5, y, QString::number(common::Val(loco.sxAddressText)));
        rightAligned(15.5, y, QString::number(loco.defaultDelay));
        rightAligned(17.5, y, QString::number(runMinutes(loco)));
        rightAligned(19.5, y, QString::number(loco.maintenanceInterval));
        y += 0.7;
        fill += 0.5;
        // Keeps 1 cm free at the foot. With 277 mm of printable height the 48th row brings fill to
        // 27.0, and 280 > 277 starts a new page.
        if ((fill + 1.0) * 10.0 > m_pageHeightMm) {
            y = 3.0;
            fill = 3.0;
            m_printer.newPage();
            listHeader(today);
            m_painter.setFont(m_fontA);
        }
    }
    // y already stands at the next row here, so the closing line falls below the last one; for an
    // empty list it comes right under the header.
    rule(0.4, y + 0.2, 20.5, y + 0.2);
}

} // namespace locobase::ui
