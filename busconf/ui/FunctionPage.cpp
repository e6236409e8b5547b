/*
 * Lays out and fills the form of the function module, and turns it into function_module::Fields
 * and back. The constructor only makes empty widgets; retranslate() gives them captions and fills
 * the choices, so it has to run before showFields() can select anything. fields() derives the
 * codes from the item texts, while showFields() goes by item position, so the order in which
 * retranslate() adds items is a contract between them.
 */
#include "FunctionPage.h"

#include "PageFields.h"

#include "common/LanguageTexts.h"
#include "common/ui/WindowHelpers.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace busconf::ui {

namespace {
// Texts of the page: the two addresses (caption, tooltip), the channel frames and tooltips.
constexpr int kAddressTexts[2][2] = {{411, 412}, {413, 414}};
constexpr int kChannelFrame = 415;      // followed by the channel's number
constexpr int kFunctionTip = 416;       // followed by the channel's number
constexpr int kParameterTip = 417;      // followed by the channel's number
constexpr int kFirstOption = 418;
constexpr int kOptionTip = 419;         // number, then 420 or 422
constexpr int kFirstOptionTipEnd = 420;
constexpr int kSecondOption = 421;
constexpr int kSecondOptionTipEnd = 422;
// The function list holds sixteen items and the parameter list nine, counting the empty one at the
// end of each.
constexpr int kFunctions = 15;
constexpr int kParameters = 8;
} // namespace

FunctionPage::FunctionPage(const common::LanguageTexts &texts, QWidget *parent) : ModulePage(texts, parent)
{
    auto *v = new QVBoxLayout(this);
    auto *top = new QGridLayout;
    for (int i = 0; i < 2; ++i) {
        m_captions[size_t(i)] = new QLabel(this);
        top->addWidget(m_captions[size_t(i)], i, 0);
        QLineEdit *field = makeNumberField(this, QStringLiteral("FunctionAddress%1").arg(i + 1));
        // Typing here is passed on as addressFieldEdited.
        watchAddressField(field);
        top->addWidget(field, i, 1, Qt::AlignLeft);
        m_addresses[size_t(i)] = field;
    }
    top->setColumnStretch(2, 1);
    top->addWidget(makePicture(this, QStringLiteral("function-module")), 0, 3, 2, 1, Qt::AlignTop);
    v->addLayout(top);
    for (int n = 1; n <= function_module::kChannels; ++n) {
        // Channels are numbered from 1 in object names and captions but stored from 0: channel 3
        // sits in m_channels[2].
        ChannelGadgets &c = m_channels[size_t(n - 1)];
        c.frame = new QGroupBox(this);
        auto *h = new QHBoxLayout(c.frame);
        h->setContentsMargins(4, 2, 4, 2);
        c.function = new QComboBox(c.frame);
        c.function->setObjectName(QStringLiteral("FunctionChoice%1").arg(n));
        c.function->setFixedWidth(420);
        c.parameter = new QComboBox(c.frame);
        c.parameter->setObjectName(QStringLiteral("FunctionParameter%1").arg(n));
        c.parameter->setFixedWidth(100);
        for (QComboBox *choice : {c.function, c.parameter})
            choice->setStyleSheet(QLatin1String(kInputStyle));
        h->addWidget(c.function);
        h->addWidget(c.parameter);
        // The pair may show neither option (cleared), so it is its own group.
        c.pair = new QButtonGroup(c.frame);
        for (size_t i = 0; i < 2; ++i) {
            c.options[i] = new QRadioButton(c.frame);
            c.options[i]->setObjectName(QStringLiteral("FunctionChannel%1Option%2").arg(n).arg(i));
            c.pair->addButton(c.options[i]);
            h->addWidget(c.options[i]);
        }
        h->addStretch();
        v->addWidget(c.frame);
    }
    v->addStretch();
}

