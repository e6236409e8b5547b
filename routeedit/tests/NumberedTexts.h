#pragma once

#include "routeedit/RouteEditTexts.h"

#include "common/Log.h"

#include <string>

namespace routeedit::test {

// Texts whose text n reads "{n}", so that what is built from them shows which numbers
// it uses.
inline RouteEditTexts numberedTexts()
{
    std::string bytes;
    for (int n = 0; n <= kTextLast; ++n)
        bytes += std::to_string(n) + ",{" + std::to_string(n) + "}\r\n";
    RouteEditTexts texts;
    common::CollectingLog log;
    texts.storeBytes(bytes, "texts", log);
    return texts;
}

} // namespace routeedit::test
