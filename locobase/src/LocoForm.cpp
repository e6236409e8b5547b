/*
 * Turns a stored loco record into the strings and switches of an edit form, checks what was typed,
 * and turns the form back into a record. A caller goes from formFromEntry through checkForm to
 * entryFromForm. The way back narrows numbers with plain casts, so checkForm has to pass first.
 * entryFromForm renders the old record a second time and keeps its stored values wherever the form
 * still shows the same thing, so both directions must agree on how a field looks.
 */
#include "locobase/LocoForm.h"

#include "buslink/LinkTypes.h"

#include "common/TextLines.h"
#include "common/Val.h"
#include "locobase/DecoderFormats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace locobase {

namespace {

// Limits of the record's fields that the form's digits could exceed.
constexpr int64_t kMaxDelay = 127;
constexpr int64_t kMaxInterval = 32767;              // read back as a signed 16-bit number
// 279620 minutes are 16777200 seconds, just below the 24-bit limit of 16777215; one minute more
// would not fit.
constexpr int64_t kMaxRunTimeMinutes = 279620;       // 24 bits of seconds
constexpr int64_t kMaxValue169 = 127;                // a signed byte
constexpr int64_t kMaxTopSpeed = 32767;              // a signed 16-bit number
// 14 bits of magnitude reach 16383; the bit above them is the sign.
constexpr int64_t kMinTimerAdjustment = -16383;      // sign and magnitude in 15 bits
// The sign is recognised by a value above 1000, so a stored 1001 would come back as -1001.
constexpr int64_t kMaxTimerAdjustment = 1000;        // larger values read back negative
// Scaled by 10000 for storage this gives 1e18, which still fits a signed 64-bit number.
constexpr double kMaxValue204 = 1e14;

// Negative values come out empty as well as 0. entryFromForm compares the shown strings, so a
// negative stored value survives as long as its field stays empty.
std::string numberOrEmpty(int64_t v)
{
    return v > 0 ? std::to_string(v) : std::string();
}

std::string withDecimals(double v, int decimals)
{
    // The largest float has 39 digits before the point, so 64 bytes are enough for a speed too.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
    return buffer;
}

// A typed decimal, "," read as ".".
float typedFloat(std::string text)
{
    std::replace(text.begin(), text.end(), ',', '.');
    return float(common::ValF(text));
}

// Bits count from 0: for value 5, bits 0 and 2 are set and bit 1 is not.
bool bit(uint32_t value, int n)
{
    return (value >> n & 1u) != 0;
}

// Every field of the form taken into a copy of base, as the form shows it.
LocoRecord takeForm(const LocoForm &f, const LocoRecord &base);

} // namespace

