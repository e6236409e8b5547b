/*
 * Bounds what is typed for a route: a name is cut to its limit, a selector number is capped, and
 * state texts, trigger names and element numbers are tested for fit.
 */
#include "routeedit/RouteInputLimits.h"

#include "common/Cp1252.h"
#include "common/Val.h"

#include <algorithm>

namespace routeedit {

std::optional<int> routeSelectorNumber(std::string_view typed)
{
    const size_t first = typed.find_first_not_of(' ');
    // A sign fails the digit test, so "-3" gives no number, while " 7x" gives 7.
    if (first == std::string_view::npos || typed[first] < '0' || typed[first] > '9')
        return std::nullopt;
    return static_cast<int>(std::min<int64_t>(common::Val(typed), kElementNumberMax));
}

std::string limitRouteName(const std::string &name)
{
    if (common::characterCount(name) <= kNameMaxChars)
        return name;
    // Steps over whole UTF-8 sequences, so a two-byte letter counts once and is not split; min
    // covers a last sequence that is cut short.
    size_t bytes = 0;
    for (size_t n = 0; n < kNameMaxChars && bytes < name.size(); ++n)
        bytes += common::utf8SequenceLength(static_cast<unsigned char>(name[bytes]));
    return name.substr(0, std::min(bytes, name.size()));
}

bool stateTextFits(std::string_view text)
{
    return common::characterCount(text) <= kStateTextMaxChars;
}

size_t locoTriggerNameMax(int key)
{
    return diagram::routefile::locoTriggerNameMax(std::clamp(key, kFirstKey, kLastKey));
}

bool locoTriggerFits(std::string_view name, int key)
{
    return key >= kFirstKey && key <= kLastKey && common::characterCount(name) <= locoTriggerNameMax(key);
}

bool elementNumberFits(int64_t number)
{
    return diagram::routefile::AnyElementNumber.holds(number);
}

} // namespace routeedit
