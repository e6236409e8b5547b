// The loco database program after a switch of its language: the decoder format and the
// decoder parameters of a loco are named in the new language.
#include "LocoBaseStartFixture.h"

#include "ProgrammingPanel.h"

namespace {
class LocoBaseLanguage : public LocoBaseStart {};
} // namespace

TEST_F(LocoBaseLanguage, AfterALanguageSwitchTheFormatAndCvNamesAreInTheNewLanguage)
{
    struct Case {
        int languageAction;   // 0 German, 1 English, 2 Italian, 3 French
        const char *format, *firstCv;
    };
    startWith("V 100");
    ASSERT_NE(program->programming(), nullptr);
    EXPECT_EQ(program->programming()->parameterCombo()->itemText(0).toStdString(), "CV 001:  Kurze Adresse");
    for (const Case &c : {Case{1, "DCC short,  28 steps", "CV 001:  Short address"},
                          Case{2, "DCC corto,  28 passi", "CV 001:  Indirizzo breve"},
                          Case{3, "DCC court,  28 crans", "CV 001:  Adresse courte"},
                          Case{0, "DCC kurz,   28 FS", "CV 001:  Kurze Adresse"}}) {
        SCOPED_TRACE(c.languageAction);
        program->window()->languageActions[size_t(c.languageAction)]->trigger();
        // The form starts empty in the new window; the loco is chosen by its name again.
        form().setNameText(QStringLiteral("V 100"));
        program->nameEdited(QStringLiteral("V 100"));
        ASSERT_TRUE(program->book().editing());
        EXPECT_EQ(form().formatCombo()->currentText().toStdString(), c.format);
        ASSERT_GT(program->programming()->parameterCombo()->count(), 0);
        EXPECT_EQ(program->programming()->parameterCombo()->itemText(0).toStdString(), c.firstCv);
    }
}
