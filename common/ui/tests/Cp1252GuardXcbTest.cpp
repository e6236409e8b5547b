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

