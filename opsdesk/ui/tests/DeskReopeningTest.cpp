// The reopening at start and the multiple-traction window: the windows and switches of the
// "STP-Button" keys come back in the table's order; the automatic signals come back without
// setting the signals while "SigSchalten" is off; the traction window's Apply reaches the
// bus evaluation, closing it discards.
#include "DeskTestSupport.h"

#include "common/TextLines.h"
#include "kvtest/TempFolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <stdexcept>

namespace opsdesk {
namespace {

using test::waitFor;
using test::waitForWorkerState;

struct RecordingOpener final : DeskWindowOpener {
    RecordingOpener(int button, std::vector<int> &opened) : button(button), opened(opened) {}
    void reopen() override { opened.push_back(button); }
    int button;
    std::vector<int> &opened;
};

// A desk preference file of only its "STP-Button" group, the keys in another order than
// the table's; a key with 0 stays closed.
DeskPreferences preferencesWith(const std::filesystem::path &file, const std::vector<std::string> &lines)
{
    std::vector<std::string> all{"[STP-Button]"};
    all.insert(all.end(), lines.begin(), lines.end());
    all.push_back("; ");
    EXPECT_TRUE(common::writeTextLines(file.string(), all).ok);
    DeskPreferences prefs;
    EXPECT_TRUE(prefs.load(file.string()));
    return prefs;
}

TEST(DeskReopening, TheKeysOpenExactlyTheirWindowsInTheTablesOrder)
{
    const kvtest::TempFolder dir("kv_reopen");
    const auto file = dir.path() / "reopen.pref";
    const DeskPreferences prefs = preferencesWith(
        file, {"STP-ButtonUhr = 1", "STP-ButtonDTr = 1", "STP-ButtonSig = 1", "STP-ButtonLup = 1",
               "STP-ButtonCom = 0", "STP-ButtonVAn = 1", "STP-ButtonMel = 1"});
    std::filesystem::remove(file);
    DeskActions actions;
    DeskReopening reopening(actions);
    std::vector<int> opened;
    std::vector<std::unique_ptr<RecordingOpener>> openers;
    for (const ReopenButtonKey &row : kReopenButtonKeys) {
        openers.push_back(std::make_unique<RecordingOpener>(row.button, opened));
        reopening.setOpener(row.button, openers.back().get());
    }
    EXPECT_TRUE(reopening.rowsWithoutOpener().empty());
    reopening.ReopenDeskWindows(prefs);
    EXPECT_EQ(opened, (std::vector<int>{58, 63, 18, 82, 66, 425}));
    for (int button : {58, 63, 18, 82, 66, 425})
        EXPECT_TRUE(actions.action(button)->isChecked()) << button;
    for (int button : {59, 60, 61, 62, 64, 65, 75, 77, 81})
        EXPECT_FALSE(actions.action(button)->isChecked()) << button;
}

// A row the desk gave no opener is found before anything opens: no button pressed, no
// window half reopened; rows without opener whose flag is off do not matter.
TEST(DeskReopening, ASetRowWithoutOpenerIsAFaultFoundFirst)
{
    const kvtest::TempFolder dir("kv_reopen");
    const auto file = dir.path() / "reopen.pref";
    const DeskPreferences prefs = preferencesWith(file, {"STP-ButtonLup = 1", "STP-ButtonUhr = 1"});
    DeskActions actions;
    DeskReopening reopening(actions);
    std::vector<int> opened;
    RecordingOpener sequenceMonitor(58, opened);
    reopening.setOpener(58, &sequenceMonitor);
    EXPECT_EQ(reopening.rowsWithoutOpener().size(), kReopenButtonKeys.size() - 1);
    EXPECT_THROW(reopening.ReopenDeskWindows(prefs), std::logic_error);
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(actions.action(58)->isChecked());
    RecordingOpener clock(425, opened);
    reopening.setOpener(425, &clock);
    reopening.ReopenDeskWindows(prefs);
    EXPECT_EQ(opened, (std::vector<int>{58, 425}));
}

TEST(DeskReopening, AutomaticSignalsAskTheWorkerToSetTheSignalsOnlyWithSigSchalten)
{
    for (bool sigSchalten : {false, true}) {
        std::vector<WorkerCommand> posted;
        AutomaticSignalsOpener opener([&](const WorkerCommand &c) { posted.push_back(c); },
                                      [&] { return sigSchalten; });
        opener.reopen();
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].code, sigSchalten ? cmd::AutomaticSignals : cmd::AutomaticSignalSwitch);
        EXPECT_EQ(posted[0].a1, 1);
    }
}

