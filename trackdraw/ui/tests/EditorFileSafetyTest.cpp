#include "EditorFixture.h"
#include "common/ui/ReadReportTestSupport.h"
#include <QFontMetrics>

#include <QDialog>
#include <QPlainTextEdit>

using namespace trackdraw;
using namespace trackdraw::test;
using common::ui::test::waitFor;

namespace {

namespace fs = std::filesystem;

// A file that is not a current diagram, as the issue reported it.
const std::string kOldDiagram = "Gleisbild V2\r\n1234, 7, 1, 12, 3, 0, 0,Gleis 3,0,1,\r\n";

QDialog *readReport()
{
    return common::ui::test::shownReadReport();
}

} // namespace

// "No" to the question about a file that is not a current diagram leaves the document
// where it was: its save never writes over the declined file.
TEST_F(Editor, AFileDeclinedAtTheStartIsNeverSavedOver)
{
    std::ofstream(file("Demo.bws"), std::ios::trunc) << kOldDiagram;
    QList<bool> answers{false, true}; // do not open it; then Yes to every later question
    prompts.askYesNo = [&](const QString &, const QString &text) {
        questions << text;
        return answers.size() > 1 ? answers.takeFirst() : answers.first();
    };
    EditorController &e = start();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_NE(e.document().path(), file("Demo.bws"));
    e.document().setModified(true);
    e.command(CmdSave);
    EXPECT_EQ(bytesOf(file("Demo.bws")), kOldDiagram);
    // The start-up document goes into its own folder, made as it is saved.
    EXPECT_EQ(e.document().path(), file("Stellwerk/Noname.bws"));
    EXPECT_EQ(bytesOf(file("Stellwerk/Noname.bws")), "KVA-GB-V3\r\n");
    EXPECT_FALSE(e.document().modified());
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(Editor, AFileDeclinedFromTheRecentFilesIsNeverSavedOver)
{
    std::ofstream(file("Other.bws")) << kOldDiagram;
    std::ofstream(file("QX_PREF_trackdraw_V3.pref")) << "[Dateien]\r\n1 = " << file("Other.bws") << "\r\n";
    QList<bool> answers{false, true};
    prompts.askYesNo = [&](const QString &, const QString &text) {
        questions << text;
        return answers.size() > 1 ? answers.takeFirst() : answers.first();
    };
    EditorController &e = start();
    const std::string demo = bytesOf(file("Demo.bws"));
    ASSERT_EQ(e.document().path(), file("Demo.bws"));
    QAction *recent = nullptr;
    for (int id = CmdFirstRecent; id <= CmdLastRecent; ++id)
        if (EditorActions::recentPath(e.actions().action(id)) == QString::fromStdString(file("Other.bws")))
            recent = e.actions().action(id);
    ASSERT_NE(recent, nullptr);
    recent->trigger();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].startsWith(QString::fromStdString(file("Other.bws"))));
    EXPECT_EQ(e.document().path(), file("Demo.bws"));
    e.document().setModified(true);
    e.command(CmdSave);
    EXPECT_EQ(bytesOf(file("Other.bws")), kOldDiagram);
    EXPECT_EQ(bytesOf(file("Demo.bws")), demo);
}

// "Yes" to the question about a file that is not a current diagram reads it; the plain
// Save that follows asks before it replaces that file, and "No" leaves it whole.
TEST_F(Editor, AFileOpenedDespiteItsFirstLineIsSavedOverOnlyAfterAQuestion)
{
    const std::string other = kOldDiagram + std::string(64 * 1024, 'x');
    std::ofstream(file("Other.bws"), std::ios::binary) << other;
    EditorController &e = start();
    openAnswer = QString::fromStdString(file("Other.bws"));
    e.command(CmdOpen);
    ASSERT_EQ(questions.size(), 1);
    ASSERT_EQ(e.document().path(), file("Other.bws"));
    yes = false;
    e.command(CmdSave);
    ASSERT_EQ(questions.size(), 2) << "the save asks";
    EXPECT_EQ(overwriteYesDefault.value(0, true), false);
    EXPECT_EQ(bytesOf(file("Other.bws")), other);
    yes = true;
    e.command(CmdSave);
    EXPECT_EQ(questions.size(), 3);
    EXPECT_EQ(bytesOf(file("Other.bws")).rfind("KVA-GB-V3\r\n", 0), 0u);
}

