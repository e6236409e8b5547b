// The desk's message boxes speak the language the desk runs in.
#include "DeskTestSupport.h"

#include "DeskTimetableUi.h"

#include <QAction>

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

namespace opsdesk {
namespace {

using test::waitFor;

struct LoadRefusedRow {
    int language;
    const char *title, *text;
};

class DeskMessagesLanguageTest : public test::StartedDeskTest, public ::testing::WithParamInterface<LoadRefusedRow> {};

// A timetable is loaded only while the timetable is switched off; the refusal says so.
TEST_P(DeskMessagesLanguageTest, TimetableLoadRefusedWhileRunning)
{
    desk->SwitchLanguage(GetParam().language, true);
    desk->actions().action(7)->setChecked(true);
    desk->HandleMenuCommand(7);
    ASSERT_TRUE(waitFor([&] { return desk->timetable().running(); }));
    test::MessageBoxAnswerer answerer([](const QString &) { return QMessageBox::Ok; });
    desk->timetable().LoadTimetableFromMenu(QStringLiteral("other.fp3"));
    ASSERT_EQ(answerer.seen.size(), 1);
    EXPECT_EQ(answerer.titles[0].toStdString(), GetParam().title);
    EXPECT_EQ(answerer.seen[0].toStdString(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, DeskMessagesLanguageTest,
    ::testing::Values(
        LoadRefusedRow { 1, "Fahrplan laden", "Fahrplan laden kann nur bei ausgeschaltetem Fahrplan vorgenommen werden" },
        LoadRefusedRow { 2, "Load timetable", "A timetable can be loaded only while the timetable is switched off" },
        LoadRefusedRow { 4, "Charger un horaire",
                         "Un horaire ne peut \xC3\xAAtre charg\xC3\xA9 que lorsque l'horaire est arr\xC3\xAAt\xC3\xA9" }));

// Without the default window positions the start says so, in the language the desk runs in:
// the box waits until the desk's own language is read.
struct MissingPositionsRow {
    int language;
    const char *title, *text;
};

class DefaultPositionsLanguageTest : public test::DeskMissingFileTest,
                                     public ::testing::WithParamInterface<MissingPositionsRow> {};

TEST_P(DefaultPositionsLanguageTest, MissingFileIsReportedInTheDesksLanguage)
{
    const std::filesystem::path prefs = folder / "QX_PREF_opsdesk_V3.pref";
    std::string bytes;
    {
        std::ifstream in(prefs, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string german = "Sprache = 1";
    ASSERT_NE(bytes.find(german), std::string::npos);
    bytes.replace(bytes.find(german), german.size(), "Sprache = " + std::to_string(GetParam().language));
    std::ofstream(prefs, std::ios::binary) << bytes;
    makeDeskWithout("KALVORA_Default_V3.pref");
    test::MessageBoxAnswerer answerer([](const QString &) { return QMessageBox::Ok; });
    ASSERT_TRUE(desk->start());
    const qsizetype at = answerer.titles.indexOf(QString::fromUtf8(GetParam().title));
    ASSERT_GE(at, 0) << answerer.titles.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(answerer.seen[at].toStdString(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, DefaultPositionsLanguageTest,
    ::testing::Values(
        MissingPositionsRow { 1, "FEHLER", "Die Datei:  KALVORA_Default_V3.pref  wurde nicht gefunden" },
        MissingPositionsRow { 2, "ERROR", "The file:  KALVORA_Default_V3.pref  was not found" },
        MissingPositionsRow { 4, "ERREUR", "Le fichier :  KALVORA_Default_V3.pref  est introuvable" }));

// A preference file that cannot be saved at exit is said in the desk's language, under the
// desk's title of an error box.
struct PreferenceSaveRow {
    int languageCommand;
    const char *title, *why;
};

class PreferenceSaveLanguageTest : public test::StartedDeskTest, public ::testing::WithParamInterface<PreferenceSaveRow> {};

TEST_P(PreferenceSaveLanguageTest, AFailedSaveAtExitIsSaidInTheDesksLanguage)
{
    desk->HandleMenuCommand(GetParam().languageCommand);
    // A folder where the general preferences go: the save cannot replace it.
    const std::filesystem::path general = folder / std::string(common::kGeneralPreferencesFileName);
    std::filesystem::remove(general);
    std::filesystem::create_directory(general);
    test::MessageBoxAnswerer answerer([](const QString &) { return QMessageBox::Ok; });
    desk->ExitDesk(3);
    ASSERT_EQ(answerer.seen.size(), 1) << answerer.seen.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(answerer.titles[0].toStdString(), GetParam().title);
    const std::string text = answerer.seen[0].toStdString();
    EXPECT_NE(text.find(std::string(common::kGeneralPreferencesFileName)), std::string::npos) << text;
    EXPECT_NE(text.find(GetParam().why), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Languages, PreferenceSaveLanguageTest,
    ::testing::Values(PreferenceSaveRow { 29, "Fehler", "ein Ordner dieses Namens ist im Weg" },
                      PreferenceSaveRow { 30, "Error", "a folder of that name is in the way" },
                      PreferenceSaveRow { 32, "Erreur", "un dossier de ce nom g\xC3\xAAne" }));

} // namespace
} // namespace opsdesk
