#pragma once

#include "trackdraw/BlockDialogApply.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace common {
struct GeneralPreferences;
}

namespace trackdraw {

class AddressLearning;
class EditorBusLink;

// The track-section dialog: number, short name, bus bit, the two numbers, the text and the
// two options of one section, or of a new one made of the pending segments. Learn takes the
// bus bit from the first change the bus link sees on the chosen line.
class BlockDialog : public QDialog {
    Q_OBJECT
public:
    using Text = std::function<QString(int)>;
    using Inform = std::function<void(const QString &title, const QString &text)>;

    BlockDialog(BlockDialogContext &context, int number, std::vector<PendingSegment> &pending,
                EditorBusLink *link, const common::GeneralPreferences &general, Text text, Inform inform,
                QWidget *parent = nullptr);

    // What OK applied: the new section's number, -1 for a change, 0 when nothing was.
    int outcome() const { return m_outcome; }

    void accept() override;
    void done(int r) override;

private:
    void fill();
    QWidget *field(BlockDialogField f) const;

    BlockDialogContext &m_context;
    int m_number;
    std::vector<PendingSegment> &m_pending;
    EditorBusLink *m_link;
    const common::GeneralPreferences &m_general;
    Text m_text;
    Inform m_inform;
    int m_outcome = 0;

    QComboBox *m_numberBox = nullptr;
    QLineEdit *m_shortName = nullptr;
    QComboBox *m_line = nullptr;
    QComboBox *m_address = nullptr;
    QComboBox *m_bit = nullptr;
    QLineEdit *m_first = nullptr;
    QLineEdit *m_second = nullptr;
    QLineEdit *m_description = nullptr;
    QCheckBox *m_firstOption = nullptr;
    QCheckBox *m_secondOption = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_learn = nullptr;
    AddressLearning *m_learning = nullptr;
};

} // namespace trackdraw
