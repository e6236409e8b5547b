#pragma once

#include "common/LanguageTexts.h"

#include <QComboBox>
#include <QDialog>
#include <QPushButton>

#include <string>
#include <vector>

namespace automation {

// The loco-name entry of a sequence (timetable command OT): the operator types or picks the
// sequence's new loco. The window has no close box; it is left only through OK.
class LocoNameWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWindowNumber = 11;

    // Title and label in the language of texts.
    LocoNameWindow(int sequence, const std::vector<std::string> &names, const common::LanguageTexts &texts,
                   QWidget *parent = nullptr);
    int sequence() const { return m_sequence; }
    QComboBox *nameBox() const { return m_names; }
    QPushButton *okButton() const { return m_ok; }
    // The sequence no longer waits (another timetable was loaded): the window closes
    // without an answer.
    void withdraw();

Q_SIGNALS:
    // OK with a name that is not empty after trimming; the window closes afterwards.
    void nameEntered(int sequence, const QString &name);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void accept() override;

    int m_sequence;
    QComboBox *m_names;
    QPushButton *m_ok;
    bool m_accepted = false;   // answered or withdrawn: the window may close
};

} // namespace automation
