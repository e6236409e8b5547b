#include "BlockListWindow.h"
#include "BlockRequestWindow.h"
#include "common/ui/WindowPlacement.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace opsdesk {
namespace {

// Each text spells its own number, so a failed comparison shows at once which text was used. A
// number tested for as "T..." must be in this list.
common::LanguageTexts numberedTexts()
{
    common::LanguageTexts texts;
    for (int n : {230, 231, 232, 233, 234, 235, 236, 237, 394, 395, 396, 397, 398, 399, 690, 691, 692, 720, 721,
                  722, 723})
        texts.UiTexts[size_t(n)] = "T" + std::to_string(n);
    return texts;
}

// Serves both signals: a release has no loco or occupied flag, so the fixture fills in an empty
// string and false.
struct Requested {
    int number;
    QString shortName, loco;
    bool occupied;
};

class BlockRequestWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The texts and the geometry table are declared before the window and so outlive it. Tests
        // may still change the table after this point, as the window reads its place from it on
        // opening.
        window = std::make_unique<BlockRequestWindow>(texts, geometry);
        QObject::connect(window.get(), &BlockRequestWindow::requestClicked,
                         [this](int n, const QString &s, const QString &l, bool o) { requests.push_back({n, s, l, o}); });
        QObject::connect(window.get(), &BlockRequestWindow::releaseClicked,
                         [this](int n, const QString &s) { releases.push_back({n, s, QString(), false}); });
        QObject::connect(window.get(), &BlockRequestWindow::blockStateWanted, [this](int b) { wanted.push_back(b); });
        QObject::connect(window.get(), &BlockRequestWindow::occupiedRequestAllowedChanged,
                         [this](bool a) { allowed.push_back(a); });
        QObject::connect(window.get(), &BlockRequestWindow::closed, [this] { ++closedCount; });
    }

    // Asks the window for its focus widget, which does not need the window to be the active one.
    // The ancestor check is for compound gadgets such as an editable combo box, where an inner
    // line edit can hold the focus.
    bool focusIn(QWidget *gadget) const
    {
        QWidget *f = window->focusWidget();
        return f && (f == gadget || gadget->isAncestorOf(f));
    }

    common::LanguageTexts texts = numberedTexts();
    common::WindowGeometryTable geometry;
    std::unique_ptr<BlockRequestWindow> window;
    std::vector<Requested> requests, releases;
    std::vector<int> wanted;
    std::vector<bool> allowed;
    int closedCount = 0;
};

TEST_F(BlockRequestWindowTest, MenuOpensItEmptyAndASecondUseClosesIt)
{
    window->setLocoNames({"BR 218", "V 100"});
    window->toggle(1, false);
    ASSERT_TRUE(window->isOpen());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "   T230");
    EXPECT_EQ(window->size(), QSize(190, 240));
    EXPECT_EQ(window->requestButton()->text(), "T234");
    EXPECT_EQ(window->occupiedBox()->text(), "T237");
    EXPECT_EQ(window->numberField()->text(), "");
    EXPECT_EQ(window->locoField()->count(), 2);
    EXPECT_EQ(window->locoField()->itemText(1), "V 100");
    EXPECT_EQ(window->locoField()->currentText(), "");
    EXPECT_TRUE(focusIn(window->numberField()));
    // Opened without a block number, the window has no block whose state it could ask for.
    EXPECT_TRUE(wanted.empty());

    window->move(40, 60);
    // The same call that opened the window now closes it, and closing writes the size into the
    // geometry table.
    window->toggle(1, false);
    EXPECT_FALSE(window->isOpen());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(closedCount, 1);
    const common::WindowGeometry *g = geometry.entry(BlockRequestWindow::kWindowNumber);
    EXPECT_EQ(g->width, 190);
    EXPECT_EQ(g->height, 240);
}

