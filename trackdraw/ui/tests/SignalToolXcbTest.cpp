// The signal tool's two placing steps, driven through the X server: a click places the
// symbol and opens its dialog, Return takes it, and the tool then waits for the label's
// place, saying so, until a click puts the label down; only then does the next click
// place the next signal.
#include "EditorFixture.h"

#include "SignalDialog.h"
#include "SignalTools.h"

#include "diagram/ui/DiagramView.h"

#include "common/ui/RealInput.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace signal_tool_xcb_test {

using namespace trackdraw;
using namespace trackdraw::test;
namespace input = common::ui::test;
using input::waitFor;

namespace {

using SignalTool = Editor;

QWidget *canvasOf(EditorController &e) { return e.window()->view()->canvas(); }

const diagram::Signal &signalOf(EditorController &e, int n) { return e.document().layout().signals[size_t(n)]; }
const diagram::SignalPart &firstPartOf(EditorController &e, int n)
{
    return e.document().layout().signalParts[size_t(signalOf(e, n).firstPart - 1)];
}

// Once the signal dialog is open: its number and binding set, then Return typed into its
// number field through the X server. A dialog that stays open is closed, so the test goes on.
void answerWithReturn(QObject *context, const QString &number, const QString &address)
{
    auto *poll = new QTimer(context);
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, number, address] {
        QPointer<SignalDialog> dialog = qobject_cast<SignalDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll->stop();
        poll->deleteLater();
        EXPECT_TRUE(input::showFocused(*dialog));
        auto *numberBox = dialog->findChild<QComboBox *>(QStringLiteral("number"));
        dialog->findChild<QComboBox *>(QStringLiteral("line"))->setCurrentText(QStringLiteral("1"));
        dialog->findChild<QComboBox *>(QStringLiteral("address"))->setCurrentText(address);
        dialog->findChild<QComboBox *>(QStringLiteral("bit"))->setCurrentText(QStringLiteral("1"));
        EXPECT_TRUE(input::clickAt(numberBox->lineEdit()));
        EXPECT_TRUE(input::pressKeys(QStringLiteral("ctrl+a")));
        EXPECT_TRUE(input::typeText(number));
        EXPECT_TRUE(input::pressKeys(QStringLiteral("Return")));
        if (!waitFor([&] { return !dialog || !dialog->isVisible(); })) {
            ADD_FAILURE() << "the dialog stayed open";
            dialog->reject();
        }
    });
    poll->start();
}

} // namespace

TEST_F(SignalTool, AfterTheDialogTheToolAsksForTheLabelUntilItIsPlaced)
{
    EditorController &e = start();
    e.window()->resize(1100, 800);
    ASSERT_TRUE(input::showFocused(*e.window()));
    e.command(18);
    e.command(766); // red and white signal, lamps leftwards
    // Clicks go to the sheet right of the signal palette, which stands over its left part.
    const QString toolPrompt = e.window()->statusText(MessageField);
    const QString labelPrompt = QString::fromStdString(e.texts().text(360));
    ASSERT_FALSE(labelPrompt.isEmpty());
    ASSERT_NE(toolPrompt, labelPrompt);

    QObject context;
    for (const auto &[number, y] : {std::pair{30, 203}, std::pair{31, 303}}) {
        SCOPED_TRACE(number);
        answerWithReturn(&context, QString::number(number), QString::number(20 + number));
        ASSERT_TRUE(input::clickAt(canvasOf(e), QPoint(401, y)));
        ASSERT_TRUE(waitFor([&] { return signalOf(e, number).partCount == 1; }))
            << messages.join('\n').toStdString() << " | status: " << e.window()->statusText(MessageField).toStdString();
        // The tool waits for the label's place, and the status line says so.
        EXPECT_TRUE(e.signalTools().active());
        EXPECT_TRUE(waitFor([&] { return e.window()->statusText(MessageField) == labelPrompt; }))
            << e.window()->statusText(MessageField).toStdString();
        // The next click puts the label down; nothing else is placed.
        ASSERT_TRUE(input::clickAt(canvasOf(e), QPoint(300, y + 100)));
        ASSERT_TRUE(waitFor([&] { return firstPartOf(e, number).labelX == 300; }));
        EXPECT_EQ(firstPartOf(e, number).labelY, y + 106);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "no dialog opened for the label's click";
        EXPECT_FALSE(e.signalTools().active());
        EXPECT_TRUE(waitFor([&] { return e.window()->statusText(MessageField) == toolPrompt; }))
            << e.window()->statusText(MessageField).toStdString();
    }
    EXPECT_EQ(signalOf(e, 31).partCount, 1) << "the second click of the tool placed the second signal";

    // Esc leaves a new signal without its label and the tool asks for the next symbol again.
    answerWithReturn(&context, QStringLiteral("32"), QStringLiteral("60"));
    ASSERT_TRUE(input::clickAt(canvasOf(e), QPoint(701, 203)));
    ASSERT_TRUE(waitFor([&] { return signalOf(e, 32).partCount == 1; }));
    EXPECT_TRUE(waitFor([&] { return e.window()->statusText(MessageField) == labelPrompt; }));
    ASSERT_TRUE(input::pressKeys(QStringLiteral("Escape")));
    EXPECT_TRUE(waitFor([&] { return !e.signalTools().active(); }));
    EXPECT_EQ(firstPartOf(e, 32).labelX, 0);
    EXPECT_TRUE(waitFor([&] { return e.window()->statusText(MessageField) == toolPrompt; }));
}

} // namespace signal_tool_xcb_test
