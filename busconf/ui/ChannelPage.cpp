/*
 * Shows one kind of module in two forms, each on its own tab: split, with two tables of ten rows,
 * and paired, with one table of ten rows holding two channels each. Both forms keep their fields
 * in the same structure under the same numbers, 0 to 19 for the channels and 20 to 22 for the
 * header rows, so reading, filling and clearing share one code path. The constructor builds the
 * widgets without captions, and retranslate must run before any function choice has entries to
 * select. Typed values leave through fields and come in through showFields or showLoaded, while
 * the two view functions fill the displays and colour what does not match. Save and load are only
 * signalled, together with the form they concern.
 */
#include "ChannelPage.h"

#include "PageFields.h"

#include "common/LanguageTexts.h"
#include "common/Val.h"
#include "common/ui/WindowHelpers.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace busconf::ui {

using namespace channel_module;

namespace {
// The captions of the two tables and of the header rows.
constexpr const char *kFirstColour = "color: #A00080;";
constexpr const char *kSecondColour = "color: #A08000;";
constexpr const char *kFileColour = "color: #0000FF;";
constexpr const char *kKnownKind = "color: rgb(64,64,255);";
constexpr const char *kOtherKind = "color: rgb(160,160,160);";
// A marking style replaces a field's whole style sheet, so it is taken away by setting the field's
// normal style again, not by clearing the sheet.
constexpr const char *kMismatch = "background-color: rgb(255,192,192);";
constexpr const char *kWrongKind = "background-color: rgb(255,176,176);";
} // namespace

ChannelPage::ChannelPage(const common::LanguageTexts &texts, QWidget *parent) : ModulePage(texts, parent)
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(2, 2, 2, 2);
    m_variants = new QTabWidget(this);
    m_variants->setObjectName(QStringLiteral("ChannelVariants"));
    v->addWidget(m_variants);
    buildSplit();
    buildPaired();
    // The order of these two tabs matters: variant() takes index 1 as the paired form.
    m_variants->addTab(m_split.page, QString());
    m_variants->addTab(m_paired.page, QString());
}

// Makes a number field and also registers it with watchAddressField. Address fields must be made
// here; the extra field is made without it and is not watched.
QLineEdit *ChannelPage::addressFieldMade(QWidget *parent, const QString &name)
{
    QLineEdit *field = makeNumberField(parent, name);
    watchAddressField(field);
    return field;
}

