/*
 * Adds the programming controls to the loco editor form and runs the decoder actions on a worker
 * thread. The programming code is given the panel as its view and prompts; callbacks that touch
 * widgets go through onGui, which runs them on the GUI thread while the worker waits. start
 * disables the controls and launches the thread, and a queued finishRun joins it and enables them
 * again, so one action runs at a time. Ending early raises m_abort before joining, because the
 * worker may be waiting for the very thread that joins it. The table and map windows can vanish at
 * any time between calls, so their pointers are tested before use.
 */
#include "ProgrammingPanel.h"
#include "common/ui/QtStrings.h"

#include "common/ui/GuiCall.h"
#include "common/ui/WindowHelpers.h"
#include "common/TextLines.h"
#include "common/Val.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>


namespace locobase::ui {

namespace {

using common::ui::qs;

using common::ui::ss;

// Gadgets 547..550 are the options of bits 5, 7, 6, 8.
constexpr int kOptionBits[] = {5, 7, 6, 8};

// Takes digits only and may be left empty. The field has no parent until a layout adopts it, so
// the caller has to place it.
QLineEdit *digitField(int maxLength)
{
    auto *e = new QLineEdit;
    e->setMaxLength(maxLength);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    return e;
}

} // namespace

// ---------------------------------------------------------------- progress window

ProgressDialog::ProgressDialog(const QString &title, bool withCancel, const QString &cancelCaption,
                               std::atomic<bool> &cancel, QWidget *owner)
    : QDialog(owner, Qt::Tool)
{
    setObjectName(QStringLiteral("ProgrammingProgress"));
    setWindowTitle(title);
    // Blocks input to the program's other windows, while show() still returns at once and lets the
    // run go on.
    setWindowModality(Qt::ApplicationModal);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(224, 224, 224));
    setPalette(p);
    setAutoFillBackground(true);
    m_bar = new QProgressBar;
    m_bar->setRange(0, 100);
    m_bar->setTextVisible(false);
    m_status = new QLabel;
    m_status->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_bar);
    layout->addWidget(m_status);
    if (withCancel) {
        auto *button = new QPushButton(cancelCaption);
        button->setObjectName(QStringLiteral("ProgrammingCancel"));
        // The button only raises the flag and leaves the window open; stopping is up to the code
        // that looks at the flag. It is captured by reference, so it has to outlive this dialog,
        // and it is atomic because it is set on the GUI thread while a worker runs.
        connect(button, &QPushButton::clicked, this, [&cancel] { cancel = true; });
        layout->addWidget(button, 0, Qt::AlignHCenter);
    }
    // A fixed width keeps the window from changing size with each status text.
    setFixedWidth(320);
}

void ProgressDialog::showStatus(const QString &text)
{
    m_status->setText(text);
}

void ProgressDialog::showProgress(int percent)
{
    // QProgressBar ignores a value outside its range, so without the clamp a 104 would leave the
    // bar where it was instead of filling it.
    m_bar->setValue(std::clamp(percent, 0, 100));
}

QString ProgressDialog::statusText() const
{
    return m_status->text();
}

void ProgressDialog::closeEvent(QCloseEvent *event)
{
    // The sequence closes the window; its close box does not stop the station.
    event->ignore();
}

// ---------------------------------------------------------------- the panel

ProgrammingPanel::ProgrammingPanel(LocoEditorForm &form, const LocoTexts &ui, const ProgTexts &prog,
                                   ParameterTables &tables, ProgrammingStation &station, platform::Clock &clock,
                                   Hooks hooks, QObject *parent)
    : QObject(parent), m_form(form), m_ui(ui), m_prog(prog), m_tables(tables), m_hooks(std::move(hooks)),
      m_programmer(station, *this, clock, ui, prog), m_actions(m_programmer, *this, tables, m_table),
      m_sx1(m_programmer, *this)
{
    // The controls have to exist before showFormat, which sets their visibility and fills the
    // parameter list.
    build();
    showFormat(0);
}

ProgrammingPanel::~ProgrammingPanel()
{
    // The thread has to be joined before the members go: destroying a std::thread that is still
    // joinable ends the program.
    shutDown();
}

