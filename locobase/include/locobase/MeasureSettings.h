#pragma once

#include "common/AtomicFile.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

// The settings of the speed measurement, kept in group [Messen] of "RorOD_V3.pref", and the
// rules that turn them into a run: the scale factors, the track length of a circle, the
// internal step range and the checks made before a run.
namespace locobase {

struct MeasureSettings {
    std::string scale;        // item text of the scale list, e.g. "H0  1/87"
    int radius = 0;           // mm
    int feedbackAddress = 0;  // SX address of both sensor bits
    int bit1 = 0;             // 1 = lowest bit
    int bit2 = 0;
    int warmUpTime = 0;       // seconds
    int startStep = 0;        // decoder steps
    int endStep = 0;
    int bus = 0;              // bus line of the feedback address
    int trackLength = 0;      // mm between the two sensor events

    bool operator==(const MeasureSettings &) const = default;
};

struct ScaleItem {
    const char *text;   // item of the scale list
    const char *key;    // its first two characters, trimmed
    float factor;       // mm/s divided by this gives scale km/h
};
const std::array<ScaleItem, 8> &measureScales();
// The factor of a scale text by its first two characters, trimmed; 0 for an unknown scale.
float scaleFactor(const std::string &scaleText);

// 2 x radius x pi, to the nearest mm.
int trackLengthOfRadius(int radius);

// The decoder steps of a run and their internal step indexes 1..31.
struct StepRange {
    int startStep = 0;
    int endStep = 0;
    int startIndex = 1;
    int endIndex = 1;
};
// Start and end swapped when start is above end; each index is the last internal step whose
// decoder step does not exceed it (the start index at least 1), the steps then replaced by
// the decoder steps of their indexes.
StepRange measureStepRange(int format, int startStep, int endStep);

// The step a format's loco runs in at before measuring.
int warmUpStep(int format);
// Formats driven through a command-station slot (all but SX1).
bool measuredBySlot(int format);

enum class MeasureField { Scale, Radius, TrackLength, FeedbackAddress, Bit1, Bit2, StartStep, EndStep, None };

struct MeasureProblem {
    MeasureField field = MeasureField::None;
    int text = 0;   // text number that follows the common lead text
};
// MFX locos have no slot format and are not measured.
constexpr int kMfxFormat = 10;

// The checks of a run in order; the first failure. The steps are checked as typed (start and
// end swapped when needed) against the highest decoder step of the format.
std::optional<MeasureProblem> checkMeasureSettings(const MeasureSettings &settings, int format);

// Lap time with two decimals and scale speed with one ("10.00", "62.6").
std::string lapTimeText(float seconds);
float scaleSpeed(int trackLength, float factor, float seconds);
std::string speedText(float kmh);

// The language and the measurement settings of the preference file; a missing file or key
// leaves the defaults (language 1, empty scale, zeros).
struct MeasurePreferences {
    int language = 1;
    MeasureSettings settings;
};
MeasurePreferences readMeasurePreferences(const std::string &path);
// The file written anew: [Sprache], [Messen] with its ten keys in order; any other group of
// the old file follows unchanged.
common::WriteResult writeMeasurePreferences(const std::string &path, const MeasurePreferences &prefs);
std::vector<std::string> measurePreferenceLines(const MeasurePreferences &prefs, const std::vector<std::string> &oldLines);

} // namespace locobase
