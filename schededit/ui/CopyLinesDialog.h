#pragma once

#include "schededit/EditorPreferences.h"
#include "schededit/LineCopy.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QLineEdit;

namespace schededit {

class EditorDialogs;

// The modal dialog that copies a range of lines into another sequence (BetweenSequences) or
// moves or copies one inside the current sequence. OK checks the entries; a refused entry is
// reported, its field emptied and focused, and the dialog waits again.
class CopyLinesDialog final : public QDialog {
    Q_OBJECT
public:
    enum class Mode { BetweenSequences, FromFile, MoveInside, CopyInside };
    struct Values {
        int source = 1;
        int destination = 2;
        CopyRange range;
        CopyBoxes boxes;
        bool jumps = false;
        bool gotoNumbers = false;
    };

    CopyLinesDialog(Mode mode, const Values &start, const EditorTexts &texts, EditorDialogs &dialogs,
                    QWidget *parent);

    Values values() const;
    QLineEdit *field(CopyField which) const;
    QCheckBox *box(int n) const { return m_boxes[size_t(n)]; }

    // OK: accepts when every entry passes.
    void tryAccept();

    // Start values from the remembered ones; current: the current sequence and row's line;
    // source: the source sequence last copied from a file (0: none).
    static Values startValues(Mode mode, const EditorPreferences::Copy &kept, int current, int line, int source);
    static void remember(Mode mode, const Values &values, EditorPreferences::Copy &kept);

private:
    Mode m_mode;
    const EditorTexts &m_texts;
    EditorDialogs &m_dialogs;
    QLineEdit *m_source = nullptr;
    QLineEdit *m_destination = nullptr;
    QLineEdit *m_first = nullptr;
    QLineEdit *m_destinationLine = nullptr;
    QLineEdit *m_last = nullptr;
    // Timers, counters, flags, loco name, title; or then/else lines, go-to numbers.
    std::array<QCheckBox *, 5> m_boxes {};
};

} // namespace schededit
