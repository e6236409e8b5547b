/*
 * Shows one loco in a form of Qt widgets and reads the widgets back into a LocoForm, mostly as
 * unparsed text. The constructor builds and wires everything; after that setForm() loads a loco,
 * user edits pass through small checks that may clear a field, and form() collects the result.
 * Loading leaves out those edit checks, because they hang on Qt signals that fire for user input
 * and not for setText(). Values the controls can't represent, such as a format or unit outside its
 * list or a text longer than the typing limit, are kept so that loading and saving returns them
 * unchanged. Messages, questions and file requesters go through callbacks set by the owner, and
 * each is tested before it is called.
 */
#include "LocoEditorForm.h"
#include "common/ui/InputModifiers.h"
#include "common/ui/QtStrings.h"

#include "common/Val.h"
#include "common/ui/Cp1252Guard.h"
#include "common/ui/WindowHelpers.h"
#include "locobase/DecoderFormats.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QHBoxLayout>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QValidator>

#include <algorithm>
#include <functional>

namespace locobase::ui {

namespace {

const QColor kYellow(255, 255, 225);
const QColor kUnreadable(255, 208, 208);   // a file that cannot be opened
const QColor kNoPicture(208, 208, 255);    // a file that is no picture

using common::ui::qs;

using common::ui::ss;

// Changes one role in a copy of the widget's palette, so a text colour set by setTextColour()
// survives a change of background and the other way round.
void setBackground(QWidget *w, const QColor &c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, c);
    w->setPalette(p);
}

void setTextColour(QWidget *w, const QColor &c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Text, c);
    w->setPalette(p);
}

// A maxLength of 0 leaves Qt's own default limit in place. The digit rule also accepts empty text,
// so the field can be cleared. It restrains typing and pasting, while setText() may still put in
// other characters, which showStored() relies on for stored values.
QLineEdit *field(int maxLength = 0, bool digits = false)
{
    auto *e = new QLineEdit;
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    if (digits)
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    return e;
}

// Takes a text while the rule accepts it: a keystroke or paste that the rule refuses does not
// reach the field.
class RuleValidator final : public QValidator {
public:
    // The parent owns the validator, so passing the field itself ties both lifetimes together.
    RuleValidator(std::function<bool(const std::string &)> rule, QObject *parent)
        : QValidator(parent), m_rule(std::move(rule))
    {
    }
    // There is no Intermediate result, so the rule has to accept each state on the way to a full
    // entry: typing "120" passes through "1" and "12", and a refused prefix would make the longer
    // text impossible to type.
    State validate(QString &input, int &) const override
    {
        return m_rule(input.toStdString()) ? Acceptable : Invalid;
    }

private:
    std::function<bool(const std::string &)> m_rule;
};

// Empty choices are skipped, so an item's index need not match its place in the list; form()
// therefore reads the text of these combos and not their index.
QComboBox *editableCombo(const std::array<std::string, kChoiceListSize> &choices, int maxLength)
{
    auto *c = new QComboBox;
    // This has to come before lineEdit() is used, which is null while a combo is not editable.
    common::ui::makeValueCombo(c, common::ui::ComboTyping::CompleteTyped);
    c->lineEdit()->setMaxLength(maxLength);
    for (const std::string &s : choices)
        if (!s.empty())
            c->addItem(qs(s));
    // Qt selects the first item added to an empty combo, so the choice is taken back to leave the
    // field blank.
    c->setCurrentIndex(-1);
    return c;
}

// An empty path counts as readable, so a loco without a file is not marked as having a bad one.
// Spaces around the path are ignored.
bool readable(const QString &path)
{
    const QString p = path.trimmed();
    return p.isEmpty() || QFileInfo(p).isReadable();
}

} // namespace

// Only a reference to the texts is kept, and messages and grid labels read it long after
// construction, so the texts must outlive the form.
LocoEditorForm::LocoEditorForm(const LocoTexts &texts, QWidget *parent) : QWidget(parent), m_texts(texts)
{
    build();
}

QString LocoEditorForm::t(int n) const
{
    return qs(m_texts.text(n));
}

