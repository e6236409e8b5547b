// LEDs in the editor as a user meets them: the tool with its dialog, the commands, the list.
#include "EditorFixture.h"

#include "AddressUsageWindow.h"
#include "LedDialog.h"
#include "LedEditor.h"
#include "LedListWindow.h"
#include "trackdraw/LedCircles.h"

#include "diagram/LayoutFiles.h"

#include "trackdraw/EditorBusLink.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

namespace editor_led_test {

using namespace trackdraw;
using namespace trackdraw::test;
using common::ui::test::simulatorSays;
using common::ui::test::waitFor;

namespace {

using Leds = Editor;

constexpr int kLedTool = 20;
constexpr int kLedListCommand = 52;
constexpr int kPickForDialog = 526;
constexpr int kMoveCircle = 520;

struct Typed {
    QString number, line, address, bit, name;
};

// Answers the LED dialog, once it is open, with these values and OK; a refused OK is
// followed by Cancel so that the test goes on.
void answerDialog(const Typed &t, bool *stayedOpen = nullptr)
{
    QTimer::singleShot(0, [=] {
        auto *dialog = qobject_cast<LedDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QComboBox *>(QStringLiteral("number"))->setCurrentText(t.number);
        dialog->findChild<QComboBox *>(QStringLiteral("line"))->setCurrentText(t.line);
        dialog->findChild<QComboBox *>(QStringLiteral("address"))->setCurrentText(t.address);
        dialog->findChild<QComboBox *>(QStringLiteral("bit"))->setCurrentText(t.bit);
        dialog->findChild<QLineEdit *>(QStringLiteral("name"))->setText(t.name);
        dialog->findChild<QPushButton *>(QStringLiteral("ok"))->click();
        if (stayedOpen)
            *stayedOpen = dialog->isVisible();
        if (dialog->isVisible())
            dialog->reject();
    });
}

QString pdfText(const std::string &path)
{
    return common::ui::test::pdfText(QString::fromStdString(path));
}

int ledAt(EditorController &e, int x, int y)
{
    int ordinal = 0;
    return ledAtCell(e.window()->hitGrid(), x, y, ordinal);
}

} // namespace

// The tool's click opens the dialog; the circle goes to the snapped point in the current
// colours, Esc leaves it without a label, and the saved file reads back byte for byte.
TEST_F(Leds, PlacingWithTheToolSavesTheRecord)
{
    EditorController &e = start();
    e.command(kLedTool);
    answerDialog({"7", "1", "60", "2", "Halt"});
    e.sheetClicked(503, 402, Qt::LeftButton, Qt::NoModifier);
    const diagram::Layout &l = e.document().layout();
    ASSERT_TRUE(ledHasCircles(l, 7));
    const diagram::LedPart &p = l.ledParts[size_t(l.leds[7].firstPart)];
    EXPECT_EQ(p.x, 500);
    EXPECT_EQ(p.y, 400);
    EXPECT_EQ(p.offColour, e.generalPreferences().ledAus);
    EXPECT_TRUE(e.leds()->active());   // the label is placed next
    e.sheetKey(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_FALSE(e.leds()->active());
    EXPECT_EQ(p.labelDx, kNoLedLabel);
    EXPECT_TRUE(e.document().modified());
    EXPECT_EQ(ledAt(e, 495, 395), 7);
    EXPECT_EQ(e.document().addressIndex().count(1, 60, 1), 1);

    ASSERT_TRUE(e.saveDiagram(false));
    const std::string bytes = bytesOf(e.document().path());
    EXPECT_NE(bytes.find("1248, 7,Halt,1,60,2,\r\n 100, 80, 4210943, 128, -97, -94;\r\n"), std::string::npos);
    diagram::Layout back;
    common::NullLog log;
    ASSERT_TRUE(diagram::readTrackDiagram(e.document().path(), back, log).ok());
    EXPECT_NE(diagram::encodeTrackDiagram(back).find("1248, 7,Halt,1,60,2,\r\n 100, 80, 4210943, 128, -97, -94;\r\n"),
              std::string::npos);
}

TEST_F(Leds, RefusedNumbersKeepTheDialogOpenAndPlaceNothing)
{
    EditorController &e = start();
    e.command(kLedTool);
    const size_t circles = e.document().layout().ledParts.size();
    for (const QString &number : {QString(), QStringLiteral("abc"), QStringLiteral("512")}) {
        bool stayedOpen = false;
        messages.clear();
        answerDialog({number, "1", "", "", ""}, &stayedOpen);
        e.sheetClicked(500, 400, Qt::LeftButton, Qt::NoModifier);
        EXPECT_TRUE(stayedOpen) << number.toStdString();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].endsWith(QString::fromStdString(e.texts().text(number == "512" ? 536 : 530))));
    }
    EXPECT_EQ(e.document().layout().ledParts.size(), circles);
    EXPECT_FALSE(e.leds()->active());
}

