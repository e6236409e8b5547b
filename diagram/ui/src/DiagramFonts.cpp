/*
 * Picks the fonts for the diagram's texts and measures text in them. Numbered fonts and free fonts
 * both send their family name through screenFontFamily, so a given name ends in the same family on
 * either path. The numbered ones also switch antialiasing off, while free ones keep Qt's default.
 * Measuring accepts a font from either source.
 */
#include "diagram/ui/DiagramFonts.h"

#include <QFontMetrics>

#include <cmath>
#include <utility>
#include <vector>

namespace diagram::ui {

QString screenFontFamily(const QString &name)
{
    // Only the lookup key is trimmed and lowered; a name without a match goes back exactly as it
    // came.
    const QString key = name.trimmed().toLower();
    if (key == QLatin1String("arial"))
        return QStringLiteral("Liberation Sans");
    if (key == QLatin1String("times new roman"))
        return QStringLiteral("Liberation Serif");
    if (key == QLatin1String("courier new"))
        return QStringLiteral("Liberation Mono");
    if (key == QLatin1String("verdana"))
        return QStringLiteral("DejaVu Sans");
    return name;
}

namespace {
QFont makeFont(const char *family, int points, bool bold = false)
{
    QFont f(screenFontFamily(QString::fromLatin1(family)));
    f.setPointSize(points);
    f.setBold(bold);
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}
} // namespace

QFont deskFont(int number)
{
    // Made once: copies share the resolved font, so drawing code can ask for a font
    // per text without the cost of building it.
    static const QFont fonts[] = {
        makeFont("times new roman", 8), makeFont("Arial", 9),       makeFont("Verdana", 6),
        makeFont("Arial", 7),           makeFont("Arial", 10),      makeFont("Arial", 9, true),
        makeFont("Courier New", 10),    makeFont("Arial", 14),
    };
    switch (number) {
    case 1: return fonts[0];
    case 2: return fonts[1];
    case 3: return fonts[2];
    case 5: return fonts[4];
    case 6: return fonts[5];
    case 7: return fonts[6];
    case 25: return fonts[7];
    // Number 4 and any unlisted number end here, at the 7 point "Arial" entry.
    default: return fonts[3];
    }
}

QFont freeTextFont(const QString &name, float size, int style)
{
    QFont f(screenFontFamily(name));
    // Qt rejects point sizes below 1, so 0.3, which rounds to 0, becomes 1.
    f.setPointSize(std::max(1, int(std::lround(size))));
    f.setBold((style & 0x100) != 0);
    f.setItalic((style & 0x200) != 0);
    f.setUnderline((style & 4) != 0);
    f.setStrikeOut((style & 8) != 0);
    return f;
}

int QtTextMetrics::width(const QFont &font, const QString &text) const
{
    // One metrics object per font and thread; building it is what costs.
    thread_local std::vector<std::pair<QFont, QFontMetrics>> cache;
    // A linear search is enough while few distinct fonts are measured; entries stay until the
    // thread ends.
    for (const auto &[f, metrics] : cache)
        if (f == font)
            return metrics.horizontalAdvance(text);
    cache.emplace_back(font, QFontMetrics(font));
    return cache.back().second.horizontalAdvance(text);
}

} // namespace diagram::ui
