#pragma once

#include "trackdraw/TurnoutDialogApply.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace common {
struct GeneralPreferences;
}

namespace trackdraw {

class AddressLearning;
class EditorBusLink;

// The turnout dialog: number, name, bus line, address, bit, feedback address, drive and
// inversion of one turnout, or of a new one whose first part is being placed. Learn takes
// address and bit from the first change the bus link sees on the chosen line.
class TurnoutDialog : public QDialog {
    Q_OBJECT
public:
    using Text = std::function<QString(int)>;
    using Inform = std::function<void(const QString &title, const QString &text)>;

    TurnoutDialog(TurnoutDialogContext &context, int number, EditorBusLink *link,
                  const common::GeneralPreferences &general, Text text, Inform inform, QWidget *parent = nullptr);

    // The turnout number OK stored; 0 when nothing was.
    int outcome() const { return m_outcome; }

    void accept() override;
    void done(int r) override;

private:
    void fill();
    QWidget *field(TurnoutDialogField f) const;

    TurnoutDialogContext &m_context;
    int m_number;
    Text m_text;
    int m_outcome = 0;

    QComboBox *m_numberBox = nullptr;
    QLineEdit *m_name = nullptr;
    QComboBox *m_line = nullptr;
    QComboBox *m_address = nullptr;
    QComboBox *m_bit = nullptr;
    QComboBox *m_feedback = nullptr;
    QRadioButton *m_coil = nullptr;
    QRadioButton *m_motor = nullptr;
    QRadioButton *m_normal = nullptr;
    QRadioButton *m_inverted = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_learn = nullptr;
    AddressLearning *m_learning = nullptr;
};

} // namespace trackdraw