// The order matters towards the end: the widgets must sit in their layouts before findChildren()
// can see them, and the typing limits are noted before any stored value can widen a field. Signals
// are connected last, so filling the combos here sets off no handler.
void LocoEditorForm::build()
{
    auto *outer = new QGridLayout(this);
    const auto label = [this](int n) { return new QLabel(t(n)); };

    // Name, address, format and delay.
    auto *head = new QGroupBox;
    auto *g = new QGridLayout(head);
    m_noCompletion = new QCheckBox;
    m_name = new QComboBox;
    // The form completes names itself (unless the user switched it off).
    common::ui::makeValueCombo(m_name, common::ui::ComboTyping::KeepTyped);
    m_name->lineEdit()->setMaxLength(width::Name);
    m_name->setMinimumWidth(130);
    m_address = field(kAddressFieldLength, true);
    setBackground(m_address, kYellow);
    m_format = new QComboBox;
    // Items are added in format order, so the combo's index is the format number that form() and
    // applyFormat() use.
    for (int i = 0; i < kEditorFormatCount; ++i)
        m_format->addItem(QString::fromStdString(m_texts.formatName(i)));
    m_delay = field(3, true);
    QLabel *heads[] = {label(99), label(100), label(387), label(101)};
    for (QLabel *l : heads)
        l->setStyleSheet(QStringLiteral("color: red"));
    g->addWidget(heads[0], 0, 1);
    g->addWidget(heads[1], 0, 2);
    g->addWidget(heads[2], 0, 3);
    g->addWidget(heads[3], 0, 4);
    g->addWidget(m_noCompletion, 1, 0);
    g->addWidget(m_name, 1, 1);
    g->addWidget(m_address, 1, 2);
    g->addWidget(m_format, 1, 3);
    g->addWidget(m_delay, 1, 4);

    // Type, maintenance and run times.
    auto *times = new QGroupBox;
    g = new QGridLayout(times);
    m_text14 = editableCombo(m_texts.listA, width::Text14);
    m_marker = new QCheckBox(t(132));
    m_interval = field(5, true);
    m_runTime = field(6, true);
    m_total = field();
    // Read-only stops typing, not setText(): the value changes through setForm() or through the
    // reset that the event filter below offers.
    m_total->setReadOnly(true);
    m_total->setText(QStringLiteral("0"));
    m_total->installEventFilter(this);
    g->addWidget(label(102), 0, 0);
    g->addWidget(m_text14, 0, 1);
    g->addWidget(m_marker, 0, 2);
    g->addWidget(label(98), 0, 3);
    g->addWidget(m_interval, 0, 4);
    g->addWidget(label(104), 0, 5);
    g->addWidget(m_runTime, 0, 6);
    g->addWidget(m_total, 0, 7);

    // Texts and numbers of the loco.
    auto *details = new QGroupBox;
    g = new QGridLayout(details);
    m_text32 = field(width::Text32);
    m_text49 = editableCombo(m_texts.listB, width::Text49);
    m_text99 = field(width::Text99);
    m_text119 = editableCombo(m_texts.listC, width::Text119);
    m_value169 = field(3, true);
    m_category = new QComboBox;
    common::ui::makeValueCombo(m_category, common::ui::ComboTyping::CompleteTyped);
    // The bound is inclusive because item 0 stands for no category, which gives kCategoryCount + 1
    // entries.
    for (int n = 0; n <= kCategoryCount; ++n)
        m_category->addItem(qs(m_texts.categoryItem(n)));
    m_topSpeed = field(5, true);
    m_timer = field(6);
    // A lone "-" passes as well, since otherwise a negative number could not be started. The limit
    // of 6 leaves five digits after a sign.
    m_timer->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*")), m_timer));
    m_check517 = new QCheckBox(t(27));
    m_coupling = new QCheckBox(t(215));
    m_check519 = new QCheckBox(t(276));
    // Usable only while the coupling box is checked; the toggled handler further down and
    // setForm() keep the two in step.
    m_check519->setEnabled(false);
    g->addWidget(label(106), 0, 0);
    g->addWidget(m_text32, 0, 1);
    g->addWidget(label(107), 0, 2);
    g->addWidget(m_text49, 0, 3, 1, 3);
    g->addWidget(label(108), 1, 0);
    g->addWidget(m_text99, 1, 1);
    g->addWidget(label(110), 1, 2);
    g->addWidget(m_text119, 1, 3, 1, 3);
    g->addWidget(label(112), 2, 0);
    g->addWidget(m_topSpeed, 2, 1);
    g->addWidget(label(115), 2, 2);
    g->addWidget(m_timer, 2, 3);
    g->addWidget(m_check517, 2, 4);
    g->addWidget(m_coupling, 2, 5);
    g->addWidget(label(111), 3, 0);
    g->addWidget(m_value169, 3, 1);
    g->addWidget(label(271), 3, 2);
    g->addWidget(m_category, 3, 3);
    g->addWidget(m_check519, 3, 5);

    // Decimal value, sound file and further texts.
    auto *files = new QGroupBox;
    g = new QGridLayout(files);
    m_text172 = field(width::Text172);
    m_text192 = field(width::Text192);
    m_value204 = field(20);   // room for any value the save takes, with its two decimals
    m_unit = new QComboBox;
    // Unlike editableCombo(), this adds empty texts too, because the index itself is stored as the
    // unit and must not shift.
    for (int i = 0; i <= 5; ++i)
        m_unit->addItem(qs(m_texts.listD[size_t(i)]));
    m_sound = field(width::SoundFile);
    auto *chooseSound = new QPushButton(t(33));
    auto *playSound = new QPushButton(t(35));
    playSound->setEnabled(false);   // until a sound device is set
    m_playSound = playSound;
    m_whistle = new QCheckBox(QStringLiteral("S"));
    for (size_t i = 0; i < m_texts380.size(); ++i)
        m_texts380[i] = field(width::Text380);
    g->addWidget(label(117), 0, 0);
    g->addWidget(m_text172, 0, 1);
    g->addWidget(label(118), 0, 2);
    g->addWidget(m_text192, 0, 3);
    g->addWidget(label(119), 0, 4);
    g->addWidget(m_value204, 0, 5);
    g->addWidget(m_unit, 0, 6);
    g->addWidget(label(120), 1, 0);
    g->addWidget(m_sound, 1, 1, 1, 3);
    g->addWidget(chooseSound, 1, 4);
    g->addWidget(playSound, 1, 5);
    g->addWidget(m_whistle, 1, 6);
    // In the record's order: 527, 528, 529, 531, 530, 532.
    const int labels380[] = {121, 123, 125, 124, 122, 126};
    const int rows380[] = {2, 2, 2, 3, 3, 3};
    const int columns380[] = {0, 2, 4, 2, 0, 4};
    // The three arrays are read in parallel. For i = 3 the caption is text 124 in row 3, column 2,
    // and its field sits beside it in column 3.
    for (size_t i = 0; i < m_texts380.size(); ++i) {
        g->addWidget(label(labels380[i]), rows380[i], columns380[i]);
        g->addWidget(m_texts380[i], rows380[i], columns380[i] + 1);
    }

    // Picture.
    auto *picture = new QGroupBox(t(97));
    g = new QGridLayout(picture);
    m_preview = new QLabel;
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setMinimumSize(240, 200);
    m_pictureSize = new QLabel;
    m_pictureSize->setAlignment(Qt::AlignCenter);
    m_picture = field(width::PictureFile);
    auto *choosePicture = new QPushButton(t(74));
    auto *clearPicture = new QPushButton(t(76));
    g->addWidget(m_preview, 0, 0, 1, 2);
    g->addWidget(m_pictureSize, 1, 0, 1, 2);
    g->addWidget(m_picture, 2, 0, 1, 2);
    g->addWidget(choosePicture, 3, 0);
    g->addWidget(clearPicture, 3, 1);

    // SX1 decoder settings, or the parameter panel of the other formats.
    m_sx1Panel = new QGroupBox(t(94));
    g = new QGridLayout(m_sx1Panel);
    const int sx1Labels[] = {127, 128, 129, 130};
    // Fills two rows column by column, each setting taking a caption and a field: i = 3 gives row
    // 1, caption in column 2, field in column 3.
    for (size_t i = 0; i < 4; ++i) {
        m_sx1Settings[i] = field(1, true);
        setBackground(m_sx1Settings[i], kYellow);
        g->addWidget(label(sx1Labels[i]), int(i % 2), int(i / 2) * 2);
        g->addWidget(m_sx1Settings[i], int(i % 2), int(i / 2) * 2 + 1);
    }
    const int extendedCaptions[] = {51, 53, 55, 57, 59};
    // Three boxes to a column, starting right of the settings: i = 4 lands in row 1, column 5.
    for (size_t i = 0; i < m_extended.size(); ++i) {
        m_extended[i] = new QCheckBox(t(extendedCaptions[i]));
        g->addWidget(m_extended[i], int(i % 3), 4 + int(i / 3));
    }
    auto *optionBox = new QGroupBox(t(65));
    auto *og = new QGridLayout(optionBox);
    // Bits 5, 6, 7, 8 carry the captions 66, 70, 68, 72.
    const int optionCaptions[] = {66, 70, 68, 72};
    // Place numbers run row by row in a grid of two columns: the second button has place 2 and so
    // goes to row 1, column 0, while the third has place 1 and goes to row 0, column 1.
    const int optionPlaces[] = {0, 2, 1, 3};
    for (size_t i = 0; i < m_options.size(); ++i) {
        m_options[i] = new QRadioButton(t(optionCaptions[i]));
        // With Qt's automatic exclusion a checked radio button could not be unchecked, yet a loco
        // may have no option set. The handler below does the excluding instead.
        m_options[i]->setAutoExclusive(false);
        og->addWidget(m_options[i], optionPlaces[i] / 2, optionPlaces[i] % 2);
        // Checking one button unchecks the others. Their own toggled signals arrive with on ==
        // false and do nothing, so the handlers don't chase each other.
        connect(m_options[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                for (size_t k = 0; k < m_options.size(); ++k)
                    if (k != i)
                        m_options[k]->setChecked(false);
        });
    }
    g->addWidget(optionBox, 0, 6, 3, 1);
    m_parameterPanel = new QGroupBox(t(314));
    m_parameterPanel->setLayout(new QGridLayout);
    m_parameterPanel->hide();

    // Speed grid: km/h of the internal steps 1..31, labelled with the decoder steps.
    auto *grid = new QGroupBox(t(96));
    g = new QGridLayout(grid);
    // Two blocks of a label row above a field row: step 16 is in row 0, column 15, and step 17
    // starts the second block in row 2, column 0. The arrays count from 0, so step s is kept at s
    // - 1.
    for (int s = 1; s <= kSpeedSteps; ++s) {
        const int row = s <= 16 ? 0 : 2;
        const int column = s <= 16 ? s - 1 : s - 17;
        m_speedLabels[size_t(s - 1)] = new QLabel;
        m_speedLabels[size_t(s - 1)]->setAlignment(Qt::AlignCenter);
        m_speeds[size_t(s - 1)] = field(kSpeedFieldLength);
        m_speeds[size_t(s - 1)]->setValidator(new RuleValidator(
            [](const std::string &text) { return speedOfText(text).has_value(); }, m_speeds[size_t(s - 1)]));
        m_speeds[size_t(s - 1)]->setMaximumWidth(48);
        g->addWidget(m_speedLabels[size_t(s - 1)], row, column);
        g->addWidget(m_speeds[size_t(s - 1)], row + 1, column);
    }

    outer->addWidget(head, 0, 0);
    outer->addWidget(times, 1, 0);
    outer->addWidget(details, 2, 0);
    outer->addWidget(files, 3, 0);
    outer->addWidget(picture, 0, 1, 4, 1);
    // The SX1 panel and the parameter panel take turns in one place of constant height, so
    // that choosing a format moves nothing else on the form.
    m_formatPlace = new QWidget;
    auto *place = new QGridLayout(m_formatPlace);
    place->setContentsMargins(0, 0, 0, 0);
    // Both panels share one cell, and applyFormat() shows one of them at a time.
    place->addWidget(m_sx1Panel, 0, 0);
    place->addWidget(m_parameterPanel, 0, 0);
    outer->addWidget(m_formatPlace, 4, 0, 1, 2);
    outer->addWidget(grid, 6, 0, 1, 2);
    auto *countRow = new QHBoxLayout;
    m_count = field();
    m_count->setReadOnly(true);
    m_count->setAlignment(Qt::AlignCenter);
    m_count->setMaximumWidth(60);
    countRow->addStretch();
    countRow->addWidget(label(275));
    countRow->addWidget(m_count);
    countRow->addStretch();
    outer->addLayout(countRow, 7, 0, 1, 2);

    // Starts with the labels of format 0, the first item of the format combo, so the grid is
    // consistent before a loco is loaded.
    labelSpeedGrid(0);
    // showStored() changes a field's maxLength later on, so this is where the normal limit is
    // remembered. The search also finds the line edits inside the editable combos.
    for (QLineEdit *edit : findChildren<QLineEdit *>())
        m_typingLimits.insert(edit, edit->maxLength());

    // Every text the record keeps: a character code page 1252 cannot hold is refused as it
    // is typed or pasted, with a note at the field; lengths count characters.
    const std::pair<QLineEdit *, int> texts[] = {
        {m_name->lineEdit(), width::Name},     {m_text14->lineEdit(), width::Text14},
        {m_text32, width::Text32},             {m_text49->lineEdit(), width::Text49},
        {m_text99, width::Text99},             {m_text119->lineEdit(), width::Text119},
        {m_text172, width::Text172},           {m_text192, width::Text192},
        {m_sound, width::SoundFile},           {m_picture, width::PictureFile},
    };
    for (const auto &[edit, length] : texts)
        guardText(edit, length);
    for (QLineEdit *edit : m_texts380)
        guardText(edit, width::Text380);

    // Tooltips, by the text numbers of the gadgets.
    const auto tip = [this](QWidget *gadget, int n) { common::ui::SetGadgetToolTip(this, gadget, t(n)); };
    const std::pair<QWidget *, int> tips[] = {
        {m_name, 14}, {m_noCompletion, 303}, {m_address, 15}, {m_format, 131}, {m_delay, 16},
        {m_text14, 17}, {m_marker, 133}, {m_interval, 18}, {m_runTime, 19}, {m_total, 284},
        {m_text32, 20}, {m_text49, 21}, {m_text99, 22}, {m_text119, 23}, {m_value169, 24},
        {m_topSpeed, 25}, {m_timer, 26}, {m_check517, 28}, {m_coupling, 216}, {m_check519, 277},
        {m_text172, 29}, {m_text192, 30}, {m_value204, 31}, {m_sound, 32}, {chooseSound, 34},
        {playSound, 36}, {m_whistle, 269}, {choosePicture, 75}, {clearPicture, 77},
    };
    for (const auto &[gadget, n] : tips)
        tip(gadget, n);
    // The detail texts in the record's order: gadgets 527, 528, 529, 531, 530, 532.
    const int tips380[] = {37, 38, 39, 41, 40, 42};
    for (size_t i = 0; i < m_texts380.size(); ++i)
        tip(m_texts380[i], tips380[i]);
    for (size_t i = 0; i < m_sx1Settings.size(); ++i)
        tip(m_sx1Settings[i], 43 + int(i));
    // Each tooltip's number follows its caption's: 51 has 52, 53 has 54, up to 59 with 60. The
    // option tips below pair with their captions in the same way.
    for (size_t i = 0; i < m_extended.size(); ++i)
        tip(m_extended[i], 52 + 2 * int(i));
    // The options of bits 5, 6, 7, 8.
    const int optionTips[] = {67, 71, 69, 73};
    for (size_t i = 0; i < m_options.size(); ++i)
        tip(m_options[i], optionTips[i]);

    connect(m_name, &QComboBox::textActivated, this, &LocoEditorForm::nameEdited);
    // textEdited comes from typing, not from setEditText(), so setNameText() and setNames() don't
    // report a name. Completion runs first, so the signal carries the completed name and not just
    // the typed letters.
    connect(m_name->lineEdit(), &QLineEdit::textEdited, this, [this] {
        if (!m_noCompletion->isChecked())
            common::ui::SelectComboItemByTyping(m_name);
        Q_EMIT nameEdited(m_name->currentText());
    });
    // These checks listen to textEdited so that loading a loco with an out-of-range value neither
    // shows a message nor clears the field.
    connect(m_address, &QLineEdit::textEdited, this, &LocoEditorForm::checkAddress);
    connect(m_delay, &QLineEdit::textEdited, this, &LocoEditorForm::checkDelay);
    connect(m_interval, &QLineEdit::textEdited, this, &LocoEditorForm::checkInterval);
    // textChanged also covers values set by code, so the maintenance colour follows a run time
    // written through runTimeEdit().
    connect(m_runTime, &QLineEdit::textChanged, this, &LocoEditorForm::showMaintenance);
    // activated reports a choice by the user; setCurrentIndex() does not fire it, which is why
    // setForm() calls applyFormat() itself. An address outside the new format's range is kept and
    // merely gets the focus, so the user can correct it.
    connect(m_format, &QComboBox::activated, this, [this](int format) {
        applyFormat(format);
        const AddressRange range = addressRange(format);
        const int64_t address = common::Val(ss(m_address->text()));
        if (address < range.lowest || address > range.highest)
            m_address->setFocus();
    });
    // Switching the coupling off also drops the dependent check, so a disabled box does not keep a
    // mark the user can no longer remove.
    connect(m_coupling, &QCheckBox::toggled, this, [this](bool on) {
        m_check519->setEnabled(on);
        if (!on)
            m_check519->setChecked(false);
    });
    // editingFinished comes with Return or when the focus leaves, so the disk is not touched at
    // each keystroke of a path.
    connect(m_sound, &QLineEdit::editingFinished, this, &LocoEditorForm::checkSoundFile);
    connect(m_picture, &QLineEdit::editingFinished, this, &LocoEditorForm::showPicture);
    connect(chooseSound, &QPushButton::clicked, this, &LocoEditorForm::chooseSoundFile);
    connect(playSound, &QPushButton::clicked, this, &LocoEditorForm::playSoundFile);
    connect(choosePicture, &QPushButton::clicked, this, &LocoEditorForm::choosePictureFile);
    connect(clearPicture, &QPushButton::clicked, this, [this] {
        m_picture->clear();
        // clear() does not fire editingFinished, so the preview has to be refreshed by hand.
        showPicture();
    });
}