// Raises m_abort before joining. A worker inside onGui waits for this thread, and without the flag
// each would wait for the other. A second call finds no thread to join and no progress window to
// delete.
void ProgrammingPanel::shutDown()
{
    m_abort = true;
    if (m_worker.joinable())
        m_worker.join();
    m_exitStop.disarm();
    // A run that was cut short may not have got as far as closing its progress window.
    if (m_progress)
        delete m_progress.data();
}

// Puts the controls into the grids of the form's two panels. Both panels need a QGridLayout by
// then, since the results of the casts are used without a check.
void ProgrammingPanel::build()
{
    const auto t = [this](int n) { return qs(m_ui.text(n)); };
    const auto tip = [this](QWidget *w, int n) { common::ui::SetGadgetToolTip(&m_form, w, qs(m_ui.text(n))); };
    const auto button = [&](int caption, int tipText) {
        auto *b = new QPushButton(t(caption));
        tip(b, tipText);
        return b;
    };

    // The parameter panel.
    auto *g = qobject_cast<QGridLayout *>(m_form.parameterPanel()->layout());
    m_addressLabel = new QLabel(t(315));
    m_address = digitField(4);
    m_address->setObjectName(QStringLiteral("DecoderAddress"));
    m_address->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 150);"));
    m_address->setMaximumWidth(60);
    m_readAddress = button(316, 321);
    m_writeAddress = button(317, 322);
    m_tableButton = button(320, 325);
    m_parameterLabel = new QLabel(t(310));
    m_parameterLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_combo = new QComboBox;
    m_combo->setObjectName(QStringLiteral("ParameterCombo"));
    m_combo->setMinimumWidth(240);
    m_combo->setMaxVisibleItems(20);
    m_valueLabel = new QLabel(t(318));
    m_valueLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Three digits are enough for 255, the upper limit that showRange gives when a parameter names
    // none.
    m_value = digitField(3);
    m_value->setObjectName(QStringLiteral("ParameterValue"));
    m_value->setMaximumWidth(60);
    tip(m_value, 327);
    m_rangeLabel = new QLabel(t(319));
    m_rangeLow = new QLabel;
    m_rangeHigh = new QLabel;
    for (QLabel *l : {m_rangeLow, m_rangeHigh}) {
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setMinimumWidth(40);
        l->setAlignment(Qt::AlignCenter);
    }
    m_readParameter = button(316, 323);
    m_writeParameter = button(317, 324);
    auto *valueRow = new QHBoxLayout;
    valueRow->addWidget(m_value);
    valueRow->addWidget(m_rangeLabel);
    valueRow->addWidget(m_rangeLow);
    valueRow->addWidget(m_rangeHigh);
    valueRow->addStretch();
    g->addWidget(m_addressLabel, 0, 0);
    g->addWidget(m_address, 1, 0);
    g->addWidget(m_readAddress, 0, 1);
    g->addWidget(m_writeAddress, 1, 1);
    g->addWidget(m_tableButton, 0, 2, 2, 1);
    g->addWidget(m_parameterLabel, 0, 3);
    g->addWidget(m_combo, 0, 4);
    g->addWidget(m_valueLabel, 1, 3);
    g->addLayout(valueRow, 1, 4);
    g->addWidget(m_readParameter, 0, 5);
    g->addWidget(m_writeParameter, 1, 5);
    // The column of the parameter list takes the spare width.
    g->setColumnStretch(4, 1);

    connect(m_readAddress, &QPushButton::clicked, this, [this] { runAction(ProgrammingActions::ReadAddress); });
    connect(m_writeAddress, &QPushButton::clicked, this, [this] { runAction(ProgrammingActions::WriteAddress); });
    connect(m_readParameter, &QPushButton::clicked, this, [this] { runAction(ProgrammingActions::ReadParameter); });
    connect(m_writeParameter, &QPushButton::clicked, this, [this] { runAction(ProgrammingActions::WriteParameter); });
    connect(m_tableButton, &QPushButton::clicked, this, [this] { runAction(ProgrammingActions::ToggleTable); });
    // This signal also comes while showFormat empties and refills the list, so showRange has to
    // cope with an index of -1.
    connect(m_combo, &QComboBox::currentIndexChanged, this, &ProgrammingPanel::showRange);

    // The SX1 panel's buttons: read and write the two bytes, read and write the extended byte.
    auto *sx1 = qobject_cast<QGridLayout *>(m_form.sx1Panel()->layout());
    const int captions[] = {47, 49, 47, 49};
    const int tips[] = {48, 50, 62, 64};
    for (int mode = 0; mode < 4; ++mode) {
        m_sx1Buttons[size_t(mode)] = button(captions[mode], tips[mode]);
        // The mode is the button's index and the argument of runSx1 at once. It is captured by
        // value because the loop variable does not outlive the loop.
        connect(m_sx1Buttons[size_t(mode)], &QPushButton::clicked, this, [this, mode] { runSx1(mode); });
    }
    sx1->addWidget(m_sx1Buttons[0], 2, 0, 1, 2);
    sx1->addWidget(m_sx1Buttons[1], 2, 2, 1, 2);
    sx1->addWidget(m_sx1Buttons[2], 3, 4);
    sx1->addWidget(m_sx1Buttons[3], 3, 5);
    m_form.fitFormatPlace();

    // activated reports only the user's choice. When code changes the format, showFormat has to be
    // called directly, as showLoco does.
    connect(m_form.formatCombo(), &QComboBox::activated, this, &ProgrammingPanel::showFormat);
}

