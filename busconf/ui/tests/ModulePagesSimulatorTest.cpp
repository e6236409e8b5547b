// The channel and turntable pages against sxsim's bus modules on a pseudo-terminal.
#include "BusconfUiRig.h"
#include "ChannelPage.h"
#include "SliderPage.h"
#include "TurntablePage.h"

#include "busconf/ChannelModule.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>
#include <fstream>

using namespace busconf;
using namespace busconf::ui;
using namespace busconf::ui::test;

namespace {

QString item(ChannelPage *page, int index, int itemIndex)
{
    return page->functionChoice(channel_module::SplitTables, index)->itemText(itemIndex);
}

} // namespace

// sxsim's modules answer at once, so the module pauses run 20 times as fast; the link keeps
// real time, as a faster clock would also shorten the station's time-outs, and a loaded machine
// would then find the station silent. Each write still waits until it has gone out and each
// answer until the station reported the bus after the register was asked.
constexpr int64_t kModulePagesFastPauses = 20;

TEST(ModulePagesSimulator, SplitTablesAreProgrammedAndReadBackAsANewUserWould)
{
    ModuleSimRig s;
    s.rig.useFastPauses(kModulePagesFastPauses);
    ASSERT_TRUE(s.start(QStringLiteral("module 0"), 1));
    BusconfWindow *w = s.rig.program->window();
    s.show(ChannelModule);
    ChannelPage *page = s.panel()->channelPage();
    ASSERT_EQ(page->variant(), channel_module::SplitTables);

    // A fresh module reads as empty rows with its version.
    ASSERT_TRUE(s.run(w->readButton()));
    EXPECT_EQ(page->versionField(channel_module::SplitTables)->text(), QStringLiteral("  1.5"));
    EXPECT_EQ(page->extraField(channel_module::SplitTables)->text(), QStringLiteral("12"));

    // One channel in each table changed, then programmed.
    page->addressField(channel_module::SplitTables, 2)->setText(QStringLiteral("15"));
    page->functionChoice(channel_module::SplitTables, 2)->setCurrentIndex(2);
    page->addressField(channel_module::SplitTables, 11)->setText(QStringLiteral("40"));
    page->functionChoice(channel_module::SplitTables, 11)->setCurrentIndex(1);
    page->addressField(channel_module::SplitTables, 21)->setText(QStringLiteral("10"));
    page->functionChoice(channel_module::SplitTables, 21)->setCurrentIndex(4);
    const channel_module::Fields programmed = page->fields(channel_module::SplitTables);
    const size_t before = s.writes().size();
    w->programButton()->click();
    ASSERT_TRUE(s.rig.program->moduleBusy());
    s.rig.program->core().queueModuleWrite(ModuleWriteAddress, 50, 9);   // a manual write meanwhile
    ASSERT_TRUE(waitFor([&] { return !s.rig.program->moduleBusy(); }, 40000));
    ASSERT_TRUE(waitFor([&] { return s.sim.value(0, 50) == 9; }));

    // The module took the Part's order of writes, and the manual write only after them.
    std::vector<std::pair<int, int>> expected;
    const ModuleSequence sequence = channel_module::splitProgramSequence(programmed);
    for (const auto &x : sequence.steps())
        if (x.kind == SequenceStep::Write)
            expected.emplace_back(x.address, x.value);
    const auto all = s.writes();
    std::vector<std::pair<int, int>> taken(all.begin() + long(before), all.end());
    ASSERT_GE(taken.size(), expected.size() + 1);
    const std::vector<std::pair<int, int>> first(taken.begin(), taken.begin() + long(expected.size()));
    EXPECT_EQ(first, expected);
    EXPECT_EQ(taken[expected.size()], std::make_pair(50, 9));

    // Read again: the changes are there.
    s.panel()->clearPage(ChannelModule);
    ASSERT_TRUE(s.run(w->readButton()));
    EXPECT_EQ(page->addressField(channel_module::SplitTables, 2)->text(), QStringLiteral("015"));
    EXPECT_EQ(page->functionChoice(channel_module::SplitTables, 2)->currentText(), item(page, 2, 2));
    EXPECT_EQ(page->addressField(channel_module::SplitTables, 11)->text(), QStringLiteral("040"));
    EXPECT_EQ(page->addressField(channel_module::SplitTables, 21)->text(), QStringLiteral("010"));
    const channel_module::Fields read = page->fields(channel_module::SplitTables);
    for (size_t i = 0; i < read.channels.size(); ++i) {
        EXPECT_EQ(numberOfField(read.channels[i].address), numberOfField(programmed.channels[i].address)) << i;
        if (numberOfField(programmed.channels[i].address) > 0) {
            EXPECT_EQ(read.channels[i].function, programmed.channels[i].function) << i;
        }
    }
    EXPECT_FALSE(s.panel()->partlyReadMark()->isVisible());
}

