#pragma once

#include <QDialog>

#include <functional>
#include <utility>
#include <vector>

class QComboBox;
class QHBoxLayout;
class QPushButton;

namespace common {
struct GeneralPreferences;
}

namespace trackdraw {

class AddressLearning;
class EditorBusLink;

// What the dialogs of the elements with a bus bit share: the row of OK, Cancel and Learn,
// the learning ended on every way out (OK, Enter, Cancel and the close box), the fields named
// for finding them, and after a refused OK the focus on the field the check names.
class ElementDialog : public QDialog {
    Q_OBJECT
public:
    using Text = std::function<QString(int)>;
    using Inform = std::function<void(const QString &title, const QString &text)>;

    void done(int r) override;

protected:
    ElementDialog(Text text, QWidget *parent);

    // The row of OK, Cancel and Learn; a learned address and bit go into the combos, learned
    // on the bus line the line combo shows.
    QHBoxLayout *makeButtons(EditorBusLink *link, const common::GeneralPreferences &general, Inform inform,
                             QComboBox *line, QComboBox *address, QComboBox *bit);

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
    QPushButton *m_ok = nullptr;

private:
    bool refusedField(int result, int field);

    AddressLearning *m_learning = nullptr;
    std::vector<std::pair<int, QWidget *>> m_checked;
};

} // namespace trackdraw