// Five actions have their button on the panel, the others in the table window. ReadParameter
// exists in both places and gives the panel's button. With the table window closed, the other
// actions give nullptr.
QPushButton *ProgrammingPanel::button(int action) const
{
    switch (action) {
    case ProgrammingActions::ReadAddress: return m_readAddress;
    case ProgrammingActions::WriteAddress: return m_writeAddress;
    case ProgrammingActions::ReadParameter: return m_readParameter;
    case ProgrammingActions::WriteParameter: return m_writeParameter;
    case ProgrammingActions::ToggleTable: return m_tableButton;
    default: return m_tableWindow ? m_tableWindow->button(action) : nullptr;
    }
}

// Format 0 shows the SX1 panel, 1 to 9 the parameter panel, and any other number neither. Within
// the parameter panel, formats 2 to 4 lose the address controls, 7 and 8 lose the parameter
// controls, and only format 1 has the table button. Format 3, for instance, leaves the list, the
// value and its range with their two buttons.
void ProgrammingPanel::showFormat(int format)
{
    // Set before the list is refilled, because refilling calls showRange, which chooses its table
    // by m_format.
    m_format = format;
    const bool parameters = format >= 1 && format <= 9;
    m_form.sx1Panel()->setVisible(format == 0);
    m_form.parameterPanel()->setVisible(parameters);
    if (parameters) {
        // Everything is shown first and then hidden by format, so that nothing stays hidden from
        // the format before.
        for (QWidget *w : std::initializer_list<QWidget *>{
                 m_addressLabel, m_address, m_readAddress, m_writeAddress, m_tableButton, m_parameterLabel, m_combo,
                 m_valueLabel, m_value, m_rangeLabel, m_rangeLow, m_rangeHigh, m_readParameter, m_writeParameter})
            w->setVisible(true);
        const bool shortDcc = format >= 2 && format <= 4;
        const bool motorola = format == 7 || format == 8;
        m_tableButton->setVisible(format == 1);
        for (QWidget *w : {static_cast<QWidget *>(m_readAddress), static_cast<QWidget *>(m_writeAddress),
                           static_cast<QWidget *>(m_address), static_cast<QWidget *>(m_addressLabel)})
            w->setVisible(!shortDcc);
        for (QWidget *w : std::initializer_list<QWidget *>{m_combo, m_readParameter, m_writeParameter, m_value,
                                                           m_parameterLabel, m_valueLabel, m_rangeLabel, m_rangeLow,
                                                           m_rangeHigh})
            w->setVisible(!motorola);
        // "Parameter" in the program's language (text 310); "CV" is the same in every language.
        m_parameterLabel->setText(format == 1 ? qs(m_ui.text(310)).trimmed() : QStringLiteral("CV"));
    }
    m_combo->clear();
    QStringList items;
    for (const std::string &item : parameterItems(format, m_tables))
        items << qs(item);
    m_combo->addItems(items);
    common::ui::SetGadgetToolTip(&m_form, m_combo, qs(m_ui.text(format == 1 ? 326 : 360)));
    m_combo->setCurrentIndex(items.isEmpty() ? -1 : 0);
    // Called directly as well, because setCurrentIndex emits nothing when the index is already 0,
    // as it is once items have been added to an empty list.
    showRange();
}

