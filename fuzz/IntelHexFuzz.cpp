// Intel HEX files, for the device the first byte picks.
#include "FuzzSupport.h"

#include "flasher/DeviceImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const int device = kvfuzz::takeSelector(data, size, flasher::kDeviceCount);
    (void)flasher::parseIntelHex(kvfuzz::text(data, size), flasher::kAllDevices[size_t(device)]);
    return 0;
}
