// Module reads stopped midway, against sxsim's bus modules, with the user's keys and clicks
// delivered by the X server: a stopped read is reported as a read and gives back every field
// it cleared and did not read.
#include "BusconfUiRig.h"
#include "SliderPage.h"
#include "TimerPage.h"

#include "common/ui/RealInput.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace busconf;
using namespace busconf::ui;
using namespace busconf::ui::test;
namespace input = common::ui::test;

namespace {

// A click on the button through the X server, then the wait until the operation it started
// has ended.
bool clickAndWaitUntilIdle(ModuleSimRig &s, QPushButton *button, int timeoutMs = 40000)
{
    if (!input::clickAt(button) || !waitFor([&] { return s.rig.program->moduleBusy(); }, 10000))
        return false;
    return waitFor([&] { return !s.rig.program->moduleBusy(); }, timeoutMs);
}

// The field's text replaced by typing, as the user does: a click into it, select all, the keys.
void typeInto(QLineEdit *field, const QString &text)
{
    ASSERT_TRUE(input::clickAt(field));
    ASSERT_TRUE(waitFor([field] { return field->hasFocus(); }));
    ASSERT_TRUE(input::pressKeys(QStringLiteral("ctrl+a")));
    ASSERT_TRUE(input::typeText(text));
    ASSERT_TRUE(waitFor([&] { return field->text() == text; }));
}

} // namespace

// The slider module's register 12 is asked by writes (its number to SX address 0, then 0 to
// address 1). The interface falls silent while the read stands at those writes: the message
// speaks of reading register 12 (nothing was programmed), the further setting the user typed
// and the version, cleared when the read began and never read, show what they showed before,
// and the page is marked as partly read.
TEST(ModuleStop, AReadStoppedAtTheWritesThatAskARegisterIsAReadAndGivesItsFieldsBack)
{
    ModuleSimRig s;
    ASSERT_TRUE(s.start(QStringLiteral("module 1"), 1));
    BusconfWindow *w = s.rig.program->window();
    ASSERT_TRUE(input::showFocused(*w));
    s.show(SliderModule);
    SliderPage *page = s.panel()->sliderPage();

    // A first read shows the module's version 3.01, which opens the further setting.
    ASSERT_TRUE(clickAndWaitUntilIdle(s, w->readButton()));
    ASSERT_TRUE(s.rig.messages.empty()) << s.rig.messages.front().second.toStdString();
    ASSERT_EQ(page->field(3)->text(), QStringLiteral("3.01"));
    ASSERT_TRUE(page->field(2)->isEnabled());
    typeInto(page->field(2), QStringLiteral("8"));

    const size_t written = s.writes().size();
    ASSERT_TRUE(input::clickAt(w->readButton()));
    ASSERT_TRUE(waitFor([&] { return s.rig.program->moduleBusy(); }));
    // Register 12's number went out; the read waits out its pause before the 0 to address 1.
    ASSERT_TRUE(s.waitForWrites(written, {{0, 12}}));
    EXPECT_EQ(s.sim.say(QStringLiteral("mute on")), QStringLiteral("ok"));
    ASSERT_TRUE(waitFor([&] { return !s.rig.program->moduleBusy(); }, 15000));

    ASSERT_EQ(s.rig.messages.size(), 1u);
    EXPECT_EQ(s.rig.messages[0].first, s.rig.text(794));
    const QString text = s.rig.messages[0].second;
    EXPECT_EQ(text, s.rig.text(795) + QStringLiteral("12.\n") + s.rig.text(797)) << text.toStdString();
    EXPECT_EQ(page->field(2)->text(), QStringLiteral("8")) << "the typed setting, never read, is given back";
    EXPECT_EQ(page->field(3)->text(), QStringLiteral("3.01"));
    EXPECT_TRUE(s.panel()->partlyReadMark()->isVisibleTo(s.panel()));
    s.sim.say(QStringLiteral("mute off"));
}

// The timer page is read without coloured fields, register after register. The user cancels
// the read after its first registers: the channel times typed before, never read, come back.
TEST(ModuleStop, ACancelledReadGivesBackTheFieldsItDidNotRead)
{
    ModuleSimRig s;
    ASSERT_TRUE(s.start(QStringLiteral("module 4"), 1));
    BusconfWindow *w = s.rig.program->window();
    ASSERT_TRUE(input::showFocused(*w));
    s.show(TimerModule);
    TimerPage *page = s.panel()->timerPage();
    typeInto(page->timeField(7), QStringLiteral("1.60"));

    const size_t written = s.writes().size();
    ASSERT_TRUE(input::clickAt(w->readButton()));
    ASSERT_TRUE(waitFor([&] { return s.rig.program->moduleBusy(); }));
    EXPECT_TRUE(page->timeField(7)->text().isEmpty()) << "the read empties the page first";
    ASSERT_TRUE(s.waitForWrites(written, {{0, 3}}));
    ASSERT_TRUE(input::clickAt(w->quitButton()));   // the cancel button while busy
    ASSERT_TRUE(waitFor([&] { return !s.rig.program->moduleBusy(); }, 15000));

    EXPECT_TRUE(s.rig.messages.empty());
    EXPECT_EQ(page->timeField(7)->text(), QStringLiteral("1.60"));
    EXPECT_TRUE(s.panel()->partlyReadMark()->isVisibleTo(s.panel()));
}
