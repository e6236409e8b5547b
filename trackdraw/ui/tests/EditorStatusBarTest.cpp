#include "EditorFixture.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QProcess>

using namespace trackdraw;
using namespace trackdraw::test;
using common::ui::test::waitFor;

namespace {

QStringList itemTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *a : menu->actions())
        texts << a->text();
    return texts;
}

void click(QWidget *widget)
{
    const QPointF at(3, 3);
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

} // namespace

// A click on the port field or the clock shows the legend of the port states in the
// interface's language; its items run nothing. Other fields but the page field show no menu.
TEST_F(Editor, PortAndClockFieldsShowThePortStateLegend)
{
    EditorController &e = start();
    EditorWindow *window = e.window();
    QMenu *legend = window->portLegendMenu();
    ASSERT_NE(legend, nullptr);
    const QStringList german = {"Grau: Anschluss geschlossen", "Rot: Anschluss nicht zu öffnen",
                                "Gelb: keine Antwort", "Blau: Anschluss offen", "Grün: Interface antwortet"};
    const QStringList english = {"Grey: port closed", "Red: port cannot be opened", "Yellow: no answer",
                                 "Blue: port open", "Green: interface answering"};
    int commands = 0;
    QObject::connect(&e.actions(), &EditorActions::command, [&] { ++commands; });

    for (const char *field : {"statusField4", "statusPicture4", "statusField5"}) {
        SCOPED_TRACE(field);
        auto *label = window->findChild<QLabel *>(QString::fromLatin1(field));
        ASSERT_NE(label, nullptr);
        click(label);
        ASSERT_TRUE(waitFor([&] { return legend->isVisible(); }));
        EXPECT_EQ(itemTexts(legend), german);
        int id = 398;
        for (const QAction *a : legend->actions())
            EXPECT_EQ(a->data().toInt(), id++);
        legend->close();
    }

    // An item closes the menu and changes nothing.
    const QString message = window->statusText(MessageField);
    click(window->findChild<QLabel *>(QStringLiteral("statusField4")));
    ASSERT_TRUE(waitFor([&] { return legend->isVisible(); }));
    legend->actions().at(3)->trigger();
    legend->close();
    EXPECT_EQ(commands, 0);
    EXPECT_EQ(window->statusText(MessageField), message);
    EXPECT_FALSE(e.document().modified());

    // The cell fields show nothing.
    for (const char *field : {"statusField1", "statusField2", "statusField6"}) {
        click(window->findChild<QLabel *>(QString::fromLatin1(field)));
        EXPECT_FALSE(legend->isVisible()) << field;
        EXPECT_FALSE(window->pageMenu()->isVisible()) << field;
    }

    e.switchLanguage(2);
    EXPECT_EQ(itemTexts(legend), english);
}

// The port field's text follows a change of the language at once, not only at the port's
// next change.
TEST_F(Editor, ThePortStateTextFollowsTheLanguage)
{
    QProcess sim;
    sim.start(QString::fromUtf8(KV_BIN_DIR) + QStringLiteral("/sxsim"),
              {QStringLiteral("--kind"), QStringLiteral("5"), QStringLiteral("--link"),
               QString::fromStdString(file("sxsim-com1"))});
    ASSERT_TRUE(sim.waitForStarted(30000) && sim.waitForReadyRead(30000));
    EditorController &e = start();
    const QString german = QString::fromStdString(e.texts().text(747));
    ASSERT_TRUE(waitFor([&] { return e.window()->statusText(PortField) == german; }, 30000));
    e.switchLanguage(2);
    const QString english = QString::fromStdString(e.texts().text(747));
    EXPECT_NE(english, german);
    EXPECT_EQ(e.window()->statusText(PortField), english);
    EXPECT_EQ(e.window()->statusPicture(PortField), QStringLiteral("lamp-answering"));
    common::ui::test::simulatorSays(sim, QStringLiteral("quit"));
    sim.waitForFinished(3000);
}
