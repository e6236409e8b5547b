#include "PushButtonDialog.h"

#include "AddressLearning.h"

#include "trackdraw/EditorBusLink.h"
#include "trackdraw/LevelCrossings.h"

#include "common/GeneralPreferences.h"
#include "diagram/ui/DiagramPainter.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace trackdraw {

namespace {

QComboBox *combo(const QStringList &items)
{
    auto *box = new QComboBox;
    box->setEditable(true);
    box->addItems(items);
    return box;
}

QStringList numbers(int from, int to)
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << QString::number(i);
    return out;
}

QString seconds(int ms)
{
    return QString::number(ms / 1000.0, 'f', 2);
}

std::string typed(const QComboBox *box)
{
    return box->currentText().toStdString();
}

// A label with the hint the field's values are given by.
QWidget *withHint(QWidget *field, const QString &hint)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(field);
    layout->addWidget(new QLabel(hint));
    layout->addStretch();
    return row;
}

} // namespace

PushButtonDialog::PushButtonDialog(PushButtonDialogContext &context, int opened, EditorBusLink *link,
                                   common::GeneralPreferences &general, Text text, Inform inform,
                                   ChooseColour colourRequester, QWidget *parent)
    : QDialog(parent), m_context(context), m_opened(opened), m_link(link), m_general(general),
      m_text(std::move(text)), m_inform(std::move(inform)), m_chooseColour(std::move(colourRequester))
{
    const bool barrier = opened >= diagram::FirstBarrierButton && opened <= diagram::LastBarrierButton;
    setWindowTitle(QStringLiteral("   ") + m_text(barrier ? kTextBarrierDialogTitle : kTextButtonDialogTitle));
    m_number = combo({});
    m_name = new QLineEdit;
    m_name->setMaxLength(6);
    m_line = combo(numbers(0, 8));
    m_address = combo(numbers(1, 111));
    m_bit = combo(numbers(1, 8));
    for (QLineEdit *&p : m_patterns) {
        p = new QLineEdit;
        p->setMaxLength(8);
    }
    QStringList times;
    for (int half = 1; half <= 19; ++half)
        times << seconds(half * 500);
    m_time = combo(times);
    m_group = combo(numbers(1, kLastButtonGroup));
    m_offColour = new QPushButton;
    m_onColour = new QPushButton;

    auto *form = new QFormLayout;
    form->addRow(barrier ? m_text(kTextCrossingTitle) : m_text(129),
                 withHint(m_number, m_text(426) + QStringLiteral("511 )")));
    form->addRow(m_text(728), withHint(m_name, m_text(423)));
    auto *addressBox = new QGroupBox(m_text(462));
    auto *addressForm = new QFormLayout(addressBox);
    addressForm->addRow(m_text(424), withHint(m_line, m_text(425)));
    addressForm->addRow(m_text(192), withHint(m_address, m_text(426) + QStringLiteral("103 )")));
    auto *bitBox = new QGroupBox(m_text(463));
    auto *bitForm = new QFormLayout(bitBox);
    bitForm->addRow(m_text(196), withHint(m_bit, m_text(425)));
    auto *patternBox = new QGroupBox(m_text(464));
    auto *patternForm = new QFormLayout(patternBox);
    patternForm->addRow(m_text(427), withHint(m_patterns[0], m_text(428)));
    patternForm->addRow(m_text(429), withHint(m_patterns[1], m_text(428)));
    patternForm->addRow(m_text(430), withHint(m_patterns[2], m_text(428)));
    auto *rest = new QFormLayout;
    rest->addRow(m_text(431), withHint(m_time, m_text(432)));
    rest->addRow(m_text(433), withHint(m_group, m_text(426) + QStringLiteral("99 )")));
    rest->addRow(m_text(434), m_offColour);
    rest->addRow(m_text(435), m_onColour);

    m_ok = new QPushButton(m_text(121));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(m_text(124));
    m_learn = new QPushButton(m_text(126));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_learn);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(addressBox);
    layout->addWidget(bitBox);
    layout->addWidget(patternBox);
    layout->addLayout(rest);
    layout->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, &PushButtonDialog::accept);
    connect(m_offColour, &QPushButton::clicked, this, [this] { chooseColour(false); });
    connect(m_onColour, &QPushButton::clicked, this, [this] { chooseColour(true); });
    m_learning = new AddressLearning(m_learn, m_ok, m_link, m_general, m_text, m_inform,
                                     AddressLearning::comboFields(m_line, m_address, m_bit), this);
    m_learning->takeCancel(m_cancel, this);

    m_number->setObjectName(QStringLiteral("number"));
    m_name->setObjectName(QStringLiteral("text"));
    m_line->setObjectName(QStringLiteral("line"));
    m_address->setObjectName(QStringLiteral("address"));
    m_bit->setObjectName(QStringLiteral("bit"));
    m_patterns[0]->setObjectName(QStringLiteral("onPattern"));
    m_patterns[1]->setObjectName(QStringLiteral("offPattern"));
    m_patterns[2]->setObjectName(QStringLiteral("statePattern"));
    m_time->setObjectName(QStringLiteral("time"));
    m_group->setObjectName(QStringLiteral("group"));
    m_offColour->setObjectName(QStringLiteral("offColour"));
    m_onColour->setObjectName(QStringLiteral("onColour"));
    m_ok->setObjectName(QStringLiteral("ok"));
    m_learn->setObjectName(QStringLiteral("learn"));
    fill();
    // A barrier button's number and text are fixed: the bus line comes first.
    if (m_number->isEnabled())
        m_number->setFocus();
    else
        m_line->setFocus();
}

