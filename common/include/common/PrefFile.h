#pragma once

#include "common/AtomicFile.h"
#include "common/Log.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace common
{

// A ".pref" preference file as read: "[Group]" lines, "Key = Value" lines and "; comment"
// lines. Group and key names compare without regard to case; the first group of a name,
// and the first key of a name inside it, win. Files are code page 1252, or UTF-8 when
// they begin with a byte-order mark; text comes out as UTF-8.
class PrefFile
{
public:
    enum class Status {
        Ok,
        Missing, // no such file: not an error for the callers
        Unreadable, // exists but cannot be read (a folder, no permission, too large)
    };

    struct LoadResult {
        Status status = Status::Missing;
        std::string error; // a sentence for the log, empty when Ok or Missing
        bool ok() const { return status == Status::Ok; }
    };

    // Largest file accepted; a preference file is a few kilobytes.
    static constexpr size_t kMaxFileBytes = 4u * 1024u * 1024u;

    PrefFile() = default;

    // Reads a file. Damaged lines are skipped with a log line naming the file and line.
    LoadResult load(const std::string &path, LogSink &log = NullLog::instance());
    // The same for bytes already in memory; fileName only names the file in log lines.
    void parse(std::string_view bytes, const std::string &fileName, LogSink &log = NullLog::instance());

    // The name the file was read under (for log lines).
    const std::string &fileName() const { return m_fileName; }

    bool hasGroup(std::string_view name) const;
    // Makes the named group current. When it is missing, no group is current and every
    // read yields its default. Returns whether the group exists.
    bool selectGroup(std::string_view name);

    // The value of a key of the current group, as written after "=" (leading blanks removed).
    std::optional<std::string> value(std::string_view key) const;

    // Typed reads of the current group. A missing key (or group) yields the default. An
    // integer is read from the leading characters: blanks, a sign, the digits; a value that
    // starts with no digit reads as 0. Floats the same, with "." and a fraction.
    int64_t readInteger(std::string_view key, int64_t defaultValue) const;
    double readFloat(std::string_view key, double defaultValue) const;
    std::string readText(std::string_view key, std::string_view defaultValue) const;

private:
    struct Entry {
        std::string upperKey;
        std::string value;
    };
    struct Group {
        std::string upperName;
        bool named = false; // keys in front of the first group line belong to no group
        std::vector<Entry> entries;
        std::unordered_map<std::string, size_t> firstOfKey; // upper-cased key -> its first entry
    };

    const Group *findGroup(std::string_view name) const;

    std::string m_fileName;
    std::vector<Group> m_groups;
    const Group *m_current = nullptr;
};

// Writes a preference file line by line in the order of the calls: "; text",
// "[Name]" and "Key = Value". Integers in plain decimal, floats with six decimals.
// The file is code page 1252 with CR LF, no byte-order mark, replaced whole on save.
class PrefWriter
{
public:
    void comment(std::string_view text);
    void group(std::string_view name);
    void writeInteger(std::string_view key, int64_t value);
    void writeFloat(std::string_view key, double value);
    // Line breaks inside a text would start a new line of the file; they are written as blanks.
    void writeText(std::string_view key, std::string_view value);

    const std::vector<std::string> &lines() const { return m_lines; }
    // The file's bytes as save writes them.
    std::string bytes() const;
    // Replaces the file whole; a failure comes back with its error text.
    WriteResult save(const std::string &path) const;

private:
    std::vector<std::string> m_lines; // UTF-8
};

// Sets one integer key of a preference file and leaves every other line as it stands: the
// key's line is replaced, or added first in its group, or the group is added at the end; a
// missing file is created with the group alone. A file that exists but cannot be read is
// left untouched and the failure comes back.
WriteResult setPreferenceInteger(const std::string &path, std::string_view group, std::string_view key, int64_t value);

// Float text as the writer puts it: fixed, six decimals, "." whatever the locale ("10.000000").
std::string formatPrefFloat(double value);

} // namespace common
