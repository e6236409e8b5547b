#include "diagram/ui/DiagramFonts.h"

#include <QFontMetrics>

#include <cmath>

namespace diagram::ui {

QString screenFontFamily(const QString &name)
{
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
    switch (number) {
    case 1: return makeFont("times new roman", 8);
    case 2: return makeFont("Arial", 9);
    case 3: return makeFont("Verdana", 6);
    case 5: return makeFont("Arial", 10);
    case 6: return makeFont("Arial", 9, true);
    case 7: return makeFont("Courier New", 10);
    case 25: return makeFont("Arial", 14);
    default: return makeFont("Arial", 7);
    }
}

QFont freeTextFont(const QString &name, float size, int style)
{
    QFont f(screenFontFamily(name));
    f.setPointSize(std::max(1, int(std::lround(size))));
    f.setBold((style & 0x100) != 0);
    f.setItalic((style & 0x200) != 0);
    f.setUnderline((style & 4) != 0);
    f.setStrikeOut((style & 8) != 0);
    return f;
}

int QtTextMetrics::width(const QFont &font, const QString &text) const
{
    return QFontMetrics(font).horizontalAdvance(text);
}

} // namespace diagram::ui
