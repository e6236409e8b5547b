// The address windows, the import of the older format and the live link, as a user meets them.
#include "AddressUsageWindow.h"
#include "DetectorFlagWindow.h"
#include "EditorFixture.h"
#include "EditorLinkView.h"
#include "TurnoutEditor.h"

#include "diagram/LayoutFiles.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QTimer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>

#include <csignal>

namespace editor_address_windows_test {

using namespace trackdraw;
using namespace trackdraw::test;
using common::ui::test::simulatorSays;
using common::ui::test::waitFor;

namespace {

constexpr int kUsageCommand = 47;
constexpr int kFlagTable1Command = 459;
constexpr int kImportCommand = 13;

QString pdfText(const std::string &path)
{
    return common::ui::test::pdfText(QString::fromStdString(path));
}

} // namespace

TEST_F(Editor, UsageWindowListsFiltersAndPrintsTheDemo)
{
    EditorController &e = start();
    e.command(kUsageCommand);
    AddressUsageWindow *w = e.addressUsageWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    // The unfiltered count is the yardstick for the filter checks below.
    const size_t all = w->rows().size();
    ASSERT_GT(all, 10u);
    // Section 1 of the demo: line 1, address 10, bit 1.
    const auto rows = w->table()->shownRows();
    // The row is compared as a whole, so a change in column order or in the padding of the number,
    // 001 for section 1, fails here.
    EXPECT_NE(std::find(rows.begin(), rows.end(),
                        QStringList{"1", "10", "1", e.texts().text(146).c_str(), "001", "G1"}),
              rows.end());

    // The filter narrows rows() itself and not just the table: the count drops below the full one
    // and returns to it once index 0 is chosen.
    w->filter()->setCurrentText(QStringLiteral("2"));
    for (const auto &r : w->rows())
        EXPECT_EQ(r.line, 2);
    EXPECT_LT(w->rows().size(), all);
    w->filter()->setCurrentIndex(0);   // all lines
    EXPECT_EQ(w->rows().size(), all);

    ASSERT_TRUE(w->print());
    // Only the checks on the printed text need pdftotext. The window, the filter and print()
    // itself have been checked by this point, even where the rest is skipped.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    const QString pdf = pdfText(file("picture.pdf"));
    EXPECT_TRUE(pdf.contains(QStringLiteral("Stellwerk: Demo.bws")));
    EXPECT_TRUE(pdf.contains(QRegularExpression(QStringLiteral("Bus\\s+Adr\\s+Bit\\s+Typ\\s+Nr"))));
    // The printout pads the address to three digits, 010, while the window's row shows the same
    // address as 10.
    EXPECT_TRUE(pdf.contains(QRegularExpression(QStringLiteral("1\\s+010\\s+1\\s+\\S+\\s+001"))));
}

// A row click highlights its section and draws the last one normally again; kinds whose
// highlight comes with their editors say so once.
TEST_F(Editor, UsageRowClickHighlightsItsSection)
{
    EditorController &e = start();
    e.command(kUsageCommand);
    AddressUsageWindow *w = e.addressUsageWindow();
    ASSERT_NE(w, nullptr);
    int section = -1, other = -1, turnout = -1;
    // The position in rows() is kept because rowClicked takes it as the row number. Of the turnout
    // rows the first one found is used, and a demo without one merely skips the last part.
    for (size_t i = 0; i < w->rows().size(); ++i) {
        const AddressUsageEntry &r = w->rows()[i];
        if (r.kind == 1 && r.element == 1)
            section = int(i);
        else if (r.kind == 1 && r.element == 2)
            other = int(i);
        else if ((r.kind == 4 || r.kind == 6) && turnout < 0)
            turnout = int(i);
    }
    ASSERT_GE(section, 0);
    ASSERT_GE(other, 0);
    const diagram::Layout &l = e.document().layout();
    // Takes a new snapshot at each call, so it shows the sheet as it is painted at that moment. It
    // samples halfway along the block's first segment, one pixel below the centre line.
    const auto pixelOf = [&](int block) {
        const diagram::BlockSegment &s = l.segments[size_t(l.blocks[size_t(block)].firstSegment)];
        return QColor(e.window()->surface().snapshot().pixel((s.x1 + s.x2) / 2, (s.y1 + s.y2) / 2 + 1)).rgb();
    };
    // The colour is taken before anything is highlighted, so that the return to it can be checked
    // later.
    const QRgb normal = pixelOf(1);
    // Emitting the table's signal stands in for a mouse click on the row.
    Q_EMIT w->table()->rowClicked(section);
    EXPECT_EQ(e.usageHighlight().kind, 1);
    EXPECT_EQ(e.usageHighlight().number, 1);
    EXPECT_EQ(pixelOf(1), qRgb(255, 0, 0));
    Q_EMIT w->table()->rowClicked(other);
    EXPECT_EQ(e.usageHighlight().number, 2);
    // Section 1 has to be repainted in its old colour when section 2 takes over the highlight;
    // otherwise both would stay red.
    EXPECT_EQ(pixelOf(1), normal);
    if (turnout >= 0) {
        Q_EMIT w->table()->rowClicked(turnout);
        // The chosen row may be of kind 4 or 6, and the highlight is expected to report 4 in both
        // cases.
        EXPECT_EQ(e.usageHighlight().kind, 4);
        EXPECT_NE(pixelOf(2), qRgb(255, 0, 0));
    }
}

TEST_F(Editor, DetectorFlagsAreTickedAppliedAndReserveAfterTheNextRead)
{
    EditorController &e = start();
    e.command(kFlagTable1Command);
    DetectorFlagWindow *w = e.detectorFlagWindow();
    ASSERT_NE(w, nullptr);
    // The row of line 1, address 10.
    auto row = [w]() -> QTreeWidgetItem * {
        // The row is searched by its cell texts at each call, column 1 being the address and
        // column 2 the line. An item pointer kept from before the diagram is reopened could be
        // stale.
        for (int i = 0; i < w->table()->topLevelItemCount(); ++i)
            if (w->table()->topLevelItem(i)->text(1) == QStringLiteral("10") &&
                w->table()->topLevelItem(i)->text(2) == QStringLiteral("1"))
                return w->table()->topLevelItem(i);
        return nullptr;
    };
    QTreeWidgetItem *first = row();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->checkState(0), Qt::Unchecked);
    first->setCheckState(0, Qt::Checked);
    // The layout is checked only after Apply, which is the step that carries the tick into the
    // document.
    w->applyButton()->click();
    // The flags are indexed by line and then address; the tick made in the first table lands in
    // slot 0.
    EXPECT_EQ(e.document().layout().drmFlags[1][10][0], 1);
    EXPECT_TRUE(e.document().modified());

