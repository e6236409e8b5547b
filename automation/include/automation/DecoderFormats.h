#pragma once

// The decoder format table lives with the loco database, which writes the format index.
#include "locobase/DecoderFormats.h"

namespace automation {
using locobase::DecoderFormat;
using locobase::decoderFormat;
using locobase::kDecoderFormatCount;
} // namespace automation