// Builds the upper part that both forms share: three header rows, version, file buttons, extra
// field and picture. g.page must exist already, as it is the parent of what is made here. The
// header rows take numbers 20 to 22: h = 2 fills slot 22, and in the split form its field is named
// SplitHeaderAddress3.
QWidget *ChannelPage::buildHeader(VariantGadgets &g, Variant variant)
{
    const QString prefix = variant == SplitTables ? QStringLiteral("Split") : QStringLiteral("Paired");
    auto *top = new QHBoxLayout;
    g.headerFrame = new QGroupBox(g.page);
    auto *hg = new QGridLayout(g.headerFrame);
    hg->setContentsMargins(4, 2, 4, 2);
    hg->setVerticalSpacing(1);
    // Grid column 0 is left to the row captions, so the two column captions stand in columns 1 and
    // 2.
    for (int c = 0; c < 2; ++c) {
        g.columnCaptions[size_t(c)] = new QLabel(g.headerFrame);
        hg->addWidget(g.columnCaptions[size_t(c)], 0, 1 + c);
    }
    for (int h = 0; h < 3; ++h) {
        g.headerCaptions[size_t(h)] = new QLabel(g.headerFrame);
        hg->addWidget(g.headerCaptions[size_t(h)], 1 + h, 0);
        g.addresses[size_t(20 + h)] = addressFieldMade(g.headerFrame, prefix + QStringLiteral("HeaderAddress%1").arg(h + 1));
        hg->addWidget(g.addresses[size_t(20 + h)], 1 + h, 1);
        g.functions[size_t(20 + h)] = makeChoice(g.headerFrame, prefix + QStringLiteral("HeaderFunction%1").arg(h + 1), 240);
        hg->addWidget(g.functions[size_t(20 + h)], 1 + h, 2);
    }
    top->addWidget(g.headerFrame);
    auto *side = new QGridLayout;
    side->setVerticalSpacing(1);
    // All captions are made before the first is placed, as the lines below pick them by number.
    for (size_t i = 0; i < g.captions.size(); ++i)
        g.captions[i] = new QLabel(g.page);
    side->addWidget(g.captions[0], 0, 0);
    g.version = makeDisplayField(g.page, prefix + QStringLiteral("Version"), 60);
    side->addWidget(g.version, 0, 1);
    g.captions[1]->setStyleSheet(QLatin1String(kFileColour));
    side->addWidget(g.captions[1], 1, 0, 1, 2);
    g.save = new QPushButton(g.page);
    g.save->setObjectName(prefix + QStringLiteral("Save"));
    g.load = new QPushButton(g.page);
    g.load->setObjectName(prefix + QStringLiteral("Load"));
    side->addWidget(g.save, 2, 0);
    side->addWidget(g.load, 2, 1);
    side->addWidget(g.captions[2], 3, 0);
    g.extra = makeNumberField(g.page, prefix + QStringLiteral("Extra"));
    side->addWidget(g.extra, 3, 1);
    side->addWidget(g.captions[3], 4, 0, 1, 2);
    top->addLayout(side);
    top->addStretch();
    top->addWidget(makePicture(g.page, QLatin1String(variant == SplitTables ? "channel-module-split" : "channel-module-paired")),
                   0, Qt::AlignTop);
    // The form is captured by value, so each tab's buttons report their own form whichever tab is
    // in front.
    connect(g.save, &QPushButton::clicked, this, [this, variant] { Q_EMIT saveRequested(variant); });
    connect(g.load, &QPushButton::clicked, this, [this, variant] { Q_EMIT loadRequested(variant); });
    // The layout is wrapped in a widget so that the caller can add it as a single item; setLayout
    // also makes that widget the parent of everything placed in the layout.
    auto *holder = new QWidget(g.page);
    holder->setLayout(top);
    return holder;
}

// Rows run on through both tables as n = 10 * t + r: the fourth row of the second table (t = 1, r
// = 3) is n = 13, with the object name SplitAddress14.
void ChannelPage::buildSplit()
{
    VariantGadgets &g = m_split;
    g.page = new QWidget(this);
    auto *v = new QVBoxLayout(g.page);
    v->setContentsMargins(2, 2, 2, 2);
    v->addWidget(buildHeader(g, SplitTables));
    // The first and third header captions take the colours of the first and second table, which
    // links each of these rows to its table.
    g.headerCaptions[0]->setStyleSheet(QLatin1String(kFirstColour));
    g.headerCaptions[2]->setStyleSheet(QLatin1String(kSecondColour));
    auto *tables = new QHBoxLayout;
    for (int t = 0; t < 2; ++t) {
        auto *frame = new QGroupBox(g.page);
        // The selector keeps the colour on the group box; a bare colour would pass on to the
        // fields inside.
        frame->setStyleSheet(QLatin1String(t == 0 ? "QGroupBox { color: #A00080; }" : "QGroupBox { color: #A08000; }"));
        auto *grid = new QGridLayout(frame);
        grid->setContentsMargins(4, 2, 4, 2);
        grid->setVerticalSpacing(1);
        g.columnCaptions[size_t(2 + t)] = new QLabel(frame);
        grid->addWidget(g.columnCaptions[size_t(2 + t)], 0, 1, 1, 2);
        auto *display = makeDisplayField(frame, QStringLiteral("SplitRegister%1").arg(t + 1), 40);
        // Display slots 0 and 1 are the split form's; the paired form uses 2 to 5 of the same
        // array.
        m_displays[size_t(t)] = display;
        grid->addWidget(display, 0, 3);
        for (int r = 0; r < 10; ++r) {
            const int n = 10 * t + r;
            auto *caption = new QLabel(frame);
            g.rowCaptions[size_t(n)] = caption;
            grid->addWidget(caption, 1 + r, 0);
            g.addresses[size_t(n)] = addressFieldMade(frame, QStringLiteral("SplitAddress%1").arg(n + 1));
            grid->addWidget(g.addresses[size_t(n)], 1 + r, 1);
            g.functions[size_t(n)] = makeChoice(frame, QStringLiteral("SplitFunction%1").arg(n + 1), t == 0 ? 180 : 220);
            // Spans columns 2 and 3, because the register display over it has column 3 to itself.
            grid->addWidget(g.functions[size_t(n)], 1 + r, 2, 1, 2);
        }
        g.tables[size_t(t)] = frame;
        auto *column = new QVBoxLayout;
        column->addWidget(makePicture(g.page, QLatin1String(t == 0 ? "channel-table-first" : "channel-table-second")), 0,
                          Qt::AlignHCenter);
        column->addWidget(frame);
        tables->addLayout(column);
    }
    v->addLayout(tables);
    v->addStretch();
}

