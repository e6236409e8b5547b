#pragma once

#include <array>
#include <cstdint>
#include <string>

// The geometry and small tables of the throttle windows: the speedometer's needle and
// marks, the click on a mark, the window layout and placement, the title's address and the
// run-time text. Plain functions, shared by the worker and the windows.
namespace opsdesk::throttle {

constexpr int kCount = 2;
constexpr int kWindowWidth = 199;
constexpr int kMarks = 32;
// The speedometer picture: the needles turn about (97, 74).
constexpr int kGaugeWidth = 194;
constexpr int kGaugeHeight = 84;
constexpr int kGaugeCentreX = 97;
constexpr int kGaugeCentreY = 74;
constexpr int kNeedleLength = 49;
constexpr int kMarkLength = 54;
constexpr double kDefaultFactor = 5.79;

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point &) const = default;
};

// The end of a needle of the given length for a step: a half ellipse from the left
// (step 0) through the top to the right.
Point needleEnd(double step, double factor, int length);
// The 32 marks of the scale.
const std::array<Point, kMarks> &scaleMarks();
// The mark a click in the picture's own coordinates hits (within 4 pixels across and 3
// down), -1 for none.
int markAt(int x, int y);
// The speed step a mark stands for in a decoder format.
int stepOfMark(int mark, int decoderFormat);
// The base picture of a format's step count: 179 (31), 180 (14), 181 (28), 182 (126, 127).
int baseImageOf(int decoderFormat);
// Degrees of needle travel per step for the format (5.79 when the format has none).
double factorOf(int decoderFormat);
// The highest speed step of the format (31 for an unknown one).
int topStepOf(int decoderFormat);
// F9..F16 are offered for the formats with 16 function keys.
bool wideFunctionKeys(int decoderFormat);

// A decoder address as the title shows it: zero-filled to the digits of the format's
// highest address (2 for 99, 3 for 127 and 255, 4 for 9999).
std::string titleAddress(int address, int decoderFormat);

// The highest step 1..31 whose speed does not exceed the top speed; 0 when the top speed
// is below 1 or a step up to it has no speed.
int maxStepOf(const std::array<double, 32> &speeds, int topSpeed);

// The desk's text that lays out a run time: %1 the minutes (5 digits), %2 the seconds of the
// minute, %3 "hhhh:mm:ss" (German "%1 Min, %2 Sek    %3 Std").
constexpr int kRunTimeText = 1220;
// A time in seconds in the layout of that text.
std::string runTimeText(int64_t seconds, const std::string &layout);

// Where the parts of a throttle window go and how tall it is.
struct Layout {
    bool keys = false, wideKeys = false, speedometer = false, picture = false;
    int speedometerTop = 0;
    int pictureTop = 0;
    int pictureHeight = 0;
    int height = 118;
};
// pictureHeight: the loaded picture's height, 0 when none is shown or it did not load.
Layout layoutOf(bool keys, bool speedometer, int decoderFormat, int pictureHeight);

// Arranging: the top-left corners of throttles 1..2 (open ones only are moved) on an area of
// the given size, starting at startX.
std::array<Point, kCount + 1> arrangedPositions(int areaWidth, int areaHeight, int startX);

} // namespace opsdesk::throttle
