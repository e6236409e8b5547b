#pragma once

#include "trackdraw/EditorAddresses.h"

#include <string>
#include <vector>

namespace trackdraw {

// Records the messages and questions an element dialog's check shows; every question is
// answered with `answer`.
struct RecordedPrompts {
    std::vector<std::string> errors, questions;
    bool answer = true;

    AddressCheckPrompts prompts()
    {
        return {[this](const std::string &, const std::string &t) { errors.push_back(t); },
                [this](const std::string &, const std::string &t) {
                    questions.push_back(t);
                    return answer;
                }};
    }
};

} // namespace trackdraw
