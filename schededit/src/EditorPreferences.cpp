/*
 * Holds the editor's settings as plain fields and carries them between a preference file and
 * memory. load() parses the file and hands it to read(), which takes each value by group and key
 * with a default for a missing one. writer() goes the other way and builds the same groups and
 * keys from the current fields. The two have to stay in step: a key renamed in one of them comes
 * back as its default after the next save and load.
 */
#include "schededit/EditorPreferences.h"

#include "common/TextLines.h"

namespace schededit {

EditorPreferences::EditorPreferences()
{
    // Every value of a folder without the file is what the reader gives for a missing key.
    common::PrefFile empty;
    read(empty);
}

bool EditorPreferences::load(const std::string &path, common::LogSink &log)
{
    common::PrefFile file;
    const auto result = file.load(path, log);
    if (!result.ok()) {
        if (!result.error.empty())
            log.log(result.error);
        // Only the window rectangle is reset here, to the same numbers read() uses as defaults.
        // Language, recent files and copy settings keep what they held before the call.
        height = 700;
        width = 950;
        x = 10;
        y = 10;
        return false;
    }
    read(file, log);
    return true;
}

void EditorPreferences::read(common::PrefFile &f, common::LogSink &log)
{
    // Looks a key up in the group selected last, so each selectGroup() has to come before the
    // reads that belong to it.
    auto i32 = [&f](std::string_view key, int32_t def) { return static_cast<int32_t>(f.readInteger(key, def)); };
    f.selectGroup("WinPos");
    height = i32("H", 700);
    width = i32("W", 950);
    x = i32("X", 10);
    y = i32("Y", 10);
    f.selectGroup("Sprache");
    language = i32("Sprache", 1);
    // Zero becomes 1 silently, while another value outside 1 to 4, such as 7, is logged first.
    if (language < 1 || language > 4) {
        if (language != 0)
            log.log(std::string(kFileName) + ": language " + std::to_string(language) + " is unknown; German is used");
        language = 1;
    }
    f.selectGroup("Kommentar");
    comment = i32("Kommentar", 0);
    showRoutes = i32("FsAnzeigen", 0);
    f.selectGroup("Sprungziel Anzeige");
    jumpDisplay = i32("Anzeige", 1);
    f.selectGroup("Dateien");
    recentFiles.clear();
    // Key 0 is accepted although writer() numbers from 1. Blank values are dropped, which closes
    // gaps: keys 1 and 3 become entries 0 and 1.
    for (int key = 0; key <= kRecentWritten; ++key) {
        const std::string value = f.readText(std::to_string(key), "");
        if (!common::trim(value).empty())
            recentFiles.push_back(value);
    }
    f.selectGroup("Kopie");
    copy.toSequence = i32("NachSeq", 0);
    copy.fromLine = i32("VonAkt", 0);
    copy.toLine = i32("NachAkt", 0);
    copy.lastLine = i32("BisAkt", 0);
    copy.timer = i32("Timer", 1);
    copy.counter = i32("Zaehler", 1);
    copy.flag = i32("Flagge", 1);
    copy.locoName = i32("LokName", 1);
    copy.title = i32("Bezeichnung", 1);
    copy.jumpLines = i32("SprungJN", 1);
    copy.gotoNumbers = i32("GeheZu", 1);
}

common::PrefWriter EditorPreferences::writer() const
{
    common::PrefWriter w;
    w.group("WinPos");
    w.writeInteger("H", height);
    w.writeInteger("W", width);
    w.writeInteger("X", x);
    w.writeInteger("Y", y);
    w.comment("");
    w.group("Sprache");
    w.writeInteger("Sprache", language);
    w.comment("");
    w.group("Kommentar");
    w.writeInteger("Kommentar", comment);
    w.writeInteger("FsAnzeigen", showRoutes);
    w.comment("");
    w.group("Sprungziel Anzeige");
    w.writeInteger("Anzeige", jumpDisplay);
    w.comment("");
    w.group("Dateien");
    int key = 0;
    // The key follows the position in the list, not the count of lines written: "a", "", "c" goes
    // out under 1 and 3.
    for (size_t i = 0; i < recentFiles.size() && i < size_t(kRecentWritten); ++i) {
        ++key;
        if (common::trim(recentFiles[i]).empty())
            continue; // its number stays unused
        w.writeText(std::to_string(key), recentFiles[i]);
    }
    // An empty list leaves the group line alone.
    if (!recentFiles.empty())
        w.comment("");
    w.group("Kopie");
    w.writeInteger("NachSeq", copy.toSequence);
    w.writeInteger("VonAkt", copy.fromLine);
    w.writeInteger("NachAkt", copy.toLine);
    w.writeInteger("BisAkt", copy.lastLine);
    w.writeInteger("Timer", copy.timer);
    w.writeInteger("Zaehler", copy.counter);
    w.writeInteger("Flagge", copy.flag);
    w.writeInteger("LokName", copy.locoName);
    w.writeInteger("Bezeichnung", copy.title);
    w.writeInteger("SprungJN", copy.jumpLines);
    w.writeInteger("GeheZu", copy.gotoNumbers);
    w.comment("");
    return w;
}

} // namespace schededit
