#pragma once

#include <map>
#include <optional>
#include <string>

namespace platform {

// Stands in for the few registry values the suite uses: a small "key = value" file in
// the data folder. Keys are paths like "Kalvora\\Dir". Saved whole through an atomic replace.
class KeyStore {
public:
    explicit KeyStore(std::string filePath);

    // Loads the file; a missing file is an empty store. Lines that are not key = value are skipped.
    bool load();
    bool save();
    const std::string &errorText() const { return m_error; }

    std::optional<std::string> value(const std::string &key) const;
    void setValue(const std::string &key, const std::string &value);
    void remove(const std::string &key);

private:
    std::string m_path;
    std::map<std::string, std::string> m_values;
    std::string m_error;
};

} // namespace platform
