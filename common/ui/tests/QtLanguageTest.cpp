/*
 * Checks that the standard button texts of a QMessageBox follow the language last given to
 * useQtLanguage. That language holds for the whole program, so it carries over from one test to
 * the next.
 */
#include "common/ui/QtLanguage.h"

#include "common/LanguageTexts.h"

#include <QAbstractButton>
#include <QMessageBox>

#include <gtest/gtest.h>

namespace {

QString yesButtonText()
{
    // The box is built anew on each call, so its text is made under the language set last.
    QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("q"),
                    QMessageBox::Yes | QMessageBox::No);
    return box.button(QMessageBox::Yes)->text();
}

TEST(QtLanguage, MessageBoxButtonsSpeakTheProgramsLanguage)
{
    struct Case {
        int language;
        const char *yes;
    };
    // German stands first and last, so going back to an earlier language is covered too.
    const Case cases[] = {{common::LanguageGerman, "&Ja"},
                          {common::LanguageFrench, "&Oui"},
                          {common::LanguageItalian, "&Sì"},
                          {common::LanguageEnglish, "&Yes"},
                          {common::LanguageGerman, "&Ja"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        ASSERT_TRUE(common::ui::useQtLanguage(c.language));
        EXPECT_EQ(yesButtonText(), QString::fromUtf8(c.yes));
    }
    common::ui::useQtLanguage(common::LanguageEnglish);
}

TEST(QtLanguage, AnUnknownLanguageKeepsQtsEnglish)
{
    ASSERT_TRUE(common::ui::useQtLanguage(common::LanguageGerman));
    EXPECT_TRUE(common::ui::useQtLanguage(99));
    EXPECT_EQ(yesButtonText(), QStringLiteral("&Yes"));
}

} // namespace
