#include "EditorTestSupport.h"
#include "common/ui/ReadReportTestSupport.h"

#include "JumpReportWindow.h"
#include "TimetableGridWindow.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QListWidget>
#include <QPointer>
#include <algorithm>
#include <fstream>
#include <QHeaderView>
#include <QScrollBar>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QLayout>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace schededit;
using namespace schededit::test;

namespace {

struct GridWindowFixture : EditorFixture {
    GridWindowFixture() : EditorFixture(false)
    {
        editor->start();
        grid = editor->gridWindow();
    }
    TimetableGridWindow *grid = nullptr;
};

TEST(GridWindow, ShowsThirteenColumnsWithLineNumbersAndTheGroupPanel)
{
    GridWindowFixture f;
    EditGridView &view = f.grid->view();
    EXPECT_EQ(view.model()->columnCount(), 14);
    EXPECT_EQ(view.model()->rowCount(), 1999);
    EXPECT_EQ(view.model()->headerData(13, Qt::Horizontal).toString(), QStringLiteral("Kommentar"));
    EXPECT_EQ(view.columnWidth(0), 1);
    EXPECT_EQ(view.columnWidth(4), 270);
    EXPECT_EQ(view.model()->index(0, 1).data().toString(), QStringLiteral("   1"));
    auto *panels = f.editor->mainWindow()->findChild<QStackedWidget *>(QStringLiteral("promptPanels"));
    ASSERT_NE(panels, nullptr);
    EXPECT_EQ(panels->currentWidget(), f.editor->mainWindow()->groupPanel());
    EXPECT_EQ(f.grid->grid().currentColumn(), col::Group);
}

// The palette's button of a command the desk does not run (LN) is disabled by its id,
// whatever the language calls it; the loco commands beside it stay enabled.
TEST(GridWindow, ThePaletteDisablesACommandTheDeskDoesNotRunInEveryLanguage)
{
    for (int language : {1, 2, 3, 4}) {
        SCOPED_TRACE(language);
        EditorFixture f(false);
        std::ofstream(f.file("QX_PREF_schededit_V3.pref")) << "[Sprache]\r\nSprache = " << language << "\r\n";
        f.editor->start();
        QWidget *panel = f.editor->mainWindow()->findChild<QWidget *>(QStringLiteral("commandsL"));
        ASSERT_NE(panel, nullptr);
        // LN is the eleventh command of group L, LF the fifth.
        auto *stop = panel->findChild<QAction *>(QStringLiteral("command686"));
        auto *drive = panel->findChild<QAction *>(QStringLiteral("command680"));
        ASSERT_NE(stop, nullptr);
        ASSERT_NE(drive, nullptr);
        EXPECT_FALSE(stop->isEnabled()) << stop->text().toStdString();
        EXPECT_TRUE(drive->isEnabled()) << drive->text().toStdString();
    }
}

// At start, at the window's default size, the line numbers are in view and every field
// of the toolbar shows (none is left in the toolbar's overflow).
TEST(GridWindow, AtStartTheLineNumbersAndEveryToolbarFieldShow)
{
    EditorFixture f(true);
    f.editor->start();
    EditorMainWindow *main = f.editor->mainWindow();
    main->show();
    ASSERT_TRUE(waitFor([&] { return main->isVisible(); }));
    QApplication::processEvents();
    EditGridView &view = f.editor->gridWindow()->view();
    EXPECT_GE(view.columnViewportPosition(col::Line), 0);
    for (const char *name : {"routeListBox", "skipCommentBox", "locoName", "sequenceNumber"}) {
        auto *w = main->findChild<QWidget *>(QString::fromLatin1(name));
        ASSERT_NE(w, nullptr) << name;
        EXPECT_TRUE(w->isVisible()) << name << " at width " << main->width();
    }
}

// A timetable that could not be read whole is reported as it is opened, each line with
// its file, number and why, in a window the user can read.
TEST(GridWindow, DamagedLinesAreShownInAWindowWhenTheTimetableOpens)
{
    EditorFixture f(true);
    const std::string original = f.bytes("Fahrplan/DEMO.FP3");
    const size_t lines = size_t(std::count(original.begin(), original.end(), '\n'));
    std::ofstream(f.file("Fahrplan/DEMO.FP3"), std::ios::binary)
        << original << " 1, 65537,,Flagge,setzen,Flg,1,,,,,0,0,,21,7,\r\n 1,     5,,Flagge,setzen\r\n";
    f.editor->start();
    QDialog *report = nullptr;
    ASSERT_TRUE(waitFor([&] { return (report = common::ui::test::shownReadReport()) != nullptr; }));
    EXPECT_TRUE(report->windowTitle().contains(QStringLiteral("DEMO.FP3"))) << report->windowTitle().toStdString();
    const QString shown = common::ui::test::readReportText(report);
    // In the interface's language (German), the field named in it too.
    EXPECT_TRUE(shown.contains(
        QString::fromUtf8("DEMO.FP3 Zeile %1: Zeilennummer 65537 au\u00DFerhalb von -32768..32767; Zeile \u00FCbergangen")
            .arg(lines + 1)))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("DEMO.FP3 Zeile %1: nur 4 von 16 Feldern abgeschlossen").arg(lines + 2)))
        << shown.toStdString();
    // The log keeps the reader's English lines.
    EXPECT_TRUE(f.log.contains("DEMO.FP3, line " + std::to_string(lines + 1) + ": line number 65537"));
    report->close();
}

} // namespace

