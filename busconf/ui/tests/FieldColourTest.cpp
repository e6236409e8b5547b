// The fields of a page turn red while their register is asked or written, on a fake station.
#include "BusconfUiRig.h"
#include "ChannelPage.h"
#include "PageFields.h"
#include "TurntablePage.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace busconf;
using namespace busconf::ui;
using namespace busconf::ui::test;
using channel_module::SplitTables;

namespace {

bool isRed(const QWidget *w)
{
    return w->styleSheet() == QLatin1String(kRegisterBusyStyle);
}

} // namespace

TEST(FieldColour, ReadColoursEachFieldWhileItsRegisterIsAskedAndACancelLeavesNoneRed)
{
    RunningRig rig;
    BusconfWindow *w = rig.program->window();
    showType(w->modulePanel(), ChannelModule);
    ChannelPage *page = w->modulePanel()->channelPage();
    ASSERT_EQ(page->variant(), SplitTables);
    ASSERT_TRUE(rig.enterProgrammingMode());
    rig.image().set(0, 1, 15);   // every register answers 15: version 1.5, channel address 015
    QLineEdit *version = page->versionField(SplitTables);
    const QString versionStyle = version->styleSheet();

    w->readButton()->click();
    ASSERT_TRUE(rig.program->moduleBusy());
    EXPECT_TRUE(waitFor([&] { return isRed(version); }));
    ASSERT_TRUE(waitFor([&] { return isRed(page->addressField(SplitTables, 0)); }));
    EXPECT_EQ(version->styleSheet(), versionStyle);
    EXPECT_EQ(version->text(), QStringLiteral("  1.5"));

    // Cancelled while channel 2 is asked: that register ends, and no field stays red.
    ASSERT_TRUE(waitFor([&] { return isRed(page->addressField(SplitTables, 1)); }));
    EXPECT_EQ(page->addressField(SplitTables, 0)->styleSheet(), QLatin1String(kInputStyle));
    w->quitButton()->click();
    ASSERT_TRUE(waitFor([&] { return !rig.program->moduleBusy(); }));
    for (int i = 0; i < channel_module::kChannels + channel_module::kHeaders; ++i)
        EXPECT_EQ(page->addressField(SplitTables, i)->styleSheet(), QLatin1String(kInputStyle)) << "field " << i;
    EXPECT_EQ(page->extraField(SplitTables)->styleSheet(), QLatin1String(kInputStyle));
    EXPECT_EQ(version->styleSheet(), versionStyle);
    EXPECT_EQ(page->addressField(SplitTables, 1)->text(), QStringLiteral("015"));
    EXPECT_TRUE(page->addressField(SplitTables, 2)->text().isEmpty());
}

TEST(FieldColour, ProgrammedStepFieldsReturnToTheirOwnColour)
{
    RunningRig rig;
    BusconfWindow *w = rig.program->window();
    showType(w->modulePanel(), TurntableModule);
    TurntablePage *page = w->modulePanel()->turntablePage();
    page->variants()->setCurrentIndex(1);
    rig.program->setModuleDefaults();
    ASSERT_TRUE(rig.enterProgrammingMode());
    const QString setStyle = page->stepField(0)->styleSheet();
    ASSERT_NE(setStyle, QLatin1String(kInputStyle));   // a step field has a colour of its own

    w->programButton()->click();
    ASSERT_TRUE(rig.program->moduleBusy());
    ASSERT_TRUE(waitFor([&] { return isRed(page->stepField(0)); }));
    ASSERT_TRUE(waitFor([&] { return isRed(page->stepField(1)); }));
    EXPECT_EQ(page->stepField(0)->styleSheet(), setStyle);
    w->quitButton()->click();
    ASSERT_TRUE(waitFor([&] { return !rig.program->moduleBusy(); }));
    for (int k = 0; k < turntable_module::kPositions; ++k)
        EXPECT_EQ(page->stepField(k)->styleSheet(), setStyle) << "step " << k;
}