// entryFromForm also calls this to learn what an untouched form looks like. A change to how a
// field is shown here therefore changes what counts as an edit there.
LocoForm formFromEntry(const LocoRecord &e, const LocoTexts &texts)
{
    LocoForm f;
    f.name = e.name;
    f.format = e.decoderFormat;
    // Format 0 keeps its address as text, the others as a number. The text goes through Val, so
    // the form shows a number and not the stored characters.
    f.address = e.decoderFormat != 0 ? std::to_string(e.decoderAddress) : std::to_string(common::Val(e.sxAddressText));
    f.delay = std::to_string(e.defaultDelay);
    f.text14 = e.text14;
    f.marker = e.markerFlag;
    f.interval = std::to_string(e.maintenanceInterval);
    // Whole minutes only: 3599 s shows as 59, and the remaining 59 s are lost to the form.
    f.runTime = std::to_string(e.runTimeSinceMaintenance / 60);
    f.totalRunTime = std::to_string(e.totalRunTime / 60);
    f.text32 = e.text32;
    f.text49 = e.text49;
    f.text99 = e.text99;
    f.text119 = e.text119;
    f.value169 = numberOrEmpty(e.value169);
    f.category = texts.categoryItem(e.category);
    f.topSpeed = numberOrEmpty(e.topSpeed);
    f.timerAdjustment = e.timerAdjustment != 0 ? std::to_string(e.timerAdjustment) : std::string();
    f.check517 = bit(e.options, 0);
    // The coupling and whistle flags are kept twice: in the flag byte and in the option
    // byte, where the desk reads them.
    f.coupling = bit(e.flags598, 1) || e.electricCoupling();
    f.check519 = f.coupling && bit(e.flags598, 3);
    f.whistle = bit(e.flags598, 2) || e.whistle();
    f.text172 = e.text172;
    f.text192 = e.text192;
    // Stored in ten-thousandths: 125000 shows as 12.50. Without a positive value the unit is left
    // at its default too, whatever the option byte holds.
    if (e.value204 > 0) {
        f.value204 = withDecimals(double(e.value204) / 10000.0, 2);
        // The unit sits in the upper four bits of the option byte: 0x37 gives unit 3.
        const int unit = e.options >> 4;
        f.unit = unit >= 1 && unit <= 20 ? unit : 0;
    }
    f.soundFile = e.soundFile;
    f.texts380 = e.texts380;
    f.pictureFile = e.pictureFile;
    // Four zeros count as no settings and leave the fields at their defaults. As soon as one is
    // set, the zeros among them show as 0.
    if (std::any_of(e.sx1Settings.begin(), e.sx1Settings.end(), [](uint8_t v) { return v != 0; }))
        for (size_t i = 0; i < 4; ++i)
            f.sx1Settings[i] = std::to_string(e.sx1Settings[i]);
    for (int b = 0; b < 5; ++b)
        f.extendedFlags[size_t(b)] = bit(e.extendedSx1Bits, b);
    // Bits 5 to 8 stand for one choice, numbered 1 to 4, and the lowest set bit wins: bit 6 gives
    // option 2. No bit leaves the default.
    for (int b = 5; b <= 8; ++b)
        if (bit(e.extendedSx1Bits, b)) {
            f.extendedOption = b - 4;
            break;
        }
    // An infinite speed (a lap timed at 0 s) is no number to show: its field stays empty.
    for (size_t s = 0; s < f.speeds.size(); ++s)
        if (std::isfinite(e.speeds[s]) && e.speeds[s] > 0.0f)
            f.speeds[s] = withDecimals(e.speeds[s], 1);
    return f;
}

// Both bounds are inclusive. A format for which the bus link knows no highest address gets the
// same range as format 0.
AddressRange addressRange(int format)
{
    // The other formats take what the desk logs on: 1 up to the format's highest address
    // (0 is DCC's broadcast address).
    if (format == 0 || buslink::highestDecoderAddress(format) == 0)
        return {0, kSx1HighestAddress};
    return {1, buslink::highestDecoderAddress(format)};
}

// An empty text is a speed of 0, while nullopt means the text can't be taken. "12,5", "12." and
// ".5" are accepted; "12.55", "-3" and a lone "." are not.
std::optional<double> speedOfText(const std::string &typed)
{
    const std::string text = common::trim(typed);
    if (text.empty())
        return 0.0;
    // Digits with at most one point and one digit after it: nothing else reads as a speed.
    size_t digits = 0, point = std::string::npos;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9')
            ++digits;
        else if ((c == '.' || c == ',') && point == std::string::npos)
            point = i;
        else
            return std::nullopt;
    }
    if (digits == 0 || (point != std::string::npos && text.size() - point - 1 > 1))
        return std::nullopt;
    // Converted the way takeForm does it, so the limit is tested on the number that will be
    // stored.
    const double v = double(typedFloat(text));
    // Both sides are compared as floats: the float nearest to a decimal limit may lie above its
    // double, and the limit itself would then be refused.
    if (!std::isfinite(v) || v < 0.0 || float(v) > float(kMaxSpeed))   // the record keeps a float
        return std::nullopt;
    return v;
}

