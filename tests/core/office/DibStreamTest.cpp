// The BMP stream: the reader's checks before anything is allocated, RLE8
// decoding that stays inside its rows, and the writer's bottom-up files.
#include "core/office/DibStream.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testing_support::Bytes;

namespace {

// A file header and a 40-byte info header.
Bytes BmpHeaders(std::uint32_t fileSize, std::uint32_t offset, std::int32_t width, std::int32_t height, unsigned bits,
                 std::uint32_t compression, std::uint32_t imageSize, std::uint32_t colourUsed, std::uint32_t infoSize = 40)
{
    Bytes b;
    b.raw("BM").u32(fileSize).u16(0).u16(0).u32(offset);
    b.u32(infoSize).i32(width).i32(height).u16(1).u16(bits).u32(compression).u32(imageSize).i32(0).i32(0).u32(colourUsed).u32(0);
    return b;
}

// The 2 x 2 24-bit file: rows of 6 bytes plus 2 bytes of padding.
QByteArray TwoByTwo()
{
    Bytes b = BmpHeaders(70, 54, 2, 2, 24, 0, 16, 0);
    b.u8(1).u8(2).u8(3).u8(4).u8(5).u8(6).u8(0).u8(0);       // bottom row
    b.u8(7).u8(8).u8(9).u8(10).u8(11).u8(12).u8(0).u8(0);    // top row
    return b;
}

// An 8-bit file of 4 x 2 pixels with a two-entry table and RLE8 data.
QByteArray Rle8File(const QByteArray& data)
{
    Bytes b = BmpHeaders(54 + 8 + static_cast<std::uint32_t>(data.size()), 62, 4, 2, 8, 1,
                         static_cast<std::uint32_t>(data.size()), 2);
    b.u32(0).u32(0x00FFFFFF).raw(data);
    return b;
}

QByteArray Row(const DibStream& dib, int memoryRow, int count)
{
    return QByteArray(reinterpret_cast<const char*>(dib.GetBits()) + static_cast<qsizetype>(memoryRow) * dib.GetStride(), count);
}

void ExpectEmpty(const DibStream& dib)
{
    EXPECT_EQ(dib.GetHeader(), nullptr);
    EXPECT_EQ(dib.GetBits(), nullptr);
}

} // namespace

TEST(DibStream, TwentyFourBitFileReadsAndWritesBackIdentical)
{
    const QByteArray file = TwoByTwo();
    ASSERT_EQ(file.size(), 70);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.bmp"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(file);
    }
    DibStream dib;
    ASSERT_TRUE(dib.ReadBmpFile(path, 63));
    EXPECT_EQ(dib.GetWidth(), 2);
    EXPECT_EQ(dib.GetHeight(), 2);
    EXPECT_EQ(dib.GetStride(), 8);
    EXPECT_EQ(dib.GetColorCount(), 0);
    // Pixel (0, 0) of a bottom-up image lies in the last row in memory.
    EXPECT_EQ(dib.GetPixelAddress(0, 0), dib.GetBits() + 8);
    EXPECT_EQ(dib.GetPixelAddress(1, 1), dib.GetBits() + 3);

    QByteArray out;
    ASSERT_TRUE(dib.WriteBmpData(out));
    EXPECT_EQ(out, file);
    const QString copy = dir.filePath(QStringLiteral("b.bmp"));
    ASSERT_TRUE(dib.WriteBmpFile(copy).ok());
    QFile f(copy);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), file);
}

TEST(DibStream, LoadMaskRefusesBitCountsNotAsked)
{
    DibStream dib;
    EXPECT_FALSE(dib.ReadBmpData(TwoByTwo(), 63 & ~0x10));
    ExpectEmpty(dib);
    EXPECT_TRUE(dib.ReadBmpData(TwoByTwo(), 0x10));
}

TEST(DibStream, ColourTableInTwentyFourBitFileIsSkippedAndNotWritten)
{
    // Two table entries between the headers and the pixels (offset 62).
    Bytes b = BmpHeaders(78, 62, 2, 2, 24, 0, 16, 2);
    b.u32(0x11111111).u32(0x22222222);
    b.raw(TwoByTwo().mid(54));
    DibStream dib;
    ASSERT_TRUE(dib.ReadBmpData(b));
    QByteArray out;
    ASSERT_TRUE(dib.WriteBmpData(out));
    EXPECT_EQ(out, TwoByTwo());
}

