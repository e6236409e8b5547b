// Writes the demo timetable with the editor's own writer (or rewrites a given one): sequence 1 shuttles the loco
// BR 01 between the two station tracks, sequence 2 works the level crossing and the lights.
#include "TimetableBuilder.h"

#include "schededit/TimetableFile.h"

#include <cstdio>
#include <string>

using namespace schededit;

namespace {

// Reads a timetable and writes it back through the editor's writer, so that a file
// written by hand gets the catalogue's column masks.
int resave(const CommandCatalogue &cat, const std::string &path)
{
    TimetableDocument doc;
    const auto ids = cat.buildIdTable();
    const TimetableLoadResult loaded = LoadTimetable(doc, path, ids);
    if (!loaded.ok) {
        std::fprintf(stderr, "%s\n", loaded.message.c_str());
        return 1;
    }
    const auto r = SaveTimetable(doc, path, ids);
    if (!r.ok) {
        std::fprintf(stderr, "%s\n", r.error.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    CommandCatalogue cat;
    cat.BuildCommandCatalogue();
    if (argc == 3 && std::string(argv[1]) == "--resave")
        return resave(cat, argv[2]);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_demo_timetable FOLDER | --resave FILE\n");
        return 2;
    }
    TimetableDocument doc;

    addHeader(doc, 1, "BR 01", "Pendelzug");
    const BuiltLine shuttle[] = {
        {1, "K", "", "", "", 0, 0, "Pendelzug zwischen Gleis 1 und Gleis 2"},
        {2, "BA", "1", "BR 01", "", 3, 2, "Ausfahrgleis anfordern"},
        {3, "WG", "1", "", "", 0, 0, ""},
        {4, "S1", "1", "", "", 0, 0, ""},
        {5, "LF", "20", "BR 01", "", 0, 0, "Ausfahrt"},
        {6, "TB", "2", "belegt", "", 7, 6, "auf die Einfahrt warten"},
        {7, "LT", "", "BR 01", "", 0, 0, ""},
        {8, "S0", "1", "", "", 0, 0, ""},
        {9, "IW", "1", "", "10", 0, 0, "Aufenthalt"},
        {10, "LM", "", "BR 01", "", 0, 0, ""},
        {11, "BF", "1", "BR 01", "", 0, 0, ""},
        {12, "GN", "2", "", "", 0, 0, "von vorn"},
    };
    for (const BuiltLine &l : shuttle)
        addLine(doc, cat, 1, l);

    addHeader(doc, 2, "", "Bahnübergang");
    const BuiltLine crossing[] = {
        {1, "K", "", "", "", 0, 0, "Schranke und Beleuchtung"},
        {2, "TB", "3", "belegt", "", 3, 2, ""},
        {3, "QZ", "1", "", "", 0, 0, ""},
        {4, "YE", "1", "", "", 0, 0, "Warnlicht"},
        {5, "TB", "3", "frei", "", 6, 5, ""},
        {6, "QA", "1", "", "", 0, 0, ""},
        {7, "YA", "1", "", "", 0, 0, ""},
        {8, "GN", "2", "", "", 0, 0, ""},
    };
    for (const BuiltLine &l : crossing)
        addLine(doc, cat, 2, l);

    const std::string path = std::string(argv[1]) + "/DEMO.FP3";
    auto r = SaveTimetable(doc, path, cat.buildIdTable());
    if (!r.ok) {
        std::fprintf(stderr, "%s\n", r.error.c_str());
        return 1;
    }
    return 0;
}