bool LocoEditorForm::eventFilter(QObject *watched, QEvent *event)
{
    // Ctrl is taken as the focus arrives, not when the question is answered.
    if (watched == m_total && event->type() == QEvent::FocusIn) {
        const bool ctrl = ctrlHeld ? ctrlHeld() : common::ui::ctrlWithInput();
        // The call is queued so that the question opens after the focus change has been dealt with
        // and not in the middle of it.
        if (ctrl)
            QMetaObject::invokeMethod(this, &LocoEditorForm::offerTotalRunTimeReset, Qt::QueuedConnection);
    }
    // The event is passed on in every case, so the field still takes the focus normally.
    return QWidget::eventFilter(watched, event);
}

// Does nothing for a total of zero or less, or without an askYesNo callback. The new total is just
// shown in the field; it leaves the form through form() like any other value.
void LocoEditorForm::offerTotalRunTimeReset()
{
    if (common::Val(ss(m_total->text())) <= 0 || !askYesNo)
        return;
    if (askYesNo(t(283), t(285)))
        m_total->setText(QStringLiteral("0"));
}

void LocoEditorForm::guardText(QLineEdit *edit, int length)
{
    common::ui::guardCp1252Field(edit, length, common::ui::showRefusalAtField(edit, t(kCp1252RefusalText)));
}

