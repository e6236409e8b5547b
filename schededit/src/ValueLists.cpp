/*
 * Supplies the choices for a command's parameters, each list held as one string with its entries
 * separated by newlines. build() joins them from the given loco and file names and from the
 * editor's texts, and list() picks one by kind, so build() has to run first and again when the
 * names or texts change. list() returns references, so a later build() changes what a caller still
 * holds.
 */
#include "schededit/ValueLists.h"

#include "common/Cp1252.h"
#include "common/TextLines.h"

#include <algorithm>
#include <filesystem>

namespace schededit {

namespace fs = std::filesystem;

namespace {

// The newline goes between entries only, so a leading empty entry survives as a newline at the
// start, while an empty vector gives an empty string.
std::string joined(const std::vector<std::string> &entries)
{
    std::string out;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i)
            out += '\n';
        out += entries[i];
    }
    return out;
}

} // namespace

std::string lowerCaseWords(const std::string &utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        // Steps by whole UTF-8 sequences; the min keeps a sequence cut off at the end of the
        // string from reaching past it.
        const size_t len = std::min(utf8.size() - i, common::utf8SequenceLength(static_cast<unsigned char>(utf8[i])));
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c >= 'A' && c <= 'Z') {
            // Ü (C3 9C) becomes ü (C3 BC). The range stops at 9E because 9F is ß, already lower
            // case.
            out += char(c + 32);
        } else if (len == 2 && c == 0xC3 && static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(utf8[i + 1]) <= 0x9E) {
            // U+00C0..U+00DE: the second byte moves up by 32.
            out += char(0xC3);
            out += char(static_cast<unsigned char>(utf8[i + 1]) + 32);
        } else {
            out.append(utf8, i, len);
        }
        i += len;
    }
    return out;
}

std::vector<std::string> filesWithExtension(const std::string &folder, const std::string &ext)
{
    std::vector<std::string> names;
    std::error_code ec;
    const std::string wanted = common::upperCase(ext);
    // A folder that can't be opened sets ec and yields an empty list instead of an exception.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        const std::string name = it->path().filename().string();
        // Compares the end of the name without regard to case; a name that consists of the
        // extension alone is left out.
        if (name.size() > wanted.size() && common::upperCase(name.substr(name.size() - wanted.size())) == wanted)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end(),
              [](const std::string &a, const std::string &b) { return common::upperCase(a) < common::upperCase(b); });
    return names;
}

// With no loco names loaded there is nothing to check against, so every name counts as known.
// Otherwise the match is exact, including case.
bool ValueLists::knowsLoco(const std::string &name) const
{
    return m_locoNames.empty() || std::find(m_locoNames.begin(), m_locoNames.end(), name) != m_locoNames.end();
}

void ValueLists::build(const Sources &sources, const EditorTexts &texts)
{
    auto lower = [&](int n) { return lowerCaseWords(texts.text(n)); };
    m_loco = joined(sources.locoNames);
    m_locoNames = sources.locoNames;
    m_sound = joined(sources.soundFiles);
    m_timetable = joined(sources.timetableFiles);
    m_bus = joined({"0", "1", "2", "3", "4", "5", "6", "7", "8"});
    m_block = joined({lower(193), lower(194), lower(195), lower(196)});
    m_signal = joined({texts.text(199), texts.text(200), texts.text(201), texts.text(202), lower(195)});
    m_turnoutSwitch = joined({"", lower(205), lower(206)});
    m_turnoutTest = joined({lower(208), lower(209), lower(195)});
    m_comparison = joined({"=", lower(212), lower(213)});
}

const std::string &ValueLists::list(ValueListKind kind, char group) const
{
    static const std::string none;
    switch (kind) {
    case ValueListKind::Locomotive:
    case ValueListKind::OptionalLocomotive: return m_loco;
    case ValueListKind::SoundFile: return m_sound;
    case ValueListKind::TimetableFile: return m_timetable;
    case ValueListKind::Bus: return m_bus;
    case ValueListKind::BlockWord: return m_block;
    case ValueListKind::SignalWord: return m_signal;
    // The group matters for this kind only: W gets the words for switching, which start with an
    // empty choice, other groups the words for testing.
    case ValueListKind::TurnoutWord: return group == 'W' ? m_turnoutSwitch : m_turnoutTest;
    case ValueListKind::Comparison: return m_comparison;
    case ValueListKind::Free: break;
    }
    return none;
}

} // namespace schededit
