/*
 * Turns picture files into QImage and QImage into JPEG bytes. A load reads the whole file, picks
 * the decoder by the leading bytes and not by the file name, and passes the same bytes to libpng,
 * libjpeg, libtiff or, for BMP and ICO, Qt's reader. Failures come back as text in the result. The
 * JPEG work has two layers: plain-data routines that a longjmp may leave, and wrappers that
 * convert the pixels and free the buffers.
 */
#include "common/ui/ImageLoader.h"

#include "common/AtomicFile.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>
#include <tiffio.h>

namespace common::ui {

namespace {

constexpr size_t kMaxImageFileBytes = 512u * 1024u * 1024u;

// The 64-bit parameters and the order of the tests keep the product from overflowing: both sides
// are within their limit before they are multiplied. A side of 0 is refused too.
bool sizeAllowed(qint64 width, qint64 height)
{
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           width * height <= kMaxImagePixels;
}

// The two-argument arg() fills both places in one pass, so a name such as "a%2.png" is not itself
// taken for a placeholder.
QString failure(const QString &name, const QString &reason)
{
    return QStringLiteral("Cannot load picture %1: %2").arg(name, reason);
}

QString tooLarge(qint64 w, qint64 h)
{
    return QStringLiteral("the picture size %1 x %2 is not supported").arg(w).arg(h);
}

// ---- JPEG -------------------------------------------------------------------------
// libjpeg reports a fatal error by calling error_exit, which must not return. It jumps
// back to the setjmp of the routine that called the library; those routines hold only
// plain data, so the jump skips no destructor.

struct JpegErrorManager {
    // Must stay the first member: libjpeg keeps a pointer to it, which the callbacks cast back to
    // the whole JpegErrorManager.
    jpeg_error_mgr mgr;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool truncated;
};

void jpegErrorExit(j_common_ptr cinfo)
{
    // The text is formatted before the jump, because the routine jumped to destroys cinfo.
    auto *err = reinterpret_cast<JpegErrorManager *>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    longjmp(err->jump, 1);
}

// Warnings go nowhere, but the end of data inside the picture marks it as truncated
// (libjpeg would otherwise pad the rest in grey and call it a success).
void jpegEmitMessage(j_common_ptr cinfo, int level)
{
    auto *err = reinterpret_cast<JpegErrorManager *>(cinfo->err);
    // Negative levels are warnings, the others trace messages.
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) {
        err->truncated = true;
        (*cinfo->err->format_message)(cinfo, err->message);
    }
}

void initJpegErrors(JpegErrorManager *err)
{
    // Fills in every handler, so the two replacements have to come after it.
    jpeg_std_error(&err->mgr);
    err->mgr.error_exit = jpegErrorExit;
    err->mgr.emit_message = jpegEmitMessage;
    err->message[0] = '\0';
    err->truncated = false;
}

struct JpegPixels {
    unsigned char *data;   // malloc'd rows, stride bytes each
    unsigned width;
    unsigned height;
    unsigned components;   // 1 grey, 3 RGB, 4 CMYK
    bool invertedCmyk;     // Adobe writes CMYK inverted
    size_t stride;
};

// On true, out->data belongs to the caller, who releases it with free(). On false nothing is left
// allocated, out is untouched and err tells the reason.
bool decodeJpegRaw(const unsigned char *bytes, unsigned long size, JpegPixels *out, JpegErrorManager *err)
{
    jpeg_decompress_struct cinfo;
    // Changed after setjmp and read after a longjmp: without volatile its value would be
    // indeterminate there, and the free() below would act on garbage.
    unsigned char *volatile pixels = nullptr;
    cinfo.err = &err->mgr;
    initJpegErrors(err);
    // Reached a second time, with a non-zero result, when jpegErrorExit jumps. free() accepts the
    // null pointer of an error that came before the allocation.
    if (setjmp(err->jump)) {
        jpeg_destroy_decompress(&cinfo);
        std::free(pixels);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes, size);
    jpeg_read_header(&cinfo, TRUE);
    // Checked before any pixel memory is requested. When the data already ended in the header,
    // jpegEmitMessage has written the message, and it is kept.
    if (err->truncated || !sizeAllowed(cinfo.image_width, cinfo.image_height)) {
        if (!err->truncated)
            std::snprintf(err->message, sizeof err->message, "the picture size %u x %u is not supported",
                          cinfo.image_width, cinfo.image_height);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // libjpeg converts YCCK to CMYK but neither of them to RGB, so four-colour pictures leave here
    // as CMYK and decodeJpeg mixes the colours.
    bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : (cinfo.num_components == 1 ? JCS_GRAYSCALE : JCS_RGB);
    jpeg_start_decompress(&cinfo);
    // Rows have no padding: 1000 RGB pixels make 3000 bytes. The casts make the multiplication run
    // in size_t.
    size_t stride = static_cast<size_t>(cinfo.output_width) * static_cast<size_t>(cinfo.output_components);
    pixels = static_cast<unsigned char *>(std::malloc(stride * cinfo.output_height));
    if (!pixels) {
        std::snprintf(err->message, sizeof err->message, "out of memory");
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // The flag is tested after each row, so a cut file stops at the row where its data ran out.
    while (cinfo.output_scanline < cinfo.output_height && !err->truncated) {
        JSAMPROW row = pixels + static_cast<size_t>(cinfo.output_scanline) * stride;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    if (err->truncated) {
        jpeg_destroy_decompress(&cinfo);
        std::free(pixels);
        return false;
    }
    // All rows are read by now, so an end of data met while finishing no longer fails the picture;
    // a fatal error still does.
    jpeg_finish_decompress(&cinfo);
    out->data = pixels;
    out->width = cinfo.output_width;
    out->height = cinfo.output_height;
    out->components = static_cast<unsigned>(cinfo.output_components);
    out->invertedCmyk = cmyk && cinfo.saw_Adobe_marker;
    out->stride = stride;
    jpeg_destroy_decompress(&cinfo);
    return true;
}

struct JpegRgbInput {
    // Borrowed from the caller's image, which has to outlive the encoding.
    const unsigned char *rows;   // RGB888
    unsigned width;
    unsigned height;
    size_t stride;
    int quality;
};

bool encodeJpegRaw(const JpegRgbInput *in, unsigned char **outBuffer, unsigned long *outSize, JpegErrorManager *err)
{
    jpeg_compress_struct cinfo;
    cinfo.err = &err->mgr;
    initJpegErrors(err);
    if (setjmp(err->jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    // Given a null buffer pointer, libjpeg allocates the output with malloc and enlarges it as
    // needed.
    jpeg_mem_dest(&cinfo, outBuffer, outSize);
    cinfo.image_width = in->width;
    cinfo.image_height = in->height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // Depends on in_color_space and sets a default quality, so it stands after the one and before
    // jpeg_set_quality.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, in->quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // The cast only satisfies libjpeg's non-const row type; compressing reads the row.
        JSAMPROW row = const_cast<unsigned char *>(in->rows + static_cast<size_t>(cinfo.next_scanline) * in->stride);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    // Flushes the remaining data and stores the final buffer and size through the two output
    // pointers.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

// ---- TIFF -------------------------------------------------------------------------
// libtiff reads through these procedures from the bytes in memory; its messages go to
// the handler of this one handle instead of stderr.

struct TiffSource {
    const unsigned char *data;
    toff_t size;
    toff_t pos;
    // Points at a string of decodeTiff, so a message can still be read after TIFFClose.
    QString *error;
};

// Returns fewer bytes than asked near the end and 0 at or past it. With size 100 and pos 90, a
// request for 20 copies 10.
tmsize_t tiffRead(thandle_t h, void *buf, tmsize_t n)
{
    auto *src = static_cast<TiffSource *>(h);
    if (n <= 0 || src->pos >= src->size)
        return 0;
    toff_t count = std::min<toff_t>(static_cast<toff_t>(n), src->size - src->pos);
    std::memcpy(buf, src->data + src->pos, count);
    src->pos += count;
    return static_cast<tmsize_t>(count);
}

// The source is read-only, so every write fails.
tmsize_t tiffWrite(thandle_t, void *, tmsize_t)
{
    return -1;
}

toff_t tiffSeek(thandle_t h, toff_t off, int whence)
{
    auto *src = static_cast<TiffSource *>(h);
    toff_t base = whence == SEEK_CUR ? src->pos : whence == SEEK_END ? src->size : 0;
    // Refuses an offset whose sum with base would wrap round and land at a wrong, small position.
    if (off > static_cast<toff_t>(-1) - base)
        return static_cast<toff_t>(-1);
    src->pos = base + off;   // past the end is allowed; reads there return nothing
    return src->pos;
}

// The bytes belong to the caller's QByteArray; there is nothing to release.
int tiffClose(thandle_t)
{
    return 0;
}

toff_t tiffSize(thandle_t h)
{
    return static_cast<TiffSource *>(h)->size;
}

// 0 means that no mapping is available, so libtiff fetches everything through tiffRead.
int tiffMap(thandle_t, void **, toff_t *)
{
    return 0;
}

void tiffUnmap(thandle_t, void *, toff_t) {}

int tiffErrorHandler(TIFF *, void *user, const char *module, const char *fmt, va_list ap)
{
    auto *src = static_cast<TiffSource *>(user);
    // Keeps the first message only; later ones tend to be consequences of it. Text beyond the
    // buffer is cut off.
    if (src->error->isEmpty()) {
        char buf[512];
        std::vsnprintf(buf, sizeof buf, fmt, ap);
        *src->error = QString::fromUtf8(buf);
    }
    // Non-zero marks the message as handled, which keeps libtiff from passing it on to its global
    // handler.
    return 1;
}

int tiffWarningHandler(TIFF *, void *, const char *, const char *, va_list)
{
    return 1;
}

} // namespace

// Looks only at the signature, so a damaged file still gets its format here and fails later in
// that decoder.
ImageFormat detectImageFormat(const QByteArray &bytes)
{
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return ImageFormat::Png;
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF)
        return ImageFormat::Jpeg;
    // Both byte orders, each as classic TIFF (*) and BigTIFF (+). The length 4 is given because
    // the zero byte would end a plain C string.
    if (bytes.startsWith(QByteArray("II*\0", 4)) || bytes.startsWith(QByteArray("MM\0*", 4)) ||
        bytes.startsWith(QByteArray("II+\0", 4)) || bytes.startsWith(QByteArray("MM\0+", 4)))
        return ImageFormat::Tiff;
    return ImageFormat::Unknown;
}

ImageResult decodePng(const QByteArray &bytes, const QString &name)
{
    // The simplified reader keeps libpng's longjmp inside the library and reports
    // failures by its return value and message.
    ImageResult r;
    // The simplified reader stops after the picture data; a file cut before its end
    // chunk is still a truncated file.
    const qsizetype end = bytes.lastIndexOf(QByteArray("IEND", 4));
    // The chunk's length field takes 4 bytes before the type; the type and CRC take 8 from it on.
    // A missing "IEND" gives -1 and fails the first test.
    if (end < 4 || end + 8 > bytes.size()) {   // type and CRC of the end chunk present
        r.error = failure(name, QStringLiteral("the file ends before the picture does"));
        return r;
    }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.constData(), static_cast<size_t>(bytes.size()))) {
        r.error = failure(name, QString::fromUtf8(png.message));
        return r;
    }
    if (!sizeAllowed(png.width, png.height)) {
        // Between a successful begin and the finishing read, each early return has to free the
        // reader's state itself; png_image_finish_read frees it in either case.
        png_image_free(&png);
        r.error = failure(name, tooLarge(png.width, png.height));
        return r;
    }
    // Makes libpng convert palette, grey and 16-bit pictures to four bytes per pixel, in the byte
    // order of Format_RGBA8888.
    png.format = PNG_FORMAT_RGBA;
    QImage image(static_cast<int>(png.width), static_cast<int>(png.height), QImage::Format_RGBA8888);
    if (image.isNull()) {
        png_image_free(&png);
        r.error = failure(name, QStringLiteral("out of memory"));
        return r;
    }
    if (!png_image_finish_read(&png, nullptr, image.bits(), static_cast<png_int_32>(image.bytesPerLine()),
                               nullptr)) {
        r.error = failure(name, QString::fromUtf8(png.message));
        return r;
    }
    r.image = image.convertToFormat(QImage::Format_ARGB32);
    return r;
}

ImageResult decodeJpeg(const QByteArray &bytes, const QString &name)
{
    ImageResult r;
    JpegErrorManager err;
    JpegPixels px{};
    if (!decodeJpegRaw(reinterpret_cast<const unsigned char *>(bytes.constData()),
                       static_cast<unsigned long>(bytes.size()), &px, &err)) {
        QString reason = QString::fromUtf8(err.message);
        if (err.truncated)
            reason = QStringLiteral("the file ends before the picture does (%1)").arg(reason);
        r.error = failure(name, reason);
        return r;
    }
    // JPEG has no transparency, hence the format without alpha.
    QImage image(static_cast<int>(px.width), static_cast<int>(px.height), QImage::Format_RGB32);
    if (image.isNull()) {
        std::free(px.data);
        r.error = failure(name, QStringLiteral("out of memory"));
        return r;
    }
    for (unsigned y = 0; y < px.height; ++y) {
        const unsigned char *src = px.data + y * px.stride;
        auto *dst = reinterpret_cast<QRgb *>(image.scanLine(static_cast<int>(y)));
        for (unsigned x = 0; x < px.width; ++x) {
            if (px.components == 1) {
                dst[x] = qRgb(src[x], src[x], src[x]);
            } else if (px.components == 3) {
                dst[x] = qRgb(src[3 * x], src[3 * x + 1], src[3 * x + 2]);
            } else {
                int c = src[4 * x], m = src[4 * x + 1], yy = src[4 * x + 2], k = src[4 * x + 3];
                // The mixing below wants 255 to mean no ink, as Adobe files store it. Plain values
                // are turned round: cyan 55 and black 0 become 200 and 255, giving red 200 * 255 /
                // 255 = 200.
                if (!px.invertedCmyk) {
                    c = 255 - c;
                    m = 255 - m;
                    yy = 255 - yy;
                    k = 255 - k;
                }
                dst[x] = qRgb(c * k / 255, m * k / 255, yy * k / 255);
            }
        }
    }
    std::free(px.data);
    r.image = image;
    return r;
}

ImageResult decodeTiff(const QByteArray &bytes, const QString &name)
{
    ImageResult r;
    QString error;
    TiffSource src{reinterpret_cast<const unsigned char *>(bytes.constData()), static_cast<toff_t>(bytes.size()), 0,
                   &error};
    TIFFOpenOptions *opts = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(opts, tiffErrorHandler, &src);
    TIFFOpenOptionsSetWarningHandlerExtR(opts, tiffWarningHandler, &src);
    // Limits each single allocation to four bytes per allowed pixel, so a damaged tag cannot
    // request more.
    TIFFOpenOptionsSetMaxSingleMemAlloc(opts, static_cast<tmsize_t>(kMaxImagePixels) * 4);
    QByteArray tiffName = name.toUtf8();
    TIFF *tif = TIFFClientOpenExt(tiffName.constData(), "rm", &src, tiffRead, tiffWrite, tiffSeek, tiffClose,
                                  tiffSize, tiffMap, tiffUnmap, opts);
    // The opened handle holds its own copy of the options, so they can go whether or not opening
    // worked.
    TIFFOpenOptionsFree(opts);
    if (!tif) {
        r.error = failure(name, error.isEmpty() ? QStringLiteral("not a readable TIFF file") : error);
        return r;
    }
    // A missing tag leaves 0, which sizeAllowed refuses.
    uint32_t width = 0, height = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    if (!sizeAllowed(width, height)) {
        TIFFClose(tif);
        r.error = failure(name, tooLarge(width, height));
        return r;
    }
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_ARGB32);
    if (image.isNull()) {
        TIFFClose(tif);
        r.error = failure(name, QStringLiteral("out of memory"));
        return r;
    }
    // The RGBA reader wants one contiguous raster; QImage rows are contiguous for 32-bit
    // formats (bytesPerLine == width * 4).
    auto *raster = reinterpret_cast<uint32_t *>(image.bits());
    // Top-left order matches QImage's rows; libtiff's default starts at the bottom. The final 1
    // stops at the first read error.
    int ok = TIFFReadRGBAImageOriented(tif, width, height, raster, ORIENTATION_TOPLEFT, 1);
    TIFFClose(tif);
    // An error reported along the way fails the picture even when the reader returned success.
    if (!ok || !error.isEmpty()) {
        r.error = failure(name, error.isEmpty() ? QStringLiteral("the picture data cannot be read") : error);
        return r;
    }
    // libtiff packs red in the lowest byte, QRgb packs blue there, so each pixel is repacked in
    // place: opaque red 0xFF0000FF becomes 0xFFFF0000.
    for (qint64 i = 0, n = static_cast<qint64>(width) * height; i < n; ++i) {
        uint32_t p = raster[i];
        raster[i] = qRgba(static_cast<int>(TIFFGetR(p)), static_cast<int>(TIFFGetG(p)), static_cast<int>(TIFFGetB(p)),
                          static_cast<int>(TIFFGetA(p)));
    }
    r.image = image;
    return r;
}

ImageResult decodeImage(const QByteArray &bytes, const QString &name)
{
    switch (detectImageFormat(bytes)) {
    case ImageFormat::Png:
        return decodePng(bytes, name);
    case ImageFormat::Jpeg:
        return decodeJpeg(bytes, name);
    case ImageFormat::Tiff:
        return decodeTiff(bytes, name);
    case ImageFormat::Unknown:
        break;
    }
    ImageResult r;
    // Empty data matches no signature and therefore arrives here, where it gets its own message.
    if (bytes.isEmpty()) {
        r.error = failure(name, QStringLiteral("the file is empty"));
        return r;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // Besides the three formats above the programs read only BMP and ICO.
    const QByteArray format = QImageReader::imageFormat(&buffer);
    // Keeps other formats out, whichever image plugins Qt has installed.
    if (format != "bmp" && format != "ico") {
        r.error = failure(name, QStringLiteral("not a picture in a known format"));
        return r;
    }
    QImageReader reader(&buffer, format);
    QSize size = reader.size();
    // The size comes from the header, before pixels are decoded. When the reader cannot tell it,
    // the read goes ahead without this check.
    if (size.isValid() && !sizeAllowed(size.width(), size.height())) {
        r.error = failure(name, tooLarge(size.width(), size.height()));
        return r;
    }
    if (!reader.read(&r.image))
        r.error = failure(name, reader.errorString());
    return r;
}

ImageResult loadImageFile(const QString &path)
{
    auto file = common::readFileBytes(path.toStdString(), kMaxImageFileBytes);
    if (!file.ok) {
        ImageResult r;
        r.error = file.missing ? failure(path, QStringLiteral("the file does not exist"))
                               : failure(path, QString::fromStdString(file.error));
        return r;
    }
    return decodeImage(QByteArray(file.bytes.data(), static_cast<qsizetype>(file.bytes.size())), path);
}

JpegResult encodeJpeg(const QImage &image, int quality)
{
    JpegResult r;
    if (image.isNull()) {
        r.error = QStringLiteral("Cannot encode an empty picture as JPEG");
        return r;
    }
    // Drops any alpha channel. QImage pads rows to four bytes (5 pixels take 16 bytes, not 15), so
    // the stride is passed along; rgb must live until encoding ends.
    QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    JpegRgbInput in{rgb.constBits(), static_cast<unsigned>(rgb.width()), static_cast<unsigned>(rgb.height()),
                    static_cast<size_t>(rgb.bytesPerLine()), std::clamp(quality, 1, 100)};
    JpegErrorManager err;
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    bool ok = encodeJpegRaw(&in, &buffer, &size, &err);
    if (ok)
        r.bytes = QByteArray(reinterpret_cast<const char *>(buffer), static_cast<qsizetype>(size));
    else
        r.error = QStringLiteral("Cannot encode the picture as JPEG: %1").arg(QString::fromUtf8(err.message));
    // The buffer comes from libjpeg's malloc, and r.bytes holds a copy.
    std::free(buffer);
    return r;
}

// Returns an empty string on success, otherwise the message. Encoding comes first, so a picture
// that cannot be encoded never reaches the file.
QString saveJpeg(const QImage &image, const QString &path, int quality)
{
    JpegResult encoded = encodeJpeg(image, quality);
    if (!encoded.ok())
        return encoded.error;
    auto written = common::writeFileAtomic(path.toStdString(),
                                           std::string_view(encoded.bytes.constData(), encoded.bytes.size()));
    return written.ok ? QString() : QString::fromStdString(written.error);
}

} // namespace common::ui
