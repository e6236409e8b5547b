/*
 * Drives the editor through its menu commands to check the import of older timetables and the
 * printing of a sequence to PDF. A test queues file names or sets a dialog callback first, because
 * the command asks for them while it runs, then reads the document, the recorded messages or the
 * written file. The import tests write their own small input files. The print tests share a
 * fixture that fills a few lines of sequence 1 and sends the printer's output to out.pdf, whose
 * text is then searched.
 */
#include "EditorTestSupport.h"

#include "PrintDialog.h"
#include "TimetableGridWindow.h"
#include "common/Cp1252.h"
#include "common/ui/QtTestSupport.h"

#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace import_and_print_test {

using namespace schededit;
using namespace schededit::test;

TEST(Import, AMissingFileLeavesTheTimetableAndItsName)
{
    EditorFixture f;
    f.editor->start();
    const size_t lines = f.editor->document().indexedCount();
    // No file of this name is created, so the import has to fail after the name was chosen; one
    // message is the only trace it may leave.
    f.dialogs.fileNames.push_back(QStringLiteral("Fehlt.fpw"));
    f.editor->HandleMenuCommand(cmd::ImportOld);
    ASSERT_EQ(f.dialogs.messages.size(), 1u);
    EXPECT_EQ(f.editor->document().indexedCount(), lines);
    EXPECT_EQ(f.editor->fileName(), "Fahrplan/DEMO.FP3");
    EXPECT_FALSE(f.editor->document().modified);
}

TEST(Import, AnOlderTimetableBecomesTheModifiedFp3UnderItsNewName)
{
    EditorFixture f(false);
    f.editor->start();
    std::ofstream(f.file("Alt.FPW"), std::ios::binary)
        << common::utf8ToCp1252("1,0,,BR 01,Bergfahrt,,,,,,,0,0,,\r\n"
                                "1,1,,Lok,Pfiff aktivieren,,,Lok,BR 01,,,0,0,,\r\n"
                                "1,2,,SX-Adresse,Bit setzen (1 von 8),Adr,7,,,Bit,2,0,0,\r\n");
    f.dialogs.fileNames.push_back(QStringLiteral("Alt.FPW"));
    f.editor->HandleMenuCommand(cmd::ImportOld);
    EXPECT_EQ(f.editor->fileName(), "Alt.fp3");
    EXPECT_TRUE(f.editor->document().modified);
    EXPECT_TRUE(f.editor->mainWindow()->windowTitle().endsWith(QStringLiteral("Alt.fp3")));
    // An ASSERT, because the next check dereferences the pointer.
    ASSERT_NE(f.editor->document().at(1, 1), nullptr);
    // The record itself holds no 41: the import has to find the id for the command.
    EXPECT_EQ(f.editor->document().at(1, 1)->commandId, 41);
    EXPECT_EQ(f.editor->gridWindow()->grid().text(0, col::Command), "Pfiff aktivieren");
    EXPECT_EQ(f.editor->document().currentLocoName, "BR 01");
    // The SX address line took the bus 1 (no diagram read) and the note says so.
    EXPECT_EQ(f.editor->document().at(1, 2)->value2, "1");
    // A successful import also leaves one message, so the count is 1 here and not 0.
    ASSERT_EQ(f.dialogs.messages.size(), 1u);
    EXPECT_EQ(f.dialogs.messages[0].title, QStringLiteral("Alten Fahrplan importieren"));
    // The first save offers the new name.
    f.dialogs.fileNames.push_back(QStringLiteral("Alt.fp3"));
    f.editor->HandleMenuCommand(cmd::Save);
    EXPECT_EQ(f.dialogs.proposedNames.back(), QStringLiteral("Alt.fp3"));
    EXPECT_TRUE(f.exists("Alt.fp3"));
    EXPECT_FALSE(f.editor->document().modified);
}