// For a typing limit of 3, a stored "12345" raises maxLength to 5 and is shown whole; a following
// "12" brings it back to 3. The length must be set before the text, because setText() cuts to the
// current maximum.
void LocoEditorForm::showStored(QLineEdit *edit, const std::string &text)
{
    // A stored value is shown whole even where typing could not make it: a field cut to its
    // typing limit would save a value nobody entered.
    const QString shown = qs(text);
    const int limit = m_typingLimits.value(edit, edit->maxLength());
    edit->setMaxLength(std::max(limit, int(shown.size())));
    edit->setText(shown);
}

QLineEdit *LocoEditorForm::nameEdit() const
{
    return m_name->lineEdit();
}

// Texts are handed over as they stand in the fields, without range checks or conversion to
// numbers. Fields hidden by the current format are read too.
LocoForm LocoEditorForm::form() const
{
    LocoForm f;
    f.name = ss(m_name->currentText());
    f.address = ss(m_address->text());
    // An index of -1 means the stored format is not in the list and the user has not picked
    // another, so the stored number goes back unchanged. The unit below works alike.
    f.format = m_format->currentIndex() >= 0 ? m_format->currentIndex() : m_storedFormat;
    f.delay = ss(m_delay->text());
    f.text14 = ss(m_text14->currentText());
    f.marker = m_marker->isChecked();
    f.interval = ss(m_interval->text());
    f.runTime = ss(m_runTime->text());
    f.totalRunTime = ss(m_total->text());
    f.text32 = ss(m_text32->text());
    f.text49 = ss(m_text49->currentText());
    f.text99 = ss(m_text99->text());
    f.text119 = ss(m_text119->currentText());
    f.value169 = ss(m_value169->text());
    f.category = ss(m_category->currentText());
    f.topSpeed = ss(m_topSpeed->text());
    f.timerAdjustment = ss(m_timer->text());
    f.check517 = m_check517->isChecked();
    f.coupling = m_coupling->isChecked();
    f.check519 = m_check519->isChecked();
    f.text172 = ss(m_text172->text());
    f.text192 = ss(m_text192->text());
    f.value204 = ss(m_value204->text());
    f.unit = m_unit->currentIndex() >= 0 ? m_unit->currentIndex() : m_storedUnit;
    f.soundFile = ss(m_sound->text());
    f.whistle = m_whistle->isChecked();
    for (size_t i = 0; i < m_texts380.size(); ++i)
        f.texts380[i] = ss(m_texts380[i]->text());
    f.pictureFile = ss(m_picture->text());
    for (size_t i = 0; i < m_sx1Settings.size(); ++i)
        f.sx1Settings[i] = ss(m_sx1Settings[i]->text());
    for (size_t i = 0; i < m_extended.size(); ++i)
        f.extendedFlags[i] = m_extended[i]->isChecked();
    // Options count from 1: the third button, for bit 7, gives 3. With no button checked, the
    // value a new LocoForm starts with remains.
    for (size_t i = 0; i < m_options.size(); ++i)
        if (m_options[i]->isChecked())
            f.extendedOption = int(i) + 1;
    for (size_t s = 0; s < m_speeds.size(); ++s)
        f.speeds[s] = ss(m_speeds[s]->text());
    return f;
}

