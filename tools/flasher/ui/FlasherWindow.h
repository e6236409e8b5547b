#pragma once

#include "flasher/Downloader.h"
#include "flasher/FlasherPreferences.h"
#include "flasher/Programmer.h"

#include "common/GeneralPreferences.h"
#include "platform/DataFolder.h"
#include "platform/ExitStop.h"

#include <QWidget>

#include <array>
#include <atomic>
#include <memory>
#include <thread>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace flasher::ui
{

class GuiHost;

// flasher's main window: the port choice with the station search, one tab per device with
// its firmware file, download and programming, the details window of the station's pages.
// Port runs and downloads go on in a thread of their own, one at a time.
class FlasherWindow final : public QWidget
{
    Q_OBJECT
public:
    struct Options {
        bool startHubMenu = true;
        PortFactory ports; // default: termios ports
        std::unique_ptr<Downloader> downloader; // default: libcurl
    };

    FlasherWindow(const platform::DataFolder &folder, Options options);
    ~FlasherWindow() override;

    // Reads the remembered firmware files (called once the window is shown).
    void loadRememberedFiles();
    // Reads a device's file; the path is remembered whatever the outcome.
    void loadDevice(Device device, const std::string &path);

    const FlasherPreferences &preferences() const { return m_prefs; }
    const DeviceImage &image(Device device) const { return m_images[size_t(device)]; }
    bool busy() const { return m_busy; }

Q_SIGNALS:
    void jobFinished();

protected:
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    struct DeviceTab {
        QLineEdit *file = nullptr;
        QPushButton *choose = nullptr;
        QPushButton *download = nullptr;
        QPushButton *program = nullptr;
        QPushButton *end = nullptr;
        QProgressBar *progress = nullptr;
    };

    QWidget *buildPortFrame();
    QWidget *buildDeviceTab(Device device);
    void showExistingPorts();
    void chooseFile(Device device);
    // Reads the path typed into the device's field when it is not the file loaded; false when
    // that file could not be read (the message says why).
    bool takeTypedFile(Device device);
    void runJob(std::function<void()> work, std::function<void()> done = {});
    // Makes the run give up its waits (the device's and the window's) and joins it.
    void stopJob();
    void setBusy(bool busy);
    void lockControls(bool locked);
    void toggleDetails(bool on);
    void placeDetails();
    std::string comDevice(int port) const;

    platform::DataFolder m_folder;
    Options m_options;
    FlasherPreferences m_prefs;
    common::GeneralPreferences m_general;
    std::array<DeviceImage, kDeviceCount> m_images;
    std::array<bool, kMaxComPort + 1> m_exists {};

    QButtonGroup *m_portGroup = nullptr;
    QPushButton *m_search = nullptr;
    QTabWidget *m_tabs = nullptr;
    std::array<DeviceTab, kDeviceCount> m_tab;
    QPushButton *m_version = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_details = nullptr;
    QCheckBox *m_skipEmpty = nullptr;
    QWidget *m_detailsWindow = nullptr;
    QPlainTextEdit *m_detailsText = nullptr;

    std::unique_ptr<GuiHost> m_host;
    std::unique_ptr<Programmer> m_programmer;
    std::atomic<bool> m_stop { false };
    std::thread m_job;
    platform::ExitStop m_exitStop; // exit() joins the run first
    bool m_busy = false;
    bool m_locked = false;
    bool m_closeAfterJob = false;
};

} // namespace flasher::ui
