#pragma once

// Builds timetable lines from the command catalogue, as the editor's grid makes them: for
// the demo timetable and for tests that write a timetable from nothing.
#include "schededit/CommandCatalogue.h"
#include "schededit/TimetableDocument.h"

namespace schededit {

struct BuiltLine {
    int line;
    const char *code; // group letter and command character; "" for a header
    const char *v1, *v2, *v3;
    int thenLine, elseLine;
    const char *comment;
};

inline void addLine(TimetableDocument &doc, const CommandCatalogue &cat, int seq, const BuiltLine &l)
{
    TimetableAction a;
    a.sequence = int16_t(seq);
    a.line = int16_t(l.line);
    const int g = l.code[0];
    const int c = l.code[0] ? l.code[1] : 0;
    a.groupName = cat.cell(g, 0, CommandCatalogue::GroupName);
    // A comment line (group K) has no command.
    a.commandName = c ? cat.cell(g, c, CommandCatalogue::Name) : std::string();
    a.commandId = int16_t(g == 'K' ? 31 : cat.number(g, c, CommandCatalogue::Id));
    if (*l.v1)
        a.label1 = cat.cell(g, c, CommandCatalogue::Label1), a.value1 = l.v1;
    if (*l.v2)
        a.label2 = cat.cell(g, c, CommandCatalogue::Label2), a.value2 = l.v2;
    if (*l.v3)
        a.label3 = cat.cell(g, c, CommandCatalogue::Label3), a.value3 = l.v3;
    a.thenLine = int16_t(l.thenLine);
    a.elseLine = int16_t(l.elseLine);
    a.comment = l.comment;
    doc.index(seq, l.line, doc.append(std::move(a)));
}

inline void addHeader(TimetableDocument &doc, int seq, const char *loco, const char *title)
{
    TimetableAction h;
    h.sequence = int16_t(seq);
    h.groupName = loco;
    h.commandName = title;
    doc.index(seq, 0, doc.append(std::move(h)));
}

} // namespace schededit
