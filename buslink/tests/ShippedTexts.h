#pragma once

#include "kvtest/ShippedDeskTexts.h"

namespace buslink::test {
using kvtest::shippedDeskTexts;
} // namespace buslink::test
