#pragma once

#include "locobase/ProgTexts.h"
#include "locobase/LocoTexts.h"
#include "locobase/Sx2ParameterTable.h"

#include <QDialog>
#include <QWidget>

#include <optional>

class QPushButton;
class QTableWidget;
class QLineEdit;

namespace locobase::ui {

// The SX2 parameter table window: one row per named parameter with its stored, read,
// default and maximum value, and the buttons of the table's actions.
class ParameterTableWindow : public QWidget {
    Q_OBJECT
public:
    ParameterTableWindow(const LocoTexts &ui, const ProgTexts &prog, QWidget *owner);

    // Shows the rows as the table holds them.
    void showRows(const std::vector<Sx2TableRow> &rows);
    int selectedRow() const;
    QTableWidget *list() const { return m_list; }
    QPushButton *button(int action) const;

Q_SIGNALS:
    // A button or a double click asks for an action (the programming panel's numbers).
    void actionRequested(int action, bool fromList);

private:
    QTableWidget *m_list = nullptr;
    std::vector<std::pair<int, QPushButton *>> m_buttons;
};

// The function-mapping window: SX2 parameters 61..74 as a grid of bits.
class FunctionMapWindow : public QWidget {
    Q_OBJECT
public:
    FunctionMapWindow(const LocoTexts &ui, const ProgTexts &prog, Sx2ParameterTable &table, QWidget *owner);

    // Shows every cell's bit from the buffer.
    void showBits();
    QTableWidget *grid() const { return m_grid; }
    QPushButton *writeButton() const { return m_write; }

Q_SIGNALS:
    void writeRequested();

private:
    void cellClicked(int row, int column);

    Sx2ParameterTable &m_table;
    QTableWidget *m_grid = nullptr;
    QPushButton *m_write = nullptr;
};

// The edit dialog of one parameter: the entry typed (at most three digits, no more than
// the maximum), nullopt when cancelled.
std::optional<QString> askParameterEntry(QWidget *owner, const LocoTexts &ui, const ProgTexts &prog, int parameter,
                                         const ParameterDef &row);

} // namespace locobase::ui