    // The reserved addresses appear when a diagram is read, so the file is saved and opened again
    // before the index is checked. openAnswer supplies the path that the file dialog would have
    // returned.
    ASSERT_TRUE(e.saveDiagram(false));
    openAnswer = QString::fromStdString(e.document().path());
    ASSERT_TRUE(e.openDiagram(true));
    auto holds = [&](int address, int bit, int kind) {
        // A cell can hold several nodes, so the test looks for one of the wanted kind among them
        // instead of expecting it to be alone.
        const auto &cell = e.document().addressIndex().cell(1, address, bit);
        return std::any_of(cell.begin(), cell.end(), [&](const auto &node) { return node.kind == kind; });
    };
    // The flag on address 10 reserves the two addresses after it, 11 for the first detector and 12
    // for the second, with all eight bits of each. The index numbers these bits 0 to 7.
    for (int bit = 0; bit < 8; ++bit) {
        EXPECT_TRUE(holds(11, bit, buslink::KindDetectorFirst)) << bit;
        EXPECT_TRUE(holds(12, bit, buslink::KindDetectorSecond)) << bit;
    }
    e.command(kFlagTable1Command);
    ASSERT_NE(row(), nullptr);
    EXPECT_EQ(row()->checkState(0), Qt::Checked);
}

TEST_F(Editor, ImportReadsTheOldDiagramSavesItAndConvertsItsRoutes)
{
    // The import works on files in a folder of its own. The diagram and its route file differ in
    // the case of their names, anlage.bws and ANLAGE.FS, and still have to be paired.
    fs::create_directories(file("Stellwerk"));
    std::ofstream(file("Stellwerk/anlage.bws"), std::ios::binary)
        << "1234,1,5,10,1,0,40,2,3,4,1,5,6,Einfahrt\r\n2,4:10,4;\r\n1235,2,3,20,1,0,5,0,1,0,W3,1,10,10,50,50,0\r\n";
    std::ofstream(file("Stellwerk/ANLAGE.FS"), std::ios::binary) << "005%1245%033%W%3:1%Weiche W\r\n";
    // A route file already stands under the target name, which brings up the question about
    // replacing it. Its content must be gone at the end.
    std::ofstream(file("Stellwerk/ANLAGE_V3.FS"), std::ios::binary) << "older\r\n";
    prompts.chooseImportPages = [](ImportSettings &s, const std::function<QString(int)> &) {
        s.blockBus = 1;
        s.turnoutBus = 3;
        return true;
    };
    EditorController &e = start();
    openAnswer = QString::fromStdString(file("Stellwerk/anlage.bws"));
    saveAsAnswer = QString::fromStdString(file("Stellwerk/ANLAGE_V3.BWS"));
    // Questions collected while the editor started are dropped, so that the count below covers the
    // import alone.
    questions.clear();
    e.command(kImportCommand);

    EXPECT_EQ(e.document().path(), file("Stellwerk/ANLAGE_V3.BWS"));
    EXPECT_FALSE(e.document().modified());
    diagram::Layout back;
    common::CollectingLog log;
    ASSERT_TRUE(diagram::readTrackDiagram(file("Stellwerk/ANLAGE_V3.BWS"), back, log).ok());
    // The bus line comes from the choice made in the page dialog, 1 for sections; turnout 3 below
    // gets 3 in the same way.
    EXPECT_EQ(back.blocks[5].busLine, 1);
    // Page 2 of the 5 x 5 sheet lies one old page to the right.
    EXPECT_EQ(back.turnoutParts.at(0).x, (188 + 10) * 5 - 4);
    EXPECT_EQ(back.turnouts[3].busLine, 3);
    // Asked about the routes, then about replacing the existing route file.
    ASSERT_EQ(questions.size(), 2);
    // In the converted record W%3:1 has become 3%3%1, while the other fields and the line ending
    // are carried over unchanged.
    EXPECT_EQ(bytesOf(file("Stellwerk/ANLAGE_V3.FS")), "005%1245%033%3%3%1%Weiche W\r\n");
    // The index belongs to the open document, so this shows that the imported diagram was loaded
    // as well as written. Bit index 0 is the section's bit 1.
    EXPECT_EQ(e.document().addressIndex().cell(1, 10, 0).front().kind, buslink::KindBlock);
}

