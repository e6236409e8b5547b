/*
 * Holds the rules of a speed measurement: which settings are accepted, which steps are driven and
 * how a lap time becomes a scale speed. The settings are read from the group Messen of a
 * preference file, checkMeasureSettings judges them, and measureStepRange turns the chosen steps
 * into indices of the format's step map. Writing renews the groups Sprache and Messen and carries
 * the other groups over.
 */
#include "locobase/MeasureSettings.h"

#include "common/Cp1252.h"
#include "common/PrefFile.h"
#include "common/TextLines.h"
#include "locobase/DecoderFormats.h"
#include "locobase/LocoForm.h"
#include "locobase/LocoPreferences.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace locobase {

namespace {

constexpr int kHighestFeedbackAddress = 111;

// Text numbers of the problems.
constexpr int kTextFormat = 396, kTextScale = 182, kTextTrack = 183, kTextAddress = 184, kTextBit = 185, kTextStep = 186;

// Reader and writer both address these keys by position, so a new or moved key has to be followed
// in both.
const char *const kKeys[] = {"Maßstab", "Radius", "BM-Adr", "Bit1", "Bit2", "WarmZeit", "StartFs", "EndFs", "Bus", "Strecke"};

// The index of a decoder step: the last used internal step whose decoder step does not
// exceed it. The unused tail of a format's map (zeros) is never looked at.
int indexOfStep(const DecoderFormat &f, int used, int step)
{
    // With the steps 4, 8, 12 at indices 1 to 3, step 9 stops at 12 and gives index 2. A step
    // below the first entry gives 0, which the callers raise to 1.
    for (int i = 1; i <= used; ++i)
        if (f.stepMap[size_t(i)] > step)
            return i - 1;
    return used;
}

std::string fixed(float value, int decimals)
{
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, double(value));
    return buffer;
}

bool isGroupLine(const std::string &line)
{
    return common::trim(line).starts_with('[');
}

} // namespace

const std::array<ScaleItem, 8> &measureScales()
{
    // A factor is the model's speed in mm per second for one km/h of the real train: for N,
    // 1000000 / 3600 / 160 = 1.7361.
    static const std::array<ScaleItem, 8> kScales = {{
        {"Z    1/220", "Z", 1.2626263f},
        {"N    1/160", "N", 1.7361112f},
        {"TT  1/120", "TT", 2.3148148f},
        {"H0  1/87", "H0", 3.1929481f},
        {"S     1/64", "S", 4.3402777f},
        {"0     1/45", "0", 6.1728396f},
        {"I      1/32", "I", 8.6805553f},
        {"II     1/22,5", "II", 12.345679f},
    }};
    return kScales;
}

// Only the first two characters count, so both "H0  1/87" and "H0" find their entry, and "N " is
// trimmed to "N". An unknown scale gives 0, which checkMeasureSettings reports and scaleSpeed
// answers with speed 0.
float scaleFactor(const std::string &scaleText)
{
    const std::string key = common::trim(scaleText.substr(0, 2));
    for (const ScaleItem &s : measureScales())
        if (key == s.key)
            return s.factor;
    return 0.0f;
}

// The circumference of a full circle, rounded: radius 360 gives 2262.
int trackLengthOfRadius(int radius)
{
    return int(std::lround(2.0 * radius * std::numbers::pi));
}

// The steps in the result are those of the map, not the ones asked for: with the steps 4, 8, 12, a
// range of 5 to 11 becomes 4 to 8. After the swap startIndex cannot exceed endIndex. An unknown
// format returns the range as default-constructed.
StepRange measureStepRange(int format, int startStep, int endStep)
{
    StepRange r;
    const DecoderFormat *f = decoderFormat(format);
    if (!f)
        return r;
    if (startStep > endStep)
        std::swap(startStep, endStep);
    const int used = usedSpeedSteps(format);
    r.endIndex = std::max(1, indexOfStep(*f, used, endStep));
    // A start step of 1 or less takes index 1 directly; where a map repeats step 1, the search
    // would give the last of those indices.
    r.startIndex = startStep <= 1 ? 1 : std::max(1, indexOfStep(*f, used, startStep));
    r.startStep = f->stepMap[size_t(r.startIndex)];
    r.endStep = f->stepMap[size_t(r.endIndex)];
    return r;
}

// The result is a decoder step that MeasureRun sends as it is, not an index into the step map.
int warmUpStep(int format)
{
    switch (format) {
    case 0: return 25;
    case 1: case 4: case 6: case 10: return 100;
    case 3: case 5: return 25;
    default: return 12;
    }
}

bool measuredBySlot(int format)
{
    return format != 0;
}