// The interface falls silent in the middle of a read: the read stops with the message, the
// registers read so far are shown and every field not read shows what it showed before.
TEST(ModulePagesSimulator, AnInterfaceFallingSilentStopsTheReadAndLeavesUnreadFieldsAsTheyWere)
{
    for (int kind : {1, 5}) {
        SCOPED_TRACE(kind);
        ModuleSimRig s;
        ASSERT_TRUE(s.start(QStringLiteral("module 0"), 1, kind));
        BusconfWindow *w = s.rig.program->window();
        s.show(ChannelModule);
        ChannelPage *page = s.panel()->channelPage();
        QLineEdit *version = page->versionField(channel_module::SplitTables);
        QLineEdit *lastRow = page->addressField(channel_module::SplitTables, 19);
        version->setText(QStringLiteral("old"));
        lastRow->setText(QStringLiteral("077"));
        page->extraField(channel_module::SplitTables)->setText(QStringLiteral("9"));
        w->readButton()->click();
        ASSERT_TRUE(s.rig.program->moduleBusy());
        ASSERT_TRUE(waitFor([&] { return version->text() == QStringLiteral("  1.5"); }, 30000));
        EXPECT_EQ(s.sim.say(QStringLiteral("mute on")), QStringLiteral("ok"));
        ASSERT_TRUE(waitFor([&] { return !s.rig.program->moduleBusy(); }, 40000));
        ASSERT_EQ(s.rig.messages.size(), 1u);
        EXPECT_EQ(s.rig.messages[0].first, s.rig.text(794));
        EXPECT_EQ(version->text(), QStringLiteral("  1.5")) << "what was read stays";
        EXPECT_EQ(lastRow->text(), QStringLiteral("077"));
        EXPECT_EQ(page->extraField(channel_module::SplitTables)->text(), QStringLiteral("9"));
        EXPECT_TRUE(s.panel()->partlyReadMark()->isVisible());
        s.sim.say(QStringLiteral("mute off"));
    }
}

TEST(ModulePagesSimulator, TrackStepsAreProgrammedAndReadBack)
{
    ModuleSimRig s;
    s.rig.useFastPauses(kModulePagesFastPauses);
    ASSERT_TRUE(s.start(QStringLiteral("module 2"), 1));
    BusconfWindow *w = s.rig.program->window();
    s.show(TurntableModule);
    TurntablePage *page = s.panel()->turntablePage();
    page->variants()->setCurrentIndex(1);
    ASSERT_EQ(page->variant(), turntable_module::TrackSteps);
    page->setDefaults(turntable_module::TrackSteps);
    page->stepField(0)->setText(QStringLiteral("1000"));
    page->stepField(1)->setText(QStringLiteral("600"));
    const turntable_module::Table programmed = page->steps();
    ASSERT_TRUE(s.run(w->programButton(), 180000));
    EXPECT_TRUE(s.rig.messages.empty()) << s.rig.messages.front().second.toStdString();
    EXPECT_EQ(s.sim.say(QStringLiteral("module")), QStringLiteral("module 2 bus 0"));
    s.panel()->clearPage(TurntableModule);
    EXPECT_EQ(page->stepSum()->text(), QStringLiteral("0"));
    ASSERT_TRUE(s.run(w->readButton(), 180000));
    EXPECT_TRUE(s.rig.messages.empty()) << s.rig.messages.front().second.toStdString();
    EXPECT_EQ(page->steps(), programmed);
    EXPECT_EQ(page->stepSum()->text(), QStringLiteral("38400"));
}