TEST(DibStream, ColourUsedCountKeepsThatManyEntries)
{
    // 8 bits, 16 colours used, one row of 4 pixels.
    Bytes b = BmpHeaders(54 + 64 + 4, 54 + 64, 4, 1, 8, 0, 4, 16);
    for (unsigned i = 0; i < 16; ++i)
        b.u8(i).u8(i).u8(i).u8(0);
    b.u8(0).u8(5).u8(10).u8(15);
    DibStream dib;
    ASSERT_TRUE(dib.ReadBmpData(b));
    EXPECT_EQ(dib.GetColorCount(), 16);
    QByteArray out;
    ASSERT_TRUE(dib.WriteBmpData(out));
    EXPECT_EQ(out, QByteArray(b));
    const BITMAPFILEHEADER written = BITMAPFILEHEADER::FromBytes(reinterpret_cast<const BYTE*>(out.constData()));
    EXPECT_EQ(written.bfOffBits, 118u);
    EXPECT_EQ(written.bfSize, 122u);
}

TEST(DibStream, RefusedFilesLeaveTheObjectEmpty)
{
    const QByteArray good = TwoByTwo();
    auto patched = [&](int offset, const QByteArray& bytes) {
        QByteArray b = good;
        b.replace(offset, bytes.size(), bytes);
        return b;
    };
    auto u32 = [](std::uint32_t v) { return QByteArray(Bytes().u32(v)); };
    auto u16 = [](unsigned v) { return QByteArray(Bytes().u16(v)); };
    const struct {
        const char* what;
        QByteArray file;
    } cases[] = {
        {"not BM", patched(0, "BA")},
        {"header size 12", patched(14, u32(12))},
        {"header size 108", patched(14, u32(108))},
        {"header size 124", patched(14, u32(124))},
        {"RLE4", patched(30, u32(2))},
        {"bit fields", patched(30, u32(3))},
        {"2 bits", patched(28, u16(2))},
        {"zero width", patched(18, u32(0))},
        {"zero height", patched(22, u32(0))},
        {"negative width", patched(18, u32(0xFFFFFFFE))},
        // 32 bits x 0x7FFFFFFF x 0x7FFFFFFF overflows 32 bits and any bound.
        {"overflowing size", patched(18, u32(0x7FFFFFFF) + u32(0x7FFFFFFF) + u16(1) + u16(32))},
        {"larger than the file", patched(22, u32(3))},
        {"truncated pixels", good.left(69)},
        {"truncated header", good.left(40)},
        {"offset beyond the file", patched(10, u32(71))},
    };
    for (const auto& c : cases) {
        DibStream dib;
        ASSERT_TRUE(dib.Create(3, 3, 8));
        EXPECT_FALSE(dib.ReadBmpData(c.file)) << c.what;
        ExpectEmpty(dib);
    }
    // 8 bits with 300 colours used: more than an 8-bit table holds.
    Bytes b = BmpHeaders(54 + 1200 + 4, 54 + 1200, 4, 1, 8, 0, 4, 300);
    b.raw(QByteArray(1200 + 4, '\0'));
    DibStream dib;
    EXPECT_FALSE(dib.ReadBmpData(b));
    ExpectEmpty(dib);
}

TEST(DibStream, Rle8DecodesRunsLiteralsAndLineEnds)
{
    const QByteArray data = QByteArray::fromHex("0305010700000003010203000001");
    DibStream dib;
    ASSERT_TRUE(dib.ReadBmpData(Rle8File(data)));
    EXPECT_EQ(Row(dib, 0, 4), QByteArray::fromHex("05050507"));
    EXPECT_EQ(Row(dib, 1, 4), QByteArray::fromHex("01020300"));
    // Held decoded: no compression in memory or in a file written from it.
    EXPECT_EQ(dib.GetHeader()->biCompression, 0u);
    EXPECT_EQ(dib.GetHeader()->biSizeImage, 8u);
    QByteArray out;
    ASSERT_TRUE(dib.WriteBmpData(out));
    BITMAPINFOHEADER info;
    std::memcpy(&info, out.constData() + 14, sizeof info);
    EXPECT_EQ(info.biCompression, 0u);
    EXPECT_EQ(out.mid(62), QByteArray::fromHex("0505050701020300"));
}

TEST(DibStream, Rle8DeltaMovesWithoutWriting)
{
    // Delta (2, 1) to row 1 column 2, one pixel 9, end of bitmap.
    DibStream dib;
    ASSERT_TRUE(dib.ReadBmpData(Rle8File(QByteArray::fromHex("0002020101090001"))));
    EXPECT_EQ(Row(dib, 0, 4), QByteArray::fromHex("00000000"));
    EXPECT_EQ(Row(dib, 1, 4), QByteArray::fromHex("00000900"));
}

