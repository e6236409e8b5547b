// What the desk binds anew after a layout was read: the open throttles take their locos'
// bytes again, and the routes' loco conditions get their locos' addresses.
#include "opsdesk/DeskCore.h"
#include "opsdesk/DeskThrottles.h"

#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <unistd.h>

namespace desk_layout_switch_test {

using namespace opsdesk;
namespace fs = std::filesystem;

namespace {

// Answers every question with no and drops every message, so loading the database in SetUp runs
// through without a user.
class NoPrompts final : public automation::LocoDatabasePrompts {
public:
    bool askYesNo(const std::string &, const std::string &) override { return false; }
    void showMessage(const std::string &, const std::string &) override {}
};

struct RecordingDisplay : LogDisplay {
    std::vector<std::string> lines;
    void showLogLine(const std::string &line, bool) override { lines.push_back(line); }
};

// A desk core on a folder with the demo's loco database ("BR 218" on SX1 address 37).
class DeskLayoutSwitch : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name together keep the folders of tests running side by side apart.
        folder = fs::temp_directory_path() / ("kv_layoutswitch_" + std::to_string(::getpid()) + "_" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left by an aborted run with the same name has to go first, as copy_file without
        // an overwrite option fails on an existing target.
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::copy_file(fs::path(KV_DEMO_DIR) / "RorOD_V3.dat", folder / "RorOD_V3.dat");
        core = std::make_unique<DeskCore>(clock, folder.string());
        core->texts().setFileLocator([](const std::string &name) { return std::string(KV_RESOURCE_DIR) + "/" + name; });
        common::CollectingLog textLog;
        core->texts().LoadLanguageFile(textLog);
        core->log().setDisplay(&display);
        NoPrompts prompts;
        core->loadLocoDatabase({}, prompts);
        core->link().busLine(0).enabled = true;
    }
    void TearDown() override
    {
        // The core was built on this folder, so it goes before the folder is deleted.
        core.reset();
        fs::remove_all(folder);
    }

    fs::path folder;
    platform::FakeClock clock;
    RecordingDisplay display;
    // Declared last, so that it would be destroyed before the clock and the display it refers to.
    std::unique_ptr<DeskCore> core;
};

} // namespace

TEST_F(DeskLayoutSwitch, OpenThrottlesAreBoundToTheirLocosAgain)
{
    WorkerCommand open{cmd::ThrottleOpened, 1, 10, 0, 0};
    open.s2 = "BR 218";
    core->execute(open);
    ASSERT_TRUE(core->deskLocos().throttles().record(1).used);
    ASSERT_EQ(core->addressIndex().cell(0, 37, 0).front().kind, buslink::KindThrottleLoco);

    core->layoutLoaded();
    for (int bit = 0; bit < 8; ++bit) {
        // A count of exactly 1 shows that binding again replaces the old entry: if the second pass
        // only added, each bit of address 37 would hold 2.
        ASSERT_EQ(core->addressIndex().count(0, 37, bit), 1) << bit;
        EXPECT_EQ(core->addressIndex().cell(0, 37, bit).front().kind, buslink::KindThrottleLoco);
        // The loco's function entries are expected on the address after its own, 37 + 1 = 38.
        EXPECT_EQ(core->addressIndex().cell(0, 38, bit).front().kind, buslink::KindThrottleFunction);
    }
}

TEST_F(DeskLayoutSwitch, LocoConditionsOfTheRoutesGetTheirLocosAddresses)
{
    diagram::Layout &layout = core->layout();
    diagram::RouteTrigger known;
    known.route = 1;
    known.key = 1;
    known.kind = diagram::KindLoco;
    known.text = "BR 218";
    // A copy of the valid condition, so only the name differs and a missing address can come from
    // nothing else.
    diagram::RouteTrigger unknown = known;
    unknown.text = "Nobody";
    // One condition goes in each list, so the single call below has to work through both
    // activation and deactivation triggers.
    layout.activationTriggers = {known};
    layout.deactivationTriggers = {unknown};

    core->layoutLoaded();
    EXPECT_EQ(layout.activationTriggers[0].locoAddress, 37);
    EXPECT_EQ(layout.deactivationTriggers[0].locoAddress, 0);
    // Only the loco's name is searched for, so the test doesn't depend on the wording of the
    // loaded language file.
    EXPECT_TRUE(std::any_of(display.lines.begin(), display.lines.end(),
                            [](const std::string &l) { return l.find("Nobody") != std::string::npos; }))
        << "the name not in the loco list is logged";
}

} // namespace desk_layout_switch_test