TEST(ModulePagesSimulator, DriveWaitsForTheTurntableAndACancelledReadIsMarked)
{
    ModuleSimRig s;
    ASSERT_TRUE(s.start(QStringLiteral("module 2"), 2));
    BusconfWindow *w = s.rig.program->window();
    s.show(TurntableModule);
    TurntablePage *page = s.panel()->turntablePage();
    page->variants()->setCurrentIndex(3);
    // Without an address nothing is written.
    const size_t before = s.writes().size();
    page->positionButton(5)->click();
    EXPECT_FALSE(s.rig.program->moduleBusy());
    page->addressField()->setText(QStringLiteral("90"));
    page->positionButton(5)->click();
    ASSERT_TRUE(s.rig.program->moduleBusy());
    EXPECT_FALSE(page->driveStatus()->text().isEmpty());
    EXPECT_TRUE(waitFor([&] { return s.sim.value(0, 90) == 197; }, 30000));
    EXPECT_TRUE(s.rig.program->moduleBusy());   // the bridge still turns
    EXPECT_TRUE(waitFor([&] { return !s.rig.program->moduleBusy(); }, 30000));
    EXPECT_EQ(s.sim.value(0, 90), 64 | 5);
    EXPECT_TRUE(page->driveStatus()->text().isEmpty());
    const auto writes = s.writes();
    EXPECT_EQ(std::count(writes.begin() + long(before), writes.end(), std::make_pair(90, 197)), 1);

    // A read of the step table cancelled after its first registers.
    page->variants()->setCurrentIndex(1);
    w->readButton()->click();
    ASSERT_TRUE(s.rig.program->moduleBusy());
    ASSERT_TRUE(waitFor([&] { return !page->stepField(1)->text().isEmpty(); }, 30000));
    w->quitButton()->click();   // the cancel button while busy
    ASSERT_TRUE(waitFor([&] { return !s.rig.program->moduleBusy(); }, 30000));
    EXPECT_TRUE(page->stepField(47)->text().isEmpty());
    EXPECT_TRUE(s.panel()->partlyReadMark()->isVisibleTo(s.panel()));
}

// The station goes dead in the middle of a read: the read stops with a message naming the
// register, shows nothing more, and is marked as partial.
TEST(ModulePagesSimulator, ADeadStationStopsAReadWithAMessageAndShowsNothingUnread)
{
    ModuleSimRig s;
    ASSERT_TRUE(s.start(QStringLiteral("module 2"), 2));
    BusconfWindow *w = s.rig.program->window();
    s.show(TurntableModule);
    TurntablePage *page = s.panel()->turntablePage();
    page->variants()->setCurrentIndex(1);
    w->readButton()->click();   // the read empties the page first
    ASSERT_TRUE(s.rig.program->moduleBusy());
    ASSERT_TRUE(waitFor([&] { return !page->stepField(1)->text().isEmpty(); }, 10000));
    EXPECT_EQ(s.sim.say(QStringLiteral("mute on")), QStringLiteral("ok"));
    ASSERT_TRUE(waitFor([&] { return !s.rig.program->moduleBusy(); }, 15000));
    ASSERT_FALSE(s.rig.messages.empty());
    EXPECT_EQ(s.rig.messages.back().first, s.rig.text(794));
    EXPECT_TRUE(s.rig.messages.back().second.startsWith(s.rig.text(795))) << s.rig.messages.back().second.toStdString();
    EXPECT_TRUE(page->stepField(40)->text().isEmpty());   // no stale value shown as read
    EXPECT_TRUE(page->stepField(47)->text().isEmpty());
    EXPECT_TRUE(s.panel()->partlyReadMark()->isVisibleTo(s.panel()));
}

// Rows whose registers answered before the station went silent show what the module holds,
// also when that is an empty row; only rows never read show their values from before.
TEST(ModulePagesSimulator, RowsReadBeforeTheStationWentSilentKeepWhatTheModuleHolds)
{
    ModuleSimRig s;
    ASSERT_TRUE(s.start(QStringLiteral("module 0"), 2));
    BusconfWindow *w = s.rig.program->window();
    s.show(ChannelModule);
    ChannelPage *page = s.panel()->channelPage();
    ASSERT_EQ(page->variant(), channel_module::SplitTables);
    const std::vector<std::pair<int, QString>> typed = {{0, QStringLiteral("33")}, {1, QStringLiteral("44")},
                                                        {19, QStringLiteral("55")}};
    for (const auto &[row, text] : typed) {
        page->addressField(channel_module::SplitTables, row)->setText(text);
        page->functionChoice(channel_module::SplitTables, row)->setCurrentIndex(2);
    }
    const size_t before = s.writes().size();
    w->readButton()->click();   // the fresh module holds empty rows
    ASSERT_TRUE(s.rig.program->moduleBusy());
    // Register 4 asked: the answers of registers 1 and 2 are in.
    ASSERT_TRUE(s.waitForWrites(before, {{0, 4}}));
    EXPECT_EQ(s.sim.say(QStringLiteral("mute on")), QStringLiteral("ok"));
    ASSERT_TRUE(waitFor([&] { return !s.rig.program->moduleBusy(); }, 15000));
    ASSERT_FALSE(s.rig.messages.empty());
    EXPECT_TRUE(s.rig.messages.back().second.startsWith(s.rig.text(795))) << s.rig.messages.back().second.toStdString();
    EXPECT_TRUE(s.rig.messages.back().second.endsWith(s.rig.text(797)));
    for (int row : {0, 1}) {
        EXPECT_TRUE(page->addressField(channel_module::SplitTables, row)->text().isEmpty())
            << "row " << row << ": " << page->addressField(channel_module::SplitTables, row)->text().toStdString();
        EXPECT_NE(page->functionChoice(channel_module::SplitTables, row)->currentIndex(), 2) << "row " << row;
    }
    EXPECT_EQ(page->addressField(channel_module::SplitTables, 19)->text(), QStringLiteral("55")) << "never read";
    EXPECT_EQ(page->functionChoice(channel_module::SplitTables, 19)->currentIndex(), 2);
}