// Shows 0 as the lower limit and the table's maximum as the upper one. If the parameter has no
// row, or its maximum is blank, the upper limit shown is 255.
void ProgrammingPanel::showRange()
{
    m_rangeLow->clear();
    m_rangeHigh->clear();
    // With no parameter selected both limits stay blank.
    if (m_combo->currentIndex() < 0)
        return;
    const int n = parameterOfItem(ss(m_combo->currentText()));
    // Format 1 looks the number up in the SX2 table; other formats use it as an index into the DCC
    // table. The bounds check covers a negative number as well as one past the end, and both lead
    // to the default range.
    const ParameterDef *def = m_format == 1                 ? m_tables.sx2Row(n)
                              : n >= 0 && n < int(m_tables.dcc.size()) ? &m_tables.dcc[size_t(n)]
                                                                       : nullptr;
    const std::string maximum = def ? common::trim((*def)[kColumnMaximum]) : std::string();
    m_rangeLow->setText(QStringLiteral("0"));
    m_rangeHigh->setText(maximum.empty() ? QStringLiteral("255") : qs(maximum));
}

// The bytes may be null, in which case the stored values of the SX2 table stay as they are.
// Otherwise they are written over the stored column as decimal text, up to the shorter of the byte
// array and the table. The format comes last, since it refills the parameter list.
void ProgrammingPanel::showLoco(int format, const std::array<uint8_t, kDecoderValueCount> *bytes, bool otherLoco)
{
    // A value read from one loco's decoder is no value of the next one.
    if (otherLoco) {
        m_value->clear();
        // Cleared before the redraw, so that an open table window shows no read values of the
        // previous loco.
        m_table.clearRead();
        if (m_tableWindow)
            m_tableWindow->showRows(m_table.rows());
    }
    // The shown loco's decoder bytes are the SX2 table's stored values.
    if (bytes)
        for (int n = 0; n < kDecoderValueCount && n < int(m_tables.sx2.size()); ++n)
            m_tables.sx2[size_t(n)][kColumnStored] = std::to_string((*bytes)[size_t(n)]);
    showFormat(format);
}

// ---------------------------------------------------------------- running actions

void ProgrammingPanel::runAction(int action, bool fromList)
{
    // A request during a run is dropped, not queued. This also guards the two toggles, which
    // change the table and the windows that the worker may be using.
    if (busy())
        return;
    // The toggles only open or close windows, so they run at once on the GUI thread; every other
    // action goes to the worker.
    if (action == ProgrammingActions::ToggleTable)
        return toggleTable();
    if (action == ProgrammingActions::ToggleFunctionMap)
        return toggleFunctionMap();
    start([this, action, fromList] { m_actions.run(action, fromList); });
}

void ProgrammingPanel::runSx1(int mode)
{
    if (busy())
        return;
    start([this, mode] { m_sx1.run(mode); });
}

// Has to be called on the GUI thread with no run going on: assigning to a thread that is still
// joinable ends the program. Both callers test busy() first.
void ProgrammingPanel::start(std::function<void()> work)
{
    // Whether the throttle is open is found out here, before the thread exists, and handed to the
    // programmer for the run.
    m_programmer.setThrottleOpen(throttleOpen());
    setControlsEnabled(false);
    m_worker = std::thread([this, work = std::move(work)] {
        work();
        // The thread cannot join itself, so the end of the run is posted to the panel's thread.
        // Being queued, it runs there after the work has returned, and Qt drops it if the panel is
        // destroyed first.
        QMetaObject::invokeMethod(this, [this] { finishRun(); }, Qt::QueuedConnection);
    });
    // The run gives up its waits for the window once aborted.
    m_exitStop.arm([this] {
        // The same order as in shutDown: first the flag, then the join, or both threads could wait
        // for each other.
        m_abort = true;
        if (m_worker.joinable())
            m_worker.join();
        m_exitStop.disarm();
    });
}

// Runs on the GUI thread. The join is short, because posting this call is the last thing the
// worker does.
void ProgrammingPanel::finishRun()
{
    if (m_worker.joinable())
        m_worker.join();
    m_exitStop.disarm();
    // Removes a progress window that the run has left open.
    if (m_progress)
        delete m_progress.data();
    // The controls come back before the signal, so a receiver of actionFinished finds them
    // enabled.
    setControlsEnabled(true);
    Q_EMIT actionFinished();
}

