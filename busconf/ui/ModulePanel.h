#pragma once

#include "busconf/ModuleTypes.h"

#include <QWidget>

#include <array>

class QLabel;
class QLineEdit;
class QTabWidget;

namespace common {
class LanguageTexts;
}

namespace busconf::ui {

// The type panel: one page per module type, the page of the shown type read, programmed and
// cleared by the controller. Pages are added as their types are built.
class ModulePanel : public QWidget {
    Q_OBJECT
public:
    explicit ModulePanel(const common::LanguageTexts &texts, QWidget *parent = nullptr);

    void retranslate();
    QTabWidget *tabs() const { return m_tabs; }
    ModuleType currentType() const;

    // Type 6: the module's address and the instructions.
    QLineEdit *addressModuleField() const { return m_address; }

    // Empties the fields of the page of a type.
    void clearPage(ModuleType type);

Q_SIGNALS:
    // An SX address field changed (the controller checks its range).
    void addressFieldEdited(QLineEdit *field);

private:
    QWidget *buildAddressModulePage();

    const common::LanguageTexts &m_texts;
    QTabWidget *m_tabs = nullptr;
    QLineEdit *m_address = nullptr;
    QLabel *m_addressCaption = nullptr;
    QLabel *m_addressNote = nullptr;
    std::array<QLabel *, 5> m_addressSteps{};
};

} // namespace busconf::ui
