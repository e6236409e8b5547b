#pragma once

#include "common/LanguageTexts.h"
#include "opsdesk/DeskPreferences.h"

#include <QComboBox>
#include <QPushButton>
#include <QWidget>

#include <array>

namespace opsdesk {

// The SX monitor (window 16): four rows, each a bus line and an address with its eight bits
// as buttons that follow the bus and write a bit when clicked. The rows' work runs in the
// worker; the window only reports what the operator did and shows what comes back.
class SxMonitorWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWindowNumber = 16;
    static constexpr int kRows = 4;

    SxMonitorWindow(const common::LanguageTexts &texts, QWidget *parent);

    // The lists show the row's stored line and address.
    void showRow(int row, const DeskPreferences::MonitorRow &stored);
    // The eight boxes of a row show a byte; one box (gadget 430 + 8 * row + bit) shows a bit.
    void setBits(int row, int value);
    void setBit(int gadget, bool set);
    // The row switch shows on or off (nothing is reported).
    void setSwitch(int row, bool on);

    QComboBox *lineList(int row) const { return m_rows[size_t(row - 1)].line; }
    QComboBox *addressList(int row) const { return m_rows[size_t(row - 1)].address; }
    QPushButton *rowSwitch(int row) const { return m_rows[size_t(row - 1)].onSwitch; }
    // Bit 0..7 of a row.
    QPushButton *bitButton(int row, int bit) const { return m_rows[size_t(row - 1)].bits[size_t(bit)]; }

Q_SIGNALS:
    void bitClicked(int gadget, int row, bool checked);
    void rowEdited(int row, const QString &line, const QString &address);
    void rowSwitched(int row, bool on, const QString &line, const QString &address);
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    struct Row {
        QComboBox *line = nullptr;
        QComboBox *address = nullptr;
        QPushButton *onSwitch = nullptr;
        std::array<QPushButton *, 8> bits{};
    };
    std::array<Row, kRows> m_rows{};
};

} // namespace opsdesk
