#pragma once

#include "ElementDialog.h"

#include "trackdraw/BlockDialogApply.h"

class QCheckBox;
class QLineEdit;

namespace trackdraw {

// The track-section dialog: number, short name, bus bit, the two numbers, the text and the
// two options of one section, or of a new one made of the pending segments. Learn takes the
// bus bit from the first change the bus link sees on the chosen line.
class BlockDialog : public ElementDialog {
    Q_OBJECT
public:
    BlockDialog(BlockDialogContext &context, int number, std::vector<PendingSegment> &pending,
                EditorBusLink *link, const common::GeneralPreferences &general, Text text, Inform inform,
                QWidget *parent = nullptr);

    // What OK applied: the new section's number, -1 for a change, 0 when nothing was.
    int outcome() const { return m_outcome; }

    void accept() override;

private:
    void fill();

    BlockDialogContext &m_context;
    int m_number;
    std::vector<PendingSegment> &m_pending;
    int m_outcome = 0;

    QLineEdit *m_first = nullptr;
    QLineEdit *m_second = nullptr;
    QLineEdit *m_description = nullptr;
    QCheckBox *m_firstOption = nullptr;
    QCheckBox *m_secondOption = nullptr;
};

} // namespace trackdraw
