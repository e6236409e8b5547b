// The fields of a page turn red while their register is asked or written, on a fake station.
#include "BusconfUiRig.h"
#include "ChannelPage.h"
#include "PageFields.h"
#include "TurntablePage.h"

#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <vector>

using namespace busconf;
using namespace busconf::ui;
using namespace busconf::ui::test;
using channel_module::SplitTables;

namespace {

// Every style the watched fields take, in order: a field that is red only between two
// polls of a busy machine is still seen.
class StyleHistory final : public QObject {
public:
    struct Change {
        const QWidget *field;
        QString style;
    };
    void watch(QWidget *w) { w->installEventFilter(this); }
    bool turnedRed(const QWidget *w) const { return indexOf(w, QLatin1String(kRegisterBusyStyle)) >= 0; }
    // The first change of w to style, or -1.
    int indexOf(const QWidget *w, const QString &style, int from = 0) const
    {
        for (int i = from; i < int(changes.size()); ++i)
            if (changes[size_t(i)].field == w && changes[size_t(i)].style == style)
                return i;
        return -1;
    }
    std::vector<Change> changes;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::StyleChange)
            if (auto *w = qobject_cast<QWidget *>(watched))
                changes.push_back({w, w->styleSheet()});
        return false;
    }
};

} // namespace

TEST(FieldColour, ReadColoursEachFieldWhileItsRegisterIsAskedAndACancelLeavesNoneRed)
{
    RunningRig rig;
    BusconfWindow *w = rig.program->window();
    showType(w->modulePanel(), ChannelModule);
    ChannelPage *page = w->modulePanel()->channelPage();
    ASSERT_EQ(page->variant(), SplitTables);
    ASSERT_TRUE(rig.enterProgrammingMode());
    rig.setBus(1, 15);   // every register answers 15: version 1.5, channel address 015
    QLineEdit *version = page->versionField(SplitTables);
    const QString versionStyle = version->styleSheet();

    StyleHistory history;
    history.watch(version);
    const int fields = channel_module::kChannels + channel_module::kHeaders;
    for (int i = 0; i < fields; ++i)
        history.watch(page->addressField(SplitTables, i));
    w->readButton()->click();
    ASSERT_TRUE(rig.program->moduleBusy());
    EXPECT_TRUE(waitFor([&] { return history.turnedRed(version); }));
    ASSERT_TRUE(waitFor([&] { return history.turnedRed(page->addressField(SplitTables, 0)); }));
    EXPECT_EQ(version->styleSheet(), versionStyle);
    EXPECT_EQ(version->text(), QStringLiteral("  1.5"));

    // Cancelled while a channel is asked: that register ends, the rest stay unread, and no
    // field stays red. Each field is red only while its own register is asked.
    ASSERT_TRUE(waitFor([&] { return history.turnedRed(page->addressField(SplitTables, 1)); }));
    w->quitButton()->click();
    ASSERT_TRUE(waitFor([&] { return !rig.program->moduleBusy(); }));
    for (int i = 0; i < fields; ++i)
        EXPECT_EQ(page->addressField(SplitTables, i)->styleSheet(), QLatin1String(kInputStyle)) << "field " << i;
    EXPECT_EQ(page->extraField(SplitTables)->styleSheet(), QLatin1String(kInputStyle));
    EXPECT_EQ(version->styleSheet(), versionStyle);
    int read = 0;
    while (read < fields && page->addressField(SplitTables, read)->text() == QStringLiteral("015"))
        ++read;
    EXPECT_GE(read, 2);
    EXPECT_LT(read, fields) << "the cancel came after the last register";
    for (int i = read; i < fields; ++i)
        EXPECT_TRUE(page->addressField(SplitTables, i)->text().isEmpty()) << "field " << i;
    for (int i = 1; i < read; ++i) {
        const int red = history.indexOf(page->addressField(SplitTables, i), QLatin1String(kRegisterBusyStyle));
        const int previousBack = history.indexOf(page->addressField(SplitTables, i - 1), QLatin1String(kInputStyle));
        ASSERT_GE(red, 0) << "field " << i;
        EXPECT_LT(previousBack, red) << "field " << i - 1 << " was still red when field " << i << " was asked";
        EXPECT_GE(previousBack, 0) << "field " << i - 1;
    }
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

    StyleHistory history;
    for (int k = 0; k < turntable_module::kPositions; ++k)
        history.watch(page->stepField(k));
    w->programButton()->click();
    ASSERT_TRUE(rig.program->moduleBusy());
    ASSERT_TRUE(waitFor([&] { return history.turnedRed(page->stepField(1)); }));
    // Step 0 was red while it was written and had its own colour back before step 1 was.
    const int red0 = history.indexOf(page->stepField(0), QLatin1String(kRegisterBusyStyle));
    ASSERT_GE(red0, 0);
    const int back0 = history.indexOf(page->stepField(0), setStyle, red0);
    EXPECT_GE(back0, 0);
    EXPECT_LT(back0, history.indexOf(page->stepField(1), QLatin1String(kRegisterBusyStyle)));
    w->quitButton()->click();
    ASSERT_TRUE(waitFor([&] { return !rig.program->moduleBusy(); }));
    for (int k = 0; k < turntable_module::kPositions; ++k)
        EXPECT_EQ(page->stepField(k)->styleSheet(), setStyle) << "step " << k;
}
