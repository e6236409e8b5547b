#pragma once

#include "routeedit/RouteEditTexts.h"

#include "diagram/Layout.h"

#include <functional>
#include <string>
#include <vector>

// The printout of one route, laid out in printer dots. Positions are shares of the
// printable width: X(v) = v * W / 21 and Y(v) = v * W / 29.7, both rounded, for the
// vertical positions too.
namespace routeedit {

struct PrintItem {
    enum Kind { Text, Rule, NewPage } kind = Text;
    int x = 0, y = 0; // a text's top-left corner; a rule from (x, y) to (x2, y)
    int x2 = 0;
    int pointSize = 10;
    std::string text;
};

struct PrintPage {
    int width = 0;  // printable width and height in dots
    int height = 0;
    int X(double v) const;
    int Y(double v) const;
};

// The width in dots of a text in the font of that point size.
using TextWidth = std::function<int(int pointSize, const std::string &text)>;

std::vector<PrintItem> layoutRoutePrint(const diagram::Layout &layout, const RouteEditTexts &texts, int route,
                                        const std::string &title, const std::string &routeFilePath,
                                        const PrintPage &page, const TextWidth &width);

// The print job's name ("Fahrstrassen").
inline constexpr int kPrintJobText = 600;

} // namespace routeedit
