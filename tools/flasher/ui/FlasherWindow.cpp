/*
 * Builds the window and runs its port and download work on one background thread at a time. A
 * button gives runJob the work and, where there is a result, a second function that takes it over
 * in the window's thread after the run. The run reports through GuiHost, whose hooks lead back to
 * the bars, the details text and the controls. m_busy keeps a second run from starting, m_stop
 * tells the current one to give up, and m_locked holds the lock the run asked for. Hex files are
 * read in loadDevice, whether typed, chosen, downloaded or remembered, and the preferences are
 * saved on closing.
 */
#include "FlasherWindow.h"

#include "common/ui/FileDialog.h"
#include "common/ui/QtStrings.h"

#include "GuiHost.h"

#include "flasher/FirmwareDownload.h"
#include "flasher/VersionList.h"

#include "common/LanguageTexts.h"
#include "common/ui/ProgramRunner.h"
#include "common/ui/QtLanguage.h"
#include "platform/Clock.h"
#include "platform/ProgramStarter.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <filesystem>

namespace flasher::ui
{

namespace
{

using common::ui::qs;

// A value outside the three devices gives an empty title.
QString fileTitle(Device device)
{
    switch (device) {
    case Device::Station:
        return QStringLiteral(" ORBA Update-Datei ");
    case Device::Tobrin:
        return QStringLiteral(" TOBRIN Update-Datei ");
    case Device::Kirab:
        return QStringLiteral(" KIRAB-Box Update-Datei ");
    }
    return {};
}

QString chooserTitle(Device device)
{
    switch (device) {
    case Device::Station:
        return QString::fromUtf8("ORBA Update-Datei auswählen");
    case Device::Tobrin:
        return QString::fromUtf8("TOBRIN Update-Datei auswählen");
    case Device::Kirab:
        return QString::fromUtf8("KIRAB-Box Update-Datei auswählen");
    }
    return {};
}

// Pixels from the top of the window's frame to the top of the details window: with the frame at y
// = 100 the details stand at 430.
constexpr int kDetailsOffsetY = 330;

} // namespace

FlasherWindow::FlasherWindow(const platform::DataFolder &folder, Options options)
    : m_folder(folder)
    , m_options(std::move(options))
{
    // The flasher speaks German: Qt's own buttons and file dialog too.
    common::ui::useQtLanguage(common::LanguageGerman);
    // Ports and downloader passed in with the options are kept; the real ones are the default.
    if (!m_options.ports)
        m_options.ports = [] { return std::make_unique<platform::PosixSerialPort>(); };
    // The downloader is given the stop flag, the same one that ends a port run.
    if (!m_options.downloader)
        m_options.downloader = std::make_unique<CurlDownloader>(&m_stop);
    // Has to come before the widgets are built: the check box takes its state from m_prefs, and
    // showExistingPorts the port.
    loadFlasherPreferences(m_folder.filePath(std::string(kFlasherPreferencesFileName)), m_prefs);
    // The general preferences only map COM numbers to devices here.
    common::LoadGeneralPreferences(m_general, m_folder.filePath(std::string(common::kGeneralPreferencesFileName)),
        common::ScreenRect { 0, 0, 1 << 20, 1 << 20 });

    setWindowTitle(QString::fromUtf8("KALVORA Geräte-Update   V 0.97"));
    resize(510, 360);
    // SIGTERM closes it as the operator would: its preferences are saved.
    setProperty("kvMainWindow", true);

    GuiHost::Hooks hooks;
    hooks.setProgress = [this](Device d, int v) { m_tab[size_t(d)].progress->setValue(v); };
    hooks.lockControls = [this](bool on) { lockControls(on); };
    hooks.clearDetails = [this] {
        // The text field exists only while the details window does, so output without it is
        // dropped.
        if (m_detailsText)
            m_detailsText->clear();
    };
    hooks.appendDetails = [this](const QString &text) {
        // appendPlainText starts a new paragraph by itself, so one newline at the end is taken
        // off; otherwise a blank line would follow.
        if (m_detailsText)
            m_detailsText->appendPlainText(text.endsWith('\n') ? text.chopped(1) : text);
    };
    // The run stops waiting for the window once the window closes or the session ends.
    m_host = std::make_unique<GuiHost>(
        this, std::move(hooks), [this] { return m_stop.load() || common::ui::sessionEnding(); });
    // Programmer works with the host made above, so the host must exist first. COM numbers are
    // turned into device paths by comDevice at the time of the call.
    m_programmer = std::make_unique<Programmer>(
        platform::SystemClock::instance(), m_options.ports, [this](int n) { return comDevice(n); }, *m_host, m_stop);

    // The tabs must be complete before a run starts: setBusy and lockControls use the buttons of
    // all three devices and those found on the station tab alone, without testing for null.
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildPortFrame());
    m_tabs = new QTabWidget(this);
    m_tabs->addTab(buildDeviceTab(Device::Station), QStringLiteral("        ORBA        "));
    m_tabs->addTab(buildDeviceTab(Device::Tobrin), QStringLiteral("   TOBRIN   "));
    m_tabs->addTab(buildDeviceTab(Device::Kirab), QStringLiteral("   KIRAB-Box   "));
    layout->addWidget(m_tabs, 1);

