/*
 * Runs the editor against a simulator process and compares the port field's text and picture
 * before and after a language switch.
 */
#include "EditorFixture.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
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

} // namespace

// The port field's text follows a change of the language at once, not only at the port's
// next change.
TEST_F(Editor, ThePortStateTextFollowsTheLanguage)
{
    QProcess sim;
    sim.start(QString::fromUtf8(KV_BIN_DIR) + QStringLiteral("/sxsim"),
              {QStringLiteral("--kind"), QStringLiteral("5"), QStringLiteral("--link"),
               QString::fromStdString(file("sxsim-com1"))});
    // The simulator's first output is awaited before the editor starts, so the link is there to be
    // opened.
    ASSERT_TRUE(sim.waitForStarted(30000) && sim.waitForReadyRead(30000));
    EditorController &e = start();
    const QString german = QString::fromStdString(e.texts().text(747));
    // The port state arrives some time after start, hence the wait.
    ASSERT_TRUE(waitFor([&] { return e.window()->statusText(PortField) == german; }, 30000));
    e.switchLanguage(2);
    const QString english = QString::fromStdString(e.texts().text(747));
    // If both languages had the same text, the next check would pass without any update.
    EXPECT_NE(english, german);
    // Compared without waiting, so the switch itself must have renewed the text.
    EXPECT_EQ(e.window()->statusText(PortField), english);
    EXPECT_EQ(e.window()->statusPicture(PortField), QStringLiteral("lamp-answering"));
    common::ui::test::simulatorSays(sim, QStringLiteral("quit"));
    sim.waitForFinished(3000);
}
