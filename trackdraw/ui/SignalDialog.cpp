#include "SignalDialog.h"

#include "AddressLearning.h"
#include "SignalDialogTips.h"

#include "trackdraw/EditorBusLink.h"

#include "common/GeneralPreferences.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace trackdraw {

namespace {

// Texts of the dialog.
constexpr int kTextNumber = 129, kTextName = 728, kTextLine = 230, kTextAddress = 231, kTextBit = 232;
constexpr int kTextSection1 = 300, kTextTurnout = 301, kTextSection2 = 302;
constexpr int kTextPartners = 355, kTextPartner1 = 356, kTextPartner2 = 357;
constexpr int kTextPolarity = 1160, kTextNormal = 240, kTextInverted = 239;
constexpr int kTextOk = 121, kTextCancel = 124, kTextLearn = 126;

QComboBox *numberCombo(int from, int to)
{
    auto *box = new QComboBox;
    box->setEditable(true);
    for (int i = from; i <= to; ++i)
        box->addItem(QString::number(i));
    box->setCurrentText(QString());
    return box;
}

std::string text(const QComboBox *box)
{
    return box->currentText().toStdString();
}

QString shown(int value)
{
    return value > 0 ? QString::number(value) : QString();
}

} // namespace

int signalTypeNameText(int typeCode)
{
    switch (typeCode) {
    case 1: case 8: return 334;
    case 2: case 9: return 213;
    case 3: return 214;
    case 4: return 215;
    case 5: return 335;
    case 6: return 217;
    case 7: case 10: return 216;
    default: return 0;
    }
}

SignalDialog::SignalDialog(SignalDialogContext &context, int n, int typeCode, int line, EditorBusLink *link,
                           const common::GeneralPreferences &general, Text text, Inform inform, QWidget *parent)
    : QDialog(parent), m_context(context), m_number(n), m_typeCode(typeCode), m_text(std::move(text))
{
    setWindowTitle(QStringLiteral("   ") + m_text(kTextSignalDialogTitle));
    const int type = n >= 1 ? context.layout.signals[size_t(n)].type : typeCode;
    auto *typeName = new QLabel(signalTypeNameText(type) ? m_text(signalTypeNameText(type)) : QString());
    typeName->setAlignment(Qt::AlignCenter);
    typeName->setObjectName(QStringLiteral("typeName"));

    m_numberBox = new QComboBox;
    m_numberBox->setEditable(true);
    m_name = new QLineEdit;
    m_name->setMaxLength(6);
    m_line = numberCombo(0, 8);
    m_address = numberCombo(1, 111);
    m_bit = numberCombo(1, 8);
    m_section1 = numberCombo(1, diagram::BlockCount);
    m_turnout = numberCombo(1, diagram::TurnoutCount);
    m_section2 = numberCombo(1, diagram::BlockCount);
    m_line->setCurrentText(QString::number(line));

    auto *form = new QFormLayout;
    form->addRow(m_text(kTextNumber), m_numberBox);
    form->addRow(m_text(kTextName), m_name);
    form->addRow(m_text(kTextLine), m_line);
    form->addRow(m_text(kTextAddress), m_address);
    form->addRow(m_text(kTextBit), m_bit);
    form->addRow(m_text(kTextSection1), m_section1);
    form->addRow(m_text(kTextTurnout), m_turnout);
    form->addRow(m_text(kTextSection2), m_section2);

    auto *partners = new QGroupBox(m_text(kTextPartners));
    auto *partnerForm = new QFormLayout(partners);
    m_partner1 = new QLineEdit;
    m_partner2 = new QLineEdit;
    for (QLineEdit *e : {m_partner1, m_partner2}) {
        e->setMaxLength(3);
        e->setValidator(new QIntValidator(0, 999, e));
    }
    partnerForm->addRow(m_text(kTextPartner1), m_partner1);
    partnerForm->addRow(m_text(kTextPartner2), m_partner2);
    partners->setEnabled(signalTakesPartners(type));

    auto *polarity = new QGroupBox(QStringLiteral(" ") + m_text(kTextPolarity) + QStringLiteral(" "));
    auto *polarityLayout = new QVBoxLayout(polarity);
    m_normal = new QRadioButton(m_text(kTextNormal));
    m_inverted = new QRadioButton(m_text(kTextInverted));
    m_normal->setChecked(true);
    polarityLayout->addWidget(m_normal);
    polarityLayout->addWidget(m_inverted);
    auto *groups = new QHBoxLayout;
    groups->addWidget(partners);
    groups->addWidget(polarity);

    m_ok = new QPushButton(m_text(kTextOk));
    m_ok->setDefault(true);
    auto *cancel = new QPushButton(m_text(kTextCancel));
    m_learn = new QPushButton(m_text(kTextLearn));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    buttons->addWidget(m_learn);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(typeName);
    layout->addLayout(form);
    layout->addLayout(groups);
    layout->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, &SignalDialog::accept);
    m_learning = new AddressLearning(m_learn, m_ok, link, general, m_text, std::move(inform),
                                     AddressLearning::comboFields(m_line, m_address, m_bit), this);
    // Cancel while learning only ends the learning.
    m_learning->takeCancel(cancel, this);
    m_numberBox->setObjectName(QStringLiteral("number"));
    m_name->setObjectName(QStringLiteral("name"));
    m_line->setObjectName(QStringLiteral("line"));
    m_address->setObjectName(QStringLiteral("address"));
    m_bit->setObjectName(QStringLiteral("bit"));
    m_section1->setObjectName(QStringLiteral("section1"));
    m_turnout->setObjectName(QStringLiteral("turnout"));
    m_section2->setObjectName(QStringLiteral("section2"));
    m_partner1->setObjectName(QStringLiteral("partner1"));
    m_partner2->setObjectName(QStringLiteral("partner2"));
    m_inverted->setObjectName(QStringLiteral("inverted"));
    m_ok->setObjectName(QStringLiteral("ok"));
    m_learn->setObjectName(QStringLiteral("learn"));
    cancel->setObjectName(QStringLiteral("cancel"));
    setSignalDialogToolTips(*this, m_text);
    fill();
    m_numberBox->setFocus();
}