class DeskReopeningTest : public test::DemoFolderTest {
protected:
    // Replaces the first occurrence of from in a file of the folder.
    void edit(const std::string &file, const std::string &from, const std::string &to)
    {
        const auto path = folder / file;
        std::ifstream in(path, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }
    // The demo's desk preferences with these "STP-Button" lines.
    void reopenAtStart(const std::string &lines)
    {
        edit(DeskPreferences::kFileName, "[STP-Button]\r\n", "[STP-Button]\r\n" + lines);
    }
};

TEST_F(DeskReopeningTest, TheWindowsOfTheLastExitOpenAgain)
{
    reopenAtStart("STP-ButtonDTr = 1\r\nSTP-ButtonVAn = 1\r\nSTP-ButtonSeq = 1\r\nSTP-ButtonSig = 1\r\n"
                  "STP-ButtonAdr = 0\r\nSTP-ButtonBus = 1\r\nSTP-ButtonUhr = 1\r\n");
    edit(std::string(common::kGeneralPreferencesFileName), "SigSchalten = 1", "SigSchalten = 0");
    makeDesk();
    ASSERT_TRUE(desk->start());
    ASSERT_EQ(desk->core().generalPrefs().sigSchalten, 0);
    EXPECT_NE(desk->traction().window(), nullptr);
    EXPECT_NE(desk->timetable().displayEntryWindow(), nullptr);
    EXPECT_FALSE(desk->timetable().displayEntryPending());
    ASSERT_NE(desk->timetable().runnablePanel(), nullptr);
    // Its title names the timetable loaded at start.
    EXPECT_TRUE(waitFor([&] {
        return desk->timetable().runnablePanel()->windowTitle().endsWith(QStringLiteral("    Demo_Desk.fp3"));
    })) << desk->timetable().runnablePanel()->windowTitle().toStdString();
    EXPECT_EQ(desk->timetable().monitor(), nullptr);
    EXPECT_NE(desk->monitors().busMonitor(), nullptr);
    EXPECT_NE(desk->monitors().clock(), nullptr);
    EXPECT_EQ(desk->monitors().busLog(), nullptr);
    for (int button : {66, 82, 61, 18, 65, 425})
        EXPECT_TRUE(desk->actions().action(button)->isChecked()) << button;
    EXPECT_FALSE(desk->actions().action(59)->isChecked());
    // The switch reached the worker without a request to set the signals.
    EXPECT_TRUE(waitForWorkerState(*desk, [&] { return desk->core().switchingSettings().autoSignals; }, 30000));

    // Quitting keeps them for the next start.
    desk->ExitDesk(3);
    DeskPreferences back;
    ASSERT_TRUE(back.load((folder / DeskPreferences::kFileName).string()));
    for (int button : {66, 82, 61, 18, 65, 425})
        EXPECT_TRUE(back.reopen(button)) << button;
    EXPECT_FALSE(back.reopen(58));
}

// Every row of the table reopens what it names on the desk itself; none is left without
// its window or switch.
TEST_F(DeskReopeningTest, EveryRowReopensItsWindowOrSwitch)
{
    std::string lines;
    for (const ReopenButtonKey &row : kReopenButtonKeys)
        lines += std::string(row.key) + " = 1\r\n";
    reopenAtStart(lines);
    makeDesk();
    ASSERT_TRUE(desk->start());
    EXPECT_TRUE(desk->reopening().rowsWithoutOpener().empty());
    auto shown = [](QWidget *w) { return w != nullptr && w->isVisible(); };
    DeskCore &core = desk->core();
    const std::map<int, std::function<bool()>> reopened = {
        {58, [&] { return shown(desk->timetable().monitor()); }},
        {59, [&] { return shown(desk->addressUsageWindow()); }},
        {60, [&] { return shown(desk->routeTraceWindow()); }},
        {61, [&] { return shown(desk->timetable().runnablePanel()); }},
        {62, [&] { return shown(desk->network().window()); }},
        {63, [&] { return shown(desk->logWindow()); }},
        {64, [&] { return shown(desk->monitors().busLog()); }},
        {65, [&] { return shown(desk->monitors().busMonitor()); }},
        {18, [&] { return core.switchingSettings().autoSignals; }},
        {75, [&] { return shown(desk->blockRequestWindow()); }},
        {77, [&] { return core.switchingSettings().feedbackChecking; }},
        {81, [&] { return core.routes().autoRouteSwitch(); }},
        {82, [&] { return shown(desk->timetable().displayEntryWindow()); }},
        {66, [&] { return shown(desk->traction().window()); }},
        {425, [&] { return shown(desk->monitors().clock()); }},
    };
    ASSERT_EQ(reopened.size(), kReopenButtonKeys.size());
    for (const ReopenButtonKey &row : kReopenButtonKeys) {
        SCOPED_TRACE(row.key);
        EXPECT_TRUE(desk->actions().action(row.button)->isChecked());
        // Some rows are switches the worker owns: each look is made with the worker paused.
        EXPECT_TRUE(waitForWorkerState(*desk, reopened.at(row.button), 30000));
    }
}

TEST_F(DeskReopeningTest, TractionApplyReachesTheEvaluationAndClosingDiscards)
{
    makeDesk();
    ASSERT_TRUE(desk->start());
    desk->actions().action(66)->setChecked(true);
    desk->HandleMenuCommand(66);
    TractionWindow *window = desk->traction().window();
    ASSERT_NE(window, nullptr);
    EXPECT_GE(window->locoBox(2, 0)->findText(QStringLiteral("BR 218")), 1);
    window->activeBox(2)->setChecked(true);
    window->locoBox(2, 0)->setCurrentText(QStringLiteral("BR 218"));
    window->locoBox(2, 2)->setCurrentText(QStringLiteral("E 94"));
    window->followBox(2, 2)->setChecked(true);
    window->reverseBox(2, 2)->setChecked(true);
    window->applyButton()->click();
    const auto applied = desk->core().evaluationSettings().traction.copy();
    EXPECT_TRUE(applied[2].active);
    EXPECT_EQ(applied[2].leader, "BR 218");
    EXPECT_EQ(applied[2].followers[1].name, "E 94");
    EXPECT_TRUE(applied[2].followers[1].active);
    EXPECT_TRUE(applied[2].followers[1].reversed);
    EXPECT_EQ(desk->core().deskPrefs().traction[2].loco[1], "E 94");

    // A change without Apply is gone once the window closes.
    window->lightBox(2)->setChecked(true);
    window->closeButton()->click();
    EXPECT_TRUE(waitFor([&] { return desk->traction().window() == nullptr; }, 30000));
    EXPECT_FALSE(desk->actions().action(66)->isChecked());
    EXPECT_FALSE(desk->core().evaluationSettings().traction.copy()[2].light);
    EXPECT_EQ(desk->core().deskPrefs().traction[2].light, 0);
    desk->HandleMenuCommand(66);
    ASSERT_NE(desk->traction().window(), nullptr);
    EXPECT_FALSE(desk->traction().window()->lightBox(2)->isChecked());
    EXPECT_EQ(desk->traction().window()->locoBox(2, 0)->currentText(), QStringLiteral("BR 218"));
    EXPECT_TRUE(desk->actions().action(66)->isChecked());
}

// A follower the set cannot drive (no SX1 address) is left out on Apply: its "On" and "Rev."
// ticks go with it, in the window and in the applied set.
TEST_F(DeskReopeningTest, ALocoLeftOutOfASetLosesItsTicks)
{
    makeDesk();
    ASSERT_TRUE(desk->start());
    std::string withoutSx;
    for (const automation::LocoEntry &loco : desk->core().locos().entries())
        if (withoutSx.empty() && !loco.name.empty() && !buslink::sxLocoAddressInRange(loco.sxAddress))
            withoutSx = loco.name;
    ASSERT_FALSE(withoutSx.empty()) << "the demo has a loco without an SX1 address";
    desk->actions().action(66)->setChecked(true);
    desk->HandleMenuCommand(66);
    TractionWindow *window = desk->traction().window();
    ASSERT_NE(window, nullptr);
    window->activeBox(3)->setChecked(true);
    window->locoBox(3, 0)->setCurrentText(QStringLiteral("E 94"));
    window->locoBox(3, 1)->setCurrentText(QString::fromStdString(withoutSx));
    window->followBox(3, 1)->setChecked(true);
    window->reverseBox(3, 1)->setChecked(true);
    window->applyButton()->click();
    EXPECT_EQ(window->locoBox(3, 1)->currentText(), QString());
    EXPECT_FALSE(window->followBox(3, 1)->isChecked());
    EXPECT_FALSE(window->reverseBox(3, 1)->isChecked());
    const auto applied = desk->core().evaluationSettings().traction.copy();
    EXPECT_FALSE(applied[3].followers[0].active);
    EXPECT_FALSE(applied[3].followers[0].reversed);
    EXPECT_EQ(desk->core().deskPrefs().traction[3].a[0], 0);
    EXPECT_EQ(desk->core().deskPrefs().traction[3].d[0], 0);
}

} // namespace
} // namespace opsdesk
