/*
 * Turns read problems into text lines and shows such lines in a read-only window that does not
 * block its caller. readProblemLines makes the lines, the overload with two titles picks the title
 * and joins notes with problems, and the other overload builds, sizes and shows the window. An
 * empty list makes no window and gives a null pointer.
 */
#include "common/ui/ReadReport.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace common::ui {

QDialog *showReadReport(QWidget *parent, const QString &title, const QStringList &lines)
{
    if (lines.isEmpty())
        return nullptr;
    auto *window = new QDialog(parent);
    window->setObjectName(QStringLiteral("kvReadReport"));
    // Closing deletes the window, so a caller that keeps the returned pointer needs a guard such
    // as QPointer.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setModal(false);
    window->setWindowTitle(title);
    auto *layout = new QVBoxLayout(window);
    auto *text = new QPlainTextEdit(window);
    text->setObjectName(QStringLiteral("kvReadReportLines"));
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    text->setPlainText(lines.join(QLatin1Char('\n')));
    layout->addWidget(text);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, window);
    QObject::connect(buttons, &QDialogButtonBox::rejected, window, &QDialog::close);
    layout->addWidget(buttons);
    // Wide enough for the longest line (with the frame, margins and a scroll bar), within
    // the screen; a line longer than that wraps.
    const QFontMetrics metrics(text->font());
    int longest = 0;
    for (const QString &line : lines)
        longest = qMax(longest, metrics.horizontalAdvance(line));
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const int chrome = 2 * text->frameWidth() + 2 * int(text->document()->documentMargin()) +
                       text->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + layout->contentsMargins().left() +
                       layout->contentsMargins().right() + 8;
    // The least width is 60 times an "x". With an "x" of 7 pixels, a longest line of 500, chrome
    // of 40 and a screen 1920 wide, 540 lies between 420 and 1880 and is taken; a longest line of
    // 300 gives 420.
    const int width = qBound(metrics.horizontalAdvance(QLatin1Char('x')) * 60, longest + chrome, qMax(room.width() - 40, 300));
    const int height = qMin(metrics.lineSpacing() * (int(lines.size()) + 6), qMax(room.height() - 80, 200));
    window->resize(width, qMax(height, buttons->sizeHint().height() + metrics.lineSpacing() * 4));
    window->show();
    window->raise();
    return window;
}

QDialog *showReadReport(QWidget *parent, const QString &problemsTitle, const QString &notesTitle,
                        const QStringList &notes, const QStringList &problems)
{
    // One problem is enough for problemsTitle, yet the notes still come first in the text.
    return showReadReport(parent, problems.isEmpty() ? notesTitle : problemsTitle, notes + problems);
}

QStringList readProblemLines(const std::vector<common::ReadProblem> &problems, const common::ReadTextLookup &text)
{
    QStringList lines;
    for (const common::ReadProblem &p : problems)
        lines << QString::fromStdString(common::readProblemText(p, text));
    return lines;
}

} // namespace common::ui
