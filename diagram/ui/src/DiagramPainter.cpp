/*
 * Draws the diagram's lines, boxes, discs, texts and pictures, and builds the turnout, signal,
 * button, LED, barrier and display symbols from them. The basic shapes ask rasterOf on each call
 * whether the painter's image can be written directly, and otherwise fall back to QPainter calls.
 * Symbols are painted back to front, so the order of calls decides which colour remains where
 * parts overlap. Glyphs, picture runs and fitted texts are cached per thread, while the signal
 * pictures are built once and shared. Painter pens, brushes and fonts set here are mostly left
 * changed, so callers cannot count on their old values.
 */
#include "diagram/ui/DiagramPainter.h"

#include "diagram/DiagramState.h"
#include "diagram/FreeGraphicShape.h"

#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QPolygon>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <vector>

namespace diagram::ui {

namespace {

// Diagram colours carry red in the lowest byte and image pixels carry it in bits 16 to 23, so red
// and blue change places and alpha becomes 255. For example 0x0000FF, which is red, gives
// 0xFFFF0000.
inline uint32_t pixelOf(int32_t colour)
{
    return 0xFF000000u | (uint32_t(colour & 0xFF) << 16) | (uint32_t(colour) & 0xFF00u) | ((uint32_t(colour) >> 16) & 0xFFu);
}

// A 32-bit pixel as a 16-bit one and back, as Qt converts them.
inline uint32_t to565(uint32_t rgb)
{
    // Keeps the top 5, 6 and 5 bits of red, green and blue: 0xFF5555 has 31, 21 and 10, packed as
    // 0xFAAA. Alpha falls away.
    return ((rgb >> 3) & 0x001Fu) | ((rgb >> 5) & 0x07E0u) | ((rgb >> 8) & 0xF800u);
}
inline uint32_t from565(uint16_t px)
{
    // The top bits of each channel are repeated in its low bits, so that full intensity comes back
    // as 255 and not 248, while 0 stays 0.
    const uint32_t r = (px >> 11) & 0x1F, g = (px >> 5) & 0x3F, b = px & 0x1F;
    return 0xFF000000u | (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
}

// Direct access to the pixels of an image painted without transform or clipping: the
// diagram's primitives are written straight into the image, which is many times
// faster than going through the painter for thousands of small shapes. Any other
// painter (a printer, a scaled preview) takes the painter's own drawing.
// The image is a 32-bit one or a 16-bit one (RGB565, the editor's sheet).
struct Raster {
    // Null marks a painter that cannot be written to directly; the other fields mean nothing then,
    // so the bool test has to come before any use.
    uchar *bits = nullptr;
    qsizetype bytesPerLine = 0;
    int width = 0, height = 0;
    bool wide = true; // 32-bit pixels
    explicit operator bool() const { return bits != nullptr; }
    // A colour in the image's own pixels, converted as Qt converts a colour for a 16-bit image.
    uint32_t pixel(int32_t colour) const
    {
        // Converting once per shape and passing the result on keeps the per-pixel loops free of
        // format work. The value fits only an image of the same depth.
        return wide ? pixelOf(colour) : to565(pixelOf(colour));
    }
    // The row accessors check nothing; y must already lie inside the image. The byte offset uses
    // bytesPerLine because rows may be padded beyond width pixels.
    uint32_t *row32(int y) const { return reinterpret_cast<uint32_t *>(bits + y * bytesPerLine); }
    uint16_t *row16(int y) const { return reinterpret_cast<uint16_t *>(bits + y * bytesPerLine); }
    // Pixels outside the image are dropped, so callers may pass coordinates from a partly visible
    // shape.
    void put(int x, int y, uint32_t px) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        if (wide)
            row32(y)[x] = px;
        else
            row16(y)[x] = uint16_t(px);
    }
    void span(int x1, int x2, int y, uint32_t px) const
    {
        if (y < 0 || y >= height)
            return;
        // Both ends are inclusive, hence the width - 1 here and the + 1 in the fills below. A span
        // wholly to the left or right ends with x1 > x2 and paints nothing.
        x1 = std::max(x1, 0);
        x2 = std::min(x2, width - 1);
        if (x1 > x2)
            return;
        if (wide)
            std::fill(row32(y) + x1, row32(y) + x2 + 1, px);
        else
            std::fill(row16(y) + x1, row16(y) + x2 + 1, uint16_t(px));
    }
};

// The answer holds only for the painter's present state: a changed transform, clip or opacity
// makes it stale. That is why the drawing functions ask again on each call and do not store the
// result.
Raster rasterOf(QPainter &p)
{
    QPaintDevice *device = p.device();
    if (!device || device->devType() != QInternal::Image || !p.isActive())
        return {};
    QImage *image = static_cast<QImage *>(device);
    const QImage::Format f = image->format();
    // Opaque pixels have the same bits in the three 32-bit formats, since premultiplying by alpha
    // 255 changes nothing. Formats not listed go through the painter.
    if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied &&
        f != QImage::Format_RGB16)
        return {};
    // Direct writes ignore all painter state, so any state that would move, cut or mix the pixels
    // must rule them out.
    if (!p.transform().isIdentity() || p.hasClipping() || p.compositionMode() != QPainter::CompositionMode_SourceOver ||
        p.opacity() != 1.0)
        return {};
    return {image->bits(), image->bytesPerLine(), image->width(), image->height(), f != QImage::Format_RGB16};
}

// A one-pixel line from (x1, y1) towards (x2, y2), the end point left out, as the
// original platform draws lines.
template <typename Plot>
void linePixels(int x1, int y1, int x2, int y2, Plot &&plot)
{
    // dy is kept negative so that one error term serves all eight directions. From (0, 0) to (3,
    // 1) err starts at 2 and the plotted pixels are (0, 0), (1, 0) and (2, 1).
    const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    int x = x1, y = y1;
    // The test comes before the plot, which leaves the end point out; a line whose ends coincide
    // therefore plots nothing. Lines that continue each other share no pixel, but an open chain
    // lacks its last one.
    while (x != x2 || y != y2) {
        plot(x, y);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

// A line of the given width with round ends: every pixel whose centre lies within
// width / 2 of the segment (even widths are moved half a pixel up and left so that
// they cover exactly width rows).
void wideLine(const Raster &r, double ax, double ay, double bx, double by, int width, uint32_t px)
{
    // Worked example: width 2 along row 5 has radius 1 and its centre moved to 4.5, so the rows
    // run from 3.5 to 5.5, which is rows 4 and 5.
    const double radius = width / 2.0;
    if (width % 2 == 0) {
        ax -= 0.5;
        ay -= 0.5;
        bx -= 0.5;
        by -= 0.5;
    }
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy, len = std::sqrt(len2);
    const double eps = 1e-9;
    // The small eps keeps pixels that lie exactly on the border from being lost to rounding.
    // Clamping the loop to the image saves work for lines that are largely outside.
    const int yFrom = int(std::ceil(std::min(ay, by) - radius - eps));
    const int yTo = int(std::floor(std::max(ay, by) + radius + eps));
    for (int py = std::max(yFrom, 0); py <= std::min(yTo, r.height - 1); ++py) {
        // The shape is two discs joined by a rectangle, which is convex, so one span per row
        // covers it. lo and hi start crossed and stay so if no part reaches this row.
        double lo = 1e300, hi = -1e300;
        // The round ends: each disc reaches s to either side of its centre on this row. A slightly
        // negative rest counts as 0, so the outermost row still gets its pixel.
        for (const auto &[cx, cy] : {std::pair{ax, ay}, std::pair{bx, by}}) {
            const double ry = py - cy;
            const double rest = radius * radius - ry * ry;
            if (rest >= -eps) {
                const double s = std::sqrt(std::max(0.0, rest));
                lo = std::min(lo, cx - s);
                hi = std::max(hi, cx + s);
            }
        }
        // The straight part between the discs. With both ends equal there is no direction to work
        // with, and the disc alone is the result.
        if (len2 > 0) {
            const double ry = py - ay;
            double tLo = -1e300, tHi = 1e300;
            // tLo to tHi is where the pixel's projection falls between the two ends. For a
            // vertical line that does not depend on x, so the whole row is either kept or ruled
            // out by an impossible lower limit.
            if (dx != 0) {
                double a = ax + (-ry * dy) / dx, b = ax + (len2 - ry * dy) / dx;
                tLo = std::min(a, b);
                tHi = std::max(a, b);
            } else if (ry * dy < -eps || ry * dy > len2 + eps) {
                tLo = 1e300;
            }
            // pLo to pHi is where the distance from the endless line is at most the radius. For a
            // horizontal line only the row decides, so the division by dy is avoided.
            double pLo = -1e300, pHi = 1e300;
            if (dy != 0) {
                double a = ax + (ry * dx - radius * len) / dy, b = ax + (ry * dx + radius * len) / dy;
                pLo = std::min(a, b);
                pHi = std::max(a, b);
            } else if (std::abs(ry) > radius + eps) {
                pLo = 1e300;
            }
            // The rectangle is where both conditions hold; its stretch is joined to what the discs
            // gave.
            const double iLo = std::max(tLo, pLo), iHi = std::min(tHi, pHi);
            if (iLo <= iHi) {
                lo = std::min(lo, iLo);
                hi = std::max(hi, iHi);
            }
        }
        if (lo <= hi)
            r.span(int(std::ceil(lo - eps)), int(std::floor(hi + eps)), py, px);
    }
}

// A filled convex polygon with its outline, as a polygon drawn with a pen of its own
// colour covers it.
void convexPolygon(const Raster &r, const QPoint *points, int count, uint32_t px)
{
    // Reads the first point unchecked, so count must be at least 1; fillPolygon sees to that.
    int minY = points[0].y(), maxY = points[0].y();
    for (int i = 1; i < count; ++i) {
        minY = std::min(minY, points[i].y());
        maxY = std::max(maxY, points[i].y());
    }
    for (int y = std::max(minY, 0); y <= std::min(maxY, r.height - 1); ++y) {
        // Only the outermost crossings of a row are kept and everything between them is filled.
        // This is right for convex shapes; a notch in the outline would be filled as well.
        double lo = 1e300, hi = -1e300;
        for (int i = 0; i < count; ++i) {
            const QPoint a = points[i], b = points[(i + 1) % count];
            // A level edge has no single crossing and would divide by zero below, so it adds both
            // its ends, and only on its own row.
            if (a.y() == b.y()) {
                if (a.y() == y) {
                    lo = std::min(lo, double(std::min(a.x(), b.x())));
                    hi = std::max(hi, double(std::max(a.x(), b.x())));
                }
                continue;
            }
            if (y < std::min(a.y(), b.y()) || y > std::max(a.y(), b.y()))
                continue;
            // Where the edge crosses this row: an edge from (0, 0) to (4, 8) gives x = 2 on row 4.
            // The product is taken in double, so slanted edges are not cut to whole pixels before
            // the rounding at the end.
            const double x = a.x() + double(y - a.y()) * (b.x() - a.x()) / (b.y() - a.y());
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
        if (lo <= hi)
            r.span(int(std::lround(lo)), int(std::lround(hi)), y, px);
    }
}

void discPixels(const Raster &r, int x, int y, int radius, uint32_t px)
{
    for (int dy = -radius; dy <= radius; ++dy) {
        // Half the row's width, rounded to the nearest pixel. Radius 1 gives 0, 1, 0, a plus sign
        // of five pixels, and radius 0 gives the centre pixel alone.
        const int s = int(std::floor(std::sqrt(double(radius * radius - dy * dy)) + 0.5));
        r.span(x - s, x + s, y + dy, px);
    }
}

} // namespace

// Width 0 or less is drawn as 1. One-pixel lines leave out their end point, while wider ones have
// round ends that reach past both points, so code that joins lines must allow for the difference.
void DrawLine(QPainter &p, int x1, int y1, int x2, int y2, int width, int32_t colour)
{
    if (const Raster r = rasterOf(p)) {
        const uint32_t px = r.pixel(colour);
        if (width <= 1)
            linePixels(x1, y1, x2, y2, [&](int x, int y) { r.put(x, y, px); });
        else
            wideLine(r, x1, y1, x2, y2, width, px);
        return;
    }
    QPen pen(colourRef(colour));
    if (width <= 1) {
        pen.setWidth(1);
        p.setPen(pen);
        // The painter gets the single points of linePixels and not a line, so the same pixels are
        // chosen as on the direct path and the end point stays out.
        QPolygon points;
        linePixels(x1, y1, x2, y2, [&](int x, int y) { points << QPoint(x, y); });
        p.drawPoints(points);
        return;
    }
    pen.setWidth(width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.drawLine(x1, y1, x2, y2);
}

void setPixel(QPainter &p, int x, int y, int32_t colour)
{
    if (const Raster r = rasterOf(p)) {
        r.put(x, y, r.pixel(colour));
        return;
    }
    p.setPen(colourRef(colour));
    p.drawPoint(x, y);
}

void setPixelGrid(QPainter &p, int first, int step, int width, int height, int32_t colour)
{
    // A step of 0 or less would never leave the loops below.
    if (step <= 0)
        return;
    // Moves a negative start by whole steps so that the grid keeps its phase: first -3 with step 8
    // begins at 5. The same start serves both axes.
    while (first < 0)
        first += step;
    if (const Raster r = rasterOf(p)) {
        const uint32_t px = r.pixel(colour);
        // The direct path also stops at the image's edge, so a grid area larger than the image
        // costs nothing extra.
        for (int y = first; y < std::min(height, r.height); y += step)
            for (int x = first; x < std::min(width, r.width); x += step)
                r.put(x, y, px);
        return;
    }
    QPolygon points;
    for (int y = first; y < height; y += step)
        for (int x = first; x < width; x += step)
            points << QPoint(x, y);
    p.setPen(colourRef(colour));
    p.drawPoints(points);
}

void fillPolygon(QPainter &p, const QPoint *points, int count, int32_t colour)
{
    if (count < 1)
        return;
    if (const Raster r = rasterOf(p)) {
        convexPolygon(r, points, count, r.pixel(colour));
        return;
    }
    p.setPen(colourRef(colour));
    p.setBrush(colourRef(colour));
    p.drawPolygon(points, count);
    // Taking the brush away again keeps later outlines drawn with this painter from being filled.
    p.setBrush(Qt::NoBrush);
}

namespace {
// The opaque and the partly transparent pixels of a picture, found once per picture
// and thread, so that drawing it touches only the pixels it covers.
struct SpriteRuns {
    // Offsets are from the picture's top-left corner; 16 bits limit a picture to 32767 pixels a
    // side.
    struct Run {
        int16_t dx, dy, length;
    };
    std::vector<Run> opaque;
    std::vector<Run> blended; // one pixel each
};

const SpriteRuns &runsOf(const QImage &sprite)
{
    // QImage's cacheKey changes when the picture is altered, so a changed picture gets a new entry
    // and an old one is never mistaken for it. Entries are not removed, which suits a fixed set of
    // pictures better than ones made for each redraw.
    thread_local std::unordered_map<qint64, SpriteRuns> cache;
    auto it = cache.find(sprite.cacheKey());
    if (it != cache.end())
        return it->second;
    SpriteRuns runs;
    for (int y = 0; y < sprite.height(); ++y) {
        const uint32_t *row = reinterpret_cast<const uint32_t *>(sprite.constScanLine(y));
        for (int x = 0; x < sprite.width();) {
            // Rows are read as 32-bit pixels with alpha on top, which drawSprite ensures by
            // checking the format first. Fully transparent pixels leave no run at all.
            const uint32_t a = row[x] >> 24;
            if (a == 0) {
                ++x;
            } else if (a < 255) {
                runs.blended.push_back({int16_t(x), int16_t(y), 1});
                ++x;
            } else {
                const int start = x;
                while (x < sprite.width() && (row[x] >> 24) == 255)
                    ++x;
                runs.opaque.push_back({int16_t(start), int16_t(y), int16_t(x - start)});
            }
        }
    }
    // References into an unordered_map survive later insertions, so the returned runs stay valid
    // while other pictures are added.
    return cache.emplace(sprite.cacheKey(), std::move(runs)).first->second;
}
} // namespace

void drawSprite(QPainter &p, int x, int y, const QImage &sprite)
{
    const Raster r = rasterOf(p);
    // The runs are found only for premultiplied pictures, because the mixing below adds source
    // channels as they are.
    if (!r || sprite.format() != QImage::Format_ARGB32_Premultiplied) {
        p.drawImage(x, y, sprite);
        return;
    }
    const SpriteRuns &runs = runsOf(sprite);
    for (const SpriteRuns::Run &run : runs.opaque) {
        const int ty = y + run.dy;
        if (ty < 0 || ty >= r.height)
            continue;
        const uint32_t *src = reinterpret_cast<const uint32_t *>(sprite.constScanLine(run.dy)) + run.dx;
        // Cuts the run at the image's sides. With x + dx = -2 and length 5, from is 2, so the
        // first two pixels are skipped; a run wholly outside has to <= from and the loop does not
        // start.
        const int from = std::max(0, -(x + run.dx)), to = std::min(int(run.length), r.width - (x + run.dx));
        if (r.wide) {
            uint32_t *dst = r.row32(ty) + x + run.dx;
            for (int i = from; i < to; ++i)
                dst[i] = src[i];
        } else {
            uint16_t *dst = r.row16(ty) + x + run.dx;
            for (int i = from; i < to; ++i)
                dst[i] = uint16_t(to565(src[i]));
        }
    }
    for (const SpriteRuns::Run &run : runs.blended) {
        const int tx = x + run.dx, ty = y + run.dy;
        if (tx < 0 || ty < 0 || tx >= r.width || ty >= r.height)
            continue;
        const uint32_t s = reinterpret_cast<const uint32_t *>(sprite.constScanLine(run.dy))[run.dx];
        const uint32_t a = s >> 24;
        // A 16-bit target is widened to 8 bits per channel first, so one mixing rule serves both
        // depths.
        const uint32_t d = r.wide ? r.row32(ty)[tx] : from565(r.row16(ty)[tx]);
        // The source is already multiplied by its alpha, so only the target is scaled; 127 rounds
        // to nearest. With alpha 128, source 128 and target 100 the result is 128 + 50 = 178. A
        // channel never exceeds its alpha, so the sum stays within 255.
        auto mix = [&](int shift) { return ((s >> shift) & 0xFF) + (((d >> shift) & 0xFF) * (255 - a) + 127) / 255; };
        const uint32_t blended = 0xFF000000u | (mix(16) << 16) | (mix(8) << 8) | mix(0);
        if (r.wide)
            r.row32(ty)[tx] = blended;
        else
            r.row16(ty)[tx] = uint16_t(to565(blended));
    }
}

// A one-pixel line of dots, every second pixel painted; the gaps leave what is below.
void DrawDottedLine(QPainter &p, int x1, int y1, int x2, int y2, int width, int32_t colour)
{
    (void)width; // the dotted pen is one pixel wide whatever the width
    // Counts the steps along the line, including those outside the image, so the dot pattern does
    // not shift when part of the line is cut off. A level line from 0 to 5 paints 0, 2 and 4.
    int index = 0;
    if (const Raster r = rasterOf(p)) {
        const uint32_t px = r.pixel(colour);
        linePixels(x1, y1, x2, y2, [&](int x, int y) {
            if (index++ % 2 == 0)
                r.put(x, y, px);
        });
        return;
    }
    QPolygon points;
    linePixels(x1, y1, x2, y2, [&](int x, int y) {
        if (index++ % 2 == 0)
            points << QPoint(x, y);
    });
    p.setPen(QPen(colourRef(colour), 1));
    p.drawPoints(points);
}

void fillBox(QPainter &p, int x, int y, int w, int h, int32_t colour)
{
    // An empty or inverted box paints nothing on either path.
    if (w <= 0 || h <= 0)
        return;
    if (const Raster r = rasterOf(p)) {
        const uint32_t px = r.pixel(colour);
        // The box covers x to x + w - 1 and y to y + h - 1. Rows are clamped here and columns in
        // span.
        for (int row = std::max(y, 0); row < std::min(y + h, r.height); ++row)
            r.span(x, x + w - 1, row, px);
        return;
    }
    p.fillRect(x, y, w, h, colourRef(colour));
}

void fillCircle(QPainter &p, int x, int y, int radius, int32_t colour)
{
    if (const Raster r = rasterOf(p)) {
        // A negative radius counts as 0 here and leaves the centre pixel.
        discPixels(r, x, y, std::max(radius, 0), r.pixel(colour));
        return;
    }
    p.setPen(colourRef(colour));
    p.setBrush(colourRef(colour));
    p.drawEllipse(QPoint(x, y), radius, radius);
    p.setBrush(Qt::NoBrush);
}

namespace {
// The pixels of one character in a font drawn without antialiasing, relative to the
// text's top-left corner, with its advance.
struct Glyph {
    // Offsets may be negative, since a character can reach left of its origin or above the line's
    // top.
    struct Run {
        int16_t dx, dy, length;
    };
    int advance = 0;
    std::vector<Run> runs;
};

// Glyphs are kept by UTF-16 unit and belong to exactly this font; colour is not part of them, so
// one entry serves every text colour.
struct FontGlyphs {
    QFont font;
    std::unordered_map<char16_t, Glyph> glyphs;
};

// Draws the character once into a scratch image, reads back which pixels were set, and answers
// later requests from the map.
const Glyph &glyphOf(FontGlyphs &f, QChar ch)
{
    auto it = f.glyphs.find(ch.unicode());
    if (it != f.glyphs.end())
        return it->second;
    const QFontMetrics fm(f.font);
    Glyph g;
    g.advance = fm.horizontalAdvance(ch);
    const int margin = 4 + fm.height() / 2; // room for overhangs on either side
    QImage image(g.advance + 2 * margin, fm.height() + 2 * margin, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixels are read. Any opaque pen would do,
        // because only alpha is looked at.
        QPainter gp(&image);
        gp.setFont(f.font);
        gp.setPen(Qt::white);
        gp.drawText(margin, margin + fm.ascent(), QString(ch));
    }
    for (int y = 0; y < image.height(); ++y) {
        const uint32_t *row = reinterpret_cast<const uint32_t *>(image.constScanLine(y));
        for (int x = 0; x < image.width();) {
            // A pixel counts as set from half coverage upwards, which turns whatever the font
            // engine produced into plain on and off.
            if ((row[x] >> 24) < 128) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < image.width() && (row[x] >> 24) >= 128)
                ++x;
            // Taking the margin off again makes the offsets relative to the top-left corner that
            // textAt is given.
            g.runs.push_back({int16_t(start - margin), int16_t(y - margin), int16_t(x - start)});
        }
    }
    return f.glyphs.emplace(ch.unicode(), std::move(g)).first->second;
}

// The glyphs of the fonts drawn so far on this thread.
FontGlyphs &glyphsOf(const QFont &font)
{
    // Held by pointer so that a FontGlyphs stays in place when the vector grows; textAt keeps a
    // reference to one while it draws.
    thread_local std::vector<std::unique_ptr<FontGlyphs>> fonts;
    for (const auto &f : fonts)
        if (f->font == font)
            return *f;
    fonts.push_back(std::make_unique<FontGlyphs>(FontGlyphs{font, {}}));
    return *fonts.back();
}
} // namespace

namespace {
// True when the painter draws into an image in the image's own pixels, where a glyph's
// pixels land exactly as they were found.
bool paintsImagePixels(QPainter &p)
{
    // Looser than rasterOf: clipping, opacity and other image formats are allowed, because the
    // glyph runs can still be filled through the painter. A transform is not, as scaled runs would
    // leave gaps or overlap.
    const QPaintDevice *device = p.device();
    return device && device->devType() == QInternal::Image && p.isActive() && p.transform().isIdentity();
}
} // namespace

void textAt(QPainter &p, int x, int y, const QString &text, const QFont &font, int32_t colour)
{
    // Fonts without antialiasing (the desk's fonts) are drawn on images from the glyph
    // pixels, which gives the same picture as the painter at a fraction of the cost:
    // written straight into a 32-bit or 16-bit image, filled through the painter on any other.
    // Never handed to the painter as text there: Qt's raster engine puts one-bit glyphs
    // into a 16-bit image (the editor's sheet) at half the row pitch, squeezing each
    // letter into its upper half and spilling its other rows to the right.
    if ((font.styleStrategy() & QFont::NoAntialias) && paintsImagePixels(p)) {
        // May be empty although the image test passed, for instance under a clip; px is unused
        // then and the runs go through fillRect with the same colour.
        const Raster r = rasterOf(p);
        const uint32_t px = r ? r.pixel(colour) : 0;
        const QColor fill = colourRef(colour);
        FontGlyphs &glyphs = glyphsOf(font);
        int penX = x;
        // Characters are placed one by one at their own advance, without kerning or ligatures. The
        // gaps between glyph pixels keep what is below.
        for (const QChar ch : text) {
            const Glyph &g = glyphOf(glyphs, ch);
            for (const Glyph::Run &run : g.runs) {
                if (r)
                    r.span(penX + run.dx, penX + run.dx + run.length - 1, y + run.dy, px);
                else
                    p.fillRect(penX + run.dx, y + run.dy, run.length, 1, fill);
            }
            penX += g.advance;
        }
        return;
    }
    p.setFont(font);
    p.setPen(colourRef(colour));
    p.setBackgroundMode(Qt::TransparentMode);
    // y is the top of the text, whereas drawText expects the baseline, hence the ascent.
    p.drawText(x, y + QFontMetrics(font).ascent(), text);
}

// ---- turnouts ----

namespace {
// Ends are relative to the symbol's centre. At width 1 the second end is not painted, so its
// coordinates lie one step beyond the last visible pixel.
struct Seg {
    int x1, y1, x2, y2;
};
// The common leg is lit in both positions; of the other two, one is lit and the other black.
struct SimpleTurnout {
    Seg common, straight, diverging;
};
// Indexed by kind - 1 for kinds 1 to 16.
constexpr std::array<SimpleTurnout, 16> SimpleTurnouts{{
    {{0, 0, 8, 0}, {-8, 0, 0, 0}, {-1, 0, -7, -6}},
    {{-9, 0, -1, 0}, {-1, 0, 5, 0}, {-1, 0, 5, -6}},
    {{0, 0, 8, 0}, {-8, 0, 0, 0}, {-1, 0, -7, 6}},
    {{-9, 0, -1, 0}, {-1, 0, 5, 0}, {-1, 0, 5, 6}},
    {{-1, 0, -1, 6}, {-1, 0, -1, -7}, {-1, 0, -7, -6}},
    {{-1, 0, -1, 6}, {-1, -1, -1, -8}, {-1, -1, 5, -7}},
    {{-1, -7, -1, 0}, {-1, 0, -1, 7}, {-1, 0, -7, 6}},
    {{-1, -7, -1, 0}, {-1, 1, -1, 8}, {-1, 1, 5, 7}},
    {{-6, 5, 0, -1}, {-1, 0, 5, -6}, {-1, 0, -1, -8}},
    {{-1, 0, 5, -6}, {-1, 0, -6, 5}, {-1, 0, -8, 0}},
    {{0, -1, -5, 4}, {0, -1, 6, -7}, {0, -1, 7, -1}},
    {{-1, 0, 5, -6}, {-1, 0, -6, 5}, {-1, 0, -1, 8}},
    {{0, 1, 5, 6}, {-1, 0, -7, -6}, {-1, 0, -1, -8}},
    {{0, 1, 5, 6}, {-1, 0, -7, -6}, {-1, 0, -8, 0}},
    {{-2, -1, -7, -6}, {-1, 0, 4, 5}, {-1, 0, 7, 0}},
    {{-2, -1, -7, -6}, {-1, 0, 5, 6}, {-1, 0, -1, 8}},
}};
// One position lights the two straight tracks in crossing, the other the four pieces in curved,
// which make up the two bends.
struct CrossingTurnout {
    std::array<Seg, 4> curved;
    std::array<Seg, 2> crossing;
};
// Indexed by kind - 20 for kinds 20 to 23.
constexpr std::array<CrossingTurnout, 4> CrossingTurnouts{{
    {{{{-9, 2, -1, 2}, {-1, 2, 5, 8}, {0, -2, 8, -2}, {-1, -2, -7, -8}}}, {{{-8, 0, 6, 0}, {4, 5, -7, -6}}}},
    {{{{-9, -2, -1, -2}, {-1, -2, 4, -7}, {0, 2, 7, 2}, {0, 2, -6, 8}}}, {{{-8, 0, 6, 0}, {-7, 6, 5, -6}}}},
    {{{{1, 0, 1, -7}, {7, 5, 1, -1}, {-3, 1, -3, 8}, {-3, 1, -9, -5}}}, {{{4, 5, -7, -6}, {-1, 8, -1, -7}}}},
    {{{{1, 1, 1, 8}, {7, -5, 1, 0}, {-3, 0, -3, -8}, {-3, 0, -9, 5}}}, {{{-7, 6, 5, -6}, {-1, 8, -1, -7}}}},
}};
// Indexed by kind - 30 for kinds 30 to 33; each pair holds the track lit in position 0, then the
// one lit otherwise.
constexpr std::array<std::array<Seg, 2>, 4> Crossings{{
    {{{-8, 0, 6, 0}, {4, 5, -7, -6}}},
    {{{-8, 0, 6, 0}, {-7, 6, 5, -6}}},
    {{{5, 6, -7, -6}, {-1, -7, -1, 8}}},
    {{{-7, 6, 5, -6}, {-1, -7, -1, 8}}},
}};

void seg(QPainter &p, int x, int y, const Seg &s, int width, int32_t colour)
{
    DrawLine(p, x + s.x1, y + s.y1, x + s.x2, y + s.y2, width, colour);
}
} // namespace

// The unused legs are painted black before the used ones in colour, so the shared pixels around
// the centre end up coloured. Reversing the order would cut a black notch into the lit track. A
// kind outside the three ranges draws nothing.
void DrawTurnoutSymbol(QPainter &p, int kind, int x, int y, int32_t colour, int position, int wDicke)
{
    if (kind >= 1 && kind <= 16) {
        const SimpleTurnout &t = SimpleTurnouts[size_t(kind - 1)];
        seg(p, x, y, t.common, wDicke, colour);
        // Here 1 selects the diverging leg and every other value the straight one. The two
        // crossing groups below test for 0 instead.
        if (position == 1) {
            Seg straight = t.straight;
            // The common leg is already drawn and begins at 0 here. Ending the black leg at -2
            // instead of 0 makes its round end reach two pixels less far into that coloured leg.
            if (kind == 1 || kind == 3)
                straight = {-8, 0, -2, 0};
            seg(p, x, y, straight, wDicke, 0);
            seg(p, x, y, t.diverging, wDicke, colour);
        } else {
            seg(p, x, y, t.diverging, wDicke, 0);
            seg(p, x, y, t.straight, wDicke, colour);
        }
    } else if (kind >= 20 && kind <= 23) {
        const CrossingTurnout &t = CrossingTurnouts[size_t(kind - 20)];
        // These symbols have more tracks side by side and use thinner lines. A wDicke of 3 or less
        // ends as a one-pixel line, since DrawLine treats smaller widths as 1.
        const int w = wDicke - 2;
        if (position == 0) {
            for (const Seg &s : t.curved)
                seg(p, x, y, s, w, 0);
            for (const Seg &s : t.crossing)
                seg(p, x, y, s, w, colour);
        } else {
            for (const Seg &s : t.crossing)
                seg(p, x, y, s, w, 0);
            for (const Seg &s : t.curved)
                seg(p, x, y, s, w, colour);
        }
    } else if (kind >= 30 && kind <= 33) {
        const auto &c = Crossings[size_t(kind - 30)];
        if (position == 0) {
            seg(p, x, y, c[1], wDicke, 0);
            seg(p, x, y, c[0], wDicke, colour);
        } else {
            seg(p, x, y, c[0], wDicke, 0);
            seg(p, x, y, c[1], wDicke, colour);
        }
    }
}

// All legs in one colour, whatever the position; with nothing black involved, the order of the
// legs does not affect the picture.
void DrawTurnoutSymbolLines(QPainter &p, int kind, int x, int y, int32_t colour, int wDicke)
{
    if (kind >= 1 && kind <= 16) {
        const SimpleTurnout &t = SimpleTurnouts[size_t(kind - 1)];
        for (const Seg &s : {t.common, t.diverging, t.straight})
            seg(p, x, y, s, wDicke, colour);
    } else if (kind >= 20 && kind <= 23) {
        const CrossingTurnout &t = CrossingTurnouts[size_t(kind - 20)];
        for (const Seg &s : t.crossing)
            seg(p, x, y, s, wDicke - 2, colour);
        for (const Seg &s : t.curved)
            seg(p, x, y, s, wDicke - 2, colour);
    } else if (kind >= 30 && kind <= 33) {
        for (const Seg &s : Crossings[size_t(kind - 30)])
            seg(p, x, y, s, wDicke, colour);
    }
}

// ---- signals ----

namespace {
struct Offset {
    int dx, dy;
};
// The values index BodyOffsets, BodySizes and the bodies in SpriteSet, so they must keep in step
// with those arrays.
enum Group { TwoLamp = 0, ThreeLamp = 1, Distant = 2 };
// Where a body picture's top-left corner goes relative to the signal's position, by group and then
// by kind - 1. bodyImage subtracts the same offsets, so a change here leaves the screen under the
// lamps, provided it still fits the picture.
constexpr Offset BodyOffsets[3][4] = {
    {{-16, -6}, {-24, -15}, {-16, -23}, {-7, -15}},
    {{-23, -16}, {-30, -23}, {-24, -29}, {-17, -23}},
    {{-12, -2}, {-20, -11}, {-12, -19}, {-3, -11}},
};
constexpr int BodySizes[3] = {32, 48, 24};
// compactBody paints columns 11 to 19 and rows 10 to 18; moved by this offset they cover -4 to 4
// both ways, centred on the signal's position.
constexpr Offset CompactOffset{-15, -14};
// Lamp places: types 1..4 by kind, lamps in order first, second, third.
constexpr Offset LampPlaces[4][3] = {
    {{-11, -8}, {-11, 2}, {-11, 12}},
    {{-11, -8}, {-21, -8}, {-31, -8}},
    {{-11, -8}, {-11, -18}, {-11, -28}},
    {{-11, -8}, {-1, -8}, {9, -8}},
};
// Types 6 and 7 by kind: green A, green B, yellow A, yellow B.
constexpr Offset DistantPlaces[4][4] = {
    {{-9, -8}, {-14, -5}, {-14, 5}, {-9, 2}},
    {{-11, -6}, {-14, -11}, {-24, -11}, {-21, -6}},
    {{-14, -8}, {-9, -11}, {-9, -21}, {-14, -18}},
    {{-11, -11}, {-8, -6}, {2, -6}, {-1, -11}},
};
// The lamp's centre pixel inside its 24 by 24 picture. The place {-11, -8} thus puts a lamp's
// centre at (0, 1) from the signal's position.
constexpr int LampCentreX = 11, LampCentreY = 9;

// Indexes the four colour tables below and the lamp pictures made from them, all in this order.
enum LampColour { Red = 0, Yellow = 1, Green = 2, White = 3 };
// These are QRgb values with red in the high byte, unlike the int32_t colours of the drawing
// functions, so the two must not be exchanged.
constexpr QRgb LargeLit[4] = {0xFF5555, 0xFFFF00, 0x00FF00, 0xFFFFFF};
constexpr QRgb LargeDark[4] = {0x780000, 0x585800, 0x005000, 0x484848};
constexpr QRgb SmallLit[4] = {0xFF2828, 0xFFFF00, 0x00FF00, 0xFFFFFF};
constexpr QRgb SmallDark[4] = {0x600000, 0x686800, 0x005000, 0x484848};

QImage lampImage(QRgb colour, bool large)
{
    QImage img(24, 24, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(colour));
    const qreal r = large ? 3.5 : 2.5;
    // The half pixel moves the centre from the pixel's corner to its middle, so a radius of 3.5
    // spans 7 pixels evenly around it.
    p.drawEllipse(QPointF(LampCentreX + 0.5, LampCentreY + 0.5), r, r);
    return img;
}

// A body picture: a screen covering the lamp centres, a 3-pixel mast and a foot on the
// side given by the kind (1 down, 2 left, 3 up, 4 right).
QImage bodyImage(int group, int kind, QRgb colour)
{
    // kind must be 1 to 4, as it indexes the tables with kind - 1; the compact form has its own
    // picture.
    const int size = BodySizes[group];
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    const Offset body = BodyOffsets[group][kind - 1];
    int minX = 1000, minY = 1000, maxX = -1000, maxY = -1000;
    auto take = [&](Offset lamp) {
        // Turns a lamp place into body picture coordinates. For a two-lamp body of kind 1 the
        // first lamp gives (-11 + 11 + 16, -8 + 9 + 6) = (16, 7) and the second (16, 17).
        const int cx = lamp.dx + LampCentreX - body.dx, cy = lamp.dy + LampCentreY - body.dy;
        minX = std::min(minX, cx);
        maxX = std::max(maxX, cx);
        minY = std::min(minY, cy);
        maxY = std::max(maxY, cy);
    };
    const int pad = group == Distant ? 3 : 5;
    if (group == Distant)
        for (const Offset &o : DistantPlaces[kind - 1])
            take(o);
    else
        for (int i = 0; i < (group == ThreeLamp ? 3 : 2); ++i)
            take(LampPlaces[kind - 1][i]);
    // Screen 9 wide across the lamp line (the distant screen 12 x 20).
    QRect screen = QRect(QPoint(minX - pad, minY - pad), QPoint(maxX + pad, maxY + pad));
    if (group != Distant) {
        // Kinds 1 and 3 stack their lamps, the others set them side by side, so the long side
        // changes direction. Lamp centres at rows 7 and 17 give a rectangle that starts at row 2
        // and is 21 high.
        if (kind == 1 || kind == 3)
            screen = QRect(minX - 4, minY - 5, 9, maxY - minY + 11);
        else
            screen = QRect(minX - 5, minY - 4, maxX - minX + 11, 9);
    }
    QPainter p(&img);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(colour));
    if (group == Distant) {
        QPolygon poly;
        // The top-left corner is cut off by three pixels. The added ones on the right and bottom
        // make up for QRect's inclusive corners, since a polygon filled without a pen leaves out
        // its far edges.
        poly << screen.topLeft() + QPoint(3, 0) << screen.topRight() << screen.bottomRight() + QPoint(1, 1)
             << screen.bottomLeft() + QPoint(0, 1) << screen.topLeft() + QPoint(0, 3);
        p.drawPolygon(poly);
    } else {
        p.drawRect(screen.adjusted(0, 0, -1, -1));
    }
    const int footW = group == Distant ? 6 : 5;
    const QPoint c = screen.center();
    // The mast takes the three pixels next to the screen and the foot the two beyond it. The
    // picture sizes and offsets must leave five pixels free on that side.
    switch (kind) {
    case 1:
        p.drawRect(c.x() - 1, screen.bottom() + 1, 3, 3);
        p.drawRect(c.x() - footW / 2, screen.bottom() + 4, footW, 2);
        break;
    case 3:
        p.drawRect(c.x() - 1, screen.top() - 3, 3, 3);
        p.drawRect(c.x() - footW / 2, screen.top() - 5, footW, 2);
        break;
    case 2:
        p.drawRect(screen.right() + 1, c.y() - 1, 3, 3);
        p.drawRect(screen.right() + 4, c.y() - footW / 2, 2, footW);
        break;
    default:
        p.drawRect(screen.left() - 3, c.y() - 1, 3, 3);
        p.drawRect(screen.left() - 5, c.y() - footW / 2, 2, footW);
        break;
    }
    return img;
}

QImage compactBody(QRgb colour)
{
    QImage img(32, 32, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.fillRect(11, 10, 9, 9, QColor(colour));
    return img;
}

// The pictures are never altered after construction, so their cache keys stay the same and runsOf
// has to scan each of them only once per thread.
struct SpriteSet {
    QImage bodies[2][3][4]; // [grey][group][kind-1]
    QImage compact[2];
    QImage largeLit[4], largeDark[4], smallLit[4], smallDark[4];
    SpriteSet()
    {
        for (int grey = 0; grey < 2; ++grey) {
            const QRgb c = grey ? 0x808080 : 0x000000;
            for (int g = 0; g < 3; ++g)
                for (int k = 1; k <= 4; ++k)
                    bodies[grey][g][k - 1] = bodyImage(g, k, c);
            compact[grey] = compactBody(c);
        }
        for (int i = 0; i < 4; ++i) {
            largeLit[i] = lampImage(LargeLit[i], true);
            largeDark[i] = lampImage(LargeDark[i], true);
            smallLit[i] = lampImage(SmallLit[i], false);
            smallDark[i] = lampImage(SmallDark[i], false);
        }
    }
};

const SpriteSet &sprites()
{
    // Built on the first signal drawn; C++ makes this initialisation happen once even if several
    // threads arrive together.
    static const SpriteSet set;
    return set;
}
} // namespace

void DrawSignalSymbol(QPainter &p, int type, int aspect, int x, int y, int kind, int address, int inverted)
{
    // Type 5 has no picture here. The limits on type and kind also protect the table lookups
    // below, which do no checking of their own.
    if (type < 1 || type > 7 || type == 5 || kind < 1 || kind > 5)
        return;
    const SpriteSet &s = sprites();
    // A signal without a positive address gets the grey body instead of the black one.
    const int grey = address <= 0 ? 1 : 0;
    const bool inv = inverted != 0;
    // The compact form shows a single lamp that stands for the whole aspect, so it needs no lamp
    // places or plan. Type 6 has no compact form and leaves nothing, not even a body.
    if (kind == 5) {
        if (type == 6)
            return;
        drawSprite(p, x + CompactOffset.dx, y + CompactOffset.dy, s.compact[grey]);
        const int lx = x - 11, ly = y - 8;
        switch (signalSingleLamp(type, inv, aspect)) {
        case SingleLamp::Red: drawSprite(p, lx, ly, s.largeLit[Red]); break;
        case SingleLamp::White: drawSprite(p, lx, ly, s.largeLit[White]); break;
        case SingleLamp::Green: drawSprite(p, lx, ly, s.largeLit[Green]); break;
        case SingleLamp::Yellow: drawSprite(p, lx, ly, s.largeLit[Yellow]); break;
        case SingleLamp::SmallYellow: drawSprite(p, lx, ly, s.smallLit[Yellow]); break;
        // The body stays visible without a lamp.
        case SingleLamp::None: break;
        }
        return;
    }
    // Types 1 and 2 have two lamps, 3 and 4 have three, and 6 and 7 use the distant form.
    const int group = type <= 2 ? TwoLamp : type <= 4 ? ThreeLamp : Distant;
    const Offset body = BodyOffsets[group][kind - 1];
    // The body has to go first, because the lamps are painted on top of its screen.
    drawSprite(p, x + body.dx, y + body.dy, s.bodies[grey][group][kind - 1]);
    const LampPlan plan = signalLampPlan(type, inv, aspect, kind);
    if (!plan.lamps)
        return;
    // An unlit lamp is drawn too, in its dark colour. The plan's bits arrive as bool, so any
    // non-zero mask result counts as lit.
    auto lamp = [&](Offset o, int colour, bool lit, bool large) {
        const QImage &img = large ? (lit ? s.largeLit[colour] : s.largeDark[colour])
                                  : (lit ? s.smallLit[colour] : s.smallDark[colour]);
        drawSprite(p, x + o.dx, y + o.dy, img);
    };
    const Offset *places = LampPlaces[kind - 1];
    switch (type) {
    case 1:
        lamp(places[0], Red, plan.lit & LampRedBit, true);
        lamp(places[1], White, plan.lit & LampWhiteBit, true);
        break;
    case 2:
        lamp(places[0], Green, plan.lit & LampGreenBit, true);
        lamp(places[1], Red, plan.lit & LampRedBit, true);
        break;
    case 3:
    case 4:
        lamp(places[0], Green, plan.lit & LampGreenBit, true);
        lamp(places[1], Red, plan.lit & LampRedBit, true);
        // The third place is the only one whose colour depends on the plan and not just on the
        // type.
        lamp(places[2], plan.thirdWhite ? White : Yellow, plan.lit & LampThirdBit, true);
        break;
    // Types 6 and 7 show two green and two yellow small lamps, each switched by its own bit. The
    // order must match the columns of DistantPlaces.
    default: {
        const Offset *d = DistantPlaces[kind - 1];
        lamp(d[0], Green, plan.lit & LampGreenABit, false);
        lamp(d[1], Green, plan.lit & LampGreenBBit, false);
        lamp(d[2], Yellow, plan.lit & LampYellowABit, false);
        lamp(d[3], Yellow, plan.lit & LampYellowBBit, false);
        break;
    }
    }
}

// ---- buttons, LEDs, barriers ----

void DrawBevelBox(QPainter &p, int x, int y, int pressed, int32_t offColour, int32_t onColour, int address,
                  int resetTime, int button, int size, int32_t background)
{
    if (button > 566 || x <= 0)
        return;
    // h is the outer ring's distance from the centre and k that of the inner ring. With size 16
    // they are 8 and 7: the fill covers -7 to 6 and the inner ring's lower and right lines close
    // it at 7.
    const int h = size / 2, k = h - 1;
    const int32_t black = 0, white = 0xFFFFFF, grey = 0x808080;
    const bool on = pressed != 0;
    // On swaps the light and dark sides of both rings, which makes the button look pushed in.
    // Lines follow one another around the corner because each leaves its end point to the next.
    DrawLine(p, x - h, y + h, x + h, y + h, 1, on ? white : black);
    DrawLine(p, x + h, y + h, x + h, y - h, 1, on ? white : black);
    DrawLine(p, x - h, y + h - 1, x - h, y - h, 1, on ? grey : background);
    DrawLine(p, x - h, y - h, x + h - 1, y - h, 1, on ? grey : background);
    // Painted between the rings, as the inner ring lies on the border of this area and would
    // otherwise be covered.
    fillBox(p, x - k, y - k, size - 2, size - 2, on ? onColour : offColour);
    DrawLine(p, x - k, y + k, x + k, y + k, 1, on ? background : grey);
    DrawLine(p, x + k, y + k, x + k, y - k, 1, on ? background : grey);
    DrawLine(p, x - k, y + k - 1, x - k, y - k, 1, on ? black : white);
    DrawLine(p, x - k, y - k, x + k - 1, y - k, 1, on ? black : white);
    // The corner dots appear only on a released button: red at the top left for an address, and at
    // the bottom right cyan for a reset time, 0xFFFF00 being full green and blue with red in the
    // low byte.
    if (!on) {
        if (address > 0)
            fillCircle(p, x - k, y - k, 1, 0x0000FF);
        if (resetTime > 0)
            fillCircle(p, x + k, y + k, 1, 0xFFFF00);
    }
}

void DrawLedCircle(QPainter &p, int x, int y, int on, int32_t offColour, int32_t onColour)
{
    if (x <= 0 || y <= 0)
        return;
    // The black square shows around the disc as a frame; the disc's radius is one less than half
    // its side, so it stays inside.
    fillBox(p, x - LedHalfSide, y - LedHalfSide, 2 * LedHalfSide, 2 * LedHalfSide, 0);
    fillCircle(p, x, y, LedHalfSide - 1, on ? onColour : offColour);
    const int32_t glint = on ? 0xFFFFFF : 0xE0E0E0;
    // Three highlight pixels at the upper left, painted last so that the disc does not cover them.
    setPixel(p, x - 3, y - 1, glint);
    setPixel(p, x - 3, y - 2, glint);
    setPixel(p, x - 2, y - 3, glint);
}

void DrawRouteLed(QPainter &p, int x, int y, int on, int32_t offColour, int32_t onColour)
{
    // Repeats the test of DrawLedCircle, which returns silently; without it the cross would be
    // drawn with no LED beneath it.
    if (x <= 0 || y <= 0)
        return;
    DrawLedCircle(p, x, y, on, offColour, onColour);
    if (on)
        return;
    // Each pixel of the diagonals inverted; two pixels at a time never overlap here.
    p.save();
    // Set after the LED is drawn, since the cross inverts the pixels already there. While this
    // mode is on rasterOf refuses the painter, so save and restore also bring back direct drawing
    // for later calls.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    for (int i = -3; i <= 3; ++i) {
        p.fillRect(x + i, y + i, 1, 1, Qt::white);
        // The diagonals share the centre pixel, and inverting it twice would restore it, so the
        // second diagonal skips it.
        if (i != 0)
            p.fillRect(x + i, y - i, 1, 1, Qt::white);
    }
    p.restore();
}

void DrawBarrier(QPainter &p, int x, int y, int length, int spacing, int orientation, int lineCount, int white)
{
    // Each bar has five parts of equal whole length: 23 gives parts of 4 and the remaining 3
    // pixels are dropped. A length below 5 gives parts of 0, which draw nothing.
    const int g = length / 5;
    // A diagonal step covers more distance than a straight one, so longer parts are shortened:
    // length 30 gives 6 straight but 4 diagonal, about 5.7 pixels long. Parts up to 3 keep their
    // length so they do not vanish.
    const int d = g <= 3 ? g : g - 2;
    for (int bar = 0; bar < 2; ++bar) {
        for (int j = 0; j < lineCount; ++j) {
            for (int i = 0; i < 5; ++i) {
                // Red and white alternate with red at both ends; white makes all five parts white.
                const int32_t colour = (i % 2 == 0 && !white) ? 0x0000FF : 0xFFFFFF;
                int x1, y1, x2, y2;
                // 1 runs to the right and 3 downwards, 2 climbs to the right and 4 falls to the
                // right. j thickens a bar line by line and bar * spacing sets the second one off.
                // Each part starts at the end point the one before left out, so the colours meet
                // without gap or overlap.
                switch (orientation) {
                case 1:
                    x1 = x + i * g; y1 = y + j + bar * spacing; x2 = x + (i + 1) * g; y2 = y1;
                    break;
                case 3:
                    x1 = x + j + bar * spacing; y1 = y + i * g; x2 = x1; y2 = y + (i + 1) * g;
                    break;
                case 2:
                    x1 = x + j + i * d + bar * spacing; y1 = y - i * d;
                    x2 = x + j + (i + 1) * d + bar * spacing; y2 = y - (i + 1) * d;
                    break;
                case 4:
                    x1 = x + j + i * d + bar * spacing; y1 = y + i * d;
                    x2 = x + j + (i + 1) * d + bar * spacing; y2 = y + (i + 1) * d;
                    break;
                default:
                    // An unknown orientation leaves on the first pass, before anything is drawn.
                    return;
                }
                DrawLine(p, x1, y1, x2, y2, 1, colour);
            }
        }
    }
}

void DrawFreeGraphic(QPainter &p, int x, int y, int w, int h, int lineWidth, int32_t colour, int kind)
{
    const QColor c = colourRef(colour);
    switch (kind) {
    case 0:
        // w and h are distances to the end point here, so they may be negative.
        DrawLine(p, x, y, x + w, y + h, lineWidth, colour);
        break;
    case 1:
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(c, 1));
        // The frame grows inwards in one-pixel rings and stops when no area is left. A 1-pixel pen
        // covers one pixel more than the width it is given, hence the - 1: w = 10 draws with 9 and
        // covers 10 pixels.
        for (int i = 0; i < lineWidth; ++i)
            if (w - 2 * i > 0 && h - 2 * i > 0)
                p.drawRect(x + i, y + i, w - 2 * i - 1, h - 2 * i - 1);
        break;
    case 2:
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(c, 1));
        // x and y are the centre and w the radius; h plays no part. Thicker lines add smaller
        // circles inside.
        for (int i = 0; i < lineWidth; ++i)
            if (w - i > 0)
                p.drawEllipse(QPoint(x, y), w - i, w - i);
        break;
    case 10:
        fillBox(p, x, y, w, h, colour);
        break;
    case 20:
        fillCircle(p, x, y, w, colour);
        break;
    default:
        if ((kind >= 30 && kind <= 37) || (kind >= 50 && kind <= 57)) {
            // Kinds 50 to 57 use the lines of 30 to 37 but only the first three: 52 takes those of
            // 32. This relies on the order in which bracketLines returns them.
            const auto lines = diagram::bracketLines(kind >= 50 ? kind - 20 : kind, w, h);
            const int count = kind >= 50 ? 3 : 5;
            for (int i = 0; i < count; ++i) {
                const diagram::RelativeLine &l = lines[size_t(i)];
                DrawLine(p, x + l.x1, y + l.y1, x + l.x2, y + l.y2, lineWidth, colour);
            }
        }
        break;
    }
}

