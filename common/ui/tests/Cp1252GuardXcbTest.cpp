// The code page guard on a field typed into as the user types, through the X server.
#include "common/ui/Cp1252Guard.h"
#include "GuardedField.h"
#include "common/ui/RealInput.h"

#include <QLineEdit>

#include <gtest/gtest.h>

using common::ui::guardCp1252Field;
using namespace common::ui::test;


TEST(Cp1252Guard, ATypedCharacterTheCodePageLacksIsRefusedAndReported)
{
    GuardedField g(20);
    ASSERT_TRUE(showFocused(g.field));
    ASSERT_TRUE(typeText(QString::fromUtf8("Łódź")));
    // Ł and ź are outside the code page, ó is in it.
    EXPECT_TRUE(waitFor([&] { return g.refused.size() == 2; }));
    EXPECT_EQ(g.field.text(), QString::fromUtf8("ód"));
    EXPECT_EQ(g.refused, QStringList({QString::fromUtf8("Ł"), QString::fromUtf8("ź")}));
}

TEST(Cp1252Guard, LengthIsCountedInCharacters)
{
    GuardedField g(6);
    ASSERT_TRUE(showFocused(g.field));
    ASSERT_TRUE(typeText(QString::fromUtf8("Weichä12")));
    ASSERT_TRUE(settle());
    EXPECT_EQ(g.field.text(), QString::fromUtf8("Weichä"));
    EXPECT_TRUE(g.refused.isEmpty());
}


// A longer text the program puts into the field (a stored value) stays whole: typing never
// makes it longer, and the user may shorten it; from the limit on, typing stops again.
TEST(Cp1252Guard, AStoredLongerTextStaysWholeAndTypingNeverLengthensIt)
{
    GuardedField g(6);
    g.field.setText(QStringLiteral("Ausfahrt"));
    EXPECT_EQ(g.field.text(), QStringLiteral("Ausfahrt"));
    ASSERT_TRUE(showFocused(g.field));
    ASSERT_TRUE(pressKeys(QStringLiteral("End")));
    ASSERT_TRUE(typeText(QStringLiteral("x")));
    ASSERT_TRUE(pressKeys(QStringLiteral("BackSpace")));
    ASSERT_TRUE(waitFor([&] { return g.field.text() == QStringLiteral("Ausfahr"); })) << g.field.text().toStdString();
    ASSERT_TRUE(typeText(QStringLiteral("ty")));
    ASSERT_TRUE(pressKeys(QStringLiteral("BackSpace BackSpace")));
    ASSERT_TRUE(waitFor([&] { return g.field.text() == QStringLiteral("Ausfa"); })) << g.field.text().toStdString();
    ASSERT_TRUE(typeText(QStringLiteral("hrt")));
    ASSERT_TRUE(settle());
    EXPECT_EQ(g.field.text(), QStringLiteral("Ausfah"));
}
