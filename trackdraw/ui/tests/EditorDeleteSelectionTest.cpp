/*
 * Builds the dialog on its own, without starting an editor, and reads its choices through
 * options() before and after a box is unticked.
 */
#include "DeleteSelectionDialog.h"
#include "EditorFixture.h"

#include <QApplication>
#include <QCheckBox>

using namespace trackdraw;
using namespace trackdraw::test;

namespace {
using DeleteSelection = Editor;

} // namespace

TEST_F(DeleteSelection, TheWindowOffersTheFourKindsAllChosen)
{
    // The text source returns the number itself, so the title compares as "147".
    DeleteSelectionDialog dialog(nullptr, [](int n) { return QString::number(n); });
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("147"));
    const BlockDeleteOptions all = dialog.options();
    EXPECT_TRUE(all.turnouts && all.signals && all.pushButtons && all.leds);
    dialog.findChild<QCheckBox *>(QStringLiteral("check863"))->setChecked(false);
    EXPECT_FALSE(dialog.options().pushButtons);
    EXPECT_TRUE(dialog.options().leds);
}