void DrawObjectLabel(QPainter &p, int x, int y, const QString &text, int layout, int kind, bool highlight,
                     int32_t textColour)
{
    int32_t colour = 0;
    // 4 is deskFont's default 7 point font; only kinds 1 and 23 choose the 8 point one. textColour
    // matters for kinds 14 and 15 alone, and the others use black, red or a highlight colour.
    int font = 4;
    switch (kind) {
    case 1: colour = 0x0000FF; font = 1; break;
    case 4: colour = highlight ? 0x0000B4 : 0; break;
    case 7: colour = highlight ? 0xC800C8 : 0; break;
    case 14:
    case 15: colour = textColour; break;
    case 23: font = 1; break;
    default: break;
    }
    const QFont f = deskFont(font);
    switch (layout) {
    case LabelPlain:
        textAt(p, x, y, text, f, colour);
        break;
    case LabelVertical:
        // Each character is drawn separately with a fixed step of 9 pixels, regardless of the
        // font's height.
        for (int i = 0; i < text.size(); ++i)
            textAt(p, x, y + 9 * i, text.mid(i, 1), f, colour);
        break;
    case LabelDiagonal:
        // At most six characters go down the diagonal; the rest of the text is dropped.
        for (int i = 0; i < text.size() && i < 6; ++i)
            textAt(p, x + 4 * i, y + 4 * i, text.mid(i, 1), f, colour);
        break;
    default:
        break;
    }
}

