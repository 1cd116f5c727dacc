#pragma once
// Pictures in the window system: the decoder of picture files for the
// bitmap object (any format QImageReader reads, as a 32-bit bottom-up
// image), the painter of bitmaps, and conversions between bitmaps and
// QImage.
#include <QImage>
#include <QString>

class CDIBitmap;
class DibStream;
struct DibDrawRequest;
class QPainter;

class CHookInstallations;

// Installs the decoder and the painter (at start-up); with installed, what
// was there before comes back when those go.
void InstallOfficeImaging(CHookInstallations* installed = nullptr);

// A 32-bit bottom-up image of a picture file; false for an unreadable file
// and for icons and vector pictures.
bool DecodePicture(const QString& path, DibStream& image);
// Draws as the request says (the DibStream and CDIBitmap painter).
void PaintDib(QPainter* dc, const DibDrawRequest& request);

// The picture as a QImage (RGB32, top row first); a null image without
// pixels.
QImage ImageFromDib(const DibStream& dib);
QImage ImageFromBitmap(const CDIBitmap& bitmap);
// A 32-bit bottom-up DibStream of an image; false for a null image.
bool DibFromImage(const QImage& image, DibStream& dib);
// Makes the bitmap's block a 32-bit BMP image of the image.
bool BitmapFromImage(CDIBitmap& bitmap, const QImage& image);