TEST_F(Editor, ImportCancelledAtThePageDialogLeavesTheDocument)
{
    // Returning false is the Cancel of the page dialog; the import must stop before it touches the
    // open document.
    prompts.chooseImportPages = [](ImportSettings &, const std::function<QString(int)> &) { return false; };
    EditorController &e = start();
    const std::string before = e.document().path();
    openAnswer = QString::fromStdString(file("Demo.bws"));
    e.command(kImportCommand);
    EXPECT_EQ(e.document().path(), before);
    // An unchanged path alone would not show that the layout survived, so section 1 must still
    // have its segments.
    EXPECT_GT(e.document().layout().blocks[1].segmentCount, 0);
}

TEST_F(Editor, LiveOccupancyAndPortStateFromTheSimulatedStation)
{
    std::ofstream(file("occupy.sxs")) << "at 300 ms set bus 1 address 10 bit 1\n";
    common::ui::test::ChildProcess sim{"quit\n"};
    sim.start(QString::fromUtf8(KV_BIN_DIR) + QStringLiteral("/sxsim"),
              {QStringLiteral("--kind"), QStringLiteral("5"), QStringLiteral("--link"),
               QString::fromStdString(file("sxsim-com1")), QStringLiteral("--script"),
               QString::fromStdString(file("occupy.sxs"))});
    // The editor is started only after the simulator has produced output, so that a station is
    // there when the port is opened.
    ASSERT_TRUE(sim.waitForStarted(30000) && sim.waitForReadyRead(30000));
    EditorController &e = start();
    EXPECT_TRUE(waitFor([&] { return e.window()->statusText(PortField) == e.texts().text(747).c_str(); }, 30000));
    EXPECT_EQ(e.window()->statusPicture(PortField), QStringLiteral("lamp-answering"));
    // The identity's version, as "x.yy".
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d\\d$"))
                    .match(QString::fromStdString(e.busLink().stationVersion()))
                    .hasMatch())
        << e.busLink().stationVersion();
    // The sheet's colour rule remembers a section seen occupied (state 2, then 3).
    EXPECT_TRUE(waitFor([&] { return e.document().layout().blocks[1].state >= 2; }, 30000));
    // Section 2 must stay free; an occupancy applied to the wrong section would show here.
    EXPECT_EQ(e.document().layout().blocks[2].state, 0);
    // The section is drawn in the occupied colour.
    const QColor occupied = QColor::fromRgb(qRgb(e.window()->style().colour(diagram::ui::BlockBel) & 0xFF,
                                                 (e.window()->style().colour(diagram::ui::BlockBel) >> 8) & 0xFF,
                                                 (e.window()->style().colour(diagram::ui::BlockBel) >> 16) & 0xFF));
    const diagram::Layout &l = e.document().layout();
    const diagram::BlockSegment &s = l.segments[size_t(l.blocks[1].firstSegment)];
    const QImage image = e.window()->surface().snapshot();
    // One pixel beside the centre line (a section seen occupied twice carries a dotted one).
    EXPECT_EQ(QColor(image.pixel((s.x1 + s.x2) / 2, (s.y1 + s.y2) / 2 + 1)).rgb(), occupied.rgb());

    // A silent station: the port shows no answer, the ports are opened again, and the
    // station answers once it speaks again.
    const pid_t pid = pid_t(sim.processId());
    ::kill(pid, SIGSTOP);
    // SIGSTOP freezes the simulator without ending it, so the link stays in place while nothing
    // answers. The silent text carries the port's name in front, the answering text does not.
    const QString silent = QStringLiteral("Com 1: ") + QString::fromStdString(e.texts().text(746));
    EXPECT_TRUE(waitFor([&] { return e.window()->statusText(PortField) == silent; }, 30000));
    ::kill(pid, SIGCONT);
    EXPECT_TRUE(waitFor([&] { return e.window()->statusText(PortField) == e.texts().text(747).c_str(); }, 30000));
}