// Text with anything but digits gets the same message as a number below the range, naming both
// bounds. A number that is too high gets a message with the highest address only.
std::optional<FormProblem> addressProblem(const std::string &typed, int format, const LocoTexts &t)
{
    const std::string address = common::trim(typed);
    const AddressRange range = addressRange(format);
    const bool addressDigits
        = !address.empty() && std::all_of(address.begin(), address.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!addressDigits || common::Val(address) < range.lowest)
        return FormProblem{FormField::Address, 0, 100,
                           t.text(350) + " " + std::to_string(range.lowest) + " .. " + std::to_string(range.highest)};
    if (common::Val(address) > range.highest)
        return FormProblem{FormField::Address, 0, 100, t.text(135) + std::to_string(range.highest) + t.text(136)};
    return std::nullopt;
}

bool formatDrivable(int format, bool commandStation)
{
    return format == 0 || commandStation;
}

// The address is checked first, so its problem is the one reported when the format can't be driven
// either. The second problem belongs to no form field.
std::optional<FormProblem> driveProblem(const std::string &address, int format, bool commandStation,
                                        const LocoTexts &t)
{
    if (auto wrong = addressProblem(address, format, t))
        return wrong;
    if (!formatDrivable(format, commandStation))
        return FormProblem{FormField::None, 0, 387, t.text(kDrivenByStationOnlyText)};
    return std::nullopt;
}

std::string intervalTooLongText(const LocoTexts &t)
{
    return t.text(144) + t.text(432) + t.text(136);
}

// Returns at the first problem, so the order of the checks decides which message the user sees.
// Numbers are compared in 64 bits before takeForm narrows them: an interval of 40000 would
// otherwise end up as -25536.
std::optional<FormProblem> checkForm(const LocoForm &f, const LocoTexts &t)
{
    const auto problem = [](FormField field, int title, std::string message) {
        return std::optional<FormProblem>(FormProblem{field, 0, title, std::move(message)});
    };
    const auto outside = [&t](int64_t min, int64_t max) {
        return t.text(350) + " " + std::to_string(min) + " .. " + std::to_string(max);
    };
    if (common::trim(f.name).empty())
        return problem(FormField::Name, 99, t.text(140) + t.text(141));
    const std::string address = common::trim(f.address);
    // Caught ahead of addressProblem, which would answer an empty address with the range message.
    if (address.empty())
        return problem(FormField::Address, 100, t.text(140) + t.text(142));
    const std::string delay = common::trim(f.delay);
    if (delay.empty() || common::Val(delay) < 2)
        return problem(FormField::Delay, 101, t.text(140) + t.text(143));
    // The message spells out the limit, so it has to change together with kMaxDelay.
    if (common::Val(delay) > kMaxDelay)
        return problem(FormField::Delay, 101, t.text(137) + "127" + t.text(136));
    if (auto wrong = addressProblem(address, f.format, t))
        return wrong;
    if (common::Val(f.interval) > kMaxInterval)
        return problem(FormField::Interval, 98, intervalTooLongText(t));
    if (common::Val(f.runTime) > kMaxRunTimeMinutes)
        return problem(FormField::RunTime, 104, outside(0, kMaxRunTimeMinutes));
    if (common::Val(f.value169) > kMaxValue169)
        return problem(FormField::Value169, 111, outside(0, kMaxValue169));
    if (common::Val(f.topSpeed) > kMaxTopSpeed)
        return problem(FormField::TopSpeed, 112, outside(0, kMaxTopSpeed));
    const int64_t adjustment = common::Val(f.timerAdjustment);
    if (adjustment < kMinTimerAdjustment || adjustment > kMaxTimerAdjustment)
        return problem(FormField::TimerAdjustment, 115, outside(kMinTimerAdjustment, kMaxTimerAdjustment));
    // A number too large for a float becomes infinite here and is refused; takeForm could not
    // round it to an integer.
    const float value = typedFloat(f.value204);
    if (!std::isfinite(value) || std::fabs(double(value)) > kMaxValue204)
        return problem(FormField::Value204, 119, outside(int64_t(-kMaxValue204), int64_t(kMaxValue204)));
    for (size_t s = 0; s < f.speeds.size(); ++s)
        if (!speedOfText(f.speeds[s])) {
            // All speed fields share one field name, so the index, counted from 0, tells which of
            // them is wrong.
            auto speed = problem(FormField::Speed, 96, t.text(350) + " 0 .. 9999.9");
            speed->index = int(s);
            return speed;
        }
    return std::nullopt;
}