// Loads every control from f. Assigning a text or an index does not set off the user-input
// handlers, so their effects on panels, colours and preview are called for explicitly here.
void LocoEditorForm::setForm(const LocoForm &f, bool withName)
{
    if (withName)
        setNameText(qs(f.name));
    m_storedFormat = f.format;
    // A format at or above kEditorFormatCount selects nothing, which makes the placeholder visible
    // and lets form() fall back to m_storedFormat.
    m_format->setCurrentIndex(f.format < kEditorFormatCount ? f.format : -1);
    // A stored format or unit the list does not offer is named where the choice would be (a
    // format without a name by its number: an empty placeholder would choose the first item).
    const std::string formatName = m_texts.formatName(f.format);
    m_format->setPlaceholderText(formatName.empty() ? QString::number(f.format) : qs(formatName));
    applyFormat(f.format);
    showStored(m_address, f.address);
    // The coupling goes first: if it changes to off, its handler clears m_check519, which would
    // wipe a value set earlier. Enabling is repeated by hand because toggled is not emitted when
    // the state stays the same.
    m_coupling->setChecked(f.coupling);
    m_check519->setEnabled(f.coupling);
    m_check519->setChecked(f.check519);
    showStored(m_delay, f.delay);
    showStored(m_text14->lineEdit(), f.text14);
    m_marker->setChecked(f.marker);
    showStored(m_interval, f.interval);
    showStored(m_runTime, f.runTime);
    showStored(m_total, f.totalRunTime);
    // Needed even though the run time reports its changes: the interval does not when set by code,
    // and an unchanged run time sends no signal.
    showMaintenance();
    showStored(m_text32, f.text32);
    showStored(m_text49->lineEdit(), f.text49);
    showStored(m_text99, f.text99);
    showStored(m_text119->lineEdit(), f.text119);
    showStored(m_value169, f.value169);
    // Written to the line edit and not chosen by index, so a category text missing from the list
    // is still shown and saved as it is.
    showStored(m_category->lineEdit(), f.category);
    showStored(m_topSpeed, f.topSpeed);
    showStored(m_timer, f.timerAdjustment);
    m_check517->setChecked(f.check517);
    showStored(m_text172, f.text172);
    showStored(m_text192, f.text192);
    showStored(m_value204, f.value204);
    m_storedUnit = f.unit;
    // The list has six units, so a unit of 7 selects nothing, shows "7" as the placeholder and is
    // returned by form() from m_storedUnit.
    m_unit->setCurrentIndex(f.unit < m_unit->count() ? f.unit : -1);
    m_unit->setPlaceholderText(QString::number(f.unit));
    showStored(m_sound, f.soundFile);
    // Remembered apart from the fields, so that a file requester can still start at the loco's own
    // path after the user has emptied the field.
    m_storedSound = qs(f.soundFile).trimmed();
    m_storedPicture = qs(f.pictureFile).trimmed();
    checkSoundFile();
    m_whistle->setChecked(f.whistle);
    for (size_t i = 0; i < m_texts380.size(); ++i)
        showStored(m_texts380[i], f.texts380[i]);
    showStored(m_picture, f.pictureFile);
    for (size_t i = 0; i < m_sx1Settings.size(); ++i)
        showStored(m_sx1Settings[i], f.sx1Settings[i]);
    for (size_t i = 0; i < m_extended.size(); ++i)
        m_extended[i]->setChecked(f.extendedFlags[i]);
    // A value outside 1..4 leaves all buttons unchecked. For 3, the third is checked and the
    // others end up off whatever was set before.
    for (size_t i = 0; i < m_options.size(); ++i)
        m_options[i]->setChecked(f.extendedOption == int(i) + 1);
    for (size_t s = 0; s < m_speeds.size(); ++s)
        showStored(m_speeds[s], f.speeds[s]);
    showPicture();
}

