#pragma once

#include "BusImageView.h"

#include <QMainWindow>

#include <array>

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QPushButton;

namespace buswatch {

// The main window: the port choice, the command buttons, the station's format and power,
// both buses as bit grids and the status line.
class BusWatchWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit BusWatchWindow(const GridGeometry &geometry, QWidget *parent = nullptr);

    BusImageView *busView(int bus) const { return m_views[size_t(bus & 1)]; }
    // Presses the port's option; 0 presses none.
    void showPort(int port);
    void setFormatText(const QString &text);
    void setPowerPressed(bool on);
    // The status text with the red (false) or green (true) dot; set only when it changed.
    void setStatus(const QString &text, bool ok);
    QString statusText() const;

    QPushButton *searchButton() const { return m_search; }
    QPushButton *formatButton() const { return m_format; }
    QPushButton *locoButton() const { return m_loco; }
    QPushButton *powerButton() const { return m_power; }
    // Ends buswatch as closing the window does (so does Esc).
    QPushButton *endButton() const { return m_end; }
    QAbstractButton *portButton(int port) const;
    QLabel *formatLabel() const { return m_formatLabel; }

Q_SIGNALS:
    void portChosen(int port);
    void closeRequested();
    void moved();

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void fitFormatLabel();

    std::array<BusImageView *, 2> m_views{};
    QButtonGroup *m_ports = nullptr;
    QPushButton *m_search = nullptr;
    QPushButton *m_format = nullptr;
    QPushButton *m_loco = nullptr;
    QPushButton *m_power = nullptr;
    QPushButton *m_end = nullptr;
    QLabel *m_formatLabel = nullptr;
    QLabel *m_statusIcon = nullptr;
    QLabel *m_statusText = nullptr;
    bool m_statusOk = false;
    bool m_closing = false;

public:
    // The controller lets the window close once its exit has run.
    void allowClose() { m_closing = true; }
};

// A dot of the status line: red or green.
QPixmap statusDot(bool green);

} // namespace buswatch
