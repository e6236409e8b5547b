#pragma once

#include <QWidget>

class QLineEdit;

namespace common {
class LanguageTexts;
}

namespace busconf::ui {

// What every module page has: the language texts it is worded from and the signal that one of
// its address fields was edited.
class ModulePage : public QWidget {
    Q_OBJECT
public:
    ModulePage(const common::LanguageTexts &texts, QWidget *parent) : QWidget(parent), m_texts(texts) {}

Q_SIGNALS:
    void addressFieldEdited(QLineEdit *field);

protected:
    // Each edit of the field is told by addressFieldEdited.
    void watchAddressField(QLineEdit *field);

    const common::LanguageTexts &m_texts;
};

} // namespace busconf::ui
