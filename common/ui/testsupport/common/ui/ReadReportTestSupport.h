#pragma once

#include <QApplication>
#include <QDialog>
#include <QPlainTextEdit>
#include <QWidget>

// The read-report window as the editors' tests look for it.
namespace common::ui::test {

// The read-report window on screen, or nullptr.
inline QDialog *shownReadReport()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("kvReadReport") && w->isVisible())
            return qobject_cast<QDialog *>(w);
    return nullptr;
}

// The lines a read-report window lists, one text.
inline QString readReportText(const QDialog *report)
{
    const auto *lines = report ? report->findChild<QPlainTextEdit *>(QStringLiteral("kvReadReportLines")) : nullptr;
    return lines ? lines->toPlainText() : QString();
}

} // namespace common::ui::test
