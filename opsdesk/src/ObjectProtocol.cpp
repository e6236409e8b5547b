/*
 * Follows one chosen object at a time and lists its events as rows, newest first, with an optional
 * copy in a file. choose checks the entry and sets both the object and the on flag; switchFile
 * opens or closes the file. follows and followsLoco tell whether an object is the one being
 * followed, and logEvent stamps a text and stores it without asking them. One mutex guards choice,
 * rows and file: insertRow, writeLine and closeFile expect it held, while notify runs after its
 * release.
 */
#include "opsdesk/ObjectProtocol.h"

#include "common/Cp1252.h"
#include "common/Val.h"
#include "opsdesk/OperationLog.h"

#include <algorithm>
#include <cctype>

namespace opsdesk {

namespace {

// A kind is the index into this table and is also added to 702 for its list text, so row 2 goes
// with text 704.
struct KindRow {
    const char *word;
    int notNumberText;   // 0: the kind has no number (the loco)
    int rangeText;
    int highest;         // 0: the layout's count
};

// In the order of the kind list.
constexpr KindRow kKinds[ObjectProtocol::KindCount] = {
    {"Block", 731, 732, 0},       {"Drehscheibe", 741, 742, 4}, {"Fahrstrasse", 729, 730, 999},
    {"LED", 739, 740, 511},       {"Lok", 0, 728, 0},           {"Schranke", 743, 744, 32},
    {"Signal", 735, 736, 0},      {"Taster", 737, 738, 511},    {"Weiche", 733, 734, 0},
};

std::string field(const std::string &text, int n)
{
    // Fields count from 0: in "a#b#c" field 1 starts at 2 and ends before the hash at 3, giving
    // "b". For the last field find returns npos, and substr cuts the length at the end of the
    // text.
    size_t start = 0;
    for (int i = 0; i < n; ++i) {
        size_t hash = text.find('#', start);
        if (hash == std::string::npos)
            return {};
        start = hash + 1;
    }
    return text.substr(start, text.find('#', start) - start);
}

bool digitsOnly(const std::string &s)
{
    // isdigit is undefined for negative values, which UTF-8 bytes can give as plain char, hence
    // the unsigned char.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

} // namespace

ObjectProtocol::Kind ObjectProtocol::kindOfWord(const std::string &word)
{
    for (int k = 0; k < KindCount; ++k)
        if (word == kKinds[k].word)
            return Kind(k);
    return NoKind;
}

const char *ObjectProtocol::wordOfKind(Kind kind)
{
    return kind >= 0 && kind < KindCount ? kKinds[kind].word : "";
}

ObjectProtocol::ObjectProtocol(platform::Clock &clock, TextLookup uiText, LocalTime localTime)
    : m_clock(clock), m_uiText(std::move(uiText)), m_localTime(localTime ? std::move(localTime) : systemLocalTime)
{
}

ObjectProtocol::~ObjectProtocol()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    closeFile();
}

ObjectProtocol::Choice ObjectProtocol::choose(Kind kind, const std::string &numberText, bool togglePressed,
                                              const Limits &limits)
{
    Choice result;
    {
        // The lock is held across the text lookup and locoInList, so neither may call back into a
        // method that takes m_mutex.
        std::lock_guard<std::mutex> lock(m_mutex);
        // A rejected entry leaves nothing selected. m_kindText and m_numberText are kept, because
        // the closing line of an open file still needs them.
        m_kind = NoKind;
        m_number = 0;
        m_loco.clear();
        std::string display;
        if (kind < 0 || kind >= KindCount) {
            display = m_uiText(725);
            result.toggleReleased = true;
            m_on = false;
        } else {
            const KindRow &row = kKinds[kind];
            const std::string listText = m_uiText(702 + kind);
            std::string message;
            if (kind == Loco) {
                if (limits.locoInList && limits.locoInList(numberText)) {
                    m_loco = numberText;
                    display = listText + " " + numberText;
                } else {
                    message = m_uiText(row.rangeText);
                }
            } else if (!digitsOnly(numberText)) {
                message = m_uiText(row.notNumberText);
            } else {
                const int highest = row.highest > 0 ? row.highest
                                    : kind == Block    ? limits.blocks
                                    : kind == Signal   ? limits.signals
                                                       : limits.turnouts;
                // Seven or more digits become -1 and fail the range test, which keeps stoll from
                // throwing on a huge entry. Leading zeros count too: 000012 is 12, but 0000012 is
                // refused.
                const long long n = numberText.size() > 6 ? -1 : std::stoll(numberText);
                if (n < 1 || n > highest)
                    message = m_uiText(row.rangeText);
                else {
                    m_number = int(n);
                    display = listText + m_uiText(745) + common::zeroPadded(n, kind == Route ? 4 : 3);
                }
            }
            const bool valid = message.empty();
            if (valid && togglePressed) {
                display = m_uiText(727) + display;
                m_on = true;
                m_kind = kind;
                m_kindText = listText;
                m_numberText = numberText;
            } else if (togglePressed) {
                display = message;
                result.toggleReleased = true;
                result.message = message;
                m_on = false;
            } else {
                // Without the toggle a valid object is still selected, so selects matches it while
                // follows does not. A bad entry returns no message here.
                display = m_uiText(726);
                m_on = false;
            }
            if (valid)
                m_kind = kind;
            else
                m_number = 0;
        }
        // A valid choice with the toggle pressed keeps an open file going. Any other outcome ends
        // it, and the closing line names the object followed last.
        if (!m_on && m_file) {
            closeFile();
            result.fileClosed = true;
        }
        result.watching = m_on;
        // Rows go in at the front, so the empty one ends up below the display line and parts it
        // from older rows.
        insertRow(std::string());
        insertRow(display);
    }
    // Called after the lock is released: a listener that reads rows() would otherwise block on the
    // same mutex.
    notify();
    return result;
}

bool ObjectProtocol::switchFile(bool on)
{
    bool created = true;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (on && !m_file) {
            const std::string path = m_folder + "/" + kFileName;
            // Mode "wb" empties an earlier file and leaves the line ends of writeLine
            // untranslated.
            m_file = std::fopen(path.c_str(), "wb");
            if (!m_file) {
                insertRow(m_uiText(719) + path);
                created = false;
            } else {
                insertRow(m_uiText(715));
                writeLine(frameLine(717));
                writeLine(std::string());
            }
        } else if (!on && m_file) {
            closeFile();
        }
    }
    notify();
    return created;
}

