#include "LocoBusLink.h"

#include <chrono>
#include <thread>

namespace locobase::ui {

namespace {
constexpr int kProgrammingRegister = 106;
constexpr int64_t kLastWritesMs = 300;
} // namespace

LocoBusLink::LocoBusLink(platform::Clock &clock, buslink::BusLink::PortFactory factory,
                         buslink::BusLink::DeviceMap deviceMap)
    : m_link(clock, std::move(factory), std::move(deviceMap))
{
    m_link.setSink(this);
}

LocoBusLink::~LocoBusLink()
{
    m_link.stop();
    m_link.setSink(nullptr);
}

void LocoBusLink::start(const common::GeneralPreferences &prefs)
{
    m_link.applySettings(prefs);
    m_link.start();
}

void LocoBusLink::stop()
{
    if (m_link.running()) {
        // The station leaves its programming mode; the writes get a moment to go out.
        m_link.writeLineZero(kProgrammingRegister, 0, false);
        m_link.writeLineZero(kProgrammingRegister, 0, false);
        // Real time: the thread sends them whatever clock the link counts with.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLastWritesMs);
        while (!m_link.bus().writeQueue().empty() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    m_link.stop();
}

void LocoBusLink::restart(const common::GeneralPreferences &prefs)
{
    ++m_restarts;
    m_link.stop();
    start(prefs);
}

} // namespace locobase::ui