TEST(DibStream, Rle8RunsPastTheRowEndWriteNothingOutside)
{
    // A run of 6 and a literal of 6 into rows of 4 pixels, then a run on a
    // row past the last and a delta far outside.
    DibStream dib;
    ASSERT_TRUE(dib.ReadBmpData(Rle8File(QByteArray::fromHex("0604" "0000" "0006010203040506" "0002FFFF" "FF07" "0001"))));
    EXPECT_EQ(Row(dib, 0, 4), QByteArray::fromHex("04040404"));
    EXPECT_EQ(Row(dib, 1, 4), QByteArray::fromHex("01020304"));
    // A run longer than the whole block on the last row.
    ASSERT_TRUE(dib.ReadBmpData(Rle8File(QByteArray::fromHex("0000" "FF03" "FF03" "0001"))));
    EXPECT_EQ(Row(dib, 0, 4), QByteArray::fromHex("00000000"));
    EXPECT_EQ(Row(dib, 1, 4), QByteArray::fromHex("03030303"));
}

TEST(DibStream, OddLiteralSkipsItsPaddingByte)
{
    // Literal of 3 (padding 00), then a run of one 8 on the same row.
    DibStream dib;
    ASSERT_TRUE(dib.ReadBmpData(Rle8File(QByteArray::fromHex("00030A0B0C00" "0108" "0001"))));
    EXPECT_EQ(Row(dib, 0, 4), QByteArray::fromHex("0A0B0C08"));
}

TEST(DibStream, TopDownImageIsWrittenBottomUp)
{
    DibStream dib;
    ASSERT_TRUE(dib.Create(1, -2, 24));
    // Memory row 0 is the top of a top-down image.
    std::memcpy(dib.GetBits(), "\x01\x02\x03\x00\x04\x05\x06\x00", 8);
    EXPECT_EQ(dib.GetPixelAddress(0, 0), dib.GetBits());
    QByteArray out;
    ASSERT_TRUE(dib.WriteBmpData(out));
    Bytes expected = BmpHeaders(62, 54, 1, 2, 24, 0, 8, 0);
    expected.u8(4).u8(5).u8(6).u8(0).u8(1).u8(2).u8(3).u8(0);
    EXPECT_EQ(out, QByteArray(expected));
}

TEST(DibStream, SetOrientationTwiceFlipsOnce)
{
    DibStream dib;
    ASSERT_TRUE(dib.Create(1, 2, 8));
    dib.GetBits()[0] = 1;
    dib.GetBits()[4] = 2;
    dib.SetOrientation(true);
    EXPECT_EQ(dib.GetHeight(), -2);
    EXPECT_EQ(dib.GetBits()[0], 2);
    EXPECT_EQ(dib.GetBits()[4], 1);
    dib.SetOrientation(true);
    EXPECT_EQ(dib.GetHeight(), -2);
    EXPECT_EQ(dib.GetBits()[0], 2);
    dib.SetOrientation(false);
    EXPECT_EQ(dib.GetHeight(), 2);
    EXPECT_EQ(dib.GetBits()[0], 1);
}

TEST(DibStream, WriteBmpFileReportsAFileItCannotWrite)
{
    QTemporaryDir dir;
    DibStream dib;
    ASSERT_TRUE(dib.ReadBmpData(TwoByTwo()));
    EXPECT_FALSE(dib.WriteBmpFile(dir.filePath(QStringLiteral("missing/folder/a.bmp"))).ok());
    DibStream empty;
    EXPECT_FALSE(empty.WriteBmpFile(dir.filePath(QStringLiteral("e.bmp"))).ok());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("e.bmp"))));
}

TEST(DibStream, CreateGivesTheTablesOfItsBitCount)
{
    DibStream dib;
    ASSERT_TRUE(dib.Create(3, 2, 1));
    EXPECT_EQ(dib.GetColorCount(), 2);
    EXPECT_EQ(dib.GetColorTable()[1].rgbRed, 255);
    EXPECT_EQ(dib.GetStride(), 4);
    ASSERT_TRUE(dib.Create(3, 2, 8));
    EXPECT_EQ(dib.GetColorTable()[200].rgbGreen, 200);
    EXPECT_EQ(dib.GetHeader()->biSizeImage, 8u);
    EXPECT_FALSE(dib.Create(3, 2, 2));
    ExpectEmpty(dib);
}

TEST(DibStream, AlphaByteComesOutAndGoesBackIn)
{
    DibStream dib;
    ASSERT_TRUE(dib.Create(2, 1, 32));
    std::memcpy(dib.GetBits(), "\x01\x02\x03\x40\x05\x06\x07\x80", 8);
    DibStream* alpha = dib.ExtractAlpha();
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->GetBitCount(), 8);
    EXPECT_EQ(alpha->GetBits()[0], 0x40);
    EXPECT_EQ(alpha->GetBits()[1], 0x80);
    alpha->GetBits()[0] = 0x11;
    EXPECT_TRUE(dib.InsertAlpha(*alpha));
    EXPECT_EQ(dib.GetBits()[3], 0x11);
    EXPECT_FALSE(alpha->InsertAlpha(dib));
    alpha->Release();
}