namespace {

// sxsim of a kind on the demo's COM 1 link, stopped and continued by its process id.
struct Simulator {
    common::ui::test::ChildProcess process{"quit\n"};
    // Returns false if the process does not start or prints nothing within the timeout. Callers
    // must check this before they use say() or pause().
    bool start(int kind, const std::string &link, const QStringList &more = {})
    {
        process.start(QString::fromUtf8(KV_BIN_DIR) + QStringLiteral("/sxsim"),
                      QStringList{QStringLiteral("--kind"), QString::number(kind), QStringLiteral("--link"),
                                  QString::fromStdString(link)} + more);
        if (!process.waitForStarted(30000) || !process.waitForReadyRead(30000))
            return false;
        // The first line printed at start is taken off here, so that it cannot be mistaken for the
        // reply to the first command.
        process.readLine();
        return true;
    }
    void pause(bool paused) { ::kill(pid_t(process.processId()), paused ? SIGSTOP : SIGCONT); }
    QString say(const QString &line) { return simulatorSays(process, line); }
    ~Simulator()
    {
        // A test that fails while the simulator is paused arrives here with a stopped process,
        // which could not react to a request to end. It is continued first for that reason.
        if (process.state() == QProcess::Running)
            pause(false);
        process.stop();
    }
};

// Rewrites the interface type of COM 1 in the preferences and has to run before the editor starts.
// Exactly one character after the key is replaced, so the old value must be a single digit. The
// function returns void because the ASSERT macros require it.
void useInterfaceRow(const std::string &prefs, int row)
{
    std::string text = bytesOf(prefs);
    const std::string key = "ComPort01Typ = ";
    const size_t at = text.find(key);
    ASSERT_NE(at, std::string::npos);
    text.replace(at + key.size(), 1, std::to_string(row));
    ASSERT_TRUE(common::writeFileAtomic(prefs, text).ok);
}

} // namespace

