// The loco database program after a switch of its language: the decoder format and the
// decoder parameters of a loco are named in the new language.
#include "LocoBaseStartFixture.h"

#include "ProgrammingPanel.h"
#include "locobase/LocoPreferences.h"
#include "locobase/MeasureSettings.h"

#include <QLabel>

namespace {
class LocoBaseLanguage : public LocoBaseStart {};
} // namespace

TEST_F(LocoBaseLanguage, AfterALanguageSwitchTheFormatAndCvNamesAreInTheNewLanguage)
{
    struct Case {
        int languageAction;   // 0 German, 1 English, 2 Italian, 3 French
        const char *format, *firstCv, *parameter;
    };
    startWith("V 100");
    ASSERT_NE(program->programming(), nullptr);
    EXPECT_EQ(program->programming()->parameterCombo()->itemText(0).toStdString(), "CV 001:  Kurze Adresse");
    for (const Case &c : {Case{1, "DCC short,  28 steps", "CV 001:  Short address", "Parameter"},
                          Case{2, "DCC corto,  28 passi", "CV 001:  Indirizzo breve", "Parametro"},
                          Case{3, "DCC court,  28 crans", "CV 001:  Adresse courte", "Paramètre"},
                          Case{0, "DCC kurz,   28 FS", "CV 001:  Kurze Adresse", "Parameter"}}) {
        SCOPED_TRACE(c.languageAction);
        program->window()->languageActions[size_t(c.languageAction)]->trigger();
        // The form starts empty in the new window; the loco is chosen by its name again.
        form().setNameText(QStringLiteral("V 100"));
        program->nameEdited(QStringLiteral("V 100"));
        ASSERT_TRUE(program->book().editing());
        EXPECT_EQ(form().formatCombo()->currentText().toStdString(), c.format);
        ASSERT_GT(program->programming()->parameterCombo()->count(), 0);
        EXPECT_EQ(program->programming()->parameterCombo()->itemText(0).toStdString(), c.firstCv);
        EXPECT_EQ(program->programming()->parameterLabel()->text(), QStringLiteral("CV"));
        // An SX2 loco's parameters are named in the language too.
        form().setNameText(QStringLiteral("ICE 3"));
        program->nameEdited(QStringLiteral("ICE 3"));
        EXPECT_EQ(program->programming()->parameterLabel()->text().toStdString(), c.parameter);
    }
}

// Help in each language opens that language's page, and the page describes every command of
// the main window by the caption the program shows: Measure, Throttle, Registers, Print,
// Categories, Settings, and the SX1 decoder's read and write.
TEST_F(LocoBaseLanguage, TheHelpPageOfEachLanguageDescribesEveryCommand)
{
    QList<QUrl> opened;
    options.openUrl = [&](const QUrl &url) {
        opened << url;
        return true;
    };
    startWith("KVAMenu");
    for (int language = 1; language <= 4; ++language) {
        SCOPED_TRACE(language);
        program->setLanguage(language);
        program->window()->helpAction->trigger();
        ASSERT_EQ(opened.size(), language);
        const std::string page = bytesOf(opened.back().toLocalFile().toStdString());
        const std::string suffix[] = {"", "_EN", "_IT", "_FR"};
        EXPECT_TRUE(opened.back().toLocalFile().endsWith(QString::fromStdString("locobaseV3" + suffix[language - 1] + ".html")))
            << opened.back().toLocalFile().toStdString();
        for (int text : {138, 234, 342, 88, 278, 268, 47, 49, 181})
            EXPECT_NE(page.find(program->texts().text(text)), std::string::npos) << text << " " << program->texts().text(text);
        EXPECT_NE(page.find("SX1"), std::string::npos);
        EXPECT_NE(page.find("RorOD_V3~recovery.dat"), std::string::npos);
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

// The start-up window's text and the refusal of a service interval beyond 32767 minutes (on
// leaving the field and on a save) are in the language of the shipped files; German as before.
TEST_F(LocoBaseLanguage, StartupTextAndIntervalRefusalFollowTheLanguage)
{
    struct Case {
        int language;
        const char *startup, *refusal;
    };
    for (const Case &c : {Case{1, "Start: Lok-Datenbank", "Das Wartungsintervall darf höchstens 32767 Min.  sein."},
                          Case{2, "Starting: Locomotive database", "The service interval must not exceed 32767 min."},
                          Case{3, "Avvio: Database locomotive", "L'intervallo di manutenzione non può superare 32767 min."},
                          Case{4, "Démarrage : Base de locomotives", "L'intervalle d'entretien ne doit pas dépasser 32767 min."}}) {
        SCOPED_TRACE(c.language);
        program.reset();
        MeasurePreferences prefs;
        prefs.language = c.language;
        ASSERT_TRUE(writeMeasurePreferences((m_dir / kLocoPreferenceFileName).string(), prefs).ok);
        // A first start (no database yet) says so while the start-up window is up.
        fs::remove(m_dir / kLocoDatabaseFileName);
        QStringList startup;
        prompts.message = [&](const QString &, const QString &text) {
            messages << text;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *label = w->findChild<QLabel *>(QStringLiteral("startupText")); label && w->isVisible())
                    startup << label->text();
        };
        startWith("KVAMenu");
        EXPECT_EQ(startup.join(QLatin1Char('|')).toStdString(), c.startup);

        messages.clear();
        // 40000 reads back negative: refused as the field is left.
        type(form().intervalEdit(), QStringLiteral("40000"));
        EXPECT_EQ(messages.join('|').toStdString(), c.refusal);
        // 65636 reads back as 100: the save refuses it.
        messages.clear();
        form().setNameText(QStringLiteral("E 94"));
        program->nameEdited(QStringLiteral("E 94"));
        form().addressEdit()->setText(QStringLiteral("12"));
        form().delayEdit()->setText(QStringLiteral("5"));
        type(form().intervalEdit(), QStringLiteral("65636"));
        program->window()->saveAction->trigger();
        EXPECT_EQ(messages.join('|').toStdString(), c.refusal);
    }
}
