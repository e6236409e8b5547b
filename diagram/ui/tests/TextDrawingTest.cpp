// Texts in the desk's fonts drawn on the image formats and painters the programs use:
// every one must show the same pixels as the desk's 32-bit surface.
#include "DrawingFixtures.h"

#include <gtest/gtest.h>

#include <functional>

namespace diagram::ui::test {
namespace {

constexpr int32_t kInk = 0x0000FF; // red: the same in 16 and in 32 bits
constexpr int kWidth = 120, kHeight = 40;

// The text drawn at (10, 10) on a white image of the given format, as 32-bit pixels.
QImage textOn(QImage::Format format, const QString &text, const QFont &font,
              const std::function<void(QPainter &)> &prepare = {})
{
    QImage image(kWidth, kHeight, format);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        if (prepare)
            prepare(p);
        textAt(p, 10, 10, text, font, kInk);
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

// How many pixels of two images of one size differ.
int differingPixels(const QImage &a, const QImage &b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

// The rows that hold ink.
int inkRows(const QImage &image)
{
    int top = kHeight, bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return bottom - top + 1;
}

TEST(TextAt, DeskFontsLookTheSameOnEveryImageTheProgramsDrawOn)
{
    struct Surface {
        const char *name;
        QImage::Format format;
        std::function<void(QPainter &)> prepare;
    };
    const Surface surfaces[] = {
        {"16-bit sheet", QImage::Format_RGB16, {}},
        {"clipped 32-bit image", QImage::Format_RGB32, [](QPainter &p) { p.setClipRect(0, 0, kWidth, kHeight); }},
        {"24-bit image", QImage::Format_RGB888, {}},
    };
    struct Text {
        int font;
        const char *text;
    };
    const Text texts[] = {{1, "9"}, {1, "Abs"}, {4, "Gleis 1"}, {6, "W12"}, {25, "Xg"}};
    for (const Text &t : texts) {
        const QFont font = deskFont(t.font);
        const QString text = QString::fromLatin1(t.text);
        const QImage desk = textOn(QImage::Format_RGB32, text, font);
        ASSERT_GE(inkRows(desk), 6) << t.text;
        for (const Surface &s : surfaces)
            EXPECT_EQ(differingPixels(textOn(s.format, text, font, s.prepare), desk), 0)
                << t.text << " on the " << s.name;
    }
}

} // namespace
} // namespace diagram::ui::test