// The slider module holds empty values; the user types 66 and 77 and reads, and the interface
// falls silent at register 12: register 1 answered, so its two fields show the module's empty
// values and never the 66 and 77 from before (Program would write those). The mark of the
// partial read does not grow the window.
TEST(ModulePagesSimulator, ASliderReadStoppedAfterRegisterOneKeepsItsEmptyAnswer)
{
    ModuleSimRig s;
    ASSERT_TRUE(s.start(QStringLiteral("module 1"), 2));
    BusconfWindow *w = s.rig.program->window();
    s.show(SliderModule);
    SliderPage *page = s.panel()->sliderPage();
    page->field(0)->clear();
    page->field(1)->clear();
    ASSERT_TRUE(s.run(w->programButton()));   // the module holds empty values now
    s.rig.messages.clear();
    page->field(0)->setText(QStringLiteral("66"));
    page->field(1)->setText(QStringLiteral("77"));
    const QSize before = w->size();
    const size_t written = s.writes().size();
    w->readButton()->click();
    ASSERT_TRUE(s.rig.program->moduleBusy());
    // Register 12 asked (its number, then the 0 after it): the next step waits for its answer.
    ASSERT_TRUE(s.waitForWrites(written, {{0, 12}, {1, 0}}));
    EXPECT_EQ(s.sim.say(QStringLiteral("mute on")), QStringLiteral("ok"));
    ASSERT_TRUE(waitFor([&] { return !s.rig.program->moduleBusy(); }, 15000));
    ASSERT_FALSE(s.rig.messages.empty());
    EXPECT_TRUE(s.rig.messages.back().second.startsWith(s.rig.text(795))) << s.rig.messages.back().second.toStdString();
    EXPECT_EQ(page->field(0)->text(), QString());
    EXPECT_EQ(page->field(1)->text(), QString());
    EXPECT_TRUE(s.panel()->partlyReadMark()->isVisibleTo(s.panel()));
    QApplication::processEvents();
    EXPECT_EQ(w->size(), before);
    s.sim.say(QStringLiteral("mute off"));
}

// The station goes dead while a module is programmed: the run stops at the first missing answer
// with a message, and when the station answers again none of the writes left over arrives.
TEST(ModulePagesSimulator, ADeadStationStopsProgrammingAndItsWritesAreDropped)
{
    ModuleSimRig s;
    ASSERT_TRUE(s.start(QStringLiteral("module 0"), 2));
    BusconfWindow *w = s.rig.program->window();
    s.show(ChannelModule);
    ChannelPage *page = s.panel()->channelPage();
    for (int i = 0; i < 20; ++i) {
        page->addressField(channel_module::SplitTables, i)->setText(QString::number(20 + i));
        page->functionChoice(channel_module::SplitTables, i)->setCurrentIndex(1);
    }
    const size_t before = s.writes().size();
    w->programButton()->click();
    ASSERT_TRUE(s.rig.program->moduleBusy());
    ASSERT_TRUE(waitFor([&] { return s.writes().size() >= before + 9; }, 20000));
    EXPECT_EQ(s.sim.say(QStringLiteral("mute on")), QStringLiteral("ok"));
    const size_t muted = s.writes().size();
    ASSERT_TRUE(waitFor([&] { return !s.rig.program->moduleBusy(); }, 15000));
    ASSERT_FALSE(s.rig.messages.empty());
    EXPECT_EQ(s.rig.messages.back().first, s.rig.text(794));
    EXPECT_TRUE(s.rig.messages.back().second.startsWith(s.rig.text(796))) << s.rig.messages.back().second.toStdString();
    // Nothing was read: the message speaks of the writes alone.
    EXPECT_TRUE(s.rig.messages.back().second.endsWith(QStringLiteral("\n") + s.rig.text(798)));
    EXPECT_FALSE(s.rig.messages.back().second.contains(s.rig.text(797)));

    // Answering again: a manual write arrives, and nothing of the stopped run came before it.
    EXPECT_EQ(s.sim.say(QStringLiteral("mute off")), QStringLiteral("ok"));
    s.rig.program->core().queueModuleWrite(ModuleWriteAddress, 50, 9);
    ASSERT_TRUE(waitFor([&] { return s.sim.value(0, 50) == 9; }, 10000));
    const auto all = s.writes();
    ASSERT_GT(all.size(), muted);
    EXPECT_EQ(all[muted], std::make_pair(50, 9));
    EXPECT_LT(muted - before, 3u * 23u);
}

