/*
 * Builds a small window around a read-only text box and shows it without waiting, so the caller
 * carries on while the user reads.
 */
#include "ReadReportWindow.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace routeedit {

void showReadReport(QWidget *parent, const QString &title, const QStringList &lines)
{
    auto *window = new QDialog(parent);
    window->setObjectName(QStringLiteral("readReport"));
    // No pointer is handed back, so the window has to free itself once it is closed.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(title);
    auto *column = new QVBoxLayout(window);
    auto *text = new QPlainTextEdit(window);
    text->setObjectName(QStringLiteral("readReportLines"));
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    text->setPlainText(lines.join(QLatin1Char('\n')));
    column->addWidget(text);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, window);
    // The Close button has the reject role and so arrives as rejected, not accepted.
    QObject::connect(buttons, &QDialogButtonBox::rejected, window, &QDialog::close);
    column->addWidget(buttons);
    window->resize(640, 300);
    window->show();
}

} // namespace routeedit