    // Needs the Programmer for the question and the option buttons of the port frame for the
    // result.
    m_exists = m_programmer->existingPorts();
    showExistingPorts();
}

FlasherWindow::~FlasherWindow()
{
    // The thread uses this object's members, so it must have ended before they are destroyed.
    stopJob();
    // The base class hides the window after this object's members are gone: a file field
    // losing the focus then must not reach takeTypedFile().
    for (DeviceTab &t : m_tab)
        if (t.file)
            t.file->disconnect(this);
}

// Ends the run and waits for it; without a run it just leaves the flag set. It may be called
// repeatedly, as a joined thread is no longer joinable.
void FlasherWindow::stopJob()
{
    // The flag must be set before the join, since it is what makes the run give up its waits. A
    // thread cannot join itself, hence the comparison of the ids below.
    m_stop = true;
    // exit() called in the run itself leaves it as it is.
    if (m_job.joinable() && m_job.get_id() != std::this_thread::get_id())
        m_job.join();
    m_exitStop.disarm();
}

std::string FlasherWindow::comDevice(int port) const
{
    return common::comDevicePath(m_general, port, m_folder.path());
}

QWidget *FlasherWindow::buildPortFrame()
{
    auto *frame = new QGroupBox(QStringLiteral(" Schnittstelle COM-Port-Nummer: "), this);
    auto *row = new QHBoxLayout(frame);
    row->setSpacing(2);
    m_portGroup = new QButtonGroup(this);
    // The button's id is the COM number itself, so idClicked delivers the port without a table.
    for (int n = 1; n <= kMaxComPort; ++n) {
        auto *option = new QRadioButton(QString::number(n), frame);
        m_portGroup->addButton(option, n);
        row->addWidget(option);
    }
    // Sent on a click by the operator and not on setChecked, so showExistingPorts does not change
    // the remembered port.
    connect(m_portGroup, &QButtonGroup::idClicked, this, [this](int n) { m_prefs.port = n; });
    m_search = new QPushButton(QStringLiteral("  suchen  "), frame);
    m_search->setObjectName(QStringLiteral("search"));
    row->addWidget(m_search);
    connect(m_search, &QPushButton::clicked, this, [this] {
        // Both results are shared between the two functions and outlive this handler. The thread
        // writes them and the second function reads them after the join, so they need no lock.
        auto found = std::make_shared<int>(0);
        auto exists = std::make_shared<std::array<bool, kMaxComPort + 1>>();
        runJob([this, found, exists] { *found = m_programmer->findStationPort(*exists); },
            [this, found, exists] {
                m_exists = *exists;
                // A search without success keeps the port chosen before.
                if (*found > 0)
                    m_prefs.port = *found;
                showExistingPorts();
            });
    });
    return frame;
}

