/*
 * Turns typing in an address field into a signal; setText() stays silent.
 */
#include "ModulePage.h"

#include <QLineEdit>

namespace busconf::ui {

void ModulePage::watchAddressField(QLineEdit *field)
{
    connect(field, &QLineEdit::textEdited, this, [this, field] { Q_EMIT addressFieldEdited(field); });
}

} // namespace busconf::ui