void SignalDialog::fill()
{
    const auto &signals_ = m_context.layout.signals;
    // The signal's own number first, then the free numbers.
    if (m_number >= 1)
        m_numberBox->addItem(QString::number(m_number));
    for (size_t k = 1; k < signals_.size(); ++k)
        if (signals_[k].partCount <= 0 && int(k) != m_number)
            m_numberBox->addItem(QString::number(k));
    m_numberBox->setCurrentIndex(0);
    if (m_number < 1)
        return;
    const diagram::Signal &s = signals_[size_t(m_number)];
    m_name->setText(QString::fromStdString(s.name));
    m_line->setCurrentText(QString::number(s.busLine));
    m_address->setCurrentText(shown(s.address));
    m_bit->setCurrentText(shown(s.bit));
    m_section1->setCurrentText(shown(s.block));
    m_turnout->setCurrentText(shown(s.type > 5 ? s.turnoutField : s.turnout));
    m_section2->setCurrentText(shown(s.secondBlock));
    m_partner1->setText(shown(s.partnerSignal));
    m_partner2->setText(shown(s.partnerSignal2));
    m_inverted->setChecked(s.inverted != 0);
}

QWidget *SignalDialog::field(SignalDialogField f) const
{
    switch (f) {
    case SignalDialogField::Number: return m_numberBox;
    case SignalDialogField::Name: return m_name;
    case SignalDialogField::Line: return m_line;
    case SignalDialogField::Address: return m_address;
    case SignalDialogField::Bit: return m_bit;
    case SignalDialogField::Section1: return m_section1;
    case SignalDialogField::Turnout: return m_turnout;
    case SignalDialogField::Section2: return m_section2;
    case SignalDialogField::Partner1: return m_partner1;
    case SignalDialogField::Partner2: return m_partner2;
    case SignalDialogField::None: break;
    }
    return nullptr;
}

void SignalDialog::accept()
{
    SignalDialogValues v;
    v.typed = {text(m_numberBox), text(m_line), text(m_address), text(m_bit)};
    v.name = m_name->text().toStdString();
    v.section1 = text(m_section1);
    v.turnout = text(m_turnout);
    v.section2 = text(m_section2);
    v.partner1 = m_partner1->text().toStdString();
    v.partner2 = m_partner2->text().toStdString();
    v.inverted = m_inverted->isChecked();
    const SignalDialogOutcome out = applySignalDialog(m_context, m_number, m_typeCode, v);
    if (out.result == 0) {
        if (QWidget *w = field(out.focus))
            w->setFocus();
        return;
    }
    m_outcome = out;
    QDialog::accept();
}

void SignalDialog::done(int r)
{
    // Learning ends on every way out: OK, Enter, Cancel and the close box.
    m_learning->stop();
    QDialog::done(r);
}

} // namespace trackdraw
