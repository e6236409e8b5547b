/*
 * Puts text into a guarded line edit by insert, without key events, and checks the field and the
 * list of refusals together.
 */
#include "common/ui/Cp1252Guard.h"
#include "GuardedField.h"

#include <QApplication>
#include <QLineEdit>

#include <gtest/gtest.h>

using common::ui::guardCp1252Field;


TEST(Cp1252Guard, APastedTextWithSuchACharacterLeavesTheFieldAsItWas)
{
    GuardedField g(20);
    g.field.setText(QStringLiteral("Gleis"));
    // The arrow is outside the code page, so the blank and the 3 go with it.
    g.field.insert(QString::fromUtf8(" → 3"));
    EXPECT_EQ(g.field.text(), QStringLiteral("Gleis"));
    EXPECT_EQ(g.refused.size(), 1);
}

TEST(Cp1252Guard, EveryCharacterOfTheCodePageIsAccepted)
{
    // 0 must not limit the length here.
    GuardedField g(0);
    QString all;
    for (const char *s : {"€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ", " ¡¢£¤¥¦§¨©ª«¬®¯°±²³´µ¶·¸¹º»¼½¾¿",
                          "ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖ×ØÙÚÛÜÝÞßàáâãäåæçèéêëìíîïðñòóôõö÷øùúûüýþÿ"})
        all += QString::fromUtf8(s);
    g.field.insert(all);
    EXPECT_EQ(g.field.text(), all);
    EXPECT_TRUE(g.refused.isEmpty());
}