// A line whose number does not fit its field is skipped and shown in the read report;
// the sequence's header (loco and title) stays.
TEST(Import, ALineNumberOutsideItsFieldIsSkippedShownAndLeavesTheHeader)
{
    EditorFixture f(false);
    f.editor->start();
    std::ofstream(f.file("Alt.fpw"), std::ios::binary) << "1,0,,BR 01,Bergfahrt,,,,,,,0,0,,\r\n"
                                                          "1,65536,,Lok,Nothalt,,,Lok,BR 01,,,0,0,,\r\n";
    f.dialogs.fileNames.push_back(QStringLiteral("Alt.fpw"));
    f.editor->HandleMenuCommand(cmd::ImportOld);
    const TimetableAction *header = f.editor->document().at(1, 0);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->groupName, "BR 01");
    EXPECT_EQ(header->commandName, "Bergfahrt");
    EXPECT_EQ(f.editor->document().currentLocoName, "BR 01");
    const QString shown = takeReadReport().second;
    EXPECT_TRUE(shown.contains(QString::fromUtf8("Alt.fpw Zeile 2: Zeilennummer 65536 au\u00DFerhalb von -32768..32767; "
                                                 "Zeile \u00FCbergangen")))
        << shown.toStdString();
}

namespace {

// The marker row of a run of empty lines (the text extraction shortens its blanks).
QRegularExpression marker(int line)
{
    // The number is padded to four digits: marker(4) matches "0004", one or more blanks and then
    // 80 dashes.
    return QRegularExpression(QStringLiteral("%1 +-{80}").arg(line, 4, 10, QLatin1Char('0')));
}

// An editor whose timetable is filled in code, with the printer replaced by a PDF file in the
// fixture's directory. A test still has to set the answer of the print dialog before it prints.
struct PrintFixture : EditorFixture {
    PrintFixture() : EditorFixture(false)
    {
        editor->start();
        TimetableDocument &doc = editor->document();
        for (int line : {1, 2, 3, 10}) {
            TimetableAction a;
            a.sequence = 1;
            a.line = int16_t(line);
            a.letters = {'T', 'B'};
            a.groupName = "Teste";
            a.commandName = "Block";
            a.value1 = std::to_string(line);
            a.thenLine = 25;
            a.commandId = int16_t(editor->catalogue().number('T', 'B', CommandCatalogue::Id));
            // Appending alone does not place the action: the value append returns has to be
            // indexed under its sequence and line.
            doc.index(1, line, doc.append(a));
        }
        choosePrinter = [this](QPrinter &printer, bool) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(file("out.pdf")));
            return true;
        };
    }
    // Plays the print dialog: the orientation and the lines typed.
    void answer(bool portrait, const QString &first, const QString &last)
    {
        // Captures by value, since the dialog runs after answer() has returned and its string
        // arguments may be gone by then.
        runDialog = [=](QDialog &d) {
            // Only portrait is ever set; with false the dialog keeps the orientation it opened
            // with.
            if (portrait)
                d.findChild<QRadioButton *>(QStringLiteral("portrait"))->setChecked(true);
            d.findChild<QLineEdit *>(QStringLiteral("firstLine"))->setText(first);
            d.findChild<QLineEdit *>(QStringLiteral("lastLine"))->setText(last);
            return true;
        };
    }
    QString pdfText()
    {
        return common::ui::test::pdfText(QString::fromStdString(file("out.pdf")));
    }
};

} // namespace

TEST(Print, TheSequenceGoesToPdfWithItsRowsAndMarkers)
{
    PrintFixture f;
    f.answer(false, QStringLiteral("1"), QStringLiteral("1999"));
    f.editor->HandleMenuCommand(cmd::Print);
    ASSERT_TRUE(f.exists("out.pdf"));
    const QString text = f.pdfText();
    for (const char *row : {"0001", "0002", "0003", "0010", "0025"})
        EXPECT_TRUE(text.contains(QLatin1String(row))) << row;
    // The run 4 to 9 is printed as one marker carrying its first number, so 0004 appears and 0005
    // does not.
    EXPECT_TRUE(text.contains(marker(4)));
    EXPECT_TRUE(text.contains(marker(11)));
    EXPECT_FALSE(text.contains(QStringLiteral("0005")));
    EXPECT_TRUE(text.contains(QStringLiteral("Sequenz: 1")));
    EXPECT_TRUE(f.dialogs.messages.empty());
}