// Channels are numbered across the pairs as n = 2 * p + k: the second channel of the fourth pair
// (p = 3, k = 1) is n = 7, with the object name PairedAddress8.
void ChannelPage::buildPaired()
{
    VariantGadgets &g = m_paired;
    g.page = new QWidget(this);
    auto *v = new QVBoxLayout(g.page);
    v->setContentsMargins(2, 2, 2, 2);
    v->addWidget(buildHeader(g, PairedTable));
    g.headerCaptions[1]->setStyleSheet(QLatin1String(kFirstColour));
    // The chosen entry is recognised by its text, not its position, so the list may be reordered.
    // The signal activated comes only when the user picks an entry, so filling the page from code
    // does not set it off.
    connect(g.functions[20], &QComboBox::activated, this, [this](int index) {
        if (m_paired.functions[20]->itemText(index) == QString::fromStdString(m_texts.uiText(kPairedHeader18Text)))
            Q_EMIT informationItemChosen();
    });
    auto *counts = new QGridLayout;
    counts->setVerticalSpacing(1);
    for (int row = 0; row < 2; ++row) {
        m_countCaptions[size_t(row)] = new QLabel(g.page);
        counts->addWidget(m_countCaptions[size_t(row)], row, 0);
        for (int k = 0; k < 2; ++k) {
            // Displays 2080 and 2082 in the first row, 2081 and 2083 in the second.
            auto *d = makeDisplayField(g.page, QStringLiteral("PairedCount%1").arg(2 * row + k + 1), 30);
            // For row 1 and k = 0 this is slot 4, named PairedCount3. In the grid the displays
            // take columns 1 and 3.
            m_displays[size_t(2 + 2 * row + k)] = d;
            counts->addWidget(d, row, 1 + 2 * k);
        }
    }
    m_countCaptions[2] = new QLabel(g.page);
    m_countCaptions[3] = new QLabel(g.page);
    counts->addWidget(m_countCaptions[2], 0, 5);
    counts->addWidget(m_countCaptions[3], 1, 5);
    // The empty column 6 takes the spare width and pushes the picture to the right edge.
    counts->setColumnStretch(6, 1);
    // The table's picture stands over it, right of the counts.
    counts->addWidget(makePicture(g.page, QStringLiteral("channel-table-paired")), 0, 7, 2, 1, Qt::AlignBottom);
    v->addLayout(counts);
    auto *frame = new QGroupBox(g.page);
    frame->setStyleSheet(QStringLiteral("QGroupBox { color: #A00080; }"));
    auto *grid = new QGridLayout(frame);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setVerticalSpacing(1);
    for (int p = 0; p < 10; ++p) {
        auto *caption = new QLabel(frame);
        g.rowCaptions[size_t(p)] = caption;
        grid->addWidget(caption, 1 + p, 0);
        auto *label = new QLabel(frame);
        label->setAlignment(Qt::AlignCenter);
        label->setObjectName(QStringLiteral("PairKind%1").arg(p + 1));
        m_pairLabels[size_t(p)] = label;
        grid->addWidget(label, 1 + p, 1);
        for (int k = 0; k < 2; ++k) {
            const int n = 2 * p + k;
            g.addresses[size_t(n)] = addressFieldMade(frame, QStringLiteral("PairedAddress%1").arg(n + 1));
            grid->addWidget(g.addresses[size_t(n)], 1 + p, 2 + 2 * k);
            QComboBox *choice = makeChoice(frame, QStringLiteral("PairedFunction%1").arg(n + 1), 227);
            // The opened list gets a minimum width of its own, larger than the 227 asked for the
            // box, to leave room for long entries.
            choice->view()->setMinimumWidth(270);
            g.functions[size_t(n)] = choice;
            grid->addWidget(choice, 1 + p, 3 + 2 * k);
        }
    }
    // The paired form has only ten rows, so caption slots 10 to 14 are used for its column heads.
    // In the split form slots 10 to 19 are row captions of the second table, so code for both
    // forms must not treat them alike.
    g.rowCaptions[10] = new QLabel(frame);   // the pair kind column
    grid->addWidget(g.rowCaptions[10], 0, 1);
    for (int c = 0; c < 4; ++c) {
        g.rowCaptions[size_t(11 + c)] = new QLabel(frame);
        grid->addWidget(g.rowCaptions[size_t(11 + c)], 0, 2 + c);
    }
    // There is one table here, so only tables[0] is set; tables[1] belongs to the split form
    // alone.
    g.tables[0] = frame;
    v->addWidget(frame);
    v->addStretch();
}