TEST_F(BlockRequestWindowTest, DiagramChoiceOpensItFilledWithTheCursorInTheLocoField)
{
    window->toggle(0, false, 7, "W12");
    EXPECT_EQ(window->numberField()->text(), "7");
    EXPECT_EQ(window->shortNameField()->text(), "W12");
    EXPECT_EQ(wanted, std::vector<int>{7});
    EXPECT_TRUE(focusIn(window->locoField()));

    // While open, a further choice writes the number and asks for that block's state; the
    // state of the block shown before goes.
    window->showBlockState(7, 3, "BR 218", 15);
    window->chooseBlock(12);
    EXPECT_EQ(window->numberField()->text(), "12");
    // chooseBlock() changes the number alone; the short name of the block chosen before stays.
    EXPECT_EQ(window->shortNameField()->text(), "W12");
    EXPECT_EQ(wanted, (std::vector<int>{7, 12}));
    EXPECT_EQ(window->stateText()->text(), "");
    EXPECT_EQ(window->requestLocoText()->text(), "");
}

TEST_F(BlockRequestWindowTest, FieldsTakeDigitsOnlyAndThreeCharacters)
{
    window->toggle(1, false);
    // insert() is used because it runs the field's validation, which setText() skips. One wrong
    // character refuses the whole insertion, so "1a" leaves not even the 1, whereas "1234" is cut
    // to its first three digits.
    window->numberField()->insert("1a");
    EXPECT_EQ(window->numberField()->text(), "");
    window->numberField()->insert("1234");
    EXPECT_EQ(window->numberField()->text(), "123");
    window->shortNameField()->insert("W12X");
    EXPECT_EQ(window->shortNameField()->text(), "W12");
}

TEST_F(BlockRequestWindowTest, ButtonsCarryTheFieldsAndCloseStoresThePlace)
{
    window->setLocoNames({"BR 218"});
    window->toggle(1, false);
    window->numberField()->setText("42");
    window->shortNameField()->setText("W1");
    window->locoField()->setCurrentIndex(0);
    window->occupiedBox()->setChecked(true);
    window->requestButton()->click();
    // With the number emptied, the release carries 0 and the block is named by its short name
    // alone.
    window->numberField()->clear();
    window->releaseButton()->click();

    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].number, 42);
    EXPECT_EQ(requests[0].shortName, "W1");
    EXPECT_EQ(requests[0].loco, "BR 218");
    EXPECT_TRUE(requests[0].occupied);
    ASSERT_EQ(releases.size(), 1u);
    EXPECT_EQ(releases[0].number, 0);
    EXPECT_EQ(releases[0].shortName, "W1");

    window->closeButton()->click();
    EXPECT_FALSE(window->isOpen());
    EXPECT_EQ(closedCount, 1);
    // The tick allowed occupied requests only while the window was open.
    EXPECT_EQ(allowed, (std::vector<bool>{true, false}));
    EXPECT_FALSE(window->occupiedRequestAllowed());

    // Reopened, the box starts unticked; the close box closes it as well.
    window->toggle(1, false);
    EXPECT_FALSE(window->occupiedBox()->isChecked());
    // Goes through the window's own close instead of its button, and must be counted just the
    // same.
    window->close();
    EXPECT_EQ(closedCount, 2);
}

TEST_F(BlockRequestWindowTest, StateFollowsTheBlockInTheNumberField)
{
    window->toggle(0, false, 7, "W12");
    window->showBlockState(7, 3, "BR 218", 15);
    EXPECT_EQ(window->stateText()->text(), "T397");
    EXPECT_EQ(window->requestLocoText()->text(), "BR 218");
    EXPECT_EQ(window->routeText()->text(), "15");

    // Another block's redraw leaves the shown state alone.
    window->showBlockState(8, 0, "", 0);
    EXPECT_EQ(window->stateText()->text(), "T397");

    window->showBlockState(7, 1, "", 0);
    EXPECT_EQ(window->stateText()->text(), "T394");
    EXPECT_EQ(window->routeText()->text(), "");

    // A number field naming no block shows nothing.
    window->numberField()->setText("900");
    // The number matches the field, so the empty texts come from 900 being no block and not from
    // the mismatch tested above.
    window->showBlockState(900, 0, "", 0);
    EXPECT_EQ(window->stateText()->text(), "");
    EXPECT_EQ(window->requestLocoText()->text(), "");
}

