// The device window of the settings dialog: which serial device each COM number opens.
#include "common/ui/SettingsDialog.h"
#include "common/ui/WindowHelpers.h"

#include "common/GeneralPreferences.h"
#include "platform/SerialPort.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace common::ui {

namespace {
// The serial devices of this computer: USB adapters, modems and on-board UARTs by name.
QStringList serialDevicesPresent()
{
    // QDir::System is needed because device nodes are not regular files and would be left out. One
    // adapter can be listed twice, by its tty name and by its link under by-id.
    QStringList devices;
    const QDir dev(QStringLiteral("/dev"));
    for (const QString &name : dev.entryList({QStringLiteral("ttyUSB*"), QStringLiteral("ttyACM*"),
                                              QStringLiteral("ttyAMA*")},
                                             QDir::System | QDir::Files, QDir::Name))
        devices << dev.filePath(name);
    // These links are named after the device, so they stay the same when the ttyUSB numbers
    // change. A folder that does not exist adds nothing.
    const QDir byId(QStringLiteral("/dev/serial/by-id"));
    for (const QString &name : byId.entryList(QDir::System | QDir::Files, QDir::Name))
        devices << byId.filePath(name);
    return devices;
}

SerialDeviceLister &replacedLister()
{
    static SerialDeviceLister lister;
    return lister;
}
} // namespace

void SettingsDialog::setSerialDeviceLister(SerialDeviceLister lister)
{
    // An empty lister brings back the search in /dev, as showDeviceMap tests it before the call.
    replacedLister() = std::move(lister);
}

// Runs modally on a window that lives on the stack, so the pointers in boxes stay valid until the
// method returns. m_form changes only after Ok.
void SettingsDialog::showDeviceMap()
{
    QDialog window(this);
    window.setObjectName(QStringLiteral("DeviceMap"));
    window.setWindowTitle(text(kDeviceManagerText));
    auto *layout = new QVBoxLayout(&window);
    auto *grid = new QGridLayout;
    const QStringList present = replacedLister() ? replacedLister()() : serialDevicesPresent();
    // Port n sits at index n - 1 here, in portDevice and in portPresent: Com 1 is index 0.
    std::array<QComboBox *, kComPortCount> boxes {};
    for (int n = 1; n <= kComPortCount; ++n) {
        grid->addWidget(new QLabel(QStringLiteral("Com %1").arg(n)), n - 1, 0);
        auto *box = new QComboBox;
        box->setObjectName(QStringLiteral("ComPort%1Device").arg(n, 2, 10, QLatin1Char('0')));
        makeValueCombo(box, ComboTyping::KeepTyped);
        box->addItems(present);
        box->setCurrentText(QString::fromStdString(m_form.portDevice[size_t(n - 1)]));
        box->setMinimumWidth(260);
        grid->addWidget(box, n - 1, 1);
        // The mark tells what the context holds for this port, not whether the device is in the
        // list of present ones.
        auto *state = new QLabel(m_context.portPresent[size_t(n - 1)] ? QStringLiteral("✓") : QStringLiteral("–"));
        grid->addWidget(state, n - 1, 2);
        boxes[size_t(n - 1)] = box;
    }
    layout->addLayout(grid);
    auto *list = new QLabel(present.isEmpty() ? QStringLiteral("–") : present.join(QLatin1Char('\n')));
    list->setObjectName(QStringLiteral("DevicesPresent"));
    list->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(list);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("DeviceMapOk"));
    connect(buttons, &QDialogButtonBox::accepted, &window, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &window, &QDialog::reject);
    layout->addWidget(buttons);
    if (window.exec() != QDialog::Accepted)
        return;
    // The mapping takes effect with the next apply, when the ports are opened anew; the
    // dialog shows at once which COM numbers the new devices give.
    const auto before = m_form.portDevice;
    // Blanks around the path are cut before it is stored, so a changed blank alone does not count
    // as a new device.
    for (int n = 1; n <= kComPortCount; ++n)
        m_form.portDevice[size_t(n - 1)] = boxes[size_t(n - 1)]->currentText().trimmed().toStdString();
    showPortsOfDevices(before);
}

// Tries each port whose device differs from before, then brings the labels and the port controls
// in line with the result.
void SettingsDialog::showPortsOfDevices(const std::array<std::string, kComPortCount> &before)
{
    for (int n = 1; n <= kComPortCount; ++n) {
        const std::string &device = m_form.portDevice[size_t(n - 1)];
        // A port whose device stays keeps what the program probed (it may hold it open).
        if (device == before[size_t(n - 1)])
            continue;
        platform::PosixSerialPort port;
        platform::SerialSettings s;
        s.baud = 57600;
        s.rtsOn = false;
        // The port is opened just to learn whether that works and is closed again at once; the
        // result alone is kept.
        m_context.portPresent[size_t(n - 1)] = port.open(comDevicePath(device, n, m_context.dataFolder), s);
        port.close();
    }
    const QString present = text(78) + QStringLiteral("  ") + QString::fromStdString(presentPortsText(m_context.portPresent));
    // The bus-line page and the COM port page each have such a label, and both get the same text.
    for (const char *name : {"PresentPorts", "PresentComPorts"})
        if (auto *label = findChild<QLabel *>(QString::fromLatin1(name)))
            label->setText(present);
    // Enables the controls of ports now present, and unticks and disables those of absent ones.
    ClientServerMode(true);
}

} // namespace common::ui