// Builds the whole record from the form, then puts back the stored value of each field that still
// looks as shown. A run time of 3599 s shows as 59: left alone it stays 3599, while typing 60
// stores 3600.
LocoRecord entryFromForm(const LocoForm &f, const LocoRecord &base)
{
    // A field shown as the loco holds it is written back as read: the form rounds speeds,
    // the decimal value and run times, and keeps flags twice, so taking an untouched field
    // through the form would change bytes the user never edited.
    static const LocoTexts kNoTexts;
    // The texts only affect the category, which is compared by its number below, so an empty set
    // will do.
    const LocoForm shown = formFromEntry(base, kNoTexts);
    LocoRecord r = takeForm(f, base);
    // The format must match as well, because it decides which of the two stored addresses the
    // typed number belongs to.
    if (f.format == shown.format && common::trim(f.address) == shown.address) {
        r.sxAddressText = base.sxAddressText;
        r.decoderAddress = base.decoderAddress;
    }
    if (f.delay == shown.delay)
        r.defaultDelay = base.defaultDelay;
    if (f.interval == shown.interval)
        r.maintenanceInterval = base.maintenanceInterval;
    if (f.runTime == shown.runTime)
        r.runTimeSinceMaintenance = base.runTimeSinceMaintenance;
    if (f.totalRunTime == shown.totalRunTime)
        r.totalRunTime = base.totalRunTime;
    if (f.value169 == shown.value169)
        r.value169 = base.value169;
    // A category the form shows as none (0, or a number beyond the list) stays as stored.
    if (common::Val(f.category.substr(0, 2)) == common::Val(shown.category.substr(0, 2)))
        r.category = base.category;
    if (f.topSpeed == shown.topSpeed)
        r.topSpeed = base.topSpeed;
    if (f.timerAdjustment == shown.timerAdjustment)
        r.timerAdjustment = base.timerAdjustment;
    // Several fields share this byte, so it is restored only if none of them changed. The value
    // counts too, because the unit is hidden while the value isn't positive.
    if (f.check517 == shown.check517 && f.coupling == shown.coupling && f.whistle == shown.whistle &&
        f.unit == shown.unit && f.value204 == shown.value204)
        r.options = base.options;
    // Bit 0 follows the format, hence the format in this test. Restoring the byte also keeps the
    // bits above 3, which the form does not show.
    if (f.format == shown.format && f.coupling == shown.coupling && f.whistle == shown.whistle &&
        f.check519 == shown.check519)
        r.flags598 = base.flags598;
    if (f.value204 == shown.value204)
        r.value204 = base.value204;
    if (f.sx1Settings == shown.sx1Settings)
        r.sx1Settings = base.sx1Settings;
    // The form shows only one of bits 5 to 8. A record with two of them set keeps both if nothing
    // here was edited.
    if (f.extendedFlags == shown.extendedFlags && f.extendedOption == shown.extendedOption)
        r.extendedSx1Bits = base.extendedSx1Bits;
    // Step by step, so editing one speed does not round the others: 47.26 shows as 47.3 but stays
    // 47.26.
    for (size_t s = 0; s < r.speeds.size(); ++s)
        if (f.speeds[s] == shown.speeds[s])
            r.speeds[s] = base.speeds[s];
    return r;
}

