// Saving as the user does it, with the real question box and real keys: the open diagram is
// saved unasked; another existing file chosen with Save As is asked about, and Enter (Yes,
// the default there) replaces it.
#include "EditorFixture.h"

#include "common/ui/RealInput.h"

#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

using namespace trackdraw;
using namespace trackdraw::test;
using namespace common::ui::test;

namespace {

// Watches for a question box while the editor runs and answers it with the keys given,
// typed into the box once it has the focus; counts the boxes seen.
class BoxAnswerer {
public:
    explicit BoxAnswerer(QString keys) : m_keys(std::move(keys))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || box == m_last)
                return;
            m_last = box;
            ++seen;
            defaultIsYes = static_cast<QAbstractButton *>(box->defaultButton()) == box->button(QMessageBox::Yes);
            if (showFocused(*box))
                pressKeys(m_keys);
        });
        m_timer.start(20);
    }
    int seen = 0;
    bool defaultIsYes = false;

private:
    QString m_keys;
    QTimer m_timer;
    QPointer<QMessageBox> m_last;
};

QToolButton *toolButtonOf(EditorController &e, int id)
{
    for (QToolButton *b : e.window()->findChildren<QToolButton *>())
        if (b->defaultAction() == e.actions().action(id) && b->isVisible())
            return b;
    return nullptr;
}

// Opens the File menu with a click and clicks its item `id`.
bool clickFileMenuItem(EditorController &e, int id)
{
    QMenuBar *bar = e.window()->menuBar();
    QAction *file = bar->actions().value(0);
    if (!file || !clickAt(bar, bar->actionGeometry(file).center()))
        return false;
    QMenu *menu = nullptr;
    if (!waitFor([&] { return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) != nullptr; }))
        return false;
    return clickAt(menu, menu->actionGeometry(e.actions().action(id)).center());
}

} // namespace

TEST_F(Editor, TheOpenDiagramIsSavedUnaskedAndAnotherFileAskedWithYesForEnter)
{
    prompts.askOverwrite = EditorController::Prompts::interactive().askOverwrite;
    EditorController &e = start();
    ASSERT_TRUE(showFocused(*e.window()));
    BoxAnswerer answer(QStringLiteral("Return"));

    // Save of the open diagram: no question.
    e.document().setModified(true);
    QToolButton *save = toolButtonOf(e, CmdSave);
    ASSERT_NE(save, nullptr);
    ASSERT_TRUE(clickAt(save));
    ASSERT_TRUE(waitFor([&] { return !e.document().modified(); }));
    EXPECT_EQ(answer.seen, 0);

    // Save As onto another existing file: asked, Yes the default, Enter replaces it.
    std::ofstream(file("Other.bws")) << "KVA-GB-V3\r\n";
    saveAsAnswer = QString::fromStdString(file("Other.bws"));
    ASSERT_TRUE(clickFileMenuItem(e, CmdSaveAs));
    ASSERT_TRUE(waitFor([&] { return e.document().path() == file("Other.bws"); }));
    EXPECT_EQ(answer.seen, 1);
    EXPECT_TRUE(answer.defaultIsYes);
    EXPECT_EQ(bytesOf(file("Other.bws")), bytesOf(file("Demo.bws")));
}
