#pragma once

#include "common/Log.h"

// What start-up and exit ask of the program's bus link: start its thread, and at the end
// leave the programming mode (two writes of 0 to register 106 of the command station),
// then stop the thread and join it.
namespace locobase::ui {

class LocoBusLink {
public:
    virtual ~LocoBusLink() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
};

// Until the bus link is built: each step logs once that it is missing.
class UnbuiltLocoBusLink final : public LocoBusLink {
public:
    explicit UnbuiltLocoBusLink(common::LogSink &log) : m_log(log) {}
    void start() override { logOnce(); }
    void stop() override { logOnce(); }

private:
    void logOnce()
    {
        if (!m_logged)
            m_log.log("The bus link of the loco database is not built yet.");
        m_logged = true;
    }
    common::LogSink &m_log;
    bool m_logged = false;
};

} // namespace locobase::ui
