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
#include <QMouseEvent>
#include <QPointer>
#include <algorithm>
#include <fstream>
#include <QHeaderView>
#include <QScrollBar>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QKeyEvent>
#include <gtest/gtest.h>

using namespace schededit;
using namespace schededit::test;

namespace {

// Presses and releases a key on a widget as the keyboard does.
void keyClick(QWidget *w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString &text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(w, &release);
}

struct GridWindowFixture : EditorFixture {
    GridWindowFixture() : EditorFixture(false)
    {
        editor->start();
        grid = editor->gridWindow();
    }
    // Where the keyboard goes: the editor over the current cell, else the grid itself.
    QWidget *target() const
    {
        QWidget *editorWidget = grid->view().currentEditor();
        if (auto *box = qobject_cast<QComboBox *>(editorWidget); box && box->isEditable())
            return box->lineEdit();
        return editorWidget ? editorWidget : &grid->view();
    }
    void keys(const QString &text)
    {
        for (const QChar c : text)
            keyClick(target(), c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - 'A') : Qt::Key_0 + (c.unicode() - '0'),
                     Qt::NoModifier, QString(c));
    }
    void tab() { keyClick(target(), Qt::Key_Tab); }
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

TEST(GridWindow, ALineTypedCellByCellIsSavedWithItsDefaults)
{
    GridWindowFixture f;
    f.keys(QStringLiteral("b"));
    auto *panels = f.editor->mainWindow()->findChild<QStackedWidget *>(QStringLiteral("promptPanels"));
    EXPECT_EQ(panels->currentIndex(), 1); // the commands of group B
    f.keys(QStringLiteral("a"));
    ASSERT_EQ(f.grid->grid().currentColumn(), col::Value1);
    f.keys(QStringLiteral("12"));
    f.tab();
    ASSERT_EQ(f.grid->grid().currentColumn(), col::Value2);
    f.keys(QStringLiteral("BR01"));
    f.tab();
    EXPECT_EQ(f.grid->grid().currentColumn(), col::Then);
    f.tab();
    f.tab();
    f.tab();
    EXPECT_EQ(f.grid->grid().currentRow(), 1);
    EXPECT_EQ(f.grid->grid().currentColumn(), col::Group);
    EXPECT_TRUE(f.dialogs.messages.empty());

    f.editor->HandleMenuCommand(cmd::Save); // to the timetable the preferences name
    const std::string bytes = f.bytes("Fahrplan/DEMO.FP3");
    EXPECT_NE(bytes.find(" 1,     1,,Block,anfordern f\xfcr Lok,Blk,12,Lok,BR01,,,2,1,,5,"), std::string::npos)
        << bytes;
    EXPECT_NE(bytes.find(" 1,     0,,BR01,"), std::string::npos) << bytes;
}

TEST(GridWindow, AFourLineSequenceWrittenByKeyboardComesBackTheSameAfterSaveAndOpen)
{
    GridWindowFixture f;
    // Request block 12 for BR01, wait 5 seconds, drive BR01 at step 80, jump back to line 1.
    f.keys(QStringLiteral("ba12"));
    f.tab();
    f.keys(QStringLiteral("BR01"));
    for (int i = 0; i < 4; ++i)
        f.tab();
    f.keys(QStringLiteral("iw"));
    f.tab();
    f.keys(QStringLiteral("5"));
    f.tab();
    f.tab();
    f.keys(QStringLiteral("lf80"));
    for (int i = 0; i < 5; ++i)
        f.tab();
    f.keys(QStringLiteral("gn1"));
    f.tab();
    f.tab();
    ASSERT_EQ(f.grid->grid().currentRow(), 4);
    EXPECT_TRUE(f.dialogs.messages.empty());

    QStringList before;
    QAbstractItemModel *model = f.grid->view().model();
    for (int row = 0; row < 5; ++row)
        for (int c = 1; c < col::Count; ++c)
            before << model->index(row, c).data().toString();
    EXPECT_EQ(before.mid(13 * 2, 13).join(QLatin1Char('|')).toStdString(),
              "   3||Lok|fahren auf Fahrstufe|FS|80|Lok|BR01|||||");
    f.editor->HandleMenuCommand(cmd::Save);
    f.dialogs.fileNames.push_back(QStringLiteral("Fahrplan/DEMO.FP3"));
    f.editor->HandleMenuCommand(cmd::Open);
    QStringList after;
    for (int row = 0; row < 5; ++row)
        for (int c = 1; c < col::Count; ++c)
            after << model->index(row, c).data().toString();
    EXPECT_EQ(after, before);
    EXPECT_TRUE(f.dialogs.messages.empty());
    EXPECT_TRUE(f.log.lines().empty()) << f.log.lines().front();
}

TEST(GridWindow, AWrongValueIsRefusedWithItsMessage)
{
    GridWindowFixture f;
    f.keys(QStringLiteral("ba0"));
    f.tab();
    ASSERT_EQ(f.dialogs.messages.size(), 1u);
    EXPECT_EQ(f.dialogs.messages[0].title, QStringLiteral("Parameter 1"));
    EXPECT_EQ(f.grid->view().model()->index(0, col::Value1).data().toString(), QString());
    EXPECT_EQ(f.grid->grid().currentColumn(), col::Value1); // the cursor stays for the correction
}

// A listed loco typed into a loco cell and left with Tab stays in its own cell: the
// drop-down's match, reported as the editor closes, does not follow the cursor.
TEST(GridWindow, ATypedLocoLeftWithTabStaysInItsCell)
{
    GridWindowFixture f;
    f.editor->mainWindow()->show();
    f.editor->mainWindow()->activateWindow();
    f.keys(QStringLiteral("ba12"));
    f.tab();
    ASSERT_EQ(f.grid->grid().currentColumn(), col::Value2);
    QWidget *locoEditor = f.target();
    QPointer<QComboBox> box = qobject_cast<QComboBox *>(f.grid->view().currentEditor());
    ASSERT_TRUE(box);
    for (const QChar c : QStringLiteral("E 94"))
        keyClick(locoEditor, c == QLatin1Char(' ') ? Qt::Key_Space : c.isLetter() ? Qt::Key_E : Qt::Key_0 + (c.unicode() - '0'),
                 Qt::NoModifier, QString(c));
    f.tab();
    ASSERT_EQ(f.grid->grid().currentColumn(), col::Then);
    // As the editor closes, the drop-down reports the item its text matches (Qt does so
    // when the field loses the focus).
    if (box)
        Q_EMIT box->activated(box->findText(QStringLiteral("E 94")));
    QApplication::processEvents();
    QAbstractItemModel *model = f.grid->view().model();
    EXPECT_EQ(model->index(0, col::Value2).data().toString(), QStringLiteral("E 94"));
    EXPECT_NE(model->index(0, col::Then).data().toString(), QStringLiteral("E 94"));
    f.tab();
    f.tab();
    f.tab();
    QApplication::processEvents();
    EXPECT_NE(model->index(0, col::Comment).data().toString(), QStringLiteral("E 94"));
    EXPECT_TRUE(f.dialogs.messages.empty()) << f.dialogs.messages[0].text.toStdString();
}

// A character the timetable file cannot hold is refused as it is typed into a cell or
// into the loco field.
TEST(GridWindow, TextFieldsRefuseCharactersTheTimetableCannotHold)
{
    GridWindowFixture f;
    f.keys(QStringLiteral("ba12"));
    f.tab();
    ASSERT_EQ(f.grid->grid().currentColumn(), col::Value2);
    QWidget *cell = f.target();
    for (const QChar c : QStringLiteral("Łé"))
        keyClick(cell, Qt::Key_unknown, Qt::NoModifier, QString(c));
    f.tab();
    EXPECT_EQ(f.grid->view().model()->index(0, col::Value2).data().toString(), QStringLiteral("é"));

    auto *loco = f.editor->mainWindow()->findChild<QComboBox *>(QStringLiteral("locoName"));
    ASSERT_NE(loco, nullptr);
    loco->setEditText(QString());
    for (const QChar c : QStringLiteral("Łx"))
        keyClick(loco->lineEdit(), Qt::Key_unknown, Qt::NoModifier, QString(c));
    EXPECT_EQ(loco->currentText(), QStringLiteral("x"));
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

// The sequence number field and the sequence list both switch the grid to the sequence
// they show; what is typed goes into that sequence.
TEST(GridWindow, TheSequenceFieldAndListSwitchSequences)
{
    EditorFixture f(true);
    f.editor->start();
    TimetableGridWindow *grid = f.editor->gridWindow();
    QAbstractItemModel *model = grid->view().model();
    ASSERT_EQ(f.editor->document().currentSequence, 1);
    EXPECT_EQ(model->index(0, col::Comment).data().toString(), QStringLiteral("Pendelzug zwischen Gleis 1 und Gleis 2"));

    auto *number = f.editor->mainWindow()->findChild<QSpinBox *>(QStringLiteral("sequenceNumber"));
    ASSERT_NE(number, nullptr);
    keyClick(number, Qt::Key_Up);
    EXPECT_EQ(f.editor->document().currentSequence, 2);
    EXPECT_EQ(model->index(0, col::Comment).data().toString(), QStringLiteral("Schranke und Beleuchtung"));
    EXPECT_TRUE(f.log.lines().empty() || f.log.lines().back().find("not built") == std::string::npos);

    auto *list = f.editor->mainWindow()->findChild<QComboBox *>(QStringLiteral("sequenceTitles"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->currentIndex(), 1);
    keyClick(list, Qt::Key_Up);
    EXPECT_EQ(f.editor->document().currentSequence, 1);
    EXPECT_EQ(number->value(), 1);
    EXPECT_EQ(model->index(0, col::Comment).data().toString(), QStringLiteral("Pendelzug zwischen Gleis 1 und Gleis 2"));
}

// Leaving the loco field: another loco than the current one offers to replace it; in a
// sequence without a loco the first one typed gives the sequence its header.
TEST(GridWindow, LeavingTheLocoFieldReplacesOrSetsTheSequencesLoco)
{
    {
        EditorFixture f(true);
        std::vector<QString> offered;
        f.runDialog = [&](QDialog &dialog) {
            for (auto *box : dialog.findChildren<QComboBox *>())
                offered.push_back(box->currentText());
            return false;
        };
        f.editor->start();
        ASSERT_EQ(f.editor->document().currentLocoName, "BR 01");
        auto *loco = f.editor->mainWindow()->findChild<QComboBox *>(QStringLiteral("locoName"));
        loco->setEditText(QString());
        for (const QChar c : QStringLiteral("E 94"))
            keyClick(loco->lineEdit(), Qt::Key_unknown, Qt::NoModifier, QString(c));
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(loco->lineEdit(), &out);
        ASSERT_EQ(offered.size(), 2u) << "the replace-loco dialog";
        EXPECT_EQ(offered[0], QStringLiteral("BR 01"));
        EXPECT_EQ(offered[1], QStringLiteral("E 94"));
        EXPECT_EQ(f.editor->document().currentLocoName, "E 94");
        EXPECT_EQ(f.editor->document().at(1, 0)->groupName, "BR 01") << "cancelled: the header stays";
    }
    {
        GridWindowFixture f;
        auto *loco = f.editor->mainWindow()->findChild<QComboBox *>(QStringLiteral("locoName"));
        for (const QChar c : QStringLiteral(" E 94 "))
            keyClick(loco->lineEdit(), Qt::Key_unknown, Qt::NoModifier, QString(c));
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(loco->lineEdit(), &out);
        ASSERT_NE(f.editor->document().at(1, 0), nullptr);
        EXPECT_EQ(f.editor->document().at(1, 0)->groupName, "E 94");
        EXPECT_EQ(f.editor->document().currentLocoName, "E 94");
    }
}

TEST(GridWindow, CtrlKeysInsertCutAndUndoLines)
{
    GridWindowFixture f;
    f.keys(QStringLiteral("kk"));
    QAbstractItemModel *model = f.grid->view().model();
    const QString group = model->index(0, col::Group).data().toString();
    ASSERT_FALSE(group.isEmpty());
    f.grid->grid().SetGridCell(0, col::Group);
    keyClick(&f.grid->view(), Qt::Key_L, Qt::ControlModifier, QString(QChar(12)));
    EXPECT_EQ(model->index(1, col::Group).data().toString(), group);
    EXPECT_TRUE(model->index(0, col::Group).data().toString().isEmpty());
    f.grid->grid().SetGridCell(1, col::Group);
    keyClick(&f.grid->view(), Qt::Key_X, Qt::ControlModifier, QString(QChar(24)));
    EXPECT_TRUE(model->index(1, col::Group).data().toString().isEmpty());
    keyClick(&f.grid->view(), Qt::Key_Z, Qt::ControlModifier, QString(QChar(26)));
    EXPECT_EQ(model->index(1, col::Group).data().toString(), group);
    EXPECT_TRUE(f.editor->document().modified);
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

// A click on an entry of the jump report selects the cell that holds the reference:
// then, else or the first parameter of the line it names.
TEST(GridWindow, JumpReportEntriesGoToTheirCells)
{
    EditorFixture f(true);
    f.editor->start();
    TimetableGridWindow *window = f.editor->gridWindow();
    TimetableDocument &doc = f.editor->document();
    doc.jumpDisplay = true;
    doc.currentLine = 1;
    window->grid().SetGridCell(1, col::Group); // line 2: the demo jumps here with then and "go to"
    f.editor->HandleMenuCommand(cmd::InsertLine);
    QListWidget *list = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *found = w->findChild<QListWidget *>(); found && w->isVisible())
                list = found;
        return list != nullptr;
    }));
    const QString then = QString::fromStdString(f.editor->texts().text(145));
    const QString otherwise = QString::fromStdString(f.editor->texts().text(146));
    const QString go = QString::fromStdString(f.editor->texts().text(147));
    struct Expected {
        QString tail;
        int column;
    };
    int checked = 0;
    for (const Expected &e : {Expected{then, col::Then}, Expected{otherwise, col::Else}, Expected{go, col::Value1}}) {
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem *item = list->item(i);
            if (!item->text().endsWith(e.tail))
                continue;
            list->scrollToItem(item);
            const QPoint at = list->visualItemRect(item).center();
            QMouseEvent press(QEvent::MouseButtonPress, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(list->viewport(), &press);
            QMouseEvent release(QEvent::MouseButtonRelease, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                                Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(list->viewport(), &release);
            EXPECT_EQ(window->grid().currentColumn(), e.column) << item->text().toStdString();
            EXPECT_EQ(window->grid().currentRow(), jumpReportLine(item->text()) - 1);
            ++checked;
            break;
        }
    }
    EXPECT_GE(checked, 1) << "the insert is reported";
}

// Change line 9's group, insert a line at 3 with Ctrl+L, undo with Ctrl+Z: line 9 comes
// back where it now stands (line 10), and the old line 8 (now 9) is left alone.
TEST(GridWindow, CtrlZAfterAnInsertRestoresTheChangedLineInItsNewPlace)
{
    EditorFixture f(true);
    f.editor->start();
    TimetableGridWindow *window = f.editor->gridWindow();
    TimetableDocument &doc = f.editor->document();
    const TimetableAction line8 = *doc.at(1, 8);
    const TimetableAction line9 = *doc.at(1, 9);
    doc.currentLine = 8;
    window->grid().SetGridCell(8, col::Group);
    keyClick(&window->view(), Qt::Key_K, Qt::NoModifier, QStringLiteral("k"));
    ASSERT_NE(doc.at(1, 9)->groupName, line9.groupName);
    doc.currentLine = 2;
    window->grid().SetGridCell(2, col::Group);
    keyClick(&window->view(), Qt::Key_L, Qt::ControlModifier, QString(QChar(12)));
    keyClick(&window->view(), Qt::Key_Z, Qt::ControlModifier, QString(QChar(26)));
    ASSERT_NE(doc.at(1, 10), nullptr);
    EXPECT_EQ(doc.at(1, 10)->groupName, line9.groupName);
    EXPECT_EQ(doc.at(1, 10)->commandName, line9.commandName);
    ASSERT_NE(doc.at(1, 9), nullptr);
    EXPECT_EQ(doc.at(1, 9)->groupName, line8.groupName);
    EXPECT_EQ(doc.at(1, 9)->commandName, line8.commandName);
    EXPECT_EQ(window->view().model()->index(9, col::Group).data().toString(), QString::fromStdString(line9.groupName));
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