// Sets the captions, tooltips and choice lists of both tabs, whichever is in front. The lists hold
// translated texts, and fields() returns those texts, so a function text read before a change of
// language need not be found in the lists after it.
void ChannelPage::retranslate()
{
    auto t = [this](int n) { return QString::fromStdString(m_texts.uiText(n)); };
    // Collects the texts of several number ranges, both ends included, in the order given. {151,
    // 164} and {168, 168} make 15 entries, with text 168 last.
    auto items = [&t](std::initializer_list<std::pair<int, int>> ranges) {
        QStringList list;
        for (const auto &[first, last] : ranges)
            for (int n = first; n <= last; ++n)
                list << t(n);
        return list;
    };
    m_variants->setTabText(0, t(180));
    m_variants->setTabText(1, t(181));
    // What the two forms have in common is set in one pass; the parts after it differ in number or
    // layout.
    for (VariantGadgets *g : {&m_split, &m_paired}) {
        g->headerFrame->setTitle(t(124));
        g->columnCaptions[0]->setText(t(125));
        g->columnCaptions[1]->setText(t(126));
        for (int h = 0; h < 3; ++h)
            g->headerCaptions[size_t(h)]->setText(t(121 + h));
        g->captions[0]->setText(t(133));
        g->captions[1]->setText(t(134));
        g->captions[2]->setText(t(137));
        g->captions[3]->setText(t(138));
        g->save->setText(t(135));
        g->load->setText(t(136));
        common::ui::SetGadgetToolTip(this, g->save, t(146));
        common::ui::SetGadgetToolTip(this, g->load, t(147));
        common::ui::SetGadgetToolTip(this, g->extra, t(139));
    }
    // Split tables.
    const int splitTips[3][2] = {{127, 128}, {129, 130}, {131, 132}};
    for (int h = 0; h < 3; ++h) {
        common::ui::SetGadgetToolTip(this, m_split.addresses[size_t(20 + h)], t(splitTips[h][0]));
        common::ui::SetGadgetToolTip(this, m_split.functions[size_t(20 + h)], t(splitTips[h][1]));
    }
    // The three header lists share texts 151 to 164. The first adds 168 and the second 167, so a
    // position past the fourteenth means something different in each.
    fillChoice(m_split.functions[20], items({{151, 164}, {168, 168}}));
    fillChoice(m_split.functions[21], items({{151, 164}, {167, 167}}));
    fillChoice(m_split.functions[22], items({{151, 164}}));
    m_split.tables[0]->setTitle(t(175) + t(176));
    m_split.tables[1]->setTitle(t(185) + t(186));
    m_split.columnCaptions[2]->setText(t(125) + QStringLiteral("  ") + t(126) + QStringLiteral("  ") + t(145));
    m_split.columnCaptions[3]->setText(t(125) + QStringLiteral("  ") + t(126) + QStringLiteral("  ") + t(145));
    for (int n = 0; n < 20; ++n) {
        // Split rows count in twos within each table. For n = 13, r is 4, so the group is (4 + 1)
        // / 2 = 2 and, r being even, the row is its second: the tip ends in 2, text 179, 2. The
        // caption uses the same group number, with text 142 for the first row and 143 for the
        // second.
        const int r = n % 10 + 1;
        const QString lm = QString::number((r + 1) / 2) + t(179) + QString::number(r % 2 ? 1 : 2);
        const bool first = n < 10;
        m_split.rowCaptions[size_t(n)]->setText(t(141) + QString::number((r + 1) / 2) + t(r % 2 ? 142 : 143));
        common::ui::SetGadgetToolTip(this, m_split.addresses[size_t(n)], t(first ? 177 : 187) + lm);
        common::ui::SetGadgetToolTip(this, m_split.functions[size_t(n)], t(first ? 178 : 188) + lm);
        // The tables offer different functions: four entries in the first, ten in the second,
        // where 163 and 164 are passed over.
        fillChoice(m_split.functions[size_t(n)], first ? items({{151, 154}}) : items({{155, 162}, {165, 166}}));
    }
    // Paired table.
    const int pairedTips[3][2] = {{169, 170}, {171, 172}, {173, 174}};
    for (int h = 0; h < 3; ++h) {
        common::ui::SetGadgetToolTip(this, m_paired.addresses[size_t(20 + h)], t(pairedTips[h][0]));
        common::ui::SetGadgetToolTip(this, m_paired.functions[size_t(20 + h)], t(pairedTips[h][1]));
    }
    // Same scheme as in the split form but from texts 651 to 664, and here the third list has the
    // addition 667 and the second has none.
    fillChoice(m_paired.functions[20], items({{651, 664}, {168, 168}}));
    fillChoice(m_paired.functions[21], items({{651, 664}}));
    fillChoice(m_paired.functions[22], items({{651, 664}, {667, 667}}));
    m_paired.tables[0]->setTitle(t(182) + t(183));
    m_countCaptions[0]->setText(t(198));
    m_countCaptions[1]->setText(t(199));
    m_countCaptions[2]->setText(t(125) + QStringLiteral("/") + t(126) + QStringLiteral(" 1"));
    m_countCaptions[3]->setText(t(125) + QStringLiteral("/") + t(126) + QStringLiteral(" 2"));
    m_paired.rowCaptions[10]->setText(t(646));
    const QString cols[4] = {t(125) + QStringLiteral(" 1"), t(126) + QStringLiteral(" 1"), t(125) + QStringLiteral(" 2"),
                             t(126) + QStringLiteral(" 2")};
    for (int c = 0; c < 4; ++c)
        m_paired.rowCaptions[size_t(11 + c)]->setText(cols[c]);
    for (int p = 0; p < 10; ++p)
        m_paired.rowCaptions[size_t(p)]->setText(t(141) + QString::number(p + 1));
    for (int n = 0; n < 20; ++n) {
        // For n = 7 this gives pair 7 / 2 + 1 = 4 and channel 7 % 2 + 1 = 2.
        const QString pk = QString::number(n / 2 + 1) + t(179) + QString::number(n % 2 + 1);
        common::ui::SetGadgetToolTip(this, m_paired.addresses[size_t(n)], t(190) + pk);
        common::ui::SetGadgetToolTip(this, m_paired.functions[size_t(n)], t(191) + pk);
        // The 21 entries are not in number order: 677 stands between 666 and 668, and 667 is
        // absent. A list position therefore can't be turned into a text number by adding an
        // offset.
        fillChoice(m_paired.functions[size_t(n)], items({{651, 666}, {677, 677}, {668, 671}}));
    }
}

