/*
 * Does the arithmetic behind a throttle window: where the needle and the scale marks lie, which
 * speed step a mark stands for, and how high the window is and where its parts go. Decoder formats
 * supply the top step, the speedometer factor and the address range, with fallbacks for a number
 * that has no format. The marks are needle ends computed with the default factor; markAt searches
 * them for a point, and stepOfMark turns such a mark into a step.
 */
#include "opsdesk/ThrottleGauge.h"

#include "automation/DecoderFormats.h"
#include "common/ReadProblem.h"
#include "common/Val.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace opsdesk::throttle {

// Step 0 gives 90 degrees, which puts the end 1.4 * length left of the centre. At step * factor =
// 90 it stands length above the centre, so the needle runs clockwise along a flattened ellipse.
Point needleEnd(double step, double factor, int length)
{
    const double a = (step * factor + 90.0) * std::numbers::pi / 180.0;
    const double dx = -1.4 * length * std::sin(a);
    const double dy = length * std::cos(a);
    return {int(std::lround(kGaugeCentreX + dx)), int(std::lround(kGaugeCentreY + dy))};
}

const std::array<Point, kMarks> &scaleMarks()
{
    static const std::array<Point, kMarks> marks = [] {
        std::array<Point, kMarks> m{};
        for (int i = 0; i < kMarks; ++i)
            m[size_t(i)] = needleEnd(i, kDefaultFactor, kMarkLength);
        return m;
    }();
    return marks;
}

int markAt(int x, int y)
{
    const auto &marks = scaleMarks();
    for (int m = 0; m < kMarks; ++m)
        if (std::abs(x - marks[size_t(m)].x) <= 4 && std::abs(y - marks[size_t(m)].y) <= 3)
            return m;
    return -1;
}

int topStepOf(int decoderFormat)
{
    const automation::DecoderFormat *f = automation::decoderFormat(decoderFormat);
    return f ? f->topStep : 31;
}

int stepOfMark(int mark, int decoderFormat)
{
    // The -1 that markAt gives for a miss becomes step 0.
    if (mark < 0)
        return 0;
    switch (topStepOf(decoderFormat)) {
    case 14:
        // Two marks share a step here: marks 26 and 27 both give 13, and from 29 on the step is
        // held at 14.
        return mark >= 29 ? 14 : mark / 2;
    case 28:
        return mark >= 29 ? 28 : mark;
    case 126:
    case 127:
        // Only every fourth step can be reached by a mark: mark 31 gives 124.
        return mark * 4;
    default:
        return mark;
    }
}

int baseImageOf(int decoderFormat)
{
    switch (topStepOf(decoderFormat)) {
    case 14: return 180;
    case 28: return 181;
    case 126:
    case 127: return 182;
    default: return 179;
    }
}

double factorOf(int decoderFormat)
{
    const automation::DecoderFormat *f = automation::decoderFormat(decoderFormat);
    return f && f->speedometerFactor > 0 ? f->speedometerFactor / 100.0 : kDefaultFactor;
}

bool wideFunctionKeys(int decoderFormat)
{
    return (decoderFormat >= 1 && decoderFormat <= 6) || decoderFormat == 9;
}

std::string titleAddress(int address, int decoderFormat)
{
    const automation::DecoderFormat *f = automation::decoderFormat(decoderFormat);
    const int highest = f ? f->highestAddress : 99;
    const int digits = highest <= 99 ? 2 : highest <= 255 ? 3 : 4;
    return common::zeroPadded(address, digits);
}

int maxStepOf(const std::array<double, 32> &speeds, int topSpeed)
{
    if (topSpeed < 1)
        return 0;
    int max = 0;
    for (int i = 1; i <= 31; ++i) {
        const double v = speeds[size_t(i)];
        // The speeds are expected to rise with the step: with 20, 40 and 60 at steps 1 to 3 and
        // topSpeed 50 the answer is 2. A speed of zero met before the limit gives 0 for the whole
        // table.
        if (v > topSpeed)
            break;
        if (v <= 0.0)
            return 0;
        max = i;
    }
    return max;
}

std::string runTimeText(int64_t seconds, const std::string &layout)
{
    if (seconds < 0)
        seconds = 0;
    const int64_t minutes = seconds / 60;
    const std::string second = common::zeroPadded(int(seconds % 60), 2);
    // 3725 seconds give "00062", "05" and "0001:02:05".
    return common::fillPlaceholders(
        layout, {common::zeroPadded(int(minutes), 5), second,
                 common::zeroPadded(int(seconds / 3600), 4) + ":" + common::zeroPadded(int(minutes % 60), 2) + ":" + second});
}

Layout layoutOf(bool keys, bool speedometer, int decoderFormat, int pictureHeight)
{
    Layout l;
    l.keys = keys;
    l.speedometer = speedometer;
    l.picture = pictureHeight > 0;
    if (!keys && !speedometer && !l.picture) {
        l.height = 118;
        return l;
    }
    int extra = 12;
    l.wideKeys = wideFunctionKeys(decoderFormat);
    if (keys)
        extra += l.wideKeys ? 56 : 34;
    if (speedometer) {
        l.speedometerTop = keys ? (l.wideKeys ? 166 : 144) : 119;
        extra += keys ? 90 : 86;
    }
    if (l.picture) {
        if (keys) {
            l.pictureTop = (speedometer ? 230 : 138) + (l.wideKeys ? 22 : 0);
            extra += speedometer ? -4 : -6;
        } else {
            l.pictureTop = speedometer ? 200 : 115;
            extra += speedometer ? -10 : -9;
        }
        l.pictureHeight = pictureHeight > 150 ? 148 : pictureHeight;
        extra += pictureHeight > 150 ? 160 : pictureHeight + 12;
    }
    // Wide keys and a speedometer without a picture add 12 + 56 + 90 = 158, which makes the height
    // 264.
    l.height = 106 + extra;
    return l;
}

std::array<Point, kCount + 1> arrangedPositions(int areaWidth, int areaHeight, int startX)
{
    std::array<Point, kCount + 1> out{};
    int x = startX, y = 0;
    for (int n = 1; n <= kCount; ++n) {
        out[size_t(n)] = {x, y};
        // With width 1024 and startX 0 a row holds x = 0, 205, 410 and 615. When no further row
        // fits, y returns to 0 and later windows get positions already given out.
        if (x + 410 < areaWidth) {
            x += 205;
        } else {
            x = startX;
            y = y + 288 < areaHeight ? y + 144 : 0;
        }
    }
    return out;
}

} // namespace opsdesk::throttle
