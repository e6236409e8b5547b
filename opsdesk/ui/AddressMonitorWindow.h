#pragma once

#include "common/LanguageTexts.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QWidget>

namespace opsdesk {

// The address monitor (window 15): every value of one SX address on one COM port, read or
// written, newest first.
class AddressMonitorWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWindowNumber = 15;

    // port index 0..7 and address as they are set now.
    AddressMonitorWindow(const common::LanguageTexts &texts, int portIndex, int address, QWidget *parent);

    QComboBox *portList() const { return m_port; }
    QLineEdit *addressField() const { return m_address; }
    QListWidget *list() const { return m_list; }
    // A row at the top of the list.
    void insertRow(const QString &row);

Q_SIGNALS:
    // The set button: the chosen port index and the address field's text.
    void setClicked(int portIndex, const QString &address);
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QComboBox *m_port = nullptr;
    QLineEdit *m_address = nullptr;
    QListWidget *m_list = nullptr;
};

} // namespace opsdesk
