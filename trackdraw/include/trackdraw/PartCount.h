#pragma once

#include <functional>
#include <string>

namespace trackdraw {

// The word between a part's number and the count (German "von").
constexpr int kPartOfCountText = 1376;

// What the status line adds for an element of two or more parts shown part by part:
// "  (" part, the word, count ")"; empty for an element of one part.
std::string partOfCountText(int part, int count, const std::function<std::string(int)> &text);

} // namespace trackdraw
