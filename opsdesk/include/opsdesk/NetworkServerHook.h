#pragma once

#include <atomic>
#include <functional>
#include <string>

namespace opsdesk {

// What the worker asks of the desk's network server (worker thread).
class NetworkServerHook {
public:
    virtual ~NetworkServerHook() = default;
    // Every connected client of that name (upper-cased) becomes active or inactive.
    virtual void SetNetClientActive(const std::string &name, bool active) = 0;
};

// Stands in until the desk has its network server: says once in the operation log that
// the clients' activity goes nowhere.
class UnbuiltNetworkServer final : public NetworkServerHook {
public:
    explicit UnbuiltNetworkServer(std::function<void(const std::string &)> log) : m_log(std::move(log)) {}
    void SetNetClientActive(const std::string &, bool) override
    {
        if (!m_told.exchange(true))
            m_log("Netzwerk-Server ist noch nicht eingebaut: Client-Freigaben bleiben ohne Wirkung");
    }

private:
    std::function<void(const std::string &)> m_log;
    std::atomic<bool> m_told{false};
};

} // namespace opsdesk
