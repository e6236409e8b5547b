/*
 * Builds the demo's loco records in memory. loco() fills what all four share, and demoLocos() adds
 * the rest. The two SX1 locos carry their address as text and keep the default decoder format; the
 * other two have "0" there and set decoderFormat, flags598 and decoderAddress instead.
 */
#include "DemoLocos.h"

namespace locobase {

namespace {

// A speed table rising by kmhPerStep up to lastStep; the steps above stay 0.
std::array<float, kSpeedSteps> linearSpeeds(float kmhPerStep, int lastStep = kSpeedSteps)
{
    std::array<float, kSpeedSteps> speeds{};
    // Step s is stored at index s - 1, so lastStep must not exceed kSpeedSteps.
    for (int s = 1; s <= lastStep; ++s)
        speeds[size_t(s - 1)] = kmhPerStep * float(s);
    return speeds;
}

LocoRecord loco(const std::string &name, const std::string &sxAddress, uint8_t delay, int16_t topSpeed)
{
    LocoRecord r;
    r.name = name;
    r.sxAddressText = sxAddress;
    r.defaultDelay = delay;
    r.topSpeed = topSpeed;
    r.inUse = 1;
    return r;
}

} // namespace

std::vector<LocoRecord> demoLocos()
{
    LocoRecord br218 = loco("BR 218", "37", 8, 140);
    br218.text32 = "Diesellok";
    br218.maintenanceInterval = 600;
    // 610 * 60 is just past the interval of 600 * 60, which makes this the loco that is due.
    br218.runTimeSinceMaintenance = 610 * 60;
    br218.totalRunTime = 90000;
    br218.speeds = linearSpeeds(4.5f);
    br218.category = 2;

    LocoRecord e94 = loco("E 94", "12", 10, 90);
    e94.text32 = "Güterzuglok";
    e94.setElectricCoupling(true);
    e94.maintenanceInterval = 1200;
    e94.runTimeSinceMaintenance = 3000;
    e94.totalRunTime = 3000;
    e94.speeds = linearSpeeds(3.0f);
    e94.category = 3;

    LocoRecord ice = loco("ICE 3", "0", 12, 300);
    ice.text32 = "Triebzug";
    ice.decoderFormat = 1;
    ice.flags598 = 0x01;
    ice.decoderAddress = 4711;
    ice.speeds = linearSpeeds(10.0f);
    ice.category = 1;

    LocoRecord v100 = loco("V 100", "0", 6, 100);
    v100.text32 = "Rangierlok";
    v100.decoderFormat = 3;
    v100.flags598 = 0x01;
    v100.decoderAddress = 100;
    v100.speeds = linearSpeeds(3.5f, 28);
    v100.category = 2;

    // Nothing sorts the list, so a new loco must be put in its place by name.
    return {br218, e94, ice, v100};
}

} // namespace locobase