// The mark of a read stopped part-way belongs to the page that was read: another page (the
// bit pattern) does not show it, and a later programming run of the page takes it away.
TEST(ModulePagesSimulator, ThePartlyReadMarkStaysWithItsPageUntilItIsProgrammed)
{
    ModuleSimRig s;
    ASSERT_TRUE(s.start(QStringLiteral("module 1"), 2));
    BusconfWindow *w = s.rig.program->window();
    s.show(SliderModule);
    const size_t written = s.writes().size();
    w->readButton()->click();
    ASSERT_TRUE(s.rig.program->moduleBusy());
    ASSERT_TRUE(s.waitForWrites(written, {{0, 12}, {1, 0}}));
    EXPECT_EQ(s.sim.say(QStringLiteral("mute on")), QStringLiteral("ok"));
    ASSERT_TRUE(waitFor([&] { return !s.rig.program->moduleBusy(); }, 15000));
    ASSERT_TRUE(s.panel()->partlyReadMark()->isVisibleTo(s.panel()));
    s.show(BitPatternModule);
    EXPECT_FALSE(s.panel()->partlyReadMark()->isVisibleTo(s.panel()));
    s.show(SliderModule);
    EXPECT_TRUE(s.panel()->partlyReadMark()->isVisibleTo(s.panel()));
    EXPECT_EQ(s.sim.say(QStringLiteral("mute off")), QStringLiteral("ok"));
    // The station answers again before the page is programmed.
    s.rig.program->core().queueModuleWrite(ModuleWriteAddress, 50, 9);
    ASSERT_TRUE(waitFor([&] { return s.sim.value(0, 50) == 9; }, 10000));
    s.rig.messages.clear();
    ASSERT_TRUE(s.run(w->programButton()));
    EXPECT_TRUE(s.rig.messages.empty()) << s.rig.messages.front().first.toStdString() << ": "
                                        << s.rig.messages.front().second.toStdString();
    EXPECT_FALSE(s.panel()->partlyReadMark()->isVisibleTo(s.panel()));
    s.show(BitPatternModule);
    s.show(SliderModule);
    EXPECT_FALSE(s.panel()->partlyReadMark()->isVisibleTo(s.panel()));
}

// A programming run that stops before any value reached the module says that nothing was
// programmed, never that the module is programmed in part.
TEST(ModulePagesSimulator, AProgrammingRunStoppedBeforeItsFirstWriteSaysNothingWasProgrammed)
{
    ModuleSimRig s;
    ASSERT_TRUE(s.start(QStringLiteral("module 0"), 2));
    BusconfWindow *w = s.rig.program->window();
    s.show(ChannelModule);
    ChannelPage *page = s.panel()->channelPage();
    page->addressField(channel_module::SplitTables, 0)->setText(QStringLiteral("20"));
    page->functionChoice(channel_module::SplitTables, 0)->setCurrentIndex(1);
    EXPECT_EQ(s.sim.say(QStringLiteral("mute on")), QStringLiteral("ok"));
    w->programButton()->click();
    ASSERT_TRUE(s.rig.program->moduleBusy());
    ASSERT_TRUE(waitFor([&] { return !s.rig.program->moduleBusy(); }, 15000));
    ASSERT_FALSE(s.rig.messages.empty());
    const QString said = s.rig.messages.back().second;
    EXPECT_TRUE(said.endsWith(s.rig.text(784))) << said.toStdString();
    EXPECT_FALSE(said.contains(s.rig.text(798))) << said.toStdString();
    s.sim.say(QStringLiteral("mute off"));
}
