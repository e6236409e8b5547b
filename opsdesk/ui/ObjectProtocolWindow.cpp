/*
 * Lets the user pick an object by kind and number, switch its protocol on, and read the lines as
 * they come. The watch button's state is the truth about whether a protocol runs: edits and the
 * Enter key change it first and then emit choiceWanted, so the receiver reads the finished choice
 * from the widgets. The rows come in through showRows, which adds just what is new.
 */
#include "ObjectProtocolWindow.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QLabel>
#include <QSignalBlocker>

namespace opsdesk {

ObjectProtocolWindow::ObjectProtocolWindow(const common::LanguageTexts &texts, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    auto text = [&texts](int n) { return QString::fromStdString(texts.uiText(n)); };
    setObjectName(QStringLiteral("objectProtocol"));
    // Opens at 780 x 400; it may be made larger, and the list follows.
    setMinimumSize(780, 400);
    // A hidden widget gets its resize event only when it is shown, so resizeEvent does not run
    // before m_list exists.
    resize(780, 400);
    setWindowTitle(text(700));
    auto *kindLabel = new QLabel(text(701), this);
    kindLabel->setGeometry(10, 10, 120, 20);
    kindLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_kind = new QComboBox(this);
    m_kind->setGeometry(140, 8, 120, 22);
    for (int n = 702; n <= 710; ++n)
        m_kind->addItem(text(n));
    // Adding the first entry to an empty combo box selects it; -1 leaves the kind open until the
    // user chooses.
    m_kind->setCurrentIndex(-1);
    (new QLabel(text(711), this))->setGeometry(10, 40, 130, 20);
    m_number = new QLineEdit(this);
    m_number->setGeometry(140, 38, 60, 20);
    m_watch = new QPushButton(text(712), this);
    m_watch->setCheckable(true);
    m_watch->setGeometry(270, 20, 90, 28);
    auto *filter = new QPushButton(text(713), this);
    filter->setGeometry(362, 20, 70, 28);
    m_file = new QCheckBox(text(714), this);
    m_file->setGeometry(440, 22, 110, 20);
    m_list = new QListWidget(this);
    m_list->setGeometry(5, 70, 770, 325);
    // Each row is as wide as its text and the list scrolls sideways to its end: a row is read
    // up to its outcome. (Uniform sizes would give every row the width of one of them.)
    m_list->setUniformItemSizes(false);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setTextElideMode(Qt::ElideNone);
    m_list->setFont(QFont(QStringLiteral("Liberation Mono"), 9));
    // The signal is clicked, not toggled: setChecked in choiceEdited and keyPressEvent would
    // otherwise emit choiceWanted a second time.
    connect(m_watch, &QPushButton::clicked, this, &ObjectProtocolWindow::choiceWanted);
    connect(m_kind, &QComboBox::currentIndexChanged, this, &ObjectProtocolWindow::choiceEdited);
    connect(m_number, &QLineEdit::textEdited, this, &ObjectProtocolWindow::choiceEdited);
    connect(m_file, &QCheckBox::clicked, this, &ObjectProtocolWindow::fileSwitched);
    m_kind->setFocus();
}

void ObjectProtocolWindow::choiceEdited()
{
    if (!m_watch->isChecked())
        return;
    m_watch->setChecked(false);
    Q_EMIT choiceWanted();
}

void ObjectProtocolWindow::showRows(const std::vector<std::string> &rows)
{
    // Fewer rows than shown means a new protocol, so the list starts again from nothing.
    if (rows.size() < m_shownRows) {
        m_list->clear();
        m_shownRows = 0;
    }
    // New rows stand at the front, and those already shown must follow unchanged. With 3 shown and
    // 5 given, fresh is 2: rows[1] goes to the top, then rows[0] above it, which keeps the newest
    // first.
    const size_t fresh = rows.size() - m_shownRows;
    for (size_t i = fresh; i-- > 0;)
        m_list->insertItem(0, QString::fromStdString(rows[i]));
    m_shownRows = rows.size();
}

void ObjectProtocolWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_list->setGeometry(5, 70, width() - 10, height() - 75);
}

void ObjectProtocolWindow::keyPressEvent(QKeyEvent *event)
{
    // Enter only starts watching; while the button is down the key takes its normal course.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !m_watch->isChecked()) {
        m_watch->setChecked(true);
        Q_EMIT choiceWanted();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ObjectProtocolWindow::closeEvent(QCloseEvent *event)
{
    Q_EMIT closed();
    QWidget::closeEvent(event);
}

} // namespace opsdesk
