#pragma once

#include "routeedit/RouteEntry.h"

#include <QDialog>

#include <functional>
#include <optional>

class QButtonGroup;
class QComboBox;
class QLineEdit;

namespace routeedit {

// What the element dialog is opened with: the kind, the title, the element's number
// (0: typed by the user) and name, and the check of the input on OK, which gives the
// message of a refusal (empty: accepted).
struct EntryRequest {
    int kind = 0;
    QString title;
    int number = 0;
    QString name;
    std::function<QString(const EntryInput &)> check;
    // Whether an option is offered for the input as it stands (empty: every option).
    std::function<bool(const EntryInput &, int option)> offered;
    // A stored condition the dialog shows instead of the kind's presets.
    std::optional<EntryInput> shown;
};

// The small modal dialog that asks for an element's or a trigger condition's details:
// two fields, the options of the kind, and for an SX bit the address, bus, bit and value.
class RouteEntryDialog : public QDialog {
    Q_OBJECT
public:
    using TextLookup = std::function<QString(int)>;

    RouteEntryDialog(const EntryRequest &request, const TextLookup &text, QWidget *parent = nullptr);

    EntryInput input() const;

    // Opens the dialog modally: the input on OK, nothing when it was closed.
    static std::optional<EntryInput> ask(const EntryRequest &request, const TextLookup &text, QWidget *parent);

private:
    void accept() override;
    // Enables the options offered for the input as it stands; a checked option that is no
    // longer offered gives way to the first one offered.
    void offerOptions();

    EntryRequest m_request;
    TextLookup m_text;
    QLineEdit *m_field1 = nullptr;
    QLineEdit *m_field2 = nullptr;
    QComboBox *m_address = nullptr; // SX bit: field 1 and field 2 as combo boxes
    QComboBox *m_bus = nullptr;
    QComboBox *m_bit = nullptr;
    QComboBox *m_value = nullptr;
    QButtonGroup *m_options = nullptr;
};

} // namespace routeedit
