#pragma once

#include <string>

namespace flasher
{

// A message for the operator: a title, the text, and its icon.
enum class Icon { None, Information, Warning, Error, Question };
struct Message {
    std::string title;
    std::string text;
    Icon icon = Icon::None;
    bool empty() const { return title.empty() && text.empty(); }
};

} // namespace flasher
