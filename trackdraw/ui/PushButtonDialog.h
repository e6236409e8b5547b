#pragma once

#include "trackdraw/PushButtonDialogApply.h"

#include <QColor>
#include <QDialog>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace common {
struct GeneralPreferences;
}

namespace trackdraw {

class AddressLearning;
class EditorBusLink;

// The push-button dialog: number, text, bus bit or the three bit patterns, time, group and
// the colours of the box it was opened on, for a new button, an existing one or a level
// crossing's barrier button (which shows its crossing's number). Learn takes the address and
// bit from the first change the bus link sees on the chosen line. The colours chosen become
// the editor's current colours, also when the dialog is cancelled.
class PushButtonDialog : public QDialog {
    Q_OBJECT
public:
    using Text = std::function<QString(int)>;
    using Inform = std::function<void(const QString &title, const QString &text)>;
    using ChooseColour = std::function<QColor(const QColor &preset)>;

    PushButtonDialog(PushButtonDialogContext &context, int opened, EditorBusLink *link,
                     common::GeneralPreferences &general, Text text, Inform inform, ChooseColour chooseColour,
                     QWidget *parent = nullptr);

    // What OK applied; result 0 when the dialog was cancelled.
    const PushButtonDialogOutcome &outcome() const { return m_outcome; }

    void accept() override;
    void done(int r) override;

private:
    void fill();
    void chooseColour(bool on);
    void showColours();
    QWidget *field(PushButtonField f) const;

    PushButtonDialogContext &m_context;
    int m_opened;
    EditorBusLink *m_link;
    common::GeneralPreferences &m_general;
    Text m_text;
    Inform m_inform;
    ChooseColour m_chooseColour;
    PushButtonDialogOutcome m_outcome;

    QComboBox *m_number = nullptr;
    QLineEdit *m_name = nullptr;
    QComboBox *m_line = nullptr;
    QComboBox *m_address = nullptr;
    QComboBox *m_bit = nullptr;
    QLineEdit *m_patterns[3] = {};
    QComboBox *m_time = nullptr;
    QComboBox *m_group = nullptr;
    QPushButton *m_offColour = nullptr;
    QPushButton *m_onColour = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_learn = nullptr;
    AddressLearning *m_learning = nullptr;
};

} // namespace trackdraw
