/*
 * Holds the tabs of the module types, one page per type, and carries out page-wide actions by
 * type. Larger pages are classes of their own; the range, address, four-register and bit-pattern
 * pages are built here and their widgets kept as members. A tab carries its type as tab data,
 * which is how currentType() and the page lookup work, so neither depends on tab positions. Edits
 * of address fields on all pages come out as one signal, addressFieldEdited. Before a read,
 * clearPageForRead() stores the page's values, empties it and starts watching for answers.
 */
#include "ModulePanel.h"

#include "ChannelPage.h"
#include "FunctionPage.h"
#include "PageFields.h"
#include "SliderPage.h"
#include "TimerPage.h"
#include "TurntablePage.h"

#include "common/LanguageTexts.h"
#include "common/ui/WindowHelpers.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace busconf::ui {

namespace {

// Text numbers of the type pages (their captions) and of the address module page.
constexpr int kAddressModuleCaption = 480;
constexpr int kAddressModuleNote = 481;
constexpr int kAddressModuleFirstStep = 482;
constexpr int kAddressModuleField = 487;
constexpr int kFourRegisterCaption = 460;
constexpr int kFourRegisterFirstField = 461;   // caption, tooltip for each of the three fields
constexpr int kFourRegisterFrame = 467;        // followed by the pair's number 1..8
constexpr int kFourRegisterFirstOption = 468;
constexpr int kFourRegisterPairTip = 469;
constexpr int kFourRegisterFirstOptionTip = 470;
constexpr int kFourRegisterSecondOption = 471;
constexpr int kFourRegisterSecondOptionTip = 472;
constexpr int kRangeCaption = 350;
constexpr int kTimerCaption = 370;
constexpr int kFunctionCaption = 410;
constexpr int kBitPatternCaption = 490;
constexpr int kBitPatternAddressTip = 491;
constexpr int kBitPatternNotRead = 783;
constexpr int kChannelCaption = 120;
constexpr int kSliderCaption = 200;
constexpr int kTurntableCaption = 270;
constexpr int kPartlyRead = 791;

} // namespace

// The build order is free, since addPage() sorts the tabs. The label for a partial read sits below
// the tabs and is shared by all pages.
ModulePanel::ModulePanel(const common::LanguageTexts &texts, QWidget *parent) : QWidget(parent), m_texts(texts)
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("TypePanel"));
    m_tabs->setUsesScrollButtons(false);
    v->addWidget(m_tabs);
    m_partlyRead = new QLabel(this);
    m_partlyRead->setObjectName(QStringLiteral("PartlyRead"));
    m_partlyRead->setStyleSheet(QStringLiteral("color: #FF0000;"));
    m_partlyRead->hide();
    // Its line is kept while it is hidden: the mark of a partial read does not grow the window.
    QSizePolicy kept = m_partlyRead->sizePolicy();
    kept.setRetainSizeWhenHidden(true);
    m_partlyRead->setSizePolicy(kept);
    v->addWidget(m_partlyRead);
    m_channel = new ChannelPage(texts, this);
    addModulePage(m_channel, ChannelModule);
    m_slider = new SliderPage(texts, this);
    addModulePage(m_slider, SliderModule);
    m_turntable = new TurntablePage(texts, this);
    addModulePage(m_turntable, TurntableModule);
    addPage(buildRangePage(), RangeModule);
    m_timer = new TimerPage(texts, this);
    addModulePage(m_timer, TimerModule);
    m_function = new FunctionPage(texts, this);
    addModulePage(m_function, FunctionModule);
    addPage(buildAddressModulePage(), AddressModule);
    addPage(buildFourRegisterPage(), FourRegisterModule);
    addPage(buildBitPatternPage(), BitPatternModule);
    // Connected after the pages are in, so the first tab becoming current while the panel is built
    // is not announced. The label follows the page it was set for: it hides when another tab comes
    // to the front and returns with its own page.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] {
        m_partlyRead->setVisible(m_partlyReadPage == int(currentType()));
        Q_EMIT shownTypeChanged(currentType());
    });
    // Comes last, because it reaches into the widgets of every page.
    retranslate();
}