// Returns the first problem found, with the field it belongs to and the number of its text. Equal
// sensor bits are reported at the second bit.
std::optional<MeasureProblem> checkMeasureSettings(const MeasureSettings &s, int format)
{
    if (!decoderFormat(format) || format == kMfxFormat)
        return MeasureProblem{MeasureField::None, kTextFormat};
    if (common::trim(s.scale).empty() || scaleFactor(s.scale) == 0.0f)
        return MeasureProblem{MeasureField::Scale, kTextScale};
    if (s.trackLength == 0)
        return MeasureProblem{MeasureField::Radius, kTextTrack};
    if (s.feedbackAddress <= 0 || s.feedbackAddress > kHighestFeedbackAddress)
        return MeasureProblem{MeasureField::FeedbackAddress, kTextAddress};
    if (s.bit1 < 1 || s.bit1 > 8)
        return MeasureProblem{MeasureField::Bit1, kTextBit};
    if (s.bit2 < 1 || s.bit2 > 8 || s.bit1 == s.bit2)
        return MeasureProblem{MeasureField::Bit2, kTextBit};
    const DecoderFormat *f = decoderFormat(format);
    const int highest = f ? f->topStep : 0;
    // Sorted as in measureStepRange, so steps entered in reverse are accepted, and the smaller one
    // is judged as the start.
    const int start = std::min(s.startStep, s.endStep);
    const int end = std::max(s.startStep, s.endStep);
    if (start <= 0 || start > highest)
        return MeasureProblem{MeasureField::StartStep, kTextStep};
    if (end <= 0 || end > highest)
        return MeasureProblem{MeasureField::EndStep, kTextStep};
    return std::nullopt;
}

std::string lapTimeText(float seconds)
{
    return fixed(seconds, 2);
}

// In H0 a track of 3193 mm driven in 10 seconds gives 3193 / 3.1929481 / 10, shown as 100.0. A
// factor or time that is not positive gives 0 instead of a division by zero.
float scaleSpeed(int trackLength, float factor, float seconds)
{
    if (factor <= 0.0f || seconds <= 0.0f)
        return 0.0f;
    return float(trackLength) / factor / seconds;
}

std::string speedText(float kmh)
{
    return fixed(kmh, 1);
}

MeasurePreferences readMeasurePreferences(const std::string &path)
{
    MeasurePreferences p;
    p.language = readLocoLanguage(path);
    common::PrefFile file;
    if (!file.load(path).ok() || !file.selectGroup("Messen"))
        return p;
    MeasureSettings &s = p.settings;
    // A value out of range becomes 0 and is not moved to the nearest limit: 300 for a sensor bit
    // reads as 0, which the check then refuses.
    const auto number = [&file](const char *key, int64_t lo, int64_t hi) {
        const int64_t v = file.readInteger(key, 0);
        return int(v < lo || v > hi ? 0 : v);
    };
    s.scale = file.readText(kKeys[0], "");
    s.radius = number(kKeys[1], -32768, 32767);
    s.feedbackAddress = number(kKeys[2], -32768, 32767);
    s.bit1 = number(kKeys[3], 0, 255);
    s.bit2 = number(kKeys[4], 0, 255);
    s.warmUpTime = number(kKeys[5], 0, 32767);
    s.startStep = number(kKeys[6], 0, 255);
    s.endStep = number(kKeys[7], 0, 255);
    s.bus = number(kKeys[8], 0, 8);
    s.trackLength = number(kKeys[9], -2147483647, 2147483647);
    return p;
}

std::vector<std::string> measurePreferenceLines(const MeasurePreferences &prefs, const std::vector<std::string> &oldLines)
{
    common::PrefWriter w;
    w.group("Sprache");
    w.writeInteger("Sprache", prefs.language);
    w.comment("");
    w.group("Messen");
    const MeasureSettings &s = prefs.settings;
    w.writeText(kKeys[0], s.scale);
    // The order must match kKeys from index 1 on: the first value, the radius, is written under
    // kKeys[1].
    const int values[] = {s.radius, s.feedbackAddress, s.bit1, s.bit2, s.warmUpTime, s.startStep, s.endStep, s.bus, s.trackLength};
    for (size_t i = 0; i < std::size(values); ++i)
        w.writeInteger(kKeys[i + 1], values[i]);
    w.comment("");
    std::vector<std::string> lines = w.lines();
    // Groups of other owners are kept as they were.
    bool keep = false;
    // Old lines ahead of the first group are dropped, since keep starts as false. A foreign group
    // keeps its comments and blank lines up to the next group line.
    for (const std::string &line : oldLines) {
        if (isGroupLine(line)) {
            const std::string name = common::upperCase(common::trim(line));
            keep = name != "[SPRACHE]" && name != "[MESSEN]";
        }
        if (keep)
            lines.push_back(line);
    }
    return lines;
}

common::WriteResult writeMeasurePreferences(const std::string &path, const MeasurePreferences &prefs)
{
    // The old lines have to be read before the file is written. If that fails, only the two own
    // groups are written.
    const common::TextLinesResult old = common::readTextLines(path);
    return common::writeTextLines(path, measurePreferenceLines(prefs, old.ok ? old.lines : std::vector<std::string>{}));
}

} // namespace locobase
