/*
 * Asks for the details of one route element or trigger condition in a modal dialog. A table gives
 * each listed kind its labels, field widths and option texts, and the constructor builds the
 * widgets from it: four combo boxes for an SX bit, two line edits otherwise. input() gathers
 * either set into one EntryInput, which feeds the request's callbacks while the dialog is open and
 * is what ask() returns. Typing in a line edit re-evaluates the options, and OK closes the dialog
 * once the request's check has no objection.
 */
#include "RouteEntryDialog.h"

#include "routeedit/RouteInputLimits.h"

#include "common/ui/Cp1252Guard.h"
#include "common/ui/WindowHelpers.h"
#include "diagram/Layout.h"
#include "diagram/RouteFileLimits.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <vector>

namespace routeedit {

namespace {

// The dialog's look per kind: the two labels (0: none), the fields' widths (0: hidden,
// negative: shown disabled) and the options' texts.
struct KindLook {
    int kind, label1, label2, width1, width2;
    std::vector<int> options;
};

// The table is built once and lives on, so the returned reference stays valid. A kind with no
// entry gets the first look, that of a block, instead of an error.
const KindLook &lookOf(int kind)
{
    static const std::vector<KindLook> looks = {
        {diagram::KindBlock, 150, 151, 40, 80, {152, 153}},
        {diagram::KindTurnout, 154, 155, 40, 80, {156, 157}},
        {diagram::KindSignal, 158, 159, 40, 80, {160, 161, 162, 163}},
        {diagram::KindPushButton, 164, 165, 40, 80, {166, 167}},
        {diagram::KindLed, 168, 169, 40, 80, {170, 171}},
        {diagram::KindOtherRoute, 179, 0, 40, 0, {180, 181}},
        {diagram::KindTextDisplay, 182, 183, 40, 80, {}},
        {diagram::KindSxBit, 174, 175, 50, 50, {}},
        {diagram::KindPause, 178, 0, 40, 0, {}},
        {diagram::KindLoco, 172, 173, 80, 40, {}},
        {diagram::KindTurntable, 186, 187, 40, 40, {}},
        {diagram::KindSound, 184, 0, 80, 0, {}},
        {diagram::KindLevelCrossing, 188, 0, 40, -80, {189, 190}},
    };
    for (const KindLook &look : looks)
        if (look.kind == kind)
            return look;
    return looks.front();
}

// The field that holds the element's text for the file (1 or 2), 0 when both hold numbers or names.
int textFieldOf(int kind)
{
    switch (kind) {
    case diagram::KindTextDisplay:
    case diagram::KindTurntable: return 2;
    case diagram::KindLoco:
    case diagram::KindSound: return 1;
    default: return 0;
    }
}

QComboBox *numberCombo(const diagram::routefile::Range &range, const QString &preset, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    common::ui::makeValueCombo(combo, common::ui::ComboTyping::CompleteTyped);
    // Both ends of the range are listed. The entries come before the preset because a combo box
    // that is not editable can only select a text it already holds.
    for (int64_t n = range.lo; n <= range.hi; ++n)
        combo->addItem(QString::number(n));
    combo->setCurrentText(preset);
    combo->setFixedWidth(70);
    return combo;
}

} // namespace

RouteEntryDialog::RouteEntryDialog(const EntryRequest &request, const TextLookup &text, QWidget *parent)
    : QDialog(parent), m_request(request), m_text(text)
{
    setObjectName(QStringLiteral("routeEntryDialog"));
    setWindowTitle(request.title);
    const KindLook &look = lookOf(request.kind);
    auto *column = new QVBoxLayout(this);
    auto *form = new QFormLayout();
    column->addLayout(form);

    if (request.kind == diagram::KindSxBit) {
        namespace limits = diagram::routefile;
        // A new condition starts from the presets, a stored one shows its own values.
        EntryInput start;
        start.field1 = start.field2 = "1";
        if (request.shown)
            start = *request.shown;
        auto q = [](const std::string &s) { return QString::fromStdString(s); };
        m_address = numberCombo(limits::SxAddress, q(start.field1), this);
        m_address->setObjectName(QStringLiteral("entryField1"));
        m_bus = numberCombo(limits::SxBusLine, q(start.field2), this);
        m_bus->setObjectName(QStringLiteral("entryField2"));
        form->addRow(text(look.label1), m_address);
        form->addRow(text(look.label2), m_bus);
        auto *frame = new QGroupBox(this);
        auto *bits = new QFormLayout(frame);
        m_bit = numberCombo(limits::SxBit, q(start.bit), frame);
        m_bit->setObjectName(QStringLiteral("entryBit"));
        m_value = numberCombo(limits::SxValue, q(start.value), frame);
        m_value->setObjectName(QStringLiteral("entryValue"));
        bits->addRow(text(176), m_bit);
        bits->addRow(text(177), m_value);
        column->addWidget(frame);
        m_address->setFocus();
    } else {
        m_field1 = new QLineEdit(this);
        m_field1->setObjectName(QStringLiteral("entryField1"));
        m_field1->setMinimumWidth(look.width1 * 2);
        form->addRow(text(look.label1), m_field1);
        m_field2 = new QLineEdit(this);
        m_field2->setObjectName(QStringLiteral("entryField2"));
        // The sign of width2 chooses the look: 80 gives an enabled field at least 160 pixels wide,
        // -80 the same width but disabled, and 0 no visible field. The hidden line edit still
        // exists, so input() can read field 2 without a special case.
        if (look.width2 != 0) {
            m_field2->setMinimumWidth(std::abs(look.width2) * 2);
            m_field2->setEnabled(look.width2 > 0);
            form->addRow(look.label2 ? text(look.label2) : QString(), m_field2);
        } else {
            // It has no place in the form layout, so without this it would appear in the dialog's
            // corner over the other widgets.
            m_field2->hide();
        }
        // Every field refuses a character the file cannot hold; the text field takes
        // no more characters than the file keeps.
        const int textField = textFieldOf(request.kind);
        for (int i : {1, 2}) {
            QLineEdit *field = i == 1 ? m_field1 : m_field2;
            common::ui::guardCp1252Field(field, i == textField ? int(kStateTextMaxChars) : 0,
                                         common::ui::showRefusalAtField(field, text(MsgOutsideCodePage)));
        }
        m_field1->setFocus();
        // A known number is fixed: field 1 shows it and is locked, and the focus moves on to field
        // 2 if that is enabled. For another route, field 2 is hidden, yet a name put into it still
        // comes back through input().
        if (request.number > 0) {
            m_field1->setText(QString::number(request.number));
            m_field1->setEnabled(false);
            if (!request.name.isEmpty())
                m_field2->setText(request.name);
            if (request.kind == diagram::KindOtherRoute)
                m_field2->setEnabled(false);
            else if (m_field2->isEnabled())
                m_field2->setFocus();
        }
    }

    if (!look.options.empty()) {
        auto *frame = new QGroupBox(this);
        auto *options = new QVBoxLayout(frame);
        m_options = new QButtonGroup(this);
        for (size_t i = 0; i < look.options.size(); ++i) {
            auto *option = new QRadioButton(text(look.options[i]), frame);
            option->setObjectName(QStringLiteral("entryOption%1").arg(i));
            option->setChecked(i == 0);
            // The id is the position in look.options, and input() returns it as the option: for a
            // signal, the button with text 162 has id 2.
            m_options->addButton(option, int(i));
            options->addWidget(option);
        }
        column->addWidget(frame);
        if (m_field1)
            connect(m_field1, &QLineEdit::textChanged, this, &RouteEntryDialog::offerOptions);
        if (m_field2)
            connect(m_field2, &QLineEdit::textChanged, this, &RouteEntryDialog::offerOptions);
        // The connections are made after the fields were filled, so the preset texts triggered
        // nothing and the first evaluation has to be called here.
        offerOptions();
    }

    auto *ok = new QPushButton(text(194), this);
    ok->setObjectName(QStringLiteral("entryOk"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &RouteEntryDialog::accept);
    column->addWidget(ok, 0, Qt::AlignHCenter);
    setMinimumWidth(250);
}

EntryInput RouteEntryDialog::input() const
{
    EntryInput in;
    in.kind = m_request.kind;
    // The address box exists only for an SX bit and so tells which widgets to read; the line edits
    // are null in that case. Bit and value keep their EntryInput defaults for the other kinds.
    if (m_address) {
        in.field1 = m_address->currentText().toStdString();
        in.field2 = m_bus->currentText().toStdString();
        in.bit = m_bit->currentText().toStdString();
        in.value = m_value->currentText().toStdString();
    } else {
        in.field1 = m_field1->text().toStdString();
        in.field2 = m_field2->text().toStdString();
    }
    // checkedId() is -1 when no button is checked, which becomes option 0 here.
    in.option = m_options ? std::max(0, m_options->checkedId()) : 0;
    return in;
}

void RouteEntryDialog::offerOptions()
{
    if (!m_options || !m_request.offered)
        return;
    const EntryInput in = input();
    const QList<QAbstractButton *> buttons = m_options->buttons();
    for (QAbstractButton *b : buttons)
        b->setEnabled(m_request.offered(in, m_options->id(b)));
    QAbstractButton *checked = m_options->checkedButton();
    if (checked && checked->isEnabled())
        return;
    // The buttons come in the order they were added, so with options 1 and 2 offered and 0
    // checked, 1 takes over. If none is offered, the loop changes nothing and the disabled option
    // stays checked.
    for (QAbstractButton *b : buttons)
        if (b->isEnabled()) {
            b->setChecked(true);
            break;
        }
}

// Runs the request's check before letting the dialog close. A refusal returns without reaching
// QDialog::accept(), so exec() in ask() keeps running; with no check set, the input is taken as it
// is.
void RouteEntryDialog::accept()
{
    if (m_request.check) {
        const QString refused = m_request.check(input());
        if (!refused.isEmpty()) {
            // The input stays for the user to mend.
            QMessageBox::warning(this, windowTitle(), refused);
            return;
        }
    }
    QDialog::accept();
}

std::optional<EntryInput> RouteEntryDialog::ask(const EntryRequest &request, const TextLookup &text,
                                                QWidget *parent)
{
    RouteEntryDialog dialog(request, text, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.input();
}

} // namespace routeedit