// Discard throws the changes away: the document that follows is not modified, so the
// quit asks nothing.
TEST_F(Editor, DiscardAtOpenAndNewLeavesAnUnmodifiedDocument)
{
    EditorController &e = start();
    saveAnswer = QMessageBox::Discard;
    openAnswer = QString::fromStdString(file("Demo.bws"));
    e.document().setModified(true);
    e.command(CmdOpen);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_FALSE(e.document().modified());

    e.document().setModified(true);
    e.command(CmdNew);
    ASSERT_EQ(questions.size(), 2);
    EXPECT_EQ(e.document().path(), "Noname.bws");
    EXPECT_FALSE(e.document().modified());

    saveAnswer = QMessageBox::Cancel;
    EXPECT_TRUE(e.quit());
    EXPECT_EQ(questions.size(), 2);
    // The main menu it starts has written its note before the folder goes.
    EXPECT_TRUE(waitFor([&] { return fs::exists(file("hubmenu-started")); }));
}

// SIGTERM while the start-up asks for the diagram ends the program there.
TEST_F(Editor, SigtermDuringTheStartUpQuestionEndsTheProgram)
{
    ctrl = true;
    EditorController *editor = nullptr;
    bool finished = false;
    prompts.chooseOpenFile = [&](const QString &, const QString &, const QString &, int) {
        ++openRequests;
        editor->endSession(); // what the program's SIGTERM handler runs
        return QString();
    };
    platform::DataFolder folder(file(""));
    folder.setResourcePath(KV_RESOURCE_DIR);
    EditorController e(folder, platform::SystemClock::instance(), {file("hubmenu-stub"), true, QSize(400, 300), {}},
                       prompts);
    editor = &e;
    QObject::connect(&e, &EditorController::finished, [&] { finished = true; });
    EXPECT_FALSE(e.start());
    EXPECT_EQ(openRequests, 1);
    EXPECT_TRUE(finished);
    ASSERT_NE(e.window(), nullptr);
    EXPECT_FALSE(e.window()->isVisible());
    EXPECT_FALSE(fs::exists(file("hubmenu-started")));
}

// What the reader skipped is shown in a window that stays until the user closes it.
// The window speaks the user's language, with the values the reader found; the log keeps
// the reader's English line.
TEST_F(Editor, SkippedRecordsAreShownInAWindowWhenTheDiagramIsOpened)
{
    struct Case {
        int language;
        const char *line2;
        const char *line3;
    };
    const Case cases[] = {
        {common::LanguageGerman, " Zeile 2: Adresse 200 au\u00DFerhalb von 0..127; Adresszuordnung entfernt",
         " Zeile 3: LED 0 au\u00DFerhalb von 1..511; Eintrag 1248 \u00FCbergangen"},
        {common::LanguageItalian, " riga 2: indirizzo 200 fuori da 0..127; assegnazione dell'indirizzo tolta",
         " riga 3: LED 0 fuori da 1..511; record 1248 saltato"},
    };
    EditorController &e = start();
    EXPECT_EQ(readReport(), nullptr); // the demo reads whole
    std::ofstream(file("Damaged.bws")) << "KVA-GB-V3\r\n1247, 2, 1, 100, 120, 200, 48, 40, 255, 3, 4,\r\n"
                                          "1248, 0,Null,1,5,1,\r\n 2, 3, 255, 0, 3, 6;\r\n";
    const QString name = QString::fromStdString(file("Damaged.bws"));
    for (const Case &c : cases) {
        e.switchLanguage(c.language);
        openAnswer = name;
        e.command(CmdOpen);
        ASSERT_TRUE(waitFor([] { return readReport() != nullptr; })) << c.language;
        QDialog *report = readReport();
        EXPECT_EQ(report->windowTitle(), e.texts().text(1181).c_str());
        const QString lines = report->findChild<QPlainTextEdit *>()->toPlainText();
        EXPECT_EQ(lines, name + QString::fromUtf8(c.line2) + QStringLiteral("\n") + name + QString::fromUtf8(c.line3))
            << c.language;
        report->close();
        ASSERT_TRUE(waitFor([] { return readReport() == nullptr; }));
    }
}

