/*
 * Builds the four tabs of the turntable page and moves texts between their widgets and the
 * module's tables and settings. The constructor makes the shared frames first, then the tabs, and
 * last colours the still empty step table; retranslate() supplies the language texts afterwards.
 * Clicks and typing are only passed on as signals, so the receiver does the work and answers
 * through the show functions. Those set texts from code, which does not raise stepEdited(), and
 * therefore whoever changes the steps must also call showSums() to refresh angles, sums and
 * colours. The order of the tabs and of the Button values is relied on for indexing.
 */
#include "TurntablePage.h"

#include "PageFields.h"

#include "common/LanguageTexts.h"
#include "common/Val.h"
#include "common/ui/WindowHelpers.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

namespace busconf::ui {

using namespace turntable_module;

namespace {
// Used for a step that the check reports as zero and also for both sum fields while the total is
// not a full turn.
constexpr const char *kZeroStep = "background-color: #FFE0E0;";
constexpr const char *kSetStep = "background-color: #FFFFFF;";
constexpr const char *kFullTurnStyle = "background-color: #D0FFD0;";
constexpr const char *kSmallFont = "font-size: 8pt;";
// Button texts and tooltips.
constexpr int kTurntableButtonTexts[TurntablePage::ButtonCount][2] = {
    {297, 298}, {295, 296}, {299, 300}, {293, 294}, {288, 289}, {290, 291},
    {308, 309}, {310, 311}, {313, 314}, {323, 324}, {325, 326}, {0, 328}, {329, 330}};

// Two-digit track number, so 7 becomes "07".
QString nn(int v)
{
    return QString::fromStdString(common::zeroPadded(v, 2));
}

using TableFields = std::array<QLineEdit *, kPositions>;

// Takes the field texts as they are, position by position, without checking them. Steps and
// patterns both use it, and showTable() is its counterpart.
Table tableOf(const TableFields &fields)
{
    Table t;
    for (int k = 0; k < kPositions; ++k)
        t[size_t(k)] = fields[size_t(k)]->text().toStdString();
    return t;
}

void showTable(const TableFields &fields, const Table &table)
{
    for (int k = 0; k < kPositions; ++k)
        fields[size_t(k)]->setText(QString::fromStdString(table[size_t(k)]));
}
} // namespace

TurntablePage::TurntablePage(const common::LanguageTexts &texts, QWidget *parent) : ModulePage(texts, parent)
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(2, 2, 2, 2);
    m_variants = new QTabWidget(this);
    m_variants->setObjectName(QStringLiteral("TurntableVariants"));
    v->addWidget(m_variants);
    // The frames must exist before the build functions run, since these use them as parents of
    // layouts and buttons. They start as children of the page and move to their tab's widget when
    // they are added to its layout.
    for (QGroupBox *&frame : m_frames)
        frame = new QGroupBox(this);
    // variant() works out the variant from the tab index, so the tabs must be added in the order
    // of the Variant values.
    m_variants->addTab(buildSettings(), QString());
    m_variants->addTab(buildSteps(), QString());
    m_variants->addTab(buildPatterns(), QString());
    m_variants->addTab(buildDrive(), QString());
    // This caption is the same in each language. Its text number in kTurntableButtonTexts is 0,
    // which makes retranslate() leave it alone.
    m_buttons[PatternsZeroAll]->setText(QStringLiteral("00000000"));
    // Needs the step and sum fields, so it can only run once the tabs are built.
    showSums(sumSteps(steps()));
}

// Creates a button, ties its click to buttonClicked(b) and files it under its enum value.
// retranslate() goes through all values below ButtonCount without a null check, so each one has to
// be made here by some tab.
QPushButton *TurntablePage::makeButton(Button b, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QStringLiteral("TurntableButton%1").arg(int(b)));
    connect(button, &QPushButton::clicked, this, [this, b] { Q_EMIT buttonClicked(b); });
    m_buttons[size_t(b)] = button;
    return button;
}

