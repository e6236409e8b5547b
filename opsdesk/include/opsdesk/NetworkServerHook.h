#pragma once

#include <string>

namespace opsdesk {

// What the worker asks of the desk's network server (worker thread).
class NetworkServerHook {
public:
    virtual ~NetworkServerHook() = default;
    // Every connected client of that name (upper-cased) becomes active or inactive.
    virtual void SetNetClientActive(const std::string &name, bool active) = 0;
};

} // namespace opsdesk