void PushButtonDialog::fill()
{
    const auto &layout = m_context.layout;
    m_context.offColour = m_general.tasterAus;
    m_context.onColour = m_general.tasterEin;
    const bool barrier = m_opened >= diagram::FirstBarrierButton;
    if (barrier) {
        m_number->setCurrentText(QString::number(m_opened - diagram::FirstBarrierButton));
        m_number->setEnabled(false);
        m_name->setEnabled(false);
    } else {
        if (m_opened >= 1)
            m_number->addItem(QString::number(m_opened));
        for (int n = 1; n <= diagram::LastPlainButton; ++n)
            if (layout.buttons[size_t(n)].partCount == 0 && n != m_opened)
                m_number->addItem(QString::number(n));
        m_number->setCurrentIndex(0);
    }
    m_address->setCurrentText(QString());
    m_bit->setCurrentText(QString());
    m_group->setCurrentText(QString());
    m_time->setCurrentText(seconds(0));
    if (m_opened < 1) {
        m_line->setCurrentText(m_context.rememberedLine > 0 ? QString::number(m_context.rememberedLine) : QString());
        showColours();
        return;
    }
    const diagram::PushButton &b = layout.buttons[size_t(m_opened)];
    m_name->setText(QString::fromStdString(b.name));
    if (b.address > 0) {
        m_line->setCurrentText(QString::number(b.busLine));
        m_address->setCurrentText(QString::number(b.address));
        if (b.bit > 0) {
            m_bit->setCurrentText(QString::number(b.bit));
        } else {
            m_bit->setCurrentText(QStringLiteral("0"));
            m_patterns[0]->setText(QString::fromStdString(b.onPattern));
            m_patterns[1]->setText(QString::fromStdString(b.offPattern));
            m_patterns[2]->setText(QString::fromStdString(b.stateMask));
        }
    }
    m_time->setCurrentText(seconds(b.resetTime));
    if (b.group > 0)
        m_group->setCurrentText(QString::number(b.group));
    if (m_context.currentPart >= 0 && size_t(m_context.currentPart) < layout.buttonParts.size()) {
        const diagram::ButtonPart &part = layout.buttonParts[size_t(m_context.currentPart)];
        m_context.offColour = m_general.tasterAus = part.offColour;
        m_context.onColour = m_general.tasterEin = part.onColour;
    }
    showColours();
}

void PushButtonDialog::showColours()
{
    // A box of the button size in its off and on state, as the sheet shows it.
    for (bool on : {false, true}) {
        QPixmap picture(20, 20);
        picture.fill(QColor(0xC0, 0xC0, 0xC0));
        {
            QPainter p(&picture);
            diagram::ui::DrawBevelBox(p, 10, 10, on ? 1 : 0, m_context.offColour, m_context.onColour, 0, 0, 1,
                                      m_general.tasterSize, 0xC0C0C0);
        }
        QPushButton *button = on ? m_onColour : m_offColour;
        button->setIcon(QIcon(picture));
        button->setIconSize(picture.size());
    }
}

void PushButtonDialog::chooseColour(bool on)
{
    if (!m_chooseColour)
        return;
    const int32_t current = on ? m_context.onColour : m_context.offColour;
    const QColor chosen = m_chooseColour(diagram::ui::colourRef(current));
    if (!chosen.isValid())
        return;
    const int32_t value = chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16);
    (on ? m_context.onColour : m_context.offColour) = value;
    (on ? m_general.tasterEin : m_general.tasterAus) = value;
    showColours();
}

QWidget *PushButtonDialog::field(PushButtonField f) const
{
    switch (f) {
    case PushButtonField::Number: return m_number;
    case PushButtonField::Text: return m_name;
    case PushButtonField::Line: return m_line;
    case PushButtonField::Address: return m_address;
    case PushButtonField::Bit: return m_bit;
    case PushButtonField::OnPattern: return m_patterns[0];
    case PushButtonField::OffPattern: return m_patterns[1];
    case PushButtonField::StatePattern: return m_patterns[2];
    case PushButtonField::Time: return m_time;
    case PushButtonField::Group: return m_group;
    case PushButtonField::None: break;
    }
    return nullptr;
}

void PushButtonDialog::accept()
{
    PushButtonDialogValues v;
    v.number = typed(m_number);
    v.text = m_name->text().toStdString();
    v.line = typed(m_line);
    v.address = typed(m_address);
    v.bit = typed(m_bit);
    v.onPattern = m_patterns[0]->text().toStdString();
    v.offPattern = m_patterns[1]->text().toStdString();
    v.statePattern = m_patterns[2]->text().toStdString();
    v.time = typed(m_time);
    v.group = typed(m_group);
    const PushButtonDialogOutcome out = applyPushButtonDialog(m_context, m_opened, v);
    if (out.result == 0) {
        if (QWidget *w = field(out.focus))
            w->setFocus();
        return;
    }
    m_outcome = out;
    QDialog::accept();
}

void PushButtonDialog::done(int r)
{
    // Learning ends on every way out: OK, Enter, Cancel and the close box.
    m_learning->stop();
    QDialog::done(r);
}

} // namespace trackdraw
