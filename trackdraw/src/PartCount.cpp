/*
 * Builds a suffix such as "  (2 … 5)" around the looked-up word, or nothing below two parts.
 */
#include "trackdraw/PartCount.h"

namespace trackdraw {

std::string partOfCountText(int part, int count, const std::function<std::string(int)> &text)
{
    if (count < 2)
        return {};
    return "  (" + std::to_string(part) + " " + text(kPartOfCountText) + " " + std::to_string(count) + ")";
}

} // namespace trackdraw