// The print job is named in the editor's language; German as before.
TEST(Print, TheJobIsNamedInTheLanguage)
{
    PrintFixture f;
    f.answer(false, QStringLiteral("1"), QStringLiteral("1999"));
    QStringList jobs;
    // Copied before choosePrinter is replaced below; a call through the member would make the new
    // callback call itself.
    const auto toPdf = f.choosePrinter;
    f.choosePrinter = [&](QPrinter &printer, bool withDialog) {
        // The name is read at the moment the printer is chosen, so the editor has to set it before
        // that call.
        jobs << printer.docName();
        return toPdf(printer, withDialog);
    };
    // In the order of the language commands: entry 0 belongs to LanguageFirst, entry 3 to
    // LanguageFirst + 3.
    const char *const expected[] = {"Fahrplan", "Timetable", "Orario", "Horaire"};
    for (int language = 0; language < 4; ++language) {
        SCOPED_TRACE(language);
        f.editor->HandleMenuCommand(cmd::LanguageFirst + language);
        jobs.clear();
        f.editor->HandleMenuCommand(cmd::Print);
        // Joining with a bar makes a second job in the same pass fail the comparison, as does a
        // missing one.
        EXPECT_EQ(jobs.join(QLatin1Char('|')).toStdString(), expected[language]);
    }
}

TEST(Print, PortraitAndLinesTypedBeyondTheTimetablePrint)
{
    PrintFixture f;
    f.answer(true, QStringLiteral("0"), QStringLiteral("9999"));
    f.editor->HandleMenuCommand(cmd::PrintDefault);
    ASSERT_TRUE(f.exists("out.pdf"));
    const QString text = f.pdfText();
    EXPECT_TRUE(text.contains(QStringLiteral("0001")));
    EXPECT_TRUE(text.contains(marker(11)));

    // Lines typed outside 1..1999 are kept within them.
    PrintDialog dialog(f.editor->texts(), 2);
    dialog.findChild<QLineEdit *>(QStringLiteral("firstLine"))->setText(QStringLiteral("0"));
    dialog.findChild<QLineEdit *>(QStringLiteral("lastLine"))->setText(QStringLiteral("5000"));
    dialog.findChild<QRadioButton *>(QStringLiteral("sequenceByNumber"))->setChecked(true);
    dialog.findChild<QLineEdit *>(QStringLiteral("sequenceNumber"))->setText(QStringLiteral("7"));
    const PrintRange range = dialog.range();
    EXPECT_EQ(range.firstLine, 1);
    EXPECT_EQ(range.lastLine, 1999);
    // Unlike the line numbers, the sequence is not moved to the nearest bound: 7 typed into this
    // dialog, built with 2, comes out as 0.
    EXPECT_EQ(range.firstSequence, 0);
}

TEST(Print, ACancelledDialogOrAnEmptyTimetablePrintsNothing)
{
    PrintFixture f;
    f.runDialog = [](QDialog &) { return false; };
    f.editor->HandleMenuCommand(cmd::Print);
    EXPECT_FALSE(f.exists("out.pdf"));
    EditorFixture empty(false);
    empty.editor->start();
    int asked = 0;
    // Counts the call and accepts the dialog, as ++asked is above 0. A count of 0 therefore shows
    // that the command stopped before asking, not that the dialog was cancelled.
    empty.runDialog = [&](QDialog &) { return ++asked > 0; };
    empty.editor->HandleMenuCommand(cmd::Print);
    EXPECT_EQ(asked, 0);
}

} // namespace import_and_print_test
