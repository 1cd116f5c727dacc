// Pictures through the window system: non-BMP files decoded into 32-bit
// bottom-up BMP images, icons and vector pictures refused, and bitmaps
// drawn where they are asked to be.
#include "gui/office/ImageSupport.h"

#include "core/office/DIBitmap.h"
#include "core/office/DibStream.h"
#include "platform/ScopedHook.h"

#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Saves pictures into a temporary directory, loads them through CDIBitmap and compares size, raw
// bytes and pixels; the last test paints a bitmap onto a QImage instead. Loading and drawing rely
// on the decoder and painter hooks, so the fixture sets these up in its constructor, before a test
// body runs. m_imaging keeps the installations and lives as long as the fixture, so the hooks
// cover the whole test.
class ImageSupport : public ::testing::Test {
protected:
    ImageSupport()
    {
        m_imaging.Install(SetPictureDecoder, nullptr);
        m_imaging.Install(SetDibPainter, nullptr);
        InstallOfficeImaging(&m_imaging);
    }
    QString Path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    CHookInstallations m_imaging;
};

} // namespace

TEST_F(ImageSupport, PngLoadsAsThirtyTwoBitBottomUpImage)
{
    QImage image(3, 2, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(10, 20, 30, 255));
    image.setPixel(1, 0, qRgba(40, 50, 60, 255));
    image.setPixel(2, 0, qRgba(70, 80, 90, 255));
    // The one pixel that is not opaque: its alpha of 128 has to arrive in the block as 0x80, while
    // ImageFromBitmap has to give the same pixel back opaque.
    image.setPixel(0, 1, qRgba(1, 2, 3, 128));
    image.setPixel(1, 1, qRgba(4, 5, 6, 255));
    image.setPixel(2, 1, qRgba(7, 8, 9, 255));
    ASSERT_TRUE(image.save(Path(QStringLiteral("p.png")), "PNG"));

    CDIBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadPicture(Path(QStringLiteral("p.png"))));
    EXPECT_EQ(bitmap.GetBitCount(), 32);
    EXPECT_EQ(bitmap.GetWidth(), 3);
    EXPECT_EQ(bitmap.GetHeight(), 2);
    const QByteArray& block = bitmap.GetBlock();
    // 54 bytes are the two BMP headers, 14 for the file and 40 for the image, with no colour table
    // at 32 bits. The pixels add 3 * 4 * 2 = 24, so 78 in all. The assertion stops the test before
    // a shorter block is cut up below.
    ASSERT_EQ(block.size(), 54 + 3 * 4 * 2);
    // Memory row 0 is the bottom row: (1, 2, 3, 128) first, as blue, green,
    // red, alpha.
    EXPECT_EQ(block.mid(54, 4), QByteArray("\x03\x02\x01\x80", 4));
    // 54 + 12 skips the headers and the bottom row, 8 more skips two pixels, which leads to the
    // top right pixel: (70, 80, 90, 255) stored as 5A 50 46 FF.
    EXPECT_EQ(block.mid(54 + 12 + 8, 4), QByteArray("\x5A\x50\x46\xFF", 4));
    // Back to a QImage: opaque, top row first.
    const QImage back = ImageFromBitmap(bitmap);
    EXPECT_EQ(back.pixel(2, 0), qRgb(70, 80, 90));
    EXPECT_EQ(back.pixel(0, 1), qRgb(1, 2, 3));
}

TEST_F(ImageSupport, WidePngShrinksTo640)
{
    QImage image(1000, 500, QImage::Format_RGB32);
    image.fill(qRgb(200, 100, 50));
    ASSERT_TRUE(image.save(Path(QStringLiteral("w.png")), "PNG"));
    CDIBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadPicture(Path(QStringLiteral("w.png"))));
    // The width is brought down to 640, a factor of 0.64, and the height follows it: 500 * 0.64 =
    // 320.
    EXPECT_EQ(bitmap.GetWidth(), 640);
    EXPECT_EQ(bitmap.GetHeight(), 320);
    // The last pixel shows that the scaled picture reaches its far corner. With a single colour,
    // scaling cannot blend in another one, so an exact comparison works.
    EXPECT_EQ(ImageFromBitmap(bitmap).pixel(639, 319), qRgb(200, 100, 50));
}

