// A line edit under the code page guard that records the characters it refused.
#pragma once

#include "common/ui/Cp1252Guard.h"

#include <QLineEdit>
#include <QStringList>

struct GuardedField {
    QLineEdit field;
    QStringList refused;
    explicit GuardedField(int maxCharacters)
    {
        common::ui::guardCp1252Field(&field, maxCharacters, [this](const QString &c) { refused << c; });
    }
};
