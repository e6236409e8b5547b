// The desk reading preferences whose bus lines its link cannot serve: each such line is logged
// in the desk's language, and the preferences keep it as the file has it.
#include "opsdesk/DeskCore.h"

#include "platform/Clock.h"
#include "kvtest/TempFolder.h"

#include <gtest/gtest.h>

using namespace opsdesk;

namespace {

class LogLines final : public LogDisplay {
public:
    void showLogLine(const std::string &line, bool) override { lines.push_back(line); }
    std::vector<std::string> lines;
};

TEST(DeskBusLines, ALineTheLinkCannotServeIsLoggedAndKept)
{
    const auto folder = kvtest::makeTempFolder("kv_buslines");
    {
        platform::FakeClock clock;
        DeskCore core(clock, folder.string());
        core.texts().setFileLocator([](const std::string &name) { return std::string(KV_RESOURCE_DIR "/") + name; });
        ASSERT_TRUE(core.texts().LoadLanguageFile().loaded);
        LogLines log;
        core.log().setDisplay(&log);
        auto &gp = core.generalPrefs();
        gp.comPort(1)->interfaceRow = 6;   // the command station
        gp.comPort(2)->interfaceRow = 3;   // MC2004, two SX buses
        gp.busLineMap[0] = {1, 1, 0};
        gp.busLineMap[1] = {1, 1, 0};
        gp.busLineMap[2] = {1, 1, 0};     // the station carries bus 0 and 1 only
        gp.busLineMap[3] = {2, 1, 1};
        gp.busLineMap[4] = {2, 1, 1};     // the same SX bus as bus 3
        const auto before = gp.busLineMap;
        core.applyLinkSettings();
        ASSERT_EQ(log.lines.size(), 2u);
        EXPECT_NE(log.lines[0].find("Einstellungen: Bus 2 an Com 1 wird nicht bedient, die Zentrale führt nur Bus 0 und 1"),
                  std::string::npos)
            << log.lines[0];
        EXPECT_NE(log.lines[1].find("Einstellungen: Bus 4 an Com 2 liest denselben SX-Bus wie Bus 3"), std::string::npos)
            << log.lines[1];
        for (size_t line = 0; line < before.size(); ++line) {
            EXPECT_EQ(gp.busLineMap[line].comPort, before[line].comPort) << line;
            EXPECT_EQ(gp.busLineMap[line].enabled, before[line].enabled) << line;
            EXPECT_EQ(gp.busLineMap[line].sxBus, before[line].sxBus) << line;
        }
        core.log().setDisplay(nullptr);
    }
    kvtest::removeTempFolder(folder);
}

} // namespace