// Tells which form is in front. Any tab index other than 1, even -1 for no tab, counts as split.
Variant ChannelPage::variant() const
{
    return m_variants->currentIndex() == 1 ? PairedTable : SplitTables;
}

const ChannelPage::VariantGadgets &ChannelPage::gadgets(Variant variant) const
{
    return variant == PairedTable ? m_paired : m_split;
}

ChannelPage::VariantGadgets &ChannelPage::gadgets(Variant variant)
{
    return variant == PairedTable ? m_paired : m_split;
}

// The index is 0 to 19 for a channel and 20 to 22 for a header row, and is not checked here;
// functionChoice follows the same rule.
QLineEdit *ChannelPage::addressField(Variant variant, int index) const
{
    return gadgets(variant).addresses[size_t(index)];
}

QComboBox *ChannelPage::functionChoice(Variant variant, int index) const
{
    return gadgets(variant).functions[size_t(index)];
}

QLineEdit *ChannelPage::extraField(Variant variant) const
{
    return gadgets(variant).extra;
}

QLineEdit *ChannelPage::versionField(Variant variant) const
{
    return gadgets(variant).version;
}

QPushButton *ChannelPage::fileButton(Variant variant, bool load) const
{
    return load ? gadgets(variant).load : gadgets(variant).save;
}