// The name is read before setForm() overwrites it and is put back at the end if it is to be kept.
void LocoEditorForm::clear(bool keepName)
{
    const QString name = m_name->currentText();
    LocoForm empty;
    empty.category = m_texts.categoryItem(0);   // "00 - none", as a loco without a category shows
    setForm(empty, true);
    // These four are blanked explicitly, so they end up empty whatever text a default LocoForm
    // carries for them.
    m_address->clear();
    m_delay->clear();
    m_interval->clear();
    m_runTime->clear();
    setNameText(keepName ? name : QString());
}

QString LocoEditorForm::nameText() const
{
    return m_name->currentText();
}

void LocoEditorForm::setNameText(const QString &name)
{
    m_name->setEditText(name);
}

// Clearing the combo wipes its edit text and adding items selects the first one, so the typed text
// is saved and restored. Without that, refreshing the list would replace what the user is typing.
void LocoEditorForm::setNames(const QStringList &names)
{
    const QString typed = m_name->currentText();
    m_name->clear();
    m_name->addItems(names);
    m_name->setEditText(typed);
}

void LocoEditorForm::setLocoCount(int count)
{
    m_count->setText(QString::number(count));
}

void LocoEditorForm::focusField(FormField field, int index)
{
    QWidget *w = nullptr;
    switch (field) {
    case FormField::Name: w = m_name; break;
    case FormField::Address: w = m_address; break;
    case FormField::Delay: w = m_delay; break;
    case FormField::Interval: w = m_interval; break;
    case FormField::RunTime: w = m_runTime; break;
    case FormField::Text14: w = m_text14; break;
    case FormField::Value169: w = m_value169; break;
    case FormField::TopSpeed: w = m_topSpeed; break;
    case FormField::TimerAdjustment: w = m_timer; break;
    case FormField::Value204: w = m_value204; break;
    // The index counts from 0, so 0 is the field of step 1. Values outside the grid are clamped to
    // its first or last field.
    case FormField::Speed: w = m_speeds[size_t(std::clamp(index, 0, kSpeedSteps - 1))]; break;
    case FormField::None: break;
    }
    if (w)
        w->setFocus();
}

