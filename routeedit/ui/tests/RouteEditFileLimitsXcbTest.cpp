// Typing what the route file cannot hold into routeedit's fields, as the user's X server
// delivers the keys.
#include "RouteEditFixture.h"
#include "RouteEntryDialog.h"

#include "common/Cp1252.h"
#include "common/ui/RealInput.h"

#include <QLineEdit>

using namespace routeedit;
using namespace routeedit::test;
namespace input = common::ui::test;

namespace {

// The field clicked into in its window, which has the X focus, and the text typed there. On
// return every key has been handled, also those the field refused.
void typeInto(QWidget &window, QLineEdit *field, const QString &text)
{
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(input::showFocused(window));
    ASSERT_TRUE(input::clickAt(field));
    ASSERT_TRUE(input::waitFor([field] { return field->hasFocus(); }));
    ASSERT_TRUE(input::pressKeys(QStringLiteral("End")));
    ASSERT_TRUE(input::typeText(text));
    ASSERT_TRUE(input::settle());
}

} // namespace

// A character the route file's code page cannot hold is refused as it is typed; the
// route name counts its 40 characters as characters.
TEST_F(RouteEditStart, TextFieldsRefuseCharactersTheRouteFileCannotHold)
{
    RouteEditController &e = start();
    QLineEdit *name = e.mainWindow()->nameField();
    name->clear();
    typeInto(*e.mainWindow(), name, QStringLiteral("Łódź"));
    EXPECT_TRUE(input::waitFor([&] { return e.document().layout().routes[1].name == "ód"; }))
        << e.document().layout().routes[1].name;
    EXPECT_EQ(name->text(), QStringLiteral("ód"));
    typeInto(*e.mainWindow(), name, QString(50, QChar(0x00E4)));
    EXPECT_TRUE(input::waitFor([&] { return common::characterCount(e.document().layout().routes[1].name) == 40u; }))
        << e.document().layout().routes[1].name;
    EXPECT_EQ(name->text().size(), 40);

    auto text = [](int n) { return n == MsgOutsideCodePage ? QStringLiteral("refused %1") : QString::number(n); };
    RouteEntryDialog display({diagram::KindTextDisplay, QStringLiteral("118"), 0, QString(), nullptr}, text);
    auto *field = display.findChild<QLineEdit *>(QStringLiteral("entryField2"));
    typeInto(display, field, QStringLiteral("Ł€ä") + QString(20, QLatin1Char('x')));
    EXPECT_EQ(field->text(), QStringLiteral("€ä") + QString(13, QLatin1Char('x')))
        << "15 characters, the refused one left out";
    auto *number = display.findChild<QLineEdit *>(QStringLiteral("entryField1"));
    typeInto(display, number, QStringLiteral("1ł2"));
    EXPECT_EQ(number->text(), QStringLiteral("12"));
}