// Brings the option buttons in line with m_exists and m_prefs.port. It leaves the remembered port
// as it is, even if that port is missing now.
void FlasherWindow::showExistingPorts()
{
    for (int n = 1; n <= kMaxComPort; ++n)
        m_portGroup->button(n)->setEnabled(m_exists[size_t(n)]);
    // A remembered port that does not exist leaves every option unpressed.
    m_portGroup->setExclusive(false);
    // An exclusive group does not let its checked button be released, so it is not exclusive
    // during this loop.
    for (QAbstractButton *b : m_portGroup->buttons())
        b->setChecked(false);
    m_portGroup->setExclusive(true);
    const int port = m_prefs.port;
    // The number comes from the preferences and may be out of range; it must be tested before it
    // is used as an index.
    if (port >= 1 && port <= kMaxComPort && m_exists[size_t(port)])
        m_portGroup->button(port)->setChecked(true);
}

QWidget *FlasherWindow::buildDeviceTab(Device device)
{
    DeviceTab &t = m_tab[size_t(device)];
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);

    auto *fileFrame = new QGroupBox(fileTitle(device), page);
    auto *fileRow = new QHBoxLayout(fileFrame);
    // The file is chosen with "suchen..." or typed: a typed path is read on Return, on leaving
    // the field and before Program, so what the field shows is what is flashed.
    t.file = new QLineEdit(fileFrame);
    t.file->setObjectName(QStringLiteral("file%1").arg(int(device)));
    t.choose = new QPushButton(QStringLiteral("suchen..."), fileFrame);
    t.download = new QPushButton(QStringLiteral("laden von Internet"), fileFrame);
    fileRow->addWidget(t.file, 1);
    fileRow->addWidget(t.choose);
    fileRow->addWidget(t.download);
    layout->addWidget(fileFrame);

    auto *actionFrame = new QGroupBox(QStringLiteral(" Aktion "), page);
    auto *actionRow = new QHBoxLayout(actionFrame);
    t.program = new QPushButton(QStringLiteral("Programmieren"), actionFrame);
    t.program->setObjectName(QStringLiteral("program%1").arg(int(device)));
    actionRow->addWidget(t.program);
    if (device == Device::Station) {
        m_version = new QPushButton(QStringLiteral("Version abfragen"), actionFrame);
        m_start = new QPushButton(QStringLiteral("ORBA starten"), actionFrame);
        actionRow->addWidget(m_version);
        actionRow->addWidget(m_start);
        connect(m_version, &QPushButton::clicked, this, [this] {
            // Copied at the click, so the thread does not read m_prefs while the window may change
            // it.
            const int port = m_prefs.port;
            runJob([this, port] { m_programmer->queryBootloaderVersion(port); });
        });
        connect(m_start, &QPushButton::clicked, this, [this] {
            const int port = m_prefs.port;
            runJob([this, port] { m_programmer->startStationFirmware(port); });
        });
    }
    t.end = new QPushButton(QStringLiteral("Ende"), actionFrame);
    actionRow->addWidget(t.end);
    layout->addWidget(actionFrame);

    if (device == Device::Station) {
        auto *optionRow = new QHBoxLayout;
        m_details = new QPushButton(QStringLiteral("Details"), page);
        m_details->setCheckable(true);
        m_skipEmpty = new QCheckBox(QStringLiteral("  Leere Pages ingorieren "), page);
        // Set before toggled is connected, so building the window does not write the preference
        // back.
        m_skipEmpty->setChecked(m_prefs.skipEmptyPages != 0);
        optionRow->addWidget(m_details);
        optionRow->addWidget(m_skipEmpty);
        optionRow->addStretch(1);
        layout->addLayout(optionRow);
        connect(m_details, &QPushButton::toggled, this, &FlasherWindow::toggleDetails);
        connect(m_skipEmpty, &QCheckBox::toggled, this, [this](bool on) { m_prefs.skipEmptyPages = on ? 1 : 0; });
    }
    t.progress = new QProgressBar(page);
    t.progress->setObjectName(QStringLiteral("progress%1").arg(int(device)));
    // The station's maximum depends on its image, so 1 serves until loadDevice sets the real one.
    // For the other devices the number of pages is known from the start.
    t.progress->setRange(0, device == Device::Station ? 1 : kRelayPages);
    t.progress->setValue(0);
    layout->addWidget(t.progress);
    layout->addStretch(1);

    connect(t.file, &QLineEdit::editingFinished, this, [this, device] { takeTypedFile(device); });
    connect(t.choose, &QPushButton::clicked, this, [this, device] { chooseFile(device); });
    connect(t.download, &QPushButton::clicked, this, [this, device] {
        // Stays empty if the download brings no file; the file loaded before is then kept.
        auto path = std::make_shared<std::optional<std::string>>();
        // The thread gets its own copy of the address, for the same reason as the port.
        const std::string server = m_prefs.serverAddress;
        runJob([this, device, server,
                   path] { *path = downloadFirmware(device, server, m_folder.path(), *m_options.downloader, *m_host); },
            [this, device, path] {
                if (*path)
                    loadDevice(device, **path);
            });
    });
    connect(t.program, &QPushButton::clicked, this, [this, device] {
        // m_busy is tested first because takeTypedFile returns true during a run without looking
        // at the field.
        if (m_busy || !takeTypedFile(device))
            return;
        const int port = m_prefs.port;
        const bool skip = m_prefs.skipEmptyPages != 0;
        // The image is used in place, not copied. That holds because it does not change during a
        // run: takeTypedFile returns early, and the buttons that load a file are disabled.
        runJob(
            [this, device, port, skip] { m_programmer->programDevice(device, m_images[size_t(device)], port, skip); });
    });
    connect(t.end, &QPushButton::clicked, this, &QWidget::close);
    return page;
}

