#pragma once

#include <array>
#include <ctime>
#include <string>

namespace opsdesk {

// The clock window's geometry: four rings of 60 points about the centre (63, 63), point 0
// at 12 o'clock, clockwise. Ring 0 carries the second hand, 1 the minute hand, 2 the hour
// hand and 3 the second hand's tail.
class ClockFace {
public:
    struct Point {
        int x = 0, y = 0;
        bool operator==(const Point &) const = default;
    };
    static constexpr Point kCentre{63, 63};
    static constexpr std::array<int, 4> kRadius{49, 45, 29, 20};

    ClockFace();
    Point point(int ring, int index) const { return m_points[size_t(ring)][size_t(index % 60)]; }

    // The time the hands show.
    struct Time {
        int hour = 0, minute = 0, second = 0;
        bool operator==(const Time &) const = default;
    };
    Point hourTip(const Time &t) const { return point(2, (t.hour % 12) * 5 + t.minute / 12); }
    Point minuteTip(const Time &t) const { return point(1, t.minute); }
    Point secondTip(const Time &t) const { return point(0, t.second); }
    Point secondTail(const Time &t) const { return point(3, (t.second + 30) % 60); }

    // The German weekday name, whatever the language ("Sonntag" first).
    static std::string weekdayName(const std::tm &date);
    // The text under the face: weekday, ", " and the date as dd.mm.yy.
    static std::string dateText(const std::tm &date);

private:
    std::array<std::array<Point, 60>, 4> m_points{};
};

} // namespace opsdesk
