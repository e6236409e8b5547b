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
#include "common/ui/StoredValuesInput.h"
#include "common/AtomicFile.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <functional>

using namespace busconf;
using namespace busconf::ui;
using namespace busconf::ui::test;
namespace input = common::ui::test;

namespace {

// The window shown with the X focus, a click into the field, the cursor at its end, the keys.
void typeAtEnd(BusconfUiRig &rig, QLineEdit *field, const QString &text)
{
    // An ASSERT that fails in here only leaves this helper, and the calling test runs on. The
    // order matters: the keys go to whatever has the focus, so the window comes first, then the
    // field, and typing waits until the field reports the focus.
    ASSERT_TRUE(input::showFocused(*rig.program->window()));
    ASSERT_TRUE(input::clickAt(field));
    ASSERT_TRUE(input::waitFor([field] { return field->hasFocus(); }));
    // The click puts the cursor where it lands in the text. Without End, a 2 typed into 11 could
    // give 211 or 121 instead of 112.
    ASSERT_TRUE(input::pressKeys(QStringLiteral("End")));
    ASSERT_TRUE(input::typeText(text));
}

} // namespace

TEST(ModulePanel, AddressFieldIsCheckedAndTheClearAsksFirst)
{
    RunningRig rig;
    showType(rig.program->window()->modulePanel(), AddressModule);
    QLineEdit *field = rig.program->window()->modulePanel()->addressModuleField();
    // Only the last digit comes from the keyboard: 11 is a good address, and the key that turns it
    // into 112 passes the top address 111.
    field->setText(QStringLiteral("11"));
    typeAtEnd(rig, field, QStringLiteral("2"));   // 112
    // The key travels through the X server, so the message may come after typeText has returned.
    // The ASSERT below then guards the access to messages[0].
    EXPECT_TRUE(input::waitFor([&] { return rig.messages.size() == 1u; }));
    EXPECT_TRUE(field->text().isEmpty());
    ASSERT_EQ(rig.messages.size(), 1u);
    EXPECT_EQ(rig.messages[0].first, rig.text(text::AddressTitle));

    field->setText(QStringLiteral("33"));
    // With No the clear must leave the 33, with Yes it empties the field. Both clicks are made
    // directly on the button, so the result is checked without waiting.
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
        // The pages share one rig, so a message left from the page before would spoil the count of
        // one.
        rig.messages.clear();
        showType(panel, c.type);
        // The channel field in the table above belongs to the paired variant. It has to be the
        // page on show, or the click could not reach it.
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
    // The 1 typed behind 80 would make this step 801 and carry the sum past 38400. Unlike a bad
    // address, which empties its field, the refused key leaves the 80 standing.
    page->stepField(7)->setText(QStringLiteral("80"));
    typeAtEnd(rig, page->stepField(7), QStringLiteral("1"));
    EXPECT_TRUE(input::waitFor([&] { return rig.messages.size() == 1u; }));
    ASSERT_EQ(rig.messages.size(), 1u);
    EXPECT_TRUE(rig.messages[0].second.startsWith(rig.text(turntable_module::kOverSumText) + QStringLiteral("38400")));
    EXPECT_EQ(page->stepField(7)->text(), QStringLiteral("80"));
}

// A page file read back with Load shows its stored values: Return in each field of the page in
// turn, reached with Tab (its text selected, as the user finds it), changes none of them, and
// Save writes the file read, byte for byte. Every page that saves and loads a file.
class PageFiles : public ::testing::TestWithParam<int> {};

