#pragma once

#include "trackdraw/ElementBinding.h"

#include <QDialog>

#include <functional>
#include <utility>
#include <vector>

class QComboBox;
class QFormLayout;
class QHBoxLayout;
class QLineEdit;
class QPushButton;

namespace common {
struct GeneralPreferences;
}

namespace trackdraw {

class AddressLearning;
class EditorBusLink;

// What the dialogs of the elements with a bus bit share: the fields of number, name and bus
// bit, the row of OK, Cancel and Learn, the learning ended on every way out (OK, Enter,
// Cancel and the close box), the fields named for finding them, and after a refused OK the
// focus on the field the check names.
class ElementDialog : public QDialog {
    Q_OBJECT
public:
    using Text = std::function<QString(int)>;
    using Inform = std::function<void(const QString &title, const QString &text)>;

    void done(int r) override;

protected:
    ElementDialog(Text text, QWidget *parent);

    // Makes the number ("number"), the name of at most nameLength characters, the bus line
    // 0..8 ("line"), the address 1..lastAddress ("address") and the bit 1..8 ("bit"); address
    // and bit start empty. A refusal of the check's Number, Line, Address, Bit or `name`
    // focuses its field.
    template <class Field>
    void makeBindingFields(Field name, const char *nameObject, int nameLength, int lastAddress)
    {
        createBindingFields(nameLength, lastAddress);
        addField(m_numberBox, "number", Field::Number);
        addField(m_name, nameObject, name);
        addField(m_line, "line", Field::Line);
        addField(m_address, "address", Field::Address);
        addField(m_bit, "bit", Field::Bit);
    }
    // The language lines labelling number, name, line, address and bit.
    struct BindingLabels {
        int number, name, line, address, bit;
    };
    // The hints to the right of number, name, line, address and bit (empty: none).
    struct BindingHints {
        QString number, name, line, address, bit;
    };
    // Adds the rows of number, name, line, address and bit to form, in this order.
    void addBindingRows(QFormLayout *form, const BindingLabels &labels, const BindingHints &hints = {}) const;
    // The hints of the element dialogs that show them: the numbers up to lastNumber, the name's
    // length, the bus lines, the addresses up to the highest object address and the bits.
    BindingHints rangeHints(int lastNumber) const;
    // Shows a stored bus bit: its line, its address and bit when set.
    void showBinding(int line, int address, int bit);
    // Number, line, address and bit as typed.
    TypedBinding typedBinding() const;

    // The row of OK, Cancel and Learn; a learned address and bit go into their fields,
    // learned on the bus line the line field shows.
    QHBoxLayout *makeButtons(EditorBusLink *link, const common::GeneralPreferences &general, Inform inform);

    // Names a field; `checked` is the check's name for it, which a refusal focuses.
    template <class Field>
    void addField(QWidget *widget, const char *name, Field checked)
    {
        widget->setObjectName(QLatin1String(name));
        m_checked.emplace_back(int(checked), widget);
    }

    // After OK's check: true when it refused (result 0), the focus then on the field it names.
    template <class Field>
    bool refused(int result, Field field)
    {
        return refusedField(result, int(field));
    }

    Text m_text;
    QComboBox *m_numberBox = nullptr;
    QLineEdit *m_name = nullptr;
    QComboBox *m_line = nullptr;
    QComboBox *m_address = nullptr;
    QComboBox *m_bit = nullptr;
    QPushButton *m_ok = nullptr;

private:
    void createBindingFields(int nameLength, int lastAddress);
    bool refusedField(int result, int field);

    AddressLearning *m_learning = nullptr;
    std::vector<std::pair<int, QWidget *>> m_checked;
};

} // namespace trackdraw