// Format 0 uses the SX1 panel, any other the parameter panel. It serves both a user's choice and
// setForm().
void LocoEditorForm::applyFormat(int format)
{
    // The SX1 panel and the parameter panel share one place.
    m_sx1Panel->setVisible(format == 0);
    m_parameterPanel->setVisible(format != 0);
    fitFormatPlace();
    labelSpeedGrid(format);
}

// The current minimum takes part in the maximum, so the place grows but does not shrink. With a
// minimum of 120 and hints of 90 and 150 it becomes 150, and stays there when the second hint
// later drops to 100.
void LocoEditorForm::fitFormatPlace()
{
    const int tallest = std::max({m_formatPlace->minimumHeight(), m_sx1Panel->sizeHint().height(),
                                  m_parameterPanel->sizeHint().height()});
    m_formatPlace->setMinimumHeight(tallest);
}

void LocoEditorForm::labelSpeedGrid(int format)
{
    const DecoderFormat *f = decoderFormat(format);
    const int used = usedSpeedSteps(format);
    for (int s = 1; s <= kSpeedSteps; ++s) {
        const bool shown = s <= used;
        // stepMap is indexed by the step itself, while the label array starts at 0. The label is
        // blank beyond the steps in use, and also when decoderFormat() gives no format.
        m_speedLabels[size_t(s - 1)]->setText(shown && f ? QString::number(f->stepMap[size_t(s)]) : QString());
        // Steps 1..13 always stay, as every format has them.
        if (s >= 14)
            m_speeds[size_t(s - 1)]->setVisible(shown);
    }
}

