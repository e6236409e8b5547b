/*
 * Lays out a range of sequences as a table on a PrintSurface. PrintTimetable builds a Printout for
 * a single call of run(), which starts each sequence on a page of its own, walks its lines and
 * turns them into rows. The helpers share the vertical position m_y: pageHead sets it to the first
 * row and rule moves it on, so a page's head has to be drawn before its rows. The Printout keeps
 * references to what it is given, so those objects must outlive it.
 */
#include "schededit/TimetablePrint.h"

#include "common/TextLines.h"
#include "common/Val.h"

#include <algorithm>
#include <array>

namespace schededit {

namespace {

constexpr const char *kFont = "Verdana";

// The columns of the printout: landscape and portrait x in millimetres.
struct Columns {
    double command, p1, p2, p3, then, otherwise, comment;
};
constexpr Columns kLandscape {25, 100, 125, 165, 190, 205, 220};
constexpr Columns kPortrait {20, 80, 100, 130, 145, 155, 170};

class Printout {
public:
    Printout(const TimetableDocument &doc, const PrintRange &range, const EditorTexts &texts,
             const CommandCatalogue::IdTable &ids, const std::string &fileName, const std::string &date,
             PrintSurface &surface)
        : m_doc(doc), m_range(range), m_texts(texts), m_ids(ids), m_fileName(fileName), m_date(date), m_surface(surface),
          m_columns(range.landscape ? kLandscape : kPortrait)
    {
    }

    void run()
    {
        // Cuts the lines to 1 to kLastRow + 1, the same bounds as clampPrintLine, while the
        // sequence numbers are used as given. If first ends up above last, a sequence still gets
        // its head but no rows.
        const int first = std::max(m_range.firstLine, 1);
        const int last = std::min(m_range.lastLine, kLastRow + 1);
        for (int s = m_range.firstSequence; s <= m_range.lastSequence; ++s) {
            pageHead(s);
            for (int j = first; j <= last; ++j) {
                if (const TimetableAction *a = m_doc.at(s, j)) {
                    m_inEmptyRun = false;
                    actionRow(j, *a);
                } else if (!m_inEmptyRun) {
                    m_inEmptyRun = true;
                    m_surface.text(11, m_y, common::zeroPadded(j, 4) + "       " + std::string(80, '-'));
                    rule();
                }
                // Breaks the page once no more than 15 is left below the next row's position;
                // pageHead then puts m_y back to 17.
                if (m_y >= m_surface.pageHeight() - 15) {
                    m_surface.newPage();
                    pageHead(s);
                }
            }
            if (s < m_range.lastSequence)
                m_surface.newPage();
        }
    }

private:
    bool landscape() const { return m_range.landscape; }
    const std::string &text(int n) const { return m_texts.text(n); }

    void bodyFont()
    {
        m_surface.setFont(kFont, landscape() ? 10 : 8, false);
        m_y = 17;
    }

    // Draws the line under a row, then steps to the next one. In landscape a row at 17 gets its
    // line at 21 and the next row starts at 21.5.
    void rule()
    {
        m_surface.line(8, m_y + (landscape() ? 4.0 : 3.2), m_surface.pageWidth() - 16, 0);
        m_y += landscape() ? 4.5 : 3.7;
    }

    void parameter(bool shown, double x, const std::string &label, const std::string &value)
    {
        if (shown)
            m_surface.text(x, m_y, label.empty() ? value : label + ": " + value);
    }

    void actionRow(int line, const TimetableAction &a)
    {
        // The mask of the command as the file writes it, also for lines not saved yet.
        const int32_t mask = m_ids.mask(a.commandId);
        // Bits 2 to 4 let parameters 1 to 3 through, bits 5 and 6 the then and else lines. A mask
        // of 111 (64+32+8+4+2+1) prints parameters 1 and 2 and both jump lines but leaves out
        // parameter 3.
        const auto bit = [mask](int n) { return (mask >> n & 1) != 0; };
        m_surface.text(11, m_y, common::zeroPadded(line, 4));
        m_surface.text(m_columns.command, m_y, a.groupName + "  " + a.commandName);
        parameter(bit(2), m_columns.p1, a.label1, a.value1);
        parameter(bit(3), m_columns.p2, a.label2, a.value2);
        parameter(bit(4), m_columns.p3, a.label3, a.value3);
        if (bit(5))
            m_surface.text(m_columns.then, m_y, common::zeroPadded(a.thenLine, 4));
        if (bit(6))
            m_surface.text(m_columns.otherwise, m_y, common::zeroPadded(a.elseLine, 4));
        m_surface.text(m_columns.comment, m_y, a.comment);
        rule();
    }

    void pageHead(int sequence)
    {
        m_surface.setFont(kFont, landscape() ? 11 : 9, true);
        m_surface.text(10, 4, common::trim(text(1)) + ":  " + m_fileName + std::string(11, ' ') + text(240) + ": " +
                                  std::to_string(sequence));
        const std::string name = common::trim(m_doc.sequence(sequence).name);
        if (!name.empty())
            m_surface.text(landscape() ? 200 : 140, 4, text(286) + ": " + name);
        m_surface.text(m_surface.pageWidth() - 30, 4, m_date);
        m_surface.setFont(kFont, landscape() ? 10 : 8, true);
        const std::array<std::pair<double, int>, 8> heads {{{10, 101},
                                                            {m_columns.command, 110},
                                                            {m_columns.p1, 104},
                                                            {m_columns.p2, 105},
                                                            {m_columns.p3, 106},
                                                            {m_columns.then, 107},
                                                            {m_columns.otherwise, 108},
                                                            {m_columns.comment, 109}}};
        for (const auto &[x, n] : heads)
            m_surface.text(x, 12.3, text(n));
        m_surface.line(8, 12, m_surface.pageWidth() - 16, 0);
        m_surface.line(8, 16, m_surface.pageWidth() - 16, 0);
        // Must stay last: the heads above are bold, and the rows rely on the plain font and the
        // reset m_y.
        bodyFont();
    }

    const TimetableDocument &m_doc;
    const PrintRange &m_range;
    const EditorTexts &m_texts;
    const CommandCatalogue::IdTable &m_ids;
    const std::string &m_fileName;
    const std::string &m_date;
    PrintSurface &m_surface;
    const Columns m_columns;
    double m_y = 17;
    bool m_inEmptyRun = false;
};

} // namespace

// Clamps in 64 bits before narrowing to int, so a huge number ends at kLastRow + 1 instead of
// wrapping; 0 and negative numbers become 1.
int clampPrintLine(int64_t line)
{
    return int(std::clamp<int64_t>(line, 1, kLastRow + 1));
}

void PrintTimetable(const TimetableDocument &doc, const PrintRange &range, const EditorTexts &texts,
                    const CommandCatalogue::IdTable &ids, const std::string &fileName, const std::string &date,
                    PrintSurface &surface)
{
    Printout(doc, range, texts, ids, fileName, date, surface).run();
}

} // namespace schededit
