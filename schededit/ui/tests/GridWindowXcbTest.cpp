// The timetable editor driven as a user drives it: the window shown and focused on the X
// server, keys and clicks sent through it (see common/ui/RealInput.h).
#include "EditorTestSupport.h"

#include "TimetableGridWindow.h"
#include "common/ui/RealInput.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace schededit;
namespace ri = common::ui::test;

namespace {

struct XcbEditor : test::EditorFixture {
    explicit XcbEditor(bool autoLoad) : EditorFixture(autoLoad)
    {
        editor->start();
        window = editor->mainWindow();
        grid = editor->gridWindow();
    }
    // The window on screen with the X focus, the keyboard in the grid.
    bool shown()
    {
        if (!ri::showFocused(*window))
            return false;
        grid->view().setFocus();
        return ri::waitFor([&] { return grid->view().hasFocus(); });
    }
    QComboBox *locoField() const { return window->findChild<QComboBox *>(QStringLiteral("locoName")); }
    // A click on a cell of the grid, as the mouse does it.
    bool clickCell(int row, int column)
    {
        EditGridView &view = grid->view();
        view.scrollTo(view.model()->index(row, column));
        return ri::clickAt(view.viewport(), view.visualRect(view.model()->index(row, column)).center());
    }
    QString cell(int row, int column) const
    {
        return grid->view().model()->index(row, column).data().toString();
    }
    bool at(int row, int column)
    {
        return ri::waitFor([&] { return grid->grid().currentRow() == row && grid->grid().currentColumn() == column; });
    }
    EditorMainWindow *window = nullptr;
    TimetableGridWindow *grid = nullptr;
};

// Typing another loco into the loco field and leaving it with Tab offers to replace the
// sequence's loco; cancelled, the header keeps its loco.
TEST(LocoFieldXcb, LeavingItWithTabOffersToReplaceTheSequencesLoco)
{
    XcbEditor f(true);
    std::vector<QString> offered;
    f.runDialog = [&](QDialog &dialog) {
        for (auto *box : dialog.findChildren<QComboBox *>())
            offered.push_back(box->currentText());
        return false;
    };
    ASSERT_TRUE(f.shown());
    ASSERT_EQ(f.editor->document().currentLocoName, "BR 01");
    ASSERT_TRUE(ri::clickAt(f.locoField()));
    ASSERT_TRUE(ri::waitFor([&] { return QApplication::focusWidget() == f.locoField(); }));
    ASSERT_TRUE(ri::pressKeys(QStringLiteral("ctrl+a BackSpace")));
    ASSERT_TRUE(ri::typeText(QStringLiteral("E 94")));
    ASSERT_TRUE(ri::pressKeys(QStringLiteral("Tab")));
    ASSERT_TRUE(ri::waitFor([&] { return offered.size() == 2u; })) << "the replace-loco dialog";
    EXPECT_EQ(offered[0], QStringLiteral("BR 01"));
    EXPECT_EQ(offered[1], QStringLiteral("E 94"));
    EXPECT_EQ(f.editor->document().currentLocoName, "E 94");
    EXPECT_EQ(f.editor->document().at(1, 0)->groupName, "BR 01") << "cancelled: the header stays";
}

// In a sequence without a loco, the loco typed into the field and left with a click into
// the grid gives the sequence its header.
TEST(LocoFieldXcb, LeavingItWithAClickGivesASequenceWithoutLocoItsHeader)
{
    XcbEditor f(false);
    ASSERT_TRUE(f.shown());
    ASSERT_TRUE(ri::clickAt(f.locoField()));
    ASSERT_TRUE(ri::waitFor([&] { return QApplication::focusWidget() == f.locoField(); }));
    ASSERT_TRUE(ri::typeText(QStringLiteral("E 94")));
    ASSERT_TRUE(f.clickCell(2, col::Group));
    ASSERT_TRUE(ri::waitFor([&] { return f.editor->document().at(1, 0) != nullptr; }));
    EXPECT_EQ(f.editor->document().at(1, 0)->groupName, "E 94");
    EXPECT_EQ(f.editor->document().currentLocoName, "E 94");
    EXPECT_TRUE(f.editor->document().modified);
    EXPECT_TRUE(f.dialogs.questions.empty());
}

// A loco cell proposes the loco of the line before, selected, so that a typed loco
// replaces it; a loco the database does not name is refused and goes nowhere else.
TEST(LocoCellXcb, TheProposedLocoIsReplacedByTheTypedOneAndAnUnknownOneIsRefused)
{
    XcbEditor f(false);
    ASSERT_TRUE(f.shown());
    TimetableDocument &doc = f.editor->document();
    // Line 1 names E 94: the sequence gets it as its loco.
    ASSERT_TRUE(ri::typeText(QStringLiteral("ba12")));
    ASSERT_TRUE(ri::pressKeys(QStringLiteral("Tab")));
    ASSERT_TRUE(f.at(0, col::Value2));
    ASSERT_TRUE(ri::typeText(QStringLiteral("E 94")));
    ASSERT_TRUE(ri::pressKeys(QStringLiteral("Tab Tab Tab Tab")));
    ASSERT_TRUE(f.at(1, col::Group));
    ASSERT_EQ(doc.currentLocoName, "E 94");

    // Line 2 proposes E 94; V 100 typed replaces it.
    ASSERT_TRUE(ri::typeText(QStringLiteral("ba13")));
    ASSERT_TRUE(ri::pressKeys(QStringLiteral("Tab")));
    ASSERT_TRUE(f.at(1, col::Value2));
    EXPECT_EQ(f.cell(1, col::Value2), QStringLiteral("E 94"));
    ASSERT_TRUE(ri::typeText(QStringLiteral("V 100")));
    ASSERT_TRUE(ri::pressKeys(QStringLiteral("Tab")));
    ASSERT_TRUE(f.at(1, col::Then));
    EXPECT_EQ(f.cell(1, col::Value2), QStringLiteral("V 100"));
    EXPECT_EQ(doc.at(1, 2)->value2, "V 100");
    EXPECT_TRUE(f.dialogs.messages.empty());

    // Line 3: BR 50 is no loco of the database.
    ASSERT_TRUE(ri::pressKeys(QStringLiteral("Tab Tab Tab")));
    ASSERT_TRUE(f.at(2, col::Group));
    ASSERT_TRUE(ri::typeText(QStringLiteral("ba14")));
    ASSERT_TRUE(ri::pressKeys(QStringLiteral("Tab")));
    ASSERT_TRUE(f.at(2, col::Value2));
    ASSERT_TRUE(ri::typeText(QStringLiteral("BR 50")));
    ASSERT_TRUE(ri::pressKeys(QStringLiteral("Tab")));
    ASSERT_TRUE(ri::waitFor([&] { return !f.dialogs.messages.empty(); }));
    EXPECT_EQ(f.dialogs.messages[0].title, QString::fromStdString(f.editor->texts().text(720)));
    EXPECT_TRUE(f.dialogs.messages[0].text.contains(QStringLiteral("BR 50"))) << f.dialogs.messages[0].text.toStdString();
    EXPECT_EQ(f.grid->grid().currentColumn(), col::Value2) << "the cursor stays for the correction";
    EXPECT_NE(doc.at(1, 3)->value2, "BR 50");
    EXPECT_EQ(f.locoField()->currentText(), QStringLiteral("V 100"));
    EXPECT_EQ(doc.at(1, 0)->groupName, "E 94");
}

} // namespace