TEST_F(Editor, PollingInterfaceLearnsAnAddressAndNoticesSilence)
{
    useInterfaceRow(file("QX_PREF_Alle_V3.pref"), 5);   // a two-byte polling interface
    Simulator sim;
    ASSERT_TRUE(sim.start(1, file("sxsim-com1"), {QStringLiteral("--full-speed")}));
    EditorController &e = start();
    const QString answering = QString::fromStdString(e.texts().text(747));
    // Learning needs an answering port, so nothing is posted to the link before the status field
    // shows one.
    ASSERT_TRUE(waitFor([&] { return e.window()->statusText(PortField) == answering; }, 30000));

    EditorBusLink &link = e.busLink();
    link.setLearnLine(1);
    // The message is posted and takes effect later. Writing to the bus before learning() is true
    // could let the change pass unnoticed.
    link.postLearningMessage(LearnStart);
    ASSERT_TRUE(waitFor([&] { return link.learning(); }));
    // This write comes first on purpose: if address 111 were not ignored, it would be the learnt
    // one and the check for 25 would fail.
    sim.say(QStringLiteral("write 0 111 255"));   // address 111 is never learned
    // The value 36 is 4 + 32. Of the two bits that change, the lower one, 3, is expected as the
    // learnt bit.
    sim.say(QStringLiteral("write 0 25 36"));     // bits 3 and 6
    ASSERT_TRUE(waitFor([&] { return link.learned().has_value(); }));
    EXPECT_EQ(link.learned()->address, 25);
    EXPECT_EQ(link.learned()->bit, 3);
    // Starting again and stopping at once must leave nothing behind. Waiting for both conditions
    // makes sure that the result for address 25 is gone before the next write.
    link.postLearningMessage(LearnStart);
    link.postLearningMessage(LearnStop);
    ASSERT_TRUE(waitFor([&] { return !link.learning() && !link.learned(); }));
    sim.say(QStringLiteral("write 0 26 1"));
    EXPECT_TRUE(waitFor([&] { return link.busValue(1, 26) == 1; }));
    EXPECT_FALSE(link.learned());

    sim.pause(true);
    const QString silent = QStringLiteral("Com 1: ") + QString::fromStdString(e.texts().text(746));
    // The silence is noticed only after a while, hence the long timeout; the same holds for the
    // recovery after the simulator continues.
    EXPECT_TRUE(waitFor([&] { return e.window()->statusText(PortField) == silent; }, 30000));
    sim.pause(false);
    EXPECT_TRUE(waitFor([&] { return e.window()->statusText(PortField) == answering; }, 30000));
}

