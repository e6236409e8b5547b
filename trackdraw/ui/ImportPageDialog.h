#pragma once

#include "trackdraw/V2Import.h"

#include <QDialog>

#include <array>
#include <functional>

class QComboBox;
class QLineEdit;

namespace trackdraw {

// The page dialog of the import (window 57): the size of an old page and the bus line
// each element kind gets. OK stores the six values; Cancel or closing keeps them.
class ImportPageDialog final : public QDialog {
    Q_OBJECT
public:
    ImportPageDialog(ImportSettings &settings, const std::function<QString(int)> &text, QWidget *parent);

    // Stores the values shown (a page size that is no number above 0 keeps the old one).
    void store();

private:
    ImportSettings &m_settings;
    QLineEdit *m_width = nullptr;
    QLineEdit *m_height = nullptr;
    std::array<QComboBox *, 4> m_buses{};
};

} // namespace trackdraw