// Every block state fits its field, in each language: none is cut.
TEST(BlockRequestWindowTexts, EveryStateFitsItsField)
{
    for (int language = 1; language <= 4; ++language) {
        common::LanguageTexts texts("opsdesk");
        // Uses the real texts of the four languages from the resource folder, since the numbered
        // ones say nothing about width.
        texts.setFileLocator([](const std::string &name) { return std::string(KV_RESOURCE_DIR "/") + name; });
        ASSERT_TRUE(texts.setCurrentLanguage(language));
        ASSERT_TRUE(texts.LoadLanguageFile().loaded);
        common::WindowGeometryTable geometry;
        BlockRequestWindow window(texts, geometry);
        // Block 7 must stand in the number field, or the updates below would be ignored and the
        // same text measured each time.
        window.toggle(0, false, 7, QStringLiteral("W12"));
        for (int state = 0; state <= 5; ++state) {
            window.showBlockState(7, state, "", 0);
            const QLabel *field = window.stateText();
            // The width the text takes in the field's own font; a label narrower than this would
            // cut it.
            const int needs = field->fontMetrics().horizontalAdvance(field->text());
            EXPECT_GE(field->contentsRect().width(), needs)
                << "language " << language << ", state " << state << ": " << field->text().toStdString();
            EXPECT_LE(field->geometry().right(), window.width()) << "language " << language;
        }
        window.close();
    }
}

// The offscreen platform warns when a dialog is shown; that warning alone is let through.
QtMessageHandler previousHandler = nullptr;
void ignoreSizeHintWarning(QtMsgType type, const QMessageLogContext &context, const QString &msg)
{
    if (!msg.contains(QLatin1String("does not support propagateSizeHints")))
        previousHandler(type, context, msg);
}

TEST_F(BlockRequestWindowTest, RefusalShowsAMessageThenPutsTheCursorInTheField)
{
    previousHandler = qInstallMessageHandler(ignoreSizeHintWarning);
    // Puts the handler back from a destructor because a failed ASSERT returns early, and the
    // filter would otherwise stay on for later tests.
    struct Restore {
        ~Restore() { qInstallMessageHandler(previousHandler); }
    } restore;
    window->toggle(1, false);
    window->showRefusal("T240", "Block 9  unbekannt", kBlockShortNameGadget);
    // showRefusal() returns while its box is still open, so the test can find it as a child of the
    // window and answer it. Only then does the cursor go to the field named by the gadget number.
    auto boxes = window->findChildren<QMessageBox *>();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0]->windowTitle(), "T240");
    EXPECT_EQ(boxes[0]->text(), "Block 9  unbekannt");
    boxes[0]->accept();
    EXPECT_TRUE(focusIn(window->shortNameField()));
}

TEST_F(BlockRequestWindowTest, OpensAtItsRememberedPlaceOrCentredWithCtrl)
{
    geometry.entry(BlockRequestWindow::kWindowNumber)->x = 3;
    geometry.entry(BlockRequestWindow::kWindowNumber)->y = 4;
    window->toggle(1, false);
    EXPECT_EQ(window->pos(), QPoint(3, 4));
    // Closes the window, so that the next toggle opens it again instead of closing it.
    window->toggle(1, false);

    window->toggle(1, true);
    const common::ScreenRect screen = common::ui::primaryScreenRect();
    // Centred on the primary screen for the 190 by 240 window: a screen of 1000 by 800 at 0, 0
    // would give 405, 280. The remembered place is passed over.
    EXPECT_EQ(window->pos(), QPoint(screen.x + (screen.width - 190) / 2, screen.y + (screen.height - 240) / 2));
}