// The format list is included because changing the format refills the parameter list, which the
// run reads through selectedParameterItem. The two extra windows are covered only while they are
// open.
void ProgrammingPanel::setControlsEnabled(bool enabled)
{
    m_form.sx1Panel()->setEnabled(enabled);
    m_form.parameterPanel()->setEnabled(enabled);
    m_form.formatCombo()->setEnabled(enabled);
    if (m_tableWindow)
        m_tableWindow->setEnabled(enabled);
    if (m_mapWindow)
        m_mapWindow->setEnabled(enabled);
}

// Opens the table window or closes an open one; if entryAllowed refuses, nothing changes.
void ProgrammingPanel::toggleTable()
{
    if (!m_actions.entryAllowed())
        return;
    if (m_tableWindow) {
        m_tableWindow->close();
        // With WA_DeleteOnClose, close() only schedules the deletion. Deleting here makes the
        // pointer null at once, so the next toggle opens a new window. A function map window goes
        // with it, being its child.
        delete m_tableWindow.data();
        m_table.close();
        return;
    }
    // The table is filled before the window exists, since the rows shown below come from it.
    m_table.open(m_tables);
    m_tableWindow = new ParameterTableWindow(m_ui, m_prog, m_form.window());
    m_tableWindow->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_tableWindow, &ParameterTableWindow::actionRequested, this, &ProgrammingPanel::runAction);
    // Covers the user closing the window directly. During a run the table stays open, because the
    // worker may still be using it.
    connect(m_tableWindow, &QObject::destroyed, this, [this] {
        if (!busy())
            m_table.close();
    });
    m_tableWindow->showRows(m_table.rows());
    m_tableWindow->show();
}

// The map window belongs to the table window: without that window it does not open, and it
// disappears together with it.
void ProgrammingPanel::toggleFunctionMap()
{
    if (!m_actions.entryAllowed())
        return;
    if (m_mapWindow) {
        delete m_mapWindow.data();
        return;
    }
    if (!m_tableWindow)
        return;
    // Loaded before the window is made, because the window's constructor already shows the bits.
    m_table.loadFunctionMap(m_tables);
    m_mapWindow = new FunctionMapWindow(m_ui, m_prog, m_table, m_tableWindow);
    m_mapWindow->setAttribute(Qt::WA_DeleteOnClose);
    // The write goes through runAction, so it is subject to the same busy check and runs on the
    // worker like the others.
    connect(m_mapWindow, &FunctionMapWindow::writeRequested, this,
            [this] { runAction(ProgrammingActions::WriteFunctionMap); });
    m_mapWindow->show();
}

// Runs f on the GUI thread and hands back its result; from the programming thread it waits
// for the GUI, giving up (with a default result) when the program ends meanwhile.
template <typename F>
auto ProgrammingPanel::onGui(F f) -> decltype(f())
{
    // Handed to the wait so that raising m_abort ends it.
    const auto aborted = [this] { return m_abort.load(); };
    // A void call has no result to bring back, so it takes a waiting function of its own.
    if constexpr (std::is_void_v<decltype(f())>)
        common::ui::waitForGuiCall(this, std::move(f), aborted);
    else
        return common::ui::callInGuiThread(this, std::move(f), aborted);
}

// ---------------------------------------------------------------- ProgrammingView

int ProgrammingPanel::format() const
{
    // onGui is not const, hence the cast here and in the other getters; the call itself only
    // reads.
    return const_cast<ProgrammingPanel *>(this)->onGui([this] { return m_form.formatCombo()->currentIndex(); });
}

std::string ProgrammingPanel::locoAddress() const
{
    return text(m_form.addressEdit());
}

void ProgrammingPanel::setLocoAddress(const std::string &t)
{
    setText(m_form.addressEdit(), t);
}

// The worker may hold the pointer, but the widget is read only inside the call on the GUI thread.
std::string ProgrammingPanel::text(QLineEdit *edit) const
{
    return const_cast<ProgrammingPanel *>(this)->onGui([edit] { return ss(edit->text()); });
}

void ProgrammingPanel::setText(QLineEdit *edit, const std::string &t)
{
    // The text is copied into the call, so that the call does not depend on the caller's string if
    // the wait is given up.
    onGui([edit, t] { edit->setText(qs(t)); });
}