// Rows 0..3 hold the entry fields with their explanations, rows 4..6 the readouts and row 7 the
// two button frames.
QWidget *TurntablePage::buildSettings()
{
    auto *page = new QWidget(this);
    auto *g = new QGridLayout(page);
    for (int i = 0; i < 7; ++i) {
        m_settingCaptions[size_t(i)] = new QLabel(page);
        g->addWidget(m_settingCaptions[size_t(i)], i, 0);
    }
    for (int i = 0; i < 4; ++i) {
        QLineEdit *field = makeNumberField(page, QStringLiteral("TurntableSetting%1").arg(i + 1));
        // Only the first setting is the module's address; the other three are plain number fields.
        if (i == 0)
            watchAddressField(field);
        m_settings[size_t(i)] = field;
        g->addWidget(field, i, 1);
        m_explanations[size_t(i)] = new QLabel(page);
        g->addWidget(m_explanations[size_t(i)], i, 2);
    }
    for (int i = 0; i < 3; ++i) {
        m_readouts[size_t(i)] = new QLabel(QStringLiteral("0"), page);
        m_readouts[size_t(i)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_readouts[size_t(i)]->setObjectName(QStringLiteral("TurntableReadout%1").arg(i + 1));
        g->addWidget(m_readouts[size_t(i)], 4 + i, 1);
    }
    auto *buttons = new QHBoxLayout;
    auto *file = new QHBoxLayout(m_frames[1]);
    file->addWidget(makeButton(SettingsLoad, m_frames[1]));
    file->addWidget(makeButton(SettingsSave, m_frames[1]));
    buttons->addWidget(m_frames[1]);
    auto *live = new QHBoxLayout(m_frames[0]);
    // The order on screen differs from the enum order. That is harmless, because makeButton()
    // files each button by its value and not by its place.
    for (Button b : {LiveFunctionB, LiveStep, LiveFunctionA, LiveSetCount})
        live->addWidget(makeButton(b, m_frames[0]));
    m_count = makeDigitsField(m_frames[0], QStringLiteral("TurntableCount"), 5);
    m_count->setText(QStringLiteral("1"));
    live->addWidget(m_count);
    buttons->addWidget(m_frames[0]);
    // The frames span all three columns. Column 2 and the empty row 8 take up the spare room,
    // which keeps the fields together at the top left.
    g->addLayout(buttons, 7, 0, 1, 3);
    g->setColumnStretch(2, 1);
    g->setRowStretch(8, 1);
    return page;
}

// Lays out the steps in columns of twelve, each taking three grid columns: label, field and angle.
// Step k is the way from position k to the next one.
QWidget *TurntablePage::buildSteps()
{
    auto *page = new QWidget(this);
    auto *v = new QVBoxLayout(page);
    auto *grid = new QGridLayout;
    grid->setVerticalSpacing(1);
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 3; ++i) {
            m_columnCaptions[size_t(3 * c + i)] = new QLabel(page);
            grid->addWidget(m_columnCaptions[size_t(3 * c + i)], 0, 3 * c + i);
        }
    for (int k = 0; k < kPositions; ++k) {
        // Step 13 gets column 1 and row 1. With the heading in grid row 0 it lands in grid row 2,
        // with its label, field and angle in grid columns 3, 4 and 5.
        const int column = k / 12, row = k % 12;
        // The remainder closes the circle: the last position's step leads back to 00.
        auto *label = new QLabel(nn(k) + QStringLiteral(" - ") + nn((k + 1) % kPositions), page);
        grid->addWidget(label, 1 + row, 3 * column);
        QLineEdit *field = makeDigitsField(page, QStringLiteral("Step%1").arg(k), 4);
        // The user types up to four digits; a module may report a step of five (38400).
        field->setMaxLength(5);
        // The validator limits typing only, whereas setText() is cut at the maximum length. So the
        // length must allow five digits for a reported 38400 to show whole.
        field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), field));
        // textEdited comes from the user's typing and not from setText(), so showSteps() does not
        // set off stepEdited().
        connect(field, &QLineEdit::textEdited, this, [this, k] { Q_EMIT stepEdited(k); });
        m_steps[size_t(k)] = field;
        grid->addWidget(field, 1 + row, 3 * column + 1);
        auto *angle = new QLabel(QStringLiteral("0.00000"), page);
        angle->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        m_angles[size_t(k)] = angle;
        grid->addWidget(angle, 1 + row, 3 * column + 2);
    }
    v->addLayout(grid);
    auto *bottom = new QHBoxLayout;
    for (int i = 0; i < 2; ++i) {
        m_sumCaptions[size_t(i)] = new QLabel(page);
        bottom->addWidget(m_sumCaptions[size_t(i)]);
        auto *sum = new QLineEdit(page);
        sum->setReadOnly(true);
        sum->setFixedWidth(80);
        sum->setObjectName(i == 0 ? QStringLiteral("StepSum") : QStringLiteral("AngleSum"));
        (i == 0 ? m_sum : m_angleSum) = sum;
        bottom->addWidget(sum);
    }
    auto *file = new QHBoxLayout(m_frames[2]);
    file->addWidget(makeButton(StepsLoad, m_frames[2]));
    file->addWidget(makeButton(StepsSave, m_frames[2]));
    bottom->addWidget(m_frames[2]);
    (new QHBoxLayout(m_frames[3]))->addWidget(makeButton(StepsFill, m_frames[3]));
    bottom->addWidget(m_frames[3]);
    v->addLayout(bottom);
    v->addStretch();
    return page;
}