TEST_F(BlockRequestWindowTest, ClosedWindowIgnoresUpdates)
{
    // Every entry point is tried on a window that was never opened: none may fill a field, ask for
    // a state or send a request.
    window->showBlock(7, "W12");
    window->chooseBlock(7);
    window->showBlockState(7, 2, "BR 218", 0);
    window->HandleBlockRequestWindow(kBlockRequestButton);
    EXPECT_EQ(window->numberField()->text(), "");
    EXPECT_TRUE(requests.empty());
    EXPECT_TRUE(wanted.empty());
}

// ---- block list window

TEST(BlockListWindowTest, OpensOnceWithEmptyAlternatingRows)
{
    const common::LanguageTexts texts = numberedTexts();
    BlockListWindow window(texts);
    int opened = 0;
    QObject::connect(&window, &BlockListWindow::opened, [&] { ++opened; });

    ASSERT_TRUE(window.OpenBlockListWindow());
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(window.windowTitle(), "T720");
    QTreeWidget *list = window.list();
    EXPECT_EQ(list->geometry(), QRect(5, 5, 388, 390));
    EXPECT_EQ(list->topLevelItemCount(), 101);
    EXPECT_EQ(list->headerItem()->text(2), "T723");
    EXPECT_EQ(list->columnWidth(0), 96);
    EXPECT_EQ(list->columnWidth(1), 90);
    EXPECT_EQ(list->columnWidth(2), 180);
    EXPECT_TRUE(list->alternatingRowColors());
    EXPECT_EQ(list->palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(list->palette().color(QPalette::AlternateBase), QColor(255, 255, 223));
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);

    // A second call on an open window returns false and sends no further opened signal.
    EXPECT_FALSE(window.OpenBlockListWindow());
    EXPECT_EQ(opened, 1);
}

TEST(BlockListWindowTest, RowsFollowTheUpdatesWhileOpen)
{
    const common::LanguageTexts texts = numberedTexts();
    BlockListWindow window(texts);
    const BlockListColumns row12 = {" 012\\ABC", "   1:034:6", "  >     BR 218"};

    // Closed: nothing is kept.
    window.UpdateBlockListRow(12, row12, kBlockListAdd);
    ASSERT_TRUE(window.OpenBlockListWindow());
    EXPECT_EQ(window.list()->topLevelItem(0)->text(0), "");

    // Rows are filled in order of arrival, not by block number: block 12 comes first and takes row
    // 0, block 5 takes row 1.
    window.UpdateBlockListRow(12, row12, kBlockListAdd);
    window.UpdateBlockListRow(5, {" 005", "   1:001:1", "  <     V 100"}, kBlockListAdd);
    EXPECT_EQ(window.list()->topLevelItem(0)->text(0), " 012\\ABC");
    EXPECT_EQ(window.list()->topLevelItem(0)->text(2), "  >     BR 218");
    EXPECT_EQ(window.list()->topLevelItem(1)->text(1), "   1:001:1");

    // The row is found by its block number, so empty columns will do. It is blanked in place and
    // the rows below do not move up: block 5 stays in row 1.
    window.UpdateBlockListRow(12, {}, kBlockListRemove);
    EXPECT_EQ(window.list()->topLevelItem(0)->text(0), "");
    EXPECT_EQ(window.list()->topLevelItem(1)->text(0), " 005");

    // Reopened, the list starts empty again.
    window.close();
    EXPECT_FALSE(window.isOpen());
    ASSERT_TRUE(window.OpenBlockListWindow());
    EXPECT_EQ(window.list()->topLevelItem(1)->text(0), "");
    // The row table must be emptied along with the tree; a leftover entry would still tie block 5
    // to row 1.
    EXPECT_EQ(window.rows().findRow(5), -1);
}

} // namespace
} // namespace opsdesk
