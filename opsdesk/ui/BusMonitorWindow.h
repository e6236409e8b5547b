#pragma once

#include "buslink/BusTables.h"
#include "common/LanguageTexts.h"
#include "opsdesk/BusMonitorCells.h"
#include "platform/Clock.h"

#include <QButtonGroup>
#include <QImage>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>

namespace opsdesk {

// The bus monitor (window 12): the 112 values of one bus line as bit digits, a changed
// value red for 3 s after its last change. It shows what the worker sends (a whole line)
// and the changed bytes the event loop hands it; the red cells turn blue by its own timer.
class BusMonitorWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWindowNumber = 12;
    static constexpr QRgb kBlue = 0xFF0000FF;
    static constexpr QRgb kRed = 0xFFFF0000;

    // comPortOfLine names each line's COM port for the line options' tool tips.
    BusMonitorWindow(const common::LanguageTexts &texts, platform::Clock &clock,
                     const std::function<int(int)> &comPortOfLine, QWidget *parent);

    const QImage &image() const { return m_image; }
    const BusMonitorCells &cells() const { return m_cells; }
    QLabel *statusLabel() const { return m_status; }
    QButtonGroup *lineOptions() const { return m_lines; }

    // The worker's values of a line and the status text.
    void showLine(int line, const QByteArray &values, const QString &status);
    void showBusChange(const buslink::BusChange &change);
    // The red cells whose time has passed turn blue.
    void expireHighlights();

Q_SIGNALS:
    // The operator chose another line.
    void lineChosen(int line);
    // A click on a bit of the shown line: the left button inverts it, the right one sets
    // the byte (to 255 with Ctrl, else 0).
    void bitClicked(int line, int address, int bit, bool right, bool ctrl, bool shift);
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void drawGrid();
    void drawValue(int address, QRgb colour);

    const common::LanguageTexts &m_texts;
    platform::Clock &m_clock;
    BusMonitorCells m_cells;
    QImage m_image;
    QLabel *m_view = nullptr;
    QLabel *m_status = nullptr;
    QButtonGroup *m_lines = nullptr;
    QTimer m_expiry;
};

} // namespace opsdesk
