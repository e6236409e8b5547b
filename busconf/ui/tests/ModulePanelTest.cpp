// The type panel: reading and programming the address module through the running worker.
#include "BusconfTexts.h"
#include "BusconfUiRig.h"
#include "ChannelPage.h"
#include "FunctionPage.h"
#include "SliderPage.h"
#include "TimerPage.h"
#include "TurntablePage.h"

#include <QComboBox>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

using namespace busconf;
using namespace busconf::ui;
using namespace busconf::ui::test;


// Follows one page through a refused read, a read and a programming, and checks the buttons along
// the way: while the worker is busy the quit button reads as cancel and the read button is
// disabled.
TEST(ModulePanel, AddressModuleIsReadAndProgrammed)
{
    RunningRig rig;
    BusconfWindow *w = rig.program->window();
    QLineEdit *field = w->modulePanel()->addressModuleField();
    showType(w->modulePanel(), AddressModule);
    EXPECT_EQ(w->modulePanel()->currentType(), AddressModule);

    // Without programming mode: the message, nothing else.
    w->readButton()->click();
    ASSERT_EQ(rig.messages.size(), 1u);
    EXPECT_EQ(rig.messages[0].second, rig.text(text::NotInProgrammingMode));
    EXPECT_TRUE(rig.questions.empty());

    ASSERT_TRUE(rig.enterProgrammingMode());
    rig.setBus(0, 42);
    // A value different from the bus, so that 042 in the field can only come from the read. It
    // also shows that the answer is padded to three digits.
    field->setText(QStringLiteral("7"));
    w->readButton()->click();
    EXPECT_EQ(rig.questions.size(), 1u);
    EXPECT_TRUE(waitFor([&] { return field->text() == QStringLiteral("042"); }));
    // The field can be filled before the operation has ended, so the end is waited for separately
    // before the button's label is checked.
    EXPECT_TRUE(waitFor([&] { return !rig.program->moduleBusy(); }));
    EXPECT_EQ(w->quitButton()->text(), rig.text(text::QuitLabel));

    field->setText(QStringLiteral("17"));
    w->programButton()->click();
    EXPECT_TRUE(rig.program->moduleBusy());
    EXPECT_EQ(w->quitButton()->text(), rig.text(text::CancelLabel));
    EXPECT_FALSE(w->readButton()->isEnabled());
    EXPECT_TRUE(waitFor([&] { return !rig.program->moduleBusy(); }));
    EXPECT_TRUE(w->readButton()->isEnabled());
    const std::vector<uint8_t> written = rig.writesSent();
    // 0x80 is a write to SX address 0, so the module address 17 goes out there twice and nothing
    // else is sent.
    EXPECT_EQ(written, (std::vector<uint8_t>{0x80, 17, 0x80, 17}));
}

// Reads the four-register page, then programs the bit-pattern page, which depends on an answer:
// the pattern is put on the bus and the operation waits until the module replies on the same
// address.
TEST(ModulePanel, FourRegisterAndBitPatternPages)
{
    RunningRig rig;
    BusconfWindow *w = rig.program->window();
    ModulePanel *panel = w->modulePanel();
    ASSERT_TRUE(rig.enterProgrammingMode());

    showType(panel, FourRegisterModule);
    ASSERT_EQ(panel->currentType(), FourRegisterModule);
    rig.setBus(0, 12);
    // 0x81 has bits 7 and 0 set, which is why options 0 and 7 must be on and option 1 off below.
    rig.setBus(1, 0x81);
    rig.setBus(2, 200);
    rig.setBus(3, 100);
    w->readButton()->click();
    EXPECT_TRUE(waitFor([&] { return panel->fourRegisterFields().scaled == "080"; }));
    // Reports each message with its text, which tells more in a failed run than a wrong count
    // would.
    for (const auto &m : rig.messages)
        ADD_FAILURE() << "message during the read: " << m.second.toStdString();
    EXPECT_EQ(panel->fourRegisterFields().address, "012");
    EXPECT_TRUE(panel->fourRegisterFields().second[0]);
    EXPECT_TRUE(panel->fourRegisterFields().second[7]);
    EXPECT_FALSE(panel->fourRegisterFields().second[1]);
    EXPECT_TRUE(waitFor([&] { return !rig.program->moduleBusy(); }));

    // The bit-pattern page reads nothing, and says why; a pattern without bits is refused.
    showType(panel, BitPatternModule);
    EXPECT_FALSE(w->readButton()->isEnabled());
    EXPECT_FALSE(w->defaultsButton()->isEnabled());
    EXPECT_EQ(panel->patternNote()->text(), rig.text(783));
    EXPECT_TRUE(panel->patternNote()->isVisibleTo(panel));
    panel->bitPatternField()->setText(QStringLiteral("40"));
    w->programButton()->click();
    ASSERT_FALSE(rig.messages.empty());
    EXPECT_EQ(rig.messages.back().second, QString::fromUtf8(bit_pattern::kNoBit));
    EXPECT_FALSE(rig.program->moduleBusy());
    // Toggle 2 stands for the value 1 << 2 = 4, which must then appear on SX address 40, the
    // address typed above.
    panel->bitToggle(2)->click();
    w->programButton()->click();
    EXPECT_EQ(panel->patternStatus()->text(), QString::fromUtf8(bit_pattern::kWaiting));
    ASSERT_TRUE(waitFor([&] { return rig.bus[40] == 4; }));
    // Set only after the pattern was seen on the bus; an earlier value would be overwritten by the
    // pattern itself.
    rig.setBus(40, 255);   // the module confirms
    EXPECT_TRUE(waitFor([&] { return panel->patternStatus()->text() == QString::fromUtf8(bit_pattern::kConfirmed); }));
    EXPECT_TRUE(waitFor([&] { return !rig.program->moduleBusy(); }, 30000));
    // The confirmation is shown only until the operation ends, then the status is empty again.
    EXPECT_TRUE(panel->patternStatus()->text().isEmpty());
}

