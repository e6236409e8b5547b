#pragma once

#include "locobase/LocoTexts.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QTableWidget;

namespace locobase::ui {

// The window where the user names the 20 loco categories: a row is chosen, its name edited in
// the field below and applied to the row; closing the window takes the rows' names over.
class CategoryWindow : public QDialog {
    Q_OBJECT
public:
    CategoryWindow(const LocoTexts &texts, QWidget *parent);

    QTableWidget *table() const { return m_table; }
    QLineEdit *nameEdit() const { return m_name; }
    QLabel *numberLabel() const { return m_number; }
    // The apply button: the chosen row takes the field's name; the row choice is then undone.
    void apply();
    // The names of rows 1..20 as the window holds them.
    std::array<std::string, kCategoryCount + 1> names() const;

Q_SIGNALS:
    // The window was closed with these names.
    void closedWithNames(const std::array<std::string, kCategoryCount + 1> &names);

protected:
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;

private:
    void rowChosen();

    QTableWidget *m_table = nullptr;
    QLabel *m_number = nullptr;
    QLineEdit *m_name = nullptr;
    bool m_reported = false;
};

} // namespace locobase::ui