TEST_F(ImageSupport, JpegLoadsAsThirtyTwoBits)
{
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(qRgb(0, 0, 0));
    ASSERT_TRUE(image.save(Path(QStringLiteral("j.jpg")), "JPEG"));
    CDIBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadPicture(Path(QStringLiteral("j.jpg"))));
    // JPEG is lossy, so depth and size are compared but no pixel values.
    EXPECT_EQ(bitmap.GetBitCount(), 32);
    EXPECT_EQ(bitmap.GetWidth(), 8);
    EXPECT_EQ(bitmap.GetHeight(), 4);
}

TEST_F(ImageSupport, IconsAndVectorPicturesFail)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(qRgb(1, 2, 3));
    CDIBitmap bitmap;
    // Whether Qt can write ICO depends on its plugins; without that writer there is no file to
    // test with and this part is skipped.
    if (QImageWriter::supportedImageFormats().contains("ico")) {
        ASSERT_TRUE(image.save(Path(QStringLiteral("i.ico")), "ICO"));
        EXPECT_FALSE(bitmap.LoadPicture(Path(QStringLiteral("i.ico"))));
    }
    QFile svg(Path(QStringLiteral("v.svg")));
    ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
    svg.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"><rect width=\"10\" height=\"10\"/></svg>");
    // Closing writes out the buffered text; otherwise the load could fail merely because the file
    // is still empty.
    svg.close();
    EXPECT_FALSE(bitmap.LoadPicture(Path(QStringLiteral("v.svg"))));
    EXPECT_FALSE(bitmap.IsValid());
}

TEST_F(ImageSupport, BitmapIsDrawnAtItsPositionOrAtTheOriginOfAnImage)
{
    DibStream dib;
    ASSERT_TRUE(dib.Create(2, 2, 8));
    // RGBQUAD is ordered blue, green, red, reserved, so the 255 in third place is red.
    dib.GetColorTable()[1] = RGBQUAD{0, 0, 255, 0}; // red
    dib.GetColorTable()[2] = RGBQUAD{255, 0, 0, 0}; // blue
    // At 8 bits a pixel is one byte holding an index into the colour table, so filling with 1
    // makes the whole image red.
    std::memset(dib.GetBits(), 1, dib.GetImageBytes());
    *dib.GetPixelAddress(1, 0) = 2; // top right
    CDIBitmap bitmap;
    ASSERT_TRUE(bitmap.FromDibStream(dib));

    QImage target(6, 6, QImage::Format_RGB32);
    target.fill(Qt::white);
    {
        // The painter ends with this block, so drawing is finished before the pixels are read.
        QPainter painter(&target);
        const QPoint at(3, 1);
        bitmap.Draw(&painter, &at);
    }
    EXPECT_EQ(target.pixel(3, 1), qRgb(255, 0, 0));
    EXPECT_EQ(target.pixel(4, 1), qRgb(0, 0, 255));
    // Red below the blue pixel shows that the bottom-up rows were not drawn upside down.
    EXPECT_EQ(target.pixel(4, 2), qRgb(255, 0, 0));
    EXPECT_EQ(target.pixel(2, 1), qRgb(255, 255, 255));

    // Without a position on a device that is no window: the origin.
    target.fill(Qt::white);
    {
        QPainter painter(&target);
        bitmap.Draw(&painter);
    }
    EXPECT_EQ(target.pixel(1, 0), qRgb(0, 0, 255));
    EXPECT_EQ(target.pixel(2, 0), qRgb(255, 255, 255));

    // A part of the stream, stretched: the top-right pixel over 2 x 2.
    target.fill(Qt::white);
    {
        QPainter painter(&target);
        // The first four numbers are the target, 2 x 2 at (0, 0); the last four are the source, 1
        // x 1 at (1, 0), counted from the top.
        dib.DrawPart(&painter, 0, 0, 2, 2, 1, 0, 1, 1);
    }
    EXPECT_EQ(target.pixel(1, 1), qRgb(0, 0, 255));
    EXPECT_EQ(target.pixel(2, 2), qRgb(255, 255, 255));
}