// Same arrangement as the steps, but with two grid columns per block: pattern 13 has its label in
// grid column 2 and its field in column 3, both in grid row 2.
QWidget *TurntablePage::buildPatterns()
{
    auto *page = new QWidget(this);
    auto *v = new QVBoxLayout(page);
    auto *grid = new QGridLayout;
    grid->setVerticalSpacing(1);
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 2; ++i) {
            auto *caption = new QLabel(page);
            caption->setStyleSheet(QLatin1String(kSmallFont));
            m_patternCaptions[size_t(2 * c + i)] = caption;
            grid->addWidget(caption, 0, 2 * c + i);
        }
    for (int k = 0; k < kPositions; ++k) {
        const int column = k / 12, row = k % 12;
        grid->addWidget(new QLabel(nn(k), page), 1 + row, 2 * column);
        QLineEdit *field = makeDigitsField(page, QStringLiteral("Pattern%1").arg(k), 8);
        m_patterns[size_t(k)] = field;
        grid->addWidget(field, 1 + row, 2 * column + 1);
    }
    v->addLayout(grid);
    auto *bottom = new QHBoxLayout;
    // This frame is made here and is not one of m_frames, so retranslate() sets its title
    // separately.
    m_patternFileFrame = new QGroupBox(page);
    auto *file = new QHBoxLayout(m_patternFileFrame);
    file->addWidget(makeButton(PatternsLoad, m_patternFileFrame));
    file->addWidget(makeButton(PatternsSave, m_patternFileFrame));
    bottom->addWidget(m_patternFileFrame);
    auto *zero = new QHBoxLayout(m_frames[4]);
    zero->addWidget(makeButton(PatternsZeroAll, m_frames[4]));
    zero->addWidget(makeButton(PatternsZeroEmpty, m_frames[4]));
    bottom->addWidget(m_frames[4]);
    m_legend = new QLabel(page);
    m_legend->setStyleSheet(QLatin1String(kSmallFont));
    bottom->addWidget(m_legend);
    v->addLayout(bottom);
    v->addStretch();
    return page;
}

// Makes a button per track position in columns of twelve. There is no heading row, so position 13
// sits at row 1, column 1. A click only emits positionClicked(); the position and status labels
// are left for others to fill.
QWidget *TurntablePage::buildDrive()
{
    auto *page = new QWidget(this);
    auto *v = new QVBoxLayout(page);
    auto *grid = new QGridLayout;
    grid->setVerticalSpacing(2);
    for (int p = 0; p < kPositions; ++p) {
        auto *button = new QPushButton(nn(p), page);
        button->setObjectName(QStringLiteral("Position%1").arg(p));
        button->setFixedWidth(40);
        connect(button, &QPushButton::clicked, this, [this, p] { Q_EMIT positionClicked(p); });
        m_positions[size_t(p)] = button;
        grid->addWidget(button, p % 12, p / 12);
    }
    v->addLayout(grid);
    auto *h = new QHBoxLayout;
    m_positionCaption = new QLabel(page);
    m_position = new QLabel(page);
    m_position->setObjectName(QStringLiteral("TurntablePosition"));
    m_position->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_position->setAlignment(Qt::AlignCenter);
    m_position->setMinimumWidth(40);
    m_status = new QLabel(page);
    m_status->setObjectName(QStringLiteral("TurntableStatus"));
    m_status->setStyleSheet(QStringLiteral("color: #FF0000;"));
    h->addWidget(m_positionCaption);
    h->addWidget(m_position);
    h->addWidget(m_status, 1);
    v->addLayout(h);
    v->addStretch();
    return page;
}

