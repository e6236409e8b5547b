/*
 * Keeps string pairs in memory and stores them as "key = value" lines. Changes reach the file only
 * through save(), and load() drops whatever was not saved before it reads.
 */
#include "platform/KeyStore.h"

#include "common/AtomicFile.h"
#include "common/TextLines.h"

namespace platform {

KeyStore::KeyStore(std::string filePath) : m_path(std::move(filePath)) {}

bool KeyStore::load()
{
    m_values.clear();
    m_error.clear();
    auto lines = common::readTextLines(m_path);
    if (!lines.ok)
        return lines.missing;   // a missing store is empty, not an error
    // The split is at the first '=', so "a = b=c" gives key "a" and value "b=c". Lines without '='
    // or with an empty key are skipped, and a repeated key keeps its last value.
    for (const auto &line : lines.lines) {
        auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        auto key = common::trim(line.substr(0, eq));
        if (key.empty())
            continue;
        m_values[key] = common::trim(line.substr(eq + 1));
    }
    return true;
}

bool KeyStore::save()
{
    std::vector<std::string> lines;
    for (const auto &[k, v] : m_values)
        lines.push_back(k + " = " + v);
    auto r = common::writeTextLines(m_path, lines);
    m_error = r.error;
    return r.ok;
}

std::optional<std::string> KeyStore::value(const std::string &key) const
{
    auto it = m_values.find(key);
    if (it == m_values.end())
        return std::nullopt;
    return it->second;
}

void KeyStore::setValue(const std::string &key, const std::string &value)
{
    m_values[key] = value;
}

void KeyStore::remove(const std::string &key)
{
    m_values.erase(key);
}

} // namespace platform
