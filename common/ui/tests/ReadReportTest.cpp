#include "common/ui/ReadReport.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include "common/ui/QtTestSupport.h"

#include <gtest/gtest.h>

using common::ui::showReadReport;

TEST(ReadReport, ListsEveryLineInAWindowThatTheButtonCloses)
{
    QWidget parent;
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
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window.isNull();
    }));
}

TEST(ReadReport, NothingToReportOpensNoWindow)
{
    EXPECT_EQ(showReadReport(nullptr, QStringLiteral("Gelesen"), {}), nullptr);
}
