#pragma once

#include "common/AtomicFile.h"
#include "common/Log.h"
#include "diagram/LayoutFiles.h"
#include "kvtest/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace diagram::test {

inline std::string dataFile(const std::string &name)
{
    return std::string(KV_TEST_DATA_DIR) + "/" + name;
}

inline std::string bytesOf(const std::string &path)
{
    common::ReadResult r = common::readFileBytes(path);
    EXPECT_TRUE(r.ok) << path;
    return r.bytes;
}

// A track diagram parsed from file bytes, with what the reader logged.
struct Loaded {
    Layout layout;
    common::CollectingLog log;
    ReadResult result;
};

inline std::unique_ptr<Loaded> load(const std::string &bytes, const std::string &name = "Test.bws")
{
    auto l = std::make_unique<Loaded>();
    l->result = parseTrackDiagram(bytes, name, l->layout, l->log);
    return l;
}

// A fresh folder below the system's temporary folder, removed at the end of the test.
class TempFolder {
public:
    TempFolder() : m_path(kvtest::makeTempFolder("kv-diagram")) {}
    ~TempFolder() { kvtest::removeTempFolder(m_path); }
    std::string file(const std::string &name) const { return (m_path / name).string(); }
    void write(const std::string &name, const std::string &bytes) const
    {
        ASSERT_TRUE(common::writeFileAtomic(file(name), bytes).ok);
    }

private:
    std::filesystem::path m_path;
};

} // namespace diagram::test