// Reads the form as it stands, without checking any value. Functions are returned as the displayed
// text, empty where nothing is chosen. Slot 21 goes to headers[1], as header rows are stored apart
// from the channels.
Fields ChannelPage::fields(Variant variant) const
{
    const VariantGadgets &g = gadgets(variant);
    Fields f;
    for (int i = 0; i < 23; ++i) {
        Row row{g.addresses[size_t(i)]->text().toStdString(), g.functions[size_t(i)]->currentText().toStdString()};
        (i < 20 ? f.channels[size_t(i)] : f.headers[size_t(i - 20)]) = row;
    }
    f.extra = g.extra->text().toStdString();
    return f;
}

// The counterpart of fields, with the same split at number 20. Styles and displays are left alone,
// so earlier markings stay until a view or clear resets them.
void ChannelPage::showFields(Variant variant, const Fields &f)
{
    VariantGadgets &g = gadgets(variant);
    for (int i = 0; i < 23; ++i) {
        const Row &row = i < 20 ? f.channels[size_t(i)] : f.headers[size_t(i - 20)];
        g.addresses[size_t(i)]->setText(QString::fromStdString(row.address));
        // An empty function leaves the present choice in place; whoever wants it emptied has to
        // call clear first.
        if (!row.function.empty())
            setChoiceText(g.functions[size_t(i)], QString::fromStdString(row.function));
    }
    g.extra->setText(QString::fromStdString(f.extra));
}

// Turns a function code into the number of its text. The split form has one table of codes for all
// rows, while the paired form has one for channels and others chosen by header row: index 21 is
// looked up as header 1.
int ChannelPage::itemTextOf(Variant variant, int index, int code) const
{
    if (variant == SplitTables)
        return splitFunctionText(code);
    return index < 20 ? pairedChannelText(code) : pairedHeaderText(index - 20, code);
}

// Entries 0 to 22 match the field numbers. Entry 23 is the extra value, carried in its address
// member, and its code is not used.
void ChannelPage::showLoaded(Variant variant, const std::array<LoadedEntry, 24> &entries)
{
    VariantGadgets &g = gadgets(variant);
    for (int i = 0; i < 23; ++i) {
        g.addresses[size_t(i)]->setText(QString::fromStdString(entries[size_t(i)].address));
        // A code of 0 or less selects nothing, so the choice keeps what it showed before.
        if (entries[size_t(i)].code > 0)
            setChoiceText(g.functions[size_t(i)], QString::fromStdString(m_texts.uiText(itemTextOf(variant, i, entries[size_t(i)].code))));
    }
    g.extra->setText(QString::fromStdString(entries[23].address));
}