// A path of nothing but blanks counts as none. A remembered file that is refused brings its
// message here and is then forgotten by loadDevice.
void FlasherWindow::loadRememberedFiles()
{
    for (Device d : kAllDevices)
        if (m_prefs.paths[size_t(d)].find_first_not_of(' ') != std::string::npos)
            loadDevice(d, m_prefs.paths[size_t(d)]);
}

// Makes the file the device's current one, or leaves the device without a remembered file if it is
// refused. Image, remembered path, field and bar are changed together here, so they keep fitting
// each other.
void FlasherWindow::loadDevice(Device device, const std::string &path)
{
    DeviceTab &t = m_tab[size_t(device)];
    HexReadResult r = readHexFile(path, device);
    // Replaced even if the file was refused, so the previous file's image cannot be flashed under
    // an empty field.
    m_images[size_t(device)] = std::move(r.image);
    // Another file: the bar of the last run no longer says anything about it.
    t.progress->setValue(0);
    // Only a file that was taken is remembered: a refused one would be refused again at every
    // start.
    m_prefs.paths[size_t(device)] = r.ok ? path : std::string();
    if (r.ok) {
        t.file->setText(qs(path));
        // The maximum is worked out from the new image, so this has to follow the assignment
        // above.
        t.progress->setRange(0, progressMaximum(device, m_images[size_t(device)]));
    } else {
        t.file->clear();
        // A refusal without an error text passes without a message.
        if (!r.error.empty())
            m_host->showMessage(r.error);
    }
}