// Checks the order of the tabs, two ways in which programming stops before a write, and a read
// that fills the page.
TEST(ModulePanel, RangeModulePage)
{
    RunningRig rig;
    BusconfWindow *w = rig.program->window();
    ModulePanel *panel = w->modulePanel();
    // Pages in type order: the page of type n has index n.
    ASSERT_EQ(panel->tabs()->count(), 9);
    // The loop uses ASSERT because the tests pick pages by type, and a shifted tab would make all
    // later checks speak of the wrong page.
    for (int i = 0; i < panel->tabs()->count(); ++i)
        ASSERT_EQ(panel->tabs()->tabBar()->tabData(i).toInt(), i);
    showType(panel, RangeModule);
    ASSERT_TRUE(rig.enterProgrammingMode());

    // Refusals come before any write.
    panel->rangeField(0)->setText(QStringLiteral("20"));
    panel->rangeField(1)->setText(QStringLiteral("2,2"));
    w->programButton()->click();
    EXPECT_EQ(rig.messages.back().second, rig.text(625));
    panel->rangeField(1)->setText(QStringLiteral("1,4"));
    panel->rangeOption(3)->setChecked(true);   // the second mode: asked first
    // Only the question with this text is answered with no; the programming question before it is
    // still accepted, so two questions are counted.
    rig.refuseQuestion = rig.text(580);
    const size_t asked = rig.questions.size();
    w->programButton()->click();
    EXPECT_EQ(rig.questions.size(), asked + 2);   // program, then the mode
    EXPECT_FALSE(rig.program->moduleBusy());
    rig.refuseQuestion.clear();

    // A read fills the page from the answers on SX addresses 1..3.
    rig.setBus(1, 13);
    w->readButton()->click();
    ASSERT_TRUE(waitFor([&] { return !rig.program->moduleBusy(); }, 30000));
    EXPECT_EQ(panel->rangeField(0)->text(), QStringLiteral("013"));
    EXPECT_EQ(panel->rangeField(1)->text(), QStringLiteral("1.75"));
    EXPECT_EQ(panel->rangeField(2)->text(), QStringLiteral("5"));
    EXPECT_TRUE(panel->rangeSecondChosen());
    EXPECT_FALSE(panel->rangeThirdSecond());
    // The answer 13 stands on both sides of the dot, and the leading blanks are part of the text
    // compared.
    EXPECT_EQ(panel->rangeVersion(0)->text(), QStringLiteral("   13.13"));
    EXPECT_EQ(panel->rangeVersion(1)->text(), QStringLiteral("   13.13"));
}