// Finds the first tab whose type is not lower and inserts there. With tabs of types 1, 2 and 5,
// type 3 would stop at index 2 and push 5 to index 3.
void ModulePanel::addPage(QWidget *page, ModuleType type)
{
    // Pages stand in the order of their types.
    int index = 0;
    while (index < m_tabs->count() && m_tabs->tabBar()->tabData(index).toInt() < int(type))
        ++index;
    index = m_tabs->insertTab(index, page, QString());
    // Set right after the insertion, as the next addPage() compares against it.
    m_tabs->tabBar()->setTabData(index, int(type));
}

// For pages that report their own address edits; pages built here connect their field through
// numberField() instead.
void ModulePanel::addModulePage(ModulePage *page, ModuleType type)
{
    connect(page, &ModulePage::addressFieldEdited, this, &ModulePanel::addressFieldEdited);
    addPage(page, type);
}

// With address set, typing in the field emits addressFieldEdited. textEdited is used and not
// textChanged, so filling or clearing the field from code does not count as an edit.
QLineEdit *ModulePanel::numberField(QWidget *page, const char *name, bool address)
{
    QLineEdit *field = makeNumberField(page, QLatin1String(name));
    if (address)
        connect(field, &QLineEdit::textEdited, this, [this, field] { Q_EMIT addressFieldEdited(field); });
    return field;
}

// Three number fields above eight option pairs. The options lie in one flat array, pair i at 2 * i
// and 2 * i + 1: the pair titled 3 has i = 2 and uses slots 4 and 5.
QWidget *ModulePanel::buildFourRegisterPage()
{
    auto *page = new QWidget(this);
    auto *v = new QVBoxLayout(page);
    auto *fields = new QGridLayout;
    const char *names[3] = {"FourRegisterAddress", "FourRegisterValue", "FourRegisterScaled"};
    for (int i = 0; i < 3; ++i) {
        m_fourCaptions[size_t(i)] = new QLabel(page);
        fields->addWidget(m_fourCaptions[size_t(i)], i, 0);
        m_fourFields[size_t(i)] = numberField(page, names[i], i == 0);
        fields->addWidget(m_fourFields[size_t(i)], i, 1, Qt::AlignLeft);
    }
    fields->setColumnStretch(2, 1);
    fields->addWidget(makePicture(page, QStringLiteral("four-register-module")), 0, 3, 3, 1, Qt::AlignTop);
    v->addLayout(fields);
    auto *pairs = new QHBoxLayout;
    for (int i = 0; i < 8; ++i) {
        auto *frame = new QGroupBox(page);
        auto *fv = new QVBoxLayout(frame);
        auto *first = new QRadioButton(frame);
        first->setObjectName(QStringLiteral("FourRegisterFirst%1").arg(i));
        auto *second = new QRadioButton(frame);
        second->setObjectName(QStringLiteral("FourRegisterSecond%1").arg(i));
        // Starts the pair with a choice made. Radio buttons of one parent exclude each other, so
        // from then on exactly one of the two is checked.
        first->setChecked(true);
        fv->addWidget(first);
        fv->addWidget(second);
        pairs->addWidget(frame);
        m_fourFrames[size_t(i)] = frame;
        m_fourOptions[size_t(2 * i)] = first;
        m_fourOptions[size_t(2 * i + 1)] = second;
    }
    v->addLayout(pairs);
    v->addStretch();
    return page;
}