std::string ProgrammingPanel::selectedParameterItem() const
{
    // Gives an empty string when nothing is selected.
    return const_cast<ProgrammingPanel *>(this)->onGui(
        [this] { return m_combo->currentIndex() < 0 ? std::string() : ss(m_combo->currentText()); });
}

bool ProgrammingPanel::throttleOpen() const
{
    // Without a hook the throttle counts as closed.
    return const_cast<ProgrammingPanel *>(this)->onGui([this] { return m_hooks.throttleOpen && m_hooks.throttleOpen(); });
}

bool ProgrammingPanel::editing() const
{
    return const_cast<ProgrammingPanel *>(this)->onGui([this] { return m_hooks.editing && m_hooks.editing(); });
}

int ProgrammingPanel::locoDecoderByte(int index) const
{
    // Without a hook the byte reads as 0, which cannot be told from a stored 0.
    return const_cast<ProgrammingPanel *>(this)->onGui(
        [this, index] { return m_hooks.decoderByte ? m_hooks.decoderByte(index) : 0; });
}

void ProgrammingPanel::setLocoDecoderByte(int index, int value)
{
    onGui([this, index, value] {
        if (m_hooks.setDecoderByte)
            m_hooks.setDecoderByte(index, value);
    });
}

void ProgrammingPanel::setControlsDisabled(bool)
{
    // Every action runs with the controls disabled (the panel does it around the run).
}

void ProgrammingPanel::tableChanged()
{
    // Called from the worker, this waits until the rows are drawn, so the worker does not change
    // the table while it is being read here. Whether the window still exists is tested on the GUI
    // thread, where it can be closed.
    onGui([this] {
        if (m_tableWindow)
            m_tableWindow->showRows(m_table.rows());
    });
}

// Gives -1 both when no row is selected and when the table window is not open.
int ProgrammingPanel::selectedTableRow() const
{
    return const_cast<ProgrammingPanel *>(this)->onGui(
        [this] { return m_tableWindow ? m_tableWindow->selectedRow() : -1; });
}

std::optional<std::string> ProgrammingPanel::editParameter(int parameter, const ParameterDef &row)
{
    // The worker stays blocked while the dialog is open. If the wait is given up, the default
    // result is nullopt, which the caller sees as a cancelled entry. The return type is spelled
    // out because the two returns differ in type.
    return onGui([this, parameter, row]() -> std::optional<std::string> {
        const std::optional<QString> entry =
            m_hooks.editParameter ? m_hooks.editParameter(parameter, row)
                                  : askParameterEntry(m_tableWindow, m_ui, m_prog, parameter, row);
        if (!entry)
            return std::nullopt;
        return ss(*entry);
    });
}

void ProgrammingPanel::closeFunctionMap()
{
    // Deletes the window outright instead of closing it, so that it is gone by the time the caller
    // continues.
    onGui([this] {
        if (m_mapWindow)
            delete m_mapWindow.data();
    });
}

Sx1Fields ProgrammingPanel::sx1Fields() const
{
    // Reads the address and the four settings in a single call, so they all belong to the same
    // moment.
    return const_cast<ProgrammingPanel *>(this)->onGui([this] {
        Sx1Fields f;
        f.text[kSx1Address] = ss(m_form.addressEdit()->text());
        for (int i = 0; i < 4; ++i)
            f.text[size_t(kSx1Field533 + i)] = ss(m_form.sx1Setting(i)->text());
        return f;
    });
}

void ProgrammingPanel::showSx1Fields(const Sx1Fields &f)
{
    onGui([this, f] {
        m_form.addressEdit()->setText(qs(f.text[kSx1Address]));
        for (int i = 0; i < 4; ++i)
            m_form.sx1Setting(i)->setText(qs(f.text[size_t(kSx1Field533 + i)]));
    });
}

void ProgrammingPanel::focusSx1Field(int field)
{
    onGui([this, field] {
        // Settings are numbered from kSx1Field533, so kSx1Field533 + 2 gives the focus to setting
        // 2. A field other than the address has to be one of those four.
        QLineEdit *e = field == kSx1Address ? m_form.addressEdit() : m_form.sx1Setting(field - kSx1Field533);
        e->setFocus();
    });
}

