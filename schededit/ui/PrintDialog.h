#pragma once

#include "schededit/EditorTexts.h"
#include "schededit/TimetablePrint.h"

#include <QDialog>

class QLineEdit;
class QPrinter;
class QRadioButton;

namespace schededit {

// Asks what to print: the current sequence, one by number or all; landscape or portrait;
// the first and last line.
class PrintDialog : public QDialog {
    Q_OBJECT
public:
    PrintDialog(const EditorTexts &texts, int currentSequence, QWidget *parent = nullptr);

    // The choice; first sequence 0 when the typed sequence is none of the timetable's.
    PrintRange range() const;

private:
    int m_current;
    QRadioButton *m_currentSequence = nullptr;
    QRadioButton *m_byNumber = nullptr;
    QRadioButton *m_all = nullptr;
    QLineEdit *m_number = nullptr;
    QRadioButton *m_landscape = nullptr;
    QRadioButton *m_portrait = nullptr;
    QLineEdit *m_firstLine = nullptr;
    QLineEdit *m_lastLine = nullptr;
};

// The print job's name ("Fahrplan").
constexpr int kPrintJobText = 305;

// Prints the chosen lines on the printer (A4 in the chosen orientation and named, already set
// up by the caller). False when the printer could not be opened.
bool printOnPrinter(QPrinter &printer, const TimetableDocument &doc, const PrintRange &range,
                    const EditorTexts &texts, const CommandCatalogue::IdTable &ids, const std::string &fileName);

} // namespace schededit