// Three inputs, two read-only displays and three option frames. The first frame chooses the
// hardware kind, on which the value's range text, the picture and the small field depend.
QWidget *ModulePanel::buildRangePage()
{
    auto *page = new QWidget(this);
    auto *v = new QVBoxLayout(page);
    auto *g = new QGridLayout;
    const char *names[3] = {"RangeAddress", "RangeValue", "RangeSmall"};
    // The middle text stays empty here because it depends on the hardware kind; showRangeKind()
    // fills it in.
    const char *ranges[3] = {"(1 - 111)", "", "(0 - 7)"};
    for (int i = 0; i < 3; ++i) {
        m_rangeCaptions[size_t(i)] = new QLabel(page);
        g->addWidget(m_rangeCaptions[size_t(i)], i, 0);
        m_rangeFields[size_t(i)] = numberField(page, names[i], i == 0);
        g->addWidget(m_rangeFields[size_t(i)], i, 1, Qt::AlignLeft);
        auto *range = new QLabel(QLatin1String(ranges[i]), page);
        g->addWidget(range, i, 2);
        if (i == 1)
            m_rangeLabel = range;
    }
    // The value takes a decimal comma; the small value one digit.
    m_rangeFields[1]->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), m_rangeFields[1]));
    m_rangeFields[1]->setMaxLength(4);   // "2,10"
    m_rangeFields[2]->setMaxLength(1);
    // The displays go on in rows 3 and 4, below the inputs, and their captions take slots 3 and 4
    // of the same caption array.
    for (int i = 0; i < 2; ++i) {
        m_rangeCaptions[size_t(3 + i)] = new QLabel(page);
        g->addWidget(m_rangeCaptions[size_t(3 + i)], 3 + i, 0);
        auto *display = new QLineEdit(page);
        display->setObjectName(QStringLiteral("RangeVersion%1").arg(i + 1));
        display->setReadOnly(true);
        display->setMaximumWidth(80);
        g->addWidget(display, 3 + i, 1, Qt::AlignLeft);
        m_rangeVersions[size_t(i)] = display;
    }
    g->setColumnStretch(3, 1);
    // The picture shows the hardware kind chosen.
    m_rangePicture = makePicture(page, QStringLiteral("range-module-kind-a"));
    g->addWidget(m_rangePicture, 0, 4, 3, 1, Qt::AlignTop);
    v->addLayout(g);
    auto *frames = new QHBoxLayout;
    // Each frame is the parent of its two options, which keeps the three choices independent of
    // one another. Frame f holds options 2 * f and 2 * f + 1, so the third frame has 4 and 5.
    for (int f = 0; f < 3; ++f) {
        auto *frame = new QGroupBox(page);
        auto *fv = new QVBoxLayout(frame);
        for (int k = 0; k < 2; ++k) {
            auto *option = new QRadioButton(frame);
            option->setObjectName(QStringLiteral("RangeOption%1").arg(2 * f + k));
            fv->addWidget(option);
            m_rangeOptions[size_t(2 * f + k)] = option;
        }
        // The first option of each frame is the starting choice, so kind a is chosen when the page
        // opens.
        m_rangeOptions[size_t(2 * f)]->setChecked(true);
        frames->addWidget(frame);
        m_rangeFrames[size_t(f)] = frame;
    }
    v->addLayout(frames);
    v->addStretch();
    // Watching option 0 is enough: checking its partner unchecks it, which toggles it as well. The
    // connection comes after the initial check, so the direct call below brings the page into line
    // with that choice.
    connect(m_rangeOptions[0], &QRadioButton::toggled, this, &ModulePanel::showRangeKind);
    showRangeKind();
    return page;
}

// Needs the label, the picture, the fields and the options to exist already, so buildRangePage()
// calls it at its end.
void ModulePanel::showRangeKind()
{
    const bool a = rangeHardwareA();
    m_rangeLabel->setText(a ? QStringLiteral("(0,7 - 2,1)") : QStringLiteral("(0,0 - 2,4)"));
    showPicture(m_rangePicture, a ? QStringLiteral("range-module-kind-a") : QStringLiteral("range-module-kind-b"));
    // The small value can only be typed for kind a. For the other kind the field is disabled but
    // keeps its text.
    m_rangeFields[2]->setEnabled(a);
}

bool ModulePanel::rangeHardwareA() const
{
    return m_rangeOptions[0]->isChecked();
}

// True for option 2, the upper one of the second frame.
bool ModulePanel::rangeSecondChosen() const
{
    return m_rangeOptions[2]->isChecked();
}

// True for option 5, the lower one of the third frame.
bool ModulePanel::rangeThirdSecond() const
{
    return m_rangeOptions[5]->isChecked();
}

// The numbers run against the order on screen: 1 checks the upper option, for which
// rangeSecondChosen() is true, and 0 the lower one. Another number leaves the pair as it is.
void ModulePanel::setRangeSecond(int choice)
{
    if (choice == 0)
        m_rangeOptions[3]->setChecked(true);
    else if (choice == 1)
        m_rangeOptions[2]->setChecked(true);
}

// The inverse of rangeThirdSecond(): true checks option 5, false option 4.
void ModulePanel::setRangeThird(bool second)
{
    m_rangeOptions[second ? 5 : 4]->setChecked(true);
}

