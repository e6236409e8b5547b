// The firmware server's version list: every usable line names a plain file.
#include "FuzzSupport.h"

#include "flasher/VersionList.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    for (const flasher::VersionEntry &e : flasher::parseVersionList(kvfuzz::text(data, size)))
        if (e.valid && !flasher::isPlainFileName(e.fileName))
            std::abort();
    return 0;
}
