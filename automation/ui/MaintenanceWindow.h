#pragma once

#include "automation/LocoListServices.h"
#include "common/LanguageTexts.h"

#include <QDialog>

#include <functional>
#include <optional>

class QPushButton;
class QTableWidget;

namespace automation {

// The maintenance list at exit (window 19): the locos whose maintenance is due. Choosing
// a row picks that loco; the button hands it over to the loco database program.
class MaintenanceWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWindowNumber = 19;

    // programFound tells whether the loco database program can be started.
    MaintenanceWindow(const common::LanguageTexts &texts, const std::vector<MaintenanceNote> &due,
                      std::function<bool()> programFound, QWidget *parent = nullptr);

    // Shows the window centred on the screen and waits. The chosen loco's name (empty when
    // no row was chosen) when the loco database program is to be started; nothing when
    // the window was closed or the program is missing (after saying so).
    std::optional<std::string> run();

    QTableWidget *list() const { return m_list; }
    QPushButton *button() const { return m_button; }

private:
    void buttonPressed();

    std::function<bool()> m_programFound;
    QString m_missingTitle, m_missingText;   // the message when the program is missing
    QTableWidget *m_list = nullptr;
    QPushButton *m_button = nullptr;
    std::string m_chosen;
};

} // namespace automation
