#include "platform/ExitStop.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <utility>

namespace platform {

namespace {
// Never destroyed: exit() may run the stops after other static objects are gone.
struct Registry {
    std::mutex mutex;
    std::map<uint64_t, std::function<void()>> stops;
    uint64_t next = 1;
};

Registry &registry()
{
    static Registry *r = [] {
        auto *made = new Registry;
        // Registered at the first arm: it runs before the destruction of every static object
        // constructed before that, the clock the threads read among them.
        std::atexit([] {
            std::map<uint64_t, std::function<void()>> stops;
            {
                std::lock_guard<std::mutex> lock(registry().mutex);
                stops.swap(registry().stops);
            }
            // The latest first, as the objects that armed them would be destroyed.
            for (auto it = stops.rbegin(); it != stops.rend(); ++it)
                it->second();
        });
        return made;
    }();
    return *r;
}
} // namespace

void ExitStop::arm(std::function<void()> stop)
{
    disarm();
    Registry &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    m_id = r.next++;
    r.stops.emplace(m_id, std::move(stop));
}

void ExitStop::disarm()
{
    if (m_id == 0)
        return;
    Registry &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.stops.erase(m_id);
    m_id = 0;
}

} // namespace platform