namespace {

// The editor against a simulated polling interface on COM 1, once that answers, for the
// section dialog's learning.
class SectionLearning : public Editor {
protected:
    // The order matters: the preferences are changed first, then the simulator is started, then
    // the editor that uses both. The checks are EXPECT and not ASSERT because the function returns
    // a reference, which a fatal assertion cannot do.
    EditorController &startAnswering()
    {
        useInterfaceRow(file("QX_PREF_Alle_V3.pref"), 5);
        EXPECT_TRUE(sim.start(1, file("sxsim-com1"), {QStringLiteral("--full-speed")}));
        EditorController &e = start();
        EXPECT_TRUE(
            waitFor([&] { return e.window()->statusText(PortField) == e.texts().text(747).c_str(); }, 30000));
        return e;
    }
    // In the open dialog: learning on line 1 until the station's write fills the address.
    void learn(QDialog *dialog, EditorBusLink &link, const QString &write, const QString &address)
    {
        // The line is chosen before the button is pressed, because learning runs on the line the
        // field holds at that time.
        dialog->findChild<QComboBox *>(QStringLiteral("line"))->setCurrentText(QStringLiteral("1"));
        dialog->findChild<QPushButton *>(QStringLiteral("learn"))->click();
        ASSERT_TRUE(waitFor([&] { return link.learning(); }));
        sim.say(write);
        auto *addressBox = dialog->findChild<QComboBox *>(QStringLiteral("address"));
        // The wait is for the dialog's field and not for the link's result, since the dialog takes
        // that result over and the link then drops it.
        ASSERT_TRUE(waitFor([&] { return addressBox->currentText() == address; }));
    }
    // The first Cancel while learning ends it.
    void cancel(QDialog *dialog, EditorController &e)
    {
        // The button is found by its caption, text 124, in the editor's language. If no button
        // carries it, nothing is clicked and the caller's wait for the end of learning fails.
        for (QPushButton *b : dialog->findChildren<QPushButton *>())
            if (b->text() == QString::fromStdString(e.texts().text(124)))
                b->click();
    }
    // As a member of the fixture the simulator lives through the whole test body and is stopped by
    // its own destructor, also when an assertion ends the test early.
    Simulator sim;
};

} // namespace

TEST_F(SectionLearning, TheSectionDialogLearnsItsAddressFromTheSimulatedBus)
{
    EditorController &e = startAnswering();
    // One segment is enough for a section, so a single pair of points is drawn.
    e.command(CmdTrackTool);
    e.sheetClicked(400, 300, Qt::LeftButton, Qt::NoModifier);
    e.sheetClicked(450, 300, Qt::LeftButton, Qt::NoModifier);
    e.sheetClicked(450, 300, Qt::RightButton, Qt::NoModifier);

    EditorBusLink &link = e.busLink();
    QString address, bit;
    // Each flag starts with the value that fails its check below. A timer that never ran, or that
    // left at a failed ASSERT, therefore cannot pass as a success.
    bool okWhileLearning = true, learningAfterCancel = true, learningAfterTaken = false, takenDropped = false;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        learn(dialog, link, QStringLiteral("write 0 25 36"), QStringLiteral("25"));   // bits 3 and 6
        // OK is read while learning still runs; it has to be disabled for that time.
        okWhileLearning = dialog->findChild<QPushButton *>(QStringLiteral("ok"))->isEnabled();
        address = dialog->findChild<QComboBox *>(QStringLiteral("address"))->currentText();
        bit = dialog->findChild<QComboBox *>(QStringLiteral("bit"))->currentText();
        // The change was taken: learning goes on for the next one.
        takenDropped = waitFor([&] { return !link.learned(); });
        learningAfterTaken = link.learning();
        // The first Cancel only ends learning; closing the window ends the dialog.
        cancel(dialog, e);
        // waitFor returns true once learning has ended, so the negation gives false on success and
        // true on a timeout.
        learningAfterCancel = !waitFor([&] { return !link.learning(); });
        EXPECT_TRUE(dialog->isVisible());
        dialog->reject();
    });
    e.sheetClicked(450, 300, Qt::RightButton, Qt::ControlModifier);
    EXPECT_FALSE(okWhileLearning);
    EXPECT_EQ(address, QStringLiteral("25"));
    EXPECT_EQ(bit, QStringLiteral("3"));
    EXPECT_TRUE(takenDropped);
    EXPECT_TRUE(learningAfterTaken);
    EXPECT_FALSE(learningAfterCancel);
    EXPECT_FALSE(link.learning());
}

