#pragma once

#include <string>
#include <string_view>

namespace common {

struct WriteResult {
    bool ok = false;
    std::string error;   // a sentence naming the file, empty when ok
};

// Replaces a file whole: the bytes go to a temporary file in the same folder, which is
// flushed to disk and renamed over the old file. A crash or a full disk leaves either the
// old file or the new one, never half a file.
WriteResult writeFileAtomic(const std::string &path, std::string_view bytes);

struct ReadResult {
    bool ok = false;
    bool missing = false;   // the file does not exist
    std::string bytes;
    std::string error;
};

// Reads a whole file. Files larger than maxBytes are refused with an error.
ReadResult readFileBytes(const std::string &path, size_t maxBytes = 256u * 1024u * 1024u);

} // namespace common
