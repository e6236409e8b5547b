/*
 * Reads a timetable in the older text format into the document and translates its German group and
 * command wording into today's letters and ids. importOldTimetable decodes the bytes, rejects
 * lines with bad or outlying numbers, passes the command lines through MapOldCommandName and
 * indexes what is left. A second pass then sets up the sequences from the stored actions. Skipped
 * lines are logged and counted, and the import goes on.
 */
#include "schededit/OldTimetableImport.h"

#include "schededit/TimetableFile.h"

#include "TextCut.h"
#include "common/Bits.h"
#include "common/Cp1252.h"
#include "common/TextLines.h"
#include "common/TimetableRecord.h"

#include <array>
#include <initializer_list>
#include <vector>

namespace schededit {

namespace {

struct OldCommand {
    const char *name;
    char code;
};

// The order of the groups does not matter, because the whole key is compared: "Lok" cannot match
// "Lokn". A command name has to match in full.
struct OldGroup {
    const char *name; // the first four characters of the older group name, or all of it
    char letter;
    std::initializer_list<OldCommand> commands;
};

// The older wording of every group and command and the letters they have now.
const std::array<OldGroup, 25> &oldGroups()
{
    static const std::array<OldGroup, 25> groups {{
        {"SX-A", 'A', {{"Bit löschen (1 von 8)", 'L'}, {"Bit setzen (1 von 8)", 'S'},
                       {"Bit umschalten (1 von 8)", 'U'}, {"Wert setzen (alle 8 Bits)", 'W'}}},
        {"Bloc", 'B', {{"anfordern für Lok", 'A'}, {"freigeben von Lok", 'F'},
                       {"anfordern mit autom. Lokhalt & Freigabe", 'H'}, {"anfordern mit autom. Lokhalt für Lok", 'L'},
                       {"Namen setzen für Lok", 'N'}, {"anfordern mit Freigabe für Lok", 'R'}}},
        {"Cent", 'C', {{"Fahrstrom ausschalten", 'A'}, {"Fahrstrom einschalten", 'E'}}},
        {"Soun", 'D', {{"Sound ausschalten", 'A'}, {"Sound laden einschalten", 'L'}, {"Pieps", 'P'}}},
        {"Fahr", 'E', {{"anfordern für Lok", 'A'}, {"direkt anfordern", 'D'}, {"freigeben von Lok", 'F'},
                       {"direkt freigeben", 'I'}, {"anfordern für Lok mit Lokhalt", 'L'}}},
        {"Flag", 'F', {{"löschen", 'L'}, {"setzen", 'S'}}},
        {"Gehe", 'G', {{"Aktion Nummer", 'N'}, {"Unterprogramm", 'U'}, {"zurück von Unterprogramm", 'Z'}}},
        {"Hilf", 'H', {{"ausgeben", 'A'}}},
        {"Time", 'I', {{"Sekunden absetzen", 'A'}, {"Millisekunden absetzen und warten", 'K'},
                       {"Sekunden Lokanpassung abwarten", 'L'}, {"Sekunden absetzen und warten", 'W'}}},
        {"Auto", 'J', {{"Linker Blinker aus", 'A'}, {"Linker Blinker ein", 'I'}, {"Rechter Blinker aus", 'H'},
                       {"Rechter Blinker ein", 'C'}, {"Licht ein", 'L'}, {"Licht aus", 'T'},
                       {"Beschleunigen", 'B'}, {"Stark beschleunigen", 'K'}, {"Bremsen", 'R'},
                       {"Stark bremsen", 'M'}, {"Nothalt", 'N'}, {"Stopp", 'P'}, {"Funktion ein", 'E'},
                       {"Funktion aus", 'S'}, {"Direkt fahren", 'F'}, {"Warnlicht ein", 'W'},
                       {"Warnlicht aus", 'U'}}},
        {"K", 'K', {}},
        {"Lok", 'L', {{"Licht ausschalten", 'A'}, {"Beschleunigung absetzen", 'B'}, {"Horn einschalten", 'E'},
                      {"fahren auf Fahrstufe", 'F'}, {"fahren auf Block-Geschw.", 'G'}, {"Nothalt", 'H'},
                      {"Licht einschalten", 'L'}, {"Fahrtrichtung umschalten", 'M'}, {"Horn ausschalten", 'O'},
                      {"Pfiff aktivieren", 'P'}, {"auf Rückwärtsfahrt", 'R'}, {"Horn umschalten", 'S'},
                      {"Licht umschalten", 'U'}, {"auf Vorwärtsfahrt", 'V'}}},
        {"Mark", 'M', {{"freigeben", 'F'}, {"setzen", 'S'}, {"zurücksetzen", 'Z'}}},
        {"Nach", 'N', {{"gesamten Fahrplan", 'F'}, {"Sequenz aus Fahrplan", 'S'}}},
        {"Lokn", 'O', {{"über Block absetzen", 'B'}, {"direkt absetzen", 'D'},
                       {"über Tastatur absetzen - Im Ablauf", 'T'}, {"über VAnzeige absetzen", 'V'}}},
        {"Pict", 'P', {{"anzeigen (Gleisbild)", 'A'}}},
        {"Tast", 'R', {{"ausschalten (Bildschirm)", 'A'}, {"einschalten (Bildschirm)", 'E'}}},
        {"Sign", 'S', {{"schalten auf HP0", '0'}, {"schalten auf HP1", '1'}, {"schalten auf HP2", '2'},
                       {"anfordern für Lok", 'A'}, {"freigeben von Lok", 'F'}, {"schalten auf SH1", 'S'}}},
        {"Test", 'T', {{"Bit der SX Adresse", 'A'}, {"Block", 'B'}, {"ob Centrale eingeschaltet", 'C'},
                       {"ob Zähler = 0 - dann neu absetzen", 'D'}, {"ob Fahrstraße gestellt", 'E'},
                       {"ob Lokfahrstufe erreicht", 'F'}, {"ob Lokhorn an", 'H'}, {"ob Timerstand erreicht", 'I'},
                       {"ob Flagge aktiv", 'K'}, {"ob Loklicht an", 'L'}, {"ob Lokname auf Block steht", 'N'},
                       {"ob Taster gedrückt (Bld.)", 'R'}, {"Signal", 'S'}, {"ob Taste gedrückt (Kbd.)", 'T'},
                       {"ob Uhrzeit erreicht", 'U'}, {"ob Lokrichtung vorwärts", 'V'}, {"Weiche", 'W'},
                       {"ob DrehscheibeX auf Position", 'X'}, {"ob Zählerstand erreicht", 'Z'}}},
        {"Uhr", 'U', {{"ausschalten", 'A'}, {"absetzen und einschalten", 'S'}}},
        {"VAnz", 'V', {{"von Block übernehmen", 'B'}, {"von Tastatur übernehmen - Im Ablauf", 'T'},
                       {"auf Wert setzen", 'W'}}},
        {"Weic", 'W', {{"anfordern für Lok", 'A'}, {"freigeben von Lok", 'F'}, {"schalten auf gerade", 'G'},
                       {"schalten auf rund", 'R'}, {"umschalten", 'U'}}},
        {"Dreh", 'X', {{"180 Grad rechts", 'E'}, {"180 Grad links", 'I'}, {"synchronisieren", 'Y'},
                       {"auf Position", 'P'}}},
        {"LEDy", 'Y', {{"ausschalten", 'A'}, {"einschalten", 'E'}}},
        {"Zähl", 'Z', {{"auf Wert setzen", 'A'}, {"plus 1", 'P'}, {"minus 1", 'M'}}},
    }};
    return groups;
}

// "Signal" is cut to "Sign" and gives 'S'; "Uhr" is shorter than four characters and is compared
// whole. The cut has to count characters and not bytes, since "Zähl" has four characters but five
// bytes in UTF-8.
const OldGroup *findGroup(const std::string &groupName)
{
    const std::string key = characters(groupName, 1, 4);
    for (const OldGroup &g : oldGroups())
        if (key == g.name)
            return &g;
    return nullptr;
}

} // namespace

// For example, plan.fpw becomes plan.fp3.
std::string importedFileName(const std::string &fpwPath)
{
    return common::ReplaceText(fpwPath, ".fpw", ".fp3", true);
}

// Sets letters and commandId from the older names and fills in labels and values that the present
// commands need. An unknown group leaves both cleared. A known group with an unknown command keeps
// its group letter, with 0 as command and, except in group 'K', 0 as id. busNote is only ever set
// here, so over many calls it tells whether at least one line was given the default bus in group
// 'A'.
void MapOldCommandName(TimetableAction &action, const CommandCatalogue &catalogue, int defaultBus, bool &busNote)
{
    action.letters = {};
    action.commandId = 0;
    const OldGroup *group = findGroup(action.groupName);
    if (!group)
        return;
    const char g = group->letter;
    char k = 0;
    // Blanks around the name are dropped, but upper and lower case and the wording inside have to
    // agree with the table.
    const std::string command = common::trim(action.commandName);
    for (const OldCommand &c : group->commands)
        if (command == c.name) {
            k = c.code;
            break;
        }
    // The catalogue is asked only for a command that was found; otherwise the id stays 0.
    int16_t id = k ? int16_t(catalogue.number(g, k, CommandCatalogue::Id)) : 0;
    const std::string bus = std::to_string(defaultBus);
    switch (g) {
    case 'A':
        // The value already there is replaced: lines of this group get the default bus, and
        // busNote lets the caller tell the user so.
        action.label2 = "Bus";
        action.value2 = bus;
        busNote = true;
        break;
    case 'D':
        if (k == 'L')
            action.label2 = "Datei";
        break;
    case 'K':
        // The group has no commands in the table, so k stays 0 and the id is set directly. The
        // group name is replaced by the catalogue's own.
        id = 31;
        action.groupName = catalogue.cell('K', 0, CommandCatalogue::GroupName);
        break;
    case 'N': action.label2 = "Datei"; break;
    case 'T':
        // Testing a bit of an SX address gets the default bus too, but without setting busNote.
        if (k == 'A') {
            action.label2 = "Bus";
            action.value2 = bus;
        } else if (k == 'R') {
            action.label1 = "Tas";
        } else if (k == 'Z' && action.value2.empty()) {
            // A counter test without a comparison becomes a test for equality; a comparison that
            // is present is kept.
            action.label2 = "Test";
            action.value2 = "=";
        }
        break;
    case 'W':
        // In these three commands a single letter in value2 chose the test: "W" or "w" becomes
        // "warten" and "T" or "t" becomes "testen". Other content is cleared together with its
        // label. The remaining commands of the group keep value2 as read.
        if (k == 'G' || k == 'R' || k == 'U') {
            const std::string value = common::upperCase(action.value2);
            if (value == "W") {
                action.label2 = "Test";
                action.value2 = "warten";
            } else if (value == "T") {
                action.label2 = "Test";
                action.value2 = "testen";
            } else {
                action.label2.clear();
                action.value2.clear();
            }
        }
        break;
    default: break;
    }
    action.letters = {g, k};
    action.commandId = id;
}

// The document is emptied before the first line is read, so its former content is gone even if the
// bytes yield no usable line. name serves to say in the log where a problem was found.
ImportResult importOldTimetable(TimetableDocument &doc, std::string_view bytes, const CommandCatalogue &catalogue,
                                int defaultBus, const std::string &name, common::LogSink &log)
{
    ImportResult result;
    doc.ClearTimetable(false);
    doc.clearSequences();
    const std::vector<std::string> lines = common::decodeTextLines(bytes, common::TextEncoding::Cp1252);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty())
            continue;
        // Counted from 1 and including empty lines, so that the number agrees with what a text
        // editor shows.
        const TimetableLinePlace at {name, int64_t(i + 1)};
        // Logs the reason and counts the line; leaving the loop body is up to the caller, hence
        // the continue after each use. Empty lines do not get here and are not counted.
        auto skip = [&](common::ReadClause why) {
            reportTimetableProblem(log, at, std::move(why), {common::ReadText::LineSkipped, {}});
            ++result.linesSkipped;
        };
        const std::vector<std::string> fields = common::closedFields(lines[i], common::kTimetableSharedFieldCount);
        // A number wider than its field would read as 0: a line number so would take the
        // sequence's header.
        common::ReadClause numberProblem;
        // Called only for its finding about the numbers; the action itself is built by
        // actionFromFields once they are known to fit.
        common::timetableRecordFromFields(fields, &numberProblem);
        if (!numberProblem.empty()) {
            skip(std::move(numberProblem));
            continue;
        }
        TimetableAction a = actionFromFields(fields);
        if (a.sequence < 0 || a.sequence > kSequenceCount || a.line < 0 || a.line >= kLineCount) {
            skip({common::ReadText::OutsideTimetable, {a.sequence, a.line, 0, kSequenceCount, 0, kLineCount - 1}});
            continue;
        }
        // Read out before the action is moved into the document, because the index call needs both
        // numbers as well.
        const int sequence = a.sequence;
        const int line = a.line;
        // A header names the sequence's loco and title; it holds no command.
        if (line > 0)
            MapOldCommandName(a, catalogue, defaultBus, result.busNote);
        doc.index(sequence, line, doc.append(std::move(a)));
    }
    // Only the line that begins a run of one sequence can supply the loco name, so a header has to
    // stand ahead of that sequence's command lines. Actions without a group name are passed over
    // and neither begin a run nor mark a sequence as loaded.
    int previous = 0;
    for (const TimetableAction &a : doc.actions()) {
        if (a.groupName.empty())
            continue;
        if (a.sequence != previous) {
            previous = a.sequence;
            if (a.line == 0)
                doc.sequence(a.sequence).locoName = a.groupName;
        }
        TimetableSequence &s = doc.sequence(a.sequence);
        s.loaded = true;
        s.programCounter = 1;
    }
    return result;
}

} // namespace schededit
