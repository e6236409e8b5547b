#pragma once

#include "common/LanguageTexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QWidget>

#include <string>
#include <vector>

namespace opsdesk {

// The object protocol (window 59): the kind and number of the followed object, the watch
// toggle, the file switch and the list of lines, newest first.
class ObjectProtocolWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWindowNumber = 59;

    ObjectProtocolWindow(const common::LanguageTexts &texts, QWidget *parent);

    QComboBox *kindList() const { return m_kind; }
    QLineEdit *numberField() const { return m_number; }
    QPushButton *watchToggle() const { return m_watch; }
    QCheckBox *fileSwitch() const { return m_file; }
    QListWidget *list() const { return m_list; }
    // The protocol's rows, newest first: the list takes those it does not show yet.
    void showRows(const std::vector<std::string> &rows);

Q_SIGNALS:
    // Kind, number or toggle changed: the choice is to be applied (the toggle as it shows).
    void choiceWanted();
    void fileSwitched(bool on);
    void closed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // A kind or number change while watching stops the protocol before the choice.
    void choiceEdited();

    QComboBox *m_kind = nullptr;
    QLineEdit *m_number = nullptr;
    QPushButton *m_watch = nullptr;
    QCheckBox *m_file = nullptr;
    QListWidget *m_list = nullptr;
    size_t m_shownRows = 0;
};

} // namespace opsdesk
