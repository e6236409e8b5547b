// Module sequences in the bus worker, on a fake clock.

#include "BusconfRig.h"

#include "busconf/ModuleTypes.h"

#include <gtest/gtest.h>

using namespace busconf;
using namespace busconf::test;
using Event = RecordingSink::Event;

namespace {

struct SequenceRig : LinkRig {
    ModuleWriteQueue writes;
    RecordingSink sink;
    BusWorker worker{link, writes, clock, sink};

    SequenceRig()
    {
        mapLine(0, 1, kRowStandard);
        link.openPorts();
        peer(1).take();
        worker.resetShownValues();
    }
    struct Written {
        int address, value;
        int64_t at;
        bool operator==(const Written &) const = default;
    };
    // Cycles of 1 ms until the sequence ended; every write with the time it went out.
    std::vector<Written> runToEnd(int64_t limitMs = 5000)
    {
        std::vector<Written> out;
        const int64_t start = clock.nowMs();
        for (int64_t t = 0; t < limitMs && (worker.sequenceRunning() || !writes.empty() || !link.link().writeQueue().empty()); ++t) {
            worker.runCycle();
            const auto bytes = peer(1).take();
            for (size_t i = 0; i + 1 < bytes.size(); i += 2)
                if (bytes[i] >= 0x80)
                    out.push_back({bytes[i] - 0x80, bytes[i + 1], clock.nowMs() - start});
            clock.advance(1);
        }
        return out;
    }
};

} // namespace

TEST(ModuleSequence, AddressModuleProgramKeepsItsPausesAndOtherWritesWait)
{
    SequenceRig rig;
    ASSERT_TRUE(rig.worker.startSequence(address_module::programSequence("17")));
    EXPECT_FALSE(rig.worker.startSequence(address_module::programSequence("18")));
    rig.writes.queue(ModuleWriteAddress, 50, 9);   // a manual write while the sequence runs
    const auto written = rig.runToEnd();
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written[0].address, 0);
    EXPECT_EQ(written[0].value, 17);
    EXPECT_EQ(written[1].address, 0);
    EXPECT_EQ(written[1].value, 17);
    EXPECT_GE(written[1].at - written[0].at, 400);
    EXPECT_LE(written[1].at - written[0].at, 403);
    EXPECT_EQ(written[2].address, 50);   // after the sequence, never inside it
    EXPECT_GE(written[2].at - written[1].at, 100);
    const auto events = rig.sink.take();
    EXPECT_NE(std::find(events.begin(), events.end(), Event{"finished", 0}), events.end());
}

TEST(ModuleSequence, ReadReportsTheAddressesZeroToThree)
{
    SequenceRig rig;
    rig.link.link().image().set(0, 0, 42);
    ASSERT_TRUE(rig.worker.startSequence(address_module::readSequence()));
    EXPECT_TRUE(rig.runToEnd().empty());   // the address module is read without a write
    auto events = rig.sink.take();
    events.erase(std::remove_if(events.begin(), events.end(),
                                [](const Event &e) { return e.what != "answer" && e.what != "finished"; }),
                 events.end());
    EXPECT_EQ(events, (std::vector<Event>{{"answer", address_module::kAnswerTag, 42}, {"finished", 0}}));
    SequenceAnswer a;
    a.d = {42, 0, 0, 0};
    EXPECT_EQ(address_module::shownAddress(a), "042");
}

TEST(ModuleSequence, CancelEndsAtTheNextCancelPoint)
{
    SequenceRig rig;
    ModuleSequence s;
    s.askRegister(5, 100, 1).cancelPoint().askRegister(6, 100, 2);
    ASSERT_TRUE(rig.worker.startSequence(s));
    rig.worker.runCycle();   // register 5 goes out
    rig.worker.cancelSequence();
    const auto written = rig.runToEnd();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].value, 5);
    const auto events = rig.sink.take();
    auto answered = [&events](int tag) {
        return std::any_of(events.begin(), events.end(), [tag](const Event &e) { return e.what == "answer" && e.a == tag; });
    };
    EXPECT_TRUE(answered(1));
    EXPECT_FALSE(answered(2));
    EXPECT_NE(std::find(events.begin(), events.end(), Event{"finished", 1}), events.end());
    EXPECT_FALSE(rig.worker.sequenceRunning());
}