// A new user's round: a loop of four segments, its section numbered with the address learnt
// from the bus, a label placed, saved; the saved diagram holds the section as the desk reads
// it, and the section turns occupied when the station sets its bit.
TEST_F(SectionLearning, ALoopLearntFromTheBusIsSavedAndShowsItsOccupancy)
{
    EditorController &e = startAnswering();
    e.command(CmdTrackTool);
    // The fifth point equals the first and closes the loop, so five clicks make four segments.
    for (QPoint p : {QPoint(400, 300), QPoint(450, 300), QPoint(450, 350), QPoint(400, 350), QPoint(400, 300)})
        e.sheetClicked(p.x(), p.y(), Qt::LeftButton, Qt::NoModifier);
    e.sheetClicked(400, 300, Qt::RightButton, Qt::NoModifier);
    int number = 0;
    // Stops at the first section without segments; number stays 0 if there is none.
    for (int b = 1; b <= diagram::BlockCount && !number; ++b)
        if (e.document().layout().blocks[size_t(b)].segmentCount <= 0)
            number = b;

    EditorBusLink &link = e.busLink();
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QComboBox *>(QStringLiteral("number"))->setCurrentText(QString::number(number));
        // The value 4 has only its third bit set, so bit 3 is learnt.
        learn(dialog, link, QStringLiteral("write 0 57 4"), QStringLiteral("57"));   // bit 3
        cancel(dialog, e);
        // OK is disabled during learning, so the click further down would do nothing unless
        // learning had ended first.
        ASSERT_TRUE(waitFor([&] { return !link.learning(); }));
        // The bit used for learning is cleared again and the change awaited before OK. Otherwise
        // the new section would start out occupied and the check for state 0 would fail.
        sim.say(QStringLiteral("write 0 57 0"));
        ASSERT_TRUE(waitFor([&] { return link.busValue(1, 57) == 0; }));
        dialog->findChild<QPushButton *>(QStringLiteral("ok"))->click();
        if (dialog->isVisible())
            dialog->reject();
    });
    e.sheetClicked(400, 300, Qt::RightButton, Qt::ControlModifier);
    // This refers to the section in the live layout, so the later checks on its label and state
    // see the changes made after the dialog.
    const diagram::Block &made = e.document().layout().blocks[size_t(number)];
    ASSERT_EQ(made.segmentCount, 4);
    EXPECT_EQ(made.address, 57);
    EXPECT_EQ(made.bit, 3);
    // The name label where the user clicks next.
    e.sheetMouseMoved(425, 295);
    e.sheetClicked(425, 295, Qt::LeftButton, Qt::NoModifier);
    // One click places one label cell, and the same count must come back from the file.
    EXPECT_EQ(made.cellCount, 1);
    e.command(CmdSave);

    // The file is read into a separate layout, so these checks show what was written and not what
    // the editor holds in memory.
    diagram::Layout saved;
    common::NullLog log;
    ASSERT_TRUE(diagram::openLayout(file("Demo.bws"), saved, log).ok());
    const diagram::Block &read = saved.blocks[size_t(number)];
    EXPECT_EQ(read.segmentCount, 4);
    EXPECT_EQ(read.busLine, 1);
    EXPECT_EQ(read.address, 57);
    EXPECT_EQ(read.bit, 3);
    EXPECT_EQ(read.cellCount, 1);

    EXPECT_EQ(made.state, 0);
    sim.say(QStringLiteral("set 0 57 3 1"));
    // Any state from 2 upwards counts as seen occupied; the state may already have moved on to 3
    // when it is looked at.
    EXPECT_TRUE(waitFor([&] { return e.document().layout().blocks[size_t(number)].state >= 2; }, 30000));
}

