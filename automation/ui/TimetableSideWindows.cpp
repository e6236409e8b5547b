#include "TimetableSideWindows.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace automation {

namespace {
QString qs(const std::string &s) { return QString::fromStdString(s); }
} // namespace

RunnableSequencesWindow::RunnableSequencesWindow(const common::LanguageTexts &texts, const QString &timetableFile,
                                                 const std::array<bool, kSequenceCount + 1> &runnable, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(qs(texts.uiText(390)) + QStringLiteral("    ") + timetableFile);
    resize(498, 170);
    auto *title = new QLabel(qs(texts.uiText(390)));
    title->setStyleSheet(QStringLiteral("color: red"));
    auto *grid = new QGridLayout;
    for (int s = 1; s <= kSequenceCount; ++s) {
        grid->addWidget(new QLabel(QString::number(s).rightJustified(2, QLatin1Char('0'))), 0, s - 1);
        m_boxes[size_t(s)] = new QCheckBox;
        m_boxes[size_t(s)]->setChecked(runnable[size_t(s)]);
        grid->addWidget(m_boxes[size_t(s)], 1, s - 1);
    }
    grid->setColumnStretch(kSequenceCount, 1);
    m_allOff = new QPushButton(qs(texts.uiText(257)));
    m_allOn = new QPushButton(qs(texts.uiText(258)));
    m_apply = new QPushButton(qs(texts.uiText(254)));
    auto *close = new QPushButton(qs(texts.uiText(236)));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_allOff);
    buttons->addWidget(m_allOn);
    buttons->addStretch(1);
    buttons->addWidget(m_apply);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(buttons);
    connect(m_allOff, &QPushButton::clicked, this, [this] { setAll(false); });
    connect(m_allOn, &QPushButton::clicked, this, [this] { setAll(true); });
    connect(m_apply, &QPushButton::clicked, this, [this] {
        int boxes = 0;
        for (int s = 1; s <= kSequenceCount; ++s)
            if (m_boxes[size_t(s)]->isChecked())
                boxes |= 1 << s;
        Q_EMIT applied(boxes, QApplication::keyboardModifiers().testFlag(Qt::ControlModifier));
    });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
}

void RunnableSequencesWindow::setAll(bool on)
{
    for (int s = 1; s <= kSequenceCount; ++s)
        if (m_boxes[size_t(s)]->isEnabled())
            m_boxes[size_t(s)]->setChecked(on);
}

QCheckBox *RunnableSequencesWindow::box(int sequence) const
{
    return sequence >= 1 && sequence <= kSequenceCount ? m_boxes[size_t(sequence)] : nullptr;
}

void RunnableSequencesWindow::closeEvent(QCloseEvent *event)
{
    Q_EMIT closed();
    QWidget::closeEvent(event);
}

TimersWindow::TimersWindow(const common::LanguageTexts &texts, QWidget *parent) : QWidget(parent, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(qs(texts.uiText(680)));
    resize(296, 280);
    auto *inner = new QWidget;
    auto *grid = new QGridLayout(inner);
    grid->setSpacing(1);
    for (int t = 1; t <= 255; ++t) {
        auto *b = new QPushButton(QString::number(t).rightJustified(3, QLatin1Char('0')));
        b->setFixedSize(25, 18);
        grid->addWidget(b, (t - 1) / 10, (t - 1) % 10);
        connect(b, &QPushButton::clicked, this, [this, t] { Q_EMIT timerClicked(t); });
        m_buttons[size_t(t)] = b;
    }
    auto *scroll = new QScrollArea;
    scroll->setWidget(inner);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(scroll);
}

QPushButton *TimersWindow::button(int timer) const
{
    return timer >= 1 && timer <= 255 ? m_buttons[size_t(timer)] : nullptr;
}

void TimersWindow::closeEvent(QCloseEvent *event)
{
    Q_EMIT closed();
    QWidget::closeEvent(event);
}

} // namespace automation
