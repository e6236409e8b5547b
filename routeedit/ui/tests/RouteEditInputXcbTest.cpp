// Typing into routeedit's fields as the user's X server delivers the keys.
#include "RouteEditFixture.h"

#include "common/ui/RealInput.h"

#include <QComboBox>
#include <QLineEdit>

using namespace routeedit;
using namespace routeedit::test;
namespace fs = std::filesystem;
namespace input = common::ui::test;

namespace {

// The window shown with the X focus and the field clicked into, its text chosen whole.
void focusField(QWidget &window, QLineEdit *field)
{
    ASSERT_TRUE(input::showFocused(window));
    ASSERT_TRUE(input::clickAt(field));
    ASSERT_TRUE(input::waitFor([field] { return field->hasFocus(); }));
    ASSERT_TRUE(input::pressKeys(QStringLiteral("End")));
}

} // namespace

TEST_F(RouteEditStart, UnsavedChangesAreAskedForOnQuit)
{
    RouteEditController &e = start();
    focusField(*e.mainWindow(), e.mainWindow()->nameField());
    ASSERT_TRUE(input::typeText(QStringLiteral(" neu")));
    EXPECT_TRUE(input::waitFor([&] { return e.document().layout().routes[1].name == "Einfahrt Gleis 1 neu"; }));
    EXPECT_TRUE(e.document().modified());

    saveAnswer = QMessageBox::Cancel;
    e.mainWindow()->close();
    EXPECT_EQ(saveQuestions, 1);
    EXPECT_FALSE(finished);
    EXPECT_TRUE(e.mainWindow()->isVisible());

    saveAnswer = QMessageBox::Save;
    e.canvasWindow()->close();
    EXPECT_EQ(saveQuestions, 2);
    ASSERT_TRUE(finished);
    EXPECT_NE(bytesOf(file("Demo.FS")).find("001%1250%Einfahrt Gleis 1 neu\r\n"), std::string::npos);
    EXPECT_NE(bytesOf(file("Demo_Sicherung.FS")).find("001%1250%Einfahrt Gleis 1\r\n"), std::string::npos);
    ASSERT_TRUE(waitFor([&] { return fs::exists(file("hubmenu.args")); }));
}

// Enter in a route's fields with nothing typed changes nothing: route 2 has no time of its
// own, which the time field shows as its least value.
TEST_F(RouteEditStart, EnterInTheRoutesFieldsWithNothingTypedChangesNothing)
{
    RouteEditController &e = start();
    RouteEditWindow &window = *e.mainWindow();
    window.routeSelector()->setEditText(QStringLiteral("2"));
    ASSERT_EQ(e.currentRoute(), 2);
    ASSERT_EQ(e.document().layout().routes[2].time, 0);
    ASSERT_TRUE(input::showFocused(window));
    for (QWidget *field : {static_cast<QWidget *>(window.nameField()), static_cast<QWidget *>(window.timeField())}) {
        SCOPED_TRACE(field->objectName().toStdString());
        ASSERT_TRUE(input::clickAt(field, QPoint(6, field->height() / 2)));
        ASSERT_TRUE(input::waitFor([field] { return field->hasFocus(); }));
        ASSERT_TRUE(input::pressKeys(QStringLiteral("Return")));
        ASSERT_TRUE(input::settle());
        EXPECT_FALSE(e.document().modified());
    }
    EXPECT_EQ(e.document().layout().routes[2].time, 0);
    EXPECT_EQ(e.document().layout().routes[2].name, "Einfahrt Gleis 2");
}

// A wheel turned over a condition row, up or down, chooses nothing: no condition dialog
// opens and the row shows what it showed.
TEST_F(RouteEditStart, AWheelOverAConditionRowOpensNoDialog)
{
    RouteEditController &e = start();
    RouteEditWindow &window = *e.mainWindow();
    ASSERT_TRUE(input::showFocused(window));
    auto *row = window.findChild<QComboBox *>(QStringLiteral("trigger0_2"));
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(row->isVisible());
    const QString shown = row->currentText();
    const int index = row->currentIndex();
    for (const char *button : {"5", "4", "5"}) {
        ASSERT_TRUE(input::moveTo(row, QPoint(row->width() / 2, row->height() / 2)));
        ASSERT_TRUE(input::xdotool({QStringLiteral("click"), QString::fromLatin1(button)}));
        ASSERT_TRUE(input::settle());
    }
    EXPECT_TRUE(entryRequests.empty()) << "a condition dialog was opened";
    EXPECT_EQ(row->currentText(), shown);
    EXPECT_EQ(row->currentIndex(), index);
    EXPECT_FALSE(e.document().modified());
}