// The turnout dialog learns from the bus as the section dialog does: with the bus-line field
// emptied, learning runs on line 0, and the station's change fills line, address and bit;
// the first Cancel only ends learning, and OK then stores what was learnt.
using TurnoutLearning = SectionLearning;

TEST_F(TurnoutLearning, TheTurnoutDialogLearnsLineAddressAndBitUntilCancelled)
{
    EditorController &e = startAnswering();
    // The reference follows the live turnout and shows what OK has stored, while the old line,
    // address and bit are copied now because the index check at the end needs them.
    const diagram::Turnout &w3 = e.document().layout().turnouts[3];
    ASSERT_EQ(w3.partCount, 1) << "the demo's turnout 3";
    const int oldLine = w3.busLine, oldAddress = w3.address, oldBit = w3.bit;
    EditorBusLink &link = e.busLink();
    QString line, address, bit;
    // As in the section test, the starting values are those that fail if the timer's steps are not
    // carried out.
    bool okWhileLearning = true, learningAfterCancel = true, okAfterCancel = false, openAfterCancel = false;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto *lineBox = dialog->findChild<QComboBox *>(QStringLiteral("line"));
        lineBox->setCurrentText(QString());
        dialog->findChild<QPushButton *>(QStringLiteral("learn"))->click();
        ASSERT_TRUE(waitFor([&] { return link.learning(); }));
        // The value 16 is 1 shifted left by 4, the fifth bit counted from 1.
        sim.say(QStringLiteral("write 0 44 16"));   // bit 5
        auto *addressBox = dialog->findChild<QComboBox *>(QStringLiteral("address"));
        ASSERT_TRUE(waitFor([&] { return addressBox->currentText() == QStringLiteral("44"); }));
        auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("ok"));
        okWhileLearning = ok->isEnabled();
        line = lineBox->currentText();
        address = addressBox->currentText();
        bit = dialog->findChild<QComboBox *>(QStringLiteral("bit"))->currentText();
        dialog->findChild<QPushButton *>(QStringLiteral("cancel"))->click();
        learningAfterCancel = !waitFor([&] { return !link.learning(); });
        openAfterCancel = dialog->isVisible();
        // OK is read after Cancel has ended learning and before it is clicked; a click on a
        // disabled button would store nothing.
        okAfterCancel = ok->isEnabled();
        ok->click();
        if (dialog->isVisible())
            dialog->reject();
    });
    // The call blocks until the timer's steps have closed the dialog, and it returns the turnout's
    // number when OK was accepted.
    EXPECT_EQ(e.turnouts().openDialog(3), 3);
    EXPECT_FALSE(okWhileLearning);
    EXPECT_EQ(line, QStringLiteral("0"));
    EXPECT_EQ(address, QStringLiteral("44"));
    EXPECT_EQ(bit, QStringLiteral("5"));
    EXPECT_FALSE(learningAfterCancel);
    EXPECT_TRUE(openAfterCancel) << "the first Cancel only ends learning";
    EXPECT_TRUE(okAfterCancel);
    EXPECT_FALSE(link.learning());
    // OK stored the learnt bit and moved the turnout's binding to it.
    EXPECT_EQ(w3.busLine, 0);
    EXPECT_EQ(w3.address, 44);
    EXPECT_EQ(w3.bit, 5);
    const auto &index = e.document().addressIndex();
    // Bit 5 is index 4 here. The old binding must be gone at the same time, or the turnout would
    // occupy two addresses in the index.
    EXPECT_EQ(index.count(0, 44, 4), 1);
    EXPECT_EQ(index.count(oldLine, oldAddress, oldBit - 1), 0);
}

} // namespace editor_address_windows_test
