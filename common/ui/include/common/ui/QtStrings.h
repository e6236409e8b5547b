#pragma once

#include <QString>

#include <string>

// The conversions between the cores' UTF-8 strings and Qt's strings the windows use.
namespace common::ui
{

inline QString qs(const std::string &s) { return QString::fromStdString(s); }

inline std::string ss(const QString &s) { return s.toStdString(); }

} // namespace common::ui
