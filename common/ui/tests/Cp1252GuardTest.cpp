#include "common/ui/Cp1252Guard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

using common::ui::guardCp1252Field;

namespace {

// Types the text character by character through real key events.
void typeInto(QLineEdit &field, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(&field, &press);
    }
}

struct GuardedField {
    QLineEdit field;
    QStringList refused;
    explicit GuardedField(int maxCharacters)
    {
        guardCp1252Field(&field, maxCharacters, [this](const QString &c) { refused << c; });
    }
};

} // namespace

TEST(Cp1252Guard, ATypedCharacterTheCodePageLacksIsRefusedAndReported)
{
    GuardedField g(20);
    typeInto(g.field, QString::fromUtf8("Łódź"));
    // Ł and ź are outside the code page, ó is in it.
    EXPECT_EQ(g.field.text(), QString::fromUtf8("ód"));
    EXPECT_EQ(g.refused, QStringList({QString::fromUtf8("Ł"), QString::fromUtf8("ź")}));
}

TEST(Cp1252Guard, APastedTextWithSuchACharacterLeavesTheFieldAsItWas)
{
    GuardedField g(20);
    g.field.setText(QStringLiteral("Gleis"));
    g.field.insert(QString::fromUtf8(" → 3"));
    EXPECT_EQ(g.field.text(), QStringLiteral("Gleis"));
    EXPECT_EQ(g.refused.size(), 1);
}

TEST(Cp1252Guard, LengthIsCountedInCharacters)
{
    GuardedField g(6);
    typeInto(g.field, QString::fromUtf8("Weichä12"));
    EXPECT_EQ(g.field.text(), QString::fromUtf8("Weichä"));
    EXPECT_TRUE(g.refused.isEmpty());
}

TEST(Cp1252Guard, EveryCharacterOfTheCodePageIsAccepted)
{
    GuardedField g(0);
    QString all;
    for (const char *s : {"€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ", " ¡¢£¤¥¦§¨©ª«¬®¯°±²³´µ¶·¸¹º»¼½¾¿",
                          "ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖ×ØÙÚÛÜÝÞßàáâãäåæçèéêëìíîïðñòóôõö÷øùúûüýþÿ"})
        all += QString::fromUtf8(s);
    g.field.insert(all);
    EXPECT_EQ(g.field.text(), all);
    EXPECT_TRUE(g.refused.isEmpty());
}
