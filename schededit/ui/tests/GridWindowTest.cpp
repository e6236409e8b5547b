#include "EditorTestSupport.h"

#include "TimetableGridWindow.h"

#include <QComboBox>
#include <QHeaderView>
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
