#include "common/ui/ReadReport.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace common::ui {

QDialog *showReadReport(QWidget *parent, const QString &title, const QStringList &lines)
{
    if (lines.isEmpty())
        return nullptr;
    auto *window = new QDialog(parent);
    window->setObjectName(QStringLiteral("kvReadReport"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setModal(false);
    window->setWindowTitle(title);
    auto *layout = new QVBoxLayout(window);
    auto *text = new QPlainTextEdit(window);
    text->setObjectName(QStringLiteral("kvReadReportLines"));
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    text->setPlainText(lines.join(QLatin1Char('\n')));
    layout->addWidget(text);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, window);
    QObject::connect(buttons, &QDialogButtonBox::rejected, window, &QDialog::close);
    layout->addWidget(buttons);
    const QFontMetrics metrics(text->font());
    window->resize(qMin(metrics.horizontalAdvance(QLatin1Char('x')) * 100, 900),
                   qMin(metrics.lineSpacing() * (int(lines.size()) + 6), 500));
    window->show();
    window->raise();
    return window;
}

QStringList readProblemLines(const std::vector<common::ReadProblem> &problems, const common::ReadTextLookup &text)
{
    QStringList lines;
    for (const common::ReadProblem &p : problems)
        lines << QString::fromStdString(common::readProblemText(p, text));
    return lines;
}

} // namespace common::ui
