/*
 * Asks what to print and draws the timetable on a printer. range turns the state of the dialog's
 * buttons and fields into a PrintRange. printOnPrinter takes such a range, opens a painter and
 * hands PrintTimetable a surface to draw on. That surface accepts millimetres and converts them to
 * the printer's dots, so the layout does not depend on the device's resolution.
 */
#include "PrintDialog.h"

#include "common/ui/QtStrings.h"
#include "common/ui/WindowHelpers.h"

#include "DigitField.h"
#include "common/Val.h"
#include "diagram/ui/DiagramFonts.h"

#include <QDate>
#include <QDialogButtonBox>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace schededit {

namespace {

using common::ui::qs;

// The printout's drawing on a printer: millimetres of the printable area to device pixels.
class PrinterSurface final : public PrintSurface {
public:
    // The resolution is in dots per inch and an inch has 25.4 mm, so 600 dpi gives about 23.6 dots
    // per millimetre. Printer and painter are kept as references and must outlive the surface.
    PrinterSurface(QPrinter &printer, QPainter &painter)
        : m_printer(printer), m_painter(painter), m_dotsPerMm(printer.resolution() / 25.4)
    {
        const QRectF area = printer.pageLayout().paintRect(QPageLayout::Millimeter);
        // The paint rectangle leaves out the page margins. Its size is cut to whole millimetres,
        // so 277.4 becomes 277 and the reported page never exceeds the printable area.
        m_width = int(area.width());
        m_height = int(area.height());
    }
    int pageWidth() const override { return m_width; }
    int pageHeight() const override { return m_height; }
    void setFont(const std::string &family, int points, bool bold) override
    {
        QFont font(diagram::ui::screenFontFamily(qs(family)));
        font.setPointSize(points);
        font.setBold(bold);
        m_painter.setFont(font);
    }
    void text(double x, double y, const std::string &text) override
    {
        // The given y is the top of the text, but drawText expects the baseline, so the ascent is
        // added. It is measured for the printer because it must be in the printer's dots, not the
        // screen's.
        const QFontMetricsF metrics(m_painter.font(), &m_printer);
        m_painter.drawText(QPointF(x * m_dotsPerMm, y * m_dotsPerMm + metrics.ascent()), qs(text));
    }
    void line(double x, double y, double dx, double dy) override
    {
        // dx and dy are lengths, not an end point: line(10, 20, 50, 0) runs from (10, 20) to (60,
        // 20) in millimetres.
        m_painter.drawLine(QPointF(x * m_dotsPerMm, y * m_dotsPerMm),
                           QPointF((x + dx) * m_dotsPerMm, (y + dy) * m_dotsPerMm));
    }
    void newPage() override { m_printer.newPage(); }

private:
    QPrinter &m_printer;
    QPainter &m_painter;
    double m_dotsPerMm;
    int m_width = 0;
    int m_height = 0;
};

} // namespace

PrintDialog::PrintDialog(const EditorTexts &texts, int currentSequence, QWidget *parent)
    : QDialog(parent), m_current(currentSequence)
{
    auto t = [&texts](int n) { return qs(texts.text(n)); };
    setObjectName(QStringLiteral("printDialog"));
    setWindowTitle(t(152));
    auto *layout = new QVBoxLayout(this);

    auto *sequences = new QGridLayout;
    m_currentSequence = new QRadioButton(t(153) + QString::number(currentSequence) + QStringLiteral(" )"), this);
    m_currentSequence->setObjectName(QStringLiteral("currentSequence"));
    m_currentSequence->setChecked(true);
    m_byNumber = new QRadioButton(t(154), this);
    m_byNumber->setObjectName(QStringLiteral("sequenceByNumber"));
    m_number = digitField(2, this);
    m_number->setObjectName(QStringLiteral("sequenceNumber"));
    m_number->setFixedWidth(40);
    m_all = new QRadioButton(t(155), this);
    m_all->setObjectName(QStringLiteral("allSequences"));
    sequences->addWidget(m_currentSequence, 0, 0, 1, 2);
    sequences->addWidget(m_byNumber, 1, 0);
    sequences->addWidget(m_number, 1, 1);
    sequences->addWidget(m_all, 2, 0, 1, 2);
    layout->addLayout(sequences);

    // Radio buttons with the same parent exclude one another. The group box as a separate parent
    // keeps the orientation from clearing the choice of sequence.
    auto *orientation = new QGroupBox(this);
    auto *orientationLayout = new QVBoxLayout(orientation);
    m_landscape = new QRadioButton(t(280), orientation);
    m_landscape->setObjectName(QStringLiteral("landscape"));
    m_landscape->setChecked(true);
    m_portrait = new QRadioButton(t(281), orientation);
    m_portrait->setObjectName(QStringLiteral("portrait"));
    orientationLayout->addWidget(m_landscape);
    orientationLayout->addWidget(m_portrait);
    layout->addWidget(orientation);

    auto *lines = new QGridLayout;
    m_firstLine = digitField(4, this, QStringLiteral("1"));
    m_firstLine->setObjectName(QStringLiteral("firstLine"));
    m_lastLine = digitField(4, this, QStringLiteral("1999"));
    m_lastLine->setObjectName(QStringLiteral("lastLine"));
    lines->addWidget(new QLabel(t(170), this), 0, 0);
    lines->addWidget(new QLabel(t(172), this), 0, 1);
    lines->addWidget(m_firstLine, 1, 0);
    lines->addWidget(m_lastLine, 1, 1);
    layout->addLayout(lines);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *print = buttons->addButton(t(156), QDialogButtonBox::AcceptRole);
    print->setObjectName(QStringLiteral("print"));
    buttons->addButton(t(157), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    common::ui::answerKeys(this, print);
}

PrintRange PrintDialog::range() const
{
    PrintRange r;
    if (m_all->isChecked()) {
        r.firstSequence = 1;
        r.lastSequence = kSequenceCount;
    } else {
        // The typed number counts only while its button is checked; a number left in the field is
        // otherwise ignored. A value outside 1 to kSequenceCount makes both ends of the range 0,
        // which the caller must test before printing.
        const int64_t s = m_byNumber->isChecked() ? common::Val(m_number->text().toStdString()) : m_current;
        r.firstSequence = r.lastSequence = s >= 1 && s <= kSequenceCount ? int(s) : 0;
    }
    r.landscape = m_landscape->isChecked();
    // Each limit is clamped on its own, without a look at the other.
    r.firstLine = clampPrintLine(common::Val(m_firstLine->text().toStdString()));
    r.lastLine = clampPrintLine(common::Val(m_lastLine->text().toStdString()));
    return r;
}

bool printOnPrinter(QPrinter &printer, const TimetableDocument &doc, const PrintRange &range,
                    const EditorTexts &texts, const CommandCatalogue::IdTable &ids, const std::string &fileName)
{
    QPainter painter;
    // A failed start leaves nothing to draw on, so it returns before the surface is made.
    if (!painter.begin(&printer))
        return false;
    PrinterSurface surface(printer, painter);
    // The date is read once, so a job running past midnight keeps one date. 7 March is written as
    // 07.03. followed by the year.
    const std::string date = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")).toStdString();
    PrintTimetable(doc, range, texts, ids, fileName, date, surface);
    // Ending the painter completes the job; nothing may be drawn through the surface after this.
    painter.end();
    return true;
}

} // namespace schededit