TEST(JumpReport, TheEntrysKindLetterNamesItsCell)
{
    struct Case {
        QString entry;
        int line, column;
    };
    for (const Case &c : {Case{QStringLiteral("Zeile   0007  ->  J  Dann-Zeile"), 7, col::Then},
                          Case{QStringLiteral("  Zeile   0012  ->  N  Sonst-Zeile "), 12, col::Else},
                          Case{QStringLiteral("Zeile   1999  ->  G  Gehe zu"), 1999, col::Value1},
                          Case{QStringLiteral("Zeile   0004  ->  <  ge\u00e4nderte Stelle"), 4, col::Command},
                          Case{QStringLiteral("Zeile   0004  ->  X  etwas"), 4, 0}}) {
        EXPECT_EQ(jumpReportLine(c.entry), c.line) << c.entry.toStdString();
        EXPECT_EQ(jumpReportColumn(c.entry), c.column) << c.entry.toStdString();
    }
}

TEST(GridWindow, AnInsertedLineKeepsTheDemoJumpsAndCuttingItRestoresTheFile)
{
    EditorFixture f(true);
    f.editor->start();
    TimetableGridWindow *window = f.editor->gridWindow();
    const std::string original = f.bytes("Fahrplan/DEMO.FP3");
    TimetableDocument &doc = f.editor->document();
    doc.currentLine = 3;
    window->grid().SetGridCell(3, col::Group);
    f.editor->HandleMenuCommand(cmd::InsertLine);
    // The wait on the entry block (line 6, now 7) still loops on itself and goes on to 7, now 8.
    EXPECT_EQ(doc.at(1, 7)->thenLine, 8);
    EXPECT_EQ(doc.at(1, 7)->elseLine, 7);
    EXPECT_EQ(doc.at(1, 2)->thenLine, 3); // before the insert: unchanged
    EXPECT_EQ(doc.at(1, 13)->value1, "2");
    EXPECT_TRUE(doc.modified);
    f.editor->HandleMenuCommand(cmd::CutLine);
    doc.currentLine = 0;
    window->grid().SetGridCell(0, col::Group);
    f.editor->HandleMenuCommand(cmd::Save);
    EXPECT_EQ(f.bytes("Fahrplan/DEMO.FP3"), original);
}

// The command buttons below the grid show their whole captions in every language: a
// group's buttons are as wide as its longest caption needs.
TEST(GridWindowButtons, EveryCommandButtonShowsItsWholeCaptionInEveryLanguage)
{
    for (int language = 1; language <= 4; ++language) {
        SCOPED_TRACE(language);
        test::EditorFixture f(false);
        std::ofstream(f.file("QX_PREF_schededit_V3.pref")) << "[Sprache]\r\nSprache = " << language << "\r\n";
        f.editor->start();
        auto *panels = f.editor->mainWindow()->findChild<QStackedWidget *>(QStringLiteral("commandPanels"));
        ASSERT_NE(panels, nullptr);
        // Each group's panel at the least width the window gives it.
        QStringList shown;
        for (int i = 0; i < panels->count(); ++i) {
            QWidget *panel = panels->widget(i);
            panel->resize(panel->minimumSizeHint().width(), panels->height());
            panel->layout()->activate();
            for (const QToolButton *button : panel->findChildren<QToolButton *>()) {
                EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
                shown << button->text();
            }
        }
        EXPECT_GT(shown.size(), 100);
        // Each caption is the whole command name with its key letter in brackets.
        const CommandCatalogue &catalogue = f.editor->catalogue();
        for (char g = 'A'; g <= 'Z'; ++g)
            for (char c = '0'; c <= 'Z'; ++c)
                if (catalogue.commandExists(g, c)) {
                    const std::string caption = paletteCaption(catalogue.cell(g, c, CommandCatalogue::Name),
                                                               catalogue.number(g, c, CommandCatalogue::Key));
                    EXPECT_TRUE(shown.contains(QString::fromStdString(caption))) << g << c << " " << caption;
                }
    }
}
