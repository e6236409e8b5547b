#pragma once

#include "buslink/ObjectWords.h"
#include "platform/Clock.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace opsdesk {

// The object protocol: the operator follows one object of the layout; every operation on
// it adds a time-stamped line to the window's list and, when switched on, to the file
// "KALVORA_Objekt_Protokoll.txt". Choice, list and file sit behind one lock, since the
// worker logs while the GUI chooses.
class ObjectProtocol {
public:
    static constexpr const char *kFileName = "KALVORA_Objekt_Protokoll.txt";

    // The kinds in the order of the window's kind list (UI texts 702..710).
    enum Kind : int { Block, Turntable, Route, Led, Loco, Crossing, Signal, Button, Turnout, KindCount, NoKind = -1 };
    // The word the logging operations name their kind with; NoKind for other words.
    static Kind kindOfWord(const std::string &word);
    static const char *wordOfKind(Kind kind);

    using TextLookup = std::function<std::string(int)>;
    using LocalTime = std::function<std::tm()>;
    struct Limits {
        int blocks = 0, signals = 0, turnouts = 0;   // the highest valid numbers
        std::function<bool(const std::string &)> locoInList;
    };

    ObjectProtocol(platform::Clock &clock, TextLookup uiText, LocalTime localTime = {});
    ~ObjectProtocol();

    void setFolder(const std::string &folder) { m_folder = folder; }
    // Told after rows were inserted (any thread).
    void setRowsChanged(std::function<void()> notify) { m_rowsChanged = std::move(notify); }

    // What a choice left for the window.
    struct Choice {
        bool watching = false;        // the protocol is on
        bool toggleReleased = false;  // the watch toggle must show released
        bool fileClosed = false;      // an open file was closed: the file switch shows released
        std::string message;          // the refusal shown to the operator, empty when none
    };
    // Applies the kind list's entry (NoKind: none), the number field and the watch toggle.
    Choice choose(Kind kind, const std::string &numberText, bool togglePressed, const Limits &limits);
    // The file switch. False when the file could not be created (the list says so).
    bool switchFile(bool on);
    // The window closes: the protocol stops and an open file is closed.
    void stop();

    bool on() const;
    bool fileOpen() const;
    // Whether the protocol is on and follows this object.
    bool follows(const std::string &kindWord, int number) const;
    bool followsLoco(const std::string &name) const;
    // Whether the chosen object is this one, whether or not the protocol is on.
    bool selects(const std::string &kindWord, int number) const;
    bool selectsLoco(const std::string &name) const;

    // Adds one line to the list and, with the file open, to the file: both in the desk's
    // language (the text as shown), with the same layout.
    void logEvent(const buslink::TraceText &text);
    // The list, newest row first.
    std::vector<std::string> rows() const;

private:
    void insertRow(const std::string &row);
    std::string logLine(const std::string &text, size_t count, const std::tm &time, int64_t ticks) const;
    std::string frameLine(int textNumber) const;
    void writeLine(const std::string &line);
    void closeFile();
    void notify();

    platform::Clock &m_clock;
    TextLookup m_uiText;
    LocalTime m_localTime;
    std::string m_folder = ".";
    std::function<void()> m_rowsChanged;

    mutable std::mutex m_mutex;
    Kind m_kind = NoKind;
    int m_number = 0;
    std::string m_loco;
    std::string m_kindText, m_numberText;   // as chosen, for the file's first and last lines
    // Written under the lock; on() reads it without, since the bus evaluation asks it for
    // every byte it evaluates.
    std::atomic<bool> m_on { false };
    std::FILE *m_file = nullptr;
    std::deque<std::string> m_rows;
};

} // namespace opsdesk