QWidget *ModulePanel::buildBitPatternPage()
{
    auto *page = new QWidget(this);
    auto *g = new QGridLayout(page);
    m_patternCaption = new QLabel(page);
    g->addWidget(m_patternCaption, 0, 0);
    m_patternAddress = numberField(page, "BitPatternAddress", true);
    g->addWidget(m_patternAddress, 0, 1, Qt::AlignLeft);
    auto *row = new QHBoxLayout;
    // Counts down so that the highest bit stands on the left. The array is indexed by b from 0
    // while captions and names count from 1: the toggle "Bit 8" is m_patternBits[7].
    for (int b = 7; b >= 0; --b) {
        auto *toggle = new QPushButton(QStringLiteral("Bit %1").arg(b + 1), page);
        toggle->setObjectName(QStringLiteral("PatternBit%1").arg(b + 1));
        toggle->setCheckable(true);
        row->addWidget(toggle);
        m_patternBits[size_t(b)] = toggle;
    }
    g->addLayout(row, 1, 0, 1, 3);
    m_patternStatus = new QLabel(page);
    m_patternStatus->setObjectName(QStringLiteral("PatternStatus"));
    g->addWidget(m_patternStatus, 2, 0, 1, 3);
    // Why Read and Defaults stay off on this page.
    m_patternNote = new QLabel(page);
    m_patternNote->setObjectName(QStringLiteral("PatternNote"));
    m_patternNote->setWordWrap(true);
    g->addWidget(m_patternNote, 3, 0, 1, 3);
    g->setColumnStretch(2, 1);
    g->setRowStretch(4, 1);
    return page;
}

// Takes the texts as typed, without checking or converting them. Of a pair only the second option
// is asked, as the first is its opposite.
four_register::Fields ModulePanel::fourRegisterFields() const
{
    four_register::Fields f;
    f.address = m_fourFields[0]->text().toStdString();
    f.value = m_fourFields[1]->text().toStdString();
    f.scaled = m_fourFields[2]->text().toStdString();
    for (size_t i = 0; i < 8; ++i)
        f.second[i] = m_fourOptions[2 * i + 1]->isChecked();
    return f;
}

// Checks the wanted option and lets the pair uncheck the other. For pair 0, true checks option 1
// and false option 0; calling setChecked(false) on the checked option would have no effect.
void ModulePanel::showFourRegisterFields(const four_register::Fields &f)
{
    m_fourFields[0]->setText(QString::fromStdString(f.address));
    m_fourFields[1]->setText(QString::fromStdString(f.value));
    m_fourFields[2]->setText(QString::fromStdString(f.scaled));
    for (size_t i = 0; i < 8; ++i)
        m_fourOptions[2 * i + (f.second[i] ? 1 : 0)]->setChecked(true);
}

// Entry b belongs to the toggle captioned b + 1, so entry 0 is "Bit 1".
std::array<bool, 8> ModulePanel::bitPattern() const
{
    std::array<bool, 8> bits{};
    for (size_t b = 0; b < 8; ++b)
        bits[b] = m_patternBits[b]->isChecked();
    return bits;
}

// The colour goes into the style sheet as #RRGGBB, so an alpha value is lost.
void ModulePanel::setPatternStatus(const QString &text, const QColor &colour)
{
    m_patternStatus->setText(text);
    m_patternStatus->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
}

QWidget *ModulePanel::buildAddressModulePage()
{
    auto *page = new QWidget(this);
    auto *g = new QGridLayout(page);
    m_addressCaption = new QLabel(page);
    g->addWidget(m_addressCaption, 0, 0);
    m_address = numberField(page, "AddressModuleAddress", true);
    g->addWidget(m_address, 0, 1, Qt::AlignLeft);
    m_addressNote = new QLabel(page);
    m_addressNote->setStyleSheet(QStringLiteral("color: #FF0000;"));
    g->addWidget(m_addressNote, 1, 0, 1, 3);
    // The steps fill the rows from 2 on, under the address and the note, and take their texts from
    // 482 upwards in the same order.
    for (size_t i = 0; i < m_addressSteps.size(); ++i) {
        m_addressSteps[i] = new QLabel(page);
        g->addWidget(m_addressSteps[i], 2 + int(i), 0, 1, 3);
    }
    g->setColumnStretch(2, 1);
    g->addWidget(makePicture(page, QStringLiteral("address-module")), 0, 3, 2, 1, Qt::AlignTop);
    g->setRowStretch(7, 1);
    return page;
}

