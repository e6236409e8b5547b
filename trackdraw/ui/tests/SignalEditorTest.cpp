/*
 * Drives the signal editing tools through an EditorController and checks the document, the prompts
 * and the windows, then checks the symbol painter on its own image. A typical test starts the
 * demo, sends command numbers, clicks sheet positions and rereads the layout. The signal dialog is
 * modal, so its answer has to be queued before the click or command that opens it. Questions and
 * messages collect in the fixture, which is why tests compare running totals. Signals are
 * addressed by number and their parts through a one-based index, so the helpers do that conversion
 * in one place.
 */
#include "EditorFixture.h"
#include "PaletteWindows.h"
#include "SheetPicker.h"
#include "SignalDialog.h"
#include "SignalListWindow.h"
#include "SignalTools.h"

#include "diagram/ui/DiagramPainter.h"
#include "trackdraw/SignalEditing.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

#include <cstdlib>
#include <map>

namespace signal_editor_test {

using namespace trackdraw;
using namespace trackdraw::test;

namespace {

// The demo has signals 1..7, one part each; signal 1 is a red and white signal whose part
// lies at (680, 510), orientation 1, with its label at (690, 498).
class SignalEditor : public Editor {
protected:
    // Answers the questions in turn (then Yes).
    void answers(std::vector<bool> list)
    {
        m_answers = std::move(list);
        // The replacement prompt works through m_answers of this fixture, so a test's list is used
        // up across all its clicks. Each question is recorded before it is answered, which lets a
        // test count questions even after the list has run out.
        prompts.askYesNo = [this](const QString &, const QString &text) {
            questions << text;
            if (m_answers.empty())
                return true;
            // The answer is copied out before the erase, because erasing shifts the next answer
            // into the front position.
            const bool a = m_answers.front();
            m_answers.erase(m_answers.begin());
            return a;
        };
    }

