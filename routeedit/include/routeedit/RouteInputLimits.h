#pragma once

#include "diagram/RouteFileLimits.h"

#include <optional>
#include <string>
#include <string_view>

// What the route file can hold, as limits on what the user types, so that everything
// written reads back the same.
namespace routeedit {

using diagram::routefile::Range;
constexpr size_t kNameMaxChars = diagram::routefile::NameMaxChars;
constexpr size_t kStateTextMaxChars = diagram::routefile::TextMaxChars;
constexpr int kFirstKey = int(diagram::routefile::TriggerKey.lo);
constexpr int kLastKey = int(diagram::routefile::TriggerKey.hi);
constexpr int kElementNumberMax = int(diagram::routefile::AnyElementNumber.hi);

// The route number typed into the route selector: its leading number, with anything
// above 999 taken as 999 (the selector shows the corrected text). nullopt without digits.
std::optional<int> routeSelectorNumber(std::string_view typed);

// A route name cut to the characters the file keeps.
std::string limitRouteName(const std::string &name);

// Whether an element's state text fits its column (at most 15 characters).
bool stateTextFits(std::string_view text);

// The longest loco name a loco trigger with this key can have: the word, "%", two
// blanks and the key together fill at most 15 characters.
size_t locoTriggerNameMax(int key);
// Whether a trigger key is 1..16 and a loco name of that trigger reads back whole.
bool locoTriggerFits(std::string_view name, int key);

// Whether an element or route number fits its three columns (0..999).
bool elementNumberFits(int64_t number);

} // namespace routeedit
