#pragma once

#include "schededit/CommandCatalogue.h"
#include "schededit/EditorTexts.h"

#include <string>
#include <utility>
#include <vector>

namespace schededit {

// The folders whose files the file value lists offer, inside the data folder.
inline constexpr const char *kSoundFolder = "Sound";
inline constexpr const char *kTimetableFolder = "Fahrplan";

// Lower-casing of the value lists: A..Z and the code-page-1252 capitals 192..222.
std::string lowerCaseWords(const std::string &utf8);

// The names of the files in folder whose extension is ext (letter case ignored), sorted
// by name without regard to case. A missing folder gives none.
std::vector<std::string> filesWithExtension(const std::string &folder, const std::string &ext);

// The values a parameter 2 cell offers, by value-list kind: each list one text with its
// entries separated by line feeds. Built once at start-up.
class ValueLists {
public:
    struct Sources {
        std::vector<std::string> locoNames;
        std::vector<std::string> soundFiles;
        std::vector<std::string> timetableFiles;
    };

    void build(const Sources &sources, const EditorTexts &texts);

    // The list of a kind; group tells the turnout words of W from those of T. Free entry
    // and unknown kinds give an empty text.
    const std::string &list(ValueListKind kind, char group = 0) const;
    // Whether the loco database names this loco; true while it names none (nothing to
    // check against).
    bool knowsLoco(const std::string &name) const;

private:
    std::vector<std::string> m_locoNames;
    std::string m_loco;
    std::string m_sound;
    std::string m_timetable;
    std::string m_bus;
    std::string m_block;
    std::string m_signal;
    std::string m_turnoutSwitch;
    std::string m_turnoutTest;
    std::string m_comparison;
};

} // namespace schededit