namespace {
struct FittedText {
    QString text;
    int width = 0;
};

// Pads with blanks until the text is wider than 64 pixels, then drops characters from the end
// until it is at most 65. With blanks 3 wide, a text of 60 grows to 63 and 66 and is cut back to
// 63.
FittedText fitText(const QString &text, const TextMetrics &metrics)
{
    const QFont f = deskFont(4);
    QString t = text;
    // Bounded, so that a font whose blank has no width cannot stall the drawing.
    for (int i = 0; i < 256 && metrics.width(f, t) <= 64; ++i)
        t += QLatin1Char(' ');
    while (!t.isEmpty() && metrics.width(f, t) > 65)
        t.chop(1);
    // If not even the first character fits, the text ends up empty with width 0.
    return {t, t.isEmpty() ? 0 : metrics.width(f, t)};
}

// Fitting measures a text up to some twenty times, and the displays show the same few
// texts redraw after redraw: what Qt's measuring gave is kept per thread.
FittedText fittedText(const QString &text, const TextMetrics &metrics)
{
    // Entries are kept by text alone, so they may come from one way of measuring only. Any other
    // TextMetrics is asked afresh each time.
    if (!dynamic_cast<const QtTextMetrics *>(&metrics))
        return fitText(text, metrics);
    constexpr qsizetype kKeptTexts = 4096;
    thread_local QFont measuredFont;
    thread_local QHash<QString, FittedText> kept;
    const QFont f = deskFont(4);
    // The whole cache is dropped once it has more than 4096 texts, which bounds memory when texts
    // keep changing. Results are returned by value, so clearing cannot invalidate one a caller
    // holds.
    if (!(measuredFont == f) || kept.size() > kKeptTexts) {
        kept.clear();
        measuredFont = f;
    }
    const auto it = kept.constFind(text);
    if (it != kept.constEnd())
        return *it;
    return *kept.insert(text, fitText(text, metrics));
}
} // namespace