// Words the whole panel in the current language and can be called again after a language change.
// Typed numbers stay, but the function page rebuilds its lists and loses the selected items.
void ModulePanel::retranslate()
{
    auto t = [this](int n) { return QString::fromStdString(m_texts.uiText(n)); };
    m_partlyRead->setText(t(kPartlyRead));
    m_tabs->setTabText(m_tabs->indexOf(m_channel), t(kChannelCaption));
    m_channel->retranslate();
    m_tabs->setTabText(m_tabs->indexOf(m_slider), t(kSliderCaption));
    m_slider->retranslate();
    m_tabs->setTabText(m_tabs->indexOf(m_turntable), t(kTurntableCaption));
    m_turntable->retranslate();
    // The pages built here are not kept as members, so the tab is found through the parent of one
    // of their fields. That field must stay a direct child of its page: inside a frame, indexOf()
    // would give -1 and the tab would keep its old text.
    m_tabs->setTabText(m_tabs->indexOf(m_address->parentWidget()), t(kAddressModuleCaption));
    m_addressCaption->setText(t(kAddressModuleField));
    m_addressNote->setText(t(kAddressModuleNote));
    for (size_t i = 0; i < m_addressSteps.size(); ++i)
        m_addressSteps[i]->setText(t(kAddressModuleFirstStep + int(i)));

    m_tabs->setTabText(m_tabs->indexOf(m_fourFields[0]->parentWidget()), t(kFourRegisterCaption));
    for (int i = 0; i < 3; ++i) {
        // Caption and tooltip numbers alternate: field 0 has 461 and 462, field 1 has 463 and 464,
        // field 2 has 465 and 466.
        m_fourCaptions[size_t(i)]->setText(t(kFourRegisterFirstField + 2 * i));
        common::ui::SetGadgetToolTip(this, m_fourFields[size_t(i)], t(kFourRegisterFirstField + 2 * i + 1));
    }
    for (int n = 1; n <= 8; ++n) {
        m_fourFrames[size_t(n - 1)]->setTitle(t(kFourRegisterFrame) + QString::number(n));
        QRadioButton *first = m_fourOptions[size_t(2 * (n - 1))];
        QRadioButton *second = m_fourOptions[size_t(2 * (n - 1) + 1)];
        first->setText(t(kFourRegisterFirstOption));
        second->setText(t(kFourRegisterSecondOption));
        // The pair's number stands between two texts, so the wording of both has to allow for it.
        common::ui::SetGadgetToolTip(this, first, t(kFourRegisterPairTip) + QString::number(n) + t(kFourRegisterFirstOptionTip));
        common::ui::SetGadgetToolTip(this, second, t(kFourRegisterPairTip) + QString::number(n) + t(kFourRegisterSecondOptionTip));
    }
    m_tabs->setTabText(m_tabs->indexOf(m_rangeFields[0]->parentWidget()), t(kRangeCaption));
    // Captions and tooltips: address 351/352, value 353/354, small value 365/366, version 367.
    const int captions[3][2] = {{351, 352}, {353, 354}, {365, 366}};
    for (int i = 0; i < 3; ++i) {
        m_rangeCaptions[size_t(i)]->setText(t(captions[i][0]));
        common::ui::SetGadgetToolTip(this, m_rangeFields[size_t(i)], t(captions[i][1]));
    }
    m_rangeCaptions[3]->setText(t(367));
    m_rangeCaptions[4]->setText(QStringLiteral("Modul"));
    // Frames 355, 360 and 402, each with two options: text and tooltip.
    const int frames[3][5] = {{355, 356, 357, 358, 359}, {360, 361, 362, 363, 364}, {402, 403, 404, 405, 406}};
    for (int f = 0; f < 3; ++f) {
        m_rangeFrames[size_t(f)]->setTitle(t(frames[f][0]));
        // In a row of the table, option k has its text at 1 + 2 * k and its tooltip right behind.
        // The second option of the second frame thus takes 363 and 364.
        for (int k = 0; k < 2; ++k) {
            m_rangeOptions[size_t(2 * f + k)]->setText(t(frames[f][1 + 2 * k]));
            common::ui::SetGadgetToolTip(this, m_rangeOptions[size_t(2 * f + k)], t(frames[f][2 + 2 * k]));
        }
    }
    m_tabs->setTabText(m_tabs->indexOf(m_timer), t(kTimerCaption));
    m_timer->retranslate();
    m_tabs->setTabText(m_tabs->indexOf(m_function), t(kFunctionCaption));
    m_function->retranslate();
    m_tabs->setTabText(m_tabs->indexOf(m_patternAddress->parentWidget()), t(kBitPatternCaption));
    // The address caption is borrowed from the four-register page; only the tooltip is this page's
    // own.
    m_patternCaption->setText(t(kFourRegisterFirstField));
    common::ui::SetGadgetToolTip(this, m_patternAddress, t(kBitPatternAddressTip));
    m_patternNote->setText(t(kBitPatternNotRead));
}

