#include "DeleteSelectionDialog.h"
#include "EditorFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>

using namespace trackdraw;
using namespace trackdraw::test;

namespace {
using DeleteSelection = Editor;

// Notes every section it is asked to delete.
class FakeDeleter final : public BlockDeleter {
public:
    explicit FakeDeleter(std::vector<std::pair<int, BlockDeleteOptions>> &calls) : m_calls(calls) {}
    void DeleteBlock(int block, const BlockDeleteOptions &options) override { m_calls.emplace_back(block, options); }

private:
    std::vector<std::pair<int, BlockDeleteOptions>> &m_calls;
};

// Drags a selection rectangle with the right button over the whole first segment.
void selectFirstSegment(EditorController &e)
{
    const diagram::BlockSegment &s = e.document().layout().segments.at(0);
    QWidget *canvas = e.window()->view()->canvas();
    for (QPoint p : {QPoint(std::min(s.x1, s.x2) - 7, std::min(s.y1, s.y2) - 7),
                     QPoint(std::max(s.x1, s.x2) + 7, std::max(s.y1, s.y2) + 7)}) {
        QMouseEvent move(QEvent::MouseMove, p, canvas->mapToGlobal(p), Qt::NoButton, Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &move);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, QPoint(0, 0), QPoint(0, 0), Qt::RightButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(canvas, &release);
}
} // namespace

TEST_F(DeleteSelection, EachSelectedSectionIsDeletedWithTheChosenElements)
{
    EditorController &e = start();
    std::vector<std::pair<int, BlockDeleteOptions>> calls;
    e.setBlockDeleter(std::make_unique<FakeDeleter>(calls));
    selectFirstSegment(e);
    const std::vector<int> selected = e.multiSelection();
    ASSERT_FALSE(selected.empty());

    deleteAnswer = BlockDeleteOptions{true, false, true, false};
    e.command(858);
    ASSERT_EQ(calls.size(), selected.size());
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].first, selected[i]);
        EXPECT_TRUE(calls[i].second.turnouts);
        EXPECT_FALSE(calls[i].second.signals);
        EXPECT_TRUE(calls[i].second.pushButtons);
        EXPECT_FALSE(calls[i].second.leds);
    }
    EXPECT_TRUE(e.multiSelection().empty());
    EXPECT_TRUE(e.document().modified());

    e.command(858); // nothing selected: nothing asked, nothing deleted
    EXPECT_EQ(calls.size(), selected.size());
}

TEST_F(DeleteSelection, ClosingTheWindowDropsTheSelectionAndDeletesNothing)
{
    EditorController &e = start();
    std::vector<std::pair<int, BlockDeleteOptions>> calls;
    e.setBlockDeleter(std::make_unique<FakeDeleter>(calls));
    selectFirstSegment(e);
    ASSERT_FALSE(e.multiSelection().empty());
    deleteAnswer.reset();
    e.command(858);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(e.multiSelection().empty());
}

TEST_F(DeleteSelection, TheWindowOffersTheFourKindsAllChosen)
{
    DeleteSelectionDialog dialog(nullptr, [](int n) { return QString::number(n); });
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("147"));
    const BlockDeleteOptions all = dialog.options();
    EXPECT_TRUE(all.turnouts && all.signals && all.pushButtons && all.leds);
    dialog.findChild<QCheckBox *>(QStringLiteral("check863"))->setChecked(false);
    EXPECT_FALSE(dialog.options().pushButtons);
    EXPECT_TRUE(dialog.options().leds);
}
