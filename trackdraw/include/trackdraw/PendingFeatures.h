#pragma once

#include "common/Log.h"

#include <set>
#include <string>

// Parts of the editor that later work adds: each says once, in the log, that it is not
// built yet, so that a missing piece shows.
namespace trackdraw {

class PendingFeatures {
public:
    explicit PendingFeatures(common::LogSink &log) : m_log(log) {}

    // Logs "<feature> is not built yet." the first time a feature is asked for.
    void notBuilt(const std::string &feature);
    // A command id that no part of the editor runs yet.
    void commandNotBuilt(int id);

private:
    common::LogSink &m_log;
    std::set<std::string> m_noted;
};

} // namespace trackdraw
