#pragma once

#include <QObject>

#include <functional>

class QComboBox;
class QDialog;
class QHBoxLayout;
class QPushButton;
class QTimer;

namespace common {
struct GeneralPreferences;
}

namespace trackdraw {

class EditorBusLink;

// Learning an element's address from the bus for an element dialog: the checkable learn
// button starts it on the dialog's bus line (refused with a message when that line's port
// does not answer), the first changed bit the link reports is handed to the dialog once and
// acknowledged, OK is disabled meanwhile, and stop() ends it, posting the stop message
// exactly once. Every way out of a dialog calls stop().
class AddressLearning : public QObject {
    Q_OBJECT
public:
    using Text = std::function<QString(int)>;
    using Inform = std::function<void(const QString &title, const QString &text)>;
    struct Fields {
        std::function<int()> line;                           // the dialog's bus line now (-1: none)
        std::function<void(int address, int bit)> learned;   // puts a learned value into the fields
    };

    // The fields of a dialog whose bus line, address and bit are combos: a learned value
    // fills address and bit, and an empty line becomes 0.
    static Fields comboFields(QComboBox *line, QComboBox *address, QComboBox *bit);

    AddressLearning(QPushButton *learn, QPushButton *ok, EditorBusLink *link,
                    const common::GeneralPreferences &general, Text text, Inform inform, Fields fields,
                    QObject *parent);


    // The row of OK, Cancel and Learn of an element dialog, with its learning: OK is the
    // default button and accepts, Cancel ends a running learning first and rejects otherwise.
    struct DialogButtons {
        QHBoxLayout *row = nullptr;
        QPushButton *ok = nullptr, *cancel = nullptr, *learn = nullptr;
        AddressLearning *learning = nullptr;
    };
    static DialogButtons makeDialogButtons(QDialog *dialog, EditorBusLink *link,
                                           const common::GeneralPreferences &general, const Text &text,
                                           Inform inform, Fields fields);

    bool learning() const { return m_learningOn; }
    // The dialog's Cancel: while learning it only ends the learning, else it closes the dialog.
    void takeCancel(QPushButton *cancel, QDialog *dialog);
    // Ends learning: the button released, OK enabled, the stop message posted if it ran.
    void stop();

private:
    void toggled(bool on);
    void poll();

    QPushButton *m_learn;
    QPushButton *m_ok;
    EditorBusLink *m_link;
    const common::GeneralPreferences &m_general;
    Text m_text;
    Inform m_inform;
    Fields m_fields;
    QTimer *m_timer;
    bool m_learningOn = false;   // learning on was posted and off not yet
    bool m_taken = false;        // the learned value shown was acknowledged
};

} // namespace trackdraw