namespace {
// Starts from a copy of base, so whatever has no form field, such as the decoder values, is
// carried over. The casts do not check ranges.
LocoRecord takeForm(const LocoForm &f, const LocoRecord &base)
{
    LocoRecord r = base;
    r.inUse = 1;
    r.name = f.name;
    r.decoderFormat = uint8_t(f.format);
    // Only the address of the chosen format is written; the other one stays as base has it.
    if (f.format == 0)
        r.sxAddressText = std::to_string(common::Val(f.address));
    else
        r.decoderAddress = int16_t(common::Val(f.address));
    // This matters for the decoder formats, whose branch above leaves the text address alone.
    if (r.sxAddressText.empty())
        r.sxAddressText = "0";
    r.defaultDelay = uint8_t(common::Val(f.delay));
    r.text14 = f.text14;
    r.markerFlag = f.marker;
    r.maintenanceInterval = int16_t(common::Val(f.interval));
    // A negative number is raised to 0 before the unsigned cast, which would turn it into a huge
    // run time.
    r.runTimeSinceMaintenance = uint32_t(std::max<int64_t>(common::Val(f.runTime), 0) * 60);
    r.totalRunTime = uint32_t(std::max<int64_t>(common::Val(f.totalRunTime), 0) * 60);
    r.text32 = f.text32;
    r.text49 = f.text49;
    r.text99 = f.text99;
    r.text119 = f.text119;
    r.value169 = int8_t(common::Val(f.value169));
    // The list item begins with its number, so two characters are enough. A number outside the
    // list becomes 0.
    const int64_t category = common::Val(f.category.substr(0, 2));
    r.category = uint8_t(category >= 0 && category <= kCategoryCount ? category : 0);
    r.topSpeed = int16_t(common::Val(f.topSpeed));
    r.timerAdjustment = int32_t(common::Val(f.timerAdjustment));
    // The clamp keeps the unit within its four bits. Check 517 and whistle set with unit 3 give
    // 0x35.
    r.options = uint8_t((f.check517 ? 0x01 : 0) | (f.coupling ? 0x02 : 0) | (f.whistle ? 0x04 : 0) |
                        (std::clamp(f.unit, 0, 15) << 4));
    // Coupling and whistle go into the same bits as in the option byte. Bit 3 needs the coupling,
    // as it does when the form is filled.
    r.flags598 = uint8_t((f.format != 0 ? 0x01 : 0) | (f.coupling ? 0x02 : 0) | (f.whistle ? 0x04 : 0) |
                         (f.coupling && f.check519 ? 0x08 : 0));
    r.text172 = f.text172;
    r.text192 = f.text192;
    // Rounding makes up for the float's error: 0.29 is held slightly too low, and cutting off
    // would store 2899 instead of 2900.
    r.value204 = std::llround(double(typedFloat(f.value204)) * 10000.0);
    r.soundFile = f.soundFile;
    r.texts380 = f.texts380;
    r.pictureFile = f.pictureFile;
    for (size_t i = 0; i < 4; ++i)
        r.sx1Settings[i] = uint8_t(common::Val(f.sx1Settings[i]));
    r.extendedSx1Bits = 0;
    for (int b = 0; b < 5; ++b)
        if (f.extendedFlags[size_t(b)])
            r.extendedSx1Bits |= 1u << b;
    // The reverse of formFromEntry: option 2 sets bit 6.
    if (f.extendedOption >= 1 && f.extendedOption <= 4)
        r.extendedSx1Bits |= 1u << (f.extendedOption + 4);
    for (size_t s = 0; s < r.speeds.size(); ++s)
        r.speeds[s] = typedFloat(f.speeds[s]);
    return r;
}
} // namespace

// An interval of 0 or less means maintenance is never due. Reaching the interval exactly is
// enough.
bool maintenanceDue(int64_t intervalMinutes, int64_t runMinutes)
{
    return intervalMinutes > 0 && runMinutes >= intervalMinutes;
}

// Counts the steps before the first 0 in the format's step map: entries 1 to 14 filled and entry
// 15 at 0 give 14. An unknown format gets the full number of steps.
int usedSpeedSteps(int format)
{
    const DecoderFormat *f = decoderFormat(format);
    if (!f)
        return kSpeedSteps;
    for (int s = 1; s <= kSpeedSteps; ++s)
        if (f->stepMap[size_t(s)] == 0)
            return s - 1;
    return kSpeedSteps;
}

} // namespace locobase
