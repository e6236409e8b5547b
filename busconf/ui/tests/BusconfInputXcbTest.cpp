// Typing into busconf's fields as the user's X server delivers the keys.
#include "BusconfTexts.h"
#include "BusconfUiRig.h"
#include "ChannelPage.h"
#include "FunctionPage.h"
#include "SliderPage.h"
#include "TimerPage.h"
#include "TurntablePage.h"

#include "busconf/TurntableModule.h"
#include "common/ui/RealInput.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace busconf;
using namespace busconf::ui;
using namespace busconf::ui::test;
namespace input = common::ui::test;

namespace {

// The window shown with the X focus, a click into the field, the cursor at its end, the keys.
void typeAtEnd(BusconfUiRig &rig, QLineEdit *field, const QString &text)
{
    ASSERT_TRUE(input::showFocused(*rig.program->window()));
    ASSERT_TRUE(input::clickAt(field));
    ASSERT_TRUE(input::waitFor([field] { return field->hasFocus(); }));
    ASSERT_TRUE(input::pressKeys(QStringLiteral("End")));
    ASSERT_TRUE(input::typeText(text));
}

} // namespace

TEST(ModulePanel, AddressFieldIsCheckedAndTheClearAsksFirst)
{
    RunningRig rig;
    showType(rig.program->window()->modulePanel(), AddressModule);
    QLineEdit *field = rig.program->window()->modulePanel()->addressModuleField();
    field->setText(QStringLiteral("11"));
    typeAtEnd(rig, field, QStringLiteral("2"));   // 112
    EXPECT_TRUE(input::waitFor([&] { return rig.messages.size() == 1u; }));
    EXPECT_TRUE(field->text().isEmpty());
    ASSERT_EQ(rig.messages.size(), 1u);
    EXPECT_EQ(rig.messages[0].first, rig.text(text::AddressTitle));

    field->setText(QStringLiteral("33"));
    rig.answerYes = false;
    rig.program->window()->clearButton()->click();
    EXPECT_EQ(field->text(), QStringLiteral("33"));
    rig.answerYes = true;
    rig.program->window()->clearButton()->click();
    EXPECT_TRUE(field->text().isEmpty());
}

TEST(ModulePanel, AddressFieldOfEveryModulePageIsChecked)
{
    RunningRig rig;
    ModulePanel *panel = rig.program->window()->modulePanel();
    const struct {
        ModuleType type;
        QLineEdit *field;
    } cases[] = {
        {ChannelModule, panel->channelPage()->addressField(channel_module::PairedTable, 20)},
        {SliderModule, panel->sliderPage()->firstField()},
        {TurntableModule, panel->turntablePage()->addressField()},
        {TimerModule, panel->timerPage()->addressField()},
        {FunctionModule, panel->functionPage()->addressField(1)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.type));
        rig.messages.clear();
        showType(panel, c.type);
        if (c.type == ChannelModule)
            panel->channelPage()->variants()->setCurrentIndex(1);   // the paired table's page
        c.field->setText(QStringLiteral("11"));
        typeAtEnd(rig, c.field, QStringLiteral("2"));   // 112: off the bus
        EXPECT_TRUE(input::waitFor([&] { return rig.messages.size() == 1u; }));
        EXPECT_TRUE(c.field->text().isEmpty());
        ASSERT_EQ(rig.messages.size(), 1u);
        EXPECT_EQ(rig.messages[0].first, rig.text(text::AddressTitle));
    }
}

// One more step than a full turn typed: one warning, the character dropped.
TEST(ModulePages, AStepTypedOverAFullTurnIsRefused)
{
    RunningRig rig;
    TurntablePage *page = showStepTableWithDefaults(rig);
    ASSERT_EQ(page->stepSum()->text(), QStringLiteral("38400"));
    page->stepField(7)->setText(QStringLiteral("80"));
    typeAtEnd(rig, page->stepField(7), QStringLiteral("1"));
    EXPECT_TRUE(input::waitFor([&] { return rig.messages.size() == 1u; }));
    ASSERT_EQ(rig.messages.size(), 1u);
    EXPECT_TRUE(rig.messages[0].second.startsWith(rig.text(turntable_module::kOverSumText) + QStringLiteral("38400")));
    EXPECT_EQ(page->stepField(7)->text(), QStringLiteral("80"));
}