    // The signal number is the index itself, with no offset. The result refers to the live layout,
    // so an expectation after a command sees the new values.
    const diagram::Signal &signal(EditorController &e, int n) { return e.document().layout().signals[size_t(n)]; }
    const diagram::SignalPart &firstPart(EditorController &e, int n)
    {
        // firstPart counts from 1, so a value of 1 means element 0. The signal must have a part:
        // with 0 the subtraction gives -1, which becomes a huge index.
        return e.document().layout().signalParts[size_t(signal(e, n).firstPart - 1)];
    }
    // A click on the first lamp of signal n's first part (orientation 1..4).
    void clickLamp(EditorController &e, int n, Qt::MouseButton button = Qt::LeftButton)
    {
        // For signal 1 at (680, 510) this clicks (677, 507). With cells of 5 pixels that is cell
        // (135, 101), one cell left of and above the part's own cell (136, 102).
        const diagram::SignalPart &p = firstPart(e, n);
        e.sheetClicked(p.x - 3, p.y - 3, button, Qt::NoModifier);
    }

private:
    std::vector<bool> m_answers;
};

// The values are typed as text, as a user would enter them. The partners and the polarity have
// defaults, so most tests give only four values. An empty number stands for Cancel.
struct DialogInput {
    QString number, line, address, bit;
    QString partner1 = {}, partner2 = {};
    bool inverted = false;
};

// Answers the signal dialog, once it is open, with these values and OK (Cancel when the
// number is empty).
void answerDialog(const DialogInput &in)
{
    // The timer fires only once an event loop runs, which is the loop of the modal dialog opened
    // later. The values are captured by copy because the caller's braced argument is gone by then.
    QTimer::singleShot(0, [=] {
        auto *dialog = qobject_cast<SignalDialog *>(QApplication::activeModalWidget());
        // A failed assertion here leaves only this callback; the test that queued it continues
        // with its own checks.
        ASSERT_NE(dialog, nullptr);
        if (in.number.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->findChild<QComboBox *>(QStringLiteral("number"))->setCurrentText(in.number);
        dialog->findChild<QComboBox *>(QStringLiteral("line"))->setCurrentText(in.line);
        dialog->findChild<QComboBox *>(QStringLiteral("address"))->setCurrentText(in.address);
        dialog->findChild<QComboBox *>(QStringLiteral("bit"))->setCurrentText(in.bit);
        dialog->findChild<QLineEdit *>(QStringLiteral("partner1"))->setText(in.partner1);
        dialog->findChild<QLineEdit *>(QStringLiteral("partner2"))->setText(in.partner2);
        dialog->findChild<QRadioButton *>(QStringLiteral("inverted"))->setChecked(in.inverted);
        // Clicking the button, rather than accepting the dialog directly, sends the values through
        // the dialog's own handling of OK.
        dialog->findChild<QPushButton *>(QStringLiteral("ok"))->click();
        // A refused OK keeps the dialog open: close it so that the test goes on.
        if (dialog->isVisible())
            dialog->reject();
    });
}

QString pdfText(const std::string &path)
{
    return common::ui::test::pdfText(QString::fromStdString(path));
}

// The record line of signal n in a saved diagram.
std::string signalRecord(const std::string &bytes, int n)
{
    // Scans the saved text line by line and returns the first record of kind 1236 with the wanted
    // number, or an empty string, which then fails the caller's comparison.
    std::istringstream in(bytes);
    std::string line;
    while (std::getline(in, line)) {
        // getline removes only the line feed, so a carriage return would stay at the end and spoil
        // the comparison with the expected record.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // rfind limited to position 0 is a prefix test: it does not search further along the line.
        if (line.rfind("1236, ", 0) != 0)
            continue;
        // The prefix is 6 characters long, so the search begins at the second field and stops at
        // the comma after it. In "1236, 2, 5, 60" that leaves " 5, 60", and stoi skips the blank
        // and reads 5.
        const size_t first = line.find(',', 6);
        if (std::stoi(line.substr(first + 1)) == n)
            return line;
    }
    return {};
}

} // namespace

TEST_F(SignalEditor, PlacingShiftsThePartTakesTheDialogAndPlacesTheLabel)
{
    EditorController &e = start();
    e.command(18);
    e.command(766); // red and white signal, lamps leftwards
    answerDialog({"30", "1", "50", "1"});
    // The click lies in the cell with corner (100, 200). The expected part position (115, 205) is
    // 15 to the right of and 5 below that corner, which is the shift for a symbol standing beside
    // the track.
    e.sheetClicked(101, 203, Qt::LeftButton, Qt::NoModifier);
    ASSERT_EQ(signal(e, 30).partCount, 1);
    EXPECT_EQ(signal(e, 30).type, 1);
    EXPECT_EQ(firstPart(e, 30).x, 115);
    EXPECT_EQ(firstPart(e, 30).y, 205);
    EXPECT_EQ(firstPart(e, 30).kind, 2);
    EXPECT_TRUE(e.document().modified());
    // The label follows the pointer; a right click turns it, a left click puts it down.
    e.sheetMouseMoved(300, 300);
    e.sheetClicked(300, 300, Qt::RightButton, Qt::NoModifier);
    e.sheetClicked(300, 300, Qt::LeftButton, Qt::NoModifier);
    // The label takes the pointer's x unchanged, while its stored y is 6 more than the pointer's,
    // so 300 becomes 306.
    EXPECT_EQ(firstPart(e, 30).labelX, 300);
    EXPECT_EQ(firstPart(e, 30).labelY, 306);
    EXPECT_EQ(firstPart(e, 30).orientation, 1);
    EXPECT_FALSE(e.signalTools().active());

    // An on-track symbol stays on the clicked cell and is stored as its plain type; Esc
    // leaves it without a label.
    e.command(771);
    answerDialog({"31", "1", "51", "1"});
    e.sheetClicked(203, 302, Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(e.sheetKey(Qt::Key_Escape, Qt::NoModifier));
    EXPECT_EQ(signal(e, 31).type, 7);
    // Here (203, 302) only rounds down to the cell corner (200, 300); unlike the symbol above, no
    // shift is added.
    EXPECT_EQ(firstPart(e, 31).x, 200);
    EXPECT_EQ(firstPart(e, 31).y, 300);
    EXPECT_EQ(firstPart(e, 31).kind, 5);
    // A labelX of 0 marks a part without a label.
    EXPECT_EQ(firstPart(e, 31).labelX, 0);
}

TEST_F(SignalEditor, APartAddedToAnExistingSignalKeepsItsType)
{
    EditorController &e = start();
    e.command(18);
    e.command(753); // a green, red and yellow-white symbol
    // Number 4 is already in use, so the binding typed here, address 99, must not replace the
    // signal's own address 20. The single question is the one about adding to the existing signal.
    answerDialog({"4", "1", "99", "1"});
    e.sheetClicked(400, 400, Qt::LeftButton, Qt::NoModifier);
    e.sheetKey(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_EQ(signal(e, 4).partCount, 2);
    EXPECT_EQ(signal(e, 4).type, 2);
    EXPECT_EQ(signal(e, 4).address, 20);
    ASSERT_EQ(questions.size(), 1);
}

TEST_F(SignalEditor, ACancelledDialogLeavesNoPart)
{
    EditorController &e = start();
    // The count is taken before the tool runs, because a cancelled placing must leave the list at
    // exactly its former length.
    const size_t parts = e.document().layout().signalParts.size();
    e.command(18);
    e.command(745);
    answerDialog({});
    e.sheetClicked(400, 400, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(e.document().layout().signalParts.size(), parts);
    EXPECT_FALSE(e.signalTools().active());
    QImage preview(e.window()->surface().width(), e.window()->surface().height(), QImage::Format_ARGB32);
    // On a transparent background any painted preview shows up as a nonzero alpha. The pixel
    // tested later lies 5 to the right of the cancelled click.
    preview.fill(Qt::transparent);
    QPainter p(&preview);
    e.signalTools().paintPreview(p);
    p.end();
    EXPECT_EQ(preview.pixelColor(405, 400).alpha(), 0) << "no preview is left";
}

TEST_F(SignalEditor, TakingTheSymbolFromASignalOnTheSheet)
{
    EditorController &e = start();
    e.command(18);
    // No symbol chosen: a click on signal 4 (red and green, orientation 1) takes its symbol.
    clickLamp(e, 4);
    EXPECT_EQ(e.palettes()->paletteState(), 35);
}

TEST_F(SignalEditor, DeletingAPartOrTheWholeSignal)
{
    // The first click below uses up Yes and No, the second click the last Yes. The question totals
    // of 2 and then 3 prove that the one-part signal asks only once.
    answers({true, false, true});
    EditorController &e = start();
    diagram::Layout &layout = e.document().layout();
    // Signal 5 gets a second part; its partner 6 holds a link back.
    diagram::SignalPart second = firstPart(e, 5);
    // The copy lies 100 lower, so a click on the first part's lamp cannot also hit the second
    // part.
    second.y = int16_t(second.y + 100);
    addSignalPart(layout, int(layout.signalParts.size()) - 1, second);
    // The part was added directly to the layout and not by a command, so a redraw is requested
    // before the sheet is clicked.
    e.command(CmdRedraw);
    ASSERT_EQ(signal(e, 5).partCount, 2);
    ASSERT_EQ(signal(e, 6).partnerSignal2, 5);

    e.command(485);
    EXPECT_TRUE(e.signalTools().active());
    clickLamp(e, 5); // Yes, then No: only the clicked part
    EXPECT_EQ(signal(e, 5).partCount, 1);
    EXPECT_EQ(signal(e, 5).address, 21);
    EXPECT_EQ(questions.size(), 2);
    clickLamp(e, 5); // one part: one question, the whole signal
    EXPECT_EQ(questions.size(), 3);
    // A deleted signal keeps its slot in the array; having no parts is what marks it as gone. Both
    // partner fields of signal 6 must be cleared too, or it would still point to the empty slot.
    EXPECT_EQ(signal(e, 5).partCount, 0);
    EXPECT_EQ(signal(e, 6).partnerSignal2, 0);
    EXPECT_EQ(signal(e, 6).partnerSignal, 0);
    // The pick goes on until a right click.
    EXPECT_TRUE(e.signalTools().active());
    e.sheetClicked(10, 10, Qt::RightButton, Qt::NoModifier);
    EXPECT_FALSE(e.signalTools().active());
}

TEST_F(SignalEditor, CouplingIsRefusedOrLinksBothWays)
{
    EditorController &e = start();
    // Each case couples s with r and expects one message. Text 0 means that only the arrival of a
    // message is checked, not its words.
    struct Case {
        int s, r;
        int text;
    } refused[] = {{1, 1, 373}, {1, 3, 358}, {5, 1, 0}};
    e.document().layout().signals[5].partnerSignal = 6; // signal 5 has partner 1 already
    for (const Case &c : refused) {
        messages.clear();
        // 496 - 1 is 495, the same command that makes the accepted coupling further down.
        e.command(496 - 1); // couple: pick
        clickLamp(e, c.s);
        // The first signal can already be refused, which ends the pick. A second click would then
        // no longer belong to the coupling.
        if (e.signalTools().active())
            clickLamp(e, c.r);
        ASSERT_EQ(messages.size(), 1) << c.s << "-" << c.r;
        if (c.text) {
            // Only the text before the first '#' is compared, so the check does not depend on what
            // the message shows from there on.
            EXPECT_TRUE(messages[0].contains(QString::fromStdString(e.texts().text(c.text)).section('#', 0, 0)))
                << messages[0].toStdString();
        }
        // Ends a pick that may still be waiting after the refusal, so that the next case starts
        // afresh.
        e.sheetClicked(10, 10, Qt::RightButton, Qt::NoModifier);
        EXPECT_EQ(signal(e, 1).partnerSignal, 0);
    }
    e.command(495);
    clickLamp(e, 1);
    clickLamp(e, 4);
    EXPECT_EQ(signal(e, 1).partnerSignal, 4);
    EXPECT_EQ(signal(e, 4).partnerSignal, 1);
    e.sheetKey(Qt::Key_Escape, Qt::NoModifier);
    // Uncoupling asks and drops both links.
    e.command(497);
    // The coupling began at signal 1, but it is dissolved from signal 4: either end has to find
    // and clear the other.
    clickLamp(e, 4);
    EXPECT_EQ(signal(e, 1).partnerSignal, 0);
    EXPECT_EQ(signal(e, 4).partnerSignal, 0);
}

TEST_F(SignalEditor, PicksTestOnlyTheClickedCellAndLabelBoxes)
{
    EditorController &e = start();
    // Taken as a copy, because the old position is still needed after the move to work out how far
    // the label should have travelled.
    const diagram::SignalPart part = firstPart(e, 1);
    e.command(483); // move: pick
    // One cell left of the lamp zone misses.
    e.sheetClicked(part.x - 11, part.y - 3, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(e.signalTools().highlighted(), 0);
    clickLamp(e, 1);
    EXPECT_EQ(e.signalTools().highlighted(), 1);
    e.sheetMouseMoved(302, 402);
    e.sheetClicked(302, 402, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(firstPart(e, 1).x, 305);
    EXPECT_EQ(firstPart(e, 1).y, 405);
    // The label keeps its distance from the part: it was 690 - 680 = 10 to the right, so it is
    // expected at 305 + 10 = 315.
    EXPECT_EQ(firstPart(e, 1).labelX, part.labelX - part.x + 305);
    e.sheetKey(Qt::Key_Escape, Qt::NoModifier);

    // Label boxes: 1 px left and 5 px above the point hit, 2 px left misses; where two
    // labels lie on each other the first part in the list wins.
    diagram::Layout &layout = e.document().layout();
    const int lx = firstPart(e, 1).labelX, ly = firstPart(e, 1).labelY;
    // Signal 2's label is laid exactly over signal 1's, so the same click could mean either and
    // the order of the parts has to decide.
    layout.signalParts[size_t(signal(e, 2).firstPart - 1)].labelX = int16_t(lx);
    layout.signalParts[size_t(signal(e, 2).firstPart - 1)].labelY = int16_t(ly);
    e.command(489);
    e.sheetClicked(lx - 2, ly, Qt::LeftButton, Qt::NoModifier);
    // 6 below the label point lies outside the box as well, so this is a second miss and the pick
    // must go on waiting.
    e.sheetClicked(lx, ly + 6, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(firstPart(e, 1).labelX, lx) << "a miss leaves the pick waiting";
    e.sheetClicked(lx - 1, ly - 5, Qt::LeftButton, Qt::NoModifier);
    e.sheetClicked(500, 500, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(firstPart(e, 1).labelX, 500);
    EXPECT_EQ(firstPart(e, 1).labelY, 506);
    // Signal 2's label has not moved. As signal 1's label is now at 500, the next click on the old
    // point picks signal 2's.
    EXPECT_EQ(firstPart(e, 2).labelX, lx);
    // Esc while placing leaves the label where it was.
    e.sheetClicked(lx, ly, Qt::LeftButton, Qt::NoModifier);
    e.sheetKey(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_EQ(firstPart(e, 2).labelX, lx);
}

TEST_F(SignalEditor, DialogOfTheSignalUnderThePointerEditsAndRoundTrips)
{
    EditorController &e = start();
    // Signal 5 (distant, two bits) takes partner 1 = 6, inverted, on 2:60:3.
    const diagram::SignalPart part = firstPart(e, 5);
    // Command 488 edits the selected signal, so the pointer position has to be turned into a
    // selection first.
    e.sheetPicker()->pick(part.x - 3, part.y - 3);
    ASSERT_EQ(e.sheetSelection().signal, 5);
    answerDialog({"5", "2", "60", "3", "6", "6", true});
    e.command(488);
    EXPECT_EQ(signal(e, 5).inverted, 0x80);
    EXPECT_EQ(signal(e, 5).partnerSignal, 6);
    // Only signal 5 was edited; the link back in signal 6 has to be set by the same step.
    EXPECT_EQ(signal(e, 6).partnerSignal, 5);
    // The index counts bits from 0 while the dialog counts from 1: bit 3 is found under 2, and the
    // second bit of this distant signal under 3.
    EXPECT_EQ(e.document().addressIndex().count(2, 60, 2), 1);
    EXPECT_EQ(e.document().addressIndex().count(2, 60, 3), 1) << "both bits";

    ASSERT_TRUE(e.saveDiagram(false));
    const std::string saved = bytesOf(e.document().path());
    // The fifth field joins polarity and bit: 0x80 for inverted plus bit 3 gives 128 + 3 = 131.
    EXPECT_EQ(signalRecord(saved, 5), "1236, 2, 5, 60, 131, 7, 6, 0, 0,B5,6,6");
    // The saved file is read back and saved again. Equal bytes show that neither reading nor
    // writing loses or rearranges a value.
    openAnswer = QString::fromStdString(e.document().path());
    ASSERT_TRUE(e.openDiagram(true));
    ASSERT_TRUE(e.saveDiagram(false));
    EXPECT_EQ(bytesOf(e.document().path()), saved);
}

TEST_F(SignalEditor, ListShowsBothBitsAndPrintsThem)
{
    EditorController &e = start();
    e.command(50);
    SignalListWindow *w = e.signalTools().listWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->rows().size(), 7u);
    const auto rows = w->table()->shownRows();
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[0][0], QStringLiteral("1"));
    // Signal 3: green, red and yellow-white on bit 4.
    EXPECT_EQ(rows[2][4], QStringLiteral("4 + 5"));
    // Text 239 is the word for inverted, so this column shows the polarity of signal 3.
    EXPECT_EQ(rows[2][6], QString::fromStdString(e.texts().text(239)));

    // A row click marks all parts of its signal.
    w->table()->rowClicked(0);
    EXPECT_NE(e.signalTools().highlighted(), 0);

    ASSERT_TRUE(w->print());
    // The skip returns from the test here, so only the checks on the printed text are left out;
    // the window and the printing itself have been tested by then.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    const QString pdf = pdfText(file("picture.pdf"));
    EXPECT_TRUE(pdf.contains(QStringLiteral("Stellwerk: Demo.bws")));
    // The print pads numbers to three digits and joins the two bits without blanks, unlike the
    // window's "4 + 5". The \s+ allows for whatever spacing the text extraction leaves between
    // columns.
    EXPECT_TRUE(pdf.contains(QRegularExpression(QStringLiteral("003\\s+/ P1\\s+020 / 4\\+5")))) << pdf.toStdString();
}

TEST_F(SignalEditor, TheWalkCountsPartsAndEnds)
{
    EditorController &e = start();
    diagram::Layout &layout = e.document().layout();
    // Two copies at x 730 and 780 give signal 1 three parts, the total that the walk has to
    // announce.
    for (int k = 1; k <= 2; ++k) {
        diagram::SignalPart more = firstPart(e, 1);
        more.x = int16_t(more.x + 50 * k);
        addSignalPart(layout, 0, more);
    }
    e.command(484);
    EXPECT_TRUE(e.window()->statusText(MessageField).contains(QStringLiteral("(1 von 3)")));
    EXPECT_EQ(e.signalTools().highlighted(), 1);
    // The point is far from the signal: while the walk runs, a left click steps on wherever it
    // lands.
    e.sheetClicked(10, 10, Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(e.window()->statusText(MessageField).contains(QStringLiteral("(2 von 3)")));
    // A right click shows the rest of this signal and then ends.
    e.sheetClicked(10, 10, Qt::RightButton, Qt::NoModifier);
    EXPECT_TRUE(e.window()->statusText(MessageField).contains(QStringLiteral("(3 von 3)")));
    e.sheetClicked(10, 10, Qt::LeftButton, Qt::NoModifier);
    EXPECT_FALSE(e.signalTools().active());
    // Esc ends at once.
    e.command(484);
    EXPECT_TRUE(e.sheetKey(Qt::Key_Escape, Qt::NoModifier));
    EXPECT_FALSE(e.signalTools().active());
    EXPECT_EQ(e.signalTools().highlighted(), 0);
}

TEST_F(SignalEditor, ASectionDeletedAfterAPartMovedOffItLeavesTheSignal)
{
    EditorController &e = start();
    diagram::Layout &layout = e.document().layout();
    const diagram::HitGrid &grid = e.window()->hitGrid();
    // A point in the middle of a horizontal segment of some section, on a track cell.
    int section = 0, x = 0, y = 0;
    // A section number of 0 means nothing found yet. Testing it in both loop heads ends the whole
    // search at the first hit.
    for (int b = 1; b <= diagram::BlockCount && !section; ++b) {
        const diagram::Block &block = layout.blocks[size_t(b)];
        for (int32_t k = 0; k < block.segmentCount && !section; ++k) {
            const diagram::BlockSegment &s = layout.segments[size_t(block.firstSegment + k)];
            // Skips slanted segments, short ones and those near the top edge, so that the small
            // selection rectangle drawn later fits around the chosen point.
            if (s.y1 != s.y2 || s.y1 < 10 || std::abs(s.x2 - s.x1) < 30)
                continue;
            // Dividing by 5 and multiplying again moves the midpoint to its cell corner: ends at
            // 100 and 154 give 127 and then 125.
            const int mx = (s.x1 + s.x2) / 2 / 5 * 5, my = s.y1 / 5 * 5;
            // The geometry alone is not enough: the cell must also be recorded as track and belong
            // to this very section, or the signal would be linked to another one.
            if (grid.kind(mx / 5, my / 5) == 1 && grid.slot(mx / 5, my / 5, 0) == b)
                section = b, x = mx, y = my;
        }
    }
    ASSERT_GT(section, 0);

    // An on-track red and green signal placed on it is linked to the section.
    e.command(18);
    e.command(769);
    answerDialog({"40", "1", "60", "3"});
    e.sheetClicked(x, y, Qt::LeftButton, Qt::NoModifier);
    e.sheetKey(Qt::Key_Escape, Qt::NoModifier); // no label
    ASSERT_EQ(signal(e, 40).partCount, 1);
    EXPECT_EQ(signal(e, 40).type, 2);
    // Reads the links anew at each call, so the same check serves before and after the move.
    auto linked = [&] {
        for (const diagram::BlockObjectLink &l : layout.signalLinks)
            if (l.object == 40 && l.block == section)
                return true;
        return false;
    };
    ASSERT_TRUE(linked());

    // Moved to a spot with nothing around it, the part leaves the section.
    int fx = 0, fy = 0;
    // Starting at 4 keeps the search of 3 cells to each side at index 1 or above. It also makes
    // any hit at least 20 pixels, so fx 0 can safely mean that none was found.
    for (int cy = 4; cy < 200 && !fx; ++cy)
        for (int cx = 4; cx < 280 && !fx; ++cx) {
            bool empty = true;
            for (int dx = -3; dx <= 3; ++dx)
                for (int dy = -3; dy <= 3; ++dy)
                    empty = empty && grid.kind(cx + dx, cy + dy) == 0;
            if (empty)
                fx = cx * 5, fy = cy * 5;
        }
    ASSERT_GT(fx, 0);
    e.command(483);
    clickLamp(e, 40);
    e.sheetMouseMoved(fx, fy);
    e.sheetClicked(fx, fy, Qt::LeftButton, Qt::NoModifier);
    e.sheetKey(Qt::Key_Escape, Qt::NoModifier);
    // The target is a cell corner already and the symbol is an on-track one, so the part must land
    // on it without any shift.
    ASSERT_EQ(firstPart(e, 40).x, fx);
    EXPECT_FALSE(linked());

    // The section goes through the deleter of the rectangle selection, with its signals.
    e.selectionDragged(x - 3, y - 3);
    e.selectionDragged(x + 3, y + 3);
    e.selectionReleased();
    // The rectangle reaches just 3 pixels to each side of the point. Exactly one section must be
    // caught, otherwise the deletion would test something else.
    ASSERT_EQ(e.multiSelection(), std::vector<int>{section});
    deleteAnswer = BlockDeleteOptions{};
    e.command(858);
    ASSERT_EQ(layout.blocks[size_t(section)].segmentCount, 0);

    // Takes the controller and looks everything up again, so it can run on the document in memory
    // and once more after the file has been reopened.
    auto intact = [&](EditorController &ed) {
        const diagram::Signal &s = signal(ed, 40);
        EXPECT_EQ(s.partCount, 1);
        EXPECT_EQ(s.type, 2);
        EXPECT_EQ(s.address, 60);
        EXPECT_EQ(firstPart(ed, 40).x, fx);
        EXPECT_EQ(firstPart(ed, 40).y, fy);
        EXPECT_EQ(firstPart(ed, 40).kind, 5);
        // Bit 3 of the dialog is index 2 here. The count of 1 shows that the address is still
        // registered after the section has gone.
        EXPECT_EQ(ed.document().addressIndex().count(1, 60, 2), 1);
    };
    intact(e);
    ASSERT_TRUE(e.saveDiagram(false));
    const std::string saved = bytesOf(e.document().path());
    openAnswer = QString::fromStdString(e.document().path());
    ASSERT_TRUE(e.openDiagram(true));
    intact(e);
    ASSERT_TRUE(e.saveDiagram(false));
    EXPECT_EQ(bytesOf(e.document().path()), saved);
}

// The words of the signal dialog and its tooltips, the list's heads and a command's prompt,
// read from the shipped language files.
TEST_F(SignalEditor, TheWindowsReadTheirWordsInGermanAndEnglish)
{
    enum Where { Dialog, Tip, List, Prompt };
    // One expected word: the window it appears in, its number in the language files, and its
    // German and English wording.
    struct Row {
        Where where;
        int line;
        const char *de, *en;
    } rows[] = {
        {Dialog, 313, "Adresse des Signals", "Signal address"},
        {Dialog, 129, "Nr.", "No."},
        {Dialog, 728, "Kurzname:", "Short name:"},
        {Dialog, 230, "Busleitung:", "Bus line:"},
        {Dialog, 231, "Adresse:", "Address:"},
        {Dialog, 232, "Bit:", "Bit:"},
        {Dialog, 300, "Abschnitt 1:", "Section 1:"},
        {Dialog, 301, "Weiche:", "Turnout:"},
        {Dialog, 302, "Abschnitt 2:", "Section 2:"},
        {Dialog, 355, "Partnersignale", "Partner signals"},
        {Dialog, 356, "Partner 1", "Partner 1"},
        {Dialog, 357, "Partner 2", "Partner 2"},
        {Dialog, 1160, "Polarität", "Polarity"},
        {Dialog, 240, "normal", "normal"},
        {Dialog, 239, "invertiert", "inverted"},
        {Dialog, 124, "Abbrechen", "Cancel"},
        {Dialog, 126, "Lernen", "Learn"},
        {Dialog, 217, "Vorsignal, zwei Bits", "Distant signal, two bits"},
        {Tip, 306, "Signalnummer", "Signal number"},
        {Tip, 104, "SX-Bus", "SX bus"},
        {Tip, 310, "Busleitung des Signals (0 bis 8)", "Bus line of the signal (0 to 8)"},
        {Tip, 319, "Weiche, zu der das Signal gehört (0 = keine)", "Turnout the signal belongs to (0 = none)"},
        {Tip, 363, "Nummer des zweiten Partnersignals", "Number of the second partner signal"},
        {Tip, 315, "Schließen ohne zu speichern", "Close without storing"},
        {Tip, 316, "Adresse lernen", "Learn the address"},
        {List, 330, "Signale", "Signals"},
        {List, 106, "Nr.", "No."},
        {List, 110, "Name", "Name"},
        {List, 188, "Bus", "Bus"},
        {List, 186, "Adresse", "Address"},
        {List, 187, "Bit", "Bit"},
        {List, 331, "Art", "Kind"},
        {List, 1160, "Polarität", "Polarity"},
        {List, 255, "Teile", "Parts"},
        {List, 254, "Gekoppelt", "Coupled"},
        {List, 357, "Partner 2", "Partner 2"},
        {List, 194, "Drucken", "Print"},
        {Prompt, 333, "Signal anklicken", "Click a signal"},
        {Prompt, 163, "Rechtsklick oder Esc bricht ab.", "A right click or Esc cancels."},
    };
    EditorController &e = start();
    for (int language : {common::LanguageGerman, common::LanguageEnglish}) {
        e.switchLanguage(language);
        // Collected afresh for each language, so a German word left from the first pass cannot
        // satisfy the English check.
        std::map<Where, QStringList> shown;
        // The dialog of signal 5, a distant signal with two bits.
        const diagram::SignalPart part = firstPart(e, 5);
        e.sheetPicker()->pick(part.x - 3, part.y - 3);
        // Capturing by reference works because command 488 does not return before the dialog
        // closes, so the callback runs while these variables still exist.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<SignalDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            QStringList &words = shown[Dialog];
            words << dialog->windowTitle();
            for (QLabel *l : dialog->findChildren<QLabel *>())
                words << l->text();
            for (QGroupBox *g : dialog->findChildren<QGroupBox *>())
                words << g->title();
            for (QAbstractButton *b : dialog->findChildren<QAbstractButton *>())
                words << b->text();
            // A tooltip may have several lines, and each line is stored as a separate entry
            // because the expected words are single lines.
            for (QWidget *w : dialog->findChildren<QWidget *>())
                shown[Tip] << w->toolTip().split(QLatin1Char('\n'));
            // Leaves the dialog without storing, so signal 5 is unchanged for the second language.
            dialog->reject();
        });
        e.command(488);

        e.command(50);
        SignalListWindow *w = e.signalTools().listWindow();
        ASSERT_NE(w, nullptr);
        shown[List] << w->windowTitle() << w->findChild<QPushButton *>(QStringLiteral("printSignals"))->text();
        for (int c = 0; c < w->table()->columnCount(); ++c)
            shown[List] << w->table()->headerItem()->text(c);
        w->close();

        e.command(485); // delete: pick
        // The prompt is cut into sentences at ". ". The first loses its full stop and the last
        // keeps it, just as the two expected prompts are written.
        shown[Prompt] << e.window()->statusText(MessageField).split(QStringLiteral(". "));
        e.sheetKey(Qt::Key_Escape, Qt::NoModifier);

        for (const Row &r : rows) {
            const QString expected = QString::fromUtf8(language == common::LanguageGerman ? r.de : r.en);
            // The text table is checked apart from the windows, so a failure shows whether the
            // wording or its use in a window is wrong.
            EXPECT_EQ(QString::fromStdString(e.texts().text(r.line)).trimmed(), expected) << r.line;
            QStringList words;
            for (const QString &w : shown[r.where])
                words << w.trimmed();
            // The list is searched for a whole entry, so a word that merely occurs inside a longer
            // label does not count.
            EXPECT_TRUE(words.contains(expected)) << r.line << " " << expected.toStdString() << " in "
                                                  << words.join(QStringLiteral(" | ")).toStdString();
        }
    }
}

TEST(SignalDrawing, EveryLampLitInItsColour)
{
    // Lit lamp colours: red, green, yellow, white.
    const QColor red(255, 85, 85), green(0, 255, 0), yellow(255, 255, 0), white(255, 255, 255);
    // Colours in lit must appear somewhere in the symbol and those in dark must not. In
    // orientation 5 at most one lamp shows, and polarity 128 changes which: type 1 turns from red
    // to white.
    struct Case {
        int type, orientation, inverted;
        std::vector<QColor> lit, dark;
    } cases[] = {
        {1, 1, 0, {red, white}, {green, yellow}},   {2, 2, 0, {green, red}, {yellow, white}},
        {3, 3, 0, {green, red, yellow}, {white}},   {4, 4, 0, {green, red, white}, {yellow}},
        {6, 1, 0, {green, yellow}, {red, white}},   {7, 2, 0, {green, yellow}, {red, white}},
        {1, 5, 0, {red}, {white}},                  {1, 5, 128, {white}, {red}},
        {7, 5, 128, {yellow}, {red}},               {6, 5, 0, {}, {red, green, yellow, white}},
    };
    for (const Case &c : cases) {
        QImage image(100, 100, QImage::Format_RGB32);
        // The background differs from all four lamp colours, so a match can only come from the
        // symbol.
        image.fill(QColor(0, 0, 64));
        QPainter p(&image);
        diagram::ui::DrawSignalSymbol(p, c.type, diagram::SignalAspectPreview, 50, 50, c.orientation, 1, c.inverted);
        p.end();
        // Looks for one pixel of exactly this colour. Blended edge pixels do not match, so a lamp
        // needs at least one pure pixel to count as lit.
        auto has = [&](const QColor &colour) {
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixelColor(x, y) == colour)
                        return true;
            return false;
        };
        for (const QColor &colour : c.lit)
            EXPECT_TRUE(has(colour)) << c.type << "/" << c.orientation << " " << colour.name().toStdString();
        for (const QColor &colour : c.dark)
            EXPECT_FALSE(has(colour)) << c.type << "/" << c.orientation << " " << colour.name().toStdString();
    }
}

} // namespace signal_editor_test
