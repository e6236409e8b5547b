#pragma once

#include "common/ReadProblem.h"

#include <mutex>
#include <string>
#include <vector>

namespace common {

// Where the headless code reports what it wants the operator or the trace to see
// (a skipped line of a file, a refused value). The programs route it to their log
// window and trace file; tests collect it.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void log(const std::string &line) = 0;
    // A reader's problem in parts; a sink that only keeps lines gets its English line.
    virtual void problem(const ReadProblem &p) { log(p.logLine); }
};

// Discards everything; for callers that do not care.
class NullLog final : public LogSink {
public:
    void log(const std::string &) override {}
    static NullLog &instance()
    {
        static NullLog sink;
        return sink;
    }
};

// Keeps every line; thread-safe. Used by tests and by start-up before a window exists.
class CollectingLog final : public LogSink {
public:
    void log(const std::string &line) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back(line);
    }
    void problem(const ReadProblem &p) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back(p.logLine);
        m_problems.push_back(p);
    }
    std::vector<std::string> lines() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }
    std::vector<ReadProblem> problems() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_problems;
    }
    bool contains(const std::string &part) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto &l : m_lines)
            if (l.find(part) != std::string::npos)
                return true;
        return false;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
    std::vector<ReadProblem> m_problems;
};

} // namespace common
