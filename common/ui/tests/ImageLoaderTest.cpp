/*
 * Draws one small two-coloured picture as PNG, JPEG and TIFF and gives the bytes to the loader,
 * from memory and from files. Each row of the case table joins a maker, the format to be detected
 * and a colour tolerance, and the parameterised tests run once per row. They compare decoded
 * pixels with the function the makers drew from, then cut the bytes short and expect an error. The
 * plain tests at the end cover bad input, an oversized JPEG header and saving.
 */
#include "common/ui/ImageLoader.h"

#include <gtest/gtest.h>

#include <png.h>
#include <tiffio.h>

#include <QColor>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

using namespace common::ui;

namespace {

constexpr int kW = 16;
// Differs from the width, so that swapped sides would fail the size check.
constexpr int kH = 12;

// Left half red, right half blue: survives JPEG with a tolerance.
QRgb expectedPixel(int x, int)
{
    return x < kW / 2 ? qRgb(220, 20, 20) : qRgb(20, 20, 220);
}

QByteArray makePng()
{
    std::vector<unsigned char> rgba(kW * kH * 4);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            QRgb p = expectedPixel(x, y);
            // Four bytes per pixel, row after row: x = 3, y = 2 starts at (2 * 16 + 3) * 4 = 140.
            unsigned char *d = &rgba[(y * kW + x) * 4];
            d[0] = qRed(p), d[1] = qGreen(p), d[2] = qBlue(p), d[3] = 255;
        }
    png_image png;
    // libpng wants the structure zeroed and its version set before the first call.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = kW;
    png.height = kH;
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer libpng only reports the size needed; the second call fills a buffer of
    // that size and sets size to the bytes written.
    EXPECT_TRUE(png_image_write_to_memory(&png, nullptr, &size, 0, rgba.data(), 0, nullptr));
    QByteArray out(static_cast<qsizetype>(size), '\0');
    EXPECT_TRUE(png_image_write_to_memory(&png, out.data(), &size, 0, rgba.data(), 0, nullptr));
    out.resize(static_cast<qsizetype>(size));
    return out;
}

// Unlike the other two makers this one goes through encodeJpeg, so the JPEG cases test encoding
// and decoding together.
QByteArray makeJpeg()
{
    QImage image(kW, kH, QImage::Format_RGB32);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            image.setPixel(x, y, expectedPixel(x, y));
    JpegResult r = encodeJpeg(image, 95);
    EXPECT_TRUE(r.ok()) << r.error.toStdString();
    return r.bytes;
}

QByteArray makeTiff()
{
    // TIFFOpen works on a path, so the picture takes a detour through a temporary file, which goes
    // with dir on return.
    QTemporaryDir dir;
    QString path = dir.filePath("t.tif");
    TIFF *tif = TIFFOpen(path.toUtf8().constData(), "w");
    EXPECT_NE(tif, nullptr);
    if (!tif)
        return {};
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kW);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kH);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    // The whole picture is one strip.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, kH);
    for (int y = 0; y < kH; ++y) {
        unsigned char row[kW * 3];
        for (int x = 0; x < kW; ++x) {
            QRgb p = expectedPixel(x, y);
            row[3 * x] = qRed(p), row[3 * x + 1] = qGreen(p), row[3 * x + 2] = qBlue(p);
        }
        EXPECT_EQ(TIFFWriteScanline(tif, row, y, 0), 1);
    }
    // Closing writes out the buffered strip and the directory; read any earlier, the file would be
    // incomplete.
    TIFFClose(tif);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

struct FormatCase {
    const char *name;
    std::function<QByteArray()> make;
    ImageFormat format;
    // Largest difference allowed per colour channel: 0 for the lossless PNG and deflated TIFF, 40
    // for JPEG.
    int tolerance;
};

class ImageFormats : public ::testing::TestWithParam<FormatCase> {};

// Compares each colour channel by itself and ignores alpha.
bool near(QRgb a, QRgb b, int tol)
{
    return std::abs(qRed(a) - qRed(b)) <= tol && std::abs(qGreen(a) - qGreen(b)) <= tol &&
           std::abs(qBlue(a) - qBlue(b)) <= tol;
}

} // namespace