QString fitDisplayText(const QString &text, const TextMetrics &metrics)
{
    // An empty text stays empty; fitting would turn it into a row of blanks.
    if (text.isEmpty())
        return text;
    return fittedText(text, metrics).text;
}

void DrawFittedText(QPainter &p, int x, int y, const QString &text, int32_t textColour, int32_t background,
                    const TextMetrics &metrics)
{
    if (text.isEmpty())
        return;
    const FittedText t = fittedText(text, metrics);
    const QFont f = deskFont(4);
    // The background covers the padded text, so a shorter text also wipes out what a longer one
    // left in the same place. It must come before the text. The height is taken from Qt's metrics
    // even when other metrics gave the width.
    fillBox(p, x + 1, y + 1, t.width, QFontMetrics(f).height(), background);
    textAt(p, x + 1, y + 1, t.text, f, textColour);
}

void DrawTextDisplayBox(QPainter &p, int x, int y, int w, int h, int32_t boxColour, const QString &text,
                        int32_t textColour, const TextMetrics &metrics)
{
    // The area is filled before the edges and the text, which lie partly on top of it.
    fillBox(p, x, y, w, h, boxColour);
    // Darker lines at the top and left with lighter ones at the bottom and right make the box look
    // sunken. Where two lines meet the later one wins, so the order affects the corners.
    DrawLine(p, x, y, x + w, y, 1, 0x808080);
    DrawLine(p, x, y, x, y + h, 1, 0x808080);
    DrawLine(p, x, y + h + 1, x + w, y + h + 1, 1, 0xF0F0F0);
    DrawLine(p, x - 1, y + h + 2, x + w + 1, y + h + 2, 1, 0xF0F0F0);
    DrawLine(p, x + w, y + h, x + w, y, 1, 0xF0F0F0);
    DrawLine(p, x + w + 1, y + h + 1, x + w + 1, y - 1, 1, 0xF0F0F0);
    DrawLine(p, x - 1, y - 1, x + w, y - 1, 1, 0xA0A0A0);
    DrawLine(p, x - 1, y - 1, x - 1, y + h, 1, 0xA0A0A0);
    // The text is fitted to about 65 pixels and not to w, so a box narrower than 66 can have its
    // right edge painted over.
    DrawFittedText(p, x, y, text, textColour, boxColour, metrics);
}

} // namespace diagram::ui