Sx1Extended ProgrammingPanel::sx1Extended() const
{
    return const_cast<ProgrammingPanel *>(this)->onGui([this] {
        Sx1Extended e;
        for (int i = 0; i < 5; ++i)
            e.checks[size_t(i)] = m_form.extendedBox(i)->isChecked();
        // The option is the position in kOptionBits, not the bit number: with the button of bit 6
        // checked it becomes 2. The loop ends at the first checked button, and with none checked
        // the option stays negative.
        for (int g = 0; g < 4 && e.option < 0; ++g)
            if (m_form.optionButton(kOptionBits[g])->isChecked())
                e.option = g;
        return e;
    });
}

void ProgrammingPanel::showSx1Extended(const Sx1Extended &e)
{
    onGui([this, e] {
        for (int i = 0; i < 5; ++i)
            m_form.extendedBox(i)->setChecked(e.checks[size_t(i)]);
        // Goes from position back to button, the reverse of sx1Extended: option 1 checks the
        // button of bit 7.
        for (int g = 0; g < 4; ++g)
            m_form.optionButton(kOptionBits[g])->setChecked(e.option == g);
    });
}

// ---------------------------------------------------------------- ProgrammingPrompts

void ProgrammingPanel::message(const std::string &title, const std::string &text)
{
    onGui([this, title, text] {
        // A hook replaces the message box. Either way the worker goes on only after the message
        // has been dealt with, unless the wait is given up.
        if (m_hooks.message)
            m_hooks.message(qs(title), qs(text));
        else
            QMessageBox::information(m_form.window(), qs(title), qs(text));
    });
}

bool ProgrammingPanel::askYesNo(const std::string &title, const std::string &text)
{
    return onGui([this, title, text] {
        if (m_hooks.askYesNo)
            return m_hooks.askYesNo(qs(title), qs(text));
        // Anything but Yes counts as no, including closing the box. Giving up the wait also yields
        // false.
        return QMessageBox::question(m_form.window(), qs(title), qs(text)) == QMessageBox::Yes;
    });
}

Answer ProgrammingPanel::askYesNoCancel(const std::string &title, const std::string &text)
{
    return onGui([this, title, text] {
        if (m_hooks.askYesNoCancel)
            return m_hooks.askYesNoCancel(qs(title), qs(text));
        const auto b = QMessageBox::question(m_form.window(), qs(title), qs(text),
                                             QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // Whatever is neither Yes nor No counts as cancel, so closing the box does too.
        return b == QMessageBox::Yes ? Answer::Yes : b == QMessageBox::No ? Answer::No : Answer::Cancel;
    });
}

bool ProgrammingPanel::askOkCancel(const std::string &title, const std::string &text)
{
    return onGui([this, title, text] {
        if (m_hooks.askOkCancel)
            return m_hooks.askOkCancel(qs(title), qs(text));
        // Closing the box counts as cancel, as only Ok gives true.
        return QMessageBox::question(m_form.window(), qs(title), qs(text), QMessageBox::Ok | QMessageBox::Cancel) ==
               QMessageBox::Ok;
    });
}

void ProgrammingPanel::openProgress(const std::string &title, bool withCancel)
{
    onGui([this, title, withCancel] {
        // At most one progress window exists; an older one is removed before the new one is made.
        if (m_progress)
            delete m_progress.data();
        // The dialog gets m_cancel by reference and sets it from its button. The flag is not
        // lowered here, so a value left from before stays in force.
        m_progress = new ProgressDialog(qs(title), withCancel, qs(m_ui.text(kCancelText)), m_cancel, m_form.window());
        m_progress->show();
    });
}

void ProgrammingPanel::closeProgress()
{
    onGui([this] {
        if (m_progress)
            delete m_progress.data();
    });
}

bool ProgrammingPanel::progressOpen() const
{
    return const_cast<ProgrammingPanel *>(this)->onGui([this] { return !m_progress.isNull(); });
}

void ProgrammingPanel::setProgressTitle(const std::string &title)
{
    onGui([this, title] {
        // Without a progress window the title is dropped; status texts and percentages below are
        // treated the same way, so the run can report without asking whether a window is open.
        if (m_progress)
            m_progress->setWindowTitle(qs(title));
    });
}

void ProgrammingPanel::showStatus(const std::string &text)
{
    onGui([this, text] {
        if (m_progress)
            m_progress->showStatus(qs(text));
    });
}

void ProgrammingPanel::showProgress(int percent)
{
    onGui([this, percent] {
        if (m_progress)
            m_progress->showProgress(percent);
    });
}

} // namespace locobase::ui
