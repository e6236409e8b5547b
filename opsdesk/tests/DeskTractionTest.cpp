// The multiple-traction records of the desk as the bus evaluation applies them: after they
// are handed over, a change of the lead loco's byte moves its followers.
#include "ReplayHarness.h"

#include "opsdesk/DeskTraction.h"

#include <gtest/gtest.h>

namespace opsdesk {
namespace {

using buslink::test::makeLoco;

// V200 (37) leads BR01 (38, reversed) in set 3; E10 (39) is named but does not follow.
TractionRecords v200LeadsBr01()
{
    TractionRecords records{};
    DeskPreferences::TractionSet &set = records[3];
    set.active = 1;
    set.loco1 = "V200";
    set.loco = {"BR01", "E10", ""};
    set.a = {1, 0, 1};
    set.d = {1, 0, 0};
    return records;
}

struct TractionRig : buslink::test::ReplayHarness {
    TractionRig()
    {
        buslink::test::Fixture f;
        load(f.layout, {makeLoco("V200", 37), makeLoco("BR01", 38), makeLoco("E10", 39, 10)});
    }
};

TEST(DeskTraction, AfterTheHandOverTheLeadsByteMovesTheFollower)
{
    TractionRig rig;
    ASSERT_TRUE(rig.fromBus(0, 37, 0x05));
    rig.drain();
    EXPECT_EQ(rig.image(0, 38), 0);   // nothing handed over yet

    rig.settings.traction.replace(evaluatedTractionSets(v200LeadsBr01()));
    ASSERT_TRUE(rig.fromBus(0, 37, 0x06));
    rig.drain();
    EXPECT_EQ(rig.image(0, 38), 0x26);   // step 6, direction the other way
    EXPECT_EQ(rig.image(0, 39), 0);      // E10 without its A switch stays

    // A set switched off has no effect any more.
    TractionRecords off = v200LeadsBr01();
    off[3].active = 0;
    rig.settings.traction.replace(evaluatedTractionSets(off));
    ASSERT_TRUE(rig.fromBus(0, 37, 0x09));
    rig.drain();
    EXPECT_EQ(rig.image(0, 38), 0x26);
}

} // namespace
} // namespace opsdesk
