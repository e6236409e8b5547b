// Each module page shows its pictures, drawn from the shipped picture files.
#include "BusconfUiRig.h"
#include "ChannelPage.h"

#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>

using namespace busconf;
using namespace busconf::ui;
using namespace busconf::ui::test;

namespace {

// The pictures a page holds, by name; a picture whose file was not drawn counts as missing.
QStringList picturesOf(const QWidget *page)
{
    QStringList names;
    // findChildren searches the whole subtree, so a label nested in a frame or layout container on
    // the page counts as well.
    for (const QLabel *label : page->findChildren<QLabel *>()) {
        const QString name = label->property("picture").toString();
        // A label with the property but a null pixmap or a size other than 80 by 40 is left out,
        // so a picture that failed to load shows up as a difference in the compared lists.
        if (!name.isEmpty() && !label->pixmap().isNull() && label->size() == QSize(80, 40))
            names << name;
    }
    // Sorting makes the result independent of the order of the child widgets; the expected lists
    // must therefore be in alphabetical order.
    names.sort();
    return names;
}

} // namespace

TEST(PagePictures, EveryPageShowsItsPictures)
{
    RunningRig rig;
    ModulePanel *panel = rig.program->window()->modulePanel();
    ChannelPage *channel = panel->channelPage();
    const QStringList none;
    struct Case {
        const QWidget *page;
        QStringList pictures;
    };
    // Switches the panel as a side effect. The entries below are evaluated in order, so each call
    // returns the tab that belongs to its own type.
    auto page = [panel](ModuleType type) {
        showType(panel, type);
        return panel->tabs()->currentWidget();
    };
    const std::vector<Case> cases{
        {channel->variants()->widget(0), {"channel-module-split", "channel-table-first", "channel-table-second"}},
        {channel->variants()->widget(1), {"channel-module-paired", "channel-table-paired"}},
        {page(SliderModule), {"slider-module"}},
        {page(TurntableModule), none},
        {page(RangeModule), {"range-module-kind-a"}},
        {page(TimerModule), {"timer-module"}},
        {page(FunctionModule), {"function-module"}},
        {page(AddressModule), {"address-module"}},
        {page(FourRegisterModule), {"four-register-module"}},
        {page(BitPatternModule), none},
    };
    // The pictures are read only after the last type was shown, so a page has to keep its pictures
    // while another one is current.
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(picturesOf(cases[i].page), cases[i].pictures) << "case " << i;
}

TEST(PagePictures, RangePictureFollowsTheHardwareKind)
{
    RunningRig rig;
    ModulePanel *panel = rig.program->window()->modulePanel();
    showType(panel, RangeModule);
    const QWidget *page = panel->tabs()->currentWidget();
    // Kind b is chosen first because the page starts with kind a; clicking back then shows that
    // the picture is replaced, not added, as the whole list is compared.
    panel->rangeOption(1)->click();
    EXPECT_EQ(picturesOf(page), QStringList{QStringLiteral("range-module-kind-b")});
    panel->rangeOption(0)->click();
    EXPECT_EQ(picturesOf(page), QStringList{QStringLiteral("range-module-kind-a")});
}
