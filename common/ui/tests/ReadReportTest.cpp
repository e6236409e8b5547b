/*
 * Checks the window that showReadReport opens for the lines gathered while reading files. The
 * tests take the returned dialog, find its text field by object name and compare title, text and
 * layout. An empty report gives a null pointer and no window. Of the two titles in the longer
 * call, the first is used as soon as there is a problem, the second when there are notes alone.
 */
#include "common/ui/ReadReport.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QFontMetrics>
#include "common/ui/QtTestSupport.h"

#include <gtest/gtest.h>

using common::ui::showReadReport;

TEST(ReadReport, ListsEveryLineInAWindowThatTheButtonCloses)
{
    QWidget parent;
    // The QPointer turns null when the dialog is destroyed, which is how the end of this test sees
    // the deletion.
    QPointer<QDialog> window = showReadReport(&parent, QStringLiteral("Gelesen"),
                                              {QStringLiteral("A.bws line 3: address 200 dropped"),
                                               QString::fromUtf8("A.bws line 9: block 900 skipped (Größe)")});
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Gelesen"));
    auto *lines = window->findChild<QPlainTextEdit *>(QStringLiteral("kvReadReportLines"));
    ASSERT_NE(lines, nullptr);
    EXPECT_TRUE(lines->isReadOnly());
    EXPECT_EQ(lines->toPlainText(), QString::fromUtf8("A.bws line 3: address 200 dropped\n"
                                                      "A.bws line 9: block 900 skipped (Größe)"));
    QPushButton *close = window->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Close);
    ASSERT_NE(close, nullptr);
    close->click();
    // Deleted when closed.
    EXPECT_TRUE(common::ui::test::waitFor([&] {
        // An object given to deleteLater waits for a DeferredDelete event, which a plain
        // processEvents outside a running event loop does not deliver, so it is sent here by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window.isNull();
    }));
}

TEST(ReadReport, NothingToReportOpensNoWindow)
{
    EXPECT_EQ(showReadReport(nullptr, QStringLiteral("Gelesen"), {}), nullptr);
}

// Notes only: titled as a note. A problem beside them: titled as a failure to read, the
// notes listed first.
TEST(ReadReport, NotesAloneAreTitledAsANote)
{
    const QStringList note{QStringLiteral("The last save of A.bws was interrupted and has been finished now.")};
    const QStringList problem{QStringLiteral("A.bws line 9: block 900 skipped")};
    QWidget parent;
    QPointer<QDialog> notes = showReadReport(&parent, QStringLiteral("Skipped"), QStringLiteral("Note"), note, {});
    ASSERT_TRUE(notes);
    EXPECT_EQ(notes->windowTitle(), QStringLiteral("Note"));
    QPointer<QDialog> both = showReadReport(&parent, QStringLiteral("Skipped"), QStringLiteral("Note"), note, problem);
    ASSERT_TRUE(both);
    EXPECT_EQ(both->windowTitle(), QStringLiteral("Skipped"));
    // The field must hold the note, a line break and then the problem, in that order.
    EXPECT_EQ(both->findChild<QPlainTextEdit *>(QStringLiteral("kvReadReportLines"))->toPlainText(),
              (note + problem).join('\n'));
    EXPECT_EQ(showReadReport(&parent, QStringLiteral("Skipped"), QStringLiteral("Note"), {}, {}), nullptr);
}

// A long line is shown whole: the window is wide enough for it, or the line wraps.
TEST(ReadReport, ALongLineIsNotCut)
{
    const QString line = QStringLiteral("The last save of /home/operator/.local/share/kalvora/demo/Stellwerk/"
                                        "Hauptbahnhof.bws was interrupted and has been finished now: the diagram "
                                        "and its .drm file are both the saved ones.");
    QWidget parent;
    QPointer<QDialog> window = showReadReport(&parent, QStringLiteral("Note"), {line});
    ASSERT_TRUE(window);
    auto *lines = window->findChild<QPlainTextEdit *>(QStringLiteral("kvReadReportLines"));
    // The width of the viewport means something only once the window is laid out, so the measuring
    // below waits for it.
    ASSERT_TRUE(common::ui::test::waitFor([&] { return lines->viewport()->width() > 0; }));
    const int advance = QFontMetrics(lines->font()).horizontalAdvance(line);
    // Either the whole text fits on one line of the view or wrapping is on; one of the two is
    // enough.
    EXPECT_TRUE(advance < lines->viewport()->width() || lines->lineWrapMode() != QPlainTextEdit::NoWrap)
        << advance << " px in a view of " << lines->viewport()->width();
    EXPECT_EQ(lines->horizontalScrollBar()->maximum(), 0) << "nothing to scroll to";
}
