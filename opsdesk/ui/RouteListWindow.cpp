/*
 * Shows a route's conditions as coloured boxes and tells the route trace which route to evaluate.
 * Control runs outwards through chooserChanged, which reports visibility and route number on each
 * choice, on new items and on showing; closing reports the end itself. Results come back through
 * clearRows, setRow and setStatus, which touch only the labels.
 */
#include "RouteListWindow.h"

#include "common/ui/WindowHelpers.h"

#include <QCloseEvent>
#include <QColor>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace opsdesk {

namespace {

const QColor kRowBackground(0xF0, 0xF0, 0xF0);

QLabel *boxedText(QWidget *parent, int x, int y, int w, int h)
{
    auto *label = new QLabel(parent);
    label->setGeometry(x, y, w, h);
    label->setFrameShape(QFrame::Box);
    label->setAutoFillBackground(true);
    return label;
}

} // namespace

QColor deskColour(quint32 colour)
{
    // The low byte is red, the next green, the third blue: 0x0000FF gives pure red, 0xFF0000 pure
    // blue. A fourth byte is ignored.
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

RouteListWindow::RouteListWindow(const common::LanguageTexts &texts, buslink::RouteTrace &trace, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_texts(texts)
    , m_trace(trace)
{
    auto text = [this](int n) { return QString::fromStdString(m_texts.uiText(n)); };
    setWindowTitle(QStringLiteral(" ") + text(299));
    setGeometry(100, 100, 530, 340);

    (new QLabel(text(300), this))->setGeometry(20, 10, 130, 20);
    m_chooser = new QComboBox(this);
    common::ui::makeValueCombo(m_chooser, common::ui::ComboTyping::KeepTyped);
    m_chooser->setGeometry(120, 6, 250, 24);
    (new QLabel(text(301), this))->setGeometry(10, 30, 90, 20);
    (new QLabel(text(302), this))->setGeometry(10, 180, 90, 20);
    for (int r = 0; r < buslink::kConditionRows; ++r) {
        const buslink::ConditionRowPlace place = buslink::conditionRowPlace(r);
        m_rows[size_t(r)] = boxedText(this, place.x, place.y, 110, 20);
    }
    m_status = boxedText(this, 1, 320, 528, 20);
    // Gives the boxes their grey ground and black text before the first result comes.
    clearRows();

    connect(m_chooser, &QComboBox::currentTextChanged, this, [this] { chooserChanged(); });
}

void RouteListWindow::setRoutes(const std::vector<std::string> &items)
{
    // Clearing, filling and setting the text would each report a passing choice to the trace;
    // blocked, they lead to the single report at the end.
    QSignalBlocker block(m_chooser);
    m_chooser->clear();
    for (const std::string &item : items)
        m_chooser->addItem(QString::fromStdString(item));
    // The first route's plain number, as the trigger evaluation reads it.
    m_chooser->setEditText(
        items.empty() ? QString() : QString::number(buslink::chooserRoute(items.front())));
    chooserChanged();
}

void RouteListWindow::chooserChanged()
{
    // A hidden window reports false, so choosing or refilling routes then does not switch the
    // conditions on.
    m_trace.setConditionWindow(isVisible(), buslink::chooserRoute(m_chooser->currentText().toStdString()));
}

void RouteListWindow::clearRows()
{
    for (QLabel *row : m_rows) {
        QPalette palette = row->palette();
        palette.setColor(QPalette::Window, kRowBackground);
        palette.setColor(QPalette::WindowText, Qt::black);
        row->setPalette(palette);
        row->clear();
    }
}

void RouteListWindow::setRow(int index, const QString &text, quint32 colour)
{
    QLabel *label = row(index);
    // row() gives null for an index outside the condition rows, and such a call is dropped.
    if (!label)
        return;
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, deskColour(colour));
    label->setPalette(palette);
    label->setText(text);
    // A condition longer than its box ("SX-Adr. 1:33:3 <>") is drawn smaller, never cut;
    // its tool tip holds it in full.
    QFont font = this->font();
    const int room = label->contentsRect().width() - 2;
    // Shrinks by half a point down to 6 at the least: from 9 points that is six steps. A font set
    // in pixels reports -1 points and is left as it is.
    while (QFontMetrics(font).horizontalAdvance(text) > room && font.pointSizeF() > 6.0)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    label->setFont(font);
    label->setToolTip(text);
}

void RouteListWindow::setStatus(const QString &text)
{
    m_status->setText(text);
}

void RouteListWindow::showEvent(QShowEvent *event)
{
    // The widget already counts as visible here, so the following report switches the conditions
    // on.
    QWidget::showEvent(event);
    chooserChanged();
}

void RouteListWindow::closeEvent(QCloseEvent *event)
{
    // Told to the trace directly, since isVisible() still holds during the close event and
    // chooserChanged would report the window as open.
    m_trace.setConditionWindow(false, 0);
    QWidget::closeEvent(event);
    Q_EMIT closed();
}

} // namespace opsdesk