// Rebuilding the lists drops the selection of both choices on every channel; the addresses and the
// options keep their state. A caller that wants the choices kept has to take fields() before and
// show them again after.
void FunctionPage::retranslate()
{
    auto t = [this](int n) { return QString::fromStdString(m_texts.uiText(n)); };
    for (size_t i = 0; i < 2; ++i) {
        m_captions[i]->setText(t(kAddressTexts[i][0]));
        common::ui::SetGadgetToolTip(this, m_addresses[i], t(kAddressTexts[i][1]));
    }
    for (int n = 1; n <= function_module::kChannels; ++n) {
        const ChannelGadgets &c = m_channels[size_t(n - 1)];
        const QString number = QString::number(n);
        c.frame->setTitle(t(kChannelFrame) + number);
        // The item lists are built anew in the current language, the empty item last.
        c.function->clear();
        // Code 1 lands on index 0 and code 15 on index 14, so the empty item gets index 15.
        for (int code = 1; code <= kFunctions; ++code)
            c.function->addItem(t(function_module::kFunctionTexts + code));
        c.function->addItem(QString());
        // Adding to an empty combo box selects its first item, so the selection is taken away
        // again.
        c.function->setCurrentIndex(-1);
        c.parameter->clear();
        // Parameter codes start at 0, so here code and index are the same, and the empty item gets
        // index 8.
        for (int code = 0; code < kParameters; ++code)
            c.parameter->addItem(t(function_module::kParameterTexts + code));
        c.parameter->addItem(QString());
        c.parameter->setCurrentIndex(-1);
        common::ui::SetGadgetToolTip(this, c.function, t(kFunctionTip) + number);
        common::ui::SetGadgetToolTip(this, c.parameter, t(kParameterTip) + number);
        c.options[0]->setText(t(kFirstOption));
        c.options[1]->setText(t(kSecondOption));
        // The tooltip is put together around the channel's number: text 419, the number, then text
        // 420.
        common::ui::SetGadgetToolTip(this, c.options[0], t(kOptionTip) + number + t(kFirstOptionTipEnd));
        common::ui::SetGadgetToolTip(this, c.options[1], t(kOptionTip) + number + t(kSecondOptionTipEnd));
    }
}

// Can be called in any state of the page. A choice without a selection gives an empty text, just
// like the empty item, so the two can't be told apart in the result.
function_module::Fields FunctionPage::fields() const
{
    function_module::Fields f;
    f.first = m_addresses[0]->text().toStdString();
    f.second = m_addresses[1]->text().toStdString();
    for (size_t k = 0; k < m_channels.size(); ++k) {
        const ChannelGadgets &c = m_channels[k];
        function_module::Channel &channel = f.channels[k];
        channel.function = function_module::codeOfItem(c.function->currentText().toStdString(), 2);
        channel.parameter = function_module::codeOfItem(c.parameter->currentText().toStdString(), 1);
        // Only the second option counts: a pair with neither option checked gives false, the same
        // as the first option.
        channel.bit4 = c.options[1]->isChecked();
    }
    return f;
}

void FunctionPage::showFields(const function_module::Fields &f)
{
    m_addresses[0]->setText(QString::fromStdString(f.first));
    m_addresses[1]->setText(QString::fromStdString(f.second));
    for (size_t k = 0; k < m_channels.size(); ++k) {
        const ChannelGadgets &c = m_channels[k];
        const function_module::Channel &channel = f.channels[k];
        // Function codes 1..15 stand in order before the empty item; code 0 is the empty item.
        c.function->setCurrentIndex(channel.function > 0 ? channel.function - 1 : kFunctions);
        // No shift as for the function: parameter 0 is a real item, and 8 would select the empty
        // one.
        c.parameter->setCurrentIndex(channel.parameter);
        setPair(c, channel.bit4 ? 1 : 0);
    }
}

// An exclusive group refuses to uncheck its checked button, so exclusivity is lifted while both
// are set. With -1 both comparisons fail and neither option stays checked.
void FunctionPage::setPair(const ChannelGadgets &c, int chosen)
{
    c.pair->setExclusive(false);
    c.options[0]->setChecked(chosen == 0);
    c.options[1]->setChecked(chosen == 1);
    c.pair->setExclusive(true);
}

// Leaves the choices without a selection, not on their empty item. The focus then goes to the
// first address.
void FunctionPage::clear()
{
    for (QLineEdit *field : m_addresses)
        field->clear();
    for (const ChannelGadgets &c : m_channels) {
        c.function->setCurrentIndex(-1);
        c.parameter->setCurrentIndex(-1);
        setPair(c, -1);
    }
    m_addresses[0]->setFocus();
}

} // namespace busconf::ui
