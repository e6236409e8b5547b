#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QCheckBox;
class QListWidget;

namespace schededit {

class EditorTexts;

// The report of the jumps that point at an inserted or cut line. It stays open beside the
// editor; later reports are appended. Choosing an entry asks for its line.
class JumpReportWindow final : public QDialog {
    Q_OBJECT
public:
    JumpReportWindow(const EditorTexts &texts, QWidget *parent);

    // Opens the window with its explanation when it is hidden, then appends the entries.
    void report(int place, const std::vector<std::string> &entries);
    bool stopTicked() const;

Q_SIGNALS:
    // An entry was chosen: the cell of its line that holds the reference.
    void cellChosen(int line, int column);
    // The window was closed; stop: its check box was ticked.
    void closedWith(bool stop);

protected:
    void done(int result) override;

private:
    const EditorTexts &m_texts;
    QListWidget *m_list = nullptr;
    QCheckBox *m_stop = nullptr;
};

// The line an entry names (characters 9 to 12 of it without surrounding blanks), 0 for none.
int jumpReportLine(const QString &entry);
// The grid column an entry's reference stands in (character 19: "J" then, "N" else, "G"
// parameter 1, "<" the command), 0 for none.
int jumpReportColumn(const QString &entry);

} // namespace schededit
