// The timetable editor driven as a user drives it: the window shown and focused on the X
// server, keys and clicks sent through it (see common/ui/RealInput.h).
#include "EditorTestSupport.h"

#include "JumpReportWindow.h"
#include "LayoutViewWindow.h"
#include "TimetableGridWindow.h"
#include "common/ui/RealInput.h"
#include "common/ui/StoredValuesInput.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QSpinBox>
#include <QStackedWidget>
#include <QHeaderView>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace schededit;
namespace ri = common::ui::test;

namespace {

struct XcbEditor : test::EditorFixture {
    // language: 0 as the preferences leave it (German), else 1..4.
    explicit XcbEditor(bool autoLoad, int language = 0) : EditorFixture(autoLoad)
    {
        if (language)
            std::ofstream(file("QX_PREF_schededit_V3.pref")) << "[Sprache]\r\nSprache = " << language << "\r\n";
        editor->start();
        window = editor->mainWindow();
        grid = editor->gridWindow();
    }
    // The window on screen with the X focus, the keyboard in the grid.
    bool shown()
    {
        if (!ri::showFocused(*window))
            return false;
        grid->view().setFocus();
        return ri::waitFor([&] { return grid->view().hasFocus(); });
    }
    QComboBox *locoField() const { return window->findChild<QComboBox *>(QStringLiteral("locoName")); }
    // A click on a cell of the grid, as the mouse does it.
    bool clickCell(int row, int column)
    {
        EditGridView &view = grid->view();
        view.scrollTo(view.model()->index(row, column));
        return ri::clickAt(view.viewport(), view.visualRect(view.model()->index(row, column)).center());
    }
    QString cell(int row, int column) const
    {
        return grid->view().model()->index(row, column).data().toString();
    }
    bool at(int row, int column)
    {
        return ri::waitFor([&] { return grid->grid().currentRow() == row && grid->grid().currentColumn() == column; });
    }
    // Types the keys (xdotool names, e.g. "ctrl+l Tab" or letters) and waits until the
    // cursor is on the cell.
    bool keysTo(const QString &keys, int row, int column) { return ri::pressKeys(keys) && at(row, column); }
    bool typeTo(const QString &text, int row, int column) { return ri::typeText(text) && at(row, column); }
    // On the row's group cell: a block request for the block typed, the cursor then waits
    // on the loco cell.
    bool blockRequest(int row, const QString &block)
    {
        return typeTo(QStringLiteral("ba"), row, col::Value1) && ri::typeText(block) &&
               keysTo(QStringLiteral("Tab"), row, col::Value2);
    }
    // The grid's texts of the rows, column by column.
    QStringList rows(int count) const
    {
        QStringList texts;
        for (int row = 0; row < count; ++row)
            for (int c = 1; c < col::Count; ++c)
                texts << cell(row, c);
        return texts;
    }
    EditorMainWindow *window = nullptr;
    TimetableGridWindow *grid = nullptr;
};

// Typing another loco into the loco field and leaving it with Tab offers to replace the
// sequence's loco; cancelled, the header keeps its loco.
TEST(LocoFieldXcb, LeavingItWithTabOffersToReplaceTheSequencesLoco)
{
    XcbEditor f(true);
    std::vector<QString> offered;
    f.runDialog = [&](QDialog &dialog) {
        for (auto *box : dialog.findChildren<QComboBox *>())
            offered.push_back(box->currentText());
        return false;
    };
    ASSERT_TRUE(f.shown());
    ASSERT_EQ(f.editor->document().currentLocoName, "BR 01");
    ASSERT_TRUE(ri::clickAt(f.locoField()));
    ASSERT_TRUE(ri::waitFor([&] { return QApplication::focusWidget() == f.locoField(); }));
    ASSERT_TRUE(ri::pressKeys(QStringLiteral("ctrl+a BackSpace")));
    ASSERT_TRUE(ri::typeText(QStringLiteral("E 94")));
    ASSERT_TRUE(ri::pressKeys(QStringLiteral("Tab")));
    ASSERT_TRUE(ri::waitFor([&] { return offered.size() == 2u; })) << "the replace-loco dialog";
    EXPECT_EQ(offered[0], QStringLiteral("BR 01"));
    EXPECT_EQ(offered[1], QStringLiteral("E 94"));
    EXPECT_EQ(f.editor->document().at(1, 0)->groupName, "BR 01") << "cancelled: the header stays";
    EXPECT_EQ(f.editor->document().currentLocoName, "BR 01");
    EXPECT_TRUE(ri::waitFor([&] { return f.locoField()->currentText() == QStringLiteral("BR 01"); }))
        << "the field shows the sequence's loco again, not the one typed: "
        << f.locoField()->currentText().toStdString();
}

// A sequence whose header has a title and no loco (the demo's second) takes the loco typed
// into the field into its header, and the saved timetable has it there.
TEST(LocoFieldXcb, ASequenceWithATitleAndNoLocoTakesTheTypedLoco)
{
    XcbEditor f(true);
    ASSERT_TRUE(f.shown());
    TimetableDocument &doc = f.editor->document();
    f.grid->switchSequence(2);
    ASSERT_EQ(doc.currentSequence, 2);
    ASSERT_NE(doc.at(2, 0), nullptr);
    ASSERT_TRUE(doc.at(2, 0)->groupName.empty());
    const std::string title = doc.at(2, 0)->commandName;
    ASSERT_FALSE(title.empty());
    ASSERT_TRUE(ri::clickAt(f.locoField()));
    ASSERT_TRUE(ri::waitFor([&] { return QApplication::focusWidget() == f.locoField(); }));
    ASSERT_TRUE(ri::pressKeys(QStringLiteral("ctrl+a BackSpace")));
    ASSERT_TRUE(ri::typeText(QStringLiteral("E 94")));
    ASSERT_TRUE(ri::pressKeys(QStringLiteral("Tab")));
    ASSERT_TRUE(ri::waitFor([&] { return doc.at(2, 0)->groupName == "E 94"; })) << doc.at(2, 0)->groupName;
    EXPECT_EQ(doc.at(2, 0)->commandName, title);
    EXPECT_EQ(doc.sequence(2).locoName, "E 94");
    EXPECT_EQ(doc.currentLocoName, "E 94");
    EXPECT_TRUE(doc.modified);
    EXPECT_TRUE(f.dialogs.questions.empty());

    f.editor->HandleMenuCommand(cmd::Save);
    const std::string bytes = f.bytes("Fahrplan/DEMO.FP3");
    EXPECT_NE(bytes.find(" 2,     0,,E 94,Bahn\xfc" "bergang,"), std::string::npos) << bytes;
}

// In a sequence without a loco, the loco typed into the field and left with a click into
// the grid gives the sequence its header.
TEST(LocoFieldXcb, LeavingItWithAClickGivesASequenceWithoutLocoItsHeader)
{
    XcbEditor f(false);
    ASSERT_TRUE(f.shown());
    ASSERT_TRUE(ri::clickAt(f.locoField()));
    ASSERT_TRUE(ri::waitFor([&] { return QApplication::focusWidget() == f.locoField(); }));
    ASSERT_TRUE(ri::typeText(QStringLiteral("E 94")));
    ASSERT_TRUE(f.clickCell(2, col::Group));
    ASSERT_TRUE(ri::waitFor([&] { return f.editor->document().at(1, 0) != nullptr; }));
    EXPECT_EQ(f.editor->document().at(1, 0)->groupName, "E 94");
    EXPECT_EQ(f.editor->document().currentLocoName, "E 94");
    EXPECT_TRUE(f.editor->document().modified);
    EXPECT_TRUE(f.dialogs.questions.empty());
}

// A loco cell proposes the loco of the line before, selected, so that a typed loco
// replaces it; a loco the database does not name is refused and goes nowhere else.
TEST(LocoCellXcb, TheProposedLocoIsReplacedByTheTypedOneAndAnUnknownOneIsRefused)
{
    XcbEditor f(false);
    ASSERT_TRUE(f.shown());
    TimetableDocument &doc = f.editor->document();
    // Line 1 names E 94: the sequence gets it as its loco.
    ASSERT_TRUE(f.blockRequest(0, QStringLiteral("12")));
    ASSERT_TRUE(ri::typeText(QStringLiteral("E 94")));
    ASSERT_TRUE(ri::pressKeys(QStringLiteral("Tab Tab Tab Tab")));
    ASSERT_TRUE(f.at(1, col::Group));
    ASSERT_EQ(doc.currentLocoName, "E 94");

    // Line 2 proposes E 94; V 100 typed replaces it.
    ASSERT_TRUE(f.blockRequest(1, QStringLiteral("13")));
    EXPECT_EQ(f.cell(1, col::Value2), QStringLiteral("E 94"));
    ASSERT_TRUE(ri::typeText(QStringLiteral("V 100")));
    ASSERT_TRUE(ri::pressKeys(QStringLiteral("Tab")));
    ASSERT_TRUE(f.at(1, col::Then));
    EXPECT_EQ(f.cell(1, col::Value2), QStringLiteral("V 100"));
    EXPECT_EQ(doc.at(1, 2)->value2, "V 100");
    EXPECT_TRUE(f.dialogs.messages.empty());

    // Line 3: BR 50 is no loco of the database.
    ASSERT_TRUE(ri::pressKeys(QStringLiteral("Tab Tab Tab")));
    ASSERT_TRUE(f.at(2, col::Group));
    ASSERT_TRUE(f.blockRequest(2, QStringLiteral("14")));
    ASSERT_TRUE(ri::typeText(QStringLiteral("BR 50")));
    ASSERT_TRUE(ri::pressKeys(QStringLiteral("Tab")));
    ASSERT_TRUE(ri::waitFor([&] { return !f.dialogs.messages.empty(); }));
    EXPECT_EQ(f.dialogs.messages[0].title, QString::fromStdString(f.editor->texts().text(720)));
    EXPECT_TRUE(f.dialogs.messages[0].text.contains(QStringLiteral("BR 50"))) << f.dialogs.messages[0].text.toStdString();
    EXPECT_EQ(f.grid->grid().currentColumn(), col::Value2) << "the cursor stays for the correction";
    EXPECT_NE(doc.at(1, 3)->value2, "BR 50");
    EXPECT_EQ(f.locoField()->currentText(), QStringLiteral("V 100"));
    EXPECT_EQ(doc.at(1, 0)->groupName, "E 94");
}

// Every number cell entered with a value in it, proposed or stored, takes what is typed in
// place of that value: a timer cell showing 1, typed 7, holds 7 (not 17).
TEST(GridWindowXcb, ATypedNumberReplacesTheValueACellShows)
{
    struct Case {
        const char *what;
        QString command;   // the group and command letters typed on the group cell
        QString shown;     // what the first parameter cell proposes
    };
    const std::vector<Case> cases = {
        {"timer of the sequence", QStringLiteral("iw"), QStringLiteral("1")},
        {"counter of the sequence", QStringLiteral("za"), QStringLiteral("1")},
        {"last SX address", QStringLiteral("as"), QStringLiteral("1")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        XcbEditor f(false);
        ASSERT_TRUE(f.shown());
        ASSERT_TRUE(f.typeTo(c.command, 0, col::Value1));
        EXPECT_EQ(f.cell(0, col::Value1), c.shown);
        ASSERT_TRUE(ri::typeText(QStringLiteral("7")));
        ASSERT_TRUE(ri::pressKeys(QStringLiteral("Tab")));
        ASSERT_TRUE(ri::waitFor([&] { return f.grid->grid().currentColumn() != col::Value1; }));
        EXPECT_EQ(f.cell(0, col::Value1), QStringLiteral("7"));
        EXPECT_EQ(f.editor->document().at(1, 1)->value1, "7");

        // The cell entered again with its stored value: the value typed replaces it.
        ASSERT_TRUE(f.clickCell(0, col::Value1));
        ASSERT_TRUE(f.at(0, col::Value1));
        ASSERT_TRUE(ri::typeText(QStringLiteral("9")));
        ASSERT_TRUE(ri::pressKeys(QStringLiteral("Tab")));
        ASSERT_TRUE(ri::waitFor([&] { return f.grid->grid().currentColumn() != col::Value1; }));
        EXPECT_EQ(f.cell(0, col::Value1), QStringLiteral("9"));
        EXPECT_TRUE(f.dialogs.messages.empty()) << f.dialogs.messages[0].text.toStdString();
    }
}

// The block states offered under an English prompt are the words the desk compares, each alone;
// the line keeps the word chosen.
TEST(GridWindowXcb, BlockStatesAreOfferedAsTheWordsTheDeskCompares)
{
    XcbEditor f(false, 2);
    ASSERT_TRUE(f.shown());
    ASSERT_TRUE(f.typeTo(QStringLiteral("tb"), 0, col::Value1));
    ASSERT_TRUE(ri::typeText(QStringLiteral("12")));
    ASSERT_TRUE(f.keysTo(QStringLiteral("Tab"), 0, col::Value2));
    QComboBox *box = nullptr;
    ASSERT_TRUE(ri::waitFor([&] {
        box = f.grid->view().findChild<QComboBox *>(QStringLiteral("gridDropDown"));
        return box && box->hasFocus();
    }));
    QStringList shown;
    for (int i = 0; i < box->count(); ++i)
        shown << box->itemText(i);
    EXPECT_EQ(shown.join(QLatin1Char('|')).toStdString(),
              "belegt|frei|angefordert|verfügbar");
    EXPECT_EQ(f.cell(0, col::Value2), QStringLiteral("belegt"));
    ASSERT_TRUE(ri::typeText(QStringLiteral("f")));
    ASSERT_TRUE(ri::waitFor([&] { return f.cell(0, col::Value2) == QStringLiteral("frei"); }))
        << f.cell(0, col::Value2).toStdString();
    ASSERT_TRUE(ri::pressKeys(QStringLiteral("Tab")));
    ASSERT_TRUE(ri::waitFor([&] { return f.grid->grid().currentColumn() != col::Value2; }));
    ASSERT_NE(f.editor->document().at(1, 1), nullptr);
    EXPECT_EQ(f.editor->document().at(1, 1)->value2, "frei");
    EXPECT_TRUE(f.dialogs.messages.empty()) << f.dialogs.messages[0].text.toStdString();
}

TEST(GridWindowXcb, ALineTypedCellByCellIsSavedWithItsDefaults)
{
    XcbEditor f(false);
    ASSERT_TRUE(f.shown());
    ASSERT_TRUE(f.typeTo(QStringLiteral("b"), 0, col::Command));
    auto *panels = f.window->findChild<QStackedWidget *>(QStringLiteral("promptPanels"));
    EXPECT_EQ(panels->currentIndex(), 1); // the commands of group B
    ASSERT_TRUE(f.typeTo(QStringLiteral("a"), 0, col::Value1));
    ASSERT_TRUE(ri::typeText(QStringLiteral("12")));
    ASSERT_TRUE(f.keysTo(QStringLiteral("Tab"), 0, col::Value2));
    ASSERT_TRUE(ri::typeText(QStringLiteral("E 94")));
    ASSERT_TRUE(f.keysTo(QStringLiteral("Tab"), 0, col::Then));
    ASSERT_TRUE(f.keysTo(QStringLiteral("Tab Tab Tab"), 1, col::Group));
    EXPECT_TRUE(f.dialogs.messages.empty());

    // Over the timetable the preferences name, once the user chose it and agreed.
    f.dialogs.fileNames.push_back(QStringLiteral("Fahrplan/DEMO.FP3"));
    f.dialogs.answers.push_back(EditorDialogs::Answer::Yes);
    f.editor->HandleMenuCommand(cmd::Save);
    const std::string bytes = f.bytes("Fahrplan/DEMO.FP3");
    EXPECT_NE(bytes.find(" 1,     1,,Block,anfordern f\xfcr Lok,Blk,12,Lok,E 94,,,2,1,,5,"), std::string::npos)
        << bytes;
    EXPECT_NE(bytes.find(" 1,     0,,E 94,"), std::string::npos) << bytes;
}

TEST(GridWindowXcb, AFourLineSequenceWrittenByKeyboardComesBackTheSameAfterSaveAndOpen)
{
    XcbEditor f(false);
    ASSERT_TRUE(f.shown());
    // Request block 12 for E 94, wait 5 seconds, drive E 94 at step 80, jump back to line 1.
    ASSERT_TRUE(f.blockRequest(0, QStringLiteral("12")));
    ASSERT_TRUE(ri::typeText(QStringLiteral("E 94")));
    ASSERT_TRUE(f.keysTo(QStringLiteral("Tab Tab Tab Tab"), 1, col::Group));
    ASSERT_TRUE(f.typeTo(QStringLiteral("iw"), 1, col::Value1));
    ASSERT_TRUE(f.keysTo(QStringLiteral("Tab"), 1, col::Value3));
    ASSERT_TRUE(ri::typeText(QStringLiteral("5")));
    ASSERT_TRUE(f.keysTo(QStringLiteral("Tab Tab"), 2, col::Group));
    ASSERT_TRUE(f.typeTo(QStringLiteral("lf"), 2, col::Value1));
    ASSERT_TRUE(ri::typeText(QStringLiteral("80")));
    ASSERT_TRUE(f.keysTo(QStringLiteral("Tab Tab Tab Tab Tab"), 3, col::Group));
    ASSERT_TRUE(f.typeTo(QStringLiteral("gn"), 3, col::Value1));
    ASSERT_TRUE(ri::typeText(QStringLiteral("1")));
    ASSERT_TRUE(f.keysTo(QStringLiteral("Tab Tab"), 4, col::Group));
    EXPECT_TRUE(f.dialogs.messages.empty());

    const QStringList before = f.rows(5);
    EXPECT_EQ(before.mid(13 * 2, 13).join(QLatin1Char('|')).toStdString(),
              "   3||Lok|fahren auf Fahrstufe|FS|80|Lok|E 94|||||");
    f.dialogs.fileNames.push_back(QStringLiteral("Fahrplan/Vier.fp3"));
    f.editor->HandleMenuCommand(cmd::Save);
    f.dialogs.fileNames.push_back(QStringLiteral("Fahrplan/Vier.fp3"));
    f.editor->HandleMenuCommand(cmd::Open);
    EXPECT_EQ(f.rows(5), before);
    EXPECT_TRUE(f.dialogs.messages.empty());
    EXPECT_TRUE(f.log.lines().empty()) << f.log.lines().front();
}

TEST(GridWindowXcb, AWrongValueIsRefusedWithItsMessage)
{
    XcbEditor f(false);
    ASSERT_TRUE(f.shown());
    ASSERT_TRUE(f.typeTo(QStringLiteral("ba"), 0, col::Value1));
    ASSERT_TRUE(ri::typeText(QStringLiteral("0")));
    ASSERT_TRUE(ri::pressKeys(QStringLiteral("Tab")));
    ASSERT_TRUE(ri::waitFor([&] { return f.dialogs.messages.size() == 1u; }));
    EXPECT_EQ(f.dialogs.messages[0].title, QStringLiteral("Parameter 1"));
    EXPECT_EQ(f.cell(0, col::Value1), QString());
    EXPECT_EQ(f.grid->grid().currentColumn(), col::Value1); // the cursor stays for the correction
}

// A listed loco typed into a loco cell and left with Tab stays in its own cell, also when
// the drop-down reports its match as the editor closes.
TEST(GridWindowXcb, ATypedLocoLeftWithTabStaysInItsCell)
{
    XcbEditor f(false);
    ASSERT_TRUE(f.shown());
    ASSERT_TRUE(f.blockRequest(0, QStringLiteral("12")));
    ASSERT_TRUE(ri::typeText(QStringLiteral("E 94")));
    ASSERT_TRUE(f.keysTo(QStringLiteral("Tab"), 0, col::Then));
    EXPECT_EQ(f.cell(0, col::Value2), QStringLiteral("E 94"));
    EXPECT_NE(f.cell(0, col::Then), QStringLiteral("E 94"));
    ASSERT_TRUE(f.keysTo(QStringLiteral("Tab Tab Tab"), 1, col::Group));
    EXPECT_NE(f.cell(0, col::Comment), QStringLiteral("E 94"));
    EXPECT_TRUE(f.dialogs.messages.empty()) << f.dialogs.messages[0].text.toStdString();
}

// A character the timetable file cannot hold is refused as it is typed into a cell or
// into the loco field.
TEST(GridWindowXcb, TextFieldsRefuseCharactersTheTimetableCannotHold)
{
    XcbEditor f(false);
    ASSERT_TRUE(f.shown());
    ASSERT_TRUE(f.blockRequest(0, QStringLiteral("12")));
    ASSERT_TRUE(ri::typeText(QStringLiteral("\u0141E 94")));
    ASSERT_TRUE(f.keysTo(QStringLiteral("Tab"), 0, col::Then));
    EXPECT_EQ(f.cell(0, col::Value2), QStringLiteral("E 94"));

    ASSERT_TRUE(ri::clickAt(f.locoField()));
    ASSERT_TRUE(ri::waitFor([&] { return QApplication::focusWidget() == f.locoField(); }));
    ASSERT_TRUE(ri::pressKeys(QStringLiteral("ctrl+a BackSpace")));
    ASSERT_TRUE(ri::typeText(QStringLiteral("\u0141x")));
    EXPECT_TRUE(ri::waitFor([&] { return f.locoField()->currentText() == QStringLiteral("x"); }))
        << f.locoField()->currentText().toStdString();
}

// The sequence number field and the sequence list both switch the grid to the sequence
// they show.
TEST(GridWindowXcb, TheSequenceFieldAndListSwitchSequences)
{
    XcbEditor f(true);
    ASSERT_TRUE(f.shown());
    ASSERT_EQ(f.editor->document().currentSequence, 1);
    EXPECT_EQ(f.cell(0, col::Comment), QStringLiteral("Pendelzug zwischen Gleis 1 und Gleis 2"));

    auto *number = f.window->findChild<QSpinBox *>(QStringLiteral("sequenceNumber"));
    ASSERT_NE(number, nullptr);
    ASSERT_TRUE(ri::clickAt(number));
    ASSERT_TRUE(ri::waitFor([&] { return number->hasFocus(); }));
    ASSERT_TRUE(ri::pressKeys(QStringLiteral("Up")));
    ASSERT_TRUE(ri::waitFor([&] { return f.editor->document().currentSequence == 2; }));
    EXPECT_EQ(f.cell(0, col::Comment), QStringLiteral("Schranke und Beleuchtung"));

    auto *list = f.window->findChild<QComboBox *>(QStringLiteral("sequenceTitles"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->currentIndex(), 1);
    ASSERT_TRUE(ri::clickAt(list->lineEdit()));
    ASSERT_TRUE(ri::waitFor([&] { return QApplication::focusWidget() == list; }));
    ASSERT_TRUE(ri::pressKeys(QStringLiteral("Up")));
    ASSERT_TRUE(ri::waitFor([&] { return f.editor->document().currentSequence == 1; }));
    EXPECT_EQ(number->value(), 1);
    EXPECT_EQ(f.cell(0, col::Comment), QStringLiteral("Pendelzug zwischen Gleis 1 und Gleis 2"));
}

TEST(GridWindowXcb, CtrlKeysInsertCutAndUndoLines)
{
    XcbEditor f(false);
    ASSERT_TRUE(f.shown());
    ASSERT_TRUE(f.typeTo(QStringLiteral("k"), 0, col::Comment));
    const QString group = f.cell(0, col::Group);
    ASSERT_FALSE(group.isEmpty());
    ASSERT_TRUE(f.clickCell(0, col::Group));
    ASSERT_TRUE(f.at(0, col::Group));
    ASSERT_TRUE(ri::pressKeys(QStringLiteral("ctrl+l")));
    ASSERT_TRUE(ri::waitFor([&] { return f.cell(1, col::Group) == group; }));
    EXPECT_TRUE(f.cell(0, col::Group).isEmpty());
    ASSERT_TRUE(f.clickCell(1, col::Group));
    ASSERT_TRUE(f.at(1, col::Group));
    ASSERT_TRUE(ri::pressKeys(QStringLiteral("ctrl+x")));
    ASSERT_TRUE(ri::waitFor([&] { return f.cell(1, col::Group).isEmpty(); }));
    ASSERT_TRUE(ri::pressKeys(QStringLiteral("ctrl+z")));
    EXPECT_TRUE(ri::waitFor([&] { return f.cell(1, col::Group) == group; }));
    EXPECT_TRUE(f.editor->document().modified);
}

// A click on an entry of the jump report selects the cell that holds the reference:
// then, else or the first parameter of the line it names.
TEST(GridWindowXcb, JumpReportEntriesGoToTheirCells)
{
    XcbEditor f(true);
    ASSERT_TRUE(f.shown());
    f.editor->document().jumpDisplay = true;
    ASSERT_TRUE(f.clickCell(1, col::Group)); // line 2: the demo jumps here with then and "go to"
    ASSERT_TRUE(f.at(1, col::Group));
    ASSERT_TRUE(ri::pressKeys(QStringLiteral("ctrl+l")));
    QListWidget *list = nullptr;
    ASSERT_TRUE(ri::waitFor([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *found = w->findChild<QListWidget *>(); found && w->isVisible())
                list = found;
        return list != nullptr && list->isVisible();
    }));
    ASSERT_TRUE(ri::waitFor([&] { return list->window()->windowHandle()->isExposed(); }));
    struct Expected {
        int text;
        int column;
    };
    int checked = 0;
    for (const Expected &e : {Expected{145, col::Then}, Expected{146, col::Else}, Expected{147, col::Value1}}) {
        const QString tail = QString::fromStdString(f.editor->texts().text(e.text));
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem *item = list->item(i);
            if (!item->text().endsWith(tail))
                continue;
            list->scrollToItem(item);
            ASSERT_TRUE(ri::clickAt(list->viewport(), list->visualItemRect(item).center()));
            const int row = jumpReportLine(item->text()) - 1;
            EXPECT_TRUE(f.at(row, e.column)) << item->text().toStdString();
            ++checked;
            break;
        }
    }
    EXPECT_GE(checked, 1) << "the insert is reported";
}

// Change line 9's group, insert a line at 3 with Ctrl+L, undo with Ctrl+Z: line 9 comes
// back where it now stands (line 10), and the old line 8 (now 9) is left alone.
TEST(GridWindowXcb, CtrlZAfterAnInsertRestoresTheChangedLineInItsNewPlace)
{
    XcbEditor f(true);
    ASSERT_TRUE(f.shown());
    TimetableDocument &doc = f.editor->document();
    const TimetableAction line8 = *doc.at(1, 8);
    const TimetableAction line9 = *doc.at(1, 9);
    ASSERT_TRUE(f.clickCell(8, col::Group));
    ASSERT_TRUE(f.at(8, col::Group));
    ASSERT_TRUE(ri::typeText(QStringLiteral("k")));
    ASSERT_TRUE(ri::waitFor([&] { return doc.at(1, 9)->groupName != line9.groupName; }));
    ASSERT_TRUE(f.clickCell(2, col::Group));
    ASSERT_TRUE(f.at(2, col::Group));
    ASSERT_TRUE(ri::pressKeys(QStringLiteral("ctrl+l")));
    ASSERT_TRUE(ri::waitFor([&] { return doc.at(1, 3) == nullptr; }));
    ASSERT_TRUE(ri::pressKeys(QStringLiteral("ctrl+z")));
    ASSERT_TRUE(ri::waitFor([&] { return doc.at(1, 10) && doc.at(1, 10)->groupName == line9.groupName; }));
    EXPECT_EQ(doc.at(1, 10)->commandName, line9.commandName);
    ASSERT_NE(doc.at(1, 9), nullptr);
    EXPECT_EQ(doc.at(1, 9)->groupName, line8.groupName);
    EXPECT_EQ(doc.at(1, 9)->commandName, line8.commandName);
    EXPECT_EQ(f.cell(9, col::Group), QString::fromStdString(line9.groupName));
}

// As the user did it: change line 9's group in the desk's timetable, open DEMO.FP3 (the
// change discarded), Ctrl+Z on line 11, save: DEMO.FP3 is saved as it was read.
TEST(GridWindowXcb, CtrlZAfterOpeningAnotherTimetableWritesNothingIntoIt)
{
    XcbEditor f(true);
    std::filesystem::copy_file(std::filesystem::path(KV_DEMO_DIR) / "Fahrplan" / "Demo_Desk.fp3",
                               f.dir / "Fahrplan" / "Demo_Desk.fp3");
    f.dialogs.fileNames.push_back(QStringLiteral("Fahrplan/Demo_Desk.fp3"));
    f.editor->HandleMenuCommand(cmd::Open);
    ASSERT_TRUE(f.shown());
    TimetableDocument &doc = f.editor->document();
    ASSERT_TRUE(f.clickCell(8, col::Group));
    ASSERT_TRUE(f.at(8, col::Group));
    ASSERT_TRUE(ri::typeText(QStringLiteral("w")));
    ASSERT_TRUE(ri::waitFor([&] { return doc.at(1, 9)->letters.group == 'W'; }));

    f.dialogs.answers.push_back(EditorDialogs::Answer::No); // do not save the change
    f.dialogs.fileNames.push_back(QStringLiteral("Fahrplan/DEMO.FP3"));
    f.editor->HandleMenuCommand(cmd::Open);
    ASSERT_EQ(f.editor->fileName(), "Fahrplan/DEMO.FP3");
    const std::string original = f.bytes("Fahrplan/DEMO.FP3");
    ASSERT_TRUE(f.clickCell(10, col::Group));
    ASSERT_TRUE(f.at(10, col::Group));
    ASSERT_TRUE(ri::pressKeys(QStringLiteral("ctrl+z")));
    // The key was taken (the grid answers the next one), and wrote nothing.
    ASSERT_TRUE(ri::pressKeys(QStringLiteral("Down")));
    ASSERT_TRUE(f.at(11, col::Group));
    EXPECT_FALSE(doc.modified);
    f.editor->HandleMenuCommand(cmd::Save);
    const std::string saved = f.bytes("Fahrplan/DEMO.FP3");
    EXPECT_EQ(saved.substr(0, saved.rfind("; ")), original.substr(0, original.rfind("; ")));
}

// Help (F1), open (Ctrl+O) and save (Ctrl+S) reach the editor from wherever the keyboard is:
// a cell being typed in, a cell's open drop-down, the jump report and the layout view. The
// save writes the value typed last, even while its cell is still being edited.
TEST(GridWindowXcb, HelpOpenAndSaveKeysWorkFromEveryWindowAndFromAnOpenCell)
{
    constexpr int kRow = 20;   // a free line of the demo's first sequence
    // Each case types its own number into a line, then puts the keyboard in its place.
    struct Case {
        const char *where;
        QString number;
        std::function<bool(XcbEditor &, const QString &)> place;
    };
    const auto requested = [](XcbEditor &f, const QString &block) {
        return f.clickCell(kRow, col::Group) && f.at(kRow, col::Group) && f.blockRequest(kRow, block) &&
               ri::typeText(QStringLiteral("E 94")) && f.keysTo(QStringLiteral("Tab Tab Tab Tab"), kRow + 1, col::Group);
    };
    const std::vector<Case> cases = {
        {"a cell being typed in", QStringLiteral("701"),
         [](XcbEditor &f, const QString &block) {
             return f.clickCell(kRow, col::Group) && f.at(kRow, col::Group) &&
                    f.typeTo(QStringLiteral("ba"), kRow, col::Value1) && ri::typeText(block);
         }},
        {"a cell's drop-down open", QStringLiteral("702"),
         [](XcbEditor &f, const QString &block) {
             if (!(f.clickCell(kRow, col::Group) && f.at(kRow, col::Group) &&
                   f.typeTo(QStringLiteral("tb"), kRow, col::Value1) && ri::typeText(block) &&
                   f.keysTo(QStringLiteral("Tab"), kRow, col::Value2)))
                 return false;
             QComboBox *box = nullptr;
             return ri::waitFor([&] {
                        box = f.grid->view().findChild<QComboBox *>(QStringLiteral("gridDropDown"));
                        return box && box->hasFocus();
                    }) &&
                    ri::pressKeys(QStringLiteral("alt+Down")) && ri::waitFor([&] { return box->view()->isVisible(); });
         }},
        {"the jump report", QStringLiteral("703"),
         [&](XcbEditor &f, const QString &block) {
             f.editor->document().jumpDisplay = true;
             if (!(requested(f, block) && f.clickCell(1, col::Group) && f.at(1, col::Group) &&
                   ri::pressKeys(QStringLiteral("ctrl+l"))))
                 return false;
             QWidget *report = nullptr;
             return ri::waitFor([&] {
                        for (QWidget *w : QApplication::topLevelWidgets())
                            if (qobject_cast<JumpReportWindow *>(w) && w->isVisible())
                                report = w;
                        return report != nullptr;
                    }) &&
                    ri::showFocused(*report);
         }},
        {"the layout view", QStringLiteral("704"),
         [&](XcbEditor &f, const QString &block) {
             if (!requested(f, block))
                 return false;
             if (!f.editor->layout().loaded())
                 f.dialogs.fileNames.push_back(QStringLiteral("Demo.bws"));
             f.editor->HandleMenuCommand(cmd::LayoutView);
             f.dialogs.fileNames.clear();
             return f.editor->layoutView() && ri::showFocused(*f.editor->layoutView());
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.where);
        XcbEditor f(true);
        ASSERT_TRUE(f.shown());
        ASSERT_TRUE(c.place(f, c.number));
        const std::string number = "," + c.number.toStdString() + ",";

        const size_t pages = f.dialogs.helpPages.size();
        ASSERT_TRUE(ri::pressKeys(QStringLiteral("F1")));
        EXPECT_TRUE(ri::waitFor([&] { return f.dialogs.helpPages.size() == pages + 1; }));

        // Open asks to keep the changes first (cancelled here) or shows its requester.
        f.dialogs.answers.push_back(EditorDialogs::Answer::Cancel);
        const size_t asked = f.dialogs.questions.size() + f.dialogs.requesterTitles.size();
        ASSERT_TRUE(ri::pressKeys(QStringLiteral("ctrl+o")));
        EXPECT_TRUE(ri::waitFor([&] { return f.dialogs.questions.size() + f.dialogs.requesterTitles.size() == asked + 1; }));
        EXPECT_EQ(f.editor->fileName(), "Fahrplan/DEMO.FP3");

        ASSERT_EQ(f.bytes("Fahrplan/DEMO.FP3").find(number), std::string::npos);
        ASSERT_TRUE(ri::pressKeys(QStringLiteral("ctrl+s")));
        EXPECT_TRUE(ri::waitFor([&] { return f.bytes("Fahrplan/DEMO.FP3").find(number) != std::string::npos; }))
            << f.bytes("Fahrplan/DEMO.FP3");
        EXPECT_FALSE(f.editor->document().modified);
        EXPECT_TRUE(f.dialogs.messages.empty()) << f.dialogs.messages[0].text.toStdString();
    }
}

// A loco completed as it is typed ("V" shows "V 100") is stored as the field shows it.
TEST(LocoCellXcb, ACompletedLocoIsStoredAsShown)
{
    XcbEditor f(false);
    ASSERT_TRUE(f.shown());
    ASSERT_TRUE(f.blockRequest(0, QStringLiteral("12")));
    ASSERT_TRUE(ri::typeText(QStringLiteral("V")));
    auto *box = qobject_cast<QComboBox *>(f.grid->view().currentEditor());
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(ri::waitFor([&] { return box->currentText() == QStringLiteral("V 100"); }));
    ASSERT_TRUE(f.keysTo(QStringLiteral("Tab"), 0, col::Then));
    EXPECT_EQ(f.cell(0, col::Value2), QStringLiteral("V 100"));
    EXPECT_EQ(f.editor->document().at(1, 1)->value2, "V 100");
    EXPECT_TRUE(f.dialogs.messages.empty());
}

// The timetable's stored values gone through with the keys and nothing typed: Return in every
// field of the tool bar (the sequence's title and loco, ...), then Return and Tab from cell to
// cell over the sequence's first lines (every column, each cell's editor opening on its stored
// value with its text selected). Nothing changes, and the file saved is the file read.
TEST(StoredValuesXcb, ReturnAndTabThroughEveryFieldAndCellKeepTheTimetableByteForByte)
{
    XcbEditor f(true);
    const std::string original = f.bytes("Fahrplan/DEMO.FP3");
    ASSERT_TRUE(f.shown());
    // The tool bar's fields (the grid keeps Tab for its cells, so each is given the focus).
    QWidget *bar = f.locoField()->parentWidget();
    QList<QWidget *> fields;
    for (QWidget *w : bar->findChildren<QWidget *>())
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
            (qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QCheckBox *>(w)))
            fields << w;
    ASSERT_GE(fields.size(), 3);
    QStringList faults = ri::returnInEach(bar, fields, QStringLiteral("tool bar"));
    // The cells: from the first line's command on, Return in every cell with an editor (its
    // stored value selected), Tab on the others; both go on to the next cell.
    constexpr int kLines = 6;
    const QStringList before = f.rows(kLines);
    ASSERT_TRUE(f.clickCell(0, col::Group));
    ASSERT_TRUE(f.at(0, col::Group));
    GridController &grid = f.grid->grid();
    int returns = 0;
    for (int step = 0; step < 300 && grid.currentRow() < kLines; ++step) {
        const int row = grid.currentRow(), column = grid.currentColumn();
        const bool editor = f.grid->view().currentEditor() != nullptr;
        returns += editor ? 1 : 0;
        ASSERT_TRUE(ri::pressKeys(editor ? QStringLiteral("Return") : QStringLiteral("Tab")));
        ASSERT_TRUE(ri::waitFor([&] { return grid.currentRow() != row || grid.currentColumn() != column; }, 5000))
            << row << ", " << column;
    }
    EXPECT_GE(grid.currentRow(), kLines);
    EXPECT_GT(returns, kLines);
    EXPECT_EQ(f.rows(kLines), before);
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    EXPECT_TRUE(f.dialogs.messages.empty());
    EXPECT_FALSE(f.editor->document().modified);
    f.editor->document().modified = true;
    f.editor->HandleMenuCommand(cmd::Save);
    const std::string saved = f.bytes("Fahrplan/DEMO.FP3");
    // The file's last line is the date of the save.
    EXPECT_EQ(saved.substr(0, saved.rfind("; ")), original.substr(0, original.rfind("; ")));
}

} // namespace