void ChannelPage::showSplitView(const SplitView &view)
{
    m_split.version->setText(QString::fromStdString(view.version));
    m_displays[0]->setText(QString::fromStdString(view.firstRegister));
    m_displays[1]->setText(QString::fromStdString(view.secondRegister));
}

// Fills the paired form's displays and markings from a finished view; no comparison is made here.
// Each style is set in both cases, so a field that was marked goes back to normal once its flag is
// false.
void ChannelPage::showPairedView(const PairedView &v)
{
    m_paired.version->setText(QString::fromStdString(v.version));
    // The displays stand 2080, 2082 (first row) and 2081, 2083 (second row).
    const int order[4] = {2, 3, 4, 5};
    for (int i = 0; i < 4; ++i) {
        QLineEdit *d = m_displays[size_t(order[i])];
        d->setText(QString::fromStdString(v.counts[size_t(i)]));
        d->setStyleSheet(QLatin1String(v.countMismatch[size_t(i)] ? kMismatch : kDisplayStyle));
    }
    for (int p = 0; p < 10; ++p) {
        QLabel *label = m_pairLabels[size_t(p)];
        // A label number of 0 stands for no text and must not be looked up.
        label->setText(v.pairLabels[size_t(p)] ? QString::fromStdString(m_texts.uiText(v.pairLabels[size_t(p)])) : QString());
        label->setStyleSheet(QLatin1String(v.knownKind[size_t(p)] ? kKnownKind : kOtherKind));
    }
    for (int n = 0; n < 20; ++n)
        m_paired.addresses[size_t(n)]->setStyleSheet(QLatin1String(v.wrongKind[size_t(n)] ? kWrongKind : kInputStyle));
    // Of the three header addresses only the middle one, slot 21, can be marked by the view.
    m_paired.addresses[21]->setStyleSheet(QLatin1String(v.headerWrongKind ? kWrongKind : kInputStyle));
}

// Empties one form and leaves the other untouched, including its displays.
void ChannelPage::clear(Variant variant)
{
    VariantGadgets &g = gadgets(variant);
    for (int i = 0; i < 23; ++i) {
        g.addresses[size_t(i)]->clear();
        // Done for all 23 fields, because a view does not restyle header slots 20 and 22.
        g.addresses[size_t(i)]->setStyleSheet(QLatin1String(kInputStyle));
        // Index -1 means no entry is chosen, so fields() then gives an empty function text.
        g.functions[size_t(i)]->setCurrentIndex(-1);
    }
    g.extra->clear();
    g.version->clear();
    if (variant == SplitTables) {
        // A default view is shown instead of clearing each display, which also takes any mismatch
        // colour off the count displays in the paired case below.
        showSplitView({});
    } else {
        showPairedView({});
        // Emptied outright, so that the labels are blank whatever numbers a default view carries.
        for (QLabel *label : m_pairLabels)
            label->clear();
    }
}

// Clears the form first, so the channels end up empty and only the header rows and the extra field
// hold values. The lists must have been filled by retranslate, as the function is chosen by its
// text.
void ChannelPage::setDefaults(Variant variant)
{
    clear(variant);
    VariantGadgets &g = gadgets(variant);
    const char *addresses[3] = {"11", "10", "12"};
    // The same text goes to all three header rows. Each number lies within the range common to its
    // form's header lists: 155 in 151 to 164, 655 in 651 to 664.
    const QString item = QString::fromStdString(m_texts.uiText(variant == SplitTables ? 155 : 655));
    for (int h = 0; h < 3; ++h) {
        g.addresses[size_t(20 + h)]->setText(QLatin1String(addresses[h]));
        setChoiceText(g.functions[size_t(20 + h)], item);
    }
    g.extra->setText(QStringLiteral("12"));
    g.addresses[20]->setFocus();
}

} // namespace busconf::ui