// Sets the texts that depend on the language and leaves the field contents as they are, so it can
// be called at any time after construction.
void TurntablePage::retranslate()
{
    auto t = [this](int n) { return QString::fromStdString(m_texts.uiText(n)); };
    m_variants->setTabText(0, t(271));
    m_variants->setTabText(1, t(301));
    m_variants->setTabText(2, t(317));
    m_variants->setTabText(3, t(331));
    // The first four rows use three consecutive texts each: caption, explanation and tooltip. Row
    // 2 has 278, 279 and 280, which is what 273 + 3 * i and 274 + 3 * i give below. The three
    // readouts have a caption only.
    const int captions[7] = {272, 275, 278, 281, 284, 285, 286};
    for (int i = 0; i < 7; ++i)
        m_settingCaptions[size_t(i)]->setText(t(captions[i]));
    for (int i = 0; i < 4; ++i) {
        m_explanations[size_t(i)]->setText(t(273 + 3 * i));
        common::ui::SetGadgetToolTip(this, m_settings[size_t(i)], t(274 + 3 * i));
    }
    m_frames[0]->setTitle(t(292));
    m_frames[1]->setTitle(t(287));
    m_frames[2]->setTitle(t(307));
    m_frames[3]->setTitle(t(312));
    m_frames[4]->setTitle(t(327));
    m_patternFileFrame->setTitle(t(322));
    for (int b = 0; b < ButtonCount; ++b) {
        // Text number 0 means that the button keeps the caption it was given in the constructor;
        // its tooltip is still translated.
        if (kTurntableButtonTexts[b][0])
            m_buttons[size_t(b)]->setText(t(kTurntableButtonTexts[b][0]));
        common::ui::SetGadgetToolTip(this, m_buttons[size_t(b)], t(kTurntableButtonTexts[b][1]));
    }
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 3; ++i)
            m_columnCaptions[size_t(3 * c + i)]->setText(t(302 + i));
    for (int k = 0; k < kPositions; ++k) {
        // For k = 7 the tooltip reads text 305, "07", text 306, "08".
        common::ui::SetGadgetToolTip(this, m_steps[size_t(k)], t(305) + nn(k) + t(306) + nn((k + 1) % kPositions));
        common::ui::SetGadgetToolTip(this, m_patterns[size_t(k)], t(321) + nn(k));
        common::ui::SetGadgetToolTip(this, m_positions[size_t(k)], t(333) + nn(k) + t(334));
    }
    m_sumCaptions[0]->setText(t(315));
    m_sumCaptions[1]->setText(t(316));
    for (int c = 0; c < 4; ++c) {
        m_patternCaptions[size_t(2 * c)]->setText(t(318));
        // The digits in the heading are the ones explained by the legend below; 2 has no entry and
        // is left blank.
        m_patternCaptions[size_t(2 * c + 1)]->setText(t(319) + QStringLiteral("   543 1"));
    }
    m_legend->setText(QStringLiteral("1: ") + t(320) + QStringLiteral("\n3: J6 - 5\n4: J6 - 4\n5: J6 - 3"));
    m_positionCaption->setText(t(335));
}

Variant TurntablePage::variant() const
{
    return Variant(Settings + m_variants->currentIndex());
}

// The braces fill SettingsFields by member order: four entries, then the three readouts.
// showSettings() lists the members in that same order, so both must change together.
SettingsFields TurntablePage::settings() const
{
    auto s = [](const QLineEdit *f) { return f->text().toStdString(); };
    auto l = [](const QLabel *f) { return f->text().toStdString(); };
    return {s(m_settings[0]), s(m_settings[1]), s(m_settings[2]), s(m_settings[3]),
            l(m_readouts[0]), l(m_readouts[1]), l(m_readouts[2])};
}