// The demo's LED 1 holds 1:32:1: a new LED there gets the question, and Yes binds both.
TEST_F(Leds, ANewLedOnAUsedBitAsksAndYesBinds)
{
    EditorController &e = start();
    e.command(kLedTool);
    answerDialog({"9", "1", "32", "1", ""});
    e.sheetClicked(500, 400, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(questions.size(), 1);
    EXPECT_TRUE(ledHasCircles(e.document().layout(), 9));
    EXPECT_EQ(e.document().addressIndex().count(1, 32, 0), 2);
}

// A further circle for LED 1: its values stay, the circle comes in the current colours.
TEST_F(Leds, AnExistingNumberAddsACircle)
{
    EditorController &e = start();
    e.command(kLedTool);
    answerDialog({"1", "3", "50", "1", "Neu"});
    e.sheetClicked(500, 400, Qt::LeftButton, Qt::NoModifier);
    const diagram::Layout &l = e.document().layout();
    EXPECT_EQ(l.leds[1].partCount, 2);
    EXPECT_EQ(l.leds[1].name, "Besetzt");
    EXPECT_EQ(l.leds[1].address, 32);
    EXPECT_EQ(ledAt(e, 500, 400), 1);
}

// The properties of a picked LED: renumbering moves its circle with its colours and its
// binding, and the old number is free.
TEST_F(Leds, RenumberingAPickedLed)
{
    EditorController &e = start();
    const diagram::Layout &l = e.document().layout();
    const int32_t colour = l.ledParts[size_t(l.leds[2].firstPart)].onColour;
    e.command(kPickForDialog);
    answerDialog({"40", "1", "32", "2", "Frei"});
    e.sheetClicked(760, 660, Qt::LeftButton, Qt::NoModifier);
    EXPECT_FALSE(e.leds()->active());
    EXPECT_FALSE(ledHasCircles(l, 2));
    ASSERT_TRUE(ledHasCircles(l, 40));
    EXPECT_EQ(l.ledParts[size_t(l.leds[40].firstPart)].onColour, colour);
    EXPECT_EQ(ledAt(e, 760, 660), 40);
    const auto &cell = e.document().addressIndex().cell(1, 32, 1);
    ASSERT_EQ(cell.size(), 1u);
    EXPECT_EQ(cell[0].number, 40);
}

TEST_F(Leds, MovingACircleThroughTheMenu)
{
    EditorController &e = start();
    e.command(kMoveCircle);
    e.sheetClicked(720, 660, Qt::LeftButton, Qt::NoModifier);   // the pick
    e.sheetMouseMoved(737, 652);
    e.sheetClicked(737, 652, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(ledAt(e, 720, 660), 0);
    EXPECT_EQ(ledAt(e, 735, 650), 1);
    EXPECT_TRUE(e.document().modified());
    e.sheetClicked(0, 0, Qt::RightButton, Qt::NoModifier);   // ends the picks
    EXPECT_FALSE(e.leds()->active());
    EXPECT_TRUE(e.window()->menuBar()->isEnabled());
}

TEST_F(Leds, ListSortsByNameAndPrints)
{
    EditorController &e = start();
    diagram::Layout &l = e.document().layout();
    l.leds[1].name = "b";
    l.leds[2].name = "A";
    l.leds[5] = {1, 12, 3, 0, 0, 0, "Sig"};
    addLedCircle(l, 5, 300, 300, 0, 0);
    l.leds[300].name = "c";
    addLedCircle(l, 300, 400, 300, 0, 0);
    e.command(kLedListCommand);
    LedListWindow *w = e.leds()->listWindow();
    ASSERT_NE(w, nullptr);
    auto names = [&] {
        QStringList out;
        for (const QStringList &row : w->table()->shownRows())
            out << row[1];
        return out;
    };
    EXPECT_EQ(names(), (QStringList{"b", "A", "Sig", "c"}));
    w->table()->sortByColumn(1, Qt::AscendingOrder);
    EXPECT_EQ(names(), (QStringList{"A", "b", "c", "Sig"}));
    w->table()->sortByColumn(1, Qt::DescendingOrder);
    EXPECT_EQ(names(), (QStringList{"Sig", "c", "b", "A"}));

    // A row click rings every circle of its LED.
    const auto &rows = w->rows();
    const auto five = std::find_if(rows.begin(), rows.end(), [](const LedListRow &r) { return r.number == 5; });
    Q_EMIT w->table()->rowClicked(int(five - rows.begin()));
    EXPECT_EQ(e.leds()->commands().highlighted().size(), 1u);
    EXPECT_EQ(e.leds()->commands().listSelected(), 5);

    w->table()->sortByColumn(0, Qt::AscendingOrder);
    ASSERT_TRUE(w->print());
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    const QString pdf = pdfText(file("picture.pdf"));
    EXPECT_TRUE(pdf.contains(QStringLiteral("Stellwerk: Demo.bws")));
    EXPECT_TRUE(pdf.contains(QRegularExpression(QStringLiteral("005\\s+/\\s*Sig\\s+012 / 3\\s+1\\n"))));
    EXPECT_TRUE(pdf.contains(QRegularExpression(QStringLiteral("300\\s+/\\s*c\\n"))));

    // The fourth row's top lies 34 mm down the page (pdftotext gives points).
    const QRegularExpressionMatch word =
        QRegularExpression(QStringLiteral("yMin=\"([0-9.]+)\"[^>]*>300<"))
            .match(common::ui::test::pdfText(QString::fromStdString(file("picture.pdf")), {QStringLiteral("-bbox")}));
    ASSERT_TRUE(word.hasMatch());
    const double mm = word.captured(1).toDouble() * 25.4 / 72;
    EXPECT_GE(mm, 34.0);
    EXPECT_LT(mm, 35.5);
}

// Learn takes the first changed bit on the dialog's line into the fields; the close box
// ends the learning and stores nothing.
TEST_F(Leds, LearningFillsTheBitAndTheCloseBoxEndsIt)
{
    common::ui::test::ChildProcess sim{"quit\n"};
    sim.start(QString::fromUtf8(KV_BIN_DIR) + QStringLiteral("/sxsim"),
              {QStringLiteral("--kind"), QStringLiteral("5"), QStringLiteral("--link"),
               QString::fromStdString(file("sxsim-com1"))});
    ASSERT_TRUE(sim.waitForStarted(30000) && sim.waitForReadyRead(30000));
    sim.readLine();
    EditorController &e = start();
    const QString answering = QString::fromStdString(e.texts().text(747));
    ASSERT_TRUE(waitFor([&] { return e.window()->statusText(PortField) == answering; }, 30000));
    e.command(kLedTool);
    QString address, bit;
    bool learnt = false;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<LedDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QComboBox *>(QStringLiteral("line"))->setCurrentText(QStringLiteral("1"));
        dialog->findChild<QPushButton *>(QStringLiteral("learn"))->click();
        learnt = waitFor([&] { return e.busLink().learning(); }, 30000);
        simulatorSays(sim, QStringLiteral("set 1 25 3 1"));
        auto *addressBox = dialog->findChild<QComboBox *>(QStringLiteral("address"));
        waitFor([&] { return !addressBox->currentText().isEmpty(); }, 30000);
        address = addressBox->currentText();
        bit = dialog->findChild<QComboBox *>(QStringLiteral("bit"))->currentText();
        dialog->close();
    });
    const size_t circles = e.document().layout().ledParts.size();
    e.sheetClicked(500, 400, Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(learnt);
    EXPECT_EQ(address, QStringLiteral("25"));
    EXPECT_EQ(bit, QStringLiteral("3"));
    EXPECT_TRUE(waitFor([&] { return !e.busLink().learning(); }, 30000));
    EXPECT_EQ(e.document().layout().ledParts.size(), circles);
}

// The context menus of a circle and of a label act on what the select tool hit.
TEST_F(Leds, ContextMenuCommandsActOnTheClickedCircleOrLabel)
{
    EditorController &e = start();
    const diagram::Layout &l = e.document().layout();
    auto select = [&](int x, int y) {
        e.command(CmdSelectTool);
        e.sheetClicked(x, y, Qt::LeftButton, Qt::NoModifier);
    };
    select(720, 660);   // LED 1's circle
    e.command(533);     // add a label: it has one
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].endsWith(QString::fromStdString(e.texts().text(528))));

    answerDialog({"1", "1", "32", "1", "Halt"});
    e.command(527);
    EXPECT_EQ(l.leds[1].name, "Halt");

    select(735, 660);   // LED 1's label
    e.command(531);     // remove it
    const diagram::LedPart &p = l.ledParts[size_t(l.leds[1].firstPart)];
    EXPECT_EQ(p.labelDx, 0);
    EXPECT_EQ(p.labelDy, 0);

    select(760, 660);   // LED 2
    e.command(525);     // delete: Yes
    EXPECT_FALSE(ledHasCircles(l, 2));
    EXPECT_EQ(e.document().addressIndex().count(1, 32, 1), 0);
    EXPECT_EQ(ledAt(e, 760, 660), 0);
    EXPECT_FALSE(e.leds()->active());
}

// A row of the address-usage list rings its LED; the next row's element takes over.
TEST_F(Leds, AddressUsageRowHighlightsItsLed)
{
    EditorController &e = start();
    e.command(47);
    AddressUsageWindow *w = e.addressUsageWindow();
    ASSERT_NE(w, nullptr);
    int led = -1, section = -1;
    for (size_t i = 0; i < w->rows().size(); ++i) {
        if (w->rows()[i].kind == 12 && w->rows()[i].element == 1)
            led = int(i);
        else if (w->rows()[i].kind == 1 && section < 0)
            section = int(i);
    }
    ASSERT_GE(led, 0);
    ASSERT_GE(section, 0);
    Q_EMIT w->table()->rowClicked(led);
    const diagram::Layout &l = e.document().layout();
    EXPECT_EQ(e.leds()->commands().highlighted(), std::vector<int>{l.leds[1].firstPart});
    Q_EMIT w->table()->rowClicked(section);
    EXPECT_TRUE(e.leds()->commands().highlighted().empty());
}

} // namespace editor_led_test
