#pragma once

#include <QFont>
#include <QString>

// Fonts of the diagram: the desk's numbered font table, the free texts' own fonts, and
// the mapping of the Windows face names to the metric-compatible faces installed here.
// Width measurements go through TextMetrics so that text fitting can be checked
// without depending on the fonts a machine has.
namespace diagram::ui {

// "Arial" -> "Liberation Sans", "Times New Roman" -> "Liberation Serif", "Courier New"
// -> "Liberation Mono", "Verdana" -> "DejaVu Sans"; case-insensitive; others unchanged.
QString screenFontFamily(const QString &windowsName);

// The desk's font table: 1 "times new roman" 8, 2 "Arial" 9, 3 "Verdana" 6, 4 "Arial" 7,
// 5 "Arial" 10, 6 "Arial" 9 bold, 7 "Courier New" 10, 25 "Arial" 14. Other numbers give font 4.
QFont deskFont(int number);

// A free text's font: face name, size in points (rounded), style bits (0x100 bold,
// 0x200 italic, 4 underline, 8 strike-out).
QFont freeTextFont(const QString &name, float size, int style);

class TextMetrics {
public:
    virtual ~TextMetrics() = default;
    virtual int width(const QFont &font, const QString &text) const = 0;
};

// Measures with the fonts Qt resolves.
class QtTextMetrics final : public TextMetrics {
public:
    int width(const QFont &font, const QString &text) const override;
};

} // namespace diagram::ui