// Every sentence and field a reader's problem can name has its text in each shipped
// language, with the placeholders of its values; the English file holds the readers' wording.
TEST(EditorReadProblemTexts, EveryProblemHasItsTextInEachLanguage)
{
    for (int language = common::LanguageGerman; language <= common::LanguageFrench; ++language) {
        const std::string name = languageFileName(language);
        const common::ReadResult file = common::readFileBytes(std::string(KV_RESOURCE_DIR) + "/" + name);
        ASSERT_TRUE(file.ok) << name;
        EditorTexts texts;
        common::CollectingLog log;
        texts.storeBytes(file.bytes, name, log);
        const auto faults = common::readProblemTextFaults(
            [&](int offset) { return texts.text(kReadProblemTextBase + offset); }, language == common::LanguageEnglish);
        EXPECT_TRUE(faults.empty()) << name << ": " << faults.size() << " faults, first: " << faults.front();
    }
}

// A save of the diagram pair killed between its renames (the diagram replaced, its flag file
// not yet) is finished when the diagram is opened at the start, and the read report says so
// first.
TEST_F(Editor, ASaveKilledBetweenItsRenamesIsFinishedAtTheNextOpenAndReported)
{
    const std::string oldFlags = bytesOf(file("Demo.drm"));
    std::string newFlags = oldFlags;
    newFlags[0] = newFlags[0] == '1' ? '0' : '1';
    std::ofstream(file("Demo.drm.tmpAb12Cd"), std::ios::binary) << newFlags;
    std::ofstream(file(common::saveJournalPath("Demo.bws")), std::ios::binary)
        << "KV-SAVE-SET\nDemo.bws\tDemo.bws.tmpZz99Yy\nDemo.drm\tDemo.drm.tmpAb12Cd\nEND\n";
    EditorController &e = start();
    ASSERT_EQ(e.document().path(), file("Demo.bws"));
    EXPECT_EQ(bytesOf(file("Demo.drm")), newFlags);
    EXPECT_FALSE(fs::exists(file("Demo.drm.tmpAb12Cd")));
    EXPECT_FALSE(fs::exists(file(common::saveJournalPath("Demo.bws"))));
    ASSERT_TRUE(waitFor([] { return readReport() != nullptr; }));
    const QString lines = readReport()->findChild<QPlainTextEdit *>()->toPlainText();
    EXPECT_EQ(lines.section(QLatin1Char('\n'), 0, 0),
              QString::fromStdString(e.texts().text(1186)).arg(QString::fromStdString(file("Demo.bws"))));
    // The demo reads whole: the finished save is a note, titled as one, and shown whole.
    EXPECT_EQ(lines.count(QLatin1Char('\n')), 0) << lines.toStdString();
    EXPECT_EQ(readReport()->windowTitle(), QString::fromStdString(e.texts().text(1188)));
    auto *view = readReport()->findChild<QPlainTextEdit *>();
    ASSERT_TRUE(waitFor([&] { return view->viewport()->width() > 0; }));
    EXPECT_TRUE(view->lineWrapMode() != QPlainTextEdit::NoWrap ||
                QFontMetrics(view->font()).horizontalAdvance(lines) < view->viewport()->width())
        << "the line is cut";
    readReport()->close();
}