TEST_P(PageFiles, ReturnInEveryFieldOfALoadedPageKeepsItsFileByteForByte)
{
    RunningRig rig;
    ASSERT_TRUE(input::showFocused(*rig.program->window()));
    ModulePanel *panel = rig.program->window()->modulePanel();
    ChannelPage *channels = panel->channelPage();
    TurntablePage *turntable = panel->turntablePage();
    struct PageFile {
        const char *what;
        ModuleType type;
        QTabWidget *variants;
        int variant;
        QPushButton *save, *load;
        QWidget *first;
        std::function<void()> fill;
    };
    // Even rows get 40 to 62, odd rows 101 to 121. From row 13 on the odd ones lie above 111, so
    // Return must also keep stored addresses that typing would have refused.
    const auto fillChannels = [channels](channel_module::Variant variant) {
        for (int i = 0; i < 23; ++i) {
            channels->addressField(variant, i)->setText(QString::number(i % 2 ? 100 + i : 40 + i));
            QComboBox *choice = channels->functionChoice(variant, i);
            // Counts down from the last entry and wraps: with 4 entries, rows 0 to 4 take 3, 2, 1,
            // 0, 3. The list must not be empty, as the remainder is taken by its count.
            choice->setCurrentIndex(choice->count() - 1 - i % choice->count());
        }
        channels->extraField(variant)->setText(QStringLiteral("12"));
    };
    turntable_module::Table steps{}, patterns{};
    for (size_t k = 0; k < steps.size(); ++k) {
        steps[k] = k % 2 ? "1000" : "600";
        // Every third pattern starts with zeros, which would be lost if a pattern were handled as
        // a number.
        patterns[k] = k % 3 ? "10110001" : "00000001";
    }
    // The test parameter is an index into this table, so its order must match the names in
    // pageFileName and its length the range at the end.
    const PageFile files[] = {
        {"split channel table", ChannelModule, channels->variants(), 0, channels->fileButton(channel_module::SplitTables, false),
         channels->fileButton(channel_module::SplitTables, true), channels->addressField(channel_module::SplitTables, 0),
         [&] { fillChannels(channel_module::SplitTables); }},
        {"paired channel table", ChannelModule, channels->variants(), 1, channels->fileButton(channel_module::PairedTable, false),
         channels->fileButton(channel_module::PairedTable, true), channels->addressField(channel_module::PairedTable, 0),
         [&] { fillChannels(channel_module::PairedTable); }},
        {"turntable steps", TurntableModule, turntable->variants(), 1, turntable->button(TurntablePage::StepsSave),
         turntable->button(TurntablePage::StepsLoad), turntable->stepField(0), [&] { turntable->showSteps(steps); }},
        {"turntable patterns", TurntableModule, turntable->variants(), 2, turntable->button(TurntablePage::PatternsSave),
         turntable->button(TurntablePage::PatternsLoad), turntable->patternField(0),
         [&] { turntable->showPatterns(patterns); }},
    };
    int n = 0;
    {
        const PageFile &f = files[GetParam()];
        showType(panel, f.type);
        f.variants->setCurrentIndex(f.variant);
        f.fill();
        const std::string read = rig.dir.file("page" + std::to_string(++n) + ".txt");
        rig.chosenFiles = {QString::fromStdString(read)};
        f.save->click();
        // The file requester takes each answer off the list, so the name is set anew before each
        // click. With an empty list it would return no name, as if cancelled.
        rig.chosenFiles = {QString::fromStdString(read)};
        f.load->click();
        const QStringList faults =
            common::ui::test::returnInEveryField(f.variants->currentWidget(), f.first, QString::fromLatin1(f.what));
        EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
        // A second name, page2.txt after page1.txt, keeps the file that was loaded for the
        // comparison.
        const std::string saved = rig.dir.file("page" + std::to_string(++n) + ".txt");
        rig.chosenFiles = {QString::fromStdString(saved)};
        f.save->click();
        const common::ReadResult a = common::readFileBytes(read), b = common::readFileBytes(saved);
        ASSERT_TRUE(a.ok && b.ok);
        // Two empty files would compare equal, so a save that wrote nothing must not pass.
        EXPECT_FALSE(a.bytes.empty());
        EXPECT_EQ(b.bytes, a.bytes);
    }
    EXPECT_TRUE(rig.messages.empty());
}

static std::string pageFileName(const ::testing::TestParamInfo<int> &info)
{
    static const char *const names[] = {"SplitChannelTable", "PairedChannelTable", "TurntableSteps",
                                        "TurntablePatterns"};
    return names[info.param];
}

// Range leaves out its end, giving 0 to 3. A further page needs an entry in the table, a name and
// a higher end here.
INSTANTIATE_TEST_SUITE_P(ModulePages, PageFiles, ::testing::Range(0, 4), pageFileName);
