#pragma once

#include "common/LanguageTexts.h"

namespace kvtest {

// The desk's shipped language file of language 1..4 (German, English, Italian, French), from
// the test target's KV_RESOURCE_DIR, loaded once for each language.
inline const common::LanguageTexts &shippedDeskTexts(int language = 1)
{
    static common::LanguageTexts loaded[4];
    static bool done[4] = {};
    const size_t i = size_t(language < 1 || language > 4 ? 0 : language - 1);
    if (!done[i]) {
        loaded[i].setFileLocator([](const std::string &name) { return std::string(KV_RESOURCE_DIR "/") + name; });
        loaded[i].setCurrentLanguage(int(i) + 1);
        loaded[i].LoadLanguageFile();
        done[i] = true;
    }
    return loaded[i];
}

} // namespace kvtest
