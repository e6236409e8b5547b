#pragma once

#include "routeedit/RouteDisplayTexts.h"

#include <QIcon>

namespace routeedit {

// The small picture of an element list row: the element's own figure in the state the
// route gives it (16 x 16 px; 19 x 18 px for locomotives and sounds). Made once per look.
QIcon rowIcon(const RowIcon &icon);

} // namespace routeedit
