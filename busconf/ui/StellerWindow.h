#pragma once

#include <QWidget>

#include <array>

class QComboBox;
class QLabel;
class QPushButton;

namespace common {
class LanguageTexts;
}

namespace busconf::ui {

// The manual SX-address window: four rows, each bound to one SX address of the current bus
// line, with a follow box, eight bit buttons (bit 8 leftmost) and "Ein" and "Aus". A row
// acts and shows its byte only while its follow box is pressed.
class StellerWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRows = 4;
    static constexpr int kWindowNumber = 16;

    explicit StellerWindow(const common::LanguageTexts &texts, QWidget *parent = nullptr);

    void retranslate();
    // Row 1..4: the address shown (-1 or one outside 0..111: no item chosen).
    void setRowAddress(int row, int address);
    // The row's address, or -1 when its list holds no choice.
    int rowAddress(int row) const;
    bool following(int row) const;
    void setFollowing(int row, bool on);
    // The eight bit buttons after a byte.
    void showRowValue(int row, int value);
    void setBusLine(int line);

    QComboBox *addressChoice(int row) const { return m_rows[size_t(row - 1)].address; }
    QPushButton *followBox(int row) const { return m_rows[size_t(row - 1)].follow; }
    QPushButton *bitButton(int row, int bit) const { return m_rows[size_t(row - 1)].bits[size_t(bit)]; }
    QPushButton *onButton(int row) const { return m_rows[size_t(row - 1)].on; }
    QPushButton *offButton(int row) const { return m_rows[size_t(row - 1)].off; }
    QLabel *busLineField() const { return m_busLine; }

    // Closes without telling that the close box was used.
    void closeQuietly();

Q_SIGNALS:
    void addressChosen(int row);
    void followClicked(int row);
    void onClicked(int row);
    void offClicked(int row);
    void bitClicked(int row, int bit, bool pressed);
    // The close box was used; the window's place as it was.
    void closedByUser(QPoint position);
    // The window closes, by its close box or otherwise.
    void closing();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    struct Row {
        QLabel *label = nullptr;
        QComboBox *address = nullptr;
        QPushButton *follow = nullptr;
        std::array<QPushButton *, 8> bits{};
        QPushButton *on = nullptr;
        QPushButton *off = nullptr;
    };

    const common::LanguageTexts &m_texts;
    std::array<Row, kRows> m_rows{};
    QLabel *m_busLine = nullptr;
    bool m_quiet = false;
};

} // namespace busconf::ui