TEST_P(ImageFormats, DecodesWhatTheLibraryWrote)
{
    const auto &c = GetParam();
    QByteArray bytes = c.make();
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_EQ(detectImageFormat(bytes), c.format);
    ImageResult r = decodeImage(bytes, QStringLiteral("pic"));
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    ASSERT_EQ(r.image.size(), QSize(kW, kH));
    // The colour changes between columns 7 and 8; columns 0 to 3 and 12 to 15 stay clear of the
    // blur JPEG leaves there.
    for (int y = 0; y < kH; ++y)
        for (int x : {0, 1, 2, 3, kW - 4, kW - 3, kW - 2, kW - 1})   // away from the colour edge
            ASSERT_TRUE(near(r.image.pixel(x, y), expectedPixel(x, y), c.tolerance))
                << c.name << " at " << x << "," << y << ": " << std::hex << r.image.pixel(x, y);
}

TEST_P(ImageFormats, FromAFileAndRejectsATruncatedCopy)
{
    const auto &c = GetParam();
    QByteArray bytes = c.make();
    QTemporaryDir dir;
    QString whole = dir.filePath("whole");
    QString cut = dir.filePath("cut");
    {
        // The block closes both files, and so flushes them, before the loader opens them.
        QFile f(whole);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        QFile g(cut);
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        g.write(bytes.left(bytes.size() * 2 / 3));
    }
    EXPECT_TRUE(loadImageFile(whole).ok());
    ImageResult r = loadImageFile(cut);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.image.isNull());
    // The message has to name the file that failed.
    EXPECT_TRUE(r.error.contains(cut)) << r.error.toStdString();
}

TEST_P(ImageFormats, EveryPrefixFailsCleanly)
{
    const auto &c = GetParam();
    QByteArray bytes = c.make();
    // Starts with no bytes at all and ends one byte short of the whole, so even a missing last
    // byte has to be an error with a message.
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        ImageResult r = decodeImage(bytes.left(n), QStringLiteral("cut"));
        ASSERT_FALSE(r.ok()) << c.name << " prefix " << n;
        ASSERT_FALSE(r.error.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Loader, ImageFormats,
                         ::testing::Values(FormatCase{"png", makePng, ImageFormat::Png, 0},
                                           FormatCase{"jpeg", makeJpeg, ImageFormat::Jpeg, 40},
                                           FormatCase{"tiff", makeTiff, ImageFormat::Tiff, 0}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ImageLoader, MissingFileAndUnknownBytesGiveErrors)
{
    ImageResult missing = loadImageFile(QStringLiteral("/nonexistent/dir/pic.png"));
    EXPECT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error.contains(QStringLiteral("does not exist")));
    ImageResult junk = decodeImage(QByteArray("just some text, not a picture"), QStringLiteral("junk"));
    EXPECT_FALSE(junk.ok());
    EXPECT_TRUE(junk.error.contains(QStringLiteral("junk")));
}

TEST(ImageLoader, RefusesAHugeSizeBeforeTakingMemory)
{
    QByteArray bytes = makeJpeg();
    // Patch the frame header (FFC0, length, precision, height, width) to 30001 x 30001,
    // within what libjpeg itself accepts.
    qsizetype sof = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(sof, 0);
    // Counted from the marker: two bytes marker, two length, one precision, so the height is at 5
    // and the width at 7. 0x75 0x31 is 117 * 256 + 49 = 30001.
    for (int i : {5, 7}) {
        bytes[sof + i] = '\x75';
        bytes[sof + i + 1] = '\x31';
    }
    ImageResult r = decodeJpeg(bytes, QStringLiteral("big"));
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.error.contains(QStringLiteral("not supported"))) << r.error.toStdString();
}

TEST(ImageLoader, SavesJpegWholeAndReadsItBack)
{
    QTemporaryDir dir;
    QImage image(kW, kH, QImage::Format_RGB32);
    image.fill(qRgb(30, 160, 30));
    QString path = dir.filePath("picture.jpg");
    // saveJpeg returns an error text; an empty one means success.
    EXPECT_EQ(saveJpeg(image, path), QString());
    ImageResult r = loadImageFile(path);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    // One colour all over has no edge to blur, so a tolerance of 8 is enough.
    EXPECT_TRUE(near(r.image.pixel(3, 3), qRgb(30, 160, 30), 8));
    EXPECT_FALSE(saveJpeg(QImage(), dir.filePath("empty.jpg")).isEmpty());
    // The folders in this path are not there, and the save has to report that.
    EXPECT_FALSE(saveJpeg(image, dir.filePath("no/such/folder/x.jpg")).isEmpty());
}