void TurntablePage::showSettings(const SettingsFields &f)
{
    const std::string *values[7] = {&f.address, &f.setting2, &f.setting3, &f.setting4, &f.readout1, &f.readout2, &f.version};
    for (int i = 0; i < 4; ++i)
        m_settings[size_t(i)]->setText(QString::fromStdString(*values[i]));
    for (int i = 0; i < 3; ++i)
        m_readouts[size_t(i)]->setText(QString::fromStdString(*values[4 + i]));
}

Table TurntablePage::steps() const
{
    return tableOf(m_steps);
}

void TurntablePage::showSteps(const Table &steps)
{
    showTable(m_steps, steps);
}

// Shows the result of a step check without touching the step texts. Each step field gets its
// background set anew, which also wipes a mark left by markRefused(); a refusal therefore has to
// be marked after this call.
void TurntablePage::showSums(const StepSums &s)
{
    for (int k = 0; k < kPositions; ++k) {
        m_steps[size_t(k)]->setStyleSheet(QLatin1String(s.zero[size_t(k)] ? kZeroStep : kSetStep));
        m_angles[size_t(k)]->setText(QString::fromStdString(s.angles[size_t(k)]));
    }
    m_sum->setText(QString::fromStdString(s.sum));
    m_angleSum->setText(QString::fromStdString(s.angleSum));
    // Only an exact full turn turns both sums green; one step too many or too few gives the light
    // red.
    const char *style = s.total == kFullTurn ? kFullTurnStyle : kZeroStep;
    m_sum->setStyleSheet(QLatin1String(style));
    m_angleSum->setStyleSheet(QLatin1String(style));
}

// An index outside the table, such as -1, is ignored. The mark lasts until the next showSums().
void TurntablePage::markRefused(int k)
{
    if (k >= 0 && k < kPositions)
        m_steps[size_t(k)]->setStyleSheet(QLatin1String(kErrorStyle));
}

Table TurntablePage::patterns() const
{
    return tableOf(m_patterns);
}

void TurntablePage::showPatterns(const Table &patterns)
{
    showTable(m_patterns, patterns);
}

// Empties one tab and puts the cursor in its first field. The drive tab has no branch, so nothing
// happens for it, and the count field of the settings tab keeps its value.
void TurntablePage::clear(Variant v)
{
    if (v == Settings) {
        for (QLineEdit *f : m_settings)
            f->clear();
        for (QLabel *l : m_readouts)
            l->clear();
        m_settings[0]->setFocus();
    } else if (v == TrackSteps) {
        showSteps(Table{});
        // Filling the fields from code raises no stepEdited(), so angles and colours are refreshed
        // by hand.
        showSums(sumSteps(Table{}));
        m_steps[0]->setFocus();
    } else if (v == TrackPatterns) {
        showPatterns(Table{});
        m_patterns[0]->setFocus();
    }
}

// Fills one tab with standard values; as in clear(), the drive tab is left alone. Nothing is sent
// or saved, the values only appear in the fields.
void TurntablePage::setDefaults(Variant v)
{
    if (v == Settings) {
        // The readouts are not settings, so their present texts are handed back and stay as they
        // are.
        showSettings({"90", "0", "16", "26", m_readouts[0]->text().toStdString(), m_readouts[1]->text().toStdString(),
                      m_readouts[2]->text().toStdString()});
        m_settings[0]->setFocus();
    } else if (v == TrackSteps) {
        Table t;
        t.fill("800");
        showSteps(t);
        showSums(sumSteps(t));
        m_steps[0]->setFocus();
    } else if (v == TrackPatterns) {
        Table t;
        // Positions 0..23 get all zeros and the rest a 1 as the last digit.
        for (int k = 0; k < kPositions; ++k)
            t[size_t(k)] = k < 24 ? "00000000" : "00000001";
        showPatterns(t);
        m_patterns[0]->setFocus();
    }
}

} // namespace busconf::ui
