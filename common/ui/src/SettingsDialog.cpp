/*
 * Builds the settings dialog page by page, collects what was entered, hands it to the host and
 * opens or closes the dialog on request. The constructor copies the preferences into m_form, and
 * the pages give their widgets object names, by which form(), fillBauds and ClientServerMode find
 * them later. apply() passes form() to the host and shows the checks that failed. Client rows and
 * device paths are changed in m_form directly, so form() starts from a copy of it. SettingsWindow
 * holds the open dialog and signals when it opens and when it is destroyed.
 */
#include "common/ui/SettingsDialog.h"
#include "common/ui/QtStrings.h"
#include "common/ReadProblem.h"

#include "common/ui/WindowHelpers.h"
#include "common/ui/WindowPlacement.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace common::ui {

namespace {

// The heading of the bus-line page's SX-bus column.
constexpr int kSxBusHeadingText = 184;

using common::ui::qs;

// Pads to two digits: 3 gives "03" and 12 stays "12". The widget names of the COM port page are
// built with it, so the lookups must use it too.
QString two(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// The desk keys of the operating-state switches, in the order of DeskDialogValues.
const char *const kAutoloadKeys[7] = {"Block", "Weiche", "Signal", "Fahrplan", "Fahrstrasse", "Taster", "Bus"};
// The index is also that of desk.end, and the key is part of the object name after "Ende.". Moving
// a key would tie a box to another switch.
const char *const kEndKeys[9] = {"Block", "BlockBelegt", "Weiche", "Signal", "Fahrplan",
                                 "Fahrstrasse", "Taster", "Bus", "Wartung"};
// Index 7 is a check box and the others are text fields, which is why form() leaves 7 out of its
// text loop.
const char *const kAutoDriveKeys[9] = {"WarteZeit", "AnfahrSpeed", "AnfahrFS", "BlockSpeed", "BlockFs",
                                       "AnfahrDel", "AbbremsDel", "FSWarten", "FSWartenZeit"};

} // namespace

QString SettingsDialog::text(int n) const
{
    return qs(m_texts.setupText(n));
}

SettingsDialog::SettingsDialog(GeneralPreferences &prefs, const LanguageTexts &texts, SettingsHost &host,
                               const SettingsContext &context, QWidget *owner)
    : QDialog(owner), m_prefs(prefs), m_texts(texts), m_host(host), m_context(context),
      m_form(SettingsForm::fromPreferences(prefs, context.desk, context.openDiagram, context.openTimetable))
{
    setObjectName(QStringLiteral("SettingsDialog"));
    // Closing deletes the dialog, so it must be created with new, as OpenSettingsDialog does.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(QStringLiteral("   KALVORA ") + text(1));
    // apply() reports through this function. The box blocks until it is dismissed, so several
    // messages come one after the other.
    message = [this](const QString &title, const QString &text) { QMessageBox::warning(this, title, text); };

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SettingsPages"));
    // Every tab's name shows whole while the row fits the screen: no scroll arrows and no
    // eliding, so the tab row's width is the least the dialog takes (fitTabsToScreen).
    m_tabs->setUsesScrollButtons(false);
    m_tabs->setElideMode(Qt::ElideNone);
    // The order of the tabs must agree with NetworkPage, the index that apply() brings to the
    // front.
    m_tabs->addTab(buildAutoStartPage(), text(6));
    m_tabs->addTab(buildColourPage(), text(23));
    m_tabs->addTab(buildDrawingPage(), text(161));
    m_tabs->addTab(buildTurnoutPage(), text(175));
    m_tabs->addTab(buildSignalPage(), text(66));
    m_tabs->addTab(buildBusLinePage(), QStringLiteral(" ") + text(74) + QStringLiteral(" "));
    m_tabs->addTab(buildComPortPage(), text(79));
    m_tabs->addTab(buildAutoRunPage(), text(190));
    m_tabs->addTab(buildNetworkPage(), text(89));
    m_tabs->addTab(buildExitPage(), text(113));

    auto *applyButton = new QPushButton(text(2), this);
    applyButton->setObjectName(QStringLiteral("Apply"));
    SetGadgetToolTip(this, applyButton, text(3));
    auto *closeButton = new QPushButton(text(4), this);
    closeButton->setObjectName(QStringLiteral("Close"));
    SetGadgetToolTip(this, closeButton, text(5));
    auto *helpButton = new QPushButton(text(160), this);
    helpButton->setObjectName(QStringLiteral("Help"));
    auto *devicesButton = new QPushButton(text(kDeviceManagerText), this);
    devicesButton->setObjectName(QStringLiteral("DeviceManager"));
    connect(applyButton, &QPushButton::clicked, this, &SettingsDialog::apply);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    connect(helpButton, &QPushButton::clicked, this, [this] { m_host.openHelp(); });
    connect(devicesButton, &QPushButton::clicked, this, &SettingsDialog::showDeviceMap);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(applyButton);
    buttons->addWidget(closeButton);
    buttons->addStretch();
    buttons->addWidget(helpButton);
    buttons->addWidget(devicesButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(buttons);
    // All pages must exist by now, because the widgets of the COM port and network pages are
    // looked up and used without a null test.
    ClientServerMode(true);
    // Return anywhere in the dialog applies, as the Apply button does; no other button (a file
    // requester's, a client's) is ever pressed by Return.
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setAutoDefault(false);
    applyButton->setDefault(true);
    // Comes last, since it measures the least width of the finished layout.
    fitTabsToScreen();
}

void SettingsDialog::fitTabsToScreen()
{
    // A tab text may be 200 characters long: a row of whole tabs wider than the screen would
    // push the dialog and its buttons off it. The widest texts are then cut to one common
    // width, the least cut that lets the row fit (the window's frame included); the others
    // stay whole, and a cut tab shows its whole text as its tip.
    constexpr int kFrameAllowance = 16;
    const ScreenRect screen = primaryScreenRect();
    // How many pixels the dialog is too wide. A least width of 1400 on a screen of 1280 gives 1400
    // - 1264 = 136.
    const int excess = layout()->minimumSize().width() - (screen.width - kFrameAllowance);
    if (screen.width <= 0 || excess <= 0)
        return;
    QTabBar *bar = m_tabs->tabBar();
    const QFontMetrics metrics(bar->font());
    std::vector<int> widths;
    for (int i = 0; i < bar->count(); ++i)
        widths.push_back(metrics.horizontalAdvance(bar->tabText(i)));
    // The sum of the text widths with each held to cap. It never falls as cap grows, which the
    // search below relies on.
    auto cutTo = [&widths](int cap) {
        int sum = 0;
        for (int w : widths)
            sum += std::min(w, cap);
        return sum;
    };
    int total = 0;
    for (int w : widths)
        total += w;
    // The padding of the tabs is not in widths, but a text cut by some pixels narrows its tab by
    // about as many, so the excess comes off the sum of the texts.
    const int target = total - excess;
    int cap = 0;
    // Binary search for the greatest cap that fits. Widths 100, 60 and 40 with a target of 150
    // give 55, as 55 + 55 + 40 is 150 and 56 would give 152. Rounding middle up is needed: rounded
    // down, it would equal cap once high is cap + 1, and the loop would not end.
    for (int high = *std::max_element(widths.begin(), widths.end()); cap < high;) {
        const int middle = (cap + high + 1) / 2;
        if (cutTo(middle) <= target)
            cap = middle;
        else
            high = middle - 1;
    }
    for (int i = 0; i < bar->count(); ++i) {
        if (widths[size_t(i)] <= cap)
            continue;
        // The whole text must be read before setTabText replaces it, or the tip would show the cut
        // one.
        const QString whole = bar->tabText(i);
        bar->setTabText(i, metrics.elidedText(whole, Qt::ElideRight, cap));
        bar->setTabToolTip(i, whole);
    }
    // Should the row still not fit (a screen narrower than the shortest texts), it scrolls.
    if (cutTo(cap) > target)
        m_tabs->setUsesScrollButtons(true);
    // The tab widget's size hint has changed; the layout is worked out again at once, so that the
    // dialog is sized afterwards with the narrower row.
    m_tabs->updateGeometry();
    layout()->activate();
}

// A label or tip of 0 means none. The key becomes the object name by which form() reads the box,
// so the two must be spelled alike. The box has no parent until the caller puts it into a layout.
QCheckBox *SettingsDialog::check(const QString &key, int label, int tip, bool on)
{
    auto *box = new QCheckBox(label ? text(label) : QString());
    box->setObjectName(key);
    box->setChecked(on);
    if (tip)
        SetGadgetToolTip(this, box, text(tip));
    return box;
}

// The key becomes the object name, as in check(). digitsOnly keeps other characters from being
// typed, but still allows an empty field and sets no limit to the value. A maxLength of 0 leaves
// the length alone, and one of 1 to 8 also narrows the field.
QLineEdit *SettingsDialog::field(const QString &key, const std::string &value, int tip, bool digitsOnly, int maxLength)
{
    auto *edit = new QLineEdit(qs(value));
    edit->setObjectName(key);
    if (digitsOnly)
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    // QLineEdit also cuts the text it already holds: a stored "12345" with a limit of 3 shows as
    // "123", and form() then returns that.
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    if (maxLength > 0 && maxLength <= 8)
        edit->setMaximumWidth(90); // a short number or value, not a path
    if (tip)
        SetGadgetToolTip(this, edit, text(tip));
    return edit;
}

QWidget *SettingsDialog::buildAutoStartPage()
{
    auto *page = new QWidget(this); // parented at once, so findChild sees its fields
    auto *v = new QVBoxLayout(page);

    auto *diagramFrame = new QGroupBox(text(7));
    auto *g1 = new QGridLayout(diagramFrame);
    g1->addWidget(check(QStringLiteral("AutoLoadGP"), 8, 9, m_form.autoLoadGP), 0, 0);
    // At most two digits; the width set on the next line overrides the 90 pixels from field().
    auto *startPage = field(QStringLiteral("AutoLoadBld"), m_form.autoLoadBld, 0, true, 2);
    startPage->setMaximumWidth(40);
    g1->addWidget(new QLabel(text(11)), 0, 1);
    g1->addWidget(startPage, 0, 2);
    auto *chooseDiagram = new QPushButton(text(12));
    chooseDiagram->setObjectName(QStringLiteral("ChooseDiagram"));
    SetGadgetToolTip(this, chooseDiagram, text(13));
    g1->addWidget(chooseDiagram, 0, 3);
    g1->addWidget(field(QStringLiteral("AutoLoadBWS"), m_form.autoLoadBWS, 14, false), 1, 0, 1, 4);
    v->addWidget(diagramFrame);

    auto *timetableFrame = new QGroupBox(text(15));
    auto *g2 = new QGridLayout(timetableFrame);
    g2->addWidget(check(QStringLiteral("AutoLoadFP"), 8, 16, m_form.autoLoadFP), 0, 0);
    g2->addWidget(check(QStringLiteral("AutoLoadDo"), 17, 18, m_form.autoLoadDo), 0, 1);
    g2->addWidget(check(QStringLiteral("AutoLoadZe"), 19, 20, m_form.autoLoadZe), 0, 2);
    auto *chooseTimetable = new QPushButton(text(12));
    chooseTimetable->setObjectName(QStringLiteral("ChooseTimetable"));
    SetGadgetToolTip(this, chooseTimetable, text(21));
    g2->addWidget(chooseTimetable, 0, 3);
    g2->addWidget(field(QStringLiteral("AutoLoadFP3"), m_form.autoLoadFP3, 22, false), 1, 0, 1, 4);
    v->addWidget(timetableFrame);

    // ChooseLayoutFile: the requester starts at the field's path.
    auto choose = [this](bool diagram) {
        // The field is looked up at the click, when it has long been part of the dialog. The flag
        // picks the diagram's path or the timetable's.
        auto *edit = findChild<QLineEdit *>(diagram ? QStringLiteral("AutoLoadBWS") : QStringLiteral("AutoLoadFP3"));
        // A stored path is relative to the data folder, never to the process's working folder;
        // an empty field starts in the data folder.
        const std::string typed = edit->text().trimmed().toStdString();
        const QString start = qs(typed.empty() ? m_context.dataFolder : storedPathInFolder(m_context.dataFolder, typed));
        const QString chosen = m_host.chooseLayoutFile(diagram, start);
        // An empty answer means nothing was chosen, and the field keeps its path.
        if (chosen.isEmpty())
            return;
        // Without a data folder there is nothing to relate the path to, so it is kept as chosen.
        edit->setText(m_context.dataFolder.empty()
                          ? chosen
                          : QString::fromStdString(pathForPreferences(m_context.dataFolder, chosen.toStdString())));
    };
    connect(chooseDiagram, &QPushButton::clicked, this, [choose] { choose(true); });
    connect(chooseTimetable, &QPushButton::clicked, this, [choose] { choose(false); });

    auto *stateFrame = new QGroupBox(text(150));
    auto *g3 = new QGridLayout(stateFrame);
    // Top to bottom: Block, Weiche, Signal, Taster, Fahrstrasse, Fahrplan, Bus.
    const int order[7] = {0, 1, 2, 5, 4, 3, 6};
    for (int row = 0; row < 7; ++row) {
        // Texts follow the row, while key and value follow i. Row 3 shows entry 5, Taster, with
        // label 139 and tip 146, in grid row 3 of column 0; row 4 shows entry 4, Fahrstrasse, in
        // grid row 0 of column 1.
        const int i = order[row];
        g3->addWidget(check(QStringLiteral("Autoload.") + QLatin1String(kAutoloadKeys[i]), 136 + row, 143 + row,
                            m_form.desk.autoload[size_t(i)] != 0),
                      row % 4, row / 4);
    }
    v->addWidget(stateFrame);
    v->addStretch();
    return page;
}

QWidget *SettingsDialog::buildDrawingPage()
{
    auto *page = new QWidget(this);
    auto *v = new QVBoxLayout(page);
    auto *drawing = new QGroupBox(QStringLiteral(" ") + text(48) + QStringLiteral(" "));
    auto *g = new QGridLayout(drawing);
    g->addWidget(check(QStringLiteral("LNAnz"), 49, 50, m_form.lnAnz), 0, 0, 1, 2);
    g->addWidget(check(QStringLiteral("Pfeil"), 51, 52, m_form.pfeil), 1, 0, 1, 2);
    g->addWidget(new QLabel(text(53)), 2, 0);
    g->addWidget(field(QStringLiteral("Verz"), m_form.verz, 54, false, 8), 2, 1);
    // The range comes before the value, so a stored width is held to 1 to 15 rather than to the
    // default range of QSpinBox. The signals are connected after setValue, so building the page
    // sets off no redraw.
    auto spin = [this](const QString &key, int value, int tip) {
        auto *s = new QSpinBox;
        s->setObjectName(key);
        s->setRange(1, 15);
        s->setValue(value);
        s->setMaximumWidth(90);
        SetGadgetToolTip(this, s, text(tip));
        // The widths enter the pictures of both pages, so each change redraws both.
        connect(s, &QSpinBox::valueChanged, this, &SettingsDialog::drawLineWidthPreview);
        connect(s, &QSpinBox::valueChanged, this, &SettingsDialog::DrawColourPreview);
        return s;
    };
    g->addWidget(new QLabel(text(55)), 3, 0);
    g->addWidget(spin(QStringLiteral("Dicke"), m_form.dicke, 56), 3, 1);
    g->addWidget(new QLabel(text(162)), 4, 0);
    g->addWidget(spin(QStringLiteral("WDicke"), m_form.wDicke, 163), 4, 1);
    m_lineWidthPreview = new QLabel;
    m_lineWidthPreview->setObjectName(QStringLiteral("LineWidthPreview"));
    m_lineWidthPreview->setFixedSize(100, 50);
    // Spans the five rows of settings at its left, rows 0 to 4.
    g->addWidget(m_lineWidthPreview, 0, 2, 5, 1, Qt::AlignCenter);
    g->setColumnStretch(3, 1);
    v->addWidget(drawing);

    auto *timers = new QGroupBox(text(164));
    auto *f = new QGridLayout(timers);
    auto *cycle = new QSpinBox;
    cycle->setObjectName(QStringLiteral("F-Timer"));
    // Set before the value, for the same reason as the line widths: a stored value is held to 0 to
    // 10.
    cycle->setRange(0, 10);
    cycle->setMaximumWidth(90);
    cycle->setValue(m_form.fTimer);
    SetGadgetToolTip(this, cycle, text(170));
    f->addWidget(new QLabel(text(165)), 0, 0);
    f->addWidget(cycle, 0, 1);
    // ClampNumericField: the typed value is held at the field's limits as it changes.
    auto timer = [this](const QString &key, const std::string &value, int tip) {
        // digitsOnly is off because these fields take a validator of their own, which also allows
        // a leading minus. The validator limits the characters and clampTimerField the value.
        auto *edit = field(key, value, tip, false, 6);
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*")), edit));
        // textEdited is sent for the user's typing but not for setText, so the correction does not
        // call this handler again.
        connect(edit, &QLineEdit::textEdited, this, [edit, key](const QString &typed) {
            const QString held = qs(clampTimerField(key.toStdString(), typed.toStdString()));
            // Text that is already within the limits is left alone, since setText would move the
            // cursor to the end.
            if (held != typed)
                edit->setText(held);
        });
        return edit;
    };
    f->addWidget(new QLabel(text(166)), 1, 0);
    f->addWidget(timer(QStringLiteral("S-Timer"), m_form.sTimer, 171), 1, 1);
    f->addWidget(new QLabel(text(167)), 2, 0);
    f->addWidget(timer(QStringLiteral("M-Timer"), m_form.mTimer, 172), 2, 1);
    f->addWidget(new QLabel(text(168)), 3, 0);
    f->addWidget(timer(QStringLiteral("L-Delay"), m_form.lDelay, 173), 3, 1);
    f->setColumnStretch(2, 1);
    v->addWidget(timers);
    v->addStretch();
    // The spin boxes are part of the dialog by now, so lineWidths reads their values.
    drawLineWidthPreview();
    return page;
}

QWidget *SettingsDialog::buildTurnoutPage()
{
    auto *page = new QWidget(this);
    auto *v = new QVBoxLayout(page);
    auto *turnouts = new QGroupBox(QStringLiteral(" ") + text(57) + QStringLiteral(" "));
    auto *g = new QGridLayout(turnouts);
    g->addWidget(new QLabel(text(58)), 0, 0);
    // At most three digits, so 0 to 999 or an empty field; the same holds for ZeitMotor.
    g->addWidget(field(QStringLiteral("ZeitSpule"), m_form.zeitSpule, 60, true, 3), 0, 1);
    g->addWidget(new QLabel(text(59)), 1, 0);
    g->addWidget(field(QStringLiteral("ZeitMotor"), m_form.zeitMotor, 61, true, 3), 1, 1);
    g->addWidget(check(QStringLiteral("RMAus"), 62, 63, m_form.rmAus), 2, 0, 1, 2);
    g->addWidget(check(QStringLiteral("Drehen"), 64, 65, m_form.drehen), 3, 0, 1, 2);
    g->setColumnStretch(2, 1);
    v->addWidget(turnouts);
    auto *ctrl = new QGroupBox(text(176));
    auto *c = new QVBoxLayout(ctrl);
    // These two belong to the desk values, not to the preferences' own fields, so form() writes
    // them back to f.desk.
    c->addWidget(check(QStringLiteral("StrgA"), 177, 0, m_form.desk.strgA != 0));
    c->addWidget(check(QStringLiteral("StrgZ"), 178, 0, m_form.desk.strgZ != 0));
    v->addWidget(ctrl);
    v->addStretch();
    return page;
}

QWidget *SettingsDialog::buildSignalPage()
{
    auto *page = new QWidget(this);
    auto *v = new QVBoxLayout(page);
    // The underscore is needed, because signals is a macro of Qt.
    auto *signals_ = new QGroupBox(text(67));
    auto *g = new QGridLayout(signals_);
    g->addWidget(new QLabel(text(68)), 0, 0);
    g->addWidget(check(QStringLiteral("SigSchalten"), 69, 0, m_form.sigSchalten), 0, 1, 1, 2);
    g->addWidget(new QLabel(text(70)), 1, 0);
    // Takes any text of up to 8 characters. The check is left to the host, and apply() has a
    // message of its own for this field.
    g->addWidget(field(QStringLiteral("SigZeit"), m_form.sigZeit, 0, false, 8), 1, 1);
    g->addWidget(new QLabel(text(71)), 1, 2);
    g->setColumnStretch(3, 1);
    v->addWidget(signals_);

    auto *buttons = new QGroupBox(text(72));
    auto *b = new QHBoxLayout(buttons);
    b->addWidget(new QLabel(text(73)));
    auto *size = new QComboBox;
    size->setObjectName(QStringLiteral("Size"));
    // The sizes 6, 8 and so on up to 22, each with its number as item data, so that form() reads
    // the size and not the position.
    for (int n = 6; n <= 22; n += 2)
        size->addItem(QString::number(n), n);
    // A stored size that is not offered, such as 7, is not found and falls back to 10.
    const int at = size->findData(m_form.tasterSize);
    size->setCurrentIndex(at >= 0 ? at : size->findData(10));
    b->addWidget(size);
    b->addStretch();
    v->addWidget(buttons);

    auto *mouse = new QGroupBox(text(179));
    auto *m = new QGridLayout(mouse);
    m->addWidget(new QLabel(text(152)), 0, 0);
    m->addWidget(check(QStringLiteral("Strg"), 153, 0, m_form.fsMausStrg), 0, 1);
    m->addWidget(new QLabel(text(154)), 1, 0);
    m->addWidget(field(QStringLiteral("Zeit"), m_form.fsMausZeit, 0, true, 3), 1, 1);
    m->setColumnStretch(2, 1);
    v->addWidget(mouse);
    v->addStretch();
    return page;
}

QWidget *SettingsDialog::buildBusLinePage()
{
    auto *page = new QWidget(this);
    auto *g = new QGridLayout(page);
    g->addWidget(new QLabel(text(76)), 0, 1);
    g->addWidget(new QLabel(text(182)), 0, 2);
    // The column of the check boxes that put a line on the interface's SX bus 1.
    auto *sxBusHeading = new QLabel(text(kSxBusHeadingText));
    sxBusHeading->setObjectName(QStringLiteral("SxBusHeading"));
    g->addWidget(sxBusHeading, 0, 3);
    // The first entry is blank and carries 0, for no port; the others carry their port number. A
    // port that is not offered gives -1 from findData, and the maximum with 0 turns that into the
    // blank entry.
    auto portBox = [](const QString &key, int port) {
        auto *box = new QComboBox;
        box->setObjectName(key);
        box->addItem(QString(), 0);
        for (int n = 1; n <= kComPortCount; ++n)
            box->addItem(QString::number(n), n);
        box->setCurrentIndex(std::max(0, box->findData(port)));
        return box;
    };
    const BusLineMapEntry &loco = m_form.busLines[0];
    g->addWidget(new QLabel(text(75)), 1, 0);
    auto *locoPort = portBox(QStringLiteral("Bus0Com"), loco.comPort);
    SetGadgetToolTip(this, locoPort, text(112) + text(109));
    g->addWidget(locoPort, 1, 1);
    // Ticked whatever is stored. form() reads disabled boxes too, so the line is handed on as
    // enabled.
    auto *locoOn = check(QStringLiteral("Bus0Akt"), 0, 0, true);
    locoOn->setEnabled(false); // the loco line is always in use
    g->addWidget(locoOn, 1, 2);
    for (int n = 1; n < kBusLineCount; ++n) {
        const BusLineMapEntry &line = m_form.busLines[size_t(n)];
        const QString bus = QStringLiteral("Bus%1").arg(n);
        g->addWidget(new QLabel(text(74) + QStringLiteral(" %1").arg(n) + text(77)), n + 1, 0);
        auto *port = portBox(bus + QStringLiteral("Com"), line.comPort);
        SetGadgetToolTip(this, port, text(108) + QStringLiteral(" %1").arg(n) + text(109));
        g->addWidget(port, n + 1, 1);
        auto *on = check(bus + QStringLiteral("Akt"), 0, 0, line.enabled != 0);
        SetGadgetToolTip(this, on, text(110) + QStringLiteral(" %1").arg(n) + text(83));
        g->addWidget(on, n + 1, 2);
        auto *sx = check(bus + QStringLiteral("SX1"), 0, 0, line.sxBus != 0);
        SetGadgetToolTip(this, sx, text(110) + QStringLiteral(" %1").arg(n) + text(180));
        g->addWidget(sx, n + 1, 3);
    }
    auto *present = new QLabel(text(78) + QStringLiteral("  ") + qs(presentPortsText(m_context.portPresent)));
    // showPortsOfDevices finds the label by this name and renews its text after a change of
    // devices.
    present->setObjectName(QStringLiteral("PresentPorts"));
    present->setStyleSheet(QStringLiteral("color: #0000FF;"));
    g->addWidget(present, kBusLineCount + 1, 0, 1, 4);
    // The empty row below the label takes up the spare height, so the lines stay close together at
    // the top.
    g->setRowStretch(kBusLineCount + 2, 1);
    g->setColumnStretch(4, 1);
    return page;
}

QWidget *SettingsDialog::buildComPortPage()
{
    auto *page = new QWidget(this);
    auto *g = new QGridLayout(page);
    g->addWidget(new QLabel(text(76)), 0, 0);
    g->addWidget(new QLabel(text(80)), 0, 1);
    g->addWidget(new QLabel(text(81)), 0, 2);
    for (int n = 1; n <= kComPortCount; ++n) {
        const QString key = QStringLiteral("ComPort") + two(n);
        // Port n is at index n - 1 in the arrays of the form. The box is made without a label, as
        // its text is set on the next line.
        auto *used = check(key + QStringLiteral("used"), 0, 0, m_form.portUsed[size_t(n - 1)]);
        used->setText(QStringLiteral("Com-Port %1").arg(n));
        SetGadgetToolTip(this, used, text(82) + QStringLiteral(" %1").arg(n) + text(83));
        g->addWidget(used, n, 0);
        auto *row = new QComboBox;
        row->setObjectName(key + QStringLiteral("Typ"));
        // The entries keep the order of m_context.interfaces, so the chosen index is the
        // interface's index there; fillBauds and portRow count on that.
        for (const InterfaceChoice &c : m_context.interfaces)
            row->addItem(qs(c.name));
        row->setCurrentIndex(m_form.portRow[size_t(n - 1)]);
        SetGadgetToolTip(this, row, text(84) + QStringLiteral(" %1").arg(n) + text(85));
        g->addWidget(row, n, 1);
        auto *baud = new QComboBox;
        baud->setObjectName(key + QStringLiteral("Baud"));
        SetGadgetToolTip(this, baud, text(86) + QStringLiteral(" %1").arg(n) + text(85));
        g->addWidget(baud, n, 2);
        // Must come after the baud box is in the grid, because fillBauds finds it by name among
        // the dialog's children and would do nothing for a box without a parent.
        fillBauds(n, m_form.portRow[size_t(n - 1)], m_form.portBaud[size_t(n - 1)]);
        // Another interface type offers its own baud rates, the first chosen.
        connect(row, &QComboBox::activated, this, [this, n](int index) { fillBauds(n, index, 0); });
    }
    auto *present = new QLabel(text(78) + QStringLiteral("  ") + qs(presentPortsText(m_context.portPresent)));
    present->setObjectName(QStringLiteral("PresentComPorts"));
    present->setStyleSheet(QStringLiteral("color: #0000FF;"));
    g->addWidget(present, kComPortCount + 1, 0, 1, 3);
    g->setRowStretch(kComPortCount + 2, 1);
    g->setColumnStretch(3, 1);
    return page;
}

// Refills the baud list of one port with the rates of the interface at index row and selects entry
// choice. A choice outside the list falls back to the first rate: choice 5 among three rates gives
// entry 0.
void SettingsDialog::fillBauds(int port, int row, int choice)
{
    auto *baud = findChild<QComboBox *>(QStringLiteral("ComPort") + two(port) + QStringLiteral("Baud"));
    if (!baud)
        return;
    baud->clear();
    // A row outside the interfaces, such as -1 for no selection, leaves the list empty.
    if (row >= 0 && size_t(row) < m_context.interfaces.size())
        for (int32_t rate : m_context.interfaces[size_t(row)].bauds)
            baud->addItem(QString::number(rate));
    baud->setCurrentIndex(choice >= 0 && choice < baud->count() ? choice : 0);
}

QWidget *SettingsDialog::buildAutoRunPage()
{
    auto *page = new QWidget(this);
    auto *g = new QGridLayout(page);
    // index points into kAutoDriveKeys and autoDriveText, chars is the greatest number of digits,
    // and label and unit are text numbers.
    struct Row {
        int index, chars, label, unit;
    };
    // WarteZeit, AnfahrSpeed, AnfahrFS, BlockSpeed, BlockFs, AnfahrDel, AbbremsDel.
    const Row rows[] = {{0, 2, 191, 192}, {1, 3, 193, 194}, {2, 2, 195, 196}, {3, 3, 197, 194},
                        {4, 2, 195, 196}, {5, 3, 198, 199}, {6, 3, 200, 199}};
    int r = 0;
    for (const Row &row : rows) {
        g->addWidget(new QLabel(text(row.label)), r, 0);
        auto *edit = field(QLatin1String(kAutoDriveKeys[row.index]), m_form.autoDriveText[size_t(row.index)], 0,
                           true, row.chars);
        edit->setMaximumWidth(50);
        g->addWidget(edit, r, 1);
        g->addWidget(new QLabel(text(row.unit)), r, 2);
        ++r;
    }
    // r is 7 here, after the seven rows above. The box takes row 7, and the increment leaves row 8
    // for the waiting time below it.
    g->addWidget(check(QStringLiteral("FSWarten"), 201, 0, m_form.desk.autoDrive[7] != 0), r++, 0, 1, 3);
    g->addWidget(new QLabel(text(202)), r, 0);
    // Index 8, because index 7 of the same arrays belongs to the box above.
    auto *wait = field(QStringLiteral("FSWartenZeit"), m_form.autoDriveText[8], 0, true, 2);
    wait->setMaximumWidth(50);
    g->addWidget(wait, r, 1);
    g->addWidget(new QLabel(text(192)), r, 2);
    g->setRowStretch(r + 1, 1);
    g->setColumnStretch(3, 1);
    return page;
}

QWidget *SettingsDialog::buildNetworkPage()
{
    auto *page = new QWidget(this);
    auto *v = new QVBoxLayout(page);
    auto *mode = new QGroupBox(text(90));
    auto *m = new QHBoxLayout(mode);
    auto *server = new QRadioButton(text(91));
    server->setObjectName(QStringLiteral("ServerMode"));
    SetGadgetToolTip(this, server, text(92));
    auto *client = new QRadioButton(text(93));
    client->setObjectName(QStringLiteral("ClientMode"));
    SetGadgetToolTip(this, client, text(94));
    // Server mode is shown as set and cannot be switched here, as both buttons are disabled.
    server->setChecked(true);
    server->setEnabled(false);
    client->setEnabled(false);
    m->addWidget(server);
    m->addWidget(client);
    v->addWidget(mode);

    auto *f = new QFormLayout;
    auto *serverName = field(QStringLiteral("ServerName"), m_form.serverName, 97, false);
    serverName->setMaximumWidth(220);
    auto *serverPort = field(QStringLiteral("ServerPort"), m_form.serverPort, 98, true, 5);
    serverPort->setMaximumWidth(80);
    f->addRow(text(95), serverName);
    f->addRow(text(96), serverPort);
    v->addLayout(f);

    m_clients = new QListWidget;
    m_clients->setMaximumWidth(220);
    // Room for eight rows of text plus 16 pixels; a longer list scrolls.
    m_clients->setFixedHeight(8 * m_clients->fontMetrics().height() + 16);
    m_clients->setObjectName(QStringLiteral("ClientList"));
    m_clients->setToolTip(text(99));
    v->addWidget(new QLabel(text(99)));
    v->addWidget(m_clients);
    // Runs before itemChanged is connected, so the first filling cannot write back to the form.
    fillClientList();
    // A tick goes into m_form at once, and form() hands it on with its copy. The row number serves
    // as the client's index, which holds because fillClientList adds the items in the order of
    // rows().
    connect(m_clients, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        m_form.clients.setActive(size_t(m_clients->row(item)), item->checkState() == Qt::Checked);
    });
    auto *name = field(QStringLiteral("ClientName"), std::string(), 0, false, 40);
    name->setMaximumWidth(220);
    // A click puts the name into the field, where removeClient looks for the name to remove.
    connect(m_clients, &QListWidget::itemClicked, this, [name](QListWidgetItem *item) { name->setText(item->text()); });
    v->addWidget(new QLabel(text(205)));
    auto *row = new QHBoxLayout;
    row->addWidget(name);
    auto *add = new QPushButton(text(206));
    add->setObjectName(QStringLiteral("ClientAdd"));
    auto *remove = new QPushButton(text(207));
    remove->setObjectName(QStringLiteral("ClientRemove"));
    connect(add, &QPushButton::clicked, this, &SettingsDialog::addClient);
    connect(remove, &QPushButton::clicked, this, &SettingsDialog::removeClient);
    row->addWidget(add);
    row->addWidget(remove);
    row->addStretch();
    v->addLayout(row);
    v->addStretch();
    return page;
}

// Rebuilds the whole list from m_form.clients, which is the master copy; the widget just mirrors
// it.
void SettingsDialog::fillClientList()
{
    // Setting the tick would send itemChanged and so call setActive on the clients while their
    // rows are being read.
    const QSignalBlocker block(m_clients);
    m_clients->clear();
    for (const auto &r : m_form.clients.rows()) {
        // Giving the list as parent adds the item at the end, and the list then owns it.
        auto *item = new QListWidgetItem(qs(r.name), m_clients);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(r.active ? Qt::Checked : Qt::Unchecked);
    }
}

void SettingsDialog::addClient()
{
    auto *name = findChild<QLineEdit *>(QStringLiteral("ClientName"));
    // When the name is not accepted, list and field stay as they are, so the text can be
    // corrected.
    if (m_form.clients.add(name->text().toStdString())) {
        fillClientList();
        name->clear();
    }
}

void SettingsDialog::removeClient()
{
    // The field empties with the row, so that Apply does not take the removed name back.
    auto *name = findChild<QLineEdit *>(QStringLiteral("ClientName"));
    // When nothing is removed, the typed name stays in the field.
    if (m_form.clients.remove(name->text().toStdString())) {
        fillClientList();
        name->clear();
    }
}

// Sets which controls can be used: the ports and the client list with server true, the server name
// with false. Called at the end of the constructor and again after the device window has probed
// ports.
void SettingsDialog::ClientServerMode(bool server)
{
    for (int n = 1; n <= kComPortCount; ++n) {
        const QString key = QStringLiteral("ComPort") + two(n);
        auto *used = findChild<QCheckBox *>(key + QStringLiteral("used"));
        auto *row = findChild<QComboBox *>(key + QStringLiteral("Typ"));
        auto *baud = findChild<QComboBox *>(key + QStringLiteral("Baud"));
        const bool present = m_context.portPresent[size_t(n - 1)];
        // An absent port also loses its tick, so form() returns it as unused. If the port turns up
        // later its controls are enabled again, but the tick does not come back by itself.
        if (server && !present)
            used->setChecked(false);
        // The casts give the list one common element type, which a loop over three different
        // pointer types needs.
        for (QWidget *w : {static_cast<QWidget *>(used), static_cast<QWidget *>(row), static_cast<QWidget *>(baud)})
            w->setEnabled(server && present);
    }
    findChild<QLineEdit *>(QStringLiteral("ServerName"))->setEnabled(!server);
    m_clients->setEnabled(server);
}

QWidget *SettingsDialog::buildExitPage()
{
    auto *page = new QWidget(this);
    auto *v = new QVBoxLayout(page);
    auto *intro = new QLabel(text(135));
    intro->setWordWrap(true);
    v->addWidget(intro);
    auto *state = new QGroupBox(text(114));
    auto *g = new QGridLayout(state);
    // i is the index in both kEndKeys and desk.end. The calls below follow the order of the texts
    // instead, which is why 6, 5 and 4 run backwards.
    auto end = [this](int i, int label, int tip) {
        return check(QStringLiteral("Ende.") + QLatin1String(kEndKeys[i]), label, tip, m_form.desk.end[size_t(i)] != 0);
    };
    g->addWidget(end(0, 115, 126), 0, 0, 1, 2);
    // Starts in column 1, so it is indented under the box above by the 20 pixels of column 0.
    g->addWidget(end(1, 116, 127), 1, 1);
    g->addWidget(end(2, 117, 128), 2, 0, 1, 2);
    g->addWidget(end(3, 118, 129), 3, 0, 1, 2);
    g->addWidget(end(6, 119, 130), 4, 0, 1, 2);
    g->addWidget(end(5, 120, 131), 5, 0, 1, 2);
    g->addWidget(end(4, 121, 132), 6, 0, 1, 2);
    g->setColumnMinimumWidth(0, 20);
    v->addWidget(state);
    auto *bus = new QGroupBox(text(122));
    auto *b = new QVBoxLayout(bus);
    b->addWidget(end(7, 123, 133));
    // autoEndeZE is a field of the form itself and not one of desk.end, so the box is made without
    // end() and its name lacks the "Ende." prefix.
    auto *powerOff = check(QStringLiteral("AutoEndeZE"), 183, 0, m_form.autoEndeZE);
    SetGadgetToolTip(this, powerOff, text(kPowerOffAtExitTip));
    b->addWidget(powerOff);
    v->addWidget(bus);
    auto *maintenance = new QGroupBox(text(124));
    auto *w = new QVBoxLayout(maintenance);
    w->addWidget(end(8, 125, 134));
    v->addWidget(maintenance);
    v->addStretch();
    return page;
}

// Reads the widgets into a copy of m_form. What has no widget in the dialog keeps its value from
// there, such as the device paths and the clients. m_form itself is not changed.
SettingsForm SettingsDialog::form() const
{
    SettingsForm f = m_form;
    // A missing check box counts as off and a missing text field as empty.
    auto on = [this](const QString &key) {
        auto *box = findChild<QCheckBox *>(key);
        return box && box->isChecked();
    };
    auto txt = [this](const QString &key) {
        auto *edit = findChild<QLineEdit *>(key);
        return edit ? edit->text().toStdString() : std::string();
    };
    // Spin boxes, and the combo boxes below, are used without a null test, so a renamed one would
    // crash here rather than give a default.
    auto spin = [this](const QString &key) { return findChild<QSpinBox *>(key)->value(); };
    f.autoLoadGP = on(QStringLiteral("AutoLoadGP"));
    f.autoLoadFP = on(QStringLiteral("AutoLoadFP"));
    f.autoLoadDo = on(QStringLiteral("AutoLoadDo"));
    f.autoLoadZe = on(QStringLiteral("AutoLoadZe"));
    f.autoLoadBWS = txt(QStringLiteral("AutoLoadBWS"));
    f.autoLoadFP3 = txt(QStringLiteral("AutoLoadFP3"));
    f.autoLoadBld = txt(QStringLiteral("AutoLoadBld"));
    f.dicke = spin(QStringLiteral("Dicke"));
    f.wDicke = spin(QStringLiteral("WDicke"));
    f.fTimer = spin(QStringLiteral("F-Timer"));
    f.sTimer = txt(QStringLiteral("S-Timer"));
    f.mTimer = txt(QStringLiteral("M-Timer"));
    f.lDelay = txt(QStringLiteral("L-Delay"));
    f.lnAnz = on(QStringLiteral("LNAnz"));
    f.pfeil = on(QStringLiteral("Pfeil"));
    f.verz = txt(QStringLiteral("Verz"));
    f.zeitSpule = txt(QStringLiteral("ZeitSpule"));
    f.zeitMotor = txt(QStringLiteral("ZeitMotor"));
    f.desk.strgA = on(QStringLiteral("StrgA"));
    f.desk.strgZ = on(QStringLiteral("StrgZ"));
    f.rmAus = on(QStringLiteral("RMAus"));
    f.drehen = on(QStringLiteral("Drehen"));
    f.sigSchalten = on(QStringLiteral("SigSchalten"));
    f.sigZeit = txt(QStringLiteral("SigZeit"));
    // The item data is the size itself; the index would give 0 for size 6.
    f.tasterSize = findChild<QComboBox *>(QStringLiteral("Size"))->currentData().toInt();
    f.fsMausZeit = txt(QStringLiteral("Zeit"));
    f.fsMausStrg = on(QStringLiteral("Strg"));
    // The count must agree with kEndKeys, as the one of the next loop must with kAutoloadKeys.
    for (size_t i = 0; i < 9; ++i)
        f.desk.end[i] = on(QStringLiteral("Ende.") + QLatin1String(kEndKeys[i]));
    for (size_t i = 0; i < 7; ++i)
        f.desk.autoload[i] = on(QStringLiteral("Autoload.") + QLatin1String(kAutoloadKeys[i]));
    f.autoEndeZE = on(QStringLiteral("AutoEndeZE"));
    // Index 7 has no text field and is read as a check box below.
    for (size_t i = 0; i < 9; ++i)
        if (i != 7)
            f.autoDriveText[i] = txt(QLatin1String(kAutoDriveKeys[i]));
    f.desk.autoDrive[7] = on(QStringLiteral("FSWarten"));
    for (int n = 1; n <= kComPortCount; ++n) {
        const QString key = QStringLiteral("ComPort") + two(n);
        f.portUsed[size_t(n - 1)] = on(key + QStringLiteral("used"));
        f.portRow[size_t(n - 1)] = findChild<QComboBox *>(key + QStringLiteral("Typ"))->currentIndex();
        // An empty baud list has the index -1, which is stored as 0.
        f.portBaud[size_t(n - 1)] = std::max(0, findChild<QComboBox *>(key + QStringLiteral("Baud"))->currentIndex());
    }
    for (int n = 0; n < kBusLineCount; ++n) {
        const QString bus = QStringLiteral("Bus%1").arg(n);
        BusLineMapEntry &line = f.busLines[size_t(n)];
        // The item data is the port number, with 0 for the blank entry.
        line.comPort = int8_t(findChild<QComboBox *>(bus + QStringLiteral("Com"))->currentData().toInt());
        line.enabled = on(bus + QStringLiteral("Akt"));
        line.sxBus = n == 0 ? line.sxBus : int8_t(on(bus + QStringLiteral("SX1")));
    }
    f.serverName = txt(QStringLiteral("ServerName"));
    f.serverPort = txt(QStringLiteral("ServerPort"));
    return f;
}

// Takes over a pending client name, passes the form to the host and shows what the host objects
// to. The dialog stays open in either case.
void SettingsDialog::apply()
{
    // A client name typed but not added is added now, as the Add button would; when the list
    // cannot take it, nothing is applied and the dialog says why.
    auto *clientName = findChild<QLineEdit *>(QStringLiteral("ClientName"));
    const std::string typedClient = clientName->text().trimmed().toStdString();
    // A name already in the list is passed over. That is the usual case after a click on a row,
    // which fills the field with that row's name.
    if (!typedClient.empty() && !m_form.clients.holds(typedClient)) {
        if (!m_form.clients.add(typedClient)) {
            message(text(1), qs(fillPlaceholders(m_texts.setupText(kClientNotAddedText), {typedClient})));
            // The field lies on the network page, so that page is brought up before the field gets
            // the focus.
            m_tabs->setCurrentIndex(NetworkPage);
            clientName->setFocus();
            return;
        }
        // Shows the new row. The name stays in the field, and the next apply() passes it over
        // because the list then holds it.
        fillClientList();
    }
    // An empty answer means that the settings were accepted.
    const std::vector<SettingsProblem> problems = m_host.applySettings(form());
    if (problems.empty()) {
        m_applied = true;
        return;
    }
    // Each failed check shows its message in order; the last one's field gets the focus.
    for (const SettingsProblem &p : problems) {
        // This local text hides the member function of the same name, hence this->message below.
        QString message = qs(fillPlaceholders(m_texts.setupText(p.setupText), p.values));
        // Text 101 is finished here: what was typed in SigZeit and then text 102 are put behind
        // it.
        if (p.setupText == 101)
            message += findChild<QLineEdit *>(QStringLiteral("SigZeit"))->text() + text(102);
        this->message(text(1), message);
    }
    // problems is not empty here, so back() is valid. A field name that matches no widget leaves
    // page and focus alone.
    if (auto *w = findChild<QWidget *>(qs(problems.back().field))) {
        // The page that contains the field is found by ancestry and brought to the front first, so
        // that the field is visible when it gets the focus.
        for (int i = 0; i < m_tabs->count(); ++i)
            if (m_tabs->widget(i)->isAncestorOf(w))
                m_tabs->setCurrentIndex(i);
        w->setFocus();
    }
}

// The place is stored first, while the window still has it, under the number that
// OpenSettingsDialog restores from. Afterwards the host and the listeners are told, before the
// base class handles the event.
void SettingsDialog::closeEvent(QCloseEvent *event)
{
    StoreWindowGeometry(this, m_prefs.windows, kWindowNumber);
    m_host.settingsClosed();
    Q_EMIT closedWithoutApply();
    QDialog::closeEvent(event);
}

SettingsWindow::SettingsWindow(GeneralPreferences &prefs, const LanguageTexts &texts, SettingsHost &host)
    : m_prefs(prefs), m_texts(texts), m_host(host)
{
    // The owner is passed along because this warning can come when there is no settings dialog to
    // be its parent.
    warn = [](QWidget *owner, const QString &title, const QString &text) {
        QMessageBox::warning(owner, title, text);
    };
}

// Works as a switch: the first call opens the dialog and returns it, and a call while it is open
// closes it and returns null. While a timetable runs it warns and returns m_dialog as it stands,
// so nothing is opened or closed.
SettingsDialog *SettingsWindow::OpenSettingsDialog(QWidget *owner, bool ctrlHeld)
{
    const SettingsContext context = m_host.settingsContext();
    if (context.timetableRunning) {
        warn(owner, qs(m_texts.setupText(1)), qs(m_texts.setupText(SettingsDialog::kTimetableRunningText)));
        return m_dialog;
    }
    if (m_dialog) {
        close();
        return nullptr;
    }
    auto *dialog = new SettingsDialog(m_prefs, m_texts, m_host, context, owner);
    m_dialog = dialog;
    // Sent when the dialog is really deleted, after the close and not during it. With this as
    // context, the connection ends if the SettingsWindow goes first.
    connect(dialog, &QObject::destroyed, this, [this] { Q_EMIT openChanged(false); });
    // Set before the restore, so that a stored size can replace it.
    dialog->resize(430, 425);
    restoreWindowGeometry(dialog, m_prefs.windows, SettingsDialog::kWindowNumber);
    const ScreenRect screen = primaryScreenRect();
    // Centres the dialog in place of the restored position: 430 pixels on a screen of 1920
    // starting at 0 give x = 745. The size is kept.
    if (ctrlHeld)
        dialog->move(screen.x + (screen.width - dialog->width()) / 2, screen.y + (screen.height - dialog->height()) / 2);
    // A dialog wider than its stored place leaves room for (its row of tabs) stays on the screen.
    if (screen.width > 0 && dialog->x() + dialog->width() > screen.x + screen.width)
        dialog->move(std::max(screen.x, screen.x + screen.width - dialog->width()), dialog->y());
    // Shown after all moves, so the dialog does not jump on the screen.
    dialog->show();
    Q_EMIT openChanged(true);
    return dialog;
}

// Does nothing without an open dialog. Otherwise the dialog goes through closeEvent, which stores
// its place.
void SettingsWindow::close()
{
    if (m_dialog)
        m_dialog->close();
}

// Loads the setup texts and passes each message of the load to the caller's function. The load
// also runs when that function is empty; its messages are then dropped here.
void LoadSetupTextsSaying(common::LanguageTexts &texts,
                          const std::function<void(const QString &title, const QString &text)> &message,
                          common::LogSink &log)
{
    for (const std::string &m : texts.LoadSetupLanguageFile(log).messages)
        if (message)
            message(QString::fromLatin1(common::kLanguageErrorTitle), QString::fromStdString(m));
}

} // namespace common::ui