void ObjectProtocol::stop()
{
    bool closed = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_on = false;
        closed = m_file != nullptr;
        closeFile();
    }
    // Closing the file is what adds a row here; without it there is nothing new to show. The
    // choice stays, so selects still matches.
    if (closed)
        notify();
}

bool ObjectProtocol::on() const
{
    return m_on.load();
}

bool ObjectProtocol::fileOpen() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_file != nullptr;
}

bool ObjectProtocol::follows(const std::string &kindWord, int number) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_on && m_kind != Loco && m_kind == kindOfWord(kindWord) && m_number == number;
}

bool ObjectProtocol::followsLoco(const std::string &name) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_on && m_kind == Loco && m_loco == name;
}

bool ObjectProtocol::selects(const std::string &kindWord, int number) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // An unknown word and an empty choice are both NoKind and would match at number 0 without the
    // first test. follows needs no such test, since m_on is set only with a real kind.
    return m_kind != NoKind && m_kind != Loco && m_kind == kindOfWord(kindWord) && m_number == number;
}

bool ObjectProtocol::selectsLoco(const std::string &name) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_kind == Loco && !m_loco.empty() && m_loco == name;
}

void ObjectProtocol::logEvent(const buslink::TraceText &text)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // One event, one moment: the row and the file line carry the same time and tick count.
        const std::tm time = m_localTime();
        const int64_t ticks = m_clock.nowMs();
        // The file is read beside the window: both carry the desk's language, like the file's
        // first and last lines.
        insertRow(logLine(text.shown, m_rows.size(), time, ticks));
        if (m_file)
            writeLine(logLine(text.shown, m_rows.size(), time, ticks));
    }
    notify();
}

std::vector<std::string> ObjectProtocol::rows() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return {m_rows.begin(), m_rows.end()};
}

void ObjectProtocol::insertRow(const std::string &row) { m_rows.push_front(row); }

std::string ObjectProtocol::logLine(const std::string &text, size_t count, const std::tm &t, int64_t ticks) const
{
    // The remainders hold the columns at nine and six digits: a tick count of 1234567890 is
    // written as 234567890.
    return common::zeroPadded(t.tm_hour, 2) + ":" + common::zeroPadded(t.tm_min, 2) + ":" +
           common::zeroPadded(t.tm_sec, 2) + "    " + common::zeroPadded(ticks % 1000000000, 9) + "    " +
           common::zeroPadded(int64_t(count % 1000000), 6) + "     " + text;
}

std::string ObjectProtocol::frameLine(int textNumber) const
{
    const std::string frame = m_uiText(textNumber);
    // For a frame text A#B#C, kind text Signal and number 12 the line reads "A SignalB12 C", so
    // blanks around the number's left side must come from the middle field.
    return field(frame, 0) + " " + m_kindText + field(frame, 1) + m_numberText + " " + field(frame, 2);
}

void ObjectProtocol::writeLine(const std::string &line)
{
    if (!m_file)
        return;
    const std::string bytes = common::utf8ToCp1252(line) + "\r\n";
    std::fwrite(bytes.data(), 1, bytes.size(), m_file);
    // Each line reaches the file as it is written: a crash keeps every line shown so far.
    std::fflush(m_file);
}

// Ends the file with an empty line and the closing line (lock held).
void ObjectProtocol::closeFile()
{
    if (!m_file)
        return;
    writeLine(std::string());
    writeLine(frameLine(718));
    std::fclose(m_file);
    m_file = nullptr;
    insertRow(m_uiText(716));
}

void ObjectProtocol::notify()
{
    if (m_rowsChanged)
        m_rowsChanged();
}

} // namespace opsdesk