// Brings the image in line with the typed path. The result is false if the typed file could not be
// taken, and Program must not go on then. An emptied field gives true with no image loaded.
bool FlasherWindow::takeTypedFile(Device device)
{
    DeviceTab &t = m_tab[size_t(device)];
    const std::string typed = t.file->text().trimmed().toStdString();
    // A path that is already loaded is not read again; Return, leaving the field and Program may
    // well follow one another for the same text. During a run nothing is touched, as the thread
    // may be using the image.
    if (m_busy || (typed == m_prefs.paths[size_t(device)] && m_images[size_t(device)].loaded))
        return true;
    if (typed.empty()) {
        // An emptied field flashes nothing: Program asks for a file.
        m_images[size_t(device)] = DeviceImage {};
        m_prefs.paths[size_t(device)].clear();
        t.progress->setValue(0);
        return true;
    }
    // With the error code a path that cannot be examined gives false instead of an exception.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(typed, ec)) {
        // Said for every device: a typed name that leads nowhere is never passed over.
        m_host->showMessage({ "FEHLER",
            std::string("Die ") + deviceName(device) + " Update-Datei: \n\n" + typed
                + "    \n\nkonnte nicht gefunden werden!       \n",
            Icon::Error });
        return false;
    }
    loadDevice(device, typed);
    if (m_images[size_t(device)].loaded)
        return true;
    // The message named the file; the field keeps what was typed, and nothing is flashed.
    t.file->setText(qs(typed));
    return false;
}

void FlasherWindow::chooseFile(Device device)
{
    const QString path = common::ui::chooseFileName(this, false, chooserTitle(device), qs(m_prefs.paths[size_t(device)]),
                                                    QStringLiteral("*.hex"), common::LanguageGerman);
    // Cancelling keeps the file that was loaded. For the station it passes silently, for the other
    // devices with a message.
    if (path.isEmpty()) {
        if (device != Device::Station)
            m_host->showMessage({ "FEHLER",
                std::string("Keine ") + (device == Device::Tobrin ? "TOBRIN" : "KIRAB-Box")
                    + " Update-Datei ausgewählt!     \n",
                Icon::Error });
        return;
    }
    loadDevice(device, path.toStdString());
}

// Runs work on a thread of its own and then done in the window's thread; done may be left out. A
// call during a run is dropped, not queued.
void FlasherWindow::runJob(std::function<void()> work, std::function<void()> done)
{
    if (m_busy)
        return;
    // Assigning to a thread that is still joinable would end the program, so a finished one is
    // joined first.
    if (m_job.joinable())
        m_job.join();
    m_busy = true;
    setBusy(true);
    m_job = std::thread([this, work = std::move(work), done = std::move(done)] {
        // An exception that left the thread function would end the program, so it is shown as a
        // message and the run counts as finished.
        try {
            work();
        } catch (const std::exception &e) {
            m_host->showMessage({ "FEHLER", e.what(), Icon::Error });
        }
        // Queued to the window's event loop, because widgets may be touched in that thread alone
        // and the thread cannot join itself. The call comes after the work, so this join has next
        // to nothing to wait for.
        QMetaObject::invokeMethod(
            this,
            [this, done] {
                if (!m_busy)
                    return; // the window has ended the run already
                m_job.join();
                m_exitStop.disarm();
                // Must be cleared before done and close: closeEvent would otherwise take the run
                // as still going on and refuse to close.
                m_busy = false;
                setBusy(false);
                // A window about to close no longer takes over the result.
                if (done && !m_closeAfterJob)
                    done();
                Q_EMIT jobFinished();
                if (m_closeAfterJob)
                    close();
            },
            Qt::QueuedConnection);
    });
    // Stays armed as long as the run lasts, so an exit of the program can stop and join the
    // thread; it is disarmed when the run completes and in stopJob.
    m_exitStop.arm([this] { stopJob(); });
}

// The end button is left out, so the window can be closed during a run; closeEvent deals with
// that.
void FlasherWindow::setBusy(bool busy)
{
    // One port run at a time: the buttons that start one wait while it goes on.
    m_search->setEnabled(!busy && !m_locked);
    for (QAbstractButton *b : m_portGroup->buttons())
        b->setEnabled(!busy && m_exists[size_t(m_portGroup->id(b))]);
    for (DeviceTab &t : m_tab)
        for (QPushButton *b : { t.choose, t.download, t.program })
            b->setEnabled(!busy && !m_locked);
    m_version->setEnabled(!busy && !m_locked);
    m_start->setEnabled(!busy && !m_locked);
}

