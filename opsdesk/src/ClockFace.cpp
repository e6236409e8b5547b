/*
 * Precomputes sixty points on each of four rings around a centre and formats dates with German
 * weekday names.
 */
#include "opsdesk/ClockFace.h"

#include "common/Val.h"

#include <cmath>
#include <numbers>

namespace opsdesk {

ClockFace::ClockFace()
{
    for (size_t ring = 0; ring < 4; ++ring)
        for (int i = 0; i < 60; ++i) {
            // Index 0 gives -90 degrees, which is twelve o'clock with y growing downward; index 15
            // gives 0, three o'clock.
            const double angle = (i - 15) * 6.0 * std::numbers::pi / 180.0;
            m_points[ring][size_t(i)] = {kCentre.x + int(std::lround(kRadius[ring] * std::cos(angle))),
                                         kCentre.y + int(std::lround(kRadius[ring] * std::sin(angle)))};
        }
}

std::string ClockFace::weekdayName(const std::tm &date)
{
    static const char *const kNames[] = {"Sonntag",    "Montag",  "Dienstag", "Mittwoch",
                                         "Donnerstag", "Freitag", "Samstag"};
    // The double modulo keeps the index within 0 to 6 even for negatives: -1 gives 6, Samstag.
    return kNames[size_t(((date.tm_wday % 7) + 7) % 7)];
}

std::string ClockFace::dateText(const std::tm &date)
{
    return weekdayName(date) + ", " + common::zeroPadded(date.tm_mday, 2) + "." +
           common::zeroPadded(date.tm_mon + 1, 2) + "." + common::zeroPadded(date.tm_year % 100, 2);
}

} // namespace opsdesk
