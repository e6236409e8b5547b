#pragma once

#include "locobase/LocoRecord.h"
#include "locobase/LocoTexts.h"

#include <QDate>
#include <QFont>
#include <QRect>
#include <QString>

#include <vector>

class QPainter;
class QPrinter;

namespace locobase::ui {

// The two printouts of the loco database: a loco's data sheet on one page and the list of all
// locos over as many pages as needed. Positions are in printout units: x in centimetres of a
// 21 cm wide page, y in 29.7ths of the printable width, both scaled to printer dots.
class LocoPrintout {
public:
    // Draws on a printer whose job has begun (painter active on it).
    LocoPrintout(QPainter &painter, QPrinter &printer, const LocoTexts &texts);

    // The data sheet of one loco; the picture is looked up as stored (a missing, empty or
    // unreadable picture is left out).
    void dataSheet(const LocoRecord &loco);
    // The list of all locos in their order, dated.
    void list(const std::vector<LocoRecord> &locos, const QDate &today);

    int dotsX(double x) const;
    int dotsY(double y) const;
    // Where a picture of this size goes: four printer dots per pixel, centred, top at y dots.
    static QRect pictureRect(int printableWidthDots, const QSize &picture, int topDots);

private:
    void text(double x, double y, const QString &s);
    void rightAligned(double x, double y, const QString &s);
    void centred(double y, const QString &s);
    void rule(double x1, double y1, double x2, double y2);
    void field(double &y, int label, const QString &value);
    void listHeader(const QDate &today);
    QString t(int n) const;

    QPainter &m_painter;
    QPrinter &m_printer;
    const LocoTexts &m_texts;
    int m_width = 0;          // printable width in dots
    double m_pageHeightMm = 0;
    QFont m_fontA, m_fontB, m_fontC;
};

} // namespace locobase::ui
