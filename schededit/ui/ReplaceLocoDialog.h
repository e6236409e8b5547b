#pragma once

#include <QDialog>

#include <string>

class QComboBox;
class QLineEdit;

namespace schededit {

class EditorTexts;

// Asks for the loco to replace, its replacement and the range of lines. The names can be
// chosen from the loco list or typed; typing completes them from the list.
class ReplaceLocoDialog final : public QDialog {
    Q_OBJECT
public:
    // locos: the loco list as the value lists give it.
    ReplaceLocoDialog(const EditorTexts &texts, const std::string &locos, const std::string &oldName,
                      const std::string &newName, QWidget *parent);

    std::string oldName() const;
    std::string newName() const;
    int fromLine() const;
    int toLine() const;

    QComboBox *oldChoice() const { return m_old; }
    QComboBox *newChoice() const { return m_new; }
    QLineEdit *fromField() const { return m_from; }
    QLineEdit *toField() const { return m_to; }

private:
    QComboBox *m_old = nullptr;
    QComboBox *m_new = nullptr;
    QLineEdit *m_from = nullptr;
    QLineEdit *m_to = nullptr;
};

// Completes the text typed into an editable choice with its first entry that starts with it
// (either case); the completed rest is selected so that typing goes on over it. Deleting
// characters does not complete again.
void completeWhileTyping(QComboBox *choice);

} // namespace schededit
