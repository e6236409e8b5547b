#pragma once

#include "schededit/CommandCatalogue.h"
#include "schededit/EditorTexts.h"
#include "schededit/TimetableDocument.h"

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace schededit {

// Finds the lines of the current sequence that hold a group's command: search from the top,
// previous and next from the last line found, go to a typed line. Every line found or gone
// to is announced with lineChosen.
class FindCommandDialog final : public QDialog {
    Q_OBJECT
public:
    FindCommandDialog(const TimetableDocument &doc, const CommandCatalogue &catalogue, const EditorTexts &texts,
                      const std::string &group, QWidget *parent);

    QComboBox *groupChoice() const { return m_group; }
    QComboBox *commandChoice() const { return m_command; }
    QLineEdit *lineField() const { return m_line; }

    void search();
    void previous();
    void next();
    void goToLine();

Q_SIGNALS:
    void lineChosen(int line);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillCommands();
    void find(int from, int step);

    const TimetableDocument &m_doc;
    const CommandCatalogue &m_catalogue;
    QComboBox *m_group = nullptr;
    QComboBox *m_command = nullptr;
    QLineEdit *m_line = nullptr;
    int m_found = 0;
};

} // namespace schededit
