#pragma once

#include <cstddef>
#include <string>
#include <type_traits>

namespace buslink {
class Interlocking;
}

// A field of the layout that the interlocking protects: route states, block reservations,
// the holds of turnouts and signals, a signal's aspect, a route's waits. Everyone reads it as
// the plain value; only the interlocking (buslink::Interlocking) and the diagram's own readers
// and reset (HeldAccess) change it. A whole record may still be copied.
namespace diagram {

// The diagram's readers and reset (a file read, a table cleared, the station's image taken at
// start) and the tests' set-ups: each is defined where it is used, never in a program's paths.
struct HeldAccess;
struct HeldTestAccess;

// Initial: the value of a new record's field (arithmetic fields only).
template <typename T, long long Initial = 0> class Held {
public:
    Held() = default;
    Held(const Held &) = default;
    Held &operator=(const Held &) = default;

    operator const T &() const { return m_value; }
    const T &get() const { return m_value; }
    const T *operator->() const { return &m_value; }

    // Read access for containers and strings.
    auto begin() const requires requires(const T &t) { t.begin(); } { return m_value.begin(); }
    auto end() const requires requires(const T &t) { t.end(); } { return m_value.end(); }
    bool empty() const requires requires(const T &t) { t.empty(); } { return m_value.empty(); }
    std::size_t size() const requires requires(const T &t) { t.size(); } { return m_value.size(); }
    const char *c_str() const requires std::is_same_v<T, std::string> { return m_value.c_str(); }
    decltype(auto) operator[](std::size_t i) const requires requires(const T &t) { t[i]; } { return m_value[i]; }
    bool starts_with(const char *p) const requires std::is_same_v<T, std::string> { return m_value.starts_with(p); }
    friend std::string operator+(const std::string &a, const Held &b) requires std::is_same_v<T, std::string>
    {
        return a + b.m_value;
    }
    friend std::string operator+(const char *a, const Held &b) requires std::is_same_v<T, std::string>
    {
        return a + b.m_value;
    }
    friend std::string operator+(const Held &a, const std::string &b) requires std::is_same_v<T, std::string>
    {
        return a.m_value + b;
    }
    friend std::string operator+(const Held &a, const char *b) requires std::is_same_v<T, std::string>
    {
        return a.m_value + b;
    }
    template <typename Stream>
    friend Stream &operator<<(Stream &os, const Held &h) requires requires(Stream &o, const T &v) { o << v; }
    {
        os << h.m_value;
        return os;
    }

    // Strings and containers compare by value (arithmetic values convert to their type).
    friend bool operator==(const Held &a, const Held &b) requires(!std::is_arithmetic_v<T>)
    {
        return a.m_value == b.m_value;
    }
    template <typename U>
    friend bool operator==(const Held &a, const U &b)
        requires(!std::is_arithmetic_v<T> && !std::is_same_v<U, Held> && requires(const T &t, const U &u) { t == u; })
    {
        return a.m_value == b;
    }

private:
    friend class buslink::Interlocking;
    // The diagram's readers and reset (a file read, a table cleared, the station's image taken
    // at start) and the tests' set-ups: each is defined where it is used, never in a program's
    // paths.
    friend struct HeldAccess;
    friend struct HeldTestAccess;
    static T initialValue()
    {
        if constexpr (std::is_arithmetic_v<T>)
            return T(Initial);
        else
            return T{};
    }
    T m_value = initialValue();
};

} // namespace diagram
