/*
 * Converts between QImage and the two bitmap classes, and paints bitmaps with a QPainter. Reading
 * a bitmap, to paint it or to get a QImage, goes through ImageFromParts, which turns each pixel
 * into a colour with PixelColour. The other way, from a decoded file or a QImage, goes through
 * DibFromImage, which writes 32-bit bottom-up pixels. InstallOfficeImaging registers DecodePicture
 * and PaintDib as hooks.
 */
#include "gui/office/ImageSupport.h"

#include "core/office/DIBitmap.h"
#include "core/office/DibStream.h"
#include "platform/ScopedHook.h"

#include <QImageReader>
#include <QPaintDevice>
#include <QPainter>

#include <cstdlib>
#include <cstring>

namespace {

// The colour of pixel x of a memory row; an index beyond the table is black.
QRgb PixelColour(const BYTE* row, int x, int bits, const RGBQUAD* colours, int count)
{
    auto fromTable = [&](int index) {
        if (index < 0 || index >= count)
            return qRgb(0, 0, 0);
        return qRgb(colours[index].rgbRed, colours[index].rgbGreen, colours[index].rgbBlue);
    };
    switch (bits) {
    // The leftmost pixel is the highest bit: x = 10 takes byte 1 shifted right by 5.
    case 1: return fromTable((row[x / 8] >> (7 - x % 8)) & 1);
    // Even pixels sit in the high half of the byte: x = 5 takes the low half of byte 2.
    case 4: return fromTable(x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F);
    case 8: return fromTable(row[x]);
    case 16: {
        // Low byte first, five bits per channel; a full channel of 31 becomes 248.
        const int v = row[2 * x] | (row[2 * x + 1] << 8);
        return qRgb(((v >> 10) & 0x1F) * 8, ((v >> 5) & 0x1F) * 8, (v & 0x1F) * 8);
    }
    case 24: return qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    // The fourth byte of the pixel is ignored.
    default: return qRgb(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
    }
}

QImage ImageFromParts(const BITMAPINFOHEADER* header, const RGBQUAD* colours, int count, const BYTE* bits)
{
    // A negative height is valid and means the top row comes first in memory; only zero is
    // refused.
    if (!header || !bits || header->biWidth <= 0 || header->biHeight == 0 ||
        !DibStream::IsHandledBitCount(header->biBitCount))
        return QImage();
    const int w = header->biWidth;
    const int h = std::abs(header->biHeight);
    // Kept as size_t so that the row offset below is not multiplied in int.
    const std::size_t stride = static_cast<std::size_t>(DibStream::StrideOf(header->biBitCount, w));
    QImage image(w, h, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    for (int y = 0; y < h; ++y) {
        // With biHeight 3, picture row 0 is memory row 2; with -3 it is memory row 0.
        const int memoryRow = header->biHeight < 0 ? y : h - 1 - y;
        const BYTE* row = bits + static_cast<std::size_t>(memoryRow) * stride;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            out[x] = PixelColour(row, x, header->biBitCount, colours, count);
    }
    return image;
}

} // namespace

void InstallOfficeImaging(CHookInstallations* installed)
{
    CHookInstallations hooks;
    // Both hooks are gathered locally and handed over together at the end.
    hooks.Install(SetPictureDecoder, &DecodePicture);
    hooks.Install(SetDibPainter, &PaintDib);
    hooks.MoveTo(installed);
}

bool DecodePicture(const QString& path, DibStream& image)
{
    QImageReader reader(path);
    const QByteArray format = reader.format().toLower();
    // Icons and vector pictures are not bitmap pictures.
    if (format.isEmpty() || format == "ico" || format == "cur" || format == "icns" || format == "svg" ||
        format == "svgz")
        return false;
    const QImage decoded = reader.read();
    if (decoded.isNull())
        return false;
    return DibFromImage(decoded, image);
}

bool DibFromImage(const QImage& source, DibStream& dib)
{
    if (source.isNull())
        return false;
    // Gives every source format four bytes per pixel, so a row of w * 4 bytes fills a 32-bit
    // bitmap row without padding.
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width();
    const int h = image.height();
    if (!dib.Create(w, h, 32))
        return false;
    for (int y = 0; y < h; ++y) {
        // Bottom-up: the picture's top row is the last row in memory; an
        // ARGB32 word is blue, green, red, alpha in memory.
        std::memcpy(dib.GetPixelAddress(0, y), image.constScanLine(y), static_cast<std::size_t>(w) * 4);
    }
    return true;
}

bool BitmapFromImage(CDIBitmap& bitmap, const QImage& image)
{
    DibStream dib;
    // The bitmap is not touched when the conversion fails.
    return DibFromImage(image, dib) && bitmap.FromDibStream(dib);
}

QImage ImageFromDib(const DibStream& dib)
{
    return ImageFromParts(dib.GetHeader(), dib.GetColorTable(), dib.GetColorCount(), dib.GetBits());
}

QImage ImageFromBitmap(const CDIBitmap& bitmap)
{
    return ImageFromParts(bitmap.GetInfoHeader(), bitmap.GetColorTable(), static_cast<int>(bitmap.GetPalette().size()),
                          bitmap.GetBits());
}

void PaintDib(QPainter* dc, const DibDrawRequest& request)
{
    if (!dc || !dc->isActive())
        return;
    const QImage image = ImageFromParts(request.header, request.colours, request.colourCount, request.bits);
    if (image.isNull())
        return;
    int x = request.x;
    int y = request.y;
    // Centring overrides the request's x and y. A 200 wide picture in a 500 wide widget starts at
    // x = 150; a wider picture than the widget gets a negative x and is cut on both sides.
    if (request.centre) {
        // Centred in a window's client area; at the origin on any other
        // device (an image, a printer).
        const QPaintDevice* device = dc->device();
        if (device && device->devType() == QInternal::Widget) {
            x = (device->width() - request.width) / 2;
            y = (device->height() - request.height) / 2;
        } else {
            x = 0;
            y = 0;
        }
    }
    // The smoothing hint changes only between save and restore, so the caller's painter keeps its
    // own setting.
    dc->save();
    dc->setRenderHint(QPainter::SmoothPixmapTransform, false);
    // The source part is scaled when its size differs from the target's.
    dc->drawImage(QRect(x, y, request.width, request.height), image,
                  QRect(request.srcX, request.srcY, request.srcWidth, request.srcHeight));
    dc->restore();
}
