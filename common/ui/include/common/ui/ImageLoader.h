#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// The one image loader of the programs: PNG through libpng, JPEG through libjpeg, TIFF
// through libtiff; other formats (BMP, ICO) through Qt's own readers.
namespace common::ui {

enum class ImageFormat { Unknown, Png, Jpeg, Tiff };

// Larger pictures are refused before any pixel memory is taken.
constexpr int kMaxImageSide = 30000;
constexpr qint64 kMaxImagePixels = 64LL * 1024 * 1024;

struct ImageResult {
    QImage image;
    QString error;   // a sentence naming the file; empty on success
    bool ok() const { return error.isEmpty() && !image.isNull(); }
};

// The format by the file's leading bytes.
ImageFormat detectImageFormat(const QByteArray &bytes);

// Reads and decodes a picture file. A missing, damaged or truncated file gives an error.
ImageResult loadImageFile(const QString &path);
// Decodes bytes; name appears in error texts.
ImageResult decodeImage(const QByteArray &bytes, const QString &name);
ImageResult decodePng(const QByteArray &bytes, const QString &name);
ImageResult decodeJpeg(const QByteArray &bytes, const QString &name);
ImageResult decodeTiff(const QByteArray &bytes, const QString &name);

struct JpegResult {
    QByteArray bytes;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// Encodes a picture as baseline JPEG (quality 1..100; other values are clamped).
JpegResult encodeJpeg(const QImage &image, int quality = 90);
// Encodes and replaces the file whole; returns an error text, empty on success.
QString saveJpeg(const QImage &image, const QString &path, int quality = 90);

} // namespace common::ui
