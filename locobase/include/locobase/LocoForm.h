#pragma once

#include "locobase/LocoRecord.h"
#include "locobase/LocoTexts.h"

#include <array>
#include <optional>
#include <string>

// The editor form of the loco database program as plain values: what each field shows,
// and the conversions between a form and a loco (both directions), with the checks a
// save makes first.
namespace locobase {

// The formats the editor offers (the table's last row is not offered).
constexpr int kEditorFormatCount = 10;
// The highest SX1 address the editor takes.
constexpr int kSx1HighestAddress = 111;

// Fields of the form, named after what they hold; they identify the field a check
// puts the focus on.
enum class FormField {
    Name, Address, Delay, Interval, RunTime, Text14, Value169, TopSpeed, TimerAdjustment, Value204, Speed, None
};

// The addresses a loco of a format takes: SX1 0..111, the others 1 up to their format's
// highest address, as the desk logs them on. The form's check, the address field, the save
// and the station registration of the throttle and the measurement use it.
struct AddressRange {
    int64_t lowest = 0;
    int64_t highest = 0;
};
AddressRange addressRange(int format);
// The address field's length: room for any value the record's 16-bit address holds, so a
// loco is shown as the file holds it, never cut ("10000" is not shown as "1000").
constexpr int kAddressFieldLength = 6;

// A speed of the speed grid: km/h with at most one decimal, "," or "." as the point.
constexpr double kMaxSpeed = 9999.9;
constexpr int kSpeedFieldLength = 6;
// The speed a field's text gives: empty text gives 0; nullopt for a text that is no finite
// number within 0..kMaxSpeed.
std::optional<double> speedOfText(const std::string &text);

struct LocoForm {
    std::string name;
    std::string address;          // SX1 address, or the long address of other formats
    int format = 0;               // decoder format index
    std::string delay;            // default ramp delay
    std::string text14;
    bool marker = false;
    std::string interval;         // maintenance interval, minutes
    std::string runTime;          // since maintenance, minutes
    std::string totalRunTime = "0";   // minutes
    std::string text32, text49, text99, text119;
    std::string value169;
    std::string category = "00";  // the combo's text: the number in its first two characters
    std::string topSpeed;
    std::string timerAdjustment;
    bool check517 = false;
    bool coupling = false;        // check box 518
    bool check519 = false;
    std::string text172, text192;
    std::string value204;         // decimal value, "," or "." as the point
    int unit = 0;                 // item of the unit combo (0..15)
    std::string soundFile;
    bool whistle = false;         // check box "S"
    std::array<std::string, 6> texts380;   // in the record's order
    std::string pictureFile;
    std::array<std::string, 4> sx1Settings;
    std::array<bool, 5> extendedFlags{};   // bits 0..4 of the extended SX1 settings
    int extendedOption = 0;       // 0 none, else the set bit among 5..8 minus 4
    std::array<std::string, kSpeedSteps> speeds;

    bool operator==(const LocoForm &) const = default;
};

// What a loco shows in the form.
LocoForm formFromEntry(const LocoRecord &entry, const LocoTexts &texts);

struct FormProblem {
    FormField field = FormField::None;
    int index = 0;                // the speed step 0..30 of a FormField::Speed problem
    int titleText = 0;            // text number of the message's title
    std::string message;
};

// The refusal of a maintenance interval beyond its limit (on leaving the field and on a save).
std::string intervalTooLongText(const LocoTexts &texts);
// The start-up window's text before the program's name.
constexpr int kStartupText = 433;

// The checks of a save, in order; the first failure is returned.
std::optional<FormProblem> checkForm(const LocoForm &form, const LocoTexts &texts);
// Why an address typed for a loco of a format is refused (the form's check and the
// throttle's log-on); nullopt for an address the format takes.
std::optional<FormProblem> addressProblem(const std::string &address, int format, const LocoTexts &texts);

// Whether a loco of the format can be driven on the link: a PC interface writes SX1 loco
// bytes only, so a loco of another format there would move the SX1 loco of the same number;
// such a loco is driven through the command station alone.
bool formatDrivable(int format, bool commandStation);
// The refusal shown when a loco of another format than SX1 is to be driven on a PC interface.
constexpr int kDrivenByStationOnlyText = 400;
// An open SX throttle whose form shows a loco of another format, on the command station.
constexpr int kDrivenOnASlotText = 409;
// Why the throttle or the speed measurement refuses to drive the loco: an address its format
// does not take (checked first), or a format the link cannot drive; nullopt when it can go.
std::optional<FormProblem> driveProblem(const std::string &address, int format, bool commandStation,
                                        const LocoTexts &texts);

// The form taken into a loco; fields the form does not show keep base's values. Call only
// with a form that passed checkForm.
LocoRecord entryFromForm(const LocoForm &form, const LocoRecord &base);

// Whether the maintenance fields are shown red.
bool maintenanceDue(int64_t intervalMinutes, int64_t runMinutes);

// The number of internal speed steps a format uses (the steps before the first without a
// decoder step).
int usedSpeedSteps(int format);

} // namespace locobase
