#pragma once

#include "schededit/CommandCatalogue.h"
#include "schededit/EditorTexts.h"
#include "schededit/TimetableDocument.h"

#include <string>

namespace schededit {

// What the print dialog chose: sequences first..last, lines first..last of each.
struct PrintRange {
    int firstSequence = 1;
    int lastSequence = 1;
    int firstLine = 1;
    int lastLine = kLastRow + 1;
    bool landscape = true;
};

// The page the printout is drawn on, in millimetres from the top-left corner of the
// printable area; a text is placed by its top-left corner.
class PrintSurface {
public:
    virtual ~PrintSurface() = default;
    // The printable width and height in whole millimetres.
    virtual int pageWidth() const = 0;
    virtual int pageHeight() const = 0;
    virtual void setFont(const std::string &family, int points, bool bold) = 0;
    virtual void text(double x, double y, const std::string &text) = 0;
    virtual void line(double x, double y, double dx, double dy) = 0;
    virtual void newPage() = 0;
};

// A line number typed into the print dialog, kept within 1..1999.
int clampPrintLine(int64_t line);

// Prints the chosen lines of the chosen sequences: a row per line with an action, one
// marker row for each run of empty lines, a page head on every page and a new page for
// every sequence. A parameter, then or else field is printed when the column mask of the
// line's command has its bit. fileName is the timetable's name in the head, date "dd.mm.yyyy".
void PrintTimetable(const TimetableDocument &doc, const PrintRange &range, const EditorTexts &texts,
                    const CommandCatalogue::IdTable &ids, const std::string &fileName, const std::string &date,
                    PrintSurface &surface);

} // namespace schededit