// The mark is tied to the tab in front at the moment of the call, so with true the page concerned
// must be the current one. -1 stands for no page.
void ModulePanel::showPartlyRead(bool shown)
{
    m_partlyReadPage = shown ? int(currentType()) : -1;
    m_partlyRead->setVisible(shown);
}

// The channel and turntable pages set only the variant now shown, so the other variant keeps its
// values. The address, function, four-register and bit-pattern types have no branch here, and for
// them the call changes nothing.
void ModulePanel::setDefaults(ModuleType type)
{
    if (type == ChannelModule)
        m_channel->setDefaults(m_channel->variant());
    if (type == SliderModule)
        m_slider->setDefaults();
    if (type == TurntableModule)
        m_turntable->setDefaults(m_turntable->variant());
    if (type == RangeModule) {
        // Only the first two frames are set; the numbers and the third frame stay. If this changes
        // the hardware kind, the toggled signal updates the range text and the picture.
        m_rangeOptions[0]->setChecked(true);
        m_rangeOptions[2]->setChecked(true);
    }
    if (type == TimerModule)
        m_timer->showFields(timer_module::defaultFields());
}

// Reads the type from the tab's data, since a tab's index need not equal its type.
ModuleType ModulePanel::currentType() const
{
    return ModuleType(m_tabs->tabBar()->tabData(m_tabs->currentIndex()).toInt());
}

// To be used instead of clearPage() when answers are to follow. The snapshot takes in the entire
// page, including a variant that is not cleared; a type without a tab leaves it empty.
void ModulePanel::clearPageForRead(ModuleType type)
{
    QWidget *page = nullptr;
    for (int i = 0; i < m_tabs->count(); ++i)
        if (m_tabs->tabBar()->tabData(i).toInt() == int(type))
            page = m_tabs->widget(i);
    m_beforeRead.take(page);
    // Stands between the two snapshot calls on purpose. Cleared before take(), the old values
    // would be lost; cleared after watch(), the emptied fields would count as read.
    clearPage(type);
    m_beforeRead.watch();
}

// Takes back the mark of a partial read, whichever page it was set for, and then empties the page
// of the type. Pages with variants lose only the one now shown.
void ModulePanel::clearPage(ModuleType type)
{
    showPartlyRead(false);
    if (type == ChannelModule)
        m_channel->clear(m_channel->variant());
    if (type == SliderModule)
        m_slider->clear();
    if (type == TurntableModule)
        m_turntable->clear(m_turntable->variant());
    if (type == AddressModule)
        m_address->clear();
    // The three option pairs keep their choice, so the hardware kind and with it the range text
    // stay valid.
    if (type == RangeModule) {
        for (QLineEdit *f : m_rangeFields)
            f->clear();
        for (QLineEdit *f : m_rangeVersions)
            f->clear();
    }
    if (type == TimerModule)
        m_timer->clear();
    if (type == FunctionModule)
        m_function->clear();
    // Only the three number fields are emptied; the eight pairs stay as chosen, so each still has
    // one option checked.
    if (type == FourRegisterModule)
        for (QLineEdit *f : m_fourFields)
            f->clear();
    if (type == BitPatternModule)
        m_patternAddress->clear();   // the toggles stay
}

} // namespace busconf::ui