// Interval and run time are coloured together because the result depends on both: red when
// maintenance is due, black otherwise.
void LocoEditorForm::showMaintenance()
{
    const bool due = maintenanceDue(common::Val(ss(m_interval->text())), common::Val(ss(m_runTime->text())));
    for (QLineEdit *e : {m_interval, m_runTime})
        setTextColour(e, due ? QColor(Qt::red) : QColor(Qt::black));
}

// Only the upper bound is tested while typing, since a number that is still too low may grow with
// the next digit. Without a choice in the combo the stored format sets the range. clear() sends no
// textEdited, so the check does not call itself again.
void LocoEditorForm::checkAddress()
{
    const AddressRange range = addressRange(m_format->currentIndex() >= 0 ? m_format->currentIndex() : m_storedFormat);
    if (common::Val(ss(m_address->text())) > range.highest) {
        if (message)
            message(t(100), t(135) + QString::number(range.highest) + t(136));
        m_address->clear();
        m_address->setFocus();
    }
}

// 127 is accepted; typing "128" brings the message and empties the field.
void LocoEditorForm::checkDelay()
{
    if (common::Val(ss(m_delay->text())) > 127) {
        if (message)
            message(t(101), t(137) + QStringLiteral("127") + t(136));
        m_delay->clear();
        m_delay->setFocus();
    }
}

void LocoEditorForm::checkInterval()
{
    // The number is judged as a signed 16-bit value: 32767 stays positive and is kept, 32768 wraps
    // to -32768 and is refused.
    if (int16_t(common::Val(ss(m_interval->text()))) < 0) {
        if (message)
            message(t(98), qs(intervalTooLongText(m_texts)));
        m_interval->clear();
        m_interval->setFocus();
    }
    // Runs after a possible clear(), so the colour matches what the field now holds.
    showMaintenance();
}

void LocoEditorForm::checkSoundFile()
{
    setBackground(m_sound, readable(m_sound->text()) ? QColor(Qt::white) : kUnreadable);
}

void LocoEditorForm::checkPictureFile()
{
    setBackground(m_picture, readable(m_picture->text()) ? QColor(Qt::white) : kUnreadable);
}

// Preview and size are emptied first, so a path that fails leaves no picture of the previous loco.
// The field's background then tells the cases apart: white for no path or a good picture, one
// warning colour for an unreadable file and another for a file that does not decode as an image.
void LocoEditorForm::showPicture()
{
    const QString path = m_picture->text().trimmed();
    m_preview->clear();
    m_pictureSize->clear();
    if (path.isEmpty() || !QFileInfo(path).isReadable()) {
        checkPictureFile();
        return;
    }
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull()) {
        // Returns without checkPictureFile(), which would turn the field white again because the
        // file itself can be read.
        setBackground(m_picture, kNoPicture);
        return;
    }
    // The size shown is that of the picture in the file, not of the scaled preview.
    m_pictureSize->setText(t(134) + QStringLiteral("  %1 x %2").arg(image.width()).arg(image.height()));
    // Fits the picture into the label's minimum of 240 x 200 and keeps its proportions: 800 x 600
    // becomes 240 x 180. Smaller pictures are enlarged. Using the fixed minimum keeps the preview
    // independent of the form's current size.
    m_preview->setPixmap(QPixmap::fromImage(image).scaled(m_preview->minimumSize(), Qt::KeepAspectRatio,
                                                            Qt::SmoothTransformation));
    checkPictureFile();
}

// The pointer is kept but not owned, so the output must stay valid while it is set here; null
// disables the button. Availability is read at this moment, so the button follows a later change
// only if this is called again.
void LocoEditorForm::setSoundOutput(common::SoundOutput *sound)
{
    m_soundOutput = sound;
    m_playSound->setEnabled(sound && sound->available());
}

void LocoEditorForm::playSoundFile()
{
    const QString path = m_sound->text().trimmed();
    // Tested again here because the method can be called without the button, and the device may
    // have gone since the button was enabled.
    if (!m_soundOutput || !m_soundOutput->available() || path.isEmpty())
        return;
    m_soundOutput->play(path.toStdString(), false);
}

void LocoEditorForm::chooseSoundFile()
{
    QString start = m_sound->text().trimmed();
    if (start.isEmpty())
        start = m_storedSound;
    // Without a chooseFile callback the result is empty, the same as a cancelled requester, and
    // the field keeps its text.
    const QString chosen = chooseFile ? chooseFile(t(145), start, t(146)) : QString();
    if (!chosen.isEmpty())
        m_sound->setText(chosen);
    // Needed because setText() does not fire editingFinished; after a cancel it just checks the
    // unchanged path again.
    checkSoundFile();
}

void LocoEditorForm::choosePictureFile()
{
    QString start = m_picture->text().trimmed();
    if (start.isEmpty())
        start = m_storedPicture;
    const QString chosen = chooseFile ? chooseFile(t(147), start, t(148)) : QString();
    // A cancel leaves field and preview alone, so the picture is not read and scaled again for
    // nothing.
    if (chosen.isEmpty())
        return;
    m_picture->setText(chosen);
    showPicture();
}

} // namespace locobase::ui