// Covers the defaults, a refused time, a read and a cancelled programming on one page; each part
// starts from the fields the one before it left.
TEST(ModulePanel, TimerModulePage)
{
    RunningRig rig;
    BusconfWindow *w = rig.program->window();
    ModulePanel *panel = w->modulePanel();
    TimerPage *page = panel->timerPage();
    showType(panel, TimerModule);
    ASSERT_TRUE(rig.enterProgrammingMode());

    // The defaults, after the question; refused, nothing changes.
    rig.refuseQuestion = rig.text(text::DefaultsQuestion);
    w->defaultsButton()->click();
    EXPECT_TRUE(page->addressField()->text().isEmpty());
    rig.refuseQuestion.clear();
    w->defaultsButton()->click();
    EXPECT_EQ(page->addressField()->text(), QStringLiteral("10"));
    for (int k = 0; k < timer_module::kChannels; ++k)
        EXPECT_EQ(page->timeField(k)->text(), QStringLiteral("5.12"));

    // A time beyond its range is refused and focused; nothing is written.
    page->timeField(2)->setText(QStringLiteral("10.24"));
    // The defaults have filled the other fields, so the time of 10.24 in channel 2 is the only
    // thing left to refuse.
    w->programButton()->click();
    EXPECT_EQ(rig.messages.back().second, rig.text(timer_module::kTimeRefusalText));
    EXPECT_FALSE(rig.program->moduleBusy());

    // A read fills every channel from the answer on SX addresses 1..3 (bit 7 and 100 steps).
    rig.setBus(1, 128 + 100);
    w->readButton()->click();
    ASSERT_TRUE(waitFor([&] { return !rig.program->moduleBusy(); }, 30000));
    const timer_module::Fields read = page->fields();
    // The same byte is seen in two ways: as the address it is the plain number 228, while a
    // channel splits it into bit 7, the pulse, and 100 steps of 0.16, which give 16.00.
    EXPECT_EQ(read.address, "228");
    EXPECT_TRUE(read.firstCheck);
    EXPECT_FALSE(read.secondCheck);
    for (const timer_module::Channel &c : read.channels) {
        EXPECT_TRUE(c.pulse);
        EXPECT_EQ(c.pairB, -1);
        EXPECT_EQ(c.time, "16.00");
    }

    // A cancel during programming ends it after the register being written.
    page->addressField()->setText(QStringLiteral("10"));
    w->programButton()->click();
    ASSERT_TRUE(rig.program->moduleBusy());
    // SX address 0 carries the number of the register being written. Waiting for 2 makes sure that
    // the cancel arrives in the middle of the work and not before it starts.
    ASSERT_TRUE(waitFor([&] { return rig.image().get(0, 0) == 2; }, 30000));
    w->quitButton()->click();
    ASSERT_TRUE(waitFor([&] { return !rig.program->moduleBusy(); }, 30000));
    // Still 2 after the end: the write to register 3 was never begun.
    EXPECT_EQ(rig.image().get(0, 0), 2);
}

// Reads one byte into all channels, changes the first channel and checks the bytes sent, then
// clears the page. Function, option and parameter share one byte: the function in the low bits,
// the option in bit 4, the parameter times 32 above it.
TEST(ModulePanel, FunctionModulePage)
{
    RunningRig rig;
    BusconfWindow *w = rig.program->window();
    ModulePanel *panel = w->modulePanel();
    FunctionPage *page = panel->functionPage();
    showType(panel, FunctionModule);
    ASSERT_TRUE(rig.enterProgrammingMode());

    // Every register answers 5 + 16 + 2 x 32: function 5, bit 4, parameter 2.
    rig.setBus(1, 5 + 16 + 64);
    w->readButton()->click();
    ASSERT_TRUE(waitFor([&] { return !rig.program->moduleBusy(); }, 30000));
    EXPECT_EQ(page->addressField(0)->text(), QStringLiteral("085"));
    EXPECT_EQ(page->functionChoice(7)->currentText(), rig.text(function_module::kFunctionTexts + 5));
    EXPECT_EQ(page->parameterChoice(7)->currentText(), rig.text(function_module::kParameterTexts + 2));
    EXPECT_TRUE(page->option(7, 1)->isChecked());

    // The page is programmed as shown: the first channel's byte from its choices.
    page->addressField(0)->setText(QStringLiteral("12"));
    page->functionChoice(0)->setCurrentIndex(1);    // function 2
    page->parameterChoice(0)->setCurrentIndex(3);   // parameter 3
    page->option(0, 0)->setChecked(true);
    // Removes what the read sent, since reading also writes register numbers to the bus.
    rig.peer(1).take();
    w->programButton()->click();
    ASSERT_TRUE(waitFor([&] { return !rig.program->moduleBusy(); }, 30000));
    const std::vector<uint8_t> written = rig.writesSent();
    // Stops the test here if too little was sent, because the ranges below would otherwise run
    // past the end of the list.
    ASSERT_GE(written.size(), 12u);
    // Each register takes two writes: its number to SX address 0, then its value to SX address 1.
    // Register 1 gets the address 12, and the number 2 of the next register follows.
    EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.begin() + 6), (std::vector<uint8_t>{0x80, 1, 0x81, 12, 0x80, 2}));
    // Register 3 holds the first channel: function 2 + parameter 3 x 32 = 98. Option 0 leaves bit
    // 4 clear, although the read before had set it. The value of register 2 is passed over.
    EXPECT_EQ(std::vector<uint8_t>(written.begin() + 8, written.begin() + 12), (std::vector<uint8_t>{0x80, 3, 0x81, 2 + 96}));

    // Clearing lets every choice and option go.
    panel->clearPage(FunctionModule);
    EXPECT_EQ(page->functionChoice(7)->currentIndex(), -1);
    // Both options must be off, so a cleared channel is told apart from one with bit 4 clear.
    EXPECT_FALSE(page->option(7, 1)->isChecked());
    EXPECT_FALSE(page->option(7, 0)->isChecked());
}