// Called for the run through the host, so it usually comes while m_busy is set. Releasing the lock
// must not free the buttons that start a run before the run is over.
void FlasherWindow::lockControls(bool locked)
{
    m_locked = locked;
    for (DeviceTab &t : m_tab)
        for (QPushButton *b : { t.choose, t.download, t.program, t.end })
            b->setEnabled(!locked && !(m_busy && b != t.end));
    m_version->setEnabled(!locked && !m_busy);
    m_start->setEnabled(!locked && !m_busy);
    m_details->setEnabled(!locked);
    // Disabling the tab widget disables what is on its pages too.
    m_tabs->setEnabled(!locked);
}

// The details window is made when it is wanted and deleted when it closes; m_detailsWindow and
// m_detailsText are null in between.
void FlasherWindow::toggleDetails(bool on)
{
    if (on && !m_detailsWindow) {
        m_detailsWindow = new QWidget(this, Qt::Tool | Qt::FramelessWindowHint);
        // Closing deletes the window, which triggers the destroyed handler below.
        m_detailsWindow->setAttribute(Qt::WA_DeleteOnClose);
        m_detailsWindow->resize(500, 300);
        auto *layout = new QVBoxLayout(m_detailsWindow);
        layout->setContentsMargins(6, 6, 6, 6);
        m_detailsText = new QPlainTextEdit(m_detailsWindow);
        m_detailsText->setReadOnly(true);
        QFont font(QStringLiteral("Courier"), 10);
        font.setStyleHint(QFont::Monospace);
        m_detailsText->setFont(font);
        layout->addWidget(m_detailsText);
        // Clears both pointers however the window goes, so the hooks and placeDetails do not use a
        // deleted widget.
        connect(m_detailsWindow, &QObject::destroyed, this, [this] {
            m_detailsWindow = nullptr;
            m_detailsText = nullptr;
            m_host->setDetailsOpen(false);
        });
        // Placed before it is shown, so it does not appear elsewhere first.
        placeDetails();
        m_detailsWindow->show();
        // The host is told after the text field exists and, on the way out, before it goes.
        m_host->setDetailsOpen(true);
    } else if (!on && m_detailsWindow) {
        m_host->setDetailsOpen(false);
        m_detailsWindow->close();
    }
}

void FlasherWindow::placeDetails()
{
    if (m_detailsWindow)
        m_detailsWindow->move(frameGeometry().x(), frameGeometry().y() + kDetailsOffsetY);
}

void FlasherWindow::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // The details window is a window of its own and has to be moved along with this one.
    placeDetails();
}

// Saves the preferences and closes, unless a run is still going on. That run is then either told
// to stop while the window stays open, or waited for here if the session ends.
void FlasherWindow::closeEvent(QCloseEvent *event)
{
    if (m_busy) {
        if (!common::ui::sessionEnding()) {
            // The run stops at its next wait; the window closes when it has.
            m_stop = true;
            // When the run is over, its completion calls close again, which comes back here with
            // m_busy false.
            m_closeAfterJob = true;
            event->ignore();
            return;
        }
        // The session ends: the run gives up its waits for the device and the window at
        // once and ends here, before the preferences are saved and the window closes.
        stopJob();
        // The completion may still be queued; it finds m_busy false and returns, as the thread has
        // been joined already.
        m_busy = false;
    }
    const std::string prefPath = m_folder.filePath(std::string(kFlasherPreferencesFileName));
    common::WriteResult saved = saveFlasherPreferences(prefPath, m_prefs);
    // A failed save is reported but does not keep the window open.
    if (!saved.ok)
        QMessageBox::warning(this, QStringLiteral("FEHLER"), qs(saved.error));
    // The menu is started if the options ask for it, but not into a session that is ending.
    if (m_options.startHubMenu && !common::ui::sessionEnding())
        platform::startMainMenu({}, platform::SystemClock::instance().nowMs(), m_folder.path(), common::NullLog::instance());
    event->accept();
}

} // namespace flasher::ui
